#pragma once

#include <cstdint>

#include "CurvedTrack/CurvatureClass.hpp"
#include "CurvedTrack/CurvedTrackLineSegment.hpp"
#include "CurvedTrack/SegmentListMessage.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "TrackAndError/ImplementOffset.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackAndError/TrackingModeTask.hpp"

class CurveTrackSegmentContainer;
class CurvedTrackOrigin;

// What implement guidance needs of the task that runs it: the guidance
// positions of the last fix, whether an implement receiver delivers, and the
// curved mode's local frame and predicted-segment list. A task without a
// curved track answers null for the frame.
class ImplementGuidanceParent {
public:
    virtual bool GetGuidancePosition(GPSPosition& out, bool preferMachine) const = 0;
    virtual bool IsImplementReceiverAvailable() const = 0;
    virtual int SetCurvedPredictedSegments(const SegmentListMessage& segments) = 0;
    virtual const GPSPosition* GetCurvedReferencePosition() const = 0;
    virtual const CurvedTrackOrigin* GetCurvedTrackOrigin() const = 0;

protected:
    ~ImplementGuidanceParent() = default;
};

// Guides a towed implement beside the machine's own guidance: estimates where
// the implement is, computes its own track and error (the alternate track)
// against the machine's line and runs the implement's steering control law.
// Its outputs stand in for the machine's steering values while the operator
// has it engaged. On straight lines the implement keeps the machine's track;
// on curves there is no curved path to follow, so the curved step fails on
// every fix. Runs on the track-and-error thread; logs go to "T&E Periodic"
// and, for the curve work, "ImpGuid".
class ImplementGuidanceTask : public TrackingModeTask {
public:
    static constexpr std::uint32_t STATE_ENGAGED = 1;
    // How the outputs are made: the alternate track's own values, or those
    // with the steering controller's correction.
    static constexpr std::uint32_t MODE_ALTERNATE = 1;
    static constexpr std::uint32_t MODE_CONTROLLED = 2;
    // The steering controller's output limits, mm (30 ft).
    static constexpr double CONTROL_LIMIT = 9144.0;

    ImplementGuidanceTask();
    ~ImplementGuidanceTask() override;

    void SetOwner(ImplementGuidanceParent* owner) { m_owner = owner; }

    void Exit() override;
    bool Navigate(const GPSPosition& fix) override;

    // The setting messages of the business logic and the machine setup, by
    // type: false for a type that is not one of them. Values that are not
    // finite are logged and change nothing.
    bool ApplySettingMessage(const std::uint8_t* message);

    void SetImplementGuidanceState(std::uint32_t state) { m_state = state; }
    void SetImplementGuidanceMode(std::uint32_t mode) { m_mode = mode; }
    void SetTrackingMode(std::uint32_t mode) { m_trackingMode = mode; }
    void SetMachineConnectionType(std::uint32_t type) { m_machineConnectionType = static_cast<std::int32_t>(type); }
    std::int32_t GetMachineConnectionType() const { return m_machineConnectionType; }
    void SetPaths(PathBase* current, PathBase* implement);
    PathBase* GetImplementPath() const { return m_implementPath; }

    // The implement's position for this fix from the machine's guidance
    // position, its heading and the speed (mm/s).
    bool UpdateImplementPosition(double speed, GPSPosition& out);
    // Moves an implement receiver's position to the implement's control point.
    bool ComputeImplementFromReceiver(const GPSPosition& machine, GPSPosition& receiver);
    // On straight lines the implement follows the machine's line and track.
    void PrepareStraightTrack();
    bool UpdateAlternateSegments() { return true; }

    // The curved mode's calls.
    void ResetAlternateHistory(bool changed) { m_segmentsChanged = changed; }
    void GetImplementLocalOffsets(double& north, double& east);
    bool GetAlternatePredictedSegments(SegmentListMessage& out) const;
    // The segments the implement runs on while the machine drives targets.
    void ConvertToImplementPath(const CurveTrackSegmentContainer& targets, CurveTrackSegmentContainer& out);

    double GetLateralError() const { return m_lateralError; }
    double GetHeadingError() const { return m_headingError; }
    float GetCurvature() const { return m_curvature; }
    float GetControlOutput() const { return m_offset.GetIntegratorValue(); }
    int GetControlState() const { return m_offset.GetControllerState(); }
    std::uint8_t GetProportionalActive() const { return m_offset.GetProportionalGain(); }
    std::uint8_t GetIntegralActive() const { return m_offset.GetIntegralGain(); }

    TrackAndErrorData& GetAlternateCalculation() { return m_alternate; }
    const TrackAndErrorData& GetAlternateCalculation() const { return m_alternate; }
    ImplementOffset& GetImplementOffset() { return m_offset; }
    const GPSPosition& GetImplementPosition() const { return m_implementPosition; }
    std::uint32_t GetImplementGuidanceState() const { return m_state; }
    std::uint32_t GetImplementGuidanceMode() const { return m_mode; }
    bool GetSlopeCompensationState() const { return m_slopeCompensationOn; }
    bool GetSteerLimitationState() const { return m_steerLimitationOn; }
    double GetSteerLimitationValue() const { return m_steerLimitationValue; }
    bool AreSegmentsChanged() const { return m_segmentsChanged; }
    double GetLocalNorth() const { return m_localNorth; }
    double GetLocalEast() const { return m_localEast; }

private:
    struct Setting {
        std::uint32_t type;
        void (ImplementGuidanceTask::*apply)(const std::uint8_t* message);
    };
    static const Setting kSettings[];

    void TakeState(const std::uint8_t* m);
    void TakeMode(const std::uint8_t* m);
    void TakeConnectionType(const std::uint8_t* m);
    void SetMachineOffsets(const std::uint8_t* m);
    void SetImplementOffsets(const std::uint8_t* m);
    void SetImplementReceiverOffsets(const std::uint8_t* m);
    void SetYawRate(const std::uint8_t* m);
    void SetProportionalGain(const std::uint8_t* m);
    void SetIntegralGain(const std::uint8_t* m);
    void SetSlopeCompensationState(const std::uint8_t* m);
    void SetSlopeCompensationValue(const std::uint8_t* m);
    void SetSteerLimitationState(const std::uint8_t* m);
    void SetSteerLimitationValue(const std::uint8_t* m);

    bool DetermineStraightTrack();
    bool CheckStraightTrack();
    void ComputeControlData(double lowerLimit, double upperLimit);
    bool DetermineCurvedTrack();
    bool GetLocalOffsets(double& east, double& north, const GPSPosition& position) const;
    void ClearPredictedAlternateSegments();
    bool SetAlternateLineFromSegment();

    ImplementGuidanceParent* m_owner = nullptr;
    double m_localNorth = 0.0;
    double m_localEast = 0.0;
    std::uint32_t m_state = 0;
    bool m_segmentsChanged = false;
    std::uint32_t m_mode = 0;
    CurvedTrackLineSegment m_currentAlternateSegment;
    double m_lateralError = 0.0;
    double m_headingError = 0.0;
    float m_curvature = 0.0f;
    bool m_slopeCompensationOn = false;
    bool m_steerLimitationOn = false;
    CurvatureClass m_curvatureEstimator;
    SegmentListMessage m_predictedSegments;
    TrackAndErrorData m_alternate;
    ImplementOffset m_offset;
    std::int32_t m_machineConnectionType = -1;
    PathBase* m_implementPath = nullptr;
    GPSPosition m_implementPosition{GPSPosition::UNITS_MILLIMETRES};
    std::uint32_t m_trackingMode = 7;
    double m_steerLimitationValue = 0.0;
    float m_lastHeading = 0.0f;
    double m_lastLength = 0.0;
};
