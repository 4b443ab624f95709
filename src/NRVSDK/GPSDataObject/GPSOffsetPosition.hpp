#pragma once

#include "GPSDataObject/GPSPosition.hpp"

#include <cstdint>

// A point rigidly offset from a GPS antenna (a section centre, a recording
// point beside the machine, a guidance point ahead of the receiver), updated
// from every fix. The offsets are in the frame of the direction of travel;
// the heading that orients them is the fix's own or, for a trailing point,
// the bearing from the point's previous centre-line position to the new fix.
class GPSOffsetPosition {
public:
    // Direction codes of the offset setters.
    static constexpr std::uint32_t OFFSET_NEGATIVE = 0;
    static constexpr std::uint32_t OFFSET_NONE = 1;
    static constexpr std::uint32_t OFFSET_POSITIVE = 2;
    static constexpr std::uint32_t HEADING_FROM_FIX = 0;
    static constexpr std::uint32_t HEADING_FROM_TRACK = 1;

    GPSOffsetPosition() = default;
    GPSOffsetPosition(std::uint16_t id, float lateral, std::uint32_t lateralCode, float foreAft,
                      std::uint32_t foreAftCode, std::uint32_t headingSource, std::uint32_t reverse,
                      float forwardShift);
    GPSOffsetPosition(const GPSOffsetPosition&) = default;
    GPSOffsetPosition& operator=(const GPSOffsetPosition&) = default;

    void SetLateralOffset(float value, std::uint32_t code);
    // Code 0 puts the point ahead of the fix, 2 behind.
    void SetForeAftOffset(float value, std::uint32_t code);
    void SetHeadingSource(std::uint32_t source);
    void SetReverse(std::uint32_t reverse);
    void SetForwardShift(float shift) { m_forwardShift = shift; }
    void SetPendingId(std::uint16_t id);

    bool Update(const GPSPosition& fix);
    bool UpdateFromValues(double longitude, double latitude, float heading);

    bool GetLongitude(double& value) const { return m_offsetPoint.GetLongitude(value); }
    bool GetLatitude(double& value) const { return m_offsetPoint.GetLatitude(value); }
    bool GetHeading(float& value) const { return m_offsetPoint.GetHeading(value); }
    const GPSPosition& GetOffsetPoint() const { return m_offsetPoint; }
    const GPSPosition& GetCentreLinePoint() const { return m_centreLine; }
    std::uint16_t GetId() const { return m_id; }
    std::uint16_t GetPendingId() const { return m_pendingId; }
    bool IsValid() const { return m_valid; }
    bool IsInitialised() const { return m_initialised; }

    // Coordinates out of range start the point afresh.
    bool UpdateFromFix(double longitude, double latitude, float heading, double perDegreeLongitude,
                       double perDegreeLatitude);

    static double HeadingToAngle(float heading);
    static float AngleToHeading(double angle);

private:
    void StoreFix(double longitude, double latitude, float heading);
    void ApplyOffsets(double theta, double perDegreeLongitude, double perDegreeLatitude);

    GPSPosition m_offsetPoint;
    std::uint16_t m_id = 0;
    std::uint16_t m_pendingId = 0xFFFF;
    float m_lateral = 0.0f;
    float m_foreAft = 0.0f;
    std::uint32_t m_headingSource = HEADING_FROM_FIX;
    std::uint32_t m_reverse = 0;
    float m_forwardShift = 0.0f;
    bool m_valid = false;
    bool m_initialised = false;
    GPSPosition m_centreLine;
};
