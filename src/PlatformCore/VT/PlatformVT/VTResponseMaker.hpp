#pragma once

#include <cstdint>

class VTMessage;

// Turns an answered ECU-to-VT command into its ISO 11783-6 response in place,
// from the handlers' internal error bits, so that the mapping of failures to
// each response's error codes lives in one place. Also answers the technical
// data requests and keeps the working set maintenance times.
class VTResponseMaker {
public:
    // Internal error bits the handlers report.
    enum : std::uint32_t {
        kOtherError = 1u << 0,
        kNoMemory = 1u << 1,
        kChildErrors = 1u << 2,
        kBadLabelOrStyle = 1u << 3,
        kMissingReference = 1u << 4,
        kInvalidObject = 1u << 5,
        kInvalidValue = 1u << 6,
        kInputActive = 1u << 7,
        kDisabled = 1u << 8,
        kNotShown = 1u << 9,
        kAudioBusy = 1u << 10,
        kInvalidSize = 1u << 12,
        kChildLocation3 = 1u << 13,
        kInvalidType = 1u << 14,
        kInvalidSecondId = 1u << 15,
    };
    static constexpr std::uint32_t kAuxTimeOutMs = 300;

    virtual ~VTResponseMaker() = default;

    // 0: the message is now the response (VT-to-ECU) and is to be sent;
    // 1: the function code has no response here (also for null).
    int MakeResponse(VTMessage* message, std::uint32_t errorBits);

    // Working set maintenance, per source below 256.
    static void RecordMaintenance(std::uint32_t source);
    static bool IsMaintenanceExpired(std::uint32_t source);
    static void ClearMaintenance(std::uint32_t source);
    // A recorded time starts again now; a source with none keeps none.
    static void RestartMaintenance(std::uint32_t source);
    static std::uint32_t GetPoolTimeOut();
    static std::uint32_t GetAuxTimeOut() { return kAuxTimeOutMs; }
};

// The program's response maker.
VTResponseMaker& TheVTResponseMaker();

// Available physical memory as Get Memory judges it; the operating system's
// figure unless a test installs its own. Null restores the system's.
using VTAvailableMemoryProc = bool (*)(std::uint64_t* available);
void VTResponseMakerSetMemoryProc(VTAvailableMemoryProc proc);
// Free physical memory as the installed procedure reports it; 0 when unknown.
std::uint64_t VTAvailableMemory();
// Empties the maintenance table and re-arms the first-check wipe (tests).
void VTResponseMakerResetForTest();
