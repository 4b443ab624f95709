#include "TaskFixture.hpp"

#include "CANController/CANControllerService.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "MapBasedControl/MBCIds.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"

#include <cstring>

namespace {

RS232_Implement* MakeSerial(const FDSRControllerParameters& parameters) { return new RecordingSerial(parameters); }
ImplementBase* MakeCombine(IImplementManager&) { return new RecordingImplement("combine"); }
RecordingImplement* g_lastCotton = nullptr;
ImplementBase* MakeCotton(IImplementManager&) { return g_lastCotton = new RecordingImplement("cotton"); }

void SetDisplayServicesRunning(bool running)
{
    if (running)
        SyncComponent::SetSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES),
                                   SYNC_FLAG_RUNNING);
    else
        SyncComponent::ResetSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES),
                                     SYNC_FLAG_RUNNING);
}

void Passes()
{
    ASSERT_TRUE(ISOTheStack().WaitForPasses(2));
    CANControllerSettle();
}

} // namespace

ImplementCreationTable RecordingCreationTable()
{
    ImplementCreationTable table;
    for (std::size_t type = IMPLEMENT_FIRST_SERIAL_TYPE; type < table.serial.size(); ++type)
        if (type != IMPLEMENT_TYPE_CROP_SENSOR)
            table.serial[type] = &MakeSerial;
    table.cropSensor = &MakeSerial;
    // The combine, current from the start, would take part in every test's
    // list: only the harvest selection's own tests have it.
    table.cotton = &MakeCotton;
    return table;
}

ImplementCreationTable RecordingCreationTableWithCombine()
{
    ImplementCreationTable table = RecordingCreationTable();
    table.combine = &MakeCombine;
    return table;
}

RecordingImplement* LastCotton() { return g_lastCotton; }

void TaskFixture::SetUp()
{
    // The application rows hold the task's receiver; the sync flags carry
    // display services' state.
    static const bool loaded =
        TaskDBLoadTaskParams(TASKDB_GROUP_APPLICATION, TaskDBApplicationTasks) == SC_SUCCESS;
    (void)loaded;
    ASSERT_NE(GetSyncComponent(), nullptr);
    ImplementInterfacesLog().ResetAndStart();
    ASSERT_EQ(CANControllerStart(), 0u);
    ASSERT_EQ(ISOInitStack(), 0u);
    m_receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, 1, 64);
    ASSERT_NE(m_receiver, nullptr);
    ISO_NAME name;
    ISOBuildNAME(1, 2, 0, 0, 29, 0, 0, OwnManufacturerCode, 1234, &name);
    m_node = ISOAddInternalNode(CAN_ADDRESS_DISPLAY, &name, 1, nullptr, ISOGetClientMsgQueue(m_receiver));
    Passes();
    testsupport::SteppedTimerClock().Advance(ISO_CLAIM_WAIT_MS + 2);
    Passes();
    ASSERT_EQ(ISOGetAddressClaimStatus(m_node), ISO_AC_SUCCESS);
    NetworkSettingsSetClaimedAddress(NS_DISPLAY_SERVICES, m_node);
    SetDisplayServicesRunning(true);

    m_fieldDocumentation = MsgQCreate(64, 64);
    ASSERT_EQ(MsgQSetName(m_fieldDocumentation, "FdFDSRQ"), 0);
    m_consumer = MsgQCreate(64, 64);

    m_region.SetName("FdImplementTaskTestRegion");
    m_configPart = m_region.AddPartition(FDSR_DATA_OBJECT_COPY_COUNT, FDSR_DATA_OBJECT_PARTITION_SIZE,
                                         "FdImplementTaskTestConfigPart");
    m_ratePart = m_region.AddPartition(MBC_RATE_COPY_COUNT, MBC_RATE_PARTITION_SIZE, "FdImplementTaskTestRatePart");
    ASSERT_EQ(m_region.Create(), SC_SUCCESS);

    m_task = std::make_unique<Probe>(CreationTable());
    ASSERT_EQ(m_task->InitializeTask(), 0u);
    ASSERT_NE(m_task->GetDataObjectManager(), nullptr);
    ASSERT_EQ(m_task->GetImplementNode(), m_node);
    m_task->AddConsumer(m_consumer, MT_IMPLEMENT_RECORDING_COMMAND);
    m_task->AddConsumer(m_consumer, MT_IMPLEMENT_CONTROLLER_TYPE);
    auto registration = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
    registration.ConsumerQueueId = m_consumer;
    registration.SubscribedType = MT_IMPLEMENT_DATA_OBJECT;
    Process(registration);
    Drain(m_consumer);
    Drain(m_fieldDocumentation);
}

void TaskFixture::TearDown()
{
    if (m_task != nullptr) {
        // The callbacks go before the queue they post to.
        Stop();
        m_task->Terminate();
        m_task.reset();
    }
    m_recordings.clear();
    ISOShutdownStack();
    if (m_receiver != nullptr)
        ISOCloseClientMsgReceiver(m_receiver);
    CANControllerStop();
    NetworkSettingsSetClaimedAddress(NS_DISPLAY_SERVICES, 254);
    ImplementModelSetNode(254);
    SetDisplayServicesRunning(false);
    MsgQDelete(m_consumer);
    MsgQDelete(m_fieldDocumentation);
}

void TaskFixture::Start()
{
    const IPCMessageHeader start{MT_TASK_START_COMMAND, IPC_HEADER_SIZE, 0, 0, 0};
    Process(start);
}

void TaskFixture::Stop()
{
    const IPCMessageHeader stop{MT_TASK_STOP_COMMAND, IPC_HEADER_SIZE, 0, 0, 0};
    Process(stop);
}

void TaskFixture::Advance(std::uint32_t ms)
{
    testsupport::SteppedTimerClock().Advance(ms);
    Pump();
}

void TaskFixture::Pump()
{
    std::uint8_t buffer[ImplementInterfacesTask::MAX_MESSAGE_SIZE];
    for (int n; (n = MsgQReceive(TaskQueue(), buffer, sizeof buffer, 0)) > 0;)
        Process(buffer, static_cast<std::size_t>(n));
}

Bytes TaskFixture::Message(std::uint32_t type, const Bytes& body, std::size_t size)
{
    Bytes bytes(std::max(size, IPC_HEADER_SIZE + body.size()), 0);
    const IPCMessageHeader header{type, static_cast<std::uint32_t>(bytes.size()), 0, 0, 0};
    std::memcpy(bytes.data(), &header, sizeof header);
    std::copy(body.begin(), body.end(), bytes.begin() + IPC_HEADER_SIZE);
    return bytes;
}

std::vector<Bytes> TaskFixture::Drain(std::uint32_t queue)
{
    std::vector<Bytes> out;
    std::uint8_t buffer[ImplementInterfacesTask::MAX_MESSAGE_SIZE];
    for (int n; (n = MsgQReceive(queue, buffer, sizeof buffer, 0)) > 0;)
        out.emplace_back(buffer, buffer + n);
    return out;
}

std::vector<Bytes> TaskFixture::ToFieldDocumentation()
{
    // The task's subscriptions at field documentation are not what a test
    // looks for.
    std::vector<Bytes> out;
    for (Bytes& m : Drain(m_fieldDocumentation)) {
        std::uint32_t type = 0;
        std::memcpy(&type, m.data(), 4);
        if (type != MT_REGISTER_FOR_COMMON_DATA_UPDATES && type != MT_REGISTER_FOR_SIMPLE_DATA)
            out.push_back(std::move(m));
    }
    return out;
}

RecordingImplement& TaskFixture::AddRecording(std::string name)
{
    m_recordings.push_back(std::make_unique<RecordingImplement>(std::move(name)));
    Manager().AddImplement(m_recordings.back().get());
    m_recordings.back()->Calls.clear();
    return *m_recordings.back();
}

RecordingImplement* TaskFixture::FindRecording(const std::string& name) const
{
    for (ImplementBase* implement : m_task->GetImplementManager().GetImplementList())
        if (auto* recording = dynamic_cast<RecordingImplement*>(implement); recording && recording->Name == name)
            return recording;
    return nullptr;
}

namespace {
template <typename T> Bytes Update(std::uint32_t type, std::uint32_t key, T* object)
{
    auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(type);
    update.Key = key;
    update.DataObject = object;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&update);
    return Bytes(bytes, bytes + sizeof update);
}
} // namespace

void TaskFixture::SendConfiguration(FDSRConfigDataObject& configuration)
{
    configuration.SetChangeCount(++m_changeCount);
    ProcessBytes(Update(MT_FDSR_CONFIGURATION_DATA, m_changeCount, &configuration));
}

void TaskFixture::SendRuntimeRequest(FDSRRunTimeDataObject& runTime)
{
    ProcessBytes(Update(MT_FDSR_RUNTIME_DATA_REQUEST, 0, &runTime));
}

void TaskFixture::SendRates(MBCRateDataObject& rates)
{
    rates.SetChangeCount(++m_changeCount);
    ProcessBytes(Update(MT_MBC_RATE_DATA, m_changeCount, &rates));
}

std::string TaskFixture::History() const { return testsupport::HistoryText(ImplementInterfacesLog()); }
