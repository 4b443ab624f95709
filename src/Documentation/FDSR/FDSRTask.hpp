#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRContextData.hpp"
#include "FDSRDataObjects/FDSRContextKey.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "IPC/IPCDataObjectKey.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class BDC_OperationInterface;
class BDC_SetupRoot;
class FDSRContextPrescription;
class CSDRDataObjectReader;
class DebugHistory;
class FDSRConfigDataObjectWriter;
class IPCDataObjectManager;
class TabManagerClass;

// "FDSR BL": the task's history, registered on first use.
DebugHistory& FDSRLog();

// Sets the task's enabled bit and starts its thread from task-table row
// 1/1600: 0, or 81 when the spawn failed.
std::uint32_t FDSRTaskSpawn();

// Creates "Documentation.sdm" in "KX3Applications" when it is missing.
void FDSREnsureDocumentationSettings();

constexpr IPCId_T MT_FDSR_OPERATION_PRESCRIPTION = 0x02010060;
constexpr IPCId_T MT_FDSR_MACHINE_MODEL = 0x02020038;

// The one keeper of what is documented: it follows the current setup data
// and the implements into the documentation configuration and run-time
// objects, publishes both, reports its record blocks and keeps the
// operations of every field and task in "CD_FDSR.BIN". Everything runs on
// the task's thread.
class FDSRTask : public IPCAppsDataStatusTaskBase {
public:
    static constexpr std::int32_t QUEUE_DEPTH = 100;
    static constexpr std::int32_t MAX_MESSAGE_SIZE = 255;
    static constexpr std::uint32_t COPY_COUNT = 5;
    static constexpr std::uint32_t PARTITION_BLOCKS = 5;
    static constexpr std::uint32_t PARTITION_BLOCK_SIZE = 30720;
    // No field, no task and every slot both complete and lacking data until
    // the operations are first looked at.
    static constexpr std::uint32_t INITIAL_RECORD_BLOCKS = 0x3FF0;
    static constexpr std::uint32_t BLOCK_NO_TASK = 0x0010;
    static constexpr std::uint32_t BLOCK_NO_FIELD = 0x0020;
    static constexpr std::uint32_t BLOCK_SLOT_BITS = 0x3FC0;
    static constexpr std::uint32_t RECORDING_SOURCE_AUTOMATIC = 2;
    static constexpr std::uint32_t LOCK_SOURCE_DOCUMENTATION = 4;
    static constexpr std::uint16_t PEND_REGISTER = 1;
    static constexpr std::uint16_t PEND_FINISHED = 2;
    static constexpr std::uint16_t PEND_FIELD_AND_TASK = 3;

    FDSRTask();
    ~FDSRTask() override;

    // The program's one instance, or null.
    static FDSRTask* GetInstance();
    // The configuration copy written next (the task thread's).
    static FDSRConfigDataObject* GetCurrentConfiguration();
    static BDC_SetupRoot* GetSetupRoot();
    static std::uint8_t GetRecordState();
    static const VariableNumber& GetCurrentEquipmentWidth() { return CurrentEquipmentWidth(); }

    // Publishes the current configuration (when the setup data are ready)
    // and goes on writing a fresh copy of it.
    void PublishConfiguration();
    // Brings the log operation groups in line with the ordered ids: groups
    // that stay where they stand keep their contents. 0 when the
    // configuration cannot be read.
    std::uint8_t UpdateOperations(const std::vector<std::int32_t>& ids);
    // Records which of the four slots are complete or lack data; true when
    // at least one operation is there and none lacks data.
    bool UpdateOperationStatus();

    std::uint32_t GetRecordBlockBits() const { return m_recordBlockBits; }
    std::uint32_t GetPublishedBlockBits() const { return m_publishedBlockBits; }
    FDSRRunTimeDataObject* GetRunTimeData() const { return m_runTimeData; }
    IPCDataObjectManager* GetConfigurationManager() const { return m_configManager; }
    IPCDataObjectManager* GetRunTimeManager() const { return m_runTimeManager; }
    const FDSRContextData& GetContextRecord() const { return m_contextRecord; }
    const FDSRContextKey& GetQueryKey() const { return m_queryKey; }
    std::uint32_t GetRecordingSource() const { return m_recordingSource; }
    bool IsSetupDataReady() const { return m_setupDataReady; }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    void ProcessMessage(const IPCMessage& message) override;
    void AppsDataIsNotSafeToUse() override;

    void HandleBDCUpdate(const IPCMessage& message);
    void HandleCSDRMessage(const IPCMessage& message);
    void HandleCSDRUpdate(const IPCMessage& message);
    void HandleImplementUpdate(const IPCMessage& message);
    void HandleImplementRecordingCommand(const IPCMessage& message);
    void HandleRecordState(const IPCMessage& message);
    void HandleWorkStatus(const IPCMessage& message);
    void HandleRecordingSourceSelection(const IPCMessage& message);
    void HandleOperationPrescription(const IPCMessage& message);
    void HandleImplementNotification(const IPCMessage& message);
    void HandleTabManagerMessage(const IPCMessage& message);

    void PublishRunTimeData();
    void LinkRunTimeDataToConfiguration();
    void PublishRecordBlocks();
    void SendNoTaskDiagnostic(std::uint8_t value);
    void SendRunTimeDataNotice();
    void SendPendingOnChange(std::uint16_t status);
    void LockCurrentSetupData(std::uint8_t workState);
    void UpdateSelectionBlocks(const BDC_ERID& field, const BDC_ERID& task);
    bool TaskHasDocumentationSetup(const BDC_ERID& task);
    void SaveContexts();

    // The equipment.
    void CreateDefaultEquipment();
    void CreateConditionElements();
    void UpdateConditionElements(const CSDRDataObjectReader& reader);
    void UpdateOperatorERID(const CSDRDataObjectReader& reader);
    void UpdateEquipmentFromCSDR(const CSDRDataObjectReader& reader);
    void UpdateEquipmentWidth(const VariableNumber& width);
    void SendMachineImplementType();
    void SetSectionRecordingState(std::uint8_t workState);
    void ConvertTargetElementsToMetric();

    // The working width of the primary documentation equipment.
    static VariableNumber& CurrentEquipmentWidth();

    // The contexts of a field and task.
    void SaveContextsFromConfiguration();
    void ApplyContextsToConfiguration();
    void UpdateContextsFromTask(const BDC_ERID& task);
    void UpdateContextTillageOperationFromBDC(const BDC_OperationInterface& operation, std::uint32_t id);
    void UpdateContextSeedingOperationFromBDC(const BDC_OperationInterface& operation, std::uint32_t id,
                                              std::uint32_t configuration);
    void UpdateContextProductAppOperationFromBDC(const BDC_OperationInterface& operation, std::uint32_t id);
    void UpdateContextHarvestOperationFromBDC(const BDC_OperationInterface& operation, std::uint32_t id);
    // The prescription the user interface chose for the operation of that
    // reference number replaces the context's.
    void ApplyPendingPrescription(const BDC_OperationInterface& operation, FDSRContextPrescription& prescription);

    // How the task waits for the spatial catalog before it counts the setup
    // data as ready; false when a quit ended the wait.
    std::function<bool()> m_waitForCatalog;

private:
    struct Handler {
        std::uint32_t type;
        void (FDSRTask::*handle)(const IPCMessage& message);
    };
    static const Handler kHandlers[];

    void CopyContextToConfiguration(FDSRConfigDataObjectWriter& writer, std::uint32_t id,
                                    FDSRContextOperation& context);
    void CopyConfigurationToContext(std::int32_t id);

    MemoryPartition* m_configPartition = nullptr;
    FDSRConfigDataObjectFactory m_configFactory;
    IPCDataObjectManager* m_configManager = nullptr;
    IPCDataObjectKey m_configKey{MT_FDSR_CONFIGURATION_DATA};
    MemoryPartition* m_runTimePartition = nullptr;
    FDSRRunTimeDataObjectFactory m_runTimeFactory;
    IPCDataObjectManager* m_runTimeManager = nullptr;
    IPCDataObjectKey m_runTimeKey{MT_FDSR_RUNTIME_DATA};
    FDSRRunTimeDataObject* m_runTimeData = nullptr;
    std::uint32_t m_contextType = CONTEXT_DATA_FDSR;
    FDSRContextData m_contextRecord;
    FDSRContextKey m_fileKey;
    FDSRContextKey m_queryKey;
    ComponentContextData m_contextStore;
    ClientAssociation m_setupDataClient;
    ClientAssociation m_diagnosticsClient;
    std::uint32_t m_recordBlockBits = INITIAL_RECORD_BLOCKS;
    std::uint32_t m_publishedBlockBits = INITIAL_RECORD_BLOCKS;
    TabManagerClass* m_tabManager = nullptr;
    bool m_setupDataReady = false;
    bool m_noTaskReported = true;
    std::uint32_t m_pendingPrescriptionReference = 0;
    BDC_ERID m_pendingPrescription;
    std::uint32_t m_recordingSource = 1;
};
