#pragma once

#include <cstdint>

#include "GuidanceData/ABLineMasterReader.hpp"

// Scoped write access to an AB line master. Results are AB line save statuses
// (ABLINE_SAVE_...); without a master every change answers
// ABLINE_SAVE_ERROR_NO_MASTER. A successful change of a point, coordinate,
// method or heading marks the line changed and drops its shifts.
class ABLineMasterWriter : public ABLineMasterReader {
public:
    explicit ABLineMasterWriter(ABLineMaster* master);
    explicit ABLineMasterWriter(const std::uint8_t* message);

    int SetMethod(std::uint32_t method);
    // The point is stored with its coordinates rounded to 8 decimals; a new A
    // point drops the B point.
    int SetAPoint(const GPSPosition& position);
    int SetBPoint(const GPSPosition& position);
    int SetALatitude(double latitude);
    int SetALongitude(double longitude);
    int SetAPointLatLon(double latitude, double longitude);
    int SetBLatitude(double latitude);
    int SetBLongitude(double longitude);
    int SetBPointLatLon(double latitude, double longitude);
    int SetHeading(float heading);
    // Point methods take the heading from A to B, heading methods put B
    // 3049.0 mm ahead of A; on success the line is no longer changed.
    int Complete();
    void ClearBPoint();
    void SetNorthShift(double shift);
    void SetEastShift(double shift);
    void ClearShifts();
    // Moves the line sideways, a positive distance to the right of its
    // heading, and writes the moved line into out (GetShiftedLine's result).
    int Shift(double distance, ABLine* out);
    // The caller holds a reader on other.
    void CopyFrom(const ABLineMaster& other);

private:
    enum class End { A, B };
    int SetPoint(End end, const GPSPosition& position);
    int SetPointLatLon(End end, double latitude, double longitude);
    void MarkChanged();
};
