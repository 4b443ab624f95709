#pragma once

#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRContextData.hpp"
#include "CSDR/CSDRContextTransfer.hpp"
#include "CSDR/CSDRDataObjectFactory.hpp"
#include "CSDR/CSDRDataObjectKey.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDR/CSDREquipmentResolution.hpp"
#include "CSDR/CSDRFieldAndTaskChange.hpp"
#include "CSDR/CSDROperatorChanges.hpp"
#include "CSDR/CSDRReportedEquipment.hpp"
#include "CSDR/CSDRPublishedSections.hpp"
#include "CSDR/CSDRTaskHooks.hpp"
#include "CSDR/CSDR_BDCInterface.hpp"
#include "CSDR/ModelOffsetTable.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

// The single owner of the operator's current selections (client to task,
// operator, field conditions, machine and up to three implements with their
// offsets and widths) on "AcDataRulesQ". It keeps them as numbered targets,
// makes them agree with the setup data when the setup root arrives, has the
// spatial catalog load the field before anything is published, and
// publishes them as the current setup data object to every task that
// registered. Tasks that keep field or task data can make it wait until
// they have loaded a new field or task; only then does it report the apps
// data in use.
class CSDRBusinessTask : public IPCAppsDataStatusTaskBase, public CSDRTaskHooks {
public:
    CSDRBusinessTask();
    ~CSDRBusinessTask() override;

    // CSDRTaskHooks
    void LockTarget(std::uint32_t target, std::uint32_t lockOwner) override;
    void UnlockTarget(std::uint32_t target, std::uint32_t lockOwner) override;
    std::uint32_t ReleaseOwnerLocks(std::uint32_t target) override;
    void RestoreOwnerLocks(std::uint32_t target, std::uint32_t lockMask) override;
    bool PublishCSDRDataObject(int resourcesChanged, int conditionsChanged, int equipmentChanged,
                               std::int32_t reason, bool publishNow) override;
    void SendImplementWidthToBPM() override;
    std::uint32_t GetControllerModel() const override { return m_reported.GetControllerModel(); }
    std::int32_t GetAppsDataState() const override { return IPCAppsDataStatusTaskBase::GetAppsDataState(); }

    void PublishEquipmentChange(std::int32_t reason) override;
    void SendMachineImplementType() override;
    // A field change that arrives while one is pending waits for the
    // catalog's answer to the earlier one; then its own field is loaded.
    void PendFieldChangeForSpatialCatalog() override;
    void PendResourceChangeForRegisteredComponents(std::uint32_t resources) override;

    void RelinquishOwner(std::uint32_t owner);
    bool IsSafeToPublish() const;

    // The task's own state, for tests that drive it directly.
    CSDRDataStorage& Storage() { return m_storage; }
    CSDREquipmentResolution& Resolution() { return m_resolution; }
    bool IsFieldChangePending() const { return m_fieldChangePending; }
    std::uint32_t GetPendedLocks() const { return m_pendedLocks; }
    std::uint16_t GetFieldPendingMask() const { return m_fieldPending; }
    std::uint16_t GetTaskPendingMask() const { return m_taskPending; }
    std::uint16_t GetFieldRegisteredMask() const { return m_fieldRegistered; }
    std::uint16_t GetTaskRegisteredMask() const { return m_taskRegistered; }
    const std::string& GetUnitSystemName() const { return m_logic.GetUnitSystemName(); }
    CSDRContextData& Context() { return m_context; }

    // The program-wide pend-on-change bit counter back to its first bit, for
    // tests that build several tasks in one program.
    static void ResetComponentBitCounter();

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    void ProcessMessage(const IPCMessage& message) override;
    void AppsDataIsReadyToUse() override;
    // Reported by the task itself once its field and task are loaded.
    void SetAppsDataInUse() override {}
    void AppsDataIsNotSafeToUse() override;

private:
    struct Handler {
        std::uint32_t type;
        void (CSDRBusinessTask::*handle)(const IPCMessage&);
    };
    static const Handler kHandlers[];

    void HandleBDCMessage(const IPCMessage& message);
    void HandleLockDataMessage(const IPCMessage& message);
    void HandleUnlockDataMessage(const IPCMessage& message);
    void HandleLockData(std::uint32_t code);
    void HandlePendingOnChangeMessage(const IPCMessage& message);
    void HandleCutWidthChangeMessage(const IPCMessage& message);
    void HandleSystemUnitMessage(const IPCMessage& message);
    void HandleFieldDataLoadedMessage(const IPCMessage& message);
    void HandleMachineImplementTypeMessage(const IPCMessage& message);
    void HandleUIMessage(const IPCMessage& message);
    void HandleUISelectionMessage(const IPCMessage& message);
    void HandleChangeFieldMessage(const IPCMessage& message);
    void HandleDocChangeFieldMessage(const IPCMessage& message);
    void HandleChangeTaskMessage(const IPCMessage& message);
    void HandleFDSRConfigData(const IPCMessage& message);
    void Ignore(const IPCMessage&) {}

    std::uint32_t HandleCutWidthChange(const IPCMessage& message);
    void AnnounceLockState(std::uint32_t target);
    void SendLoadFieldData(const BDC_ERID& field);
    void SendImplementState(const IPCMessage& received);
    std::uint16_t GetComponentBitMask(std::uint32_t queueId, bool allocate);
    void RegisterComponentToPendOnChange(std::uint32_t resources, std::uint16_t bit);
    void MarkComponentDonePendingOnChange(std::uint32_t resources, std::uint16_t bit);
    struct PendingTexts {
        const char* inappropriate;
        const char* waiting;
        const char* finished;
    };
    // Clears the component's bit of one pending mask; true when it was set.
    bool MarkDone(std::atomic<std::uint16_t>& pending, std::uint16_t bit, const PendingTexts& texts,
                  std::initializer_list<std::uint32_t> targets);
    bool IsPendingOnComponents() const { return m_fieldPending != 0 || m_taskPending != 0; }
    // The system manager waits for this claim while the apps data load and
    // for its release while they unload: a claim made once the unloading has
    // begun (a component finishing a field change late) would hold the key-off
    // until its watchdog gives up.
    void ReportAppsDataInUse()
    {
        const std::int32_t state = GetAppsDataState();
        if (state == ADAS_LOADING || state == ADAS_DATA_LOADED)
            IPCAppsDataStatusTaskBase::SetAppsDataInUse();
    }

    CSDRDataObjectKey m_key;
    CSDRDataObjectFactory m_factory;
    CSDR_BDCInterface m_setupData;
    CSDRContextData m_context;
    PowerDownContextKey m_queryKey{POWER_DOWN_KEY_CURRENT_SETUP};
    PowerDownContextKey m_fileKey{POWER_DOWN_KEY_CURRENT_SETUP};
    ComponentContextData m_contextStore{CONTEXT_DATA_POWER_DOWN, &m_queryKey, &m_fileKey, &m_context};
    // The task's thread writes these; atomic so that others may look.
    std::atomic<bool> m_fieldChangePending{false};
    // A newer field was stored while the catalog still loaded the earlier one.
    bool m_newerFieldWaits = false;
    std::map<std::uint32_t, std::uint16_t> m_componentBits;
    std::atomic<std::uint16_t> m_fieldRegistered{0};
    std::atomic<std::uint16_t> m_taskRegistered{0};
    std::atomic<std::uint16_t> m_fieldPending{0};
    std::atomic<std::uint16_t> m_taskPending{0};
    CSDRDataStorage m_storage;
    CSDRBusinessLogic m_logic;
    ClientAssociation m_gpsDecode;
    ModelOffsetTable m_modelOffsets;
    CSDREquipmentResolution m_resolution;
    CSDRPublishedSections m_sections;
    CSDRFieldAndTaskChange m_fieldAndTask;
    CSDROperatorChanges m_operatorChanges;
    CSDRReportedEquipment m_reported;
    CSDRContextTransfer m_transfer;
    std::atomic<std::uint32_t> m_pendedLocks{0};
};

// The task's thread function (row 1/1500 "tCSDRBL").
void CSDRBusinessTaskMain(void* argument);
// Sets the task's enabled bit and spawns its row; 0.
std::uint32_t CSDRBusinessTaskSpawn();
