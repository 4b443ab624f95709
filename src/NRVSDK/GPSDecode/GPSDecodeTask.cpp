/*
 * Collects fixes from CAN and serial GPS receivers, gives two of them the machine and implement
 * roles, and merges their fixes into one system record with computed machine and implement
 * positions. CAN callbacks and RS232 messages feed receiver handlers; the task consumes the fixes
 * those handlers publish, pairs a machine fix with an implement fix in the current system copy,
 * runs the geometry and publishes the copy. A one-second selection timer drives node lookup, role
 * choice and the default object, while a 10 ms one-shot limits the wait for a late implement fix.
 * Role holders, consumer lists and the configuration are shared state, guarded in the main paths
 * by the CAN lock and then the serial lock, taken in that order. Positions are computed once a
 * machine configuration has arrived after Start. While diagnostics are on, the same results also
 * go out on the CAN bus as numbered items.
 */
#include "GPSDecode/GPSDecodeTask.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GPSDataObject/GPSDataObjectReader.hpp"
#include "GPSDataObject/SystemGPSDataObjectWriter.hpp"
#include "GPSDecode/GPSDecodeLogs.hpp"
#include "GPSDecode/ReceiverSelection.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NRVUtilities/RangeHelpers.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "TimerService/TimerService.hpp"

#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr std::uint32_t kTaskRow = 3800;
constexpr std::uint32_t kIsoReceiverRow = 1400;
constexpr std::uint32_t kIsoReceiverDepth = 100;
constexpr std::uint32_t kRegionId = 0x05010009;
// The timer ids share one number space, because SendDefaultObject receives the expiries of all
// these timers and tells them apart by id. An id given to a new timer must not fall into 10 to 60,
// which is treated as a receiver's timeout.
constexpr std::uint32_t kSelectionTimerId = 1;
constexpr std::uint32_t kImplementWaitTimerId = 2;
constexpr std::uint32_t kSelectionPeriodMs = 1000;
constexpr std::uint32_t kImplementWaitMs = 10;
// The constructor hands out 10 to 15: four CAN handlers, then two serial ones. The range up to 60
// is wider than what is in use.
constexpr std::uint32_t kFirstReceiverTimerId = 10;
constexpr std::uint32_t kLastReceiverTimerId = 60;

constexpr double kDegreesPerRadian = 57.29577951307855;
constexpr double kPi = 3.14159265359;
constexpr std::uint32_t kYawCutoffMilliHz = 50;
// 1 km/h is 1,000,000 mm in 3600 s, which gives 277.78 mm/s.
constexpr double kKmhToMmPerSecond = 277.77777777777777;

// Diagnostic stream on proprietary A: command byte and item numbers.
constexpr std::uint32_t kDiagnosticPgn = 0xEF00;
constexpr std::uint8_t kDiagnosticCommand = 0xAD;
constexpr std::uint8_t kDiagnosticPriority = 7;
namespace Item {
// A position takes consecutive item numbers: the base for latitude, base + 1 for longitude and,
// where a heading is sent, base + 2. MACHINE_CONTROL therefore uses 3, 4 and 5, which is why the
// next base is 6. Configuration points use two numbers, inline at the base and lateral at base +
// 1. A new base must leave room for the numbers that follow it.
constexpr std::uint8_t MACHINE_RECEIVER = 1;
constexpr std::uint8_t MACHINE_CONTROL = 3;
constexpr std::uint8_t MACHINE_ARTICULATION = 6;
constexpr std::uint8_t MACHINE_CONNECTION = 11;
constexpr std::uint8_t MACHINE_HITCH = 13;
constexpr std::uint8_t IMPLEMENT_FRONT_EDGE = 16;
constexpr std::uint8_t PREDICTED_FRONT_EDGE = 18;
constexpr std::uint8_t IMPLEMENT_FRONT_CONNECTION = 21;
constexpr std::uint8_t PREDICTED_CONTROL = 23;
constexpr std::uint8_t IMPLEMENT_REAR_EDGE = 26;
constexpr std::uint8_t PREDICTED_REAR_EDGE = 28;
constexpr std::uint8_t IMPLEMENT_REAR_CONNECTION = 41;
constexpr std::uint8_t PREDICTED_REAR_CONNECTION = 43;
constexpr std::uint8_t IMPLEMENT_RECEIVER = 46;
constexpr std::uint8_t BEST_FRONT_EDGE = 48;
constexpr std::uint8_t BEST_CONTROL = 51;
constexpr std::uint8_t BEST_REAR_EDGE = 54;
constexpr std::uint8_t BEST_REAR_CONNECTION = 63;
constexpr std::uint8_t PREDICTED_HITCH_ANGLE = 66;
constexpr std::uint8_t BEST_HITCH_ANGLE = 67;
constexpr std::uint8_t YAW_CUTOFF = 68;
constexpr std::uint8_t MODEL_FLAG = 69;
} // namespace Item

// Atomic because the CAN callbacks, which run on the client receiver's thread, reach the task
// through it while GPSDecodeMain sets and clears it.
std::atomic<GPSDecodeTask*> g_task{nullptr};

DebugHistory& MainLog()
{
    return GpsDMainLog();
}
DebugHistory& PeriodicLog()
{
    return GpsDPeriodicLog();
}

// Splits a double for the "%d.%07u" log formats: i goes before the point and f, padded to seven
// digits, counts ten-millionths.
struct Num {
    explicit Num(double v) : i(DoubleIntegerPart(v)), f(DoubleFractionE7(v)) {}
    LogIntegerPart i;
    std::uint32_t f;
};

// Lateral comes first, then inline. The height is left out here; receivers get theirs through
// SetReceiverHeights.
GPSOffsetPair Pair(const GPSConfigPoint& p)
{
    return {p.Lateral, p.Inline};
}

double WrapPi(double a)
{
    WrapDoubleIntoRange(a, -kPi, kPi);
    return a;
}

float WrapHeading(double degrees)
{
    // fmod keeps the sign of its first argument, so -30 stays -30 and becomes 330 below, while 725
    // becomes 5.
    double h = std::fmod(degrees, 360.0);
    if (h < 0.0)
        h += 360.0;
    // Adding 360 to a tiny negative remainder such as -1e-20 rounds to exactly 360.0 in a double,
    // and this brings it back to 0.
    if (h >= 360.0)
        h -= 360.0;
    return float(h);
}

// Difference between a heading turned round and the bearing from a to b.
double HeadingDifferenceRadians(float heading, const GPSPosition& a, const GPSPosition& b)
{
    // The result is zero when b lies straight behind a and positive when b lies to the right of
    // that line. With heading 0 and a bearing of 170 it is 180 - 170 = 10 degrees, or 0.1745 rad.
    // The difference is not wrapped: 350 against 10 gives 340 degrees, so both callers pass it
    // through WrapPi.
    double h = double(heading) + 180.0;
    if (h >= 360.0)
        h -= 360.0;
    return (h - double(a.GetHeadingTo(b))) / kDegreesPerRadian;
}

// Takes the CAN lock, then the serial lock, and gives back what it took.
class BothLocks {
public:
    BothLocks(MutualExclusionSemaphore& can, MutualExclusionSemaphore& serial) : m_can(can), m_serial(serial)
    {
        // The second lock is tried even when the first one failed, and the two flags record what
        // was obtained so that the destructor gives back just that, in reverse order.
        m_haveCan = m_can.Take() == SC_SUCCESS;
        m_haveSerial = m_serial.Take() == SC_SUCCESS;
    }
    ~BothLocks()
    {
        if (m_haveSerial)
            m_serial.Give();
        if (m_haveCan)
            m_can.Give();
    }
    // The two paths that fill a system copy check this and drop their work when either lock is
    // missing.
    bool Held() const { return m_haveCan && m_haveSerial; }

private:
    MutualExclusionSemaphore& m_can;
    MutualExclusionSemaphore& m_serial;
    bool m_haveCan;
    bool m_haveSerial;
};

} // namespace

// ProcessMessage searches this table from the top and stops at the first match, so a type needs
// one row. Types without a row go to the base class. The timer row serves the selection timer, the
// implement wait and the receivers' timeouts alike.
const GPSDecodeTask::Handler GPSDecodeTask::kHandlers[] = {
    {MT_GPS_DATA, &GPSDecodeTask::HandleGPSData},
    {MT_REQUEST_LATEST_GPS_DATA, &GPSDecodeTask::HandleRequestForLatestGPSData},
    {MT_RS232_DATA, &GPSDecodeTask::HandleRS232Data},
    {MT_RS232_PORT_ASSIGNMENT, &GPSDecodeTask::HandleRS232PortAssignment},
    {MT_RVX_VEHICLE_GEAR, &GPSDecodeTask::HandleRVXVehicleGear},
    {MT_BENCHMARK_CAL_OFFSETS, &GPSDecodeTask::HandleBenchmarkCalOffsets},
    {MT_MACHINE_CONFIGURATION, &GPSDecodeTask::HandleMachineConfiguration},
    {MT_TOGGLE_VEHICLE_DIRECTION, &GPSDecodeTask::HandleToggleVehicleDirection},
    {MT_RVX_VEHICLE_TYPE, &GPSDecodeTask::HandleRVXVehicleType},
    {MT_CONTEXT_GEAR_AND_HEADING_INFO, &GPSDecodeTask::HandleContextGearAndHeading},
    {MT_QJ_SET_DIRECTION, &GPSDecodeTask::HandleQJSetDirection},
    {MT_IG_CAN_TRACK_ENABLED_STATE, &GPSDecodeTask::HandleIGCanTrackEnabledState},
    {MT_OVERRIDE_IMPLEMENT_RECEIVER, &GPSDecodeTask::HandleOverrideImplementReceiver},
    {MT_TIMER_EXPIRED, &GPSDecodeTask::SendDefaultObject},
};

// ---------------------------------------------------------------- start-up

std::uint32_t GPSDecodeSpawn()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_GPS_DECODE_MAIN), CompMaskHigh(COMP_GPS_DECODE_MAIN),
                               SYNC_FLAG_ENABLED);
    // The spawn function may be called again, but the logs must be registered just once per
    // process, hence the once_flag.
    static std::once_flag registered;
    std::call_once(registered, [] {
        DebugHistoryRegister(&GpsDMainLog());
        DebugHistoryRegister(&GpsDCANLog());
        DebugHistoryRegister(&GpsDSerialLog());
        DebugHistoryRegister(&GpsDPeriodicLog());
        DebugHistoryRegister(&GPSDataObjectLog());
    });
    DebugHistoryLog(MainLog(), "GPSDecodeSpawn:");
    DebugHistoryLog(MainLog(), "  spawning GPSDecodeTask:");
    TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kTaskRow, TASKDB_NO_INDEX, &GPSDecodeMain);
    return 0;
}

// Owns the task object for its whole life. The pointer is published before Run, so that callbacks
// can find the task while it works, and cleared before the delete, so that later lookups get null
// instead of a deleted object.
void GPSDecodeMain(void*)
{
    DebugHistoryLog(MainLog(), "GPSDecodeMain:");
    auto* task = new GPSDecodeTask;
    g_task.store(task);
    task->Run();
    g_task.store(nullptr);
    delete task;
}

// Gives null before the task has been created and after it has finished; Sender drops the frame in
// that case.
GPSDecodeTask* GPSDecodeTask::Instance()
{
    return g_task.load();
}

// The order of m_functions matters: SendDiagnosticItem sends from entry 1. The handlers' timer ids
// must differ, since SendDefaultObject finds the handler of an expired timer by its id.
GPSDecodeTask::GPSDecodeTask()
    : IPCTaskBase(COMP_GPS_DECODE_MAIN, 30, 0, "AcGpsDecodeQ", -1, 512),
      m_can{GpsCanHandler(kFirstReceiverTimerId), GpsCanHandler(kFirstReceiverTimerId + 1),
            GpsCanHandler(kFirstReceiverTimerId + 2), GpsCanHandler(kFirstReceiverTimerId + 3)},
      m_serial{GpsSerialHandler(kFirstReceiverTimerId + 4), GpsSerialHandler(kFirstReceiverTimerId + 5)},
      m_functions{{NS_PLATFORM_VI}, {NS_VT_AUX_COMBINE}}
{
    // m_receivers is one flat view over both handler arrays, CAN handlers first and serial ones
    // after them. SelectReceivers uses the role indices from GpsSelectRoles directly on this
    // array, so with four CAN handlers index 4 is the first serial one.
    for (std::uint32_t i = 0; i < GPS_CAN_RECEIVERS; ++i)
        m_receivers[i] = &m_can[i];
    for (std::uint32_t i = 0; i < GPS_SERIAL_RECEIVERS; ++i)
        m_receivers[GPS_CAN_RECEIVERS + i] = &m_serial[i];
    ClearConfiguration();
}

GPSDecodeTask::~GPSDecodeTask()
{
    // Harmless after Quit has already run it, because the receiver pointer is null by then.
    KillGpsDecodeIsoTask();
    m_selectionTimer.Stop();
    m_implementWaitTimer.Stop();
    // The system copies live in the factory's partition: release them while
    // the factory is still here.
    DeleteManagers();
}

std::uint32_t GPSDecodeTask::InitializeTask()
{
    // Both locks are held through the whole set-up, so a thread that looks for a handler under one
    // of them does not meet half-bound handlers. The order is CAN, then serial, as in BothLocks.
    m_canLock.Take();
    m_serialLock.Take();
    const std::uint32_t status = Initialize(1);
    // Has to come before the receivers are initialised, because it gives them the partitions their
    // data objects come from.
    CreateObjectManagers();
    for (GpsReceiverBase* receiver : m_receivers) {
        receiver->Initialize();
        receiver->Bind(GetQueueId(), this);
    }
    m_default.Initialize();
    m_default.Bind(GetQueueId(), this);
    m_selectionTimer.SetOwnerQueue(GetQueueId());
    m_implementWaitTimer.SetOwnerQueue(GetQueueId());
    // Opens FindCanReceiver and FindSerialReceiver, which return null until this is set. It is set
    // last, once the handlers have their queue and partitions.
    m_initialised = true;
    m_serialLock.Give();
    m_canLock.Give();
    // The task reads the fixes of whichever receivers hold the two roles as
    // their consumer, like any other task.
    RegisterForCommonDataUpdates(GetQueueName(), MT_GPS_DATA, 0);
    // Both registrations are kept in the consumer lists by AddDataConsumer, so the task follows
    // the two roles from one receiver to another without registering again.
    RegisterForCommonDataUpdates(GetQueueName(), MT_IMPLEMENT_GPS_DATA, 0);
    // Comes after m_initialised is set, since a sender that asks for a handler before that is
    // turned away.
    SpawnGpsDecodeIsoTask();
    return status;
}

void GPSDecodeTask::CreateObjectManagers()
{
    SetName(IPCGetObjectName(kRegionId));
    // Each receiver has its own partition, so one that holds on to its copies cannot use up those
    // of another. The partitions are added before the region is created and handed to their users
    // afterwards.
    MemoryPartition* partitions[GPS_RECEIVERS] = {};
    for (auto& p : partitions)
        p = AddPartition(5, sizeof(GPSDataObject), nullptr);
    MemoryPartition* defaultPartition = AddPartition(2, sizeof(GPSDataObject), nullptr);
    MemoryPartition* systemPartition = AddPartition(5, sizeof(SystemGPSDataObject), "AcGpsDecodePart1");
    if (systemPartition == nullptr)
        DebugHistoryLog(MainLog(), "PARTITION_APPCORE_GPS_DECODE_1 creation fail.");
    SharedDataRegion::Create();
    for (std::uint32_t i = 0; i < GPS_RECEIVERS; ++i)
        m_receivers[i]->SetPartition(partitions[i]);
    m_default.SetPartition(defaultPartition);
    m_systemFactory.SetPartition(systemPartition);
    m_systemManager = CreateManager(IPCDataObjectKey(MT_SYSTEM_GPS_DATA), 5, &m_systemFactory);
    // A manager without copies is treated like no manager. With m_systemManager null,
    // CurrentSystemObject gives null and the system record is skipped, while the receivers go on
    // publishing their own fixes.
    if (m_systemManager == nullptr || m_systemManager->GetCopyCount() == 0) {
        DebugHistoryLog(MainLog(), "CreateManager fail.");
        m_systemManager = nullptr;
    }
}

// The internal CAN functions may claim their addresses late or never (the
// implement-bus node is absent while that bus is off), so the task does not
// wait for them: each second it looks again and registers the GPS messages on
// a node once it has an address.
void GPSDecodeTask::SpawnGpsDecodeIsoTask()
{
    DebugHistoryLog(GpsDCANLog(), "SpawnGpsDecodeIsoTask:");
    m_isoReceiver =
        ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, kIsoReceiverRow, TASKDB_NO_INDEX, kIsoReceiverDepth);
    // m_isoReceiver stays null after a failure. The functions that look up nodes or register
    // callbacks test for that and return, so the serial receivers keep working without CAN.
    if (m_isoReceiver == nullptr) {
        DebugHistoryLog(DebugHistorySevereLog(), "GPSDecode: CAN receive task failed to launch.");
        return;
    }
    LookUpCanNodes();
    DebugHistoryLog(GpsDCANLog(), "  Done.");
}

void GPSDecodeTask::KillGpsDecodeIsoTask()
{
    if (m_isoReceiver == nullptr)
        return;
    DebugHistoryLog(GpsDCANLog(), "KillGpsDecodeIsoTask:");
    // The callbacks are taken off while the receiver still exists, because unregistering needs its
    // queue. Setting the pointer to null afterwards makes a second call do nothing, which Quit
    // followed by the destructor relies on.
    UnregisterCanCallbacks();
    ISOCloseClientMsgReceiver(m_isoReceiver);
    m_isoReceiver = nullptr;
}

void GPSDecodeTask::LookUpCanNodes()
{
    if (m_isoReceiver == nullptr)
        return;
    for (CanFunction& f : m_functions) {
        // A node that has been found is kept and not looked up again; entries still without one
        // are tried at the next call.
        if (f.node != ISO_NO_NODE)
            continue;
        const std::uint8_t node = NetworkSettingsGetClaimedAddress(f.index);
        // A node counts when its claim has succeeded and it really has an address. Otherwise the
        // entry stays empty and the next second tries again.
        if (node == ISO_NO_NODE || ISOGetAddressClaimStatus(node) != ISO_AC_SUCCESS ||
            ISOGetNodeAddress(node) == ISO_NULL_ADDRESS)
            continue;
        f.node = node;
        DebugHistoryLog(GpsDCANLog(), "  CAN function %u on node %u, address %u", f.index, node,
                        ISOGetNodeAddress(node));
    }
    // True between Start and Stop. A node that appears late is registered here, and nodes already
    // registered are skipped, so repeating this each second costs little.
    if (m_callbacksWanted)
        RegisterCanCallbacks();
}

void GPSDecodeTask::Start()
{
    IPCTaskBase::Start();
    BothLocks locks(m_canLock, m_serialLock);
    // Positions are not computed again until a new machine configuration arrives. The geometry is
    // still rebuilt from the cleared configuration, so the models hold no values from before the
    // restart.
    m_configured = false;
    ClearConfiguration();
    ComputeConfigurationGeometry();
    m_selectionTimer.Start(TIMER_PERIODIC, kSelectionPeriodMs, kSelectionTimerId);
    // Removes the consumers from the previous role holders before the receivers are reset. The
    // consumer lists themselves stay, so subscribers are attached again as soon as the next
    // selection fills the roles.
    ClearReceiverPriorities();
    for (GpsReceiverBase* receiver : m_receivers)
        receiver->Reset();
    m_default.Reset();
    // Records the wish as well as acting on it: nodes without an address now are registered later
    // by LookUpCanNodes.
    m_callbacksWanted = true;
    RegisterCanCallbacks();
}

void GPSDecodeTask::Stop()
{
    m_selectionTimer.Stop();
    for (GpsReceiverBase* receiver : m_receivers)
        receiver->Stop();
    m_default.Stop();
    // Cleared before the callbacks are removed, so that a later LookUpCanNodes does not register
    // them again.
    m_callbacksWanted = false;
    UnregisterCanCallbacks();
    IPCTaskBase::Stop();
}

void GPSDecodeTask::Quit()
{
    // The CAN side goes first, so that incoming frames stop feeding the receivers before their
    // managers are released below.
    KillGpsDecodeIsoTask();
    m_selectionTimer.Stop();
    m_implementWaitTimer.Stop();
    m_default.ReleaseManager();
    for (GpsReceiverBase* receiver : m_receivers)
        receiver->ReleaseManager();
    IPCTaskBase::Quit();
}

// ---------------------------------------------------------------- messages

void GPSDecodeTask::ProcessMessage(const IPCMessage& message)
{
    // The handler is called through a member pointer, and the return after it keeps a handled
    // message from reaching the base class too.
    for (const Handler& h : kHandlers) {
        if (h.type == message.Type()) {
            (this->*h.handle)(message);
            return;
        }
    }
    IPCTaskBase::ProcessMessage(message);
}

void GPSDecodeTask::HandleRS232Data(const IPCMessage& message)
{
    // FindSerialReceiver also binds an unused handler to a port it has not seen, so the first
    // message from a port, data or assignment, is what claims a handler for it.
    const std::uint32_t port = message.Word(offsetof(RS232DataMessage, PortNumber));
    if (GpsSerialHandler* handler = FindSerialReceiver(port))
        handler->HandleRS232Message(message);
    else
        DebugHistoryLog(GpsDSerialLog(), "HandleRS232Data() - No handler found for RS232 port %u.", port);
}

void GPSDecodeTask::HandleRS232PortAssignment(const IPCMessage& message)
{
    const std::uint32_t port = message.Word(offsetof(RS232PortAssignmentMessage, PortNumber));
    if (GpsSerialHandler* handler = FindSerialReceiver(port))
        handler->HandleRS232Message(message);
    else
        DebugHistoryLog(GpsDSerialLog(), "HandleRS232PortAssignment() - No handler found for RS232 port %u.",
                        port);
}

void GPSDecodeTask::HandleRVXVehicleGear(const IPCMessage& message)
{
    const std::uint32_t gear = message.Word(20);
    DebugHistoryLog(MainLog(), "Got RVXVehicleGear message gear = %u", gear);
    // m_default is not part of m_receivers, so it has to be told separately. The direction
    // handlers below do the same.
    for (GpsReceiverBase* receiver : m_receivers)
        receiver->SetGear(gear);
    m_default.SetGear(gear);
}

void GPSDecodeTask::HandleBenchmarkCalOffsets(const IPCMessage& message)
{
    const auto m = message.As<BenchmarkCalOffsetsMessage>();
    const Num lat(m.LatitudeOffset);
    const Num lon(m.LongitudeOffset);
    const Num alt(m.AltitudeOffset);
    DebugHistoryLog(MainLog(),
                    "Got BenchmarkCalOffsets message. LatitudeOffset = %d.%07u LongitudeOffset = %d.%07u "
                    "AltitudeOffset = %d.%07u",
                    lat.i, lat.f, lon.i, lon.f, alt.i, alt.f);
    for (GpsReceiverBase* receiver : m_receivers)
        receiver->SetBenchmarkOffsets(m.LatitudeOffset, m.LongitudeOffset, m.AltitudeOffset);
}

void GPSDecodeTask::HandleToggleVehicleDirection(const IPCMessage&)
{
    DebugHistoryLog(MainLog(), "Got Vehicle Direction Toggle Message");
    for (GpsReceiverBase* receiver : m_receivers)
        receiver->ToggleDirection();
    m_default.ToggleDirection();
}

void GPSDecodeTask::HandleRVXVehicleType(const IPCMessage& message)
{
    const auto m = message.As<RVXVehicleTypeMessage>();
    BothLocks locks(m_canLock, m_serialLock);
    // The type and model are logged and not stored.
    DebugHistoryLog(MainLog(), "Got Vehicle Type = %u, Vehicle Model = %u", m.VehicleType, m.VehicleModel);
}

void GPSDecodeTask::HandleContextGearAndHeading(const IPCMessage& message)
{
    const auto m = message.As<ContextGearAndHeadingMessage>();
    for (GpsReceiverBase* receiver : m_receivers)
        receiver->SetGearAndCourse(m.Gear, m.Course);
    m_default.SetGearAndCourse(m.Gear, m.Course);
}

void GPSDecodeTask::HandleQJSetDirection(const IPCMessage& message)
{
    const auto m = message.As<QJSetDirectionMessage>();
    for (GpsReceiverBase* receiver : m_receivers)
        receiver->SetDirection(m.Value);
    m_default.SetDirection(m.Value);
}

void GPSDecodeTask::HandleIGCanTrackEnabledState(const IPCMessage& message)
{
    // The value 1 starts the stream and other values stop it. A start takes over the model flag
    // that an override message may have left earlier.
    if (message.As<GPSFlagMessage>().Value == 1)
        StartGPSCANDiagnostics(m_predictionModel);
    else
        StopGPSCANDiagnostics();
}

void GPSDecodeTask::HandleOverrideImplementReceiver(const IPCMessage& message)
{
    const std::uint8_t flag = message.As<GPSFlagMessage>().Value;
    // While the stream runs, this sends the new model flag and the configuration again. Otherwise
    // the flag is just remembered for the next start. Later code compares it with zero, so a
    // stored 2 acts like 1.
    if (m_diagnosticsActive)
        StartGPSCANDiagnostics(flag);
    m_predictionModel = flag;
}

void GPSDecodeTask::SendDefaultObject(const IPCMessage& message)
{
    const std::uint32_t id = message.Word(TIMER_EXPIRED_TIMER_ID_OFFSET);
    DebugHistoryLog(PeriodicLog(), "timerExp: %u", id);
    // Order matters here: nodes are looked up first, then the roles are chosen, and the default
    // object is published when no receiver is active. Machine consumers therefore still get an
    // object about once a second without a receiver. ReceiverBecameActive posts a message with
    // this same id, so this branch also runs between the timer's ticks.
    if (id == kSelectionTimerId) {
        LookUpCanNodes();
        SelectReceivers();
        for (GpsReceiverBase* receiver : m_receivers)
            if (receiver->IsActive())
                return;
        DebugHistoryLog(PeriodicLog(), "SendDefaultObject()");
        m_default.PublishDefault();
    } else if (id == kImplementWaitTimerId) {
        PublishAfterImplementWait();
    } else if (id >= kFirstReceiverTimerId && id <= kLastReceiverTimerId) {
        for (GpsReceiverBase* receiver : m_receivers)
            if (receiver->GetTimerId() == id)
                receiver->OnTimeout();
    }
}

void GPSDecodeTask::HandleRequestForLatestGPSData(const IPCMessage& message)
{
    const auto m = message.As<RequestLatestGPSDataMessage>();
    IPCDataObject* latest = nullptr;
    switch (m.RequestedType) {
    case MT_GPS_DATA:
        // A machine request is answered with the default object when there is no machine receiver
        // or it has no fix yet. Implement and system requests have no such fallback and get no
        // answer when nothing is available.
        latest = m_high != nullptr ? m_high->GetLastObject() : nullptr;
        if (latest == nullptr) {
            DebugHistoryLog(MainLog(), "No latest object found, send default.");
            latest = &m_defaultObject;
        }
        break;
    case MT_IMPLEMENT_GPS_DATA:
        latest = m_second != nullptr ? m_second->GetLastObject() : nullptr;
        break;
    case MT_SYSTEM_GPS_DATA:
        latest = m_systemManager != nullptr ? m_systemManager->GetPublishedObject() : nullptr;
        break;
    default:
        DebugHistoryLog(MainLog(), "HandleRequestForLatestGPSData: Invalid message (%u)", m.RequestedType);
        return;
    }
    if (latest == nullptr)
        return;
    // The default object was never published: its message gets its type here.
    const std::uint8_t* update =
        latest == &m_defaultObject ? latest->GetUpdateMessage() : latest->UpdateMessageBytes();
    if (update == nullptr) {
        DebugHistoryLog(MainLog(), "Latest object gave NULL message.");
        return;
    }
    // The length is read from the update message itself, since the buffer size is an upper bound
    // and the message may be shorter.
    if (MsgQSend(m.ReplyQueueId, update, IPCMessage(update, IPC_UPDATE_MESSAGE_BUFFER_SIZE).Length(), 0) != 0)
        DebugHistoryLog(MainLog(), "Q_SEND_MSG latest object failed.");
}

// ---------------------------------------------------------------- consumers

namespace {
using ConsumerCall = std::uint32_t (GpsReceiverBase::*)(const IPCMessage&);

// Passes a (un)registration on to a receiver slot that may be empty (then it
// succeeds); a refusal is logged under the call's name.
std::uint32_t PassToReceiver(GpsReceiverBase* receiver, ConsumerCall call, const char* callName,
                             const IPCMessage& message)
{
    if (receiver == nullptr)
        return SC_SUCCESS;
    const std::uint32_t status = (receiver->*call)(message);
    if (status != SC_SUCCESS)
        DebugHistoryLog(MainLog(), "%s failed for Rx %u.", callName, receiver->GetTimerId());
    return status;
}
} // namespace

std::uint32_t GPSDecodeTask::AddDataConsumer(const IPCMessage& message)
{
    // The registration is copied so that it can be replayed to a later holder of the role. A
    // consumer may thus register before any receiver has been chosen. A queue that registers twice
    // is in the list twice, and one unregistration takes out one entry.
    const auto record = message.As<IPCCommonDataRegistrationMessage>();
    if (message.Type() == MT_REGISTER_FOR_COMMON_DATA_UPDATES && record.SubscribedType == MT_GPS_DATA) {
        PassToReceiver(m_high, &GpsReceiverBase::AddConsumer, "AddConsumer", message);
        m_machineConsumers.push_back(record);
        // Machine consumers are attached to the role holder and to m_default, so they get default
        // objects when no receiver is active. The default's status is the answer; a refusal by the
        // role holder is just logged.
        return m_default.AddConsumer(message);
    }
    if (message.Type() == MT_REGISTER_FOR_COMMON_DATA_UPDATES &&
        record.SubscribedType == MT_IMPLEMENT_GPS_DATA) {
        // Implement consumers have no default object behind them. With the role empty the status
        // is success, and the list makes sure they are attached once a receiver takes the role.
        const std::uint32_t status =
            PassToReceiver(m_second, &GpsReceiverBase::AddConsumer, "AddConsumer", message);
        m_implementConsumers.push_back(record);
        return status;
    }
    // Other data, the system record among it, is left to the base class.
    return IPCTaskBase::AddDataConsumer(message);
}

namespace {
void EraseFirst(std::vector<IPCCommonDataRegistrationMessage>& list,
                const IPCCommonDataRegistrationMessage& r)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        // A queue and domain identify a consumer; the data type need not be compared, because each
        // list holds one type. Erasing invalidates the iterator, so the function returns at once.
        if (it->ConsumerQueueId == r.ConsumerQueueId && it->DomainId == r.DomainId) {
            list.erase(it);
            return;
        }
    }
}
} // namespace

std::uint32_t GPSDecodeTask::RemoveDataConsumer(const IPCMessage& message)
{
    const auto record = message.As<IPCCommonDataRegistrationMessage>();
    if (message.Type() == MT_UNREGISTER_FOR_COMMON_DATA_UPDATES && record.SubscribedType == MT_GPS_DATA) {
        // Undoes AddDataConsumer in full: the role holder, the list and the default object must
        // all forget the consumer. A record left in the list would attach it again at the next
        // change of role.
        PassToReceiver(m_high, &GpsReceiverBase::RemoveConsumer, "RemoveConsumer", message);
        EraseFirst(m_machineConsumers, record);
        return m_default.RemoveConsumer(message);
    }
    if (message.Type() == MT_UNREGISTER_FOR_COMMON_DATA_UPDATES &&
        record.SubscribedType == MT_IMPLEMENT_GPS_DATA) {
        const std::uint32_t status =
            PassToReceiver(m_second, &GpsReceiverBase::RemoveConsumer, "RemoveConsumer", message);
        EraseFirst(m_implementConsumers, record);
        return status;
    }
    return IPCTaskBase::RemoveDataConsumer(message);
}

// ---------------------------------------------------------------- receivers

GpsCanHandler* GPSDecodeTask::FindCanReceiver(const ISO_NAME& name, std::uint8_t bus)
{
    // Called on the client receiver's thread for frames from GPS senders, possibly before the
    // handlers are ready.
    if (!m_initialised)
        return nullptr;
    if (m_canLock.Take() != SC_SUCCESS) {
        DebugHistoryLog(GpsDCANLog(), "SemTake failed for CAN ISO name.");
        return nullptr;
    }
    GpsCanHandler* found = nullptr;
    // The whole array is searched for an existing binding before a free handler is taken. With a
    // single pass, a free handler standing before the bound one would be given to the same
    // receiver, which would then occupy two.
    for (GpsCanHandler& handler : m_can) {
        if (handler.IsBoundTo(name, bus)) {
            found = &handler;
            break;
        }
    }
    if (found == nullptr) {
        for (GpsCanHandler& handler : m_can) {
            if (handler.IsFree()) {
                // Binding happens under the lock, so two callers cannot claim the same free
                // handler. When no handler is free, the result is null and the sender's frames are
                // ignored.
                handler.SetBus(bus);
                handler.SetName(name);
                found = &handler;
                break;
            }
        }
    }
    m_canLock.Give();
    return found;
}

GpsSerialHandler* GPSDecodeTask::FindSerialReceiver(std::uint32_t port)
{
    if (!m_initialised)
        return nullptr;
    if (m_serialLock.Take() != SC_SUCCESS) {
        DebugHistoryLog(GpsDSerialLog(), "SemTake failed for RS232 port %u.", port);
        return nullptr;
    }
    GpsSerialHandler* found = nullptr;
    // Other port numbers get null and the caller logs them. Port 0 marks an unused handler, so it
    // must not be accepted as a real port.
    if (port == RS232_PORT_NUMBER_1 || port == RS232_PORT_NUMBER_2) {
        for (GpsSerialHandler& handler : m_serial) {
            if (handler.GetPort() == port) {
                found = &handler;
                break;
            }
        }
        // As on the CAN side, a free handler is claimed after the search for a bound one has
        // failed.
        if (found == nullptr) {
            for (GpsSerialHandler& handler : m_serial) {
                if (handler.GetPort() == 0) {
                    handler.SetPort(port);
                    found = &handler;
                    break;
                }
            }
        }
    }
    m_serialLock.Give();
    return found;
}

// The receiver that asks holds its own lock, and on the CAN side runs on the
// client receiver's thread; the selection takes the task's locks and then
// other receivers' locks. Run there, the two lock orders could meet, so the
// selection runs next on the task's own thread, as the every-second one does.
// The consumers it adds to the new receiver get its first fix on being added.
void GPSDecodeTask::ReceiverBecameActive()
{
    // SendDefaultObject reads the timer id at TIMER_EXPIRED_TIMER_ID_OFFSET, so this works as long
    // as Value of this message lies at that offset.
    IPCUInt32Message m = IPCMakeMessage<IPCUInt32Message>(MT_TIMER_EXPIRED);
    m.Value = kSelectionTimerId;
    MsgQSend(GetQueueId(), &m, sizeof(m), 0);
}

void GPSDecodeTask::SelectReceivers()
{
    BothLocks locks(m_canLock, m_serialLock);
    GpsCanCandidate can[GPS_CAN_RECEIVERS];
    // Takes a snapshot of what the choice depends on, so that GpsSelectRoles works on plain values
    // and not on the handlers.
    for (std::uint32_t i = 0; i < GPS_CAN_RECEIVERS; ++i)
        can[i] = {m_can[i].IsActive(), m_can[i].GetName(), m_can[i].GetSourceAddress()};
    const bool serial[GPS_SERIAL_RECEIVERS] = {m_serial[0].IsActive(), m_serial[1].IsActive()};
    const GpsRoles roles = GpsSelectRoles(can, serial);
    // A negative index means nobody was found for the role. It is passed on as null, which leaves
    // the present holder in place.
    SetReceiverPriorities(roles.high >= 0 ? m_receivers[roles.high] : nullptr,
                          roles.second >= 0 ? m_receivers[roles.second] : nullptr);
}

void GPSDecodeTask::SetReceiverPriorities(GpsReceiverBase* high, GpsReceiverBase* second)
{
    const auto move = [](std::vector<IPCCommonDataRegistrationMessage>& list, GpsReceiverBase* from,
                         GpsReceiverBase* to) {
        // The old holder loses the whole list before the new one gets it, so a consumer is not
        // attached to both at once. Because the records are replayed as registration messages, the
        // new holder handles them like fresh registrations.
        for (const auto& r : list) {
            const IPCMessage m(&r, sizeof(r));
            if (from != nullptr)
                from->RemoveConsumer(m);
        }
        for (const auto& r : list)
            to->AddConsumer(IPCMessage(&r, sizeof(r)));
    };
    // Nothing is done for a null or unchanged holder; the selection runs every second and must not
    // detach and attach the consumers each time. When two receivers swap roles, both blocks run:
    // the machine list moves from A to B, then the implement list from B to A, and each gets its
    // new role.
    if (high != nullptr && high != m_high) {
        move(m_machineConsumers, m_high, high);
        m_high = high;
        DebugHistoryLog(MainLog(), "Setting high priority receiver with timer event %d", high->GetTimerId());
        high->SetRole(GPS_ROLE_MACHINE);
    }
    if (second != nullptr && second != m_second) {
        move(m_implementConsumers, m_second, second);
        m_second = second;
        DebugHistoryLog(MainLog(), "Setting second priority receiver with timer event %d",
                        second->GetTimerId());
        second->SetRole(GPS_ROLE_IMPLEMENT);
    }
}

void GPSDecodeTask::ClearReceiverPriorities()
{
    // Empties the two roles but keeps the consumer lists, which the next SetReceiverPriorities
    // needs. The former implement receiver is put back to the machine role, so its fixes no longer
    // carry the implement role.
    if (m_high != nullptr) {
        for (const auto& r : m_machineConsumers)
            m_high->RemoveConsumer(IPCMessage(&r, sizeof(r)));
        m_high->SetRole(GPS_ROLE_MACHINE);
    }
    if (m_second != nullptr) {
        for (const auto& r : m_implementConsumers)
            m_second->RemoveConsumer(IPCMessage(&r, sizeof(r)));
        m_second->SetRole(GPS_ROLE_MACHINE);
    }
    m_high = nullptr;
    m_second = nullptr;
}

// ---------------------------------------------------------------- one fix

void GPSDecodeTask::OnGPSDataMessage(const IPCMessage& message)
{
    // A message shorter than the update structure cannot name a record, so it is dropped before
    // the reader looks at it.
    if (message.Size() < sizeof(IPCDataObjectUpdateMessage))
        return;
    // The record is copied and its lock let go before the task's locks are
    // taken: a CAN receiver takes them in the other order (its own lock, then
    // a record's) on the client receiver's thread.
    GPSDataObject record;
    GPSSource source;
    bool implementFlag = false;
    {
        GPSDataObjectReader reader(message.Bytes());
        if (reader.GetRecord() == nullptr)
            return;
        record.CopyFrom(*reader.GetRecord());
        reader.GetSource(source);
        implementFlag = reader.IsImplRcvr();
    }
    // A receiver's first fix is published before the roles are chosen again
    // and carries the role it had; the record's source tells whose it is.
    const auto isFrom = [&](const GpsReceiverBase* r) {
        // A source of kind KIND_ANY names no particular receiver and must not match one; such a
        // record is sorted by its implement flag below.
        return r != nullptr && source.GetKind() != GPSSource::KIND_ANY &&
               static_cast<const GPSSource&>(r->GetKey()) == source;
    };
    // The source decides first and the flag is the fallback. A fix from the receiver now holding
    // the implement role is thus taken as the implement's, even if it was published while that
    // receiver still had the machine role.
    GpsReceiverBase* receiver = isFrom(m_second) ? m_second
                                : isFrom(m_high) ? m_high
                                : implementFlag  ? m_second
                                                 : m_high;
    // m_default counts as the machine side in HandleGPSDataUpdate.
    if (receiver == nullptr)
        receiver = &m_default;
    HandleGPSDataUpdate(receiver, record);
}

SystemGPSDataObject* GPSDecodeTask::CurrentSystemObject() const
{
    if (m_systemManager == nullptr)
        return nullptr;
    return static_cast<SystemGPSDataObject*>(m_systemManager->GetCurrentObject());
}

void GPSDecodeTask::HandleGPSDataUpdate(GpsReceiverBase* receiver, const GPSDataObject& record)
{
    // Pairs the two receivers' fixes in the current system copy, whichever comes first. If the
    // machine's comes first, it starts the 10 ms wait; if the implement's comes first, it lies in
    // the copy until the machine's arrives. The fix that completes the pair computes the positions
    // and publishes. With one role empty, the other receiver's fix is published at once.
    BothLocks locks(m_canLock, m_serialLock);
    SystemGPSDataObject* system = locks.Held() ? CurrentSystemObject() : nullptr;
    if (system == nullptr)
        return;
    const bool fromMachine = receiver == m_high || receiver == &m_default;
    // The awaited fix is here, so the pending wait must not publish this round a second time.
    if (!fromMachine && receiver == m_second)
        m_implementWaitTimer.Stop();
    enum class Next { NOTHING, PUBLISH, WAIT_FOR_IMPLEMENT };
    // The decision is made while the copy is locked and carried out after the lock has been given
    // back.
    Next next = Next::NOTHING;
    {
        // The copy is filled under its own lock: a consumer late with an
        // update of an earlier round reads this copy under that lock when
        // its update names it. The lock is given back before the copy is
        // published, since the publication takes the next copy's lock and
        // one copy held while taking the next would chain the rotating
        // copies into a ring.
        IPCDataObjectAccessor filling(system);
        SystemGPSDataObjectWriter writer(system);
        if (fromMachine) {
            writer.SetMachineGPSData(record);
            // Complete when no implement receiver exists or its fix is already in this copy;
            // otherwise the machine's fix waits for it.
            if (m_second == nullptr || writer.IsImplementGPSDataValid(0)) {
                ComputePositions(writer);
                next = Next::PUBLISH;
            } else {
                next = Next::WAIT_FOR_IMPLEMENT;
            }
        } else if (receiver == m_second) {
            writer.SetImplementGPSData(record, 0);
            // Without a machine fix in the copy yet, the implement's is just stored, and the
            // machine's fix publishes both when it comes.
            if (m_high == nullptr || writer.IsMachineGPSDataValid()) {
                ComputePositions(writer);
                next = Next::PUBLISH;
            }
        }
    }
    if (next == Next::PUBLISH)
        PublishSystemObject(system);
    else if (next == Next::WAIT_FOR_IMPLEMENT)
        m_implementWaitTimer.Start(TIMER_ONE_SHOT, kImplementWaitMs, kImplementWaitTimerId);
}

void GPSDecodeTask::PublishAfterImplementWait()
{
    BothLocks locks(m_canLock, m_serialLock);
    SystemGPSDataObject* system = locks.Held() ? CurrentSystemObject() : nullptr;
    if (system == nullptr)
        return;
    {
        IPCDataObjectAccessor filling(system);  // as in HandleGPSDataUpdate
        SystemGPSDataObjectWriter writer(system);
        // The expiry may be handled when the current copy holds no machine fix, for instance
        // because the round has been completed in the meantime. There is nothing to publish then.
        if (!writer.IsMachineGPSDataValid())
            return;
        // The implement's fix did not come in time, so its last known one stands in, although it
        // belongs to an earlier moment. If it has none, the positions are computed from the
        // machine alone.
        if (!writer.IsImplementGPSDataValid(0) && m_second != nullptr) {
            if (const GPSDataObject* last = m_second->GetLastObject())
                writer.SetImplementGPSData(*last, 0);
        }
        ComputePositions(writer);
    }
    PublishSystemObject(system);
}

void GPSDecodeTask::PublishSystemObject(SystemGPSDataObject* system)
{
    // Not waiting on a full consumer queue: this thread also serves the
    // receivers' consumers.
    system->Publish(0, 0, nullptr);
}

// ---------------------------------------------------------------- geometry

void GPSDecodeTask::ClearConfiguration()
{
    // Clears the configuration values but not the models derived from them. Start therefore calls
    // ComputeConfigurationGeometry straight afterwards.
    m_config.Receiver = {};
    m_config.Articulation = {};
    m_config.Connection = {};
    m_config.Wheelbase = {};
    m_config.ConnectionType = GPS_CONNECTION_NONE;
    for (auto& implement : m_config.Implements) {
        implement.Receiver = {};
        implement.FrontConnection = {};
        implement.FrontEdge = {};
        implement.RearEdge = {};
        implement.RearConnection = {};
        implement.ConnectionType = GPS_CONNECTION_NONE;
    }
}

void GPSDecodeTask::ComputeConfigurationGeometry()
{
    // The models are derived from m_config and have to be rebuilt after it changes, as Start and
    // HandleMachineConfiguration do.
    GpsComputeImplementModels(m_config, m_models);
}

MachineOffsets GPSDecodeTask::GetMachineOffsets() const
{
    MachineOffsets o;
    o.Receiver = Pair(m_config.Receiver);
    o.Articulation = Pair(m_config.Articulation);
    o.Connection = Pair(m_config.Connection);
    o.Wheelbase = Pair(m_config.Wheelbase);
    return o;
}

ImplementOffsets GPSDecodeTask::GetImplementOffsets(std::uint32_t i) const
{
    const GPSImplementConfiguration& c = m_config.Implements[i];
    ImplementOffsets o;
    o.Receiver = Pair(c.Receiver);
    o.FrontConnection = Pair(c.FrontConnection);
    o.FrontEdge = Pair(c.FrontEdge);
    o.RearEdge = Pair(c.RearEdge);
    o.RearConnection = Pair(c.RearConnection);
    return o;
}

void GPSDecodeTask::ComputePositions(SystemGPSDataObjectWriter& writer)
{
    // The callers publish the record all the same; it then holds the fixes without computed
    // positions.
    if (!m_configured)
        return;
    GPSDataObjectReader machine(writer.GetMachineGPSDataObject());
    GPSPosition machinePosition;
    float signedSpeed = 0.0f;
    double yawDegrees = 0.0;
    // An accepted position can still lack latitude and longitude, so both are asked for. The
    // results of the speed and yaw calls are not tested, and the zeros set above stand in for
    // values the calls do not write.
    const bool machineValid = machine.GetPosition(machinePosition, true) && machinePosition.IsLatLonSet();
    machine.GetSpeed(signedSpeed, true);
    machine.GetYaw(yawDegrees);
    // From degrees to radians per second, so 5.73 becomes about 0.1.
    const double yawRate = yawDegrees / kDegreesPerRadian;
    const bool reversing = machine.GetIntGear() == GPS_DIRECTION_REVERSE;
    double perLat = 0.0;
    double perLon = 0.0;
    float machineHeading = 0.0f;
    // Without a valid position the distances per degree and the heading stay zero, and the steps
    // below still run on those values.
    if (machineValid) {
        machinePosition.GetDistancePerDegreeLatitude(perLat);
        machinePosition.GetDistancePerDegreeLongitude(perLon);
        machinePosition.GetHeading(machineHeading);
    }

    // Must come before the implement part, which reads the machine's connection position from the
    // writer as the point the implement hangs on.
    writer.ComputeMachinePositions(GetMachineOffsets(), machinePosition, perLat, perLon);
    DebugHistoryLog(PeriodicLog(), "Machine Positions");
    machinePosition.Log(&PeriodicLog());
    writer.GetMachineControlPosition()->Log(&PeriodicLog());
    writer.GetMachineConnectionPosition()->Log(&PeriodicLog());
    if (m_diagnosticsActive) {
        SendDiagnosticPosition(Item::MACHINE_CONTROL, *writer.GetMachineControlPosition(), true);
        SendDiagnosticPosition(Item::MACHINE_HITCH, *writer.GetMachineConnectionPosition(), true);
    }

    const std::uint32_t type = m_config.ConnectionType;
    double angle = 0.0;
    float predictedHeading = machineHeading;
    float implementHeading = machineHeading;
    bool receiverUsable = false;
    ImplementModel& model = m_models[0];
    // Only connection types 1 to 3 let the implement swing. For the others the angle stays zero
    // and the implement keeps the machine's heading.
    if (type >= 1 && type <= 3) {
        // A speed of 9 km/h gives 2500 mm/s, the unit of the model's lengths.
        const double v = signedSpeed * kKmhToMmPerSecond;
        const double theta = GpsPredictHitchAngle(model, reversing, yawRate, v);
        if (!reversing) {
            const Num r(yawRate);
            const Num s(v);
            const Num a(theta * 10000.0);
            DebugHistoryLog(PeriodicLog(),
                            "YawRate=%d.%07u(rad/sec), Velocity=%d.%07u(mm/sec)=> Angle(*1E4)=%d.%07u(rad)",
                            r.i, r.f, s.i, s.f, a.i, a.f);
        }
        // A positive hitch angle turns the implement's heading anticlockwise from the machine's.
        // With heading 10 and theta 0.2 rad, or 11.46 degrees, the result is -1.46, wrapped to
        // 358.54.
        predictedHeading = WrapHeading(double(machineHeading) - theta * kDegreesPerRadian);
        implementHeading = predictedHeading;
        angle = machineValid ? theta : 0.0;

        GPSPosition receiverPosition;
        // The tests run from left to right, so the implement's record is read once it is known to
        // be valid, and receiverPosition is filled before its coordinates are checked. If one test
        // fails, the predicted angle and heading from above are kept.
        if (machineValid && writer.IsImplementGPSDataValid(0) &&
            GPSDataObjectReader(writer.GetImplementGPSDataObject(0)).GetPosition(receiverPosition, true) &&
            receiverPosition.IsLatLonSet()) {
            receiverUsable = true;
            float receiverHeading = 0.0f;
            receiverPosition.GetHeading(receiverHeading);
            implementHeading = receiverHeading;

            const GPSPosition& hitch = *writer.GetMachineConnectionPosition();
            float hitchHeading = 0.0f;
            // Stays zero when the hitch has no heading, and the blend further down is then drawn
            // towards zero.
            model.MeasuredHitchAngle = 0.0;
            if (hitch.GetHeading(hitchHeading)) {
                // The measured angle compares the line from the hitch to the implement receiver
                // with the line straight back from the hitch. FixedReceiverAngle is taken off
                // because a receiver mounted beside the centre line shows an angle even when the
                // implement is straight. With hitch heading 0, bearing 170 and a fixed angle of 0,
                // the result is 10 degrees or 0.1745 rad, logged as about 1745 because of the
                // factor 10000.
                model.MeasuredHitchAngle =
                    WrapPi(HeadingDifferenceRadians(hitchHeading, hitch, receiverPosition) -
                           model.FixedReceiverAngle);
                const Num c(hitchHeading);
                const Num rh(receiverHeading);
                const Num a(model.MeasuredHitchAngle * 10000.0);
                DebugHistoryLog(PeriodicLog(),
                                "Connection=%d.%07u(deg), Receiver=%d.%07u(deg)=> Angle(*1E4)=%d.%07u(rad)",
                                c.i, c.f, rh.i, rh.f, a.i, a.f);
            }

            const double d = machinePosition.GetDistanceTo(receiverPosition);
            // Splits the distance between the two receivers into a part across the machine and a
            // part along it, measured backwards. The factor 10 turns centimetres into the
            // millimetres the log names. For d = 500 and beta = 0.1 the lateral part is about 499
            // mm and the inline part about 4975 mm.
            const double beta =
                WrapPi(HeadingDifferenceRadians(machineHeading, machinePosition, receiverPosition));
            const double lateral = std::sin(beta) * d * 10.0;
            const double inlineMm = std::cos(beta) * d * 10.0;
            writer.SetImplementOffsetCalc(lateral, 0);
            writer.SetImplementInlineCalc(inlineMm, 0);
            const Num lo(lateral);
            const Num in(inlineMm);
            DebugHistoryLog(PeriodicLog(), "Offset Calc=%d.%07u(mm),Inline Calc=%d.%07u(mm))", lo.i, lo.f,
                            in.i, in.f);

            // A weighted mean that smooths the measurement over successive fixes. With weight
            // 0.25, an old value of 0.10 and a measured 0.20, the new value is 0.125. The member
            // keeps its value between calls and moves only when the implement receiver is usable,
            // so after a gap the blend goes on from the last angle.
            m_blendedAngle =
                (1.0 - model.BlendWeight) * m_blendedAngle + model.BlendWeight * model.MeasuredHitchAngle;
            angle = m_blendedAngle;
        }
    }

    const ImplementOffsets offsets = GetImplementOffsets(0);
    // Writes the angle and positions of implement 0 into the writer and replaces what an earlier
    // call put there. The last call therefore decides what the published record contains, and send
    // and logImplement report the state left by the most recent call.
    const auto place = [&](double hitchAngle, float heading) {
        writer.SetImplementHitchAngle(hitchAngle, 0);
        GPSPosition front = *writer.GetMachineConnectionPosition();
        float hitchHeading = 0.0f;
        front.GetHeading(hitchHeading);
        // Works on a copy of the connection position, so the machine's own point keeps its heading
        // while the implement's front point is turned by the hitch angle.
        front.SetHeading(WrapHeading(double(hitchHeading) - hitchAngle * kDegreesPerRadian));
        writer.ComputeImplementPositions(offsets, 0, front, heading, perLat, perLon);
    };
    const auto send = [&](bool best, double hitchAngle) {
        SendDiagnosticPosition(best ? Item::BEST_FRONT_EDGE : Item::PREDICTED_FRONT_EDGE,
                               *writer.GetImplementFrontEdgePosition(0), false);
        SendDiagnosticPosition(best ? Item::BEST_CONTROL : Item::PREDICTED_CONTROL,
                               *writer.GetImplementControlPosition(0), true);
        SendDiagnosticPosition(best ? Item::BEST_REAR_EDGE : Item::PREDICTED_REAR_EDGE,
                               *writer.GetImplementReferencePosition(0), false);
        SendDiagnosticPosition(best ? Item::BEST_REAR_CONNECTION : Item::PREDICTED_REAR_CONNECTION,
                               *writer.GetImplementRearConnectionPosition(0), false);
        // The offset of 100 keeps negative angles positive in the unsigned field: 0 rad is sent as
        // 1,000,000,000. The extra byte carries the remaining fraction in steps of 1/256.
        const double v = (hitchAngle + 100.0) * 1e7;
        SendDiagnosticItem(best ? Item::BEST_HITCH_ANGLE : Item::PREDICTED_HITCH_ANGLE, std::uint32_t(v),
                           std::uint8_t((v - std::floor(v)) * 256.0));
    };
    const auto logImplement = [&](const char* title) {
        DebugHistoryLog(PeriodicLog(), title);
        writer.GetImplementControlPosition(0)->Log(&PeriodicLog());
        writer.GetImplementFrontEdgePosition(0)->Log(&PeriodicLog());
        writer.GetImplementReferencePosition(0)->Log(&PeriodicLog());
        writer.GetImplementRearConnectionPosition(0)->Log(&PeriodicLog());
    };

    const double predicted = model.PredictedHitchAngle;
    // With a usable receiver and the best model chosen, the prediction is placed and sent first,
    // just for comparison. The call after this block then overwrites it, so the record is
    // published with the blended angle.
    if (m_diagnosticsActive && receiverUsable && m_predictionModel == 0) {
        place(predicted, predictedHeading);
        logImplement("Implement Positions: Diagnostic predicted data");
        send(false, predicted);
    }
    place(angle, implementHeading);
    DebugHistoryLog(PeriodicLog(), "Implement Positions");
    if (receiverUsable)
        GPSDataObjectReader(writer.GetImplementGPSDataObject(0)).GetRecord()->Log(&PeriodicLog());
    else
        DebugHistoryLog(PeriodicLog(), "No implement receiver position");
    logImplement("Implement Positions");
    if (m_diagnosticsActive) {
        // Without a usable receiver the angle is itself a prediction, so it goes out under the
        // PREDICTED item numbers.
        send(receiverUsable, angle);
        // With the prediction model chosen the order is reversed: the best values have been sent
        // already, and the prediction is placed last, so it is what stays in the published record.
        if (receiverUsable && m_predictionModel != 0) {
            place(predicted, predictedHeading);
            logImplement("Implement Positions: Override multiple receivers");
            send(false, predicted);
        }
    }
}

// ---------------------------------------------------------------- configuration

void GPSDecodeTask::HandleMachineConfiguration(const IPCMessage& message)
{
    BothLocks locks(m_canLock, m_serialLock);
    m_config = message.As<MachineConfigurationMessage>();
    // Both inline values are dropped before the geometry is computed, so the models, the log and
    // the diagnostic stream all work with zero, whatever the message held.
    m_config.Articulation.Inline = 0.0;
    m_config.Wheelbase.Inline = 0.0;
    ComputeConfigurationGeometry();
    // Set after the models have been rebuilt, and it lets ComputePositions run from the next fix
    // on.
    m_configured = true;
    // A receiver may hold either role, so it is given both heights, the machine's and that of the
    // first implement.
    for (GpsReceiverBase* receiver : m_receivers)
        receiver->SetReceiverHeights(m_config.Receiver.Height, m_config.Implements[0].Receiver.Height);
    LogConfiguration();
    // A listener on the bus was sent the earlier configuration when the stream started and needs
    // the new one.
    if (m_diagnosticsActive)
        SendDiagnosticConfiguration();
}

void GPSDecodeTask::LogConfiguration()
{
    DebugHistory& log = MainLog();
    // Splits the value for the format's two number fields. Offsets from the configuration are
    // printed in cm, lengths from the models in mm, and angles are multiplied by 10000 by the
    // caller.
    const auto cm = [&](const char* format, double value) {
        const Num n(value);
        DebugHistoryLog(log, format, n.i, n.f);
    };
    const char* dashes = "---------------------------------------";
    DebugHistoryLog(log, dashes);
    DebugHistoryLog(log, "Machine Configuration (relative to non-steering axle)");
    cm("Receiver (Lateral)   = %5d.%07u cm", m_config.Receiver.Lateral);
    cm("Receiver (Inline)    = %5d.%07u cm", m_config.Receiver.Inline);
    cm("Articulation (Lateral) = %5d.%07u cm", m_config.Articulation.Lateral);
    cm("Articulation (Inline)  = %5d.%07u cm", m_config.Articulation.Inline);
    cm("Wheelbase (Lateral)    = %5d.%07u cm", m_config.Wheelbase.Lateral);
    cm("Wheelbase (Inline)     = %5d.%07u cm", m_config.Wheelbase.Inline);
    cm("Connection (Lateral) = %5d.%07u cm", m_config.Connection.Lateral);
    cm("Connection (Inline)  = %5d.%07u cm", m_config.Connection.Inline);
    cm("Hitch Length         = %5d.%07u mm", m_models[0].HitchLength);
    DebugHistoryLog(log, "Connection Type      = %u", m_config.ConnectionType);
    DebugHistoryLog(log, dashes);
    for (std::uint32_t i = 0; i < GPS_CONFIG_IMPLEMENTS; ++i) {
        const GPSImplementConfiguration& c = m_config.Implements[i];
        DebugHistoryLog(log, "Implement Configuration %u (relative to control point)", i);
        cm("Receiver (Lateral)         = %5d.%07u cm", c.Receiver.Lateral);
        cm("Receiver (Inline)          = %5d.%07u cm", c.Receiver.Inline);
        cm("Receiver Fixed Angle (*1E4)= %5d.%07u rad", m_models[i].FixedReceiverAngle * 10000.0);
        cm("Front Connection (Lateral) = %5d.%07u cm", c.FrontConnection.Lateral);
        cm("Front Connection (Inline)  = %5d.%07u cm", c.FrontConnection.Inline);
        cm("Tongue Length              = %5d.%07u mm", m_models[i].TongueLength);
        cm("Front Edge (Lateral)       = %5d.%07u cm", c.FrontEdge.Lateral);
        cm("Front Edge (Inline)        = %5d.%07u cm", c.FrontEdge.Inline);
        cm("Rear Edge (Lateral)        = %5d.%07u cm", c.RearEdge.Lateral);
        cm("Rear Edge (Inline)         = %5d.%07u cm", c.RearEdge.Inline);
        cm("Rear Connection (Lateral)  = %5d.%07u cm", c.RearConnection.Lateral);
        cm("Rear Connection (Inline)   = %5d.%07u cm", c.RearConnection.Inline);
        // The hitch length stored with model i + 1 describes the link from implement i to the next
        // one. The last implement has no next one, and the test also keeps the index inside
        // m_models.
        if (i + 1 < GPS_CONFIG_IMPLEMENTS) {
            cm("Hitch Length               = %5d.%07u mm", m_models[i + 1].HitchLength);
            DebugHistoryLog(log, "Connection Type            = %u", c.ConnectionType);
            DebugHistoryLog(log, dashes);
        }
    }
}

// ---------------------------------------------------------------- diagnostic stream

void GPSDecodeTask::SendDiagnosticItem(std::uint8_t item, std::uint32_t value, std::uint8_t extra)
{
    // Items are sent from the second CAN function. While it has no node, they are dropped without
    // a log entry.
    const std::uint8_t node = m_functions[1].node;
    if (node == ISO_NO_NODE)
        return;
    // The value goes out low byte first: 0x12345678 is sent as 78 56 34 12 in bytes 3 to 6, and
    // byte 7 holds the extra fraction.
    const std::uint8_t data[8] = {kDiagnosticCommand,
                                  0x00,
                                  item,
                                  std::uint8_t(value),
                                  std::uint8_t(value >> 8),
                                  std::uint8_t(value >> 16),
                                  std::uint8_t(value >> 24),
                                  extra};
    ISOSendPGN(kDiagnosticPriority, kDiagnosticPgn, ISO_NULL_ADDRESS, data, sizeof(data), node);
}

void GPSDecodeTask::SendDiagnosticPosition(std::uint8_t item, const GPSPosition& position, bool withHeading)
{
    double latitude = 0.0;
    double longitude = 0.0;
    float heading = 0.0f;
    position.GetLatitude(latitude);
    position.GetLongitude(longitude);
    position.GetHeading(heading);
    const auto coordinate = [&](std::uint8_t n, double degrees) {
        // The offset of 210 makes every latitude and longitude positive, and the largest, 180 +
        // 210 = 390, gives 3,900,000,000, which still fits 32 unsigned bits. A latitude of 45.5 is
        // sent as 2,555,000,000. The extra byte refines the 1e-7 degree step by 1/256.
        const double v = (degrees + 210.0) * 1e7;
        SendDiagnosticItem(n, std::uint32_t(v), std::uint8_t((v - std::floor(v)) * 256.0));
    };
    coordinate(item, latitude);
    coordinate(std::uint8_t(item + 1), longitude);
    // The heading needs no offset, as 360 degrees would give 3,600,000,000. It is widened to
    // double first, because a float product would lose the low digits.
    if (withHeading)
        SendDiagnosticItem(std::uint8_t(item + 2), std::uint32_t(double(heading) * 1e7), 0);
}

void GPSDecodeTask::SendDiagnosticConfiguration()
{
    const auto point = [&](std::uint8_t item, const GPSConfigPoint& p) {
        // Offsets in centimetres may be negative, so 1e7 is added before scaling to hundredths:
        // -150 cm is sent as 999,985,000. Inline comes first and lateral second, the reverse of
        // the order in Pair.
        SendDiagnosticItem(item, std::uint32_t((p.Inline + 1e7) * 100.0), 0);
        SendDiagnosticItem(std::uint8_t(item + 1), std::uint32_t((p.Lateral + 1e7) * 100.0), 0);
    };
    const GPSImplementConfiguration& implement = m_config.Implements[0];
    point(Item::MACHINE_RECEIVER, m_config.Receiver);
    point(Item::MACHINE_ARTICULATION, m_config.Articulation);
    point(Item::MACHINE_CONNECTION, m_config.Connection);
    point(Item::IMPLEMENT_FRONT_EDGE, implement.FrontEdge);
    point(Item::IMPLEMENT_FRONT_CONNECTION, implement.FrontConnection);
    point(Item::IMPLEMENT_REAR_EDGE, implement.RearEdge);
    point(Item::IMPLEMENT_REAR_CONNECTION, implement.RearConnection);
    point(Item::IMPLEMENT_RECEIVER, implement.Receiver);
}

void GPSDecodeTask::StartGPSCANDiagnostics(std::uint8_t flag)
{
    m_diagnosticsActive = true;
    // Reduced to 0 or 1, so the flag sent on the bus is one of these two. Also called while the
    // stream is already running, to change the model.
    m_predictionModel = flag != 0 ? 1 : 0;
    DebugHistoryLog(MainLog(), "StartGPSCANDiagnostics(): %s",
                    m_predictionModel ? "Using Prediction Model" : "Using Best Model");
    SendDiagnosticItem(Item::MODEL_FLAG, m_predictionModel, 0);
    SendDiagnosticItem(Item::YAW_CUTOFF, kYawCutoffMilliHz, 0);
    SendDiagnosticConfiguration();
}

void GPSDecodeTask::StopGPSCANDiagnostics()
{
    // Stopping also drops the override, so a later start uses the best model unless a new override
    // message comes first. The bus is told just when a stream was running.
    m_predictionModel = 0;
    if (m_diagnosticsActive)
        SendDiagnosticItem(Item::MODEL_FLAG, 0, 0);
    m_diagnosticsActive = false;
    DebugHistoryLog(MainLog(), "StopGPSCANDiagnostics()");
}

// ---------------------------------------------------------------- CAN messages

namespace {

// The sender of a received message, as a GPS receiver of this task.
GpsCanHandler* Sender(const CANFrame* frame, std::uint8_t sourceAddress)
{
    // Turns a source address into a handler in steps: the frame's node gives the bus, the bus and
    // address give the sender's NAME, and the NAME's function must be that of a GPS receiver.
    // Handlers are bound to the NAME because a device may change its address. The first accepted
    // frame of a new receiver also claims a handler through FindCanReceiver.
    GPSDecodeTask* task = GPSDecodeTask::Instance();
    if (task == nullptr || frame == nullptr)
        return nullptr;
    ISONodeEntry entry{};
    if (ISOGetNodeEntry(frame->bus, &entry) != 0)
        return nullptr;
    ISO_NAME name{};
    if (ISOGetNAMEByAddress(sourceAddress, entry.bus, &name, 0) == ISO_NO_NODE)
        return nullptr;
    if (GpsNameFunction(name) != GPS_RECEIVER_FUNCTION)
        return nullptr;
    // Receivers are told apart by bus number 1 (vehicle) or 2 (implement),
    // as their records carry it; the stack counts from 0.
    return task->FindCanReceiver(name, std::uint8_t(entry.bus + 1));
}

std::uint32_t Length(const CANFrame* frame)
{
    // Limits the length to the eight data bytes of a CAN frame. The frame must not be null; the
    // callers have ruled that out, through Sender or by their own test.
    return frame->dataLength < 8 ? frame->dataLength : 8;
}

void OnVehiclePosition(const std::uint8_t* data, const CANFrame* frame)
{
    // The address is read in the call's arguments, before Sender can test the frame, hence the
    // null check here and in the callbacks below.
    if (GpsCanHandler* handler = Sender(frame, frame ? frame->sourceAddress : 0)) {
        // Refreshed with each position message, so SelectReceivers sees the receiver's current
        // address even after it has changed.
        handler->SetSourceAddress(frame->sourceAddress);
        handler->HandleVehiclePosition(data, Length(frame));
    }
}

void OnTimeDate(const std::uint8_t* data, const CANFrame* frame)
{
    if (GpsCanHandler* handler = Sender(frame, frame ? frame->sourceAddress : 0))
        handler->HandleGPSTimeDate(data, Length(frame));
}

void OnDirectionSpeed(const std::uint8_t* data, const CANFrame* frame)
{
    if (GpsCanHandler* handler = Sender(frame, frame ? frame->sourceAddress : 0))
        handler->HandleVehicleDirectionSpeed(data, Length(frame));
}

void OnTwoFrameDirectionSpeed(const std::uint8_t* data, const CANFrame* frame)
{
    if (GpsCanHandler* handler = Sender(frame, frame ? frame->sourceAddress : 0))
        handler->HandleImplementDirectionSpeed(data, Length(frame));
}

void OnProprietary(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr || data == nullptr || frame->dataLength == 0)
        return;
    // Sorted out by the first byte before Sender is called, which spares other proprietary traffic
    // the address lookups and the lock.
    switch (data[0]) {
    case 0x51:
    case 0x52:
    case 0x53:
    case 0x54:
    case 0x71:
    case 0x7B:
    case 0x7D:
    case 0xE0:
    case 0xE1:
        break;
    default:
        return;
    }
    // The receiver's roll/yaw sensor speaks from its own address; its values
    // belong to the receiver at the machine receiver's address on that bus.
    const std::uint8_t source = data[0] == 0xE1 && frame->sourceAddress == 0x92 ? 0x1C : frame->sourceAddress;
    GpsCanHandler* handler = Sender(frame, source);
    // Beyond a known sender this message needs a handler with a maker code, since the layout of
    // proprietary data depends on the maker.
    if (handler == nullptr || !handler->HasMakerCode())
        return;
    handler->HandleProprietaryMessage(data, Length(frame));
}

struct PgnCallback {
    std::uint32_t pgn;
    ISOReceivePGNProc callback;
};
// Registering and unregistering both walk this table, so a message added here is covered by both.
const PgnCallback kCallbacks[] = {
    {PGN_VEHICLE_POSITION, &OnVehiclePosition},
    {PGN_TIME_DATE, &OnTimeDate},
    {PGN_VEHICLE_DIRECTION_SPEED, &OnDirectionSpeed},
    {PGN_GPS_PROPRIETARY, &OnProprietary},
    {PGN_DIRECTION_SPEED_TWO_FRAMES, &OnTwoFrameDirectionSpeed},
};

} // namespace

void GPSDecodeTask::RegisterCanCallbacks()
{
    if (m_isoReceiver == nullptr)
        return;
    const std::uint32_t queue = ISOGetClientMsgQueue(m_isoReceiver);
    for (CanFunction& f : m_functions) {
        // The registered flag lets Start and the lookup every second call this repeatedly without
        // registering a callback twice on the same node.
        if (f.node == ISO_NO_NODE || f.registered)
            continue;
        for (const PgnCallback& c : kCallbacks)
            ISORegisterReceivePGN(c.pgn, c.callback, f.node, queue);
        f.registered = true;
    }
}

void GPSDecodeTask::UnregisterCanCallbacks()
{
    if (m_isoReceiver == nullptr)
        return;
    const std::uint32_t queue = ISOGetClientMsgQueue(m_isoReceiver);
    for (CanFunction& f : m_functions) {
        if (!f.registered)
            continue;
        for (const PgnCallback& c : kCallbacks)
            ISOUnregisterReceivePGN(c.pgn, c.callback, f.node, queue);
        // The node itself is kept, so a later Start can register on it at once without another
        // lookup.
        f.registered = false;
    }
}
