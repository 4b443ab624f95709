#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

#include "ISO11783/ISOClient.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class PerformanceData;

// A smoothed tractor value as the task publishes it: a change of at least the
// threshold is taken at once, a smaller one a refresh later.
struct PublishedValue {
    double value = 0;
    std::uint16_t threshold = 25;

    void Refresh(double latest);
};

// A tractor switch as last reported: a state that differs, or the first one
// after the start (even 0), is reported.
struct SwitchState {
    std::uint8_t state = 0;
    bool force = true;

    // True when now is to be reported.
    bool Take(std::uint8_t now)
    {
        const bool report = now != state || force;
        force = false;
        state = now;
        return report;
    }
};

// The ISO 11783 side of the performance data task: the tractor's speed,
// distance, engine, fuel, PTO, hitch and auxiliary-valve messages through a
// client receiver of the stack, the three proprietary controllers known by
// their three-letter codes, and the requests it sends them.
//
// Every field is decoded as ISO 11783-7 and SAE J1939-71 define it: values
// least significant byte first, and a value of one, two or four bytes whose
// most significant byte is above 250 (0xFB.. reserved, 0xFE.. error, 0xFF..
// not available) is no value. A field beyond the bytes a frame has is no
// value either.
//
// The latest values are shared with the task's thread under the task's lock;
// Receive runs on the receiver's thread (and on a test's).
class PerformanceDataCAN {
public:
    using Sender = std::function<std::uint32_t(std::uint32_t pgn, std::uint8_t destination,
                                               const std::array<std::uint8_t, 8>& data)>;

    static constexpr std::uint32_t kReceiverTaskId = 2400;
    static constexpr std::uint32_t kReceiverDepth = 100;
    static constexpr std::uint8_t kNoNode = 254;
    static constexpr std::size_t kValves = 10;
    static constexpr std::size_t kControllers = 3;

    explicit PerformanceDataCAN(PerformanceData& task);
    virtual ~PerformanceDataCAN() = default;
    PerformanceDataCAN(const PerformanceDataCAN&) = delete;
    PerformanceDataCAN& operator=(const PerformanceDataCAN&) = delete;

    // The fuel rates' units, at 0.
    void SetUpValues();
    // The values' set-up, the receiver, and the node of CAN function 1 once its address is
    // claimed (false when a quit came first).
    bool InitCAN();
    void CloseCAN();
    void RegisterPGNs();
    void UnregisterPGNs();
    // One more PGN, beside those of every start.
    void RegisterPGN(std::uint32_t pgn);
    void UnregisterPGN(std::uint32_t pgn);
    void ResetIdentification();
    // Sends one frame from the node; 81 when it failed (logged).
    std::uint32_t SendPGN(std::uint32_t pgn, std::uint8_t destination, const std::array<std::uint8_t, 8>& data);
    void SetSender(Sender sender) { m_sender = std::move(sender); }
    void SetNode(std::uint8_t node) { m_node = node; }
    std::uint8_t Node() const { return m_node; }

    // One frame of a registered PGN: data holds its length bytes.
    void Receive(std::uint32_t pgn, std::uint8_t source, std::uint8_t receivingNode, const std::uint8_t* data,
                 std::uint32_t length);

    // The latest values, to be read under the task's lock.
    double WheelSpeed() const { return m_wheelSpeed; }  // km/h
    double WheelDistance() const { return m_wheelDistance; }  // m
    bool WheelReceived() const { return m_wheelReceived; }
    double GroundSpeed() const { return m_groundSpeed; }  // km/h
    double GroundDistance() const { return m_groundDistance; }  // m
    bool GroundReceived() const { return m_groundReceived; }
    double EngineSpeed() const { return m_engineSpeed; }  // rpm
    double FrontPTOSpeed() const { return m_frontPTO; }
    double RearPTOSpeed() const { return m_rearPTO; }
    bool FrontPTOReceived() const { return m_frontReceived; }
    bool RearPTOReceived() const { return m_rearReceived; }
    const VariableNumber& FuelRate() const { return m_fuelRate; }
    VariableNumber& AverageFuelRate() { return m_averageFuelRate; }
    std::uint8_t SlipResult() const { return m_slipResult; }
    void SetSlipResult(std::uint8_t slip) { m_slipResult = slip; }
    void ClearReceivedMarks();
    // True when no valve moves, the engine runs, the wheels stand and neither
    // PTO turns.
    bool IsIdle() const;
    // The controller code of a source address, "" while unknown.
    std::array<char, 4> ControllerCode(std::uint8_t address) const;

    PublishedValue groundRecord;
    PublishedValue wheelRecord;
    PublishedValue engineRecord;
    PublishedValue frontPTORecord;
    PublishedValue rearPTORecord;

private:
    struct Valve {
        std::uint32_t bit;
        std::uint8_t reported = 0;
        bool force = true;
        std::uint16_t pgn;
        std::uint8_t lastState = 15;
        std::uint8_t stateTwoRun = 0;
        std::uint8_t stateOneRun = 0;
    };
    struct Controller {
        std::uint8_t address;
        std::array<char, 4> code;
        bool requestToggle = false;
    };
    // What a frame asks for once the lock is released: switch reports, the
    // identification request, the other-sender publication.
    struct Effects {
        std::array<std::pair<std::uint32_t, bool>, kValves> reports{};
        std::size_t reportCount = 0;
        std::uint8_t requestTo = 0;
        bool request = false;
        bool otherGroundSender = false;

        void Report(std::uint32_t bit, bool on) { reports[reportCount++] = {bit, on}; }
    };
    class Frame;
    struct Handler {
        std::uint32_t pgn;
        void (PerformanceDataCAN::*handle)(const Frame& frame, Effects& effects);
    };
    static const Handler kHandlers[];

    void OnEngineSpeed(const Frame& frame, Effects& effects);
    void OnWheelSpeed(const Frame& frame, Effects& effects);
    void OnGroundSpeed(const Frame& frame, Effects& effects);
    void OnVehicleSpeed(const Frame& frame, Effects& effects);
    void OnFuelRate(const Frame& frame, Effects& effects);
    void OnRearPTO(const Frame& frame, Effects& effects);
    void OnFrontPTO(const Frame& frame, Effects& effects);
    void OnHitch(const Frame& frame, Effects& effects);
    void OnValve(const Frame& frame, Effects& effects);
    void OnIdentification(const Frame& frame, Effects& effects);
    void OnProprietary(const Frame& frame, Effects& effects);
    void OnImplementWorkState(const Frame& frame, Effects& effects);

    void PTOEngagement(const Frame& frame, SwitchState& state, std::uint32_t bit, Effects& effects);
    void Switch(SwitchState& state, std::uint8_t now, std::uint32_t bit, Effects& effects);
    // The code of a controller, or null; every second look-up of an unknown
    // one asks it for its code.
    const char* LookUpCode(std::uint8_t address, Effects& effects);
    bool IsOwnNode(std::uint8_t source, std::uint8_t receivingNode) const;

    PerformanceData& m_task;
    Sender m_sender;
    ISOReceiverHandle m_receiver = nullptr;
    std::uint32_t m_queue = 0;
    std::uint8_t m_node = kNoNode;

    double m_wheelSpeed = 0;
    double m_wheelDistance = 0;
    bool m_wheelReceived = false;
    double m_groundSpeed = 0;
    double m_groundDistance = 0;
    bool m_groundReceived = false;
    bool m_otherGroundSender = false;
    double m_engineSpeed = 0;
    double m_frontPTO = 0;
    double m_rearPTO = 0;
    bool m_frontReceived = false;
    bool m_rearReceived = false;
    VariableNumber m_fuelRate;
    VariableNumber m_averageFuelRate;
    std::uint8_t m_slipResult = 0;
    SwitchState m_hitch;
    SwitchState m_rearPTOState;
    SwitchState m_frontPTOState;
    SwitchState m_implementInWork;
    std::array<Valve, kValves> m_valves;
    bool m_proprietarySeen = false;
    std::array<Controller, kControllers> m_controllers;
};
