/*
 * Receives the tractor's CCD messages on a task of its own, decodes them into the latest speed,
 * PTO, engine, fuel and valve values, and passes switch changes on to the performance data task.
 * SpawnReceiveTask starts the loop that creates the queue; WaitForQueue lets a caller hold back
 * until it exists, since RegisterMessage does nothing before that. A received message goes through
 * Handle, which finds its row in kHandlers, decodes it under the task's lock and publishes the
 * collected Effects once the lock is released.
 */
#include "PerformanceData/PerformanceDataCCD.hpp"

#include "CCDServ/CCDServBase.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "PerformanceData/PerformanceData.hpp"

namespace {

// Indexed by valve number minus one: valve 1 reports as 128, valve 5 as 2048. ReportSwitch takes
// these and the PTO and hitch bits below alike, so no two may overlap.
constexpr std::uint32_t kValveBits[PerformanceDataCCD::kValves] = {128, 256, 512, 1024, 2048};
constexpr std::uint32_t kRearPTOBit = 4;
constexpr std::uint32_t kFrontPTOBit = 8;
constexpr std::uint32_t kHitchBit = 16;
// Sent as a one-byte message to unblock the receive loop. Handle drops it by its first byte, so no
// handler can have id 0.
constexpr std::uint8_t kWakeUp = 0;
constexpr double kSpeedResolution = 0.001;  // km/h per bit

// Most significant byte first: 0x27, 0x10 gives 10000. The caller must know that the byte at + 1
// exists.
constexpr std::uint32_t Word(const std::uint8_t* m, std::uint32_t at)
{
    return static_cast<std::uint32_t>(m[at]) << 8 | m[at + 1];
}

constexpr bool Bit(std::uint8_t byte, std::uint8_t bit) { return (byte >> bit & 1) != 0; }

}  // namespace

// Columns are id, shortest length, longest length and method, with the id byte counted in the
// lengths. The methods index the message unchecked up to the shortest length, so that number must
// cover the highest byte they read: OnFuel reads m[3] and needs 4. OnHitch and OnValveFlow test
// the length themselves for their optional byte.
const PerformanceDataCCD::Handler PerformanceDataCCD::kHandlers[] = {
    {29, 5, 30, &PerformanceDataCCD::OnValveLever},
    {33, 3, 5, &PerformanceDataCCD::OnPTOStates},
    {40, 3, 3, &PerformanceDataCCD::OnWheelSpeed},
    {45, 6, 6, &PerformanceDataCCD::OnIdentity},
    {51, 2, 6, &PerformanceDataCCD::OnHitch},
    {56, 3, 3, &PerformanceDataCCD::OnFrontPTO},
    {57, 4, 5, &PerformanceDataCCD::OnValveDirections},
    {72, 3, 3, &PerformanceDataCCD::OnRadarSpeed},
    {73, 4, 4, &PerformanceDataCCD::OnFuel},
    {88, 3, 3, &PerformanceDataCCD::OnRearPTO},
    {104, 3, 3, &PerformanceDataCCD::OnEngineSpeed},
    {172, 4, 4, &PerformanceDataCCD::OnValveDirection},
    {182, 2, 2, &PerformanceDataCCD::OnCalibrationAnswer},
    {185, 4, 5, &PerformanceDataCCD::OnValveDirections},
    {193, 2, 5, &PerformanceDataCCD::OnValveFlow},
};

PerformanceDataCCD::PerformanceDataCCD(PerformanceData& task, CCDServBase& service)
    : m_task(task), m_service(service)
{
    for (std::size_t i = 0; i < kValves; ++i)
        m_valves[i].bit = kValveBits[i];
}

PerformanceDataCCD::~PerformanceDataCCD()
{
    // The loop blocks on the queue, so it has to end before the queue is deleted.
    StopReceiveTask();
    if (m_queue != 0)
        MsgQDelete(m_queue);
}

void PerformanceDataCCD::SetUpValues()
{
    // OnFuel stores its result in the source unit set here.
    m_fuelRate.SetValueWithUnitId(99, "l1hr-1", 0);
    m_averageFuelRate.SetValueWithUnitId(99, "l1hr-1", 0);
}

bool PerformanceDataCCD::SpawnReceiveTask()
{
    // Set before the spawn, because the new task tests it at once and would return on false.
    m_running = true;
    m_thread = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kReceiveTaskId, TASKDB_NO_INDEX, &ReceiveTask, 1, this);
    return m_thread != nullptr;
}

bool PerformanceDataCCD::WaitForQueue()
{
    // The receive task makes its queue once the CCD service is up; a quit
    // ends the wait as it ends the task's.
    std::unique_lock held(m_queueLock);
    // The wait is timed so that a quit request, which is polled, gets noticed without a
    // notification.
    while (m_queue == 0 && m_running && m_thread != nullptr && !SyncComponent::IsQuitRequested())
        m_queueChanged.wait_for(held, std::chrono::milliseconds(kServicePollMs));
    return m_queue != 0;
}

void PerformanceDataCCD::StopReceiveTask()
{
    // Makes a second stop harmless, such as the destructor's after an explicit one.
    if (m_thread == nullptr)
        return;
    std::uint32_t queue = 0;
    {
        // Clearing the flag and reading the queue under one lock leaves two cases: the queue
        // exists and gets the wake-up below, or the loop has yet to create it and will see the
        // cleared flag first.
        std::lock_guard held(m_queueLock);
        m_running = false;
        queue = m_queue;
    }
    m_queueChanged.notify_all();
    if (queue != 0) {
        const std::uint8_t wake = kWakeUp;
        // The loop waits forever in MsgQReceive, so it needs a message to look at m_running again.
        MsgQSend(queue, &wake, sizeof wake, MSGQ_WAIT_FOREVER);
    }
    WaitForThreadExit(m_thread);
    m_thread = nullptr;
}

void PerformanceDataCCD::ReceiveTask(void* self)
{
    static_cast<PerformanceDataCCD*>(self)->ReceiveLoop();
}

void PerformanceDataCCD::ReceiveLoop()
{
    {
        // The CCD service starts before this task in the boot; a late one is
        // looked for once a second, and a stop or the program's quit ends the
        // wait.
        std::unique_lock held(m_queueLock);
        while (m_running && !m_service.IsInitialized() && !SyncComponent::IsQuitRequested())
            m_queueChanged.wait_for(held, std::chrono::milliseconds(kServicePollMs));
        // Tested again because the wait also ends on a stop or a quit, and then no queue is made
        // and waiters are told.
        if (!m_running || !m_service.IsInitialized()) {
            held.unlock();
            m_queueChanged.notify_all();
            return;
        }
        const std::uint32_t queue = MsgQCreate(kQueueDepth, kMessageSize);
        if (queue == MSGQ_NULL_ID)
            AssertionFailed("NULL_Q_ID != CCDRcvQueue", __FILE__, __LINE__);
        MsgQSetName(queue, "PerfDataCCDRxQ");
        m_queue = queue;
    }
    m_queueChanged.notify_all();
    std::uint8_t message[kMessageSize];
    while (m_running) {
        const int n = MsgQReceive(m_queue, message, sizeof message, MSGQ_WAIT_FOREVER);
        // The flag may have been cleared during the wait; the message is then dropped and the loop
        // ends.
        if (n <= 0 || !m_running)
            continue;
        Handle(message, static_cast<std::uint32_t>(n));
    }
}

// Counts the users of an id, so that the service hears of the first registration and the last
// unregistration only.
void PerformanceDataCCD::RegisterMessage(std::uint8_t id)
{
    if (m_queue == 0)
        return;
    if (m_registrations[id] == 0 && m_service.RxMsgRegister(id, m_queue) != CCD_OK)
        DebugHistoryLog(PerformanceDataLog(), "CCD service did not accept registration message\n");
    // The count stays at 0xFF; wrapping to 0 would make the next call register the id again.
    if (m_registrations[id] != 0xFF)
        ++m_registrations[id];
}

void PerformanceDataCCD::UnregisterMessage(std::uint8_t id)
{
    if (m_registrations[id] == 1 && m_service.RxMsgUnregister(id, m_queue) != CCD_OK)
        DebugHistoryLog(PerformanceDataLog(), "CCD service did not accept unregistration message\n");
    // A surplus call at 0 changes nothing.
    if (m_registrations[id] != 0)
        --m_registrations[id];
}

void PerformanceDataCCD::Transmit(const std::uint8_t* bytes, std::uint32_t length)
{
    if (m_service.TxMsg(length, bytes) != CCD_OK)
        DebugHistoryLog(PerformanceDataLog(), "CCD service did not accept message %d for transmission\n",
                        length != 0 ? bytes[0] : 0);
}

// The next non-zero radar speed counts as the first again, and the calibration words are published
// anew.
void PerformanceDataCCD::ClearReceivedMarks()
{
    m_wheelReceived = false;
    m_radarReceived = false;
}

void PerformanceDataCCD::Handle(const std::uint8_t* message, std::uint32_t length)
{
    if (message == nullptr || length == 0 || message[0] == kWakeUp)
        return;
    const Handler* handler = nullptr;
    for (const Handler& h : kHandlers)
        if (h.id == message[0])
            handler = &h;
    if (handler == nullptr) {
        DebugHistoryLog(PerformanceDataLog(), "Received an unregistered CCD message %d\n", message[0]);
        return;
    }
    if (length < handler->shortest || length > handler->longest)
        return;
    Effects effects;
    {
        // The handlers write the shared values and call the task's Locked method, so they run with
        // the lock held and leave their reports in effects.
        std::lock_guard held(m_task.Lock());
        (this->*handler->handle)(message, length, effects);
    }
    // Publications wait on the consumers' queues, which the task's thread
    // must not wait behind.
    for (std::size_t i = 0; i < effects.reportCount; ++i)
        m_task.ReportSwitch(effects.reports[i].first, effects.reports[i].second);
    if (effects.radarFirstValid) {
        m_task.PublishWord(MT_PD_RADAR_CALIBRATABLE, 1);
        m_task.PublishWord(MT_PD_CALIBRATION_ENABLED, 1);
    }
    if (effects.calibrationAnswer)
        m_task.TakeCalibrationAnswer(effects.answer);
}

void PerformanceDataCCD::OnWheelSpeed(const std::uint8_t* m, std::uint32_t, Effects&)
{
    // Bytes 0x27, 0x10 are 10000 counts, or 10 km/h.
    m_wheelSpeed = Word(m, 1) * kSpeedResolution;
    m_wheelReceived = true;
    m_task.OfferSpeedSourceLocked(SpeedSource::CCDWheel);
}

void PerformanceDataCCD::OnRadarSpeed(const std::uint8_t* m, std::uint32_t, Effects& effects)
{
    // A radar that never measured sends zeros: they say nothing until a
    // real speed came.
    if (m[1] == 0 && m[2] == 0 && !m_radarReceived)
        return;
    if (!m_radarReceived) {
        DebugHistoryLog(PerformanceDataLog(), "Received a valid radar message, enabling calibration buttons\n");
        m_radarReceived = true;
        effects.radarFirstValid = true;
    }
    // Once a real speed has come, zero bytes get here too and read as standing still.
    m_radarSpeed = Word(m, 1) * kSpeedResolution;
    m_task.OfferSpeedSourceLocked(SpeedSource::CCDRadar);
}

void PerformanceDataCCD::OnFuel(const std::uint8_t* m, std::uint32_t, Effects&)
{
    const double quantity = m[3] + 256.0 * m[2];
    const double factor = m[1] * 0.00625;
    // Scales with the last engine speed received, so a stopped engine gives 0. Bytes 160, 0, 100
    // give factor 1 and quantity 100; at engine speed 1670 that is 100 * 1670 / 835 * 0.06 = 12.
    m_fuelRate.SetValueInUnit(m_fuelRate.GetSourceUnitOfMeasure(), quantity * factor * m_engineSpeed / 835.0 * 0.06);
}

void PerformanceDataCCD::OnFrontPTO(const std::uint8_t* m, std::uint32_t, Effects&)
{
    m_frontPTO = Word(m, 1);
    m_frontReceived = true;
}

void PerformanceDataCCD::OnRearPTO(const std::uint8_t* m, std::uint32_t, Effects&)
{
    m_rearPTO = Word(m, 1);
    m_rearReceived = true;
}

void PerformanceDataCCD::OnEngineSpeed(const std::uint8_t* m, std::uint32_t, Effects&) { m_engineSpeed = Word(m, 1); }

void PerformanceDataCCD::OnIdentity(const std::uint8_t* m, std::uint32_t, Effects&)
{
    // A 24-bit number, most significant byte first; bytes 1 and 2 are not used.
    m_identity = static_cast<std::uint32_t>(m[3]) << 16 | static_cast<std::uint32_t>(m[4]) << 8 | m[5];
}

void PerformanceDataCCD::OnPTOStates(const std::uint8_t* m, std::uint32_t, Effects& effects)
{
    // Byte 2 tells which states in byte 1 count. It is tested first because Take records the state
    // and uses up the forced first report: with m[2] = 0x20 only the front PTO is looked at.
    if (Bit(m[2], 5) && m_frontPTOState.Take(Bit(m[1], 5) ? 1 : 0))
        effects.Report(kFrontPTOBit, Bit(m[1], 5));
    if (Bit(m[2], 4) && m_rearPTOState.Take(Bit(m[1], 4) ? 1 : 0))
        effects.Report(kRearPTOBit, Bit(m[1], 4));
}

void PerformanceDataCCD::OnHitch(const std::uint8_t* m, std::uint32_t n, Effects& effects)
{
    // A two-byte message has no hitch byte: it says nothing of the hitch.
    if (n <= 2)
        return;
    if (m_hitch.Take(Bit(m[2], 4) ? 1 : 0))
        effects.Report(kHitchBit, Bit(m[2], 4));
}

// The three arguments are bit numbers for positive, negative and neither. Later tests win: 0x0A
// with 3, 2, 1 sets positive by bit 3, then clears it by bit 1. With none of the bits set the
// direction stays as it was.
void PerformanceDataCCD::Directions(Valve& valve, std::uint8_t byte, std::uint8_t first, std::uint8_t second,
                                    std::uint8_t third)
{
    if (Bit(byte, first)) {
        valve.positive = 1;
        valve.negative = 0;
    }
    if (Bit(byte, second)) {
        valve.positive = 0;
        valve.negative = 1;
    }
    if (Bit(byte, third)) {
        valve.positive = 0;
        valve.negative = 0;
    }
}

void PerformanceDataCCD::OnValveDirections(const std::uint8_t* m, std::uint32_t, Effects&)
{
    // From here on OnValveDirection ignores its messages, so the two formats don't overwrite each
    // other.
    m_directionFormatSeen = true;
    if (m[0] == 57) {
        Directions(m_valves[0], m[1], 3, 2, 1);
        Directions(m_valves[1], m[2], 7, 6, 5);
        Directions(m_valves[2], m[2], 3, 2, 1);
    } else {
        Directions(m_valves[3], m[1], 7, 6, 5);
        Directions(m_valves[4], m[1], 3, 2, 1);
    }
}

void PerformanceDataCCD::OnValveDirection(const std::uint8_t* m, std::uint32_t, Effects&)
{
    if (m_directionFormatSeen)
        return;
    const std::uint8_t number = m[1] & 0x1F;
    if (number < 1 || number > kValves)
        return;
    Valve& valve = m_valves[number - 1];
    // Values other than 1 and 255 leave the direction unchanged.
    if (m[2] == 1) {
        valve.positive = 1;
        valve.negative = 0;
    } else if (m[2] == 255) {
        valve.positive = 0;
        valve.negative = 1;
    }
}

void PerformanceDataCCD::OnValveLever(const std::uint8_t* m, std::uint32_t, Effects&)
{
    const std::uint8_t number = m[1] & 0x1F;
    if (number < 1 || number > kValves)
        return;
    // Kept for OnValveFlow, which reports nothing for a lever of 0 unless forced.
    m_valves[number - 1].lever = m[3];
}

void PerformanceDataCCD::OnValveFlow(const std::uint8_t* m, std::uint32_t n, Effects& effects)
{
    // The number has four bits here, not five as in the lever and direction messages; bit 6 says
    // whether a flow follows.
    const std::uint8_t number = m[1] & 0x0F;
    if (number < 1 || number > kValves)
        return;
    Valve& valve = m_valves[number - 1];
    // A flow the message is too short to carry is no flow.
    const bool flowPresent = Bit(m[1], 6) && n > 2;
    const std::uint8_t flow = flowPresent ? m[2] : 0;
    // Stored before the early returns, since IsIdle needs the flow even when nothing is reported.
    valve.flow = flowPresent ? flow : 0;
    if (valve.lever == 0 && !valve.force)
        return;
    if (!valve.positive && !valve.negative && !valve.force)
        return;
    // A positive direction with flow is held back until the flow ends or the lever reads 20; a
    // negative one counts at once.
    const bool settled = valve.negative || !flowPresent || flow == 0 || valve.lever == 20 || valve.force;
    // Reports changes only, then clears the direction so that the next report needs a new
    // direction message. Valve 1 going positive with lever 20 reports 128 on; a later negative
    // reports it off. A set force skips these conditions for one report.
    if (settled && (valve.positive != valve.reported || valve.force)) {
        effects.Report(valve.bit, valve.positive != 0);
        valve.force = false;
        valve.reported = valve.positive;
        valve.positive = 0;
        valve.negative = 0;
    }
}

void PerformanceDataCCD::OnCalibrationAnswer(const std::uint8_t* m, std::uint32_t, Effects& effects)
{
    effects.calibrationAnswer = true;
    effects.answer = m[1];
}

bool PerformanceDataCCD::IsIdle() const
{
    for (const Valve& v : m_valves)
        if (v.flow != 0)
            return false;
    // An engine speed of 0 is not idle. The wheel speed decides here, not the radar's.
    return m_engineSpeed != 0 && m_wheelSpeed == 0 && m_frontPTO == 0 && m_rearPTO == 0;
}

// Takes the valve number from 1. A number out of range gives the same answer as a valve without
// direction, which is also the state after OnValveFlow has reported.
PerformanceDataCCD::Direction PerformanceDataCCD::ValveDirection(std::size_t valve) const
{
    if (valve < 1 || valve > kValves)
        return {0, 0};
    return {m_valves[valve - 1].positive, m_valves[valve - 1].negative};
}
