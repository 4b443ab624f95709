/*
 * Keeps the table of clients on the bus and carries received records to their command handlers.
 * The three ring polls and the local poll look at one waiting record, find the sender's entry and
 * call a handler through a 256-entry table, passing the record, entry and ring in the gCur
 * globals. Registration fills an entry in steps, received records reset its age, and NodeSupervise
 * removes entries that stay silent. Drawing records can also be stored in per-client streams and
 * replayed one per call. The remaining functions send heartbeat, settings and address list
 * messages built from this state and the EEPROM image.
 */
#include "KXD4/FwNodes.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwCommands.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRelay.hpp"
#include "KXD4/FwShare.hpp"
#include "KXD4/FwStatus.hpp"
#include "KXD4/IO_NRV.hpp"

#include <algorithm>
#include <cstring>

// Context of the running handler, set by DispatchWith. A record is laid out as source, length,
// command, then parameters, and the length counts the command but not the first two bytes. gCurMsg
// points into the sender's buffer rather than at a copy, so the polls release a record after its
// handler returns.
const std::uint8_t* gCurMsg = nullptr;
// Null when a command is let through from a sender without an entry, so handlers that use it must
// test it first.
NodeEntry* gCurNode = nullptr;
// 0 to 2 for the receive rings, -1 for records run from a sequence, a stream or the local queue.
int gCurRing = -1;

namespace {

NodeState g_nodes;
// Callbacks set by NodePresenceGuard, indexed like the presence counters; null means nothing to
// clear.
std::array<void (*)(), 6> g_presenceClear{};

constexpr std::uint8_t kTractorNode = 28;
constexpr std::uint8_t kGuidanceA = 210;
constexpr std::uint8_t kGuidanceB = 252;
constexpr std::size_t EE_UNITS = 443;
constexpr std::size_t EE_LEGACY_LANGUAGE = 450;
constexpr std::size_t EE_NODE28_FLAGS = 497;

std::uint8_t OwnAddress()
{
    return FwOwnAddress();
}

bool IsGuidance(std::uint8_t address)
{
    return address == kGuidanceA || address == kGuidanceB;
}

// An outgoing message has no source byte: it starts with its length, which counts the bytes after
// it, so {2, 0x1E, 0x00} is a command and one parameter. Destination 255 is sent in the same form
// as Broadcast uses.
void SendTo(std::uint8_t priority, std::uint8_t destination, const std::uint8_t* msg)
{
    CanQueueMessage(priority, destination == 255 ? 0xFF : 0xEF, OwnAddress(), destination, msg);
}

void Broadcast(std::uint8_t priority, const std::uint8_t* msg)
{
    CanQueueMessage(priority, 0xFF, OwnAddress(), 0xFF, msg);
}

void ClearEntry(NodeEntry& node)
{
    node = NodeEntry{};
}

// Gives a built-in entry the state a client reaches after its closing registration step
// (registration 2), so it needs no handshake. The name is zeroed first and copied one byte short,
// which keeps it terminated when the text is too long.
void InitFixed(NodeEntry& node, std::uint8_t address, std::uint16_t text)
{
    node.inUse = true;
    node.address = address;
    node.age = 0;
    node.registration = 2;
    node.capability = 2;
    const char* name = LangText(text);
    std::memset(node.name, 0, sizeof node.name);
    if (name != nullptr)
        std::strncpy(node.name, name, sizeof node.name - 1);
}

// The roles and guidance flags a leaving client held; true when it was one
// of the guidance controllers.
bool ClearRoles(const NodeEntry& node)
{
    NodeState& s = g_nodes;
    // Steering and tractor roles are recognised by name, guidance by address, so this has to run
    // while the entry still holds both.
    if (std::strcmp(node.name, "Helmsure") == 0)
        s.steeringAddress = kNoAddress;
    else if (std::strcmp(node.name, "Tractor") == 0)
        s.tractorAddress = kNoAddress;
    if (!IsGuidance(node.address))
        return false;
    (node.address == kGuidanceA ? s.guidance210 : s.guidance252) = false;
    // The two guidance controllers share alarm 239, so it stays up until both flags are down.
    if (!s.guidance210 && !s.guidance252)
        McAlarmCancel(OwnAddress(), 239);
    return true;
}

// Changes bit 0 and keeps the other seven bits of the byte. HandleRegistration clears it when node
// 28 completes registration and sets it when that node signs off.
void EeSetNode28Flag(bool set)
{
    std::uint8_t& flags = eeImage[EE_NODE28_FLAGS];
    flags = static_cast<std::uint8_t>(set ? flags | 1 : flags & ~1);
    EeMarkDirty(EE_NODE28_FLAGS, 1);
}

using Handler = void (*)();

struct CommandTable {
    std::array<Handler, 256> entries{};
    CommandTable()
    {
        // Filling the table first means any command byte has a callable entry, so CmdDispatch
        // needs neither a range nor a null check.
        entries.fill(&HandleUnrecognised);
        // Accepted, with no effect on the emulated display.
        for (std::uint8_t c :
             {0x05, 0x1D, 0x1E, 0x21, 0x23, 0x28, 0x29, 0x2D, 0x30, 0x31, 0x32, 0x34, 0x40, 0x41,
              0x42, 0x43, 0x46, 0x47, 0x48, 0x4A, 0x4B, 0x4E, 0x50, 0x61, 0xC0, 0xC1, 0xC2})
            entries[c] = &HandleIgnored;
        entries[0x2C] = &HandleIdentRequest;
        entries[0x3F] = &CcdRelayReceive;
        entries[0x08] = &HandleRemoteSwitch08;
        entries[0x4F] = &HandlePartnerGroup;
        entries[0x51] = &HandleReceiver51;
        entries[0x52] = &HandleReceiver52;
        entries[0x53] = &HandleReceiver53;
        entries[0x54] = &HandleReceiver54;
        entries[0x5E] = &HandleRemoteSwitch5E;
        entries[0x71] = &HandleGuidanceSubState;
        entries[0x76] = &HandleSteeringStatus;
        entries[0xE1] = &HandleCorrectionFrequency;
        entries[0xF2] = &HandleSteeringInfo;
        entries[0x1C] = &HandleSettingsRequest;
        entries[0x03] = &HandleKey;
        entries[0x04] = &HandleModeRequest;
        entries[0x06] = &HandlePageRequest;
        entries[0x07] = &HandlePageEnd;
        entries[0x33] = &HandleSetupPageReady;
        entries[0x1F] = &HandleRegistration;
        entries[0x62] = &HandleDisplayStatus;
        entries[0xF1] = &HandleAddressListRequest;
        entries[0x01] = &HandleSound;
        entries[0x10] = &HandlePageControl;
        entries[0x11] = &HandleFont;
        entries[0x12] = &HandleMoveTo;
        entries[0x13] = &HandleMoveBy;
        entries[0x14] = &HandleText;
        entries[0x15] = &HandleLineBy;
        entries[0x16] = &HandleFrame;
        entries[0x17] = &HandleClearRect;
        entries[0x18] = &HandleFillRect;
        entries[0x1A] = &HandleTab;
        entries[0x1B] = &HandleClearPage;
        entries[0x20] = &HandlePixelBy;
        entries[0x44] = &HandleMemoryAccess;
        entries[0x4C] = &HandleDefineSymbol;
        entries[0x4D] = &HandleDrawSymbol;
        entries[0x90] = &HandlePageDump;
        entries[0x22] = &HandleAreaRequest;
        entries[0x49] = &HandleWindowPlacement;
    }
};
const CommandTable g_table;

// The previous context is not restored afterwards, so a handler that starts another dispatch finds
// the gCur values changed when it returns.
void DispatchWith(const std::uint8_t* record, NodeEntry* node, int ring)
{
    gCurMsg = record;
    gCurNode = node;
    gCurRing = ring;
    CmdDispatch();
}

} // namespace

NodeState& Nodes()
{
    return g_nodes;
}

// Presence callbacks are dropped as well, so they must be registered again through
// NodePresenceGuard.
void NodesResetAll()
{
    g_nodes = NodeState{};
    g_presenceClear.fill(nullptr);
    gCurMsg = nullptr;
    gCurNode = nullptr;
    gCurRing = -1;
}

// Reads a byte of the current record by its offset from the source byte. The last valid offset is
// length + 1: with length 3, offsets 0 to 4 are read and 5 gives 0. Handlers can therefore read
// optional parameters of short records.
std::uint8_t CmdByte(unsigned index)
{
    if (gCurMsg == nullptr || index > gCurMsg[1] + 1u)
        return 0;
    return gCurMsg[index];
}

NodeEntry* NodeFind(std::uint8_t address)
{
    // These three addresses share one entry outside the table. It is returned without an inUse
    // test, so such senders count as known without registering, and NodeSupervise does not age
    // them.
    if (address >= 129 && address <= 131)
        return &g_nodes.displays;
    for (NodeEntry& node : g_nodes.table)
        if (node.inUse && node.address == address)
            return &node;
    return nullptr;
}

// Takes the first free client slot and does not look for an existing entry, so the caller must
// have had null from NodeFind. With all slots taken it raises alarm 19 and returns null.
NodeEntry* NodeAdd(std::uint8_t address)
{
    for (unsigned i = 0; i < kClientSlots; ++i) {
        NodeEntry& node = g_nodes.table[i];
        if (node.inUse)
            continue;
        ClearEntry(node);
        node.inUse = true;
        node.address = address;
        node.font = 12;
        ++g_nodes.count;
        if (address == kTractorNode)
            g_nodes.node28Seen = true;
        return &node;
    }
    AlarmRaise(19, address, 0);
    return nullptr;
}

// An address already listed is left as it is. Once the list is full, a new address overwrites the
// last entry, so the earlier ones survive.
void LostNodeAdd(LostNodeList& list, std::uint8_t address, const char* name)
{
    for (unsigned i = 0; i < list.count; ++i)
        if (list.entries[i].address == address)
            return;
    const unsigned at = list.count < list.entries.size() ? list.count++ : list.entries.size() - 1;
    LostNodeList::Entry& entry = list.entries[at];
    entry.address = address;
    std::memset(entry.name, 0, sizeof entry.name);
    std::strncpy(entry.name, name, sizeof entry.name - 1);
    // A list that is not on screen needs no change mark.
    if (list.shown)
        list.changed = true;
}

void NodeRemove(NodeEntry& node)
{
    // The softkeys are looked up by address, so they go before ClearEntry wipes it.
    SoftkeyReleaseAll(node.address);
    if (g_nodes.count > 0)
        --g_nodes.count;
    // lastDrawing must not keep pointing at a slot that another client may take next.
    if (g_nodes.lastDrawing == &node)
        g_nodes.lastDrawing = nullptr;
    ClearEntry(node);
}

// These two entries are not added to count, which covers client slots; NodeSupervise relies on
// that to stay quiet when no client is present.
void NodeInitOwn()
{
    InitFixed(g_nodes.table[kMenuEntry], kMenuAddress, 6);
    InitFixed(g_nodes.table[kOwnEntry], kOwnSource, 5);
}

void ControllerSlotsRelease()
{
    for (unsigned i = 0; i < kClientSlots; ++i)
        if (g_nodes.table[i].inUse)
            NodeRemove(g_nodes.table[i]);
    g_nodes.count = 0;
    WindowsFreeAll();
}

void NodeClosePage(NodeEntry& node)
{
    node.pageState = 0;
    node.pageKind = 0;
    node.redraw = false;
}

void NodeOwnPageReset()
{
    NodeClosePage(g_nodes.table[kOwnEntry]);
}

// One pass of the timeout check. Without clients it returns early, so no heartbeat is sent either.
void NodeSupervise()
{
    if (g_nodes.count == 0)
        return;
    bool removed = false;
    bool lastWasGuidance = false;
    for (unsigned i = 0; i < kClientSlots; ++i) {
        NodeEntry& node = g_nodes.table[i];
        if (!node.inUse)
            continue;
        // A silent client goes from age 0 to 1 to 2 in two passes and is removed in the third. A
        // record that resets the age in between starts the count again.
        if (node.age < 2) {
            ++node.age;
            continue;
        }
        // Roles are released before NodeRemove, because they are matched on the name and address
        // it erases. Guidance controllers are not put in the timed-out list.
        lastWasGuidance = ClearRoles(node);
        if (!lastWasGuidance)
            LostNodeAdd(g_nodes.timedOut, node.address, node.name);
        removed = true;
        NodeRemove(node);
    }
    // Taken after the removals, so the snapshot holds the clients that are left; free slots read
    // kNoAddress.
    for (unsigned i = 0; i < kClientSlots; ++i)
        g_nodes.snapshot[i] = g_nodes.table[i].inUse ? g_nodes.table[i].address : kNoAddress;
    if (removed && !lastWasGuidance) {
        AlarmRaise(182, 0, 0);
        AddressListSend(255);
    }
    static constexpr std::uint8_t kHeartbeat[] = {2, 0x1E, 0x00};
    Broadcast(2, kHeartbeat);
}

void NodePresenceGuard(unsigned counter, void (*clear)())
{
    if (counter < g_presenceClear.size())
        g_presenceClear[counter] = clear;
}

// Counts each presence counter up to 6 and calls its callback on the step from 5 to 6. The counter
// then rests there, so the callback runs once until the counter is set lower again.
void NodePresenceTick()
{
    for (unsigned i = 0; i < g_nodes.presence.size(); ++i) {
        std::uint8_t& count = g_nodes.presence[i];
        if (count >= 6)
            continue;
        if (++count == 6 && g_presenceClear[i] != nullptr)
            g_presenceClear[i]();
    }
}

// --- The command table ---

void CmdDispatch()
{
    // A record of length 0 has no command byte, so byte 2 would belong to whatever follows it.
    if (gCurMsg == nullptr || gCurMsg[1] == 0)
        return;
    g_table.entries[gCurMsg[2]]();
}

// Runs records stored back to back until one starts with a zero source byte, so that terminator is
// required. The step is length + 2: a record of length 1 takes 3 bytes and one of length 3 takes
// 5. The return value counts the records stepped over, including those CmdDispatch ignores.
int CmdRunSequence(const std::uint8_t* records)
{
    int count = 0;
    for (const std::uint8_t* record = records; record[0] != 0; record += record[1] + 2, ++count)
        DispatchWith(record, &g_nodes.sequence, -1);
    return count;
}

void HandleIgnored()
{
}

void HandleUnrecognised()
{
    // Unknown commands on ring 0 are dropped silently; from elsewhere they raise alarm 57 with the
    // source and command.
    if (gCurRing != 0)
        AlarmRaise(57, gCurMsg[0], gCurMsg[2]);
}

// Handles one record and returns false when the ring is empty. A record that passes none of the
// source tests is still popped, so it cannot block the ring.
bool RxRing0Poll()
{
    const std::uint8_t* record = RingPeek(0);
    if (record == nullptr)
        return false;
    const std::uint8_t source = record[0];
    const std::uint8_t command = record[2];
    // Accepted from node 28 alone. The entry may be null here, and its age is not reset.
    if (command >= 0x51 && command <= 0x54) {
        if (source == kTractorNode)
            DispatchWith(record, NodeFind(source), 0);
    } else if (command == 0x08 && source == 246) {
        DispatchWith(record, NodeFind(source), 0);
    } else if (command == 0x2C || command == 0x4F) {
        // Answered for any sender, known or not, so the handlers get no entry.
        DispatchWith(record, nullptr, 0);
    } else if (NodeEntry* node = NodeFind(source)) {
        node->age = 0;
        DispatchWith(record, node, 0);
    }
    RingPop(0);
    return true;
}

bool RxRing1Poll()
{
    const std::uint8_t* record = RingPeek(1);
    if (record == nullptr)
        return false;
    const std::uint8_t source = record[0];
    const std::uint8_t command = record[2];
    NodeEntry* node = NodeFind(source);
    // These commands work without registration, so node may be null. They also leave the age alone
    // and do not keep a client alive.
    if (command == 0x29 || command == 0x2C || command == 0x3F || command == 0x50 || command == 0x61) {
        DispatchWith(record, node, 1);
    } else if (node == nullptr) {
        // A sender becomes a client through a registration record with a non-zero subcommand.
        // Subcommand 0 just refreshes the age of a known client; from an unknown one it leads to
        // the announcement below, as other commands do.
        const std::uint8_t subcommand = record[1] >= 2 ? record[3] : 0;
        if (command == 0x1F && subcommand != 0) {
            if (NodeEntry* added = NodeAdd(source))
                DispatchWith(record, added, 1);
        } else if (Fw().secondStage == 2 || (Fw().secondStage == 1 && source != 196)) {
            // An unknown sender gets the display's settings and an announcement addressed to it,
            // while its record is dropped. In stage 1 source 196 gets no such answer.
            SendDisplayStatus();
            AnnounceDisplay(source);
        }
    } else {
        node->age = 0;
        DispatchWith(record, node, 1);
    }
    RingPop(1);
    return true;
}

bool RxRing2Poll()
{
    const std::uint8_t* record = RingPeek(2);
    if (record == nullptr)
        return false;
    NodeEntry* node = NodeFind(record[0]);
    // Records from senders without an entry are popped unused.
    if (node != nullptr) {
        // A full-screen page waiting for its turn keeps its records.
        if (node->pageKind == 5 || node->pageKind == 6) {
            // Returning before the pop leaves the record at the head, so the records behind it
            // wait too and their order is kept.
            Share().replayPending = true;
            return false;
        }
        node->age = 0;
        g_nodes.lastDrawing = node;
        // Page kinds 12 and 13 lose their open state unless setupState or infoState is 3. Their
        // drawing is then dropped by the test below.
        if ((node->pageKind == 12 || node->pageKind == 13) && Fw().setupState != 3 && g_nodes.infoState != 3)
            node->pageState = 0;
        const std::uint8_t command = record[2];
        // With no open page, just the commands 0x06, 0x07 and 0x10 get through; other records are
        // discarded.
        if (node->pageState != 0 || command == 0x06 || command == 0x07 || command == 0x10)
            DispatchWith(record, node, 2);
    }
    RingPop(2);
    return true;
}

// Returns 1 when nothing is waiting, 0 when a record was consumed without being run, and 3 when it
// was run or passed to a sharing handler.
int LocalCmdPoll()
{
    const std::uint8_t* record = CmdLocalPeek();
    if (record == nullptr)
        return 1;
    NodeEntry& own = g_nodes.table[kOwnEntry];
    const std::uint8_t command = record[2];
    const std::uint8_t subcommand = record[1] >= 2 ? record[3] : 0;
    int result = 3;
    // The sharing handlers consume their records themselves: a warning takes
    // the rest of its page with it.
    if (command == 0x10 && subcommand == 7) {
        ShareOnFullScreen(record);
        return 3;
    }
    if (command == 0x10 && subcommand == 6) {
        ShareOnWarning(record);
        return 3;
    }
    if (own.pageState == 0 && command == 0x07) {
        ShareOnClose(record);
        return 3;
    }
    // Dropped before the page test, so it is not run even while the own page is open.
    if (command == 0x10 && subcommand == 5) {
        result = 0;
    } else if (own.pageState == 0 && command != 0x10) {
        result = 0;
    } else {
        DispatchWith(record, &own, -1);
    }
    CmdLocalConsume();
    return result;
}

// --- Streams ---

int StreamOpen(std::uint8_t owner)
{
    if (g_nodes.openCount >= g_nodes.openStreams.size())
        return -1;
    for (unsigned i = 0; i < 8; ++i) {
        ClientStream& stream = g_nodes.streams[i];
        if (stream.owner != kNoAddress)
            continue;
        stream = ClientStream{};
        stream.owner = owner;
        stream.node = NodeFind(owner);
        g_nodes.openStreams[g_nodes.openCount++] = static_cast<std::uint8_t>(i);
        return static_cast<int>(i);
    }
    return -1;
}

// Stores a whole record or nothing: one that would pass the end of the buffer raises alarm 168 and
// returns false, so the reader does not meet a partial record.
bool StreamAppend(const std::uint8_t* record, int index)
{
    if (index < 0 || index >= static_cast<int>(g_nodes.streams.size()))
        return false;
    ClientStream& stream = g_nodes.streams[static_cast<unsigned>(index)];
    const unsigned length = record[1] + 2u;
    if (stream.write + length > stream.bytes.size()) {
        AlarmRaise(168, stream.owner, 0);
        return false;
    }
    std::memcpy(stream.bytes.data() + stream.write, record, length);
    stream.write = static_cast<std::uint16_t>(stream.write + length);
    // Subcommand 0 of 0x10 closes the owner's page at once, without waiting for the replay to
    // reach it.
    if (record[2] == 0x10 && record[1] >= 2 && record[3] == 0 && stream.node != nullptr)
        NodeClosePage(*stream.node);
    return true;
}

// Replays at most one record per call. Share states 64 to 127 read slot 8; otherwise the low four
// bits are a position in openStreams, so 130 gives position 2, and a position past the open ones
// does nothing.
void StreamPoll()
{
    const std::uint8_t share = g_nodes.shareState;
    unsigned index = 8;
    if (share < 64 || share > 127) {
        const unsigned open = share & 15u;
        if (open >= g_nodes.openCount)
            return;
        index = g_nodes.openStreams[open];
    }
    ClientStream& stream = g_nodes.streams[index];
    // Source and length must both be present before the record can be measured.
    if (stream.read + 2u > stream.write)
        return;
    const std::uint8_t* record = stream.bytes.data() + stream.read;
    // Advanced before the record is examined, so the early returns below skip it instead of
    // meeting it again on the next call.
    stream.read = static_cast<std::uint16_t>(stream.read + record[1] + 2);
    // A page opening is noted in streamPageSub and streamPageParam instead of being run; a missing
    // parameter is stored as 0.
    if (record[2] == 0x10 && record[1] >= 2 && record[3] != 0) {
        g_nodes.streamPageSub = record[3];
        g_nodes.streamPageParam = record[1] >= 3 ? record[4] : 0;
        return;
    }
    // Sound commands run while runOnce is set, and the first one clears it, so repeated replays
    // stay silent.
    if (record[2] == 0x01) {
        if (!stream.runOnce)
            return;
        stream.runOnce = false;
    }
    // Replayed drawing works on a separate entry, so it does not change the client's own drawing
    // state.
    DispatchWith(record, &g_nodes.replay, -1);
}

// Does nothing for an index that is not open. Later entries move down one place to keep the
// opening order: closing stream 1 in {4, 1, 6} gives {4, 6}, and a selectedStream of 2 becomes 1,
// still meaning stream 6.
void StreamClose(int index)
{
    for (unsigned i = 0; i < g_nodes.openCount; ++i) {
        if (g_nodes.openStreams[i] != index)
            continue;
        for (unsigned j = i; j + 1 < g_nodes.openCount; ++j)
            g_nodes.openStreams[j] = g_nodes.openStreams[j + 1];
        --g_nodes.openCount;
        if (g_nodes.selectedStream > i)
            --g_nodes.selectedStream;
        ClientStream& stream = g_nodes.streams[static_cast<unsigned>(index)];
        // The alarm number is built from owner and code, so it must be cancelled before the slot
        // is emptied.
        HalMessageCenterAlarm(static_cast<std::uint16_t>(stream.owner * 256 + stream.code), false, false);
        stream = ClientStream{};
        return;
    }
}

void StreamReset()
{
    ClientStream& replay = g_nodes.streams[8];
    // A page still waiting as kind 5 is closed too, otherwise RxRing2Poll would go on holding back
    // that client's records.
    if (replay.node != nullptr && replay.node->pageKind == 5)
        NodeClosePage(*replay.node);
    replay = ClientStream{};
}

std::uint16_t StreamBufferMaxFill()
{
    std::uint16_t fill = 0;
    for (const ClientStream& stream : g_nodes.streams)
        fill = std::max(fill, stream.write);
    return fill;
}

// --- Announcements ---

void AnnounceDisplay(std::uint8_t destination)
{
    const std::uint8_t msg[] = {6, 0x1E, 0x01, eeImage[EE_UNITS], eeImage[EE_LEGACY_LANGUAGE], 0, 0};
    SendTo(2, destination, msg);
}

void SendDisplayStatus()
{
    // EEPROM bytes 491, 490 and 489 become bits 0, 1 and 2; if 491 and 489 are non-zero the flags
    // are 5.
    std::uint8_t flags = 0;
    for (unsigned bit = 0; bit < 3; ++bit)
        if (eeImage[491 - bit] != 0)
            flags = static_cast<std::uint8_t>(flags | 1u << bit);
    const std::uint8_t msg[] = {
        6, 0x62, eeImage[EE_UNITS], eeImage[EE_LANGUAGE], eeImage[EE_REGION], eeImage[EE_REGION + 1], flags};
    Broadcast(4, msg);
    // After a language change, this marks the broadcast so that HandleDisplayStatus accepts
    // refusals.
    if (g_nodes.languageChanged) {
        g_nodes.languageChanged = false;
        g_nodes.settingsJustBroadcast = true;
    }
}

// Packs client addresses, five to a message, padded with 255. Some clients bring extra addresses
// with them. Seven addresses make two messages, numbered 0x21 and 0x22 (count in the high four
// bits, index in the low), the second ending in three 255 bytes. An empty list sends nothing.
void AddressListSend(std::uint8_t destination)
{
    std::uint8_t list[15];
    std::memset(list, 255, sizeof list);
    unsigned length = 0;
    bool pairSeen = false;
    auto put = [&](std::uint8_t byte) {
        // Addresses beyond the fifteenth are left out, which limits the list to three messages.
        if (length < sizeof list)
            list[length++] = byte;
    };
    for (unsigned i = 0; i < kClientSlots; ++i) {
        const NodeEntry& node = g_nodes.table[i];
        if (!node.inUse || node.address == kNoAddress)
            continue;
        put(node.address);
        // Clients 192 and 206 share the extra pair 193 and 194, so it is added once even when both
        // are present.
        if (node.address == 252) {
            put(43);
        } else if ((node.address == 192 || node.address == 206) && !pairSeen) {
            pairSeen = true;
            put(193);
            put(194);
        } else if (node.address == 196) {
            put(178);
            put(179);
            put(180);
        }
    }
    const unsigned count = (length + 4) / 5;
    for (unsigned index = 1; index <= count; ++index) {
        std::uint8_t msg[9] = {8, 0xF1, 5, static_cast<std::uint8_t>(count * 16 + index)};
        std::memcpy(msg + 4, list + (index - 1) * 5, 5);
        SendTo(7, destination, msg);
    }
}

// --- This module's commands ---

void HandleSettingsRequest()
{
    if (Fw().secondStage != 2)
        return;
    // The tractor gets an answer only while a language change is pending. This must be tested
    // before SendDisplayStatus, which clears that mark.
    if (gCurMsg[0] == g_nodes.tractorAddress && !g_nodes.languageChanged)
        return;
    SendDisplayStatus();
    const std::uint8_t msg[] = {3, 0x1D, eeImage[EE_UNITS], eeImage[EE_LEGACY_LANGUAGE]};
    Broadcast(4, msg);
}

// Subcommands 1 to 3 carry the name, 4 the capability, 5 the identity, 6 completes the
// registration and 7 signs off. Roles are matched by name in step 6, so the name parts have to
// arrive before it.
void HandleRegistration()
{
    NodeEntry* node = gCurNode;
    if (node == nullptr)
        return;
    const std::uint8_t subcommand = CmdByte(3);
    const std::uint8_t address = node->address;
    switch (subcommand) {
    case 0:
        node->age = 0;
        break;
    case 1:
    case 2:
    case 3: {
        // Each part covers six characters, at 0, 6 or 12. Part 2 with length 5 has three
        // characters: they go to 6 to 8 and the zero to 9. The next part overwrites that zero, so
        // parts must come in rising order or the name is cut short.
        const unsigned at = (subcommand - 1u) * 6u;
        // The length test keeps the unsigned subtraction from wrapping to a huge count.
        const unsigned count = gCurMsg[1] >= 2 ? std::min(gCurMsg[1] - 2u, 6u) : 0u;
        for (unsigned i = 0; i < count; ++i)
            node->name[at + i] = static_cast<char>(gCurMsg[4 + i]);
        node->name[at + count] = 0;
        if (subcommand == 1)
            node->registration = 1;
        break;
    }
    case 4:
        node->capability = CmdByte(4);
        // A client with this capability bit takes it away from the built-in menu entry.
        if ((node->capability & 0x10) != 0) {
            g_nodes.table[kMenuEntry].capability = 0;
            Areas().windowFlags |= 0x04;
        }
        break;
    case 5:
        for (unsigned i = 0; i < 6; ++i)
            node->identity[i] = CmdByte(4 + i);
        break;
    case 6: {
        node->registration = 2;
        std::uint8_t a = 0;
        std::uint8_t b = 0;
        // The reply tells the new client the current mode: mode 3 with runPage 2 sends 0 and 0x22,
        // mode 2 sends 1 and 0, mode 1 sends 6 and 0.
        if (Fw().mode == 3) {
            b = static_cast<std::uint8_t>(0x20 + g_nodes.runPage);
        } else if (Fw().mode == 2) {
            a = 1;
        } else if (Fw().mode == 1) {
            a = 6;
        }
        const std::uint8_t msg[] = {3, 0x04, a, b};
        CanQueueMessage(5, 0xEF, OwnAddress(), address, msg);
        if (std::strcmp(node->name, "Helmsure") == 0)
            g_nodes.steeringAddress = address;
        else if (std::strcmp(node->name, "Tractor") == 0)
            g_nodes.tractorAddress = address;
        if (address == kTractorNode)
            EeSetNode28Flag(false);
        if (IsGuidance(address)) {
            (address == kGuidanceA ? g_nodes.guidance210 : g_nodes.guidance252) = true;
            AlarmRaise(239, address, 0);
        }
        // Once the list has been requested, each completed registration broadcasts it again.
        if (g_nodes.addressListRequested)
            AddressListSend(255);
        break;
    }
    case 7:
        if (address == kTractorNode)
            EeSetNode28Flag(true);
        ClearRoles(*node);
        NodeRemove(*node);
        // The slot is free now, so code running after this handler must not use it through
        // gCurNode.
        gCurNode = nullptr;
        break;
    default:
        AlarmRaise(21, address, subcommand);
        break;
    }
}

void HandleDisplayStatus()
{
    // Byte 4 is where the display's own 0x62 message carries the language. A 255 there, after a
    // language change was broadcast, lists the client as refused.
    if (gCurNode == nullptr || !g_nodes.settingsJustBroadcast || CmdByte(4) != 255)
        return;
    AlarmRaise(227, gCurNode->address, 0);
    LostNodeAdd(g_nodes.refused, gCurNode->address, gCurNode->name);
}

void HandleAddressListRequest()
{
    static constexpr std::uint8_t kExpected[] = {0, 0, 0xEF, 0, 0xF1, 5};
    // A short record cannot match, because CmdByte returns 0 past its end and the last expected
    // bytes are not zero.
    for (unsigned i = 0; i < sizeof kExpected; ++i)
        if (CmdByte(3 + i) != kExpected[i])
            return;
    AddressListSend(gCurMsg[0]);
    g_nodes.addressListRequested = true;
}
