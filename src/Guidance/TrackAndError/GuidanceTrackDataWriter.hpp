/*
 * Fills the record that the reader base class holds. Most setters hand a member pointer and a
 * value to Set, which makes the null test in one place. Those that check a range answer whether
 * the value was taken; the others return nothing, so a producer cannot tell from them that a value
 * was dropped.
 */
#pragma once

#include "TrackAndError/GuidanceTrackDataReader.hpp"

// The producer's hold on the copy it fills; settings without an object are
// dropped.
class GuidanceTrackDataWriter : public GuidanceTrackDataReader {
public:
    explicit GuidanceTrackDataWriter(GuidanceTrackData* object) : GuidanceTrackDataReader(object) {}
    explicit GuidanceTrackDataWriter(const std::uint8_t* updateMessage) : GuidanceTrackDataReader(updateMessage) {}

    bool SetGear(std::uint32_t gear);
    bool SetPositionMode(std::uint32_t mode);
    bool SetDifferentialType(std::uint32_t type);
    void SetGPSFrequency(float hertz) { Set(&GuidanceTrackData::GPSFrequency, hertz); }
    void SetGPSCopied(std::uint8_t copied) { Set(&GuidanceTrackData::GPSCopied, copied); }
    // Can only raise the flag; it goes back to 0 when the record is reset for the next message.
    void SetTrackChanged() { Set(&GuidanceTrackData::TrackChanged, std::uint8_t{1}); }
    // Raised only, like the track change flag, so one call is enough for the life of the message.
    void SetSteerEnableReceived() { Set(&GuidanceTrackData::SteerEnableReceived, std::uint8_t{1}); }
    void SetSteerReady(std::uint8_t ready) { Set(&GuidanceTrackData::SteerReady, ready); }
    void SetCorrectionOK(std::uint8_t ok) { Set(&GuidanceTrackData::CorrectionOK, ok); }
    void SetGuidanceTrackDataValid(std::uint8_t valid) { Set(&GuidanceTrackData::GuidanceTrackDataValid, valid); }
    void SetVehicleSpeed(double speed) { Set(&GuidanceTrackData::VehicleSpeed, speed); }
    // Replaces the whole primary track, its tracking mode included, so call this before
    // SetTrackingMode.
    void SetPrimaryTrack(const TrackAndErrorData& track) { Set(&GuidanceTrackData::PrimaryTrack, track); }
    // Independent of the primary track: the alternate getters see only what is stored here.
    void SetAlternateTrack(const TrackAndErrorData& track) { Set(&GuidanceTrackData::AlternateTrack, track); }
    void SetTrackingMode(std::int32_t mode);
    void SetCenterTrackResumed(std::uint8_t resumed) { Set(&GuidanceTrackData::CenterTrackResumed, resumed); }
    void SetPosition(const GPSPosition& position);
    void SetBoundaryTurnMode(std::uint8_t on) { Set(&GuidanceTrackData::BoundaryTurnMode, on); }
    void SetExteriorBoundaryPresent(std::uint8_t present) { Set(&GuidanceTrackData::ExteriorBoundaryPresent, present); }
    void SetExteriorHeadlandPresent(std::uint8_t present) { Set(&GuidanceTrackData::ExteriorHeadlandPresent, present); }
    void SetBoundariesChanged(std::uint8_t changed) { Set(&GuidanceTrackData::BoundariesChanged, changed); }
    void SetSteeringCrossTrackError(double mm) { Set(&GuidanceTrackData::SteeringCrossTrackError, mm); }
    void SetSteeringHeadingError(double degrees) { Set(&GuidanceTrackData::SteeringHeadingError, degrees); }
    void SetSteeringCurvature(float curvature) { Set(&GuidanceTrackData::SteeringCurvature, curvature); }
    // Copies the record; a null source leaves the stored one alone.
    void SetCollisionRecord(const CollisionRecord* from);
    void SetTransitionRecords(const TransitionReport* from);
    void SetBoundaryTurnCount(std::uint32_t count) { Set(&GuidanceTrackData::BoundaryTurnCount, count); }
    void SetImplementOffset(float offset) { Set(&GuidanceTrackData::ImplementOffset, offset); }
    void SetImplementControlState(std::uint8_t state) { Set(&GuidanceTrackData::ImplementControlState, state); }
    void SetImplementControlIntegral(std::uint8_t on) { Set(&GuidanceTrackData::ImplementControlIntegral, on); }
    void SetImplementControlProportional(std::uint8_t on)
    {
        Set(&GuidanceTrackData::ImplementControlProportional, on);
    }
    void SetSteeringState(std::uint8_t state) { Set(&GuidanceTrackData::SteeringState, state); }
    void SetHeldHeading(float heading) { Set(&GuidanceTrackData::HeldHeading, heading); }

private:
    // The field type and the value type are deduced separately, so the value is converted by the
    // assignment and need not match exactly. The member pointers name private fields, which works
    // because the record makes this class a friend; a new plain field needs only a one-line
    // setter.
    template <typename F, typename V>
    void Set(F GuidanceTrackData::*field, const V& value)
    {
        if (m_record != nullptr)
            m_record->*field = value;
    }
};
