#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "OSWrapper/TaskDB.hpp"
#include "PerformanceData/PerformanceDataCAN.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class CCDServBase;
class PerformanceData;

// The CCD side of the performance data task, on tractors that carry the CCD
// bus: wheel and radar speed, engine and PTO speeds, fuel, the tractor's
// identity, the PTO, hitch and valve switches and the answers of the
// tractor's own calibrations, decoded on a receive task of its own from the
// message ids it registered at the CCD service.
//
// Two-byte values are most significant byte first. A message with a known id
// but a length its table does not accept is ignored.
//
// The latest values are shared with the task's thread under the task's lock;
// Handle runs on the receive task's thread (and on a test's).
class PerformanceDataCCD {
public:
    static constexpr std::uint32_t kReceiveTaskId = 2100;
    static constexpr std::uint32_t kQueueDepth = 10;
    static constexpr std::uint32_t kMessageSize = 30;
    static constexpr std::uint32_t kServicePollMs = 1000;
    static constexpr std::size_t kValves = 5;
    static constexpr std::uint8_t kCalibration = 182;

    PerformanceDataCCD(PerformanceData& task, CCDServBase& service);
    virtual ~PerformanceDataCCD();
    PerformanceDataCCD(const PerformanceDataCCD&) = delete;
    PerformanceDataCCD& operator=(const PerformanceDataCCD&) = delete;

    // The fuel rates' units, at 0.
    void SetUpValues();
    // Spawns the receive task; WaitForQueue returns once it has made its
    // queue (false when it was stopped first).
    bool SpawnReceiveTask();
    bool WaitForQueue();
    // Ends the receive task and waits for it.
    void StopReceiveTask();

    void RegisterMessage(std::uint8_t id);
    void UnregisterMessage(std::uint8_t id);
    void Transmit(const std::uint8_t* bytes, std::uint32_t length);

    // One message from the bus: byte 0 is its id.
    void Handle(const std::uint8_t* message, std::uint32_t length);

    // The latest values, to be read under the task's lock.
    double WheelSpeed() const { return m_wheelSpeed; }  // km/h
    double RadarSpeed() const { return m_radarSpeed; }  // km/h
    bool WheelReceived() const { return m_wheelReceived; }
    bool RadarReceived() const { return m_radarReceived; }
    double EngineSpeed() const { return m_engineSpeed; }  // rpm
    double FrontPTOSpeed() const { return m_frontPTO; }
    double RearPTOSpeed() const { return m_rearPTO; }
    bool FrontPTOReceived() const { return m_frontReceived; }
    bool RearPTOReceived() const { return m_rearReceived; }
    std::uint32_t Identity() const { return m_identity; }
    const VariableNumber& FuelRate() const { return m_fuelRate; }
    VariableNumber& AverageFuelRate() { return m_averageFuelRate; }
    std::uint8_t SlipResult() const { return m_slipResult; }
    void SetSlipResult(std::uint8_t slip) { m_slipResult = slip; }
    void ClearReceivedMarks();
    // True when no valve flows, the engine runs, the wheels stand and neither
    // PTO turns.
    bool IsIdle() const;
    // A valve's direction as the messages left it (valves 1 to 5).
    struct Direction {
        std::uint8_t positive;
        std::uint8_t negative;
    };
    Direction ValveDirection(std::size_t valve) const;
    std::uint8_t RegistrationCount(std::uint8_t id) const { return m_registrations[id]; }

    PublishedValue radarRecord;
    PublishedValue wheelRecord;
    PublishedValue engineRecord;
    PublishedValue frontPTORecord;
    PublishedValue rearPTORecord;

private:
    struct Valve {
        std::uint32_t bit;
        std::uint8_t lever = 0;
        std::uint8_t flow = 0;
        std::uint8_t reported = 0;
        bool force = true;
        std::uint8_t positive = 0;
        std::uint8_t negative = 0;
    };
    // What a message asks for once the lock is released.
    struct Effects {
        std::array<std::pair<std::uint32_t, bool>, 4> reports{};
        std::size_t reportCount = 0;
        bool radarFirstValid = false;
        bool calibrationAnswer = false;
        std::uint8_t answer = 0;

        void Report(std::uint32_t bit, bool on) { reports[reportCount++] = {bit, on}; }
    };
    struct Handler {
        std::uint8_t id;
        std::uint8_t shortest;
        std::uint8_t longest;
        void (PerformanceDataCCD::*handle)(const std::uint8_t* m, std::uint32_t n, Effects& effects);
    };
    static const Handler kHandlers[];

    void OnValveLever(const std::uint8_t* m, std::uint32_t n, Effects& effects);
    void OnPTOStates(const std::uint8_t* m, std::uint32_t n, Effects& effects);
    void OnWheelSpeed(const std::uint8_t* m, std::uint32_t n, Effects& effects);
    void OnIdentity(const std::uint8_t* m, std::uint32_t n, Effects& effects);
    void OnHitch(const std::uint8_t* m, std::uint32_t n, Effects& effects);
    void OnFrontPTO(const std::uint8_t* m, std::uint32_t n, Effects& effects);
    void OnValveDirections(const std::uint8_t* m, std::uint32_t n, Effects& effects);
    void OnRadarSpeed(const std::uint8_t* m, std::uint32_t n, Effects& effects);
    void OnFuel(const std::uint8_t* m, std::uint32_t n, Effects& effects);
    void OnRearPTO(const std::uint8_t* m, std::uint32_t n, Effects& effects);
    void OnEngineSpeed(const std::uint8_t* m, std::uint32_t n, Effects& effects);
    void OnValveDirection(const std::uint8_t* m, std::uint32_t n, Effects& effects);
    void OnCalibrationAnswer(const std::uint8_t* m, std::uint32_t n, Effects& effects);
    void OnValveFlow(const std::uint8_t* m, std::uint32_t n, Effects& effects);

    // Three direction bits of one valve, in the order positive, negative,
    // neither; a later one wins.
    void Directions(Valve& valve, std::uint8_t byte, std::uint8_t first, std::uint8_t second, std::uint8_t third);

    static void ReceiveTask(void* self);
    void ReceiveLoop();

    PerformanceData& m_task;
    CCDServBase& m_service;
    std::array<std::uint8_t, 256> m_registrations{};

    // The receive task and its queue.
    ThreadHandle m_thread = nullptr;
    std::atomic<bool> m_running{true};
    std::mutex m_queueLock;
    std::condition_variable m_queueChanged;
    std::uint32_t m_queue = 0;  // under m_queueLock until the task made it

    double m_wheelSpeed = 0;
    double m_radarSpeed = 0;
    bool m_wheelReceived = false;
    bool m_radarReceived = false;
    double m_engineSpeed = 0;
    double m_frontPTO = 0;
    double m_rearPTO = 0;
    bool m_frontReceived = false;
    bool m_rearReceived = false;
    std::uint32_t m_identity = 0;
    VariableNumber m_fuelRate;
    VariableNumber m_averageFuelRate;
    std::uint8_t m_slipResult = 0;
    SwitchState m_hitch;
    SwitchState m_rearPTOState;
    SwitchState m_frontPTOState;
    std::array<Valve, kValves> m_valves;
    bool m_directionFormatSeen = false;
};
