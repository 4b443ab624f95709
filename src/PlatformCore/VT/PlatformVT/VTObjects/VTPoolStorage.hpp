#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Stored versions of a pool: a 7-byte label names two files in the pool's
// folder below the versions root, "<label as 14 lower-case hex digits>.iop"
// (the object records) and ".vtp" (the terminal's own VT+ commands).

constexpr std::size_t kVTVersionLabelSize = 7;
// 14 hex digits, ".iop" and the terminator.
constexpr std::size_t kVTVersionFileNameSize = 2 * kVTVersionLabelSize + 5;
// Labels a Get Versions answer holds at most.
constexpr std::size_t kVTMaxListedVersions = 20;

// Seven spaces: the newest stored version.
bool VTIsBlankVersionLabel(const std::uint8_t* label);
// "<hex>" and the suffix (".iop", ".vtp"); never anything but hex digits and
// the suffix, whatever bytes the label holds.
void VTFormatVersionFileName(const std::uint8_t* label, const char* suffix, char* out, std::size_t size);
// The label of a version file name: exactly 14 digits or lower-case a to f
// and ".iop". False (label untouched) for any other name.
bool VTDecodeVersionFileName(const char* name, std::uint8_t* label);

// Steps of a store at which a test may make the store fail, as a full card or
// a failing medium would: the hook answers true to fail that step.
enum class VTStoreStep {
    WriteVtp,
    WriteIop,
    SyncVtp,
    SyncIop,
    MoveVtp,
    MoveIop,
    SyncFolder,
};
using VTStoreFaultHook = std::function<bool(VTStoreStep)>;
void VTSetStoreFaultHook(VTStoreFaultHook hook);
