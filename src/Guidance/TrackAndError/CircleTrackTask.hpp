#pragma once

#include <cstddef>
#include <cstdint>

#include "GuidanceData/CircleMaster.hpp"
#include "IPC/IPCMessage.hpp"
#include "TrackAndError/CircleTrackDefinition.hpp"
#include "TrackAndError/TrackingModeTask.hpp"

// MT_CIRCLE_CENTER_SAVE: the circle as the map and the turn predictor keep it.
struct CircleCenterSaveMessage {
    IPCMessageHeader Header;
    std::uint32_t Padding1;
    double CenterLatitude;
    double CenterLongitude;
    double RadiusOffset;
    float RadialHeading;
    std::uint32_t Padding2;
};
static_assert(sizeof(CircleCenterSaveMessage) == 56);
static_assert(offsetof(CircleCenterSaveMessage, Padding1) == 20);
static_assert(offsetof(CircleCenterSaveMessage, CenterLatitude) == 24);
static_assert(offsetof(CircleCenterSaveMessage, CenterLongitude) == 32);
static_assert(offsetof(CircleCenterSaveMessage, RadiusOffset) == 40);
static_assert(offsetof(CircleCenterSaveMessage, RadialHeading) == 48);
static_assert(offsetof(CircleCenterSaveMessage, Padding2) == 52);

// Mode 5: concentric rings one track spacing apart around a centre, received
// from the business logic or defined by driving part of the circle. Each fix
// the circle becomes a line through the centre along the tangent at the
// vehicle, so the shared calculation finds the ring and the error as for a
// straight line; the ring's curvature goes with it. The radius offset moves
// every ring and is kept within half a spacing. Logs go to "T&E CircleTrack".
class CircleTrackTask : public TrackingModeTask {
public:
    static constexpr std::uint32_t CLIENT_MAP_SUPPORT = 1;
    static constexpr std::uint32_t CLIENT_TURN_PREDICTOR = 2;
    // What the circle mode reports after every change of its circle.
    static constexpr std::int32_t SAVE_STATUS_CHANGED = 2;

    CircleTrackTask();

    bool SetTrackSpacing(double spacing) override;
    bool ShiftToCenter() override;
    bool ShiftTrack(double shift) override;
    bool Navigate(const GPSPosition& fix) override;
    std::uint8_t GetSteeringCapability() override { return SteeringCapability; }
    void SetCircleCenter(CircleMaster* master) override;
    void SetCircleDefinitionInProgress(std::uint8_t inProgress) override;
    bool DetermineTrack() override;
    bool CheckTrack() override;

    // Brings the master's radius offset into [-spacing/2, +spacing/2]. Without
    // a positive spacing, or for an offset that is not finite, the offset
    // stays as it is: there is nothing to bring it into.
    void ValidateRadiusOffset(double spacing);
    // The tangent heading at the position, clockwise around the centre.
    float CalculateCircleHeading(const GPSPosition& position);
    void SetCircleLine(float heading);
    // Degrees of heading change per metre along the current ring; 0 on a ring
    // of radius 0.
    float GetCircleCurvature();

    void SendCircleSaveStatus(std::int32_t status);
    void SendNewCircleData();
    void SendCircleCenterSave(std::uint32_t client);
    void SendFloat64Message(std::uint32_t client, std::uint32_t type, double value);

    CircleMaster& GetCircleMaster() { return m_master; }
    const CircleTrackDefinition& GetDefinition() const { return m_definition; }

private:
    bool HasCircle();
    void SendRadiusOffset();

    CircleTrackDefinition m_definition;
    CircleMaster m_master;
    bool m_stopReadySent = false;
};
