/*
 * Reads one track data record. Every getter goes through Get(), which picks the held record or a
 * shared reset one, so no getter has to test for null itself. Track values are asked of the
 * PrimaryTrack or AlternateTrack member; a track getter without Alternate in its name reads the
 * primary one. The writer derives from this class and works on the same m_record, so it reads back
 * what it has just set.
 */
#pragma once

#include <cstdint>

#include "IPC/IPCDataObjectAccessor.hpp"
#include "TrackAndError/GuidanceTrackData.hpp"

// A scoped, locked view of one published track data copy. Built on a null
// object (or a message without one) every getter answers the reset value.
class GuidanceTrackDataReader : public IPCDataObjectAccessor {
public:
    // Keeps the pointer, not a copy: a change made to the record afterwards shows in the getters.
    explicit GuidanceTrackDataReader(GuidanceTrackData* object);
    explicit GuidanceTrackDataReader(const std::uint8_t* updateMessage);
    // Only drops the pointer, before the base destructor runs; the record is not deleted here.
    ~GuidanceTrackDataReader() override { m_record = nullptr; }

    std::uint32_t GetGear() const { return Get().Gear; }
    // Reads the same field as GetGear, so SetGear changes both answers; the writer lets only 0 and
    // 1 in.
    std::uint32_t GetDirectionOfTravel() const { return Get().Gear; }
    // From 1 to 3 as the writer allows; without a record the answer is 1, not 0.
    std::uint32_t GetPositionMode() const { return Get().PositionMode; }
    std::uint32_t GetDifferentialType() const { return Get().DifferentialType; }
    float GetGPSFrequency() const { return Get().GPSFrequency; }
    // Answers 1 after a reset, unlike the other one-byte flags, which go back to 0.
    std::uint8_t GetGPSCopied() const { return Get().GPSCopied; }
    std::uint8_t GetTrackChanged() const { return Get().TrackChanged; }
    std::uint8_t GetSteerReady() const { return Get().SteerReady; }
    std::uint8_t GetCorrectionOK() const { return Get().CorrectionOK; }
    std::uint8_t GetSteerEnableReceived() const { return Get().SteerEnableReceived; }
    std::uint8_t GetGuidanceTrackDataValid() const { return Get().GuidanceTrackDataValid; }
    double GetVehicleSpeed() const { return Get().VehicleSpeed; }
    bool IsLineValid() const { return Get().PrimaryTrack.IsLineValid(); }
    double GetCrossTrackError() const { return Get().PrimaryTrack.GetCrossTrackError(); }
    double GetAlternateCrossTrackError() const { return Get().AlternateTrack.GetCrossTrackError(); }
    // The sign is worked out at the time of the call from the gear now in the record, not from the
    // gear at the time the track was stored. A gear set after SetPrimaryTrack therefore still
    // counts.
    double GetSignedCrossTrackError() const { return Get().PrimaryTrack.GetSignedCrossTrackError(Gear()); }
    double GetAlternateSignedCrossTrackError() const
    {
        return Get().AlternateTrack.GetSignedCrossTrackError(Gear());
    }
    double GetHeadingError() const { return Get().PrimaryTrack.GetHeadingError(); }
    double GetAlternateHeadingError() const { return Get().AlternateTrack.GetHeadingError(); }
    float GetCurvature() const { return Get().PrimaryTrack.GetCurvature(); }
    float GetAlternateCurvature() const { return Get().AlternateTrack.GetCurvature(); }
    std::uint8_t GetCurvatureValid() const { return Get().PrimaryTrack.GetCurvatureValid(); }
    std::uint8_t GetAlternateCurvatureValid() const { return Get().AlternateTrack.GetCurvatureValid(); }
    std::uint8_t GetOnLine() const { return Get().PrimaryTrack.GetOnLine(); }
    std::uint8_t GetAlternateOnLine() const { return Get().AlternateTrack.GetOnLine(); }
    void GetTrackPoint(GPSPosition& out) const { Get().PrimaryTrack.GetTrackPoint(out); }
    void GetAlternateTrackPoint(GPSPosition& out) const { Get().AlternateTrack.GetTrackPoint(out); }
    std::int32_t GetTrackNumber() const { return Get().PrimaryTrack.GetTrackNumber(); }
    std::int32_t GetAlternateTrackNumber() const { return Get().AlternateTrack.GetTrackNumber(); }
    double GetAlongTrackDistance() const { return Get().PrimaryTrack.GetAlongTrackDistance(); }
    double GetNorthOffset() const { return Get().PrimaryTrack.GetNorthOffset(); }
    double GetEastOffset() const { return Get().PrimaryTrack.GetEastOffset(); }
    std::int32_t GetReverse() const { return Get().PrimaryTrack.GetReverse(); }
    std::int32_t GetTrackingMode() const { return Get().PrimaryTrack.GetTrackingMode(); }
    std::int32_t GetAlternateTrackingMode() const { return Get().AlternateTrack.GetTrackingMode(); }
    // Returned by value, so the caller may keep it after the reader is gone.
    GPSPosition GetPosition() const { return Get().Position; }
    std::uint8_t GetCenterTrackResumed() const { return Get().CenterTrackResumed; }
    std::uint8_t GetBoundaryTurnMode() const { return Get().BoundaryTurnMode; }
    std::uint8_t GetExteriorBoundaryPresent() const { return Get().ExteriorBoundaryPresent; }
    std::uint8_t GetExteriorHeadlandPresent() const { return Get().ExteriorHeadlandPresent; }
    std::uint8_t GetBoundariesChanged() const { return Get().BoundariesChanged; }
    double GetSteeringCrossTrackError() const { return Get().SteeringCrossTrackError; }
    double GetSteeringHeadingError() const { return Get().SteeringHeadingError; }
    float GetSteeringCurvature() const { return Get().SteeringCurvature; }
    // Copies into the caller's record and returns that same record, so the call can be used inside
    // an expression.
    CollisionRecord& GetCollisionRecord(CollisionRecord& out) const;
    // The parameter is a reference to an array of exactly two reports; a pointer or an array of
    // another length does not compile.
    TransitionRecords& GetTransitionRecords(TransitionRecords& out) const;
    std::uint32_t GetBoundaryTurnCount() const { return Get().BoundaryTurnCount; }
    float GetImplementOffset() const { return Get().ImplementOffset; }
    std::uint8_t GetImplementControlState() const { return Get().ImplementControlState; }
    std::uint8_t GetImplementControlProportional() const { return Get().ImplementControlProportional; }
    std::uint8_t GetImplementControlIntegral() const { return Get().ImplementControlIntegral; }
    std::uint8_t GetSteeringState() const { return Get().SteeringState; }
    float GetHeldHeading() const { return Get().HeldHeading; }

protected:
    // The reference points into the held record or the reset one, so derived classes should use it
    // at once and not store it past the reader's life.
    const GuidanceTrackData& Get() const;
    // The signed error calls are given the gear as a signed number; 0 and 1, the values SetGear
    // accepts, convert unchanged.
    std::int32_t Gear() const { return static_cast<std::int32_t>(Get().Gear); }

    // Null when there is no object or it has another type. Not const, because the writer stores
    // through this same pointer.
    GuidanceTrackData* m_record = nullptr;
};
