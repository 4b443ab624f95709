#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "CormiraKX3UIApp/Controls/KXBDCListField.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXEasyStartPage.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIIntegerDisposition.hpp"

// The easy-start step where the operator chooses the implement: its type,
// its model and its name, typing new models and names into the lists' new
// entries. While steering is engaged or a track is being recorded the
// choices are shown but locked. The choice reaches the current setup only
// when the step is left, or with the basic setup's defaults.
class KXImplementSelection : public KXEasyStartPage {
public:
    static constexpr std::uint16_t kDataMask = 2875;
    static constexpr std::uint16_t kTypeList = 2925;
    static constexpr std::uint16_t kModelList = 2926;
    static constexpr std::uint16_t kNameList = 2927;
    static constexpr std::uint16_t kModelText = 4406;
    static constexpr std::uint16_t kNameText = 4407;
    static constexpr std::uint16_t kNextIndicator = 3241;
    static constexpr std::uint16_t kNextShown = 2176;

    enum State : std::int32_t {
        kLocked = 0,
        kNoType = 1,
        kNamed = 2,
        kNoName = 3,
        kReportedNamed = 4,
        kReportedNoName = 5,
    };

    explicit KXImplementSelection(UIHandlerRouter* router);
    ~KXImplementSelection() override;

    void ShowPage() override;
    void RefreshData() override;
    void InitializePage() override;
    void NextEvent() override;
    void CommitWizardValues() override;

    // The basic setup's defaults, committed; false when none could be chosen.
    bool CommitDefaults();
    bool CommitBasicValues() { return CommitDefaults(); }
    void Refresh() { RequestRefresh(false); }
    void UpdatePageState();
    void LoadSelections();
    bool SelectAllDefaults();
    bool SelectDefaultImplementModelAndName();

    BDC_ERID GetSelectedTypeERID() const { return m_typeList.GetSelectedERID(); }
    BDC_ERID GetSelectedModelERID() const { return m_modelList.GetSelectedERID(); }
    BDC_ERID GetSelectedNameERID() const { return m_nameList.GetSelectedERID(); }
    State GetState() const { return m_state; }
    bool IsLocked() const;
    KXBDCListField& GetTypeList() { return m_typeList; }
    KXBDCListField& GetModelList() { return m_modelList; }
    KXBDCListField& GetNameList() { return m_nameList; }

    // What the commit routine sends: the lists' selections as last filled or
    // picked.
    BDC_ERID type, model, implement;

private:
    State ComputeState() const;
    void FillModels(const BDC_ERID& select, const BDC_ERID& selectName);
    void FillNames(const BDC_ERID& select);
    void RequestDependentRefresh();
    void MoveFocus();
    void Remember();
    static bool IsChoice(const KXBDCListField& list, int last);
    void OnTypeChosen(UINumberChangeEvent* event);
    void OnModelChosen(UINumberChangeEvent* event);
    void OnNameChosen(UINumberChangeEvent* event);
    void OnModelTyped(UIStringChangeEvent* event);
    void OnNameTyped(UIStringChangeEvent* event);

    KXBDCListField m_typeList;
    KXBDCListField m_modelList;
    KXBDCListField m_nameList;
    UIIntegerDisposition m_stateDisposition{kNoType};
    State m_state = kNoType;
    int m_lastType = -1;
    int m_lastModel = -1;
    int m_lastName = -1;
    std::array<std::uint32_t, 5> m_delegates{};
};
