#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "CormiraKX3UIApp/Controls/KXBDCListField.hpp"
#include "CormiraKX3UIApp/Controls/KXIDListField.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXEasyStartPage.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UIListField.hpp"

// The easy-start step where the operator chooses the machine that carries
// the display (type, model and name), the connection through which
// implements are attached and, with the task data database open, the
// worker to be documented. Typing a name into a list's new entry creates
// the model, machine or worker. A chosen machine is committed at once, the
// connection type only when the step is left.
class KXMachine : public KXEasyStartPage {
public:
    static constexpr std::uint16_t kDataMask = 2812;
    static constexpr std::uint16_t kTypeList = 2820;
    static constexpr std::uint16_t kModelList = 2824;
    static constexpr std::uint16_t kNameList = 2828;
    static constexpr std::uint16_t kConnectionList = 2889;
    static constexpr std::uint16_t kWorkerList = 7227;
    static constexpr std::uint16_t kModelText = 4404;
    static constexpr std::uint16_t kNameText = 4405;
    static constexpr std::uint16_t kNextIndicator = 3202;
    static constexpr std::uint16_t kNextShown = 2176;
    static constexpr std::uint16_t kManageWorkers = 7228;
    static constexpr std::uint8_t kManageIndex = 254;

    enum State : std::int32_t {
        kLocked = 0,
        kNoType = 1,
        kChosenConnectionApplies = 2,
        kChosenConnectionFixed = 3,
        kNoName = 4,
        kReportedChosenConnectionApplies = 5,
        kReportedChosenConnectionFixed = 6,
        kReportedNoName = 7,
    };

    explicit KXMachine(UIHandlerRouter* router);
    ~KXMachine() override;

    void ShowPage() override;
    void RefreshData() override;
    void InitializePage() override;
    void NextEvent() override;
    void CommitWizardValues() override;
    // The basic setup's defaults, committed; false when none could be chosen.
    bool CommitBasicValues();

    void LoadMachine();
    void LoadWorkers(std::int32_t select);
    void UpdateState();
    void SelectSetupConnectionType();
    bool SelectAllDefaults();
    bool SelectDefaultConnectionType();
    bool SelectDefaultMachineModelAndName();
    // Until the documentation page keeps the configuration record of its own,
    // the program's one record is the page's.
    static std::int32_t GetCurrentWorker();
    static void SetCurrentWorker(std::int32_t worker);

    State GetState() const { return m_state; }
    bool IsLocked() const;
    // The selected connection value; false outside the connection values.
    bool GetSelectedConnection(DefinedTypeValue& value) const;
    KXBDCListField& GetTypeList() { return m_typeList; }
    KXBDCListField& GetModelList() { return m_modelList; }
    KXBDCListField& GetNameList() { return m_nameList; }
    UIListField& GetConnectionList() { return m_connectionList; }
    KXIDListField& GetWorkerList() { return m_workerList; }
    const std::vector<DefinedTypeValue>& GetConnectionValues() const { return m_connectionValues; }

    // What the commit routines send: the chosen type, model and machine and,
    // from the step's commit, the connection type.
    BDC_ERID type, model, machine;
    DefinedTypeValue connectionType;
    // The task data database open (message 0x020100B6).
    std::uint8_t taskDataStatus = 0;

private:
    void FillModels(const BDC_ERID& select);
    void FillNames(const BDC_ERID& select);
    void FillConnections();
    bool ConnectionApplies() const;
    static bool IsChosen(const UIListField& list);
    bool IsChoice(const UIListField& list, int last) const;
    void SetNextIndicator();
    void MoveFocus();
    void CommitMachine();
    void TypeChosen();
    void ModelChosen(const BDC_ERID& keepName);
    void NameChosen();
    void OnTypeChosen(UINumberChangeEvent* event);
    void OnModelChosen(UINumberChangeEvent* event);
    void OnNameChosen(UINumberChangeEvent* event);
    void OnModelTyped(UIStringChangeEvent* event);
    void OnNameTyped(UIStringChangeEvent* event);
    void OnConnectionChosen(UINumberChangeEvent* event);
    void OnWorkerChosen(UINumberChangeEvent* event);
    void OnWorkerTyped(UIStringChangeEvent* event);

    KXBDCListField m_typeList;
    KXBDCListField m_modelList;
    KXBDCListField m_nameList;
    UIListField m_connectionList;
    KXIDListField m_workerList;
    std::vector<DefinedTypeValue> m_connectionValues;
    UIIntegerDisposition m_stateDisposition{kNoType};
    State m_state = kNoType;
    int m_lastType = -1;
    int m_lastModel = -1;
    int m_lastName = -1;
    int m_lastWorker = -1;
    std::array<std::uint32_t, 8> m_delegates{};
};
