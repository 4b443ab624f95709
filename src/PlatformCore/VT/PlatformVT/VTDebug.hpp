#pragma once

#include <cstdint>

class VTMessage;

// The terminal's engineering aids: the message trace, the automated test
// mode, and the two requests the input queue carries besides touches and
// keys (load a pool file, replay a message recording). The flags are single
// words written by the debug command handler and read by any terminal thread.

// Mode bits of the message trace ("VTMsgsMode", debug command VTMsgs).
enum VTMsgsModeBit : std::uint32_t {
    VT_MSGS_ALL = 0x01,           // every message the second stage handles
    VT_MSGS_ECU_FAILURES = 0x02,  // failed ECU-to-VT messages
    VT_MSGS_PICTURES = 0x04,      // picture graphic optimisations
    VT_MSGS_POOL_LEVEL = 0x08,    // only the pool-level function codes
    VT_MSGS_RENDERED_IDS = 0x10,  // the id of each object drawn
};

void VTSetMsgsMode(std::uint32_t mode);

// The terminal's services the program's window, debug commands and system
// manager call by these names.
// Rendering from a byte, 1 on and 0 off (null changes nothing); while on the
// window paints from the terminal's back buffer.
void VTSetRendering(const std::uint8_t* flag);
bool VTIsRendering();
// The frames-per-second overlay, with its "VT: SHOW/HIDE frames per second".
void VTShowFps(bool show);
// The message trace bits (VTMsgsModeBit).
void VTSetMessageTrace(std::uint32_t bits);
// The menu key held: count seconds of alarm suppression (60 from the window);
// 0 ends a running suppression at its next second, and is 0 otherwise.
void VTMenuKeyHeld(std::int16_t count);
// One line per message when the mode asks for it: the trace name, up to eight
// data bytes and the source; fromMacro marks what a macro sent.
void VTTraceMessage(const VTMessage* message, bool fromMacro);

// Off at start and never stored. Turning it off switches both console output
// channels on again, since test scripts may have silenced them.
void VTSetAutomatedTestMode(bool enabled);

// Pool files loaded from the input queue get pool ids from here on.
constexpr std::uint16_t kVTFirstDebugPoolId = 10000;
// Loads a file of object records as if a working set had transferred it,
// then ends the pool. 0, or 81 when the file cannot be read whole, is empty or
// is larger than one pool's transfers may be.
std::uint32_t VTLoadPoolFile(const char* path);
// Posts each recorded ECU-to-VT message to the first stage, from the active
// pool. 0, or 81 when the file cannot be opened, is empty, or a record is cut
// short or longer than a message may be (the records before it are posted).
std::uint32_t VTReplayMessageFile(const char* path);
