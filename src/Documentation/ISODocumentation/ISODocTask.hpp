#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "ISODocumentation/ISODocManager.hpp"
#include "ISODocumentation/TaskContextData.hpp"
#include "ISOTaskData/TaskDataDisplayRecord.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "Reporting/Reporting.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class BDC_SetupRoot;
class CSDRDataObject;
class TaskConfigDataObject;
class TaskDataRunTimeObject;

constexpr std::uint32_t MT_ISODOC_SETUP_STATUS = 0x020100B9;
constexpr std::uint32_t MT_ISODOC_REPORTS = 0x020100BB;

// The user interface's documentation commands (MT_ISODOC_SETUP_STATUS, word
// at byte 20) and the data management pages' report commands and this task's
// answers (MT_ISODOC_REPORTS, word at byte 20, count at byte 24).
enum ISODocSetupCommand : std::uint32_t {
    ISODOC_DOCUMENTATION_OFF = 1,
    ISODOC_SETUP_COMPLETE = 2,
    ISODOC_REPORT_TEXTS = 6,
};
enum ISODocSetupStatus : std::uint32_t {
    ISODOC_STATUS_CHOICES_RESTORED = 4,
};
enum ISODocReportCommand : std::uint32_t {
    ISODOC_REPORTS_COLLECT = 0,
    ISODOC_REPORTS_FIRST = 2,
    ISODOC_REPORTS_NEXT = 4,
    ISODOC_REPORTS_CLEAN_UP = 7,
    ISODOC_REPORTS_RESET_RECORDS = 8,
};
enum ISODocReportStatus : std::uint32_t {
    ISODOC_REPORTS_COLLECTED = 1,
    ISODOC_REPORTS_FIRST_DONE = 3,
    ISODOC_REPORTS_NEXT_DONE = 5,
    ISODOC_REPORTS_ALL_DONE = 6,
    ISODOC_REPORTS_CLEANED_UP = 8,
};

// Sets the task's enabled bit and starts "tISODocBL" from task-table row
// 1/5100: 0, or 81 when the spawn failed.
std::uint32_t ISODocTaskSpawn();

// The selections of the current setup that the documentation follows.
struct ISODocSelections {
    BDC_ERID client;
    BDC_ERID farm;
    BDC_ERID field;
    BDC_ERID machineType;
    BDC_ERID machine;
    BDC_ERID implementType;
    BDC_ERID implement;

    bool SamePlace(const ISODocSelections& other) const
    {
        return client == other.client && farm == other.farm && field == other.field;
    }
    bool SameEquipment(const ISODocSelections& other) const
    {
        return machineType == other.machineType && machine == other.machine &&
               implementType == other.implementType && implement == other.implement;
    }
};

// ISO documentation: keeps the task data in step with what the operator
// does. It learns everything by subscription (setup data, current setup,
// recording, ground speed, the implement on the task controller, the task
// data database's state and the engine), documents the task chosen at the
// current place with its worker, note, products, devices and time logs,
// hands the implement on the task controller to its manager, answers the
// data management pages' report commands, and keeps the operator's choices
// in "CD_ISODOC.BIN" across power cycles. Everything runs on the task's
// thread; the records are shared with the user interface under their locks.
class ISODocTask : public IPCAppsDataStatusTaskBase {
public:
    static constexpr std::int32_t QUEUE_DEPTH = 100;
    static constexpr std::int32_t MAX_MESSAGE_SIZE = 255;

    // The report generator: the real one unless one is given.
    explicit ISODocTask(std::unique_ptr<Reporting> reporting = nullptr);
    ~ISODocTask() override;

    ISODocManager& GetManager() { return m_manager; }
    const TaskContextData& GetContextRecord() const { return m_context; }
    Reporting& GetReporting() { return *m_reporting; }
    bool IsTaskDataOpen() const { return m_taskDataOpen; }
    bool IsRecording() const { return m_recording; }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void ProcessMessage(const IPCMessage& message) override;
    void AppsDataIsReadyToUse() override;
    void AppsDataIsNotSafeToUse() override;

private:
    struct ConfigCopy {
        std::int32_t taskId = 0;
        std::int32_t workerId = 0;
        std::int32_t cropGroupId = 0;
        std::int32_t cropProductId = 0;
        std::int32_t productGroupId = 0;
        std::int32_t productId = 0;
        TaskDataDisplayRecord rate;
        std::string note;
    };
    struct RunTimeCopy {
        std::int32_t taskId = 0;
        ISODocSelections selections;
        std::int32_t cropProductId = 0;
        std::int32_t productId = 0;
        TaskDataDisplayRecord rate;
        std::int32_t workerId = 0;
        std::string note;
    };

    void LoadTaskContext();
    void SaveTaskContext();
    std::uint32_t SendSetupStatus(std::uint32_t value);
    void SendReportStatus(std::uint32_t status, std::uint32_t count);
    void HandleReportCommand(std::uint32_t command);
    void GenerateNextReport(bool first);
    void OnSetupCommand(const IPCMessage& message);
    void OnImplementWidth(const IPCMessage& message);

    // The documentation of the current task.
    bool IsImplementConnected() const { return m_manager.GetWorkingSetNode() != ISODocManager::kNoNode; }
    ISODocSelections ReadSelections() const;
    // Copies of both records, taken under their locks in order.
    std::pair<ConfigCopy, RunTimeCopy> ReadRecords() const;
    void SetConfiguredTask(std::int32_t taskId);
    void LeaveTaskFor(std::int32_t leftTaskId, std::int32_t taskId, const DateTime& now);
    void ResetRecords();
    void SynchroniseCurrentTask();
    void SynchroniseSelections();
    void StartDocumentingTask(std::int32_t& taskId, const ISODocSelections& selections, const ConfigCopy& config,
                              const DateTime& now);
    bool AllocateSetupDevices(std::int32_t taskId, const ISODocSelections& selections, const DateTime& now);
    void AllocateConfiguredProduct(std::int32_t taskId, const ConfigCopy& config, const DateTime& now,
                                   std::uint16_t rateDDI);
    void AddWorkerAndNoteWhereNew(std::int32_t taskId, const ConfigCopy& config);
    void RecordDocumentedTask(std::int32_t taskId, const ISODocSelections& selections, const ConfigCopy& config,
                              bool withRate);
    void RestoreRunTimeRecord();
    void HandleRecordingState(bool on);
    void HandleGroundSpeed(const IPCMessage& message);
    void ClearUnusedProducts();
    std::uint32_t GetSelectedMachineTypeValue() const;
    std::uint32_t GetSelectedImplementTypeValue() const;

    std::uint32_t m_contextType = CONTEXT_DATA_ISODOC;
    TaskContextData m_context;
    PowerDownContextKey m_queryKey{POWER_DOWN_KEY_ISO_DOCUMENTATION};
    PowerDownContextKey m_fileKey{POWER_DOWN_KEY_ISO_DOCUMENTATION};
    ComponentContextData m_contextStore{static_cast<std::int32_t>(m_contextType), &m_queryKey, &m_fileKey,
                                        &m_context};
    bool m_taskDataOpen = false;
    bool m_recording = false;
    VariableNumber m_implementWidth;
    ISODocManager m_manager;
    std::vector<std::unique_ptr<TaskElement>> m_reports;
    std::size_t m_reportCursor = 0;
    std::uint32_t m_reportTotal = 0;
    std::uint32_t m_reportsGenerated = 0;
    std::unique_ptr<Reporting> m_reporting;
    DateTime m_lastTime;

    TaskConfigDataObject* m_config = nullptr;
    TaskDataRunTimeObject* m_runTime = nullptr;
    BDC_SetupRoot* m_setupRoot = nullptr;
    CSDRDataObject* m_currentSetup = nullptr;
    std::uint32_t m_userInterfaceQueue = 0;
};
