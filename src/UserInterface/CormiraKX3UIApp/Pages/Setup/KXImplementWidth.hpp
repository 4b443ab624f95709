#pragma once

#include <array>
#include <cstdint>

#include "CormiraKX3UIApp/Controls/KXImplementWidthControl.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXEasyStartPage.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UINumberField.hpp"
#include "UISupport/UINumberInputField.hpp"

// The step where the operator enters the implement's working width and the
// guidance track spacing, in feet or as rows times a row width, with the bar
// that compares the two. It is also the single page of the width quick
// change, whose next goes back to the run page.
class KXImplementWidth : public KXEasyStartPage {
public:
    static constexpr std::uint16_t kDataMask = 2877;
    static constexpr std::uint16_t kWidth = 3008;
    static constexpr std::uint16_t kRows = 4268;
    static constexpr std::uint16_t kRowWidth = 2993;
    static constexpr std::uint16_t kSpacing = 3004;
    static constexpr std::uint16_t kSpacingRows = 4320;
    static constexpr std::uint16_t kSpacingRowWidth = 5409;
    static constexpr std::uint16_t kZero = 5794;
    static constexpr std::uint16_t kModeButton = 3167;

    explicit KXImplementWidth(UIHandlerRouter* router);
    ~KXImplementWidth() override;

    void ShowPage() override;
    void RefreshData() override;
    void InitializePage() override;
    void NextEvent() override;
    void CommitWizardValues() override;
    // The coordinator's refresh requests, counted.
    void Refresh()
    {
        ++m_refreshRequests;
        RequestRefresh(false);
    }
    int GetRefreshRequests() const { return m_refreshRequests; }

    // The state of the six inputs, 0 to 9.
    std::int32_t ComputeState() const;
    void Update();
    bool IsLocked() const;
    bool IsRowsMode() const { return rowWidthUsed; }

    UINumberInputField& GetWidthField() { return m_width; }
    UINumberInputField& GetRowsField() { return m_rows; }
    UINumberInputField& GetRowWidthField() { return m_rowWidth; }
    UINumberInputField& GetSpacingField() { return m_spacing; }
    UINumberInputField& GetSpacingRowsField() { return m_spacingRows; }
    UINumberInputField& GetSpacingRowWidthField() { return m_spacingRowWidth; }
    UINumberField& GetOverlapField() { return m_zero; }

    // What the commit routine sends, taken from the fields when it commits.
    VariableNumber width, numberOfRows, rowWidth, trackSpacing, trackSpacingRows, trackSpacingRowWidth;
    bool rowWidthUsed = false;

private:
    void SetDefaults();
    bool OverlapInFeet(double& overlap);
    bool TakeFieldValues();
    void Commit();
    void OnModeButton(UIButtonActivationEvent* event);
    void OnValueChanged(UINumberChangeEvent* event);
    void OnRowWidthChanged(UINumberChangeEvent* event);

    UINumberInputField m_width;
    UINumberInputField m_rows;
    UINumberInputField m_rowWidth;
    UINumberInputField m_spacing;
    UINumberInputField m_spacingRows;
    UINumberInputField m_spacingRowWidth;
    UINumberField m_zero;
    UIBooleanDisposition m_modeDisposition;
    UIIntegerDisposition m_stateDisposition{9};
    UIGenericPopupPage m_popup;
    KXImplementWidthControl m_control;
    std::array<std::uint32_t, 7> m_delegates{};
    int m_refreshRequests = 0;
};
