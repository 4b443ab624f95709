#include "PerformanceData/PerformanceDataCAN.hpp"

#include <cmath>
#include <cstring>
#include <optional>

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PerformanceData/PerformanceData.hpp"

namespace {

constexpr std::uint32_t PGN_ENGINE_SPEED = 61444;           // EEC1
constexpr std::uint32_t PGN_WHEEL_BASED_SPEED = 65096;
constexpr std::uint32_t PGN_GROUND_BASED_SPEED = 65097;
constexpr std::uint32_t PGN_VEHICLE_SPEED = 65265;          // CCVS
constexpr std::uint32_t PGN_FUEL_RATE = 65266;              // LFE
constexpr std::uint32_t PGN_REAR_PTO = 65091;
constexpr std::uint32_t PGN_FRONT_PTO = 65092;
constexpr std::uint32_t PGN_REAR_HITCH = 65093;
constexpr std::uint32_t PGN_IDENTIFICATION = 65289;         // three-letter code
constexpr std::uint32_t PGN_PROPRIETARY = 0xFFFF;           // the stack's key for the proprietary reports
constexpr std::uint32_t PGN_REQUEST = 59904;
constexpr std::uint32_t PGN_IMPLEMENT_WORK_STATE = 65095;
constexpr std::uint8_t kProprietarySwitchReport = 0x27;
constexpr std::uint8_t kSendPriority = 7;

constexpr std::uint32_t kImplementInWorkBit = 8192;
constexpr std::uint32_t kRearPTOBit = 4;
constexpr std::uint32_t kFrontPTOBit = 8;
constexpr std::uint32_t kHitchBit = 16;

// The PGNs registered at each start, in this order.
constexpr std::uint32_t kRegistered[] = {PGN_PROPRIETARY, PGN_ENGINE_SPEED, PGN_GROUND_BASED_SPEED,
                                         PGN_WHEEL_BASED_SPEED, PGN_VEHICLE_SPEED, PGN_FUEL_RATE, PGN_FRONT_PTO,
                                         PGN_REAR_PTO, PGN_REAR_HITCH, 65041, 65042, 65043, 65044, 65045,
                                         65046, PGN_IDENTIFICATION};

constexpr std::uint32_t kValveBits[PerformanceDataCAN::kValves] = {128,    256,     512,     1024,    2048,
                                                                   4096,   0x4000,  0x8000,  0x10000, 0x20000};
constexpr std::uint16_t kValvePGNs[PerformanceDataCAN::kValves] = {65041, 65042, 65043, 65044, 65045,
                                                                   65046, 65047, 65051, 65052, 65053};
constexpr std::uint8_t kControllerAddresses[PerformanceDataCAN::kControllers] = {233, 34, 213};
constexpr std::array<char, 4> kUnknownCode = {'-', '-', '-', '\0'};

// ISO 11783-7 valve states of byte 3 bits 4-1.
constexpr std::uint8_t kValveExtend = 1;
constexpr std::uint8_t kValveRetract = 2;
constexpr std::uint8_t kValveNotAvailable = 15;

// Two-bit states: 00 off, 01 on, 10 error, 11 not available.
constexpr std::uint8_t kStateOn = 1;

// Values above these are reserved, error or not available (SAE J1939-71).
constexpr std::uint8_t kLastValidHighByte = 0xFA;

void ReceiveFrame(const std::uint8_t* data, const CANFrame* frame)
{
    PerformanceData* task = PerformanceDataInstance();
    if (task == nullptr || frame == nullptr)
        return;
    const std::uint32_t length = frame->dataLength > 8 ? 8 : frame->dataLength;
    task->CAN().Receive(frame->pgn, frame->sourceAddress, frame->bus, data != nullptr ? data : frame->data, length);
}

}  // namespace

void PublishedValue::Refresh(double latest)
{
    if (std::fabs(latest - value) >= threshold) {
        value = latest;
        threshold = 25;
    } else {
        threshold = 0;
    }
}

// The bytes of one frame, numbered from 1 as the standards number them; a
// field the frame does not reach is no value.
class PerformanceDataCAN::Frame {
public:
    Frame(std::uint32_t pgn, std::uint8_t source, std::uint8_t receivingNode, const std::uint8_t* data,
          std::uint32_t length)
        : pgn(pgn), source(source), receivingNode(receivingNode), m_data(data), m_length(data != nullptr ? length : 0)
    {
    }

    bool Has(std::uint32_t n) const { return n >= 1 && n <= m_length; }
    std::optional<std::uint8_t> Byte(std::uint32_t n) const
    {
        if (!Has(n))
            return std::nullopt;
        return m_data[n - 1];
    }
    // Bits high..low (8..1) of byte n.
    std::optional<std::uint8_t> Bits(std::uint32_t n, std::uint32_t high, std::uint32_t low) const
    {
        if (!Has(n))
            return std::nullopt;
        return static_cast<std::uint8_t>((m_data[n - 1] >> (low - 1)) & ((1u << (high - low + 1)) - 1));
    }
    // A parameter of count bytes from byte n, when it holds a value.
    std::optional<std::uint32_t> Value(std::uint32_t n, std::uint32_t count) const
    {
        if (!Has(n + count - 1))
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::uint32_t i = 0; i < count; ++i)
            value |= static_cast<std::uint32_t>(m_data[n - 1 + i]) << (8 * i);
        if (m_data[n + count - 2] > kLastValidHighByte)
            return std::nullopt;
        return value;
    }

    const std::uint32_t pgn;
    const std::uint8_t source;
    const std::uint8_t receivingNode;

private:
    const std::uint8_t* m_data;
    std::uint32_t m_length;
};

const PerformanceDataCAN::Handler PerformanceDataCAN::kHandlers[] = {
    {PGN_ENGINE_SPEED, &PerformanceDataCAN::OnEngineSpeed},
    {PGN_WHEEL_BASED_SPEED, &PerformanceDataCAN::OnWheelSpeed},
    {PGN_GROUND_BASED_SPEED, &PerformanceDataCAN::OnGroundSpeed},
    {PGN_VEHICLE_SPEED, &PerformanceDataCAN::OnVehicleSpeed},
    {PGN_FUEL_RATE, &PerformanceDataCAN::OnFuelRate},
    {PGN_REAR_PTO, &PerformanceDataCAN::OnRearPTO},
    {PGN_FRONT_PTO, &PerformanceDataCAN::OnFrontPTO},
    {PGN_REAR_HITCH, &PerformanceDataCAN::OnHitch},
    {65041, &PerformanceDataCAN::OnValve},
    {65042, &PerformanceDataCAN::OnValve},
    {65043, &PerformanceDataCAN::OnValve},
    {65044, &PerformanceDataCAN::OnValve},
    {65045, &PerformanceDataCAN::OnValve},
    {65046, &PerformanceDataCAN::OnValve},
    {PGN_IDENTIFICATION, &PerformanceDataCAN::OnIdentification},
    {PGN_PROPRIETARY, &PerformanceDataCAN::OnProprietary},
    {PGN_IMPLEMENT_WORK_STATE, &PerformanceDataCAN::OnImplementWorkState},
};

PerformanceDataCAN::PerformanceDataCAN(PerformanceData& task) : m_task(task)
{
    for (std::size_t i = 0; i < kValves; ++i) {
        m_valves[i].bit = kValveBits[i];
        m_valves[i].pgn = kValvePGNs[i];
    }
    for (std::size_t i = 0; i < kControllers; ++i)
        m_controllers[i] = {kControllerAddresses[i], kUnknownCode, false};
    m_sender = [this](std::uint32_t pgn, std::uint8_t destination, const std::array<std::uint8_t, 8>& data) {
        return ISOSendPGN(kSendPriority, pgn, destination, data.data(), 8, m_node);
    };
}

void PerformanceDataCAN::SetUpValues()
{
    m_fuelRate.SetValueWithUnitId(99, "l1hr-1", 0);
    m_averageFuelRate.SetValueWithUnitId(99, "l1hr-1", 0);
}

bool PerformanceDataCAN::InitCAN()
{
    SetUpValues();
    m_node = kNoNode;
    m_receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, kReceiverTaskId, TASKDB_NO_INDEX, kReceiverDepth);
    if (m_receiver == nullptr) {
        DebugHistoryLog(PerformanceDataLog(), "The PerformanceDataCAN receive task could not be created\n");
        return true;
    }
    m_queue = ISOGetClientMsgQueue(m_receiver);
    m_node = NetworkSettingsWaitForAddressUnless(NS_VT_AUX_COMBINE, true, &SyncComponent::IsQuitRequested);
    return m_node != kNoNode;
}

void PerformanceDataCAN::CloseCAN()
{
    if (m_receiver == nullptr)
        return;
    ISOCloseClientMsgReceiver(m_receiver);
    m_receiver = nullptr;
    m_queue = 0;
}

void PerformanceDataCAN::RegisterPGNs()
{
    if (m_receiver == nullptr)
        return;
    if (m_node == kNoNode)
        m_node = NetworkSettingsWaitForAddressUnless(NS_VT_AUX_COMBINE, true, &SyncComponent::IsQuitRequested);
    if (m_node == kNoNode)
        return;
    for (std::uint32_t pgn : kRegistered)
        if (ISORegisterReceivePGN(pgn, &ReceiveFrame, m_node, m_queue) != 0)
            DebugHistoryLog(PerformanceDataLog(), "CAN Registration for message %#x failed\n", pgn);
}

void PerformanceDataCAN::UnregisterPGNs()
{
    if (m_receiver == nullptr || m_node == kNoNode)
        return;
    for (std::uint32_t pgn : kRegistered)
        ISOUnregisterReceivePGN(pgn, &ReceiveFrame, m_node, m_queue);
}

void PerformanceDataCAN::RegisterPGN(std::uint32_t pgn)
{
    if (m_receiver == nullptr || m_node == kNoNode)
        return;
    if (ISORegisterReceivePGN(pgn, &ReceiveFrame, m_node, m_queue) != 0)
        DebugHistoryLog(PerformanceDataLog(), "CAN Registration for message %#x failed\n", pgn);
}

void PerformanceDataCAN::UnregisterPGN(std::uint32_t pgn)
{
    if (m_receiver == nullptr || m_node == kNoNode)
        return;
    ISOUnregisterReceivePGN(pgn, &ReceiveFrame, m_node, m_queue);
}

void PerformanceDataCAN::ResetIdentification()
{
    std::lock_guard held(m_task.Lock());
    for (Controller& c : m_controllers) {
        c.code = kUnknownCode;
        c.requestToggle = false;
    }
    m_implementInWork = SwitchState{};
}

void PerformanceDataCAN::ClearReceivedMarks()
{
    m_wheelReceived = false;
    m_groundReceived = false;
}

std::uint32_t PerformanceDataCAN::SendPGN(std::uint32_t pgn, std::uint8_t destination,
                                          const std::array<std::uint8_t, 8>& data)
{
    if (m_sender(pgn, destination, data) == 0)
        return SC_SUCCESS;
    DebugHistoryLog(PerformanceDataLog(), "The CAN message %d could not be sent to %d!\n", pgn, destination);
    DebugHistoryLog(PerformanceDataLog(), "Message data [0:3] is 0x%02x%02x%02x%02x\n", data[0], data[1], data[2],
                    data[3]);
    DebugHistoryLog(PerformanceDataLog(), "Message data [4:7] is 0x%02x%02x%02x%02x\n", data[4], data[5], data[6],
                    data[7]);
    return SC_FAIL;
}

void PerformanceDataCAN::Receive(std::uint32_t pgn, std::uint8_t source, std::uint8_t receivingNode,
                                 const std::uint8_t* data, std::uint32_t length)
{
    const Frame frame(pgn, source, receivingNode, data, length);
    Effects effects;
    {
        std::lock_guard held(m_task.Lock());
        for (const Handler& h : kHandlers)
            if (h.pgn == pgn) {
                (this->*h.handle)(frame, effects);
                break;
            }
    }
    // Publications and sends go out without the lock: they wait on queues
    // and the bus, which the task's thread must not wait behind.
    for (std::size_t i = 0; i < effects.reportCount; ++i)
        m_task.ReportSwitch(effects.reports[i].first, effects.reports[i].second);
    if (effects.otherGroundSender)
        m_task.PublishWord(MT_PD_OTHER_GROUND_SPEED, 1);
    if (effects.request) {
        // A request for the three-letter code (PGN 65289).
        const std::array<std::uint8_t, 8> request = {PGN_IDENTIFICATION & 0xFF, (PGN_IDENTIFICATION >> 8) & 0xFF,
                                                     PGN_IDENTIFICATION >> 16, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        if (SendPGN(PGN_REQUEST, effects.requestTo, request) != SC_SUCCESS)
            DebugHistoryLog(PerformanceDataLog(), "Sending TLA request message failed.\n");
    }
}

void PerformanceDataCAN::OnEngineSpeed(const Frame& frame, Effects&)
{
    if (const auto raw = frame.Value(4, 2))
        m_engineSpeed = *raw * 0.125;
}

void PerformanceDataCAN::OnWheelSpeed(const Frame& frame, Effects&)
{
    m_wheelReceived = true;
    const auto speed = frame.Value(1, 2);
    if (!speed)
        return;
    m_wheelSpeed = *speed * 0.001 * 3.6;
    if (const auto distance = frame.Value(3, 4))
        m_wheelDistance = *distance * 0.001;
    m_task.OfferSpeedSourceLocked(SpeedSource::CANWheel);
}

void PerformanceDataCAN::OnGroundSpeed(const Frame& frame, Effects& effects)
{
    if (!m_otherGroundSender && !IsOwnNode(frame.source, frame.receivingNode)) {
        m_otherGroundSender = true;
        effects.otherGroundSender = true;
    }
    const auto speed = frame.Value(1, 2);
    if (!speed) {
        m_groundSpeed = 0;
        return;
    }
    m_groundReceived = true;
    m_groundSpeed = *speed * 0.001 * 3.6;
    if (const auto distance = frame.Value(3, 4))
        m_groundDistance = *distance * 0.001;
    m_task.OfferSpeedSourceLocked(SpeedSource::CANGround);
}

void PerformanceDataCAN::OnVehicleSpeed(const Frame& frame, Effects&)
{
    m_wheelReceived = true;
    const auto speed = frame.Value(2, 2);
    if (!speed)
        return;
    m_wheelSpeed = *speed / 256.0;
    m_task.OfferSpeedSourceLocked(SpeedSource::CANWheel);
}

void PerformanceDataCAN::OnFuelRate(const Frame& frame, Effects&)
{
    if (const auto raw = frame.Value(1, 2))
        m_fuelRate.SetValueWithUnitId(99, "l1hr-1", *raw * 0.05);
}

void PerformanceDataCAN::OnRearPTO(const Frame& frame, Effects& effects)
{
    if (const auto raw = frame.Value(1, 2)) {
        m_rearReceived = true;
        m_rearPTO = *raw * 0.125;
    }
    PTOEngagement(frame, m_rearPTOState, kRearPTOBit, effects);
}

void PerformanceDataCAN::OnFrontPTO(const Frame& frame, Effects& effects)
{
    if (const auto raw = frame.Value(1, 2)) {
        m_frontReceived = true;
        m_frontPTO = *raw * 0.125;
    }
    PTOEngagement(frame, m_frontPTOState, kFrontPTOBit, effects);
}

void PerformanceDataCAN::PTOEngagement(const Frame& frame, SwitchState& state, std::uint32_t bit, Effects& effects)
{
    const auto engagement = frame.Bits(5, 8, 7);
    if (!engagement || *engagement >= 2)
        return;
    Switch(state, *engagement == kStateOn ? 1 : 0, bit, effects);
}

void PerformanceDataCAN::Switch(SwitchState& state, std::uint8_t now, std::uint32_t bit, Effects& effects)
{
    if (now != state.state || state.force)
        effects.Report(bit, now != 0);
    state.force = false;
    state.state = now;
}

void PerformanceDataCAN::OnHitch(const Frame& frame, Effects& effects)
{
    const auto inWork = frame.Bits(2, 8, 7);
    if (!inWork)
        return;
    if (*inWork <= 1) {
        Switch(m_hitch, *inWork == kStateOn ? 1 : 0, kHitchBit, effects);
        return;
    }
    // Error or not available: said once as out of work, never again.
    if (m_hitch.force)
        effects.Report(kHitchBit, false);
    m_hitch.force = false;
    m_hitch.state = 0;
}

void PerformanceDataCAN::OnValve(const Frame& frame, Effects& effects)
{
    if (m_proprietarySeen)
        return;
    const auto state = frame.Bits(3, 4, 1);
    if (!state)
        return;
    // Auxiliary valve n's estimated flow (ISO 11783-7).
    Valve* valve = nullptr;
    for (Valve& v : m_valves)
        if (v.pgn == frame.pgn)
            valve = &v;
    if (valve == nullptr)
        return;
    valve->lastState = *state;
    if (*state == kValveNotAvailable)
        return;
    if (*state == kValveRetract) {
        ++valve->stateTwoRun;
        valve->stateOneRun = 0;
    } else if (*state == kValveExtend) {
        valve->stateTwoRun = 0;
        ++valve->stateOneRun;
    } else {
        valve->stateTwoRun = 0;
        valve->stateOneRun = 0;
    }
    std::uint8_t now = valve->reported;
    if (valve->stateTwoRun != 0)
        now = 1;
    else if (valve->stateOneRun > 2)
        now = 0;
    if (now != valve->reported || valve->force) {
        effects.Report(valve->bit, now != 0);
        valve->force = false;
        valve->reported = now;
    }
}

void PerformanceDataCAN::OnIdentification(const Frame& frame, Effects&)
{
    if (!frame.Has(3))
        return;
    for (Controller& c : m_controllers)
        if (c.address == frame.source)
            c.code = {static_cast<char>(*frame.Byte(1)), static_cast<char>(*frame.Byte(2)),
                      static_cast<char>(*frame.Byte(3)), '\0'};
}

const char* PerformanceDataCAN::LookUpCode(std::uint8_t address, Effects& effects)
{
    for (Controller& c : m_controllers) {
        if (c.address != address)
            continue;
        if (c.code != kUnknownCode)
            return c.code.data();
        c.requestToggle = !c.requestToggle;
        if (c.requestToggle) {
            effects.request = true;
            effects.requestTo = address;
        }
        return nullptr;
    }
    return nullptr;
}

void PerformanceDataCAN::OnProprietary(const Frame& frame, Effects& effects)
{
    if (frame.Byte(1) != kProprietarySwitchReport)
        return;
    const char* code = LookUpCode(frame.source, effects);
    if (code == nullptr)
        return;
    const auto bits = frame.Bits(3, 2, 1);
    if (!bits)
        return;
    const std::uint8_t s = *bits == kStateOn ? 1 : 0;
    if (std::strcmp(code, "IDC") == 0) {
        Switch(m_implementInWork, s, kImplementInWorkBit, effects);
        return;
    }
    if (std::strcmp(code, "SCC") != 0 && std::strcmp(code, "SCO") != 0 && std::strcmp(code, "SCU") != 0)
        return;
    const auto n = frame.Byte(2);
    if (!n || *n < 1 || *n > kValves)
        return;
    Valve& valve = m_valves[*n - 1];
    if (s != valve.reported || valve.force)
        effects.Report(valve.bit, s != 0);
    valve.force = false;
    valve.reported = s;
    m_proprietarySeen = true;
}

void PerformanceDataCAN::OnImplementWorkState(const Frame& frame, Effects& effects)
{
    const char* code = LookUpCode(frame.source, effects);
    if (code == nullptr || std::strcmp(code, "IDC") != 0)
        return;
    const auto state = frame.Bits(2, 4, 3);
    if (!state)
        return;
    Switch(m_implementInWork, *state == kStateOn ? 1 : 0, kImplementInWorkBit, effects);
}

bool PerformanceDataCAN::IsOwnNode(std::uint8_t source, std::uint8_t receivingNode) const
{
    const std::uint8_t node = ISOFindNodeByAddress(source, ISOGetNodeBus(receivingNode), 0);
    return node < ISOGetNumInternalNodes();
}

bool PerformanceDataCAN::IsIdle() const
{
    for (const Valve& v : m_valves)
        if (v.lastState == kValveExtend || v.lastState == kValveRetract)
            return false;
    return m_engineSpeed > 0 && m_wheelSpeed == 0 && m_frontPTO == 0 && m_rearPTO == 0;
}

std::array<char, 4> PerformanceDataCAN::ControllerCode(std::uint8_t address) const
{
    for (const Controller& c : m_controllers)
        if (c.address == address && c.code != kUnknownCode)
            return c.code;
    return {'\0', '\0', '\0', '\0'};
}
