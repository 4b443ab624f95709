#pragma once

#include <cstdint>

#include "GuidanceData/ABLineMaster.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"

// Scoped read access to an AB line master: locks it from construction to
// destruction. Built on a master, or on a received MT_AB_LINE_DATA message
// (the master's address at byte 24). Without a master every query answers as
// for an empty line.
class ABLineMasterReader : public IPCDataObjectAccessor {
public:
    explicit ABLineMasterReader(ABLineMaster* master);
    explicit ABLineMasterReader(const std::uint8_t* message);

    bool HasMaster() const { return m_master != nullptr; }
    const ABLineMaster* GetMaster() const { return m_master; }

    bool IsLineValid() const;
    bool IsChanged() const;
    bool HasMethod() const;
    // Heading methods need only the A point; the others need both points.
    bool IsComplete() const;
    std::uint32_t GetMethod() const;
    GPSPosition GetAPoint() const;
    GPSPosition GetBPoint() const;
    double GetALatitude() const;
    double GetALongitude() const;
    double GetBLatitude() const;
    double GetBLongitude() const;
    float GetHeading() const;
    double GetNorthShift() const;
    double GetEastShift() const;
    double GetTotalShift() const;
    // Same method, coordinates, heading and shifts, compared exactly. The
    // caller holds a reader on other.
    bool IsEqual(const ABLineMaster& other) const;
    bool IsDifferent(const ABLineMaster& other) const { return !IsEqual(other); }
    // The line moved by the stored shifts: 1, or 0 without an out line or a
    // valid line (or when the A point cannot be moved).
    int GetShiftedLine(ABLine* out) const;

protected:
    const ABLine& Line() const;

    ABLineMaster* m_master;
};
