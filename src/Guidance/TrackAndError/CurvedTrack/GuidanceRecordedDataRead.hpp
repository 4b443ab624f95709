#pragma once

#include <cstdint>

// Read access to recorded track points (never deleted through this
// interface, which has no virtual destructor): east and north in the curve's local
// millimetre frame and the roll-angle cosine recorded with each. This base
// has nothing to read: every operation answers 0. The recorded-data stores
// override the first three.
class GuidanceRecordedDataRead {
public:
    // 1 when read; unusable is set for an end marker or an empty slot.
    virtual int ReadPointWithEndTest(std::uint32_t index, double& east, double& north, float& rollCosine,
                                     std::uint8_t& unusable);
    virtual int ReadPoint(std::uint32_t index, double& east, double& north, float& rollCosine);
    // 1 when the count is known.
    virtual int GetPointCount(std::uint32_t& count);
    virtual int Unused();

    // The break test of every reader: an end marker, a slot holding the
    // largest double, or coordinates that are not numbers at all (a damaged
    // file) give nothing to steer by.
    static bool IsUnusable(double east, double north, float rollCosine);
};
