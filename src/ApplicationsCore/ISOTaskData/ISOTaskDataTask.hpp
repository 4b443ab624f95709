#pragma once

#include <cstdint>
#include <string>

#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "ISOTaskData/DCDStorage.hpp"
#include "ISOTaskData/DataConverter.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLReader.hpp"
#include "ISOTaskData/XMLManager/TaskDataXMLWriter.hpp"
#include "TimerService/NRVTimer.hpp"

class BDC_SetupRoot;
class DebugHistory;
class TCE_Interface;

constexpr std::uint32_t MT_ISO_TASKDATA_DB_STATUS = 0x020100B6;
constexpr std::uint32_t MT_ISO_TASKDATA_DB_READY = 0x020100B7;
constexpr std::uint32_t MT_ISO_TASKDATA_COMMAND = 0x020100B8;
// Published by the implement interfaces task, which sits above this one, when
// an ISO working set's device comes into use or leaves it.
constexpr std::uint32_t MT_ISO_DEVICE_STATUS = 0x020100BA;

// The data manager's commands and this task's answers to them, both carried
// as the unsigned 32-bit word at byte 20 of MT_ISO_TASKDATA_COMMAND.
enum ISOTaskDataCommand : std::uint32_t {
    TASKDATA_COMMAND_DELETE_DATABASE = 4,  // the next setup data import TASKDATA.XML
    TASKDATA_COMMAND_EXPORT = 5,
    TASKDATA_COMMAND_DELETE_ALL = 6,  // database and TASKDATA.XML
};
enum ISOTaskDataReply : std::uint32_t {
    TASKDATA_REPLY_EXPORTED = 0,
    TASKDATA_REPLY_IMPORT_FINISHED = 1,
    TASKDATA_REPLY_DATABASE_DELETED = 2,
    TASKDATA_REPLY_ALL_DELETED = 3,
    TASKDATA_REPLY_IMPORT_FAILED = 7,
    TASKDATA_REPLY_IMPORT_STARTED = 8,
    TASKDATA_REPLY_EXPORT_FAILED = 9,
};

// "TaskData Task": what the task did with the database and TASKDATA.XML.
DebugHistory& ISOTaskDataLog();

// Sets the task's enabled bit and starts "tTaskData" from task-table row
// 1/5000: 0, or 81 when the spawn failed.
std::uint32_t ISOTaskDataTaskStart();

// The owner of the task data database while the applications run: it opens
// the database with the first setup data, imports TASKDATA.XML on the data
// manager's command without losing the task data of before when the file is
// refused, exports and deletes on command, writes the documented values
// every 30 s, and keeps the task controller's device-description storage
// registered so that an activated implement is stored in the task data.
// Everything runs on the task's thread.
class ISOTaskDataTask : public IPCAppsDataStatusTaskBase {
public:
    static constexpr std::int32_t QUEUE_DEPTH = 100;
    static constexpr std::int32_t MAX_MESSAGE_SIZE = 255;
    static constexpr std::uint32_t FLUSH_PERIOD_MS = 30000;
    static constexpr std::uint32_t FLUSH_TIMER_ID = 1;
    static constexpr std::uint8_t NO_IMPLEMENT = 254;

    ISOTaskDataTask();
    ~ISOTaskDataTask() override;

    const std::string& GetErrorLogPath() const { return m_errorLogPath; }
    std::uint8_t GetImplementNode() const { return m_implementNode; }
    TCE_Interface* GetEngine() const { return m_engine; }
    DCDStorage& GetStorage() { return m_storage; }
    const NRVTimer& GetFlushTimer() const { return m_flushTimer; }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void ProcessMessage(const IPCMessage& message) override;
    void AppsDataIsNotSafeToUse() override;

    void OnSetupData(const IPCMessage& message);
    void OnCommand(const IPCMessage& message);
    void OnDeviceStatus(const IPCMessage& message);
    void OnEngineAvailable(const IPCMessage& message);
    void OnFlushTimer();

private:
    void OpenDatabase();
    void LoadElementIdCounters();
    void OpenTaskData();
    void EnsureRoot();
    static void MendOldDisplayRoot(TaskDataDatabaseAccessor& accessor);
    void ImportTaskData();
    void CreateDefaultTaskData(bool report);
    void ConvertSetupData();
    void StoreImplementDescription();
    // Closes and deletes the database file; the counters start again.
    void DeleteDatabase();
    void ExportTaskData();
    void SendOpenState(std::uint8_t state);
    void SendReady();
    void Reply(std::uint32_t value);

    TaskDataXMLReader m_reader;
    TaskDataXMLWriter m_writer;
    DataConverter m_converter;
    bool m_deleteAllPending = false;
    bool m_deleteDatabasePending = false;
    bool m_exportPending = false;
    std::string m_errorLogPath;
    DCDStorage m_storage;
    TCE_Interface* m_engine = nullptr;
    NRVTimer m_flushTimer;
    std::uint8_t m_implementNode = NO_IMPLEMENT;
};
