#pragma once

#include <array>
#include <cstdint>

#include "BDC/BDC_ImplementType.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXEasyStartPage.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIIntegerUnionDisposition.hpp"
#include "UISupport/UINumberInputField.hpp"

// The easy-start step where the operator enters where the implement sits
// relative to the machine: its lateral offset and side, its inline offset,
// its length and its front offset, with a picture by implement type and
// side that shows what the numbers mean. Leaving the step commits it.
class KXImplementOffsets : public KXEasyStartPage {
public:
    static constexpr std::uint16_t kDataMask = 2880;
    static constexpr std::uint16_t kLateralOffset = 2860;
    static constexpr std::uint16_t kInlineOffset = 2890;
    static constexpr std::uint16_t kLength = 2836;
    static constexpr std::uint16_t kFrontOffset = 2805;
    static constexpr std::uint16_t kSideButton = 2620;
    static constexpr std::uint16_t kPicture = 1426;
    // The picture key of an implement carried by a self-propelled machine.
    static constexpr std::uint16_t kCarriedKey = 0xFEFE;

    explicit KXImplementOffsets(UIHandlerRouter* router);
    ~KXImplementOffsets() override;

    void ShowPage() override;
    void RefreshData() override;
    void InitializePage() override;
    void CommitWizardValues() override;
    // The basic setup's defaults, committed.
    bool CommitBasicValues();
    void Refresh() { RequestRefresh(false); }

    // The picture key of the chosen implement and machine.
    static std::uint16_t PictureKey();
    // The picture of a key and variant (0 side set, 1 not); 0xFFFF for a
    // key without pictures.
    static std::uint16_t PictureOf(std::uint16_t key, std::uint16_t variant);
    void UpdatePicture();
    bool IsLocked() const;

    UINumberInputField& GetLateralOffsetField() { return m_lateralOffset; }
    UINumberInputField& GetInlineOffsetField() { return m_inlineOffset; }
    UINumberInputField& GetLengthField() { return m_length; }
    UINumberInputField& GetFrontOffsetField() { return m_frontOffset; }

    // What the commit routine sends, taken from the fields when the step
    // commits.
    VariableNumber lateral, inlineOffset, length, front;
    bool lateralFlag = false;

private:
    void TakeFieldValues();
    void OnSideButton(UIButtonActivationEvent* event);

    UINumberInputField m_lateralOffset;
    UINumberInputField m_inlineOffset;
    UINumberInputField m_length;
    UINumberInputField m_frontOffset;
    UIBooleanDisposition m_lockDisposition;
    UIIntegerUnionDisposition m_pictureDisposition;
    std::array<std::uint32_t, 1> m_delegates{};
};
