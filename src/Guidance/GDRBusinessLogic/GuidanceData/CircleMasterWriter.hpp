#pragma once

#include <cstdint>

#include "GuidanceData/CircleMasterReader.hpp"

// Scoped write access to a circle master. Results are circle statuses
// (CIRCLE_...); without a master every change answers
// CIRCLE_ERROR_INVALID_CIRCLE.
class CircleMasterWriter : public CircleMasterReader {
public:
    explicit CircleMasterWriter(CircleMaster* master);
    explicit CircleMasterWriter(const std::uint8_t* message);

    int SetMethod(std::uint32_t method);
    // Marks the circle changed even when the position is refused, so that the
    // owner republishes what it now holds.
    int SetCenter(const GPSPosition& position);
    int SetCenterLatitude(double latitude);
    int SetCenterLongitude(double longitude);
    // Changes nothing unless the pair is in range and both are non-zero.
    int SetCenterLatLon(double latitude, double longitude);
    void SetRadiusOffset(double value);
    int SetRadialHeading(float heading);
    int Complete();
    // The caller holds a reader on other.
    void CopyFrom(const CircleMaster& other);

private:
    void StoreCenter(double latitude, double longitude);
};
