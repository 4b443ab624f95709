/*
 * Puts a track data record back to its defaults, both when it is built and before each new
 * message.
 */
#include "TrackAndError/GuidanceTrackData.hpp"

void GuidanceTrackData::Reset()
{
    // Named with its class because the override of PrepareUpdateMessage calls Reset; a virtual
    // call here would never return.
    IPCCommonDataObject::PrepareUpdateMessage();
    Gear = 0;
    // The modes a writer accepts start at 1, so the default is 1 and not 0.
    PositionMode = 1;
    DifferentialType = 0;
    GPSFrequency = 0.0f;
    GPSCopied = 1;
    TrackChanged = SteerReady = CorrectionOK = SteerEnableReceived = GuidanceTrackDataValid = 0;
    VehicleSpeed = 0.0;
    PrimaryTrack = TrackAndErrorData();
    CenterTrackResumed = 0;
    BoundaryTurnMode = ExteriorBoundaryPresent = ExteriorHeadlandPresent = BoundariesChanged = 0;
    SteeringCrossTrackError = 0.0;
    SteeringHeadingError = 0.0;
    SteeringCurvature = 0.0f;
    AlternateTrack = TrackAndErrorData();
    Collision = CollisionRecord{};
    Transitions[0] = Transitions[1] = TransitionReport{};
    BoundaryTurnCount = 0;
    ImplementOffset = 0.0f;
    ImplementControlState = ImplementControlIntegral = ImplementControlProportional = 0;
    SteeringState = 0;
    HeldHeading = 0.0f;
}
