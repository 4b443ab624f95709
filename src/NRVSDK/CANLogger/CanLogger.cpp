#include "CANLogger/CanLogger.hpp"

#include <new>

#include "DebugHistory/DebugHistory.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/DebugPrint.hpp"

namespace {

constexpr std::uint32_t CAN_SNIFF_ENTRIES = 20000;

// Written only by the stack task (the sniff callback), so the history needs
// no lock of its own; it is created once and kept for the rest of the run.
DebugHistory* g_history = nullptr;
bool g_created = false;

std::uint32_t BigEndianWord(const std::uint8_t* b)
{
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

void LogFrame(const CANFrame* frame, bool ownNode)
{
    if (!g_history || !frame)
        return;
    DebugHistoryLog(g_history, "%s xtd %d %08X %d %08X %08X   %010d", ownNode ? "T" : "R", int(frame->bus) + 1,
                    CANFrameIdentifier(*frame), int(frame->dataLength), BigEndianWord(frame->data),
                    BigEndianWord(frame->data + 4), int(frame->timestamp));
}

}  // namespace

void CanLogger(std::uint32_t on)
{
    if (!g_created) {
        g_created = true;
        g_history = new (std::nothrow) DebugHistory("CanSniff Log", CAN_SNIFF_ENTRIES, false, true);
        if (g_history && g_history->GetCapacity() != CAN_SNIFF_ENTRIES) {
            delete g_history;
            g_history = nullptr;
        }
        if (!g_history)
            DebugPrintf("CanLogger: ERROR - not enough RAM for CAN DebugHistory log.\n");
        else
            DebugHistoryRegister(g_history);
    }
    if (on == 1) {
        if (!g_history)
            return;
        CANSetSniffCallback(true, LogFrame);
        DebugPrintf("CanLogger: STARTED CAN logging to DebugHistory\n");
    } else if (on == 0) {
        CANSetSniffCallback(false, nullptr);
        DebugPrintf("CanLogger: STOPPED CAN logging to DebugHistory\n");
    }
}

DebugHistory* CanLoggerHistory()
{
    return g_history;
}
