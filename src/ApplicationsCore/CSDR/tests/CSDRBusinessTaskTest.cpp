#include "CSDR/CSDRBusinessTask.hpp"

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectReader.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRLog.hpp"
#include "CSDR/CSDRContextData.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "CSDR/CSDRUIEventMessage.hpp"
#include "CSDR/CSDR_BDCInterface.hpp"
#include "CSDR/MachineImplementTypeMessage.hpp"
#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "OSWrapper/MemoryPartition.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "CSDRTestSupport.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::WaitFor;

using Bytes = std::vector<std::uint8_t>;

constexpr CompMask_T kAwaited = COMP_DISPLAY_SERVICES | COMP_BDC_SETUP_TASK | COMP_SPATIAL_CATALOG_TASK;

void SetBits(CompMask_T bits, std::uint32_t flag, bool set)
{
    if (set)
        SyncComponent::SetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
    else
        SyncComponent::ResetSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag);
}

std::uint32_t WordAt(const Bytes& bytes, std::size_t offset)
{
    std::uint32_t w = 0;
    if (offset + 4 <= bytes.size())
        std::memcpy(&w, bytes.data() + offset, 4);
    return w;
}

std::size_t Count(const std::string& text, const std::string& line)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

// A queue of a task this one talks to, under that task's name.
class PeerQueue {
public:
    explicit PeerQueue(const char* name) : m_id(MsgQCreate(64, 600))
    {
        EXPECT_NE(m_id, 0u);
        EXPECT_EQ(MsgQSetName(m_id, name), 0);
    }
    ~PeerQueue() { MsgQDelete(m_id); }
    PeerQueue(const PeerQueue&) = delete;
    PeerQueue& operator=(const PeerQueue&) = delete;

    std::uint32_t Id() const { return m_id; }
    // The next message other than a registration at this queue; empty when
    // none comes (wait 0: only what is there).
    Bytes Next(std::uint32_t waitMs = 10000)
    {
        for (;;) {
            Bytes buffer(600);
            const int length = MsgQReceive(m_id, buffer.data(), std::uint32_t(buffer.size()), waitMs);
            if (length <= 0)
                return {};
            buffer.resize(std::size_t(length));
            const std::uint32_t type = WordAt(buffer, 0);
            if (type == MT_REGISTER_FOR_SIMPLE_DATA || type == MT_REGISTER_FOR_COMMON_DATA_UPDATES)
                continue;
            return buffer;
        }
    }
    // Messages up to and including the first of the type, in order.
    std::vector<Bytes> Until(std::uint32_t type)
    {
        std::vector<Bytes> seen;
        for (Bytes next = Next(); !next.empty(); next = Next()) {
            seen.push_back(next);
            if (WordAt(next, 0) == type)
                break;
        }
        return seen;
    }
    // Every message waiting now, registrations passed over.
    std::vector<Bytes> Drain()
    {
        std::vector<Bytes> all;
        for (Bytes next = Next(0); !next.empty(); next = Next(0))
            all.push_back(next);
        return all;
    }

private:
    std::uint32_t m_id;
};

// The current setup data task on its own thread between a system manager
// stand-in and queues in place of the tasks it talks to: the spatial
// catalog (scripted by the test), GPS decode (which also takes the data
// object and the simple data, so that their order shows) and the implement
// interfaces. The setup data know a client, farm and field.
class CSDRBusinessTaskTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GetSyncComponent(); }
    void SetUp() override
    {
        CSDRDebugLog()->ResetAndStart();
        TimerServiceSetClock(&m_clock);
        ASSERT_EQ(TimerServiceInit(), 0u);
        SetBits(kAwaited, SYNC_FLAG_INITIALIZED, true);
        SetBits(COMP_DISPLAY_SERVICES | COMP_BDC_SETUP_TASK, SYNC_FLAG_RUNNING, true);
        SetBits(COMP_CSDR_BL_TASK, SYNC_FLAG_APPS_DATA_IN_USE, false);
        CSDRBusinessTask::ResetComponentBitCounter();
        // "PWR_DOWN.BIN" under the test's data root.
        ContextDataInitialize();

        m_managerThread = std::make_unique<testsupport::TaskThread>(m_manager);
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetState() >= IPC_TASK_INITIALIZED; }));
        StartTask();
    }
    // A new task, running and with the stand-ins registered, as after a
    // power cycle.
    void StartTask()
    {
        m_registrations.clear();
        m_task = std::make_unique<CSDRBusinessTask>();
        m_taskThread = std::make_unique<testsupport::TaskThread>(*m_task);
        ASSERT_TRUE(WaitFor([this] { return m_task->GetState() == IPC_TASK_INITIALIZED; }))
            << m_task->GetState() << " " << csdrtest::TakeLog();
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetSimpleDataConsumerListSize() == 4; }))
            << m_manager.GetSimpleDataConsumerListSize();
        m_manager.SendSimpleMessage(MT_TASK_START_COMMAND);
        ASSERT_TRUE(WaitFor([this] { return m_task->GetState() == IPC_TASK_RUNNING; }))
            << m_task->GetState() << " " << csdrtest::TakeLog();

        RegisterSimple(m_catalog, MT_SPATIAL_CATALOG_LOAD_FIELD);
        for (std::uint32_t type : {MT_CSDR_LOCK_DATA, MT_CSDR_UNLOCK_DATA, MT_MACHINE_IMPLEMENT_TYPE,
                                   MT_CSDR_IMPLEMENT_WIDTH, MT_IMPLEMENT_STATE})
            RegisterSimple(m_gps, type);
        auto common = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
        common.ConsumerQueueId = m_gps.Id();
        common.SubscribedType = MT_COMMON_SETUP_DATA_OBJECT;
        common.DomainId = 5;
        Send(&common, sizeof common);
    }
    void TearDown() override
    {
        StopTask();
        m_manager.End();
        m_managerThread->Join();
        SetBits(kAwaited, SYNC_FLAG_INITIALIZED, false);
        SetBits(COMP_DISPLAY_SERVICES | COMP_BDC_SETUP_TASK, SYNC_FLAG_RUNNING, false);
        TimerServiceExit();
        TimerServiceSetClock(nullptr);
        ContextDataShutdown();
    }
    // Ends the task; its log may be read from here on.
    void StopTask()
    {
        if (!m_taskThread)
            return;
        // A task serves its consumers until they have gone.
        for (const auto& [queue, type] : m_registrations) {
            auto registration = IPCMakeMessage<IPCDataRegistrationMessage>(MT_UNREGISTER_FOR_SIMPLE_DATA);
            registration.ConsumerQueueId = queue;
            registration.SubscribedType = type;
            Send(&registration, sizeof registration);
        }
        auto common = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_UNREGISTER_FOR_COMMON_DATA_UPDATES);
        common.ConsumerQueueId = m_gps.Id();
        common.SubscribedType = MT_COMMON_SETUP_DATA_OBJECT;
        common.DomainId = 5;
        Send(&common, sizeof common);
        m_manager.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
        m_taskThread->Join();
        m_taskThread.reset();
        m_task.reset();
    }
    std::string Log()
    {
        StopTask();
        return csdrtest::TakeLog();
    }

    void Send(const void* message, std::size_t length)
    {
        ASSERT_EQ(MsgQSend(m_task->GetQueueId(), message, std::uint32_t(length), MSGQ_WAIT_FOREVER), 0);
    }
    void RegisterSimple(const PeerQueue& consumer, std::uint32_t type)
    {
        auto registration = IPCMakeMessage<IPCDataRegistrationMessage>(MT_REGISTER_FOR_SIMPLE_DATA);
        registration.ConsumerQueueId = consumer.Id();
        registration.SubscribedType = type;
        Send(&registration, sizeof registration);
        m_registrations.emplace_back(consumer.Id(), type);
    }
    void SendWord(std::uint32_t type, std::uint32_t word, std::uint32_t sender = 0)
    {
        auto message = IPCMakeMessage<IPCUInt32Message>(type);
        message.BasicMessage.Header.SenderQueueId = sender;
        message.Value = word;
        Send(&message, sizeof message);
    }
    void Loading()
    {
        m_manager.SendAppsDataAvailability(ADAS_LOADING);
        ASSERT_TRUE(WaitFor([this] { return m_task->GetAppsDataState() == ADAS_LOADING; }));
    }
    void SendObject(IPCCommonDataObject* object)
    {
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_BDC_SETUP_DATA);
        update.DataObject = object;
        Send(&update, sizeof update);
    }
    BDC_SetupRoot* LoadedRoot()
    {
        BDC_SetupRoot* root = BDC_SetupRoot::GetStatic();
        BDC_SetupRootLock lock(root);
        root->SetLoaded(true);
        return root;
    }
    // Waits until the task has handled everything sent before: the cut width
    // relay is the last thing it does for the barrier.
    void Barrier()
    {
        std::array<std::uint8_t, 24> relay{};
        const std::uint32_t header[2] = {MT_CUT_WIDTH_CHANGE, 24};
        std::memcpy(relay.data(), header, sizeof header);
        Send(relay.data(), relay.size());
        const Bytes relayed = m_implements.Next();
        ASSERT_EQ(WordAt(relayed, 0), MT_CUT_WIDTH_CHANGE);
    }
    // The field load the catalog was asked for, answered as the catalog does.
    BDC_ERID AnswerFieldLoad() { return AnswerLoad(m_catalog.Next()); }
    BDC_ERID AnswerLoad(const Bytes& load)
    {
        EXPECT_EQ(load.size(), 36u);
        EXPECT_EQ(WordAt(load, 0), MT_SPATIAL_CATALOG_LOAD_FIELD);
        EXPECT_EQ(WordAt(load, 12), m_task->GetQueueId());
        BDC_ERID field;
        if (load.size() == 36)
            field.SetID(load.data() + 20);
        SpatialCatalogFieldMessage answer{};
        answer.header = {MT_SPATIAL_CATALOG_FIELD_LOADED, sizeof answer, 0, m_catalog.Id(), 0};
        std::memcpy(answer.fieldId, field.GetID(), sizeof answer.fieldId);
        Send(&answer, sizeof answer);
        return field;
    }
    void SendId(std::uint32_t type, const BDC_ERID& id)
    {
        auto message = IPCMakeMessage<SpatialCatalogFieldMessage>(type);
        std::memcpy(message.fieldId, id.GetID(), sizeof message.fieldId);
        Send(&message, sizeof message);
    }
    // A loaded root whose field load has been answered and published.
    void Loaded()
    {
        Loading();
        SendObject(LoadedRoot());
        AnswerFieldLoad();
        ASSERT_EQ(WordAt(m_gps.Until(MT_COMMON_SETUP_DATA_OBJECT).back(), 0), MT_COMMON_SETUP_DATA_OBJECT);
        Barrier();
        m_gps.Drain();
    }
    // The objects published since the last look, and what else came.
    std::vector<Bytes> Published()
    {
        std::vector<Bytes> objects;
        for (Bytes& message : m_gps.Drain()) {
            if (WordAt(message, 0) == MT_COMMON_SETUP_DATA_OBJECT)
                objects.push_back(std::move(message));
        }
        return objects;
    }
    BDC_ERID Stored(std::uint32_t target)
    {
        BDC_ERID id;
        m_task->Storage().GetValue(target, id);
        return id;
    }
    // The root's field with its client and farm, chosen as the pages send
    // it: the three ids of one selection.
    void SelectTheField(BDC_ERID& client, BDC_ERID& farm)
    {
        CSDR_BDCInterface setup;
        setup.SetSetupRoot(BDC_SetupRoot::GetStatic());
        setup.GetClientAndFarmOfField(m_root.Field(), client, farm);
        struct {
            IPCMessageHeader header;
            std::uint32_t kind;
            std::uint8_t ids[3][16];
        } selection{};
        selection.header = {MT_CSDR_UI_SELECTION, sizeof selection, 0, 0, 0};
        selection.kind = 1;
        std::memcpy(selection.ids[0], client.GetID(), 16);
        std::memcpy(selection.ids[1], farm.GetID(), 16);
        std::memcpy(selection.ids[2], m_root.Field().GetID(), 16);
        Send(&selection, sizeof selection);
    }
    void PendedLock(bool unlockInBetween);
    bool InUse() const
    {
        return (SyncComponent::GetSyncFlag(SYNC_FLAG_APPS_DATA_IN_USE) & COMP_CSDR_BL_TASK) != 0;
    }
    // The types the GPS decode stand-in received, in order.
    std::vector<std::uint32_t> TypesAtGps()
    {
        std::vector<std::uint32_t> types;
        for (const Bytes& message : m_gps.Drain())
            types.push_back(WordAt(message, 0));
        return types;
    }

    testsupport::CatalogRoot m_root{true, false};
    SteppedClock m_clock{1000};
    PeerQueue m_catalog{"AcSpatialCatalogQ"};
    PeerQueue m_gps{"AcGpsDecodeQ"};
    PeerQueue m_implements{"FdImplementInterfacesQ"};
    // The producers the task subscribes at take only its registrations.
    PeerQueue m_documentation{"FdFDSRQ"};
    PeerQueue m_setupTask{"AcBdcSetupQ"};
    PeerQueue m_boundaries{"AcBoundRecordQ"};
    PeerQueue m_guidance{"GdBusinessLogicQ"};
    PeerQueue m_jobs{"AcJobsBLQ"};
    testsupport::SystemManagerStandIn m_manager;
    std::unique_ptr<testsupport::TaskThread> m_managerThread;
    std::unique_ptr<CSDRBusinessTask> m_task;
    std::unique_ptr<testsupport::TaskThread> m_taskThread;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_registrations;
};

TEST_F(CSDRBusinessTaskTest, AnObjectThatIsNoSetupRootWhileLoadingLoadsNoFieldAndLetsTheSystemGoOn)
{
    Loading();
    CSDRDataObject notARoot;
    SendObject(&notARoot);
    EXPECT_EQ(AnswerFieldLoad(), BDC_ERID());
    EXPECT_TRUE(WaitFor([this] { return InUse(); }));
    Barrier();
    const std::vector<std::uint32_t> types = TypesAtGps();
    EXPECT_EQ(std::count(types.begin(), types.end(), MT_COMMON_SETUP_DATA_OBJECT), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), MT_MACHINE_CONFIGURATION), 0);
    EXPECT_EQ(Log().find("Received valid BDC"), std::string::npos);
}

TEST_F(CSDRBusinessTaskTest, ALoadedRootIsPublishedOnceTheCatalogHasLoadedTheField)
{
    Loading();
    SendObject(LoadedRoot());
    const Bytes load = m_catalog.Next();
    ASSERT_EQ(WordAt(load, 0), MT_SPATIAL_CATALOG_LOAD_FIELD);
    // Pending: the object waits for the catalog, and so does the system.
    Barrier();
    std::vector<std::uint32_t> types = TypesAtGps();
    EXPECT_EQ(std::count(types.begin(), types.end(), MT_COMMON_SETUP_DATA_OBJECT), 0);
    EXPECT_TRUE(m_task->IsFieldChangePending());
    EXPECT_FALSE(InUse());

    SpatialCatalogFieldMessage answer{};
    answer.header = {MT_SPATIAL_CATALOG_FIELD_LOADED, sizeof answer, 0, m_catalog.Id(), 0};
    std::memcpy(answer.fieldId, load.data() + 20, 16);
    Send(&answer, sizeof answer);

    // GPS decode has the geometry before any consumer sees the object.
    const std::vector<Bytes> received = m_gps.Until(MT_COMMON_SETUP_DATA_OBJECT);
    ASSERT_GE(received.size(), 2u);
    const Bytes& configuration = received[received.size() - 2];
    EXPECT_EQ(WordAt(configuration, 0), MT_MACHINE_CONFIGURATION);
    EXPECT_EQ(configuration.size(), 512u);
    const Bytes& update = received.back();
    ASSERT_EQ(WordAt(update, 0), MT_COMMON_SETUP_DATA_OBJECT);
    {
        CSDRDataObjectReader reader(update.data());
        std::uint8_t resources = 0, conditions = 0, equipment = 0;
        std::int32_t reason = -1;
        EXPECT_TRUE(reader.HasResourcesChanged(resources));
        EXPECT_TRUE(reader.HasConditionsChanged(conditions));
        EXPECT_TRUE(reader.HasEquipmentChanged(equipment));
        EXPECT_TRUE(reader.GetReasonForPublish(reason));
        // The flags and the reason of the root, kept while the field loaded.
        EXPECT_EQ(resources, 1);
        EXPECT_EQ(conditions, 1);
        EXPECT_EQ(equipment, 1);
        EXPECT_EQ(reason, 8);
    }
    // Nobody asked to be waited for: the loaded field is in use at once.
    EXPECT_TRUE(WaitFor([this] { return InUse(); }));

    const std::string log = Log();
    const std::vector<std::string> inOrder{
        "BL::HandleBDCMessage - Received valid BDC",
        "CSDR Data Object NOT Published - not safe to publish - Reason for publish was: 8",
        "Sending load field data message - field change is pending data load",
        "Data loaded successfully - publishing updated field to consumers",
        "CSDR Data Object Published - Reason: 0",
    };
    std::size_t at = 0;
    for (const std::string& line : inOrder) {
        at = log.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

TEST_F(CSDRBusinessTaskTest, AnAnswerForAnotherFieldOrWithoutAPendingChangeIsOnlyLogged)
{
    Loading();
    SpatialCatalogFieldMessage answer{};
    answer.header = {MT_SPATIAL_CATALOG_FIELD_LOADED, sizeof answer, 0, m_catalog.Id(), 0};
    Send(&answer, sizeof answer);
    SendObject(LoadedRoot());
    ASSERT_EQ(WordAt(m_catalog.Next(), 0), MT_SPATIAL_CATALOG_LOAD_FIELD);
    answer.fieldId[0] = 7;
    Send(&answer, sizeof answer);
    Barrier();
    EXPECT_TRUE(m_task->IsFieldChangePending());
    const std::vector<std::uint32_t> types = TypesAtGps();
    EXPECT_EQ(std::count(types.begin(), types.end(), MT_COMMON_SETUP_DATA_OBJECT), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("ERROR: Received field data loaded message when there was no pending field change."),
              std::string::npos);
    EXPECT_NE(
        log.find("ERROR: Received field data loaded message for the wrong field -- another one was pended!"),
        std::string::npos);
}

// A lock of the field documentation task (code 4) before any setup root.
// unlockInBetween: its unlock arrives before the root. "4 lock" is logged
// once when pended and again when the root replays it.
void CSDRBusinessTaskTest::PendedLock(bool unlockInBetween)
{
    SendWord(MT_CSDR_LOCK_DATA, 4);
    Barrier();
    EXPECT_EQ(m_task->GetPendedLocks(), 1u << 4);
    // Nothing is locked, so nothing is announced.
    EXPECT_TRUE(m_gps.Drain().empty());
    if (unlockInBetween) {
        SendWord(MT_CSDR_UNLOCK_DATA, 4);
        Barrier();
        EXPECT_EQ(m_task->GetPendedLocks(), 0u);
    }
    SendObject(LoadedRoot());
    Barrier();
    EXPECT_EQ(m_task->GetPendedLocks(), 0u);
    const std::string log = Log();
    EXPECT_EQ(Count(log, "BL::LockData() - 4 lock"), unlockInBetween ? 1u : 2u) << log;
    EXPECT_EQ(Count(log, "BL::HandleLockDataMessage() - BDC not available, lock pended"), 1u);
    EXPECT_EQ(Count(log, "BL::HandleUnlockDataMessage() - removing pended lock"), unlockInBetween ? 1u : 0u);
}

TEST_F(CSDRBusinessTaskTest, ALockBeforeTheRootIsPendedAndReplayedByTheNextLoadedRoot)
{
    PendedLock(false);
}

TEST_F(CSDRBusinessTaskTest, AnUnlockBeforeTheRootClearsThePendedLock)
{
    PendedLock(true);
}

TEST_F(CSDRBusinessTaskTest, LocksCoveringTheFieldOrTheWidthAnnounceThemUnlocked)
{
    SendObject(LoadedRoot());
    ASSERT_EQ(WordAt(m_catalog.Next(), 0), MT_SPATIAL_CATALOG_LOAD_FIELD);
    Barrier();
    m_gps.Drain();

    struct Case {
        std::uint32_t type;
        std::uint32_t code;
        std::vector<std::uint32_t> announced; // announcement codes, in order
    };
    const Case cases[] = {
        {MT_CSDR_LOCK_DATA, 0, {7, 8}}, {MT_CSDR_UNLOCK_DATA, 0, {7, 8}}, {MT_CSDR_LOCK_DATA, 1, {7}},
        {MT_CSDR_LOCK_DATA, 4, {7, 8}}, {MT_CSDR_UNLOCK_DATA, 4, {7, 8}}, {MT_CSDR_LOCK_DATA, 5, {}},
        {MT_CSDR_UNLOCK_DATA, 6, {7}},  {MT_CSDR_LOCK_DATA, 7, {}},       {MT_CSDR_UNLOCK_DATA, 12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.type << std::dec << " code " << c.code);
        SendWord(c.type, c.code);
        Barrier();
        const std::vector<Bytes> messages = m_gps.Drain();
        ASSERT_EQ(messages.size(), c.announced.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            const Bytes& m = messages[i];
            ASSERT_EQ(m.size(), 28u);
            EXPECT_EQ(WordAt(m, 0), MT_CSDR_UNLOCK_DATA);
            EXPECT_EQ(WordAt(m, 4), 28u);
            EXPECT_EQ(WordAt(m, 12), m_task->GetQueueId());
            EXPECT_EQ(WordAt(m, 20), c.announced[i]);
            EXPECT_EQ(WordAt(m, 24), 0u);
        }
    }
    const std::string log = Log();
    EXPECT_EQ(Count(log, "CSDRBL::HandleLockDataMessage() - Got lock message from unknown source"), 1u);
    EXPECT_EQ(Count(log, "CSDRBL::HandleUnlockDataMessage() - Got unlock message from unknown source"), 1u);
}

TEST_F(CSDRBusinessTaskTest, SixteenComponentsGetABitEachAndTheSeventeenthIsRefused)
{
    constexpr std::uint32_t kFirstQueue = 7000;
    for (std::uint32_t i = 0; i < 17; ++i) {
        SendWord(MT_CSDR_PENDING_ON_CHANGE, 1u | (1u << 16), kFirstQueue + i); // register, field
        Barrier();
        const std::uint32_t expected = i < 16 ? (1u << (i + 1)) - 1 : 0xFFFFu;
        EXPECT_EQ(m_task->GetFieldRegisteredMask(), expected) << i;
    }
    // Registering again keeps the bit; mask 3 enters it for the task too.
    SendWord(MT_CSDR_PENDING_ON_CHANGE, 1u | (3u << 16), kFirstQueue + 2);
    // The refused one cannot report.
    SendWord(MT_CSDR_PENDING_ON_CHANGE, 2u | (1u << 16), kFirstQueue + 16);
    Barrier();
    EXPECT_EQ(m_task->GetTaskRegisteredMask(), 0x0004);
    const std::string log = Log();
    EXPECT_NE(log.find("BL::GetComponentBitMask - Could not register queue id 7016 since max number of 16 "
                       "components reached"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("BL::HandlePendingOnChangeMessage - Registration failed for queueId 7016 - no valid bitmask "
                 "found"),
        std::string::npos);
    EXPECT_NE(
        log.find("BL::HandlePendingOnChangeMessage - Pending change finished failed for queueId 7016 - no "
                 "valid bitmask found"),
        std::string::npos);
}

TEST_F(CSDRBusinessTaskTest, TheSystemWaitsForEveryRegisteredComponentAfterALoadedRoot)
{
    constexpr std::uint32_t kDocumentation = 7100;
    constexpr std::uint32_t kBoundaries = 7101;
    SendWord(MT_CSDR_PENDING_ON_CHANGE, 1u | (3u << 16), kDocumentation); // field and task
    SendWord(MT_CSDR_PENDING_ON_CHANGE, 1u | (1u << 16), kBoundaries);    // field
    Loading();
    SendObject(LoadedRoot());
    AnswerFieldLoad();
    ASSERT_EQ(WordAt(m_gps.Until(MT_COMMON_SETUP_DATA_OBJECT).back(), 0), MT_COMMON_SETUP_DATA_OBJECT);
    Barrier();
    EXPECT_EQ(m_task->GetFieldPendingMask(), 0x0003);
    EXPECT_EQ(m_task->GetTaskPendingMask(), 0x0001);
    EXPECT_FALSE(InUse());

    struct Step {
        std::uint32_t queue;
        std::uint32_t resources;
        std::uint16_t fieldLeft;
        std::uint16_t taskLeft;
        bool inUse;
    };
    const Step steps[] = {
        {kBoundaries, 2, 0x0003, 0x0001, false}, // not waited for on the task: refused
        {kDocumentation, 1, 0x0002, 0x0001, false},
        {kBoundaries, 1, 0x0000, 0x0001, false},
        {kDocumentation, 2, 0x0000, 0x0000, true},
    };
    for (const Step& s : steps) {
        SendWord(MT_CSDR_PENDING_ON_CHANGE, 2u | (s.resources << 16), s.queue);
        Barrier();
        EXPECT_EQ(m_task->GetFieldPendingMask(), s.fieldLeft);
        EXPECT_EQ(m_task->GetTaskPendingMask(), s.taskLeft);
        EXPECT_EQ(InUse(), s.inUse);
    }
    const std::string log = Log();
    EXPECT_NE(
        log.find(
            "BL::MarkComponentDonePendingOnChange - Component 2 sent an inappropriate \"finished loading "
            "task\" message."),
        std::string::npos)
        << log;
    EXPECT_NE(
        log.find("BL::MarkComponentDonePendingOnChange - Not waiting on any components, clearing the system "
                 "manager loading settings screen"),
        std::string::npos);
}

// A component that finishes the field change only once the key-off has begun
// unloading the apps data must not claim them again for the task: the system
// manager would wait for their release until its watchdog gives up.
TEST_F(CSDRBusinessTaskTest, AComponentFinishingAFieldChangeDuringTheUnloadLeavesTheAppsDataFree)
{
    constexpr std::uint32_t kBoundaries = 7101;
    SendWord(MT_CSDR_PENDING_ON_CHANGE, 1u | (1u << 16), kBoundaries); // field
    Loaded();
    SendWord(MT_CSDR_PENDING_ON_CHANGE, 2u | (1u << 16), kBoundaries);
    Barrier();
    ASSERT_TRUE(InUse());

    BDC_ERID client, farm;
    SelectTheField(client, farm);
    EXPECT_EQ(AnswerFieldLoad(), m_root.Field());
    Barrier();
    ASSERT_EQ(m_task->GetFieldPendingMask(), 0x0001);

    m_manager.SendAppsDataAvailability(ADAS_UNLOADING);
    ASSERT_TRUE(WaitFor([this] { return m_task->GetAppsDataState() == ADAS_UNLOADING; }));
    Barrier();
    EXPECT_FALSE(InUse());
    SendWord(MT_CSDR_PENDING_ON_CHANGE, 2u | (1u << 16), kBoundaries);
    Barrier();
    EXPECT_EQ(m_task->GetFieldPendingMask(), 0x0000);
    EXPECT_FALSE(InUse());
}

TEST_F(CSDRBusinessTaskTest, TheCutWidthChangeReachesTheImplementInterfacesByteForByte)
{
    struct Case {
        const char* name;
        std::size_t length;
        std::uint32_t side;
    };
    const Case cases[] = {
        {"header and side only", 24, 0}, {"left", 72, 0}, {"right", 72, 1}, {"long", 288, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes message(c.length);
        for (std::size_t i = 0; i < message.size(); ++i)
            message[i] = std::uint8_t(i * 37 + 11);
        const std::uint32_t header[2] = {MT_CUT_WIDTH_CHANGE, std::uint32_t(c.length)};
        std::memcpy(message.data(), header, sizeof header);
        std::memcpy(message.data() + 20, &c.side, 4);
        Send(message.data(), message.size());
        EXPECT_EQ(m_implements.Next(), message);
    }
    const std::string log = Log();
    EXPECT_EQ(Count(log, "on L side."), 2u) << log;
    EXPECT_EQ(Count(log, "on R side."), 2u);
}

TEST_F(CSDRBusinessTaskTest, TheUnitSystemNameIsKeptAndLogged)
{
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"ums", "BL::HandleSystemUnitMessage - UOM System changed but name too short"},
        {"umsMixed", "BL::HandleSystemUnitMessage - UOM System changed to Mi"},
        {"umsMetric", "BL::HandleSystemUnitMessage - UOM System changed to Me"},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 72> message{};
        const std::uint32_t header[2] = {MT_UOM_SYSTEM_CHANGE, 72};
        std::memcpy(message.data(), header, sizeof header);
        std::memcpy(message.data() + 20, c.name, std::strlen(c.name));
        Send(message.data(), message.size());
    }
    Barrier();
    const std::string log = Log();
    for (const Case& c : cases)
        EXPECT_NE(log.find(c.line), std::string::npos) << c.line << "\n" << log;
}

struct PublishedObject {
    BDC_ERID field;
    BDC_ERID task;
    std::int32_t reason = -1;
    std::uint8_t resources = 0;
    std::uint8_t equipment = 0;
};

PublishedObject Read(const Bytes& update)
{
    PublishedObject seen;
    CSDRDataObjectReader reader(update.data());
    reader.GetFieldERID(seen.field);
    reader.GetTaskERID(seen.task);
    reader.GetReasonForPublish(seen.reason);
    reader.HasResourcesChanged(seen.resources);
    reader.HasEquipmentChanged(seen.equipment);
    return seen;
}

TEST_F(CSDRBusinessTaskTest, AFieldChangeRequestStoresTheFieldAndPublishesWhenTheCatalogHasIt)
{
    const BDC_ERID second = m_root.AddField("second");
    Loaded();

    SendId(MT_CSDR_CHANGE_FIELD, m_root.Field());
    EXPECT_EQ(AnswerFieldLoad(), m_root.Field());
    ASSERT_EQ(Read(m_gps.Until(MT_COMMON_SETUP_DATA_OBJECT).back()).field, m_root.Field());
    Barrier();
    m_gps.Drain();

    // The field already selected: stored again, nothing loaded or published.
    m_task->Storage().RelinquishDataOwner(TARGET_CLIENT, CSDR_OWNER_FIELD_CHANGE);
    SendId(MT_CSDR_CHANGE_FIELD, m_root.Field());
    Barrier();
    EXPECT_TRUE(m_catalog.Drain().empty());
    EXPECT_TRUE(Published().empty());
    EXPECT_EQ(m_task->Storage().GetOwner(TARGET_CLIENT), CSDR_OWNER_FIELD_CHANGE);
    EXPECT_EQ(m_task->Storage().GetOwner(TARGET_FARM), CSDR_OWNER_FIELD_CHANGE);
    EXPECT_EQ(m_task->Storage().GetOwner(TARGET_FIELD), CSDR_OWNER_FIELD_CHANGE);

    // A field the setup data do not know is ignored.
    SendId(MT_CSDR_CHANGE_FIELD, BDC_ERID::FromWords(9, 9, 9, 9));
    SendId(MT_CSDR_DOC_CHANGE_FIELD, second);
    EXPECT_EQ(AnswerFieldLoad(), second);
    const std::vector<Bytes> objects = m_gps.Until(MT_COMMON_SETUP_DATA_OBJECT);
    ASSERT_EQ(WordAt(objects.back(), 0), MT_COMMON_SETUP_DATA_OBJECT);
    const PublishedObject seen = Read(objects.back());
    EXPECT_EQ(seen.field, second);
    EXPECT_EQ(seen.reason, 4);
    EXPECT_EQ(seen.resources, 1);
    Barrier();
    EXPECT_EQ(m_task->Storage().GetOwner(TARGET_FIELD), CSDR_OWNER_DOC_FIELD_CHANGE);
}

TEST_F(CSDRBusinessTaskTest, TwoFieldChangesInARowEndWithTheSecondFieldPublished)
{
    const BDC_ERID second = m_root.AddField("second");
    const BDC_ERID third = m_root.AddField("third");
    Loaded();

    SendId(MT_CSDR_CHANGE_FIELD, second);
    const Bytes firstLoad = m_catalog.Next();
    ASSERT_EQ(firstLoad.size(), 36u);
    SendId(MT_CSDR_CHANGE_FIELD, third);
    Barrier();
    // The catalog is busy with the earlier field: no second request yet.
    EXPECT_TRUE(m_catalog.Drain().empty());

    // Its answer for the earlier field brings the request for the newer one.
    SpatialCatalogFieldMessage answer{};
    answer.header = {MT_SPATIAL_CATALOG_FIELD_LOADED, sizeof answer, 0, m_catalog.Id(), 0};
    std::memcpy(answer.fieldId, firstLoad.data() + 20, 16);
    Send(&answer, sizeof answer);
    EXPECT_EQ(AnswerFieldLoad(), third);
    const std::vector<Bytes> objects = m_gps.Until(MT_COMMON_SETUP_DATA_OBJECT);
    ASSERT_EQ(WordAt(objects.back(), 0), MT_COMMON_SETUP_DATA_OBJECT);
    EXPECT_EQ(Read(objects.back()).field, third);
    EXPECT_EQ(Read(objects.back()).reason, 4);
    Barrier();
    EXPECT_FALSE(m_task->IsFieldChangePending());
    EXPECT_EQ(std::count_if(objects.begin(), objects.end(),
                            [](const Bytes& m) { return WordAt(m, 0) == MT_COMMON_SETUP_DATA_OBJECT; }),
              1);
}

TEST_F(CSDRBusinessTaskTest, AClientChosenOnThePageClearsFarmAndFieldAndPublishesAfterTheCatalog)
{
    Loaded();
    BDC_ERID client, farm;
    SelectTheField(client, farm);
    EXPECT_EQ(AnswerFieldLoad(), m_root.Field());
    ASSERT_EQ(Read(m_gps.Until(MT_COMMON_SETUP_DATA_OBJECT).back()).field, m_root.Field());
    Barrier();
    m_gps.Drain();

    auto event = IPCMakeMessage<CSDRUIEventMessage>(MT_CSDR_UI_EVENT);
    event.EventType = CSDR_UI_EVENT_ONE_TARGET;
    event.Target = TARGET_CLIENT;
    std::memcpy(event.Payload.Bytes, client.GetID(), 16);
    Send(&event, sizeof event);
    Barrier();
    EXPECT_TRUE(Published().empty());
    EXPECT_EQ(AnswerFieldLoad(), BDC_ERID());
    const std::vector<Bytes> objects = m_gps.Until(MT_COMMON_SETUP_DATA_OBJECT);
    ASSERT_EQ(WordAt(objects.back(), 0), MT_COMMON_SETUP_DATA_OBJECT);
    const PublishedObject seen = Read(objects.back());
    EXPECT_TRUE(seen.field.IsUndefined());
    EXPECT_EQ(seen.reason, 7);
    Barrier();
    EXPECT_EQ(Stored(TARGET_CLIENT), client);
    EXPECT_TRUE(Stored(TARGET_FARM).IsUndefined());
}

TEST_F(CSDRBusinessTaskTest, ATaskChangeBringsTheTasksContentsAndWaitsForTheTaskComponents)
{
    csdrtest::SetupBuilder build;
    const BDC_ERID sprayers = build.ImplementType(5);
    const BDC_ERID planters = build.ImplementType(8);
    const BDC_ERID tractors = build.MachineType(3, {sprayers});
    const BDC_ERID tractor = build.Machine(tractors);
    const BDC_ERID anOperator = build.Operator("Cy", "C-77");
    struct Case {
        const char* name;
        std::vector<BDC_ERID> implements;
        BDC_ERID expectedImplement;
    };
    const BDC_ERID sprayer = build.Implement(sprayers);
    const Case cases[] = {
        {"an allowed implement", {sprayer}, sprayer},
        {"no implement", {}, BDC_ERID()},
        {"an implement its machine type does not allow", {build.Implement(planters)}, BDC_ERID()},
    };
    constexpr std::uint32_t kDocumentation = 7200;
    SendWord(MT_CSDR_PENDING_ON_CHANGE, 1u | (2u << 16), kDocumentation); // task
    Loaded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BDC_ERID task = build.Task("notes of " + std::string(c.name), tractor, c.implements, anOperator);
        SendId(MT_CSDR_CHANGE_TASK, task);
        const std::vector<Bytes> objects = m_gps.Until(MT_COMMON_SETUP_DATA_OBJECT);
        ASSERT_EQ(WordAt(objects.back(), 0), MT_COMMON_SETUP_DATA_OBJECT);
        const PublishedObject seen = Read(objects.back());
        EXPECT_EQ(seen.task, task);
        EXPECT_EQ(seen.reason, 5);
        EXPECT_EQ(seen.resources, 1);
        Barrier();
        EXPECT_EQ(Stored(TARGET_MACHINE_NAME), tractor);
        EXPECT_EQ(Stored(TARGET_OPERATOR), anOperator);
        EXPECT_EQ(Stored(TARGET_IMPLEMENT1_NAME), c.expectedImplement);
        if (c.expectedImplement.IsUndefined()) {
            EXPECT_TRUE(Stored(TARGET_IMPLEMENT1_TYPE).IsUndefined());
            EXPECT_TRUE(Stored(TARGET_IMPLEMENT1_MODEL).IsUndefined());
        }
        std::string notes;
        m_task->Storage().GetValue(TARGET_TASK_NOTES, notes);
        EXPECT_EQ(notes, "notes of " + std::string(c.name));
        EXPECT_EQ(m_task->GetTaskPendingMask(), 0x0001);
        SendWord(MT_CSDR_PENDING_ON_CHANGE, 2u | (2u << 16), kDocumentation);
        Barrier();
        EXPECT_EQ(m_task->GetTaskPendingMask(), 0x0000);
    }

    // The undefined task clears the task and its notes, once the tasks that
    // asked for the earlier one have given it up (owner 7 outranks it).
    SendWord(MT_CSDR_UNLOCK_DATA, 6);
    SendId(MT_CSDR_CHANGE_TASK, BDC_ERID());
    const std::vector<Bytes> objects = m_gps.Until(MT_COMMON_SETUP_DATA_OBJECT);
    ASSERT_EQ(WordAt(objects.back(), 0), MT_COMMON_SETUP_DATA_OBJECT);
    EXPECT_TRUE(Read(objects.back()).task.IsUndefined());
    EXPECT_EQ(Read(objects.back()).reason, 5);
    EXPECT_EQ(Read(objects.back()).resources, 1);
    Barrier();
    EXPECT_EQ(m_task->Storage().GetOwner(TARGET_TASK), CSDR_OWNER_USER_INTERFACE);
    std::string notes = "x";
    m_task->Storage().GetValue(TARGET_TASK_NOTES, notes);
    EXPECT_EQ(notes, "");
}

TEST_F(CSDRBusinessTaskTest, ReportedEquipmentIsPublishedAndAConfigurationWithoutPrimaryEquipmentChangesNothing)
{
    Loaded();
    // A configuration with no implement and no section: nothing to take,
    // and the task goes on.
    SharedDataRegion region;
    region.SetName("CSDRTaskTestDocumentationRegion");
    MemoryPartition* partition = region.AddPartition(FDSR_DATA_OBJECT_COPY_COUNT, FDSR_DATA_OBJECT_PARTITION_SIZE,
                                                     "CSDRTaskTestDocumentationPart");
    ASSERT_EQ(region.Create(), SC_SUCCESS);
    {
        FDSRConfigDataObject configuration(partition);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(0x02020015);
        update.DataObject = &configuration;
        Send(&update, sizeof update);
        Barrier();
    }
    EXPECT_TRUE(Published().empty());

    auto report = IPCMakeMessage<MachineImplementTypeMessage>(MT_MACHINE_IMPLEMENT_TYPE);
    report.machineValid = 1;
    report.machineType = 3; // no machine type of the setup data has it
    report.implementControlled = 1;
    report.widthAsRows = 1;
    report.width = 76.2;
    report.unit = UnitSystemManager::GetManager()->FindUnitOfMeasure("cm");
    report.rows = 12;
    Send(&report, sizeof report);
    const std::vector<Bytes> received = m_gps.Until(MT_IMPLEMENT_STATE);
    ASSERT_EQ(WordAt(received.back(), 0), MT_IMPLEMENT_STATE);
    EXPECT_EQ(received.back().size(), 24u);
    EXPECT_EQ(received.back()[20], 1 | 4); // a machine, no implement type, controlled
    std::vector<PublishedObject> objects;
    for (const Bytes& m : received) {
        if (WordAt(m, 0) == MT_COMMON_SETUP_DATA_OBJECT)
            objects.push_back(Read(m));
        if (WordAt(m, 0) == MT_MACHINE_IMPLEMENT_TYPE) {
            EXPECT_EQ(m.size(), sizeof(MachineImplementTypeMessage));
        }
    }
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].reason, 1);
    EXPECT_EQ(objects[0].equipment, 1);
    Barrier();
    EXPECT_EQ(m_task->Storage().GetOwner(TARGET_IMPLEMENT_WIDTH_ROWS), CSDR_OWNER_FIELD_DOCUMENTATION);
}

TEST_F(CSDRBusinessTaskTest, TheSelectionsOfThePagesComeBackAfterAPowerCycle)
{
    Loaded();
    BDC_ERID client, farm;
    SelectTheField(client, farm);
    EXPECT_EQ(AnswerFieldLoad(), m_root.Field());
    ASSERT_EQ(Read(m_gps.Until(MT_COMMON_SETUP_DATA_OBJECT).back()).field, m_root.Field());

    // Key off: the apps data go, the selections are saved.
    m_manager.SendAppsDataAvailability(ADAS_UNLOADING);
    ASSERT_TRUE(WaitFor([this] { return m_task->GetAppsDataState() == ADAS_UNLOADING; }));
    Barrier();
    {
        CSDRContextData saved;
        PowerDownContextKey query(POWER_DOWN_KEY_CURRENT_SETUP), file(POWER_DOWN_KEY_CURRENT_SETUP);
        ComponentContextData store(CONTEXT_DATA_POWER_DOWN, &query, &file, &saved);
        ASSERT_EQ(store.Load(true), SC_SUCCESS);
        EXPECT_STREQ(store.GetFileName(), "PWR_DOWN.BIN");
        EXPECT_EQ(saved.GetResources().GetFieldERID(), m_root.Field());
        EXPECT_EQ(saved.GetResources().GetClientERID(), client);
    }
    // Nothing of the selections is left in memory: the file brings them.
    for (std::uint32_t target : {TARGET_CLIENT, TARGET_FARM, TARGET_FIELD}) {
        EXPECT_EQ(m_task->Storage().GetOwner(target), CSDR_OWNER_NONE);
        EXPECT_TRUE(m_task->Storage().SetValue(target, BDC_ERID(), CSDR_OWNER_NONE));
    }
    m_gps.Drain();

    // Key on: the selections come back when the setup data arrive, and are
    // published once the catalog has the field.
    Loading();
    SendObject(LoadedRoot());
    EXPECT_EQ(AnswerFieldLoad(), m_root.Field());
    const std::vector<Bytes> objects = m_gps.Until(MT_COMMON_SETUP_DATA_OBJECT);
    ASSERT_EQ(WordAt(objects.back(), 0), MT_COMMON_SETUP_DATA_OBJECT);
    const PublishedObject seen = Read(objects.back());
    EXPECT_EQ(seen.field, m_root.Field());
    EXPECT_EQ(seen.reason, 8);
    Barrier();
    EXPECT_EQ(m_task->Storage().GetOwner(TARGET_FIELD), CSDR_OWNER_CONTEXT_FILE);
}

} // namespace
