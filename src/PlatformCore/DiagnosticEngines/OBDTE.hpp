#pragma once

#include <cstdint>

#include "DiagnosticEngines/DiagTransport.hpp"

class IsoStack;

// The tool engine: reads the controllers of one bus the way a hand-held
// service tool does. It lists the controllers with their three-letter
// names, opens a session with one, steps through its diagnostic addresses,
// writes values and reads and clears trouble codes, all by driving the
// emulated tool OBDTOOL_SM. Commands that start work set state 5; the task
// sets the state the tool's display implies. Plain functions over one
// engine; the task "OBDTE" runs OBDTE_Cycle every 50 ms from OBDTE_Open to
// OBDTE_Close. Callbacks run on the task under the engine's lock and must
// not call the engine.

// Engine states.
constexpr int OBDTE_STATE_FAILED = 0;
constexpr int OBDTE_STATE_CLOSING = 1;
constexpr int OBDTE_STATE_CLOSED = 2;
constexpr int OBDTE_STATE_INITIALISED = 3;
constexpr int OBDTE_STATE_NODE_LIST = 4;
constexpr int OBDTE_STATE_BUSY = 5;
constexpr int OBDTE_STATE_ADDRESS_VIEW = 6;
constexpr int OBDTE_STATE_RESULT = 7;
constexpr int OBDTE_STATE_NOTHING = 8;
constexpr int OBDTE_STATE_READ_ONLY_SUBMENU = 9;
constexpr int OBDTE_STATE_EDITABLE = 10;

// Result codes.
constexpr int OBDTE_OK = 0;
constexpr int OBDTE_MISSING_ARGUMENT = 2;
constexpr int OBDTE_WRONG_STATE = 3;
constexpr int OBDTE_BAD_INDEX = 4;
constexpr int OBDTE_UNKNOWN_ADDRESS = 5;
constexpr int OBDTE_TLA_UNKNOWN = 6;
constexpr int OBDTE_BAD_MODE = 7;
constexpr int OBDTE_ADDRESS_NOT_AVAILABLE = 8;
constexpr int OBDTE_UNKNOWN_KEY = 9;
constexpr int OBDTE_NOT_EDITABLE = 10;
constexpr int OBDTE_KEY_NOT_ALLOWED = 11;
constexpr int OBDTE_NOT_AT_ADDRESS_1 = 12;
constexpr int OBDTE_NO_ENGINEERING = 13;

// Address kinds of the diagnostic address table.
constexpr int OBDTE_KIND_ABSENT = 0;
constexpr int OBDTE_KIND_PRESENT = 1;
constexpr int OBDTE_KIND_VALUE = 4;
constexpr int OBDTE_KIND_LINK = 5;
constexpr int OBDTE_KIND_SPECIAL = 6;
constexpr int OBDTE_KIND_EDITABLE = 7;
constexpr int OBDTE_KIND_READ_ONLY_SUBMENU = 8;

// Keys of OBDTE_SendKey.
constexpr int OBDTE_KEY_ENTER = 0;
constexpr int OBDTE_KEY_NEXT = 1;
constexpr int OBDTE_KEY_PREVIOUS = 2;
constexpr int OBDTE_KEY_SELECT = 3;
constexpr int OBDTE_KEY_ESCAPE = 4;

// Report field types.
constexpr std::uint32_t OBDTE_FIELD_NO_VALUE = 1;
constexpr std::uint32_t OBDTE_FIELD_INDICATOR = 2;
constexpr std::uint32_t OBDTE_FIELD_DTC_LINE = 3;
constexpr std::uint32_t OBDTE_FIELD_DTC_COUNT = 4;
constexpr std::uint32_t OBDTE_FIELD_TEXT = 5;
constexpr std::uint32_t OBDTE_FIELD_NUMBER = 6;
constexpr std::uint32_t OBDTE_FIELD_DECIMALS = 7;
constexpr std::uint32_t OBDTE_FIELD_DIGITS = 8;
constexpr std::uint32_t OBDTE_FIELD_SIGNED = 9;
constexpr std::uint32_t OBDTE_FIELD_CURSOR = 10;

struct OBDTE_NodeInfo {
    std::uint8_t address = DIAG_GLOBAL;
    char tla[4] = {0, 0, 0, 0};
    std::uint16_t instance = 0xFFFF;
    std::uint8_t readable = 0;       // 1 when the name came by memory access
    std::uint16_t stackIndex = 254;  // the stack's index of the node, 254 not found
};

struct OBDTE_ReportField {
    std::uint32_t type = 0;
    std::uint16_t value = 0;
};

struct OBDTE_ReportRecord {
    std::uint8_t address = 0;
    std::uint32_t kind = 0;
    std::uint8_t fieldCount = 0;
    OBDTE_ReportField fields[6] = {};
    char text[32] = {};
};

struct OBDTE_DTC {
    std::uint32_t spn = 0;  // 19 bits
    std::uint8_t fmi = 0;
    std::uint8_t occurrences = 0;
    std::uint8_t active = 0;  // 1 from DM1, 0 from DM2
    std::uint16_t reserved[3] = {0xFFFF, 0xFFFF, 0xFFFF};
};

using OBDTE_StateFn = void (*)(int state);
using OBDTE_ReportFn = void (*)(const OBDTE_ReportRecord* report);

int OBDTE_Init(IsoStack& stack, std::uint8_t isoNode, const DiagNameFields& name, const char* tla,
               std::uint8_t bus, std::uint8_t address);
int OBDTE_Open(OBDTE_StateFn state, OBDTE_ReportFn report);
// Safe from any thread and more than once: a close that finds another under
// way waits for it and returns 0.
int OBDTE_Close();
int OBDTE_ScanNodes(std::uint8_t bus, bool markOwnClaimed);
int OBDTE_SetSourceAddress(std::uint8_t address);
int OBDTE_TLAReadsCompleted();
// Every 50 ms until the reads are complete, at most timeout / 50 times; 1
// when they completed. Ends at once when the engine closes.
int OBDTE_WaitForTLAReadsCompleted(std::uint32_t timeoutMs);
int OBDTE_GetState();
int OBDTE_GetNumNodes();
int OBDTE_GetNodeInfo(std::uint32_t index, OBDTE_NodeInfo* info);
int OBDTE_SelectNode(std::uint8_t address, int mode);
int OBDTE_EndNodeSession();
int OBDTE_EnterEngineeringMode();
int OBDTE_SelectDiagAddr(std::uint8_t address);
int OBDTE_GetAddressDetails();
int OBDTE_SendKey(int key);
int OBDTE_WriteValue(std::uint32_t value);
int OBDTE_GoBack();
int OBDTE_GetCurrentDiagAddr();
int OBDTE_GetDiagAddrTable(int* table);
int OBDTE_GetDTCSummary(std::uint8_t* bitmap);
int OBDTE_ClearAllDTCs();
int OBDTE_GetNumDTCs();
int OBDTE_GetDTCs(std::uint32_t count, OBDTE_DTC* codes);
int OBDTE_ClearDTCs();
// The codes of the last DM1 the controller broadcast since the open, at
// most count of them (filled says how many): for controllers whose
// addresses cannot be read. OBDTE_UNKNOWN_ADDRESS when none was heard.
constexpr std::uint32_t OBDTE_BROADCAST_CODES = 30;
int OBDTE_GetBroadcastDTCs(std::uint8_t address, std::uint32_t count, OBDTE_DTC* codes, std::uint32_t* filled);
void OBDTE_SetVerbose(bool on);
bool OBDTE_GetVerbose();

// One cycle of the engine (the task's 50 ms step).
void OBDTE_Cycle();
