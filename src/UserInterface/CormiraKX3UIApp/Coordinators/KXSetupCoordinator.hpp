#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "BDC/BDC_SetupRootInterface.hpp"
#include "CormiraKX3UIApp/Pages/Documentation/KXDocumentation.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXImplementOffsets.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXImplementSelection.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXImplementWidth.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXRecordingSource.hpp"
#include "CormiraKX3UIApp/Pages/Documentation/KXTotals.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXField.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXMachine.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXMachineOffsets.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXModeSetup.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXRunPageDisabled.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UISupport/UIGenericPopupPage.hpp"

class BDC_MachineOffsets;
class BDC_MachineSettings;
class BDC_SetupRoot;
class CSDRDataObject;
class CSDRDataObjectReader;
class IPCMessage;
class UIHandlerRouter;

// The setup side of the user interface: lists and names from the setup data
// root (always under its lock), the selections in force from the current
// setup data (always through a reader held for one call), new entities in
// the root and, for clients, farms and fields, in the task data database,
// the tests of how far setup has come, the wizard page lists, and the
// setup messages the main coordinator routes here. Commits go through
// KXCommitSetupData. UI task thread only.
class KXSetupCoordinator {
public:
    // Values of the machine and implement types the coordinator tests.
    static constexpr MachineType_E kMachineTypeTagged = 1;
    static constexpr MachineType_E kMachineTypeNoAxle = 2;
    static constexpr MachineType_E kMachineTypeNoImplementOffsets = 10;
    static constexpr ImplementType_E kImplementTypeTagged = 22;

    explicit KXSetupCoordinator(UIHandlerRouter* router);
    virtual ~KXSetupCoordinator();
    KXSetupCoordinator(const KXSetupCoordinator&) = delete;
    KXSetupCoordinator& operator=(const KXSetupCoordinator&) = delete;

    // Lists from the setup data root; an undefined input gives false at once.
    bool GetClients(std::vector<BDC_NameIDPair>& list);
    bool GetFarms(BDC_ERID client, std::vector<BDC_NameIDPair>& list);
    bool GetFields(BDC_ERID farm, std::vector<BDC_NameIDPair>& list);
    bool GetMachineTypes(std::vector<BDC_NameIDPair>& list);
    bool GetMachineModels(BDC_ERID machineType, std::vector<BDC_NameIDPair>& list);
    bool GetMachineNames(BDC_ERID machineModel, std::vector<BDC_NameIDPair>& list);
    bool GetMachineNamesForType(BDC_ERID machineType, std::vector<BDC_NameIDPair>& list);
    bool GetImplementTypes(BDC_ERID machineType, std::vector<BDC_NameIDPair>& list);
    bool GetImplementModels(BDC_ERID implementType, std::vector<BDC_NameIDPair>& list);
    bool GetImplementNames(BDC_ERID implementModel, std::vector<BDC_NameIDPair>& list);
    bool GetImplementNamesForType(BDC_ERID implementType, std::vector<BDC_NameIDPair>& list);
    std::string GetName(BDC_ERID entity);

    // New entities; the undefined id on failure.
    BDC_ERID NewClient(const std::string& name);
    BDC_ERID NewFarm(BDC_ERID client, const std::string& name);
    BDC_ERID NewField(BDC_ERID farm, const std::string& name);
    BDC_ERID NewMachineType(const std::string& name);
    BDC_ERID NewMachineModel(BDC_ERID machineType, const std::string& name);
    BDC_ERID NewMachineName(BDC_ERID machineType, BDC_ERID machineModel, const std::string& name);
    BDC_ERID NewImplementType(const std::string& name);
    BDC_ERID NewImplementModel(BDC_ERID implementType, const std::string& name);
    BDC_ERID NewImplementName(BDC_ERID implementType, BDC_ERID implementModel, const std::string& name);

    // The selections in force; implement values are those of implement 1.
    bool GetSelectedClient(BDC_ERID& out);
    bool GetSelectedFarm(BDC_ERID& out);
    bool GetCurrentFieldERID(BDC_ERID& out);
    bool GetSelectedMachineType(BDC_ERID& out);
    bool GetSelectedMachineModel(BDC_ERID& out);
    bool GetSelectedMachineName(BDC_ERID& out);
    bool GetSelectedImplementType(BDC_ERID& out);
    bool GetSelectedImplementModel(BDC_ERID& out);
    bool GetSelectedImplementName(BDC_ERID& out);
    bool GetConnectionType(BDC_ERID machine, DefinedTypeValue& out);
    bool GetIsHavestingMachine(bool& out);
    bool GetMachineNonSteeringAxleToConnectionOffset(VariableNumber& out);
    bool GetRowWidthUsed(bool& out);
    bool GetImplementWidth(VariableNumber& out);
    bool GetImplementNumberOfRows(VariableNumber& out);
    bool GetImplementRowWidth(VariableNumber& out);
    bool GetTrackSpacing(VariableNumber& out);
    bool GetTrackSpacingNumberOfRows(VariableNumber& out);
    bool GetTrackSpacingRowWidth(VariableNumber& out);
    bool GetMachineNonSteeringAxle(bool& setting, bool& supported);
    bool GetMachineGPSOffsets(VariableNumber& lateral, bool& lateralFlag, VariableNumber& inlineOffset);
    bool GetImplementOffsets(VariableNumber& lateral, bool& lateralFlag, VariableNumber& inlineOffset,
                             VariableNumber& length, VariableNumber& front);

    // Values of both objects.
    bool GetSelectedClientName(std::string& out);
    bool GetSelectedFarmName(std::string& out);
    bool GetCurrentFieldName(std::string& out);
    MachineType_E GetSelectedMachineTypeEnum();
    ImplementType_E GetSelectedImplementTypeEnum();
    MachineType_E GetUserSelectedMachineTypeEnum();
    ImplementType_E GetUserSelectedImplementTypeEnum();
    BDC_ERID GetTagIDForMachineType();
    BDC_ERID GetTagIDForImplementType();
    // Copies of a machine's settings record (machine, its definition, its
    // settings) and of that record's offsets; false, logged, when the
    // machine has none.
    bool GetMachineBDC(const BDC_ERID& machine, BDC_MachineSettings& out);
    bool GetMachineBDCOffsets(const BDC_ERID& machine, BDC_MachineOffsets& out);
    // The connection types of the offsets' valid connection distances,
    // appended.
    bool GetMachineOffsetKinds(const BDC_ERID& machine, std::vector<DefinedTypeValue>& kinds);
    // Whether the map engine has a stored coverage layer of the field chosen
    // on the field page (stored under the undefined farm id).
    bool SelectedFieldHasCoverage();
    bool SendFieldToMap() { return SelectedFieldHasCoverage(); }

    KXField& GetFieldPage() { return m_fieldPage; }
    // The rows chosen in the field page's client and farm lists; the
    // undefined ERID when none is.
    BDC_ERID GetFieldPageClient() const { return m_fieldPage.client; }
    BDC_ERID GetFieldPageFarm() const { return m_fieldPage.farm; }
    KXDocumentation& GetDocumentationPage() { return m_documentationPage; }
    KXTotals& GetTotalsPage() { return m_totalsPage; }
    KXImplementOffsets& GetImplementOffsetsPage() { return m_implementOffsetsPage; }
    KXImplementSelection& GetImplementSelectionPage() { return m_implementSelectionPage; }
    KXImplementWidth& GetImplementWidthPage() { return m_implementWidthPage; }
    KXMachine& GetMachinePage() { return m_machinePage; }
    KXMachineOffsets& GetMachineOffsetsPage() { return m_machineOffsetsPage; }
    KXModeSetup& GetModeSetupPage() { return m_modeSetupPage; }
    KXRecordingSource& GetRecordingSourcePage() { return m_recordingSourcePage; }
    KXRunPageDisabled& GetRunPageDisabledPage() { return m_runPageDisabled; }
    // The documentation page's selected task record: false and 0 without one.
    bool GetSelectedISOTaskHandle(std::uint32_t& handle) const;
    bool GetSelectedISOTaskValue(std::size_t index, std::uint32_t& value) const;

    // Commits, each forwarding to KXCommitSetupData.
    bool CommitField();
    bool CommitFieldFromTaskData();
    bool CommitMachine();
    bool CommitConnectionType();
    bool CommitNonSteeringAxle();
    bool CommitMachineOffsets();
    bool CommitImplement();
    bool CommitImplementWidth();
    bool CommitImplementOffsets();
    bool CommitRecordingSource();
    bool CommitSetupComplete();
    bool CommitDocumentationOff();

    // How far setup has come.
    bool IsFieldSelected();
    bool IsFieldSetupComplete();
    bool IsMachineSetupComplete();
    bool IsImplementSelected();
    bool IsBasicSetupComplete();
    bool IsSetupComplete();
    bool IsAnySetupDone();
    bool HasRecordingSource() const { return m_recordingSourceA != 0; }
    bool MatchesConnectionType5148();
    // The basic setup: the machine, machine offsets, implement, implement
    // offsets and field pages commit their defaults in this order; false at
    // the first that could not, with what the earlier ones committed kept.
    bool CommitBasicWizardValues();
    bool GetRulesFlag0() const { return m_rulesFlag0; }
    bool GetRulesFlag1() const { return m_rulesFlag1; }
    bool GetRulesFlag2() const { return m_rulesFlag2; }
    std::uint32_t GetRecordingSourceA() const { return m_recordingSourceA; }
    std::uint32_t GetRecordingSourceB() const { return m_recordingSourceB; }

    // Non-zero when the message was one of the coordinator's.
    int ProcessMessage(const IPCMessage& message);
    void SetRecordingStatus(std::uint8_t status);
    void SetRecordingSourceA(std::uint32_t source);
    void SetRecordingSourceB(std::uint32_t source);
    void SetTaskDataStatus(std::uint8_t status);
    void OnISODocumentationState(std::uint32_t state);
    void SetImplementInterfacesByte(std::uint8_t value);
    void OnRulesFlagsChanged(std::uint8_t bits);
    void OnCurrentSetupChanged();
    void SetShowRunPageOnNextUpdate(bool show) { m_showRunPageOnNextUpdate = show; }
    bool GetShowRunPageOnNextUpdate() const { return m_showRunPageOnNextUpdate; }

    // Wizard kinds: 0 easy start, 1 to 4 the quick changes of width, field,
    // guidance and documentation (each a wizard of its own), 5 to 9 the
    // steps the wizard pages add behind the current one; above 9 as 9.
    static constexpr std::uint32_t kEasyStartModeSetup = 0;
    static constexpr std::uint32_t kQuickChangeWidth = 1;
    static constexpr std::uint32_t kQuickChangeField = 2;
    static constexpr std::uint32_t kQuickChangeGuidance = 3;
    static constexpr std::uint32_t kQuickChangeDocumentation = 4;
    static constexpr std::uint32_t kBasicSetupSteps = 5;
    static constexpr std::uint32_t kMachineSteps = 6;
    static constexpr std::uint32_t kImplementSteps = 7;
    static constexpr std::uint32_t kGuidanceStep = 8;
    static constexpr std::uint32_t kBoundaryOffsetsStep = 9;
    void BuildWizard(std::uint32_t kind);
    void RefreshWizardPages();
    void RefreshSteeringPages();
    void RefreshMachineDependentPages();
    void RefreshImplementDependentPages();
    void RefreshCurveRecordingPages();
    void RefreshMachinePage() { m_machinePage.RequestRefresh(false); }
    void RefreshDocumentationPage() { m_documentationPage.Refresh(); }
    void RefreshFieldPage() { m_fieldPage.Refresh(); }
    // The run pages' setup lines and the page that shows recording.
    void RefreshRunPages() {}
    void RefreshRecordingPage() {}
    // The documentation and machine pages' task-data flags.
    void ClearTaskDataFlags();

private:
    using RootList = OperationResult (BDC_SetupRootInterface::*)(const BDC_ERID&, std::vector<BDC_NameIDPair>&);
    bool ListOf(const char* method, const BDC_ERID& input, RootList list, std::vector<BDC_NameIDPair>& out);
    template <typename Read>
    bool ReadSelection(const char* method, bool log, Read read);
    bool NameOfSelection(const char* method, bool log, bool (KXSetupCoordinator::*select)(BDC_ERID&), std::string& out);
    MachineType_E MachineTypeValue(const BDC_ERID& type);
    ImplementType_E ImplementTypeValue(const BDC_ERID& type);

    UIHandlerRouter* m_router;
    KXModeSetup m_modeSetupPage;
    KXField m_fieldPage;
    KXDocumentation m_documentationPage;
    KXTotals m_totalsPage;
    KXImplementOffsets m_implementOffsetsPage;
    KXImplementSelection m_implementSelectionPage;
    KXImplementWidth m_implementWidthPage;
    KXMachine m_machinePage;
    KXMachineOffsets m_machineOffsetsPage;
    bool m_rulesFlag0 = false;
    bool m_rulesFlag1 = false;
    bool m_rulesFlag2 = false;
    bool m_showRunPageOnNextUpdate = true;
    KXRecordingSource m_recordingSourcePage;
    KXRunPageDisabled m_runPageDisabled;
    UIGenericPopupPage m_setupWizardDisabledPopup;
    UIGenericPopupPage m_basicSetupFailedPopup;
    std::uint32_t m_recordingSourceA = 0;
    std::uint32_t m_recordingSourceB = 0;
};
