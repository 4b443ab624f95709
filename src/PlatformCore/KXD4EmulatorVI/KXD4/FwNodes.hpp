#pragma once

#include <array>
#include <cstdint>

// The emulated display's client nodes: up to eight controllers that register
// by name, draw into their own pages and are supervised; behind them the
// display's fixed entries (the menu entry 127 and the display itself, 128).
// Every record runs through the 256-entry command table with the current
// record and node in gCurMsg and gCurNode.

constexpr std::uint8_t kNoAddress = 255;
constexpr std::uint8_t kMenuAddress = 127;
constexpr std::uint8_t kClientSlots = 8;
constexpr std::uint8_t kNodeTableSize = 11;
constexpr std::uint8_t kMenuEntry = 8;
constexpr std::uint8_t kOwnEntry = 10;
constexpr std::uint16_t kSymbolMemoryBytes = 512;

struct NodeSymbol {
    std::int16_t pattern = -1;
    std::int16_t alternate = -1;
    bool defined = false;
};

struct NodeEntry {
    bool inUse = false;
    std::uint8_t address = kNoAddress;
    char name[20] = {};
    std::int16_t cursorX = 0;
    std::int16_t cursorY = 0;
    std::uint8_t font = 12;
    std::uint8_t attribute = 0;
    std::uint8_t age = 0;
    std::uint8_t pageState = 0;
    std::uint8_t pageKind = 0;
    std::uint8_t capability = 0;
    std::uint8_t identity[6] = {};
    std::uint8_t registration = 0;
    bool redraw = false;
    // The open symbol definition: 0 none, else the next chunk number.
    std::uint8_t symbolState = 0;
    // The user symbol (0-31) the open definition is for.
    std::uint8_t symbolDefining = 0;
    std::uint16_t symbolWrite = 0;
    std::array<std::uint8_t, kSymbolMemoryBytes> symbolMemory{};
    std::array<NodeSymbol, 32> symbols{};
    std::uint8_t relay[24] = {};
    std::uint8_t relayCount = 0;
    std::uint8_t relaySequence = 0;
    std::array<std::uint8_t, 192> work{};
};

struct ClientStream {
    std::uint8_t owner = kNoAddress;
    std::uint8_t code = 0;
    NodeEntry* node = nullptr;
    bool runOnce = false;
    std::uint16_t read = 0;
    std::uint16_t write = 0;
    std::array<std::uint8_t, 500> bytes{};
};

struct LostNodeList {
    struct Entry {
        std::uint8_t address = kNoAddress;
        char name[19] = {};
    };
    std::array<Entry, 8> entries{};
    std::uint8_t count = 0;
    bool changed = false;
    // Set while the list's information page is shown.
    bool shown = false;
};

struct NodeState {
    std::array<NodeEntry, kNodeTableSize> table{};
    std::uint8_t count = 0;
    // Answers for 129 to 131, runs CmdRunSequence's records, replays streams.
    NodeEntry displays;
    NodeEntry sequence;
    NodeEntry replay;
    bool node28Seen = false;

    std::uint8_t tractorAddress = kNoAddress;
    std::uint8_t steeringAddress = kNoAddress;
    bool guidance210 = false;
    bool guidance252 = false;
    bool addressListRequested = false;
    bool languageChanged = false;
    bool settingsJustBroadcast = false;

    // Page ownership and screen sharing registers the page commands use.
    std::uint8_t pageOwner = kNoAddress;
    std::uint8_t fullScreenOwner = kNoAddress;
    std::uint8_t fullScreenParam = 255;
    std::uint8_t shareLayout = 0;
    std::uint8_t shareState = 0;
    std::uint8_t quietCounter = 0;
    bool viewOpen = false;
    std::uint32_t viewMarker = 0;
    std::uint8_t infoState = 0;
    bool setupCollecting = false;
    std::uint16_t savedLanguage = 0;
    std::uint8_t runPage = 1;
    // What a replayed 0x10 record with a subcommand left for the page module.
    std::uint8_t streamPageSub = 0;
    std::uint8_t streamPageParam = 0;

    std::array<std::uint8_t, 8> snapshot{};
    LostNodeList timedOut;
    LostNodeList refused;
    std::array<std::uint8_t, 6> presence{};

    std::array<ClientStream, 9> streams{};
    std::array<std::uint8_t, 8> openStreams{};
    std::uint8_t openCount = 0;
    std::uint8_t selectedStream = 0;

    NodeEntry* lastDrawing = nullptr;
};
NodeState& Nodes();
// A fresh state (tests start every case here).
void NodesResetAll();

extern const std::uint8_t* gCurMsg;
extern NodeEntry* gCurNode;
// The ring the current record came from (-1: the local queue or a sequence).
extern int gCurRing;
// Byte i of the current record, 0 past its end (records may be short).
std::uint8_t CmdByte(unsigned index);

NodeEntry* NodeFind(std::uint8_t address);
NodeEntry* NodeAdd(std::uint8_t address);
void NodeRemove(NodeEntry& node);
void NodeInitOwn();
void NodeSupervise();
void NodePresenceTick();
// What each presence counter clears when it reaches 6.
void NodePresenceGuard(unsigned counter, void (*clear)());
// The table emptied (cells and windows released) at start and wake-up.
void ControllerSlotsRelease();
void NodeOwnPageReset();
// Page state, page kind and redraw flag 0.
void NodeClosePage(NodeEntry& node);
void LostNodeAdd(LostNodeList& list, std::uint8_t address, const char* name);

void CmdDispatch();
// Runs records back to back until a source byte 0; the number run.
int CmdRunSequence(const std::uint8_t* records);
bool RxRing0Poll();
bool RxRing1Poll();
// True when a record was taken off ring 2 (false also when one waits).
bool RxRing2Poll();
// 0 skipped, 1 empty, 3 done.
int LocalCmdPoll();

// The index of a fresh stream buffer of the owner, or -1.
int StreamOpen(std::uint8_t owner);
bool StreamAppend(const std::uint8_t* record, int stream);
void StreamPoll();
void StreamClose(int index);
void StreamReset();
std::uint16_t StreamBufferMaxFill();

void AnnounceDisplay(std::uint8_t destination);
void SendDisplayStatus();
void AddressListSend(std::uint8_t destination);

// Handlers of this module's commands.
void HandleSettingsRequest();
void HandleRegistration();
void HandleDisplayStatus();
void HandleAddressListRequest();
void HandleIgnored();
void HandleUnrecognised();
