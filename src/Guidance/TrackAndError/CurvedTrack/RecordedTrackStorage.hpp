#pragma once

#include <cstdint>

#include "RepresentationSystem/VariableNumber.hpp"

class DebugHistory;
class ISpatialLayer;
class LayerMoniker;

// What the curved-track and AB-curve storages share: the catalog items'
// numbers, the wait for a layer's background save and the rule for layer
// files that exist but cannot be read.

// A catalog number in a unit; invalid when the value cannot be taken.
VariableNumber RecordedTrackNumber(std::uint32_t representation, const char* unit, double value);
// The number's value in a unit; false for an invalid number or unit.
bool RecordedTrackValue(VariableNumber number, const char* unit, double& out);
// Two doubles as "%d.%07u" pairs in the text's two places.
void RecordedTrackLogPair(DebugHistory& log, const char* text, double a, double b);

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
