#include "ISOTaskData/ISOTaskDataTask.hpp"

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "BDC/BDC_SetupRoot.hpp"
#include "DebugHistory/DebugHistKeepText.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISOTaskData/ElementTypeCodes.hpp"
#include "ISOTaskData/ImportErrorList.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataElement.hpp"
#include "ISOTaskData/TaskDataEridMaps.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "ISOTaskData/ValuePresentationElement.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TaskController/ISOBUSHandler/TC_Messages.hpp"
#include "TaskController/TCE_Interface.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint16_t kTaskRow = 5000;
constexpr std::size_t kWordMessageLength = 24;
constexpr char kUserInterfaceQueue[] = "UIKX3Task";

struct DefaultPresentation {
    const char* designator;
    double scale;
    std::uint8_t decimals;
};

// VPN-1 to VPN-16, in that order.
constexpr std::array<DefaultPresentation, 16> kDefaultPresentations{{
    {"l/ha", 0.0001, 2},
    {"kg/ha", 0.01, 2},
    {"count/ha", 10, 0},
    {"cm", 0.1, 2},
    {"ml/l", 0.000001, 2},
    {"g/kg", 0.001, 2},
    {"l/kg", 0.000001, 2},
    {"l/h", 0.0036, 2},
    {"kg/h", 0.0036, 2},
    {"count/h", 0.0036, 2},
    {"l", 1, 2},
    {"kg", 1, 2},
    {"ha", 0.0001, 2},
    {"m", 0.001, 2},
    {"km", 0.000001, 2},
    {"h", 0.000278, 2},
}};

void ISOTaskDataTaskMain(void*)
{
    ISOTaskDataTask task;
    task.Run();
}

TaskDataDatabaseAccessor Accessor() { return TaskDataDatabaseAccessor(TaskDataDatabase::GetInstance()); }

std::uint8_t ByteAt(const IPCMessage& message, std::size_t offset)
{
    return offset < message.Size() ? message.Bytes()[offset] : 0;
}

// The object of a data-object update, null when the message is too short.
IPCCommonDataObject* ObjectOf(const IPCMessage& message)
{
    if (message.Size() < offsetof(IPCDataObjectUpdateMessage, DataObject) + sizeof(void*))
        return nullptr;
    void* object = nullptr;
    std::memcpy(&object, message.Bytes() + offsetof(IPCDataObjectUpdateMessage, DataObject), sizeof object);
    return static_cast<IPCCommonDataObject*>(object);
}

void Queue(TaskDataDatabaseAccessor& accessor, BaseDataElement& element)
{
    TaskDataStatement insert;
    element.BuildInsertStatement(&insert);
    accessor.QueueStatement(std::move(insert));
}

}  // namespace

DebugHistory& ISOTaskDataLog()
{
    static DebugHistory history("TaskData Task", 256, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

std::uint32_t ISOTaskDataTaskStart()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_ISOTASKDATA_TASK), CompMaskHigh(COMP_ISOTASKDATA_TASK),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &ISOTaskDataTaskMain, 1, nullptr) !=
                   nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

ISOTaskDataTask::ISOTaskDataTask()
    : IPCAppsDataStatusTaskBase(COMP_ISOTASKDATA_TASK, QUEUE_DEPTH, 0, "ISOTaskDataQ", -1, MAX_MESSAGE_SIZE),
      m_errorLogPath(FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "", "ISOXMLErrorLogFile.txt"))
{
    ISOTaskDataLog();
}

ISOTaskDataTask::~ISOTaskDataTask() = default;

std::uint32_t ISOTaskDataTask::InitializeTask()
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES),
                                  SYNC_FLAG_INITIALIZED, -1);
    RegisterForCommonDataUpdates("AcBdcSetupQ", MT_BDC_SETUP_DATA, 0);
    RegisterForSimpleData("TaskControllerQ", MT_TC_ENGINE_AVAILABLE, 0);
    RegisterForSimpleData("FdImplementInterfacesQ", MT_ISO_DEVICE_STATUS, 0);
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    const std::uint32_t produced[] = {MT_ISO_TASKDATA_DB_STATUS};
    AddSimpleDataMessageTypes(produced, 1);
    return status;
}

void ISOTaskDataTask::Start()
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES),
                                  SYNC_FLAG_RUNNING, -1);
    BuildElementTypeCodeTables();
    m_flushTimer.SetOwnerQueue(GetQueueId());
    m_flushTimer.Start(TIMER_PERIODIC, FLUSH_PERIOD_MS, FLUSH_TIMER_ID);
    IPCAppsDataStatusTaskBase::Start();
}

void ISOTaskDataTask::Stop()
{
    if (m_engine != nullptr)
        m_engine->ClearStorageInterface(&m_storage);
    {
        TaskDataDatabaseAccessor accessor = Accessor();
        accessor.FlushDataLogValueCache();
        accessor.Close();
    }
    SendOpenState(0);
    IPCAppsDataStatusTaskBase::Stop();
}

void ISOTaskDataTask::ProcessMessage(const IPCMessage& message)
{
    switch (message.Bytes() != nullptr ? message.Type() : 0) {
    case MT_BDC_SETUP_DATA:
        OnSetupData(message);
        return;
    case MT_ISO_TASKDATA_COMMAND:
        OnCommand(message);
        return;
    case MT_ISO_DEVICE_STATUS:
        OnDeviceStatus(message);
        return;
    case MT_TC_ENGINE_AVAILABLE:
        OnEngineAvailable(message);
        return;
    case MT_TIMER_EXPIRED:
        OnFlushTimer();
        return;
    default:
        IPCAppsDataStatusTaskBase::ProcessMessage(message);
    }
}

void ISOTaskDataTask::AppsDataIsNotSafeToUse()
{
    SendOpenState(0);
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

void ISOTaskDataTask::OnSetupData(const IPCMessage& message)
{
    auto* root = dynamic_cast<BDC_SetupRoot*>(ObjectOf(message));
    m_converter.SetSetupRoot(root);
    if (root == nullptr)
        return;
    bool convert = true;
    bool first = false;
    if (m_deleteDatabasePending || m_deleteAllPending) {
        ImportTaskData();
        m_deleteDatabasePending = m_deleteAllPending = m_exportPending = false;
    } else if (m_exportPending) {
        m_exportPending = false;
        convert = false;
    } else {
        OpenTaskData();
        first = true;
    }
    if (convert)
        ConvertSetupData();
    SendOpenState(1);
    if (first)
        SendReady();
}

void ISOTaskDataTask::ConvertSetupData()
{
    {
        TaskDataDatabaseAccessor accessor = Accessor();
        ClearEridMaps();
        accessor.SetCustomerIdForErid(FixedClientERID, 0);
        accessor.SetFarmIdForErid(FixedFarmERID, 0);
        accessor.SetPartfieldIdForErid(FixedFieldERID, 0);
    }
    m_converter.Convert();
    Accessor().SaveElementIdCounters();
    StoreImplementDescription();
}

// Opening the database that is open already would only add a false
// "Unable to open" to the list that the next failed import writes out.
void ISOTaskDataTask::OpenDatabase()
{
    TaskDataDatabaseAccessor accessor = Accessor();
    if (accessor.IsDatabaseOpen())
        return;
    if (accessor.Open() != TASKDATA_DB_OK) {
        AddImportError(IMPORT_ERROR_DATABASE, 0, "Unable to open Taskdata database", 0);
        return;
    }
    CreateTaskDataTables(accessor);
}

// Ids taken but not saved before a power loss are not handed out again.
void ISOTaskDataTask::LoadElementIdCounters() { Accessor().EnsureElementIdCounters(); }

void ISOTaskDataTask::OpenTaskData()
{
    OpenDatabase();
    LoadElementIdCounters();
    EnsureRoot();
}

// The root that earlier default task data stored claims a version 1 that no
// schema has, with a schema-instance attribute nothing uses: it becomes the
// root the display stores now. Roots that files brought stay as they came.
void ISOTaskDataTask::MendOldDisplayRoot(TaskDataDatabaseAccessor& accessor)
{
    const std::string oldRoot = std::string("SELECT 1 FROM ") + TaskDataElement::kTable +
                                " WHERE MajorVersion = '1' AND MinorVersion = '0' AND "
                                "ManagementSoftwareManufacturer = 'Quenby' AND ManagmentSoftwareVersion = '0.1'";
    const std::string dropAttribute = std::string("DELETE FROM ") + TASKDATA_UNKNOWN_ATTRIBUTE_TABLE +
                                      " WHERE ParentId = 1 AND ParentType = 24 AND Name = 'xmlns:xsi' AND EXISTS (" +
                                      oldRoot + ");";
    const std::string mendVersion = std::string("UPDATE ") + TaskDataElement::kTable +
                                    " SET MajorVersion = '2' WHERE EXISTS (" + oldRoot + ");";
    if (accessor.RunQuery(dropAttribute.c_str(), nullptr) != TASKDATA_DB_OK ||
        accessor.RunQuery(mendVersion.c_str(), nullptr) != TASKDATA_DB_OK)
        DebugHistoryLog(ISOTaskDataLog(), "The task data root could not be mended");
}

// Everything the display makes hangs from the root, and an export writes
// only what hangs from it: a database never goes without one.
void ISOTaskDataTask::EnsureRoot()
{
    TaskDataDatabaseAccessor accessor = Accessor();
    TaskDataStatement query;
    query.Append("SELECT COUNT(*) FROM ").Append(TaskDataElement::kTable).Append(";");
    TaskDataQueryResult result;
    if (accessor.RunQuery(query, &result) != TASKDATA_DB_OK)
        return;
    const char* count = result.rowCount == 1 ? result.Cell(1, 0) : nullptr;
    const bool none = count != nullptr && std::strcmp(count, "0") == 0;
    accessor.FreeResult(result.cells);
    if (!none) {
        MendOldDisplayRoot(accessor);
        return;
    }
    TaskDataElement root;
    root.SetDisplayAttributes();
    TaskDataStatement insert;
    root.BuildInsertStatement(&insert);
    if (accessor.RunQuery(insert, nullptr) != TASKDATA_DB_OK)
        DebugHistoryLog(ISOTaskDataLog(), "The task data root could not be stored");
}

// The reader imports in one transaction that empties and reloads the tables,
// so a refused file leaves the task data of before as they were. Default
// task data are made only when there were none before.
void ISOTaskDataTask::ImportTaskData()
{
    Reply(TASKDATA_REPLY_IMPORT_STARTED);
    const std::string databasePath = Accessor().GetDatabasePath();
    const bool hadDatabase = !databasePath.empty() && FSPathExists(databasePath.c_str());
    OpenTaskData();
    const std::int32_t result = m_reader.Load();
    DebugHistoryLog(ISOTaskDataLog(), "Import of TASKDATA.XML: result %d", result);
    if (result == TASKDATA_XML_NO_FILE) {
        if (!hadDatabase)
            CreateDefaultTaskData(false);
    } else if (result != TASKDATA_XML_LOADED) {
        if (!WriteImportErrorLog(m_errorLogPath.c_str(), hadDatabase))
            DebugHistoryLog(ISOTaskDataLog(), "Could not write %s", DebugHistoryKeepText(m_errorLogPath));
        Accessor().DiscardBatch();
        if (hadDatabase) {
            // The reader rolled the tables back; its counters go with them.
            LoadElementIdCounters();
            Reply(TASKDATA_REPLY_IMPORT_FAILED);
        } else {
            DeleteDatabase();
            OpenTaskData();
            CreateDefaultTaskData(true);
        }
    }
    Reply(TASKDATA_REPLY_IMPORT_FINISHED);
}

// The root row is there already: opening the database stores it.
void ISOTaskDataTask::CreateDefaultTaskData(bool report)
{
    {
        TaskDataDatabaseAccessor accessor = Accessor();
        for (std::size_t i = 0; i < kDefaultPresentations.size(); ++i) {
            const DefaultPresentation& entry = kDefaultPresentations[i];
            ValuePresentationElement presentation;
            // The XML id VPN-n has the id value -(n+1).
            presentation.SetElementTypeAndId(TASKDATA_VPN_ELEMENT_TYPE, -static_cast<std::int32_t>(i + 2));
            presentation.SetParentTypeAndId(TASKDATA_ROOT_ELEMENT_TYPE, 1);
            presentation.SetOffset(0);
            presentation.SetScale(entry.scale);
            presentation.SetNumberOfDecimals(entry.decimals);
            presentation.SetUnitDesignator(entry.designator);
            Queue(accessor, presentation);
        }
        // Later presentations take ids from -18 down, below VPN-16's -17.
        accessor.NoteImportedElementId(TASKDATA_VPN_ELEMENT_TYPE, -16);
    }
    m_converter.CreateDefaultTasks();
    if (Accessor().CommitBatch() != TASKDATA_DB_OK)
        DebugHistoryLog(ISOTaskDataLog(), "Default task data could not be stored");
    if (!m_writer.Write())
        DebugHistoryLog(ISOTaskDataLog(), "Default task data could not be written to TASKDATA.XML");
    if (report)
        Reply(TASKDATA_REPLY_IMPORT_FAILED);
}

void ISOTaskDataTask::OnCommand(const IPCMessage& message)
{
    if (message.Size() < kWordMessageLength) {
        DebugHistoryLog(ISOTaskDataLog(), "Command of %u bytes ignored", static_cast<unsigned>(message.Size()));
        return;
    }
    switch (message.Word(20)) {
    case TASKDATA_COMMAND_DELETE_DATABASE:
        m_deleteDatabasePending = true;
        {
            TaskDataDatabaseAccessor accessor = Accessor();
            accessor.ResetElementIdCounters();
            accessor.Close();
        }
        SendOpenState(0);
        Reply(TASKDATA_REPLY_DATABASE_DELETED);
        break;
    case TASKDATA_COMMAND_EXPORT:
        m_exportPending = true;
        ExportTaskData();
        break;
    case TASKDATA_COMMAND_DELETE_ALL:
        m_deleteAllPending = true;
        DeleteDatabase();
        m_writer.DeleteFile();
        SendOpenState(0);
        Reply(TASKDATA_REPLY_ALL_DELETED);
        break;
    default:
        break;
    }
}

void ISOTaskDataTask::DeleteDatabase()
{
    TaskDataDatabaseAccessor accessor = Accessor();
    accessor.ResetElementIdCounters();
    accessor.Close();
    const std::string path = accessor.GetDatabasePath();
    if (!path.empty() && FSPathExists(path.c_str()) && !FSDeleteFile(path.c_str()))
        DebugHistoryLog(ISOTaskDataLog(), "Could not delete %s", DebugHistoryKeepText(path));
}

// A failed export is answered as such, so that the data manager does not go
// on to copy a stale or missing TASKDATA.XML.
void ISOTaskDataTask::ExportTaskData()
{
    Accessor().FlushDataLogValueCache();
    if (m_writer.Write()) {
        Reply(TASKDATA_REPLY_EXPORTED);
        return;
    }
    DebugHistoryLog(ISOTaskDataLog(), "Export of TASKDATA.XML failed");
    Reply(TASKDATA_REPLY_EXPORT_FAILED);
}

void ISOTaskDataTask::OnDeviceStatus(const IPCMessage& message)
{
    m_implementNode = ByteAt(message, 21) == 1 ? ByteAt(message, 20) : NO_IMPLEMENT;
}

void ISOTaskDataTask::OnEngineAvailable(const IPCMessage& message)
{
    TCE_Interface* engine = nullptr;
    if (message.Size() >= sizeof(TCPointerMessage))
        std::memcpy(&engine, message.Bytes() + offsetof(TCPointerMessage, Object), sizeof engine);
    m_engine = engine;
    if (m_engine != nullptr)
        m_engine->SetStorageInterface(&m_storage);
}

void ISOTaskDataTask::OnFlushTimer() { Accessor().FlushDataLogValueCache(); }

void ISOTaskDataTask::StoreImplementDescription()
{
    if (m_engine == nullptr)
        return;
    std::shared_ptr<const TCE_DeviceConfigurationDescription> pool;
    if (m_engine->GetDeviceDescription(m_implementNode, pool) == TCE_RESULT_DONE && pool != nullptr)
        m_storage.StorePool(pool);
}

void ISOTaskDataTask::SendOpenState(std::uint8_t state)
{
    auto message = IPCMakeMessage<IPCUInt8Message>(MT_ISO_TASKDATA_DB_STATUS);
    message.BasicMessage.Header.SenderQueueId = GetQueueId();
    message.Value = state;
    PublishSimpleData(&message, 0, 0);
    if (m_engine == nullptr)
        return;
    if (state == 1)
        m_engine->SetStorageInterface(&m_storage);
    else
        m_engine->ClearStorageInterface(&m_storage);
}

void ISOTaskDataTask::SendReady()
{
    auto message = IPCMakeMessage<IPCUInt32Message>(MT_ISO_TASKDATA_DB_READY);
    message.BasicMessage.Header.SenderQueueId = GetQueueId();
    PublishSimpleData(&message, 0, 0);
}

// The data manager's queue is looked up on every reply: the user interface
// may start after this task. A reply that does not fit is lost.
void ISOTaskDataTask::Reply(std::uint32_t value)
{
    DebugHistoryLog(ISOTaskDataLog(), "Reply %u", value);
    auto message = IPCMakeMessage<IPCUInt32Message>(MT_ISO_TASKDATA_COMMAND);
    message.BasicMessage.Header.SenderQueueId = GetQueueId();
    message.Value = value;
    const std::uint32_t queue = MsgQFindByName(kUserInterfaceQueue);
    if (queue == 0 || MsgQSend(queue, &message, sizeof message, 0) != 0)
        DebugHistoryLog(ISOTaskDataLog(), "Reply %u lost", value);
}
