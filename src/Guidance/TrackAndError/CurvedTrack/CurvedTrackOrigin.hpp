#pragma once

#include "GPSDataObject/GPSPosition.hpp"

// The local frame of a curved track: a geographic reference (millimetres) and
// the north and east offsets by which track shifts have moved the origin.
class CurvedTrackOrigin {
public:
    CurvedTrackOrigin() : m_reference(GPSPosition::UNITS_MILLIMETRES) {}
    virtual ~CurvedTrackOrigin() = default;

    void Reset();
    void ClearOffsets();
    void SetNorthOffset(double north) { m_northOffset = north; }
    void SetEastOffset(double east) { m_eastOffset = east; }
    double GetNorthOffset() const { return m_northOffset; }
    double GetEastOffset() const { return m_eastOffset; }
    void SetReference(const GPSPosition& reference) { m_reference = reference; }
    GPSPosition GetReference() const { return m_reference; }

    // Moves the origin distance to the right of the heading (compass degrees),
    // then writes where it now lies.
    bool ShiftSideways(double distance, GPSPosition& out, float heading);
    // The shifted origin as a position; false (out untouched) without a
    // reference.
    bool ToGeographic(GPSPosition& out) const;

private:
    double m_northOffset = 0.0;
    double m_eastOffset = 0.0;
    GPSPosition m_reference;
};
