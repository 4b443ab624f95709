#pragma once

#include <climits>
#include <cstdint>

#include "BDC/BDC_ERID.hpp"

class IPCMessage;
class TurnPredictorTask;

// The machine's state on the guidance line as the last track data, steering
// status and spacing told it. The task owns one and hands it to both modes,
// so that the mode made current finds what the other kept current.
struct TPTrackState {
    bool trackDataValid = false;
    std::int32_t trackNumber = INT_MAX;
    // Millimetres from A along the A-to-B direction; on circle tracks the
    // angular position on the circle in degrees.
    double distanceAlongTrack = 0.0;
    double headingError = 0.0;
    // 0: heading within 90 degrees of A to B; 1: opposite.
    std::int32_t relativeDirection = 0;
    std::int32_t gear = 0;  // 0 forward, 1 reverse
    double crossTrackError = 0.0;
    double vehicleSpeed = 0.0;
    double trackSpacing = 0.0;
    bool steeringEngaged = false;
    // The task's tracking mode at its last choice of mode.
    std::int32_t trackingModeShared = 0;
};

// The turn predictor's mode without prediction: it keeps the shared track
// state current and nothing else. The prediction mode derives from it.
class TPModeBase {
public:
    static constexpr std::int32_t STEERING_ENGAGED = 4;

    TPModeBase(TurnPredictorTask& owner, TPTrackState& state) : m_owner(owner), m_state(state) {}
    virtual ~TPModeBase() = default;
    TPModeBase(const TPModeBase&) = delete;
    TPModeBase& operator=(const TPModeBase&) = delete;

    virtual void OnTaskInitialize() {}
    virtual void OnTaskStop() {}
    virtual void OnTaskQuit() {}
    virtual void ResetTurnPoints() {}
    virtual bool LoadContext() { return false; }
    virtual bool SaveContext() { return false; }
    virtual void HandleABLineTag(const BDC_ERID& tag);
    virtual void HandleABLineData(const IPCMessage& message);
    virtual void HandleCircleCenterSave(const IPCMessage& message);
    virtual void HandleRadiusOffset(double offset);
    virtual void HandleSteeringStatus(std::int32_t status);
    virtual void HandleTrackData(const IPCMessage& message);
    virtual void HandleTrackSpacing(double spacing);
    virtual void HandleInlineOffset() {}

    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }
    const BDC_ERID& GetABLineTag() const { return m_abLineTag; }
    const TPTrackState& State() const { return m_state; }

protected:
    TurnPredictorTask& m_owner;
    TPTrackState& m_state;
    BDC_ERID m_abLineTag;
    bool m_circleShifted = false;
    bool m_active = false;
};
