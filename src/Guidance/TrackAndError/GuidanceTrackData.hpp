#pragma once

#include <cstdint>

#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCCommonDataObject.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"

// Where the machine's path meets the boundary, as collision detection found it.
struct CollisionRecord {
    double collisionDistance = 0.0;
    std::uint8_t collisionFound = 0;
    double turnEndDistance = 0.0;
    std::uint8_t turnExists = 0;
    std::uint8_t insideField = 0;
    std::uint8_t computed = 0;
};

// The boundary transitions ahead of and behind the machine.
struct TransitionReport {
    std::uint32_t futureTransition = 0;
    double futureDistance = 0.0;
    std::uint32_t pastTransition = 0;
    double pastDistance = 0.0;
    std::uint8_t pastValid = 0;
    std::uint8_t futureValid = 0;
};

// [0] headlands, [1] passable interior boundaries.
using TransitionRecords = TransitionReport[2];

// One record per processed fix: the track and error of the current mode and
// of implement guidance, the steering inputs and the GPS and headland state,
// for every guidance task that follows the machine.
class GuidanceTrackData : public IPCCommonDataObject {
public:
    GuidanceTrackData() { Reset(); }
    explicit GuidanceTrackData(IPCDataObjectManager* owner) : IPCCommonDataObject(owner) { Reset(); }

    // Everything to its default but the position, which carries over.
    void Reset();
    void PrepareUpdateMessage() override { Reset(); }
    std::uint32_t GetMessageType() const override { return MT_GUIDANCE_TRACK_DATA; }
    std::uint32_t GetObjectSize() const override { return sizeof(GuidanceTrackData); }
    std::uint32_t GetUpdateSize() const override { return sizeof(IPCDataObjectUpdateMessage); }

private:
    friend class GuidanceTrackDataReader;
    friend class GuidanceTrackDataWriter;

    std::uint32_t Gear = 0;
    std::uint32_t PositionMode = 1;
    std::uint32_t DifferentialType = 0;
    float GPSFrequency = 0.0f;
    std::uint8_t GPSCopied = 1;
    std::uint8_t TrackChanged = 0;
    std::uint8_t SteerReady = 0;
    std::uint8_t CorrectionOK = 0;
    std::uint8_t SteerEnableReceived = 0;
    std::uint8_t GuidanceTrackDataValid = 0;
    double VehicleSpeed = 0.0;
    TrackAndErrorData PrimaryTrack;
    std::uint8_t CenterTrackResumed = 0;
    GPSPosition Position{GPSPosition::UNITS_CENTIMETRES};
    std::uint8_t BoundaryTurnMode = 0;
    std::uint8_t ExteriorBoundaryPresent = 0;
    std::uint8_t ExteriorHeadlandPresent = 0;
    std::uint8_t BoundariesChanged = 0;
    double SteeringCrossTrackError = 0.0;
    double SteeringHeadingError = 0.0;
    float SteeringCurvature = 0.0f;
    TrackAndErrorData AlternateTrack;
    CollisionRecord Collision;
    TransitionRecords Transitions;
    std::uint32_t BoundaryTurnCount = 0;
    float ImplementOffset = 0.0f;
    std::uint8_t ImplementControlState = 0;
    std::uint8_t ImplementControlIntegral = 0;
    std::uint8_t ImplementControlProportional = 0;
    std::uint8_t SteeringState = 0;
    float HeldHeading = 0.0f;
};
