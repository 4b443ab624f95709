#pragma once

#include <cstdint>

#include "DebugHistory/DebugHistory.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class ISpatialLayer;
class LayerMoniker;
class SpatialItem;
class PointBufferClass;
class SpatialPart;

// What the curved-track and AB-curve storages share: the catalog items'
// numbers, the wait for a layer's background save and the rule for layer
// files that exist but cannot be read.

// A catalog number in a unit; invalid when the value cannot be taken.
VariableNumber RecordedTrackNumber(std::uint32_t representation, const char* unit, double value);
// The number's value in a unit; false for an invalid number or unit.
bool RecordedTrackValue(VariableNumber number, const char* unit, double& out);
// A latitude and longitude in "arcdeg"; false, and nothing written, unless
// both are valid.
bool RecordedTrackPosition(const VariableNumber& latitude, const VariableNumber& longitude, double& outLatitude,
                           double& outLongitude);
// Gives the item's moniker back and withdraws the storage's use of it; both
// pointers are cleared (the last withdrawal may destroy the item).
void RecordedTrackReleaseItem(SpatialItem*& item, LayerMoniker*& moniker, std::int32_t purpose);
// Two doubles as "%d.%07u" pairs in the text's two places.
void RecordedTrackLogPair(DebugHistory& log, const char* text, double a, double b);

// The shift components of a curved-track or AB-curve item, in "mm"; the
// storage must be set up and hold its item.
template <typename Item>
bool RecordedTrackSetShifts(Item* item, bool initialized, DebugHistory& log, double east, double north);
template <typename Item>
bool RecordedTrackGetShifts(Item* item, bool initialized, DebugHistory& log, double& east, double& north);

// A new point at the end of the part with the roll cosine's bits as its
// value: 0, or the part's refusal (SC_FAIL without a part).
std::uint32_t RecordedTrackAddPoint(SpatialPart* part, double x, double y, std::uint32_t rollCosineBits);
// Into the buffer, logged; false (and logged) when it is full.
bool RecordedTrackBufferPoint(PointBufferClass& buffer, std::uint32_t pointCount, DebugHistory& log, double x,
                              double y, float rollCosine);
// Empties the buffer into the part in order; false at the first point the
// part refuses (that entry is lost, the rest stay buffered), and with
// points waiting but no part.
bool RecordedTrackFlush(PointBufferClass& buffer, SpatialPart* part, std::uint32_t pointCount, DebugHistory& log);

// Waits in 50 ms steps while a background save holds the layer. The wait
// ends when the save is over, when the spatial library task is gone or after
// a bound; in the last two cases the layer is taken back with a failed last
// save, so that its points stay unsaved, and false is returned.
bool RecordedTrackWaitForSave(ISpatialLayer& layer, DebugHistory& log, const char* waitingText);

// After a load that failed: every file of the layer that holds bytes is
// renamed to "<file name>.bad-<YYYYMMDD-HHMMSS>", where no loader looks, so
// that the empty layer that takes its place never writes over it. Missing
// and empty files (a new item's) are left alone.
void RecordedTrackSetAsideDamagedFiles(const LayerMoniker& moniker, DebugHistory& log);

template <typename Item>
bool RecordedTrackSetShifts(Item* item, bool initialized, DebugHistory& log, double east, double north)
{
    if (!initialized || item == nullptr) {
        DebugHistoryLog(&log, "SetShifts FAIL - Initialized:%u, Item:%u", initialized ? 1u : 0u,
                        item != nullptr ? 1u : 0u);
        return false;
    }
    constexpr std::uint32_t kEastShift = 127, kNorthShift = 128;
    const VariableNumber e = RecordedTrackNumber(kEastShift, "mm", east);
    const VariableNumber n = RecordedTrackNumber(kNorthShift, "mm", north);
    if (!e.IsValid() || !n.IsValid()) {
        DebugHistoryLog(&log, "SetShifts FAIL - setArgs");
        return false;
    }
    return item->SetEastShiftComponent(e) && item->SetNorthShiftComponent(n);
}

template <typename Item>
bool RecordedTrackGetShifts(Item* item, bool initialized, DebugHistory& log, double& east, double& north)
{
    if (!initialized || item == nullptr) {
        DebugHistoryLog(&log, "GetShifts FAIL - Initialized:%u, Item:%u", initialized ? 1u : 0u,
                        item != nullptr ? 1u : 0u);
        return false;
    }
    if (!RecordedTrackValue(item->GetEastShiftComponent(), "mm", east) ||
        !RecordedTrackValue(item->GetNorthShiftComponent(), "mm", north)) {
        DebugHistoryLog(&log, "GetShifts FAIL - vn");
        return false;
    }
    return true;
}
