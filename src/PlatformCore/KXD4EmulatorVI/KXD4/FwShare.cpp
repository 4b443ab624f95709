/*
 * Decides which requested page has the screen and opens, closes and feeds it keys. Requests wait
 * in Nodes() until ShareRequest sorts them by page kind into the replay stream, an open stream or
 * the message-center list; ShareRecord then moves client records from ring 2 into their stream.
 * The state byte tells what is shown, and for an open stream its low four bits are the slot.
 * Ending a page sets the state to 0, from which ShareSelectNext picks a successor. A full-screen
 * page saves the operator's modes when it opens, and they have to be restored when it ends.
 */
#include "KXD4/FwShare.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRaster.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwSetupMode.hpp"
#include "KXD4/IO_NRV.hpp"

#include <algorithm>
#include <initializer_list>

namespace {

ShareState g_share;

constexpr std::uint8_t kPageControl = 0x10;
constexpr std::uint8_t kPopupLayer = 7;
constexpr std::uint8_t kOwnPageLayer = 12;
constexpr unsigned kReplayStream = 8;
// The marker box lies inside this band (182 + 16 = 198, 2 + 12 = 14), so ClearBand wipes the
// marker too. ShareShowStream and ShareShowReplay therefore set moreMarker to 0, which gets it
// drawn again.
constexpr std::uint16_t kBottomBand[4] = {0, 0, 200, 41};
// The more-pages marker: a downward arrow at the right end of the band.
constexpr std::uint16_t kMarkerBox[4] = {182, 2, 16, 12};
constexpr std::size_t EE_THREE_WAY_CHOICE = 48;
constexpr std::size_t EE_THREE_WAY_FIRST = 52;
constexpr std::size_t EE_ALERT_SETTING = 496;
constexpr std::uint16_t kAlertChoiceText = 459;

// Run pages other than 2 count as half 1, so the result can serve directly as a layer number.
std::uint8_t Half() { return Nodes().runPage == 2 ? 2 : 1; }

std::uint8_t& State() { return Nodes().shareState; }

// The range covers the groups half 1, half 2 and full-screen. 0xA2, for example, is slot 2 shown
// on half 2.
bool StreamShown() { return State() >= 0x80 && State() <= 0xBF; }
bool ReplayShown() { return State() >= 64 && State() <= 127; }
bool PopupShown() { return State() >= kSharePopup; }

void SendTo(std::uint8_t destination, std::initializer_list<std::uint8_t> bytes)
{
    // The first byte is the length, which leaves room for at most eight more: {0x04, 5, 201} goes
    // out as 3, 0x04, 5, 201.
    std::uint8_t msg[9] = {static_cast<std::uint8_t>(bytes.size())};
    std::uint8_t* at = msg + 1;
    for (std::uint8_t b : bytes)
        *at++ = b;
    CanQueueMessage(5, 0xEF, FwOwnAddress(), destination, msg);
}

void ClearBand(std::uint8_t half)
{
    if (half == 1 || half == 2) {
        GfxClearRect(half, kBottomBand);
        HalRefreshPage(half);
    }
}

void DrawMarker(std::uint8_t half)
{
    // GfxFillRect works from the global cursor, layer and colour, so they are put back for whoever
    // was drawing before.
    const std::int16_t x = gGfxX, y = gGfxY;
    const std::uint8_t layer = gGfxLayer, colour = gGfxColour, thick = gGfxThick;
    gGfxLayer = half;
    gGfxColour = 0;
    // Rows of a triangle pointing down, 2 pixels high each.
    for (int row = 0; row < 6; ++row) {
        // Row 0 is 12 wide at x 184, y 12; row 5 is 2 wide at x 189, y 2. y grows upwards, so the
        // narrow row is the tip.
        gGfxX = static_cast<std::int16_t>(kMarkerBox[0] + 2 + row);
        gGfxY = static_cast<std::int16_t>(kMarkerBox[1] + 10 - 2 * row);
        GfxFillRect(static_cast<std::int16_t>(12 - 2 * row), 2);
    }
    gGfxX = x;
    gGfxY = y;
    gGfxLayer = layer;
    gGfxColour = colour;
    gGfxThick = thick;
    HalRefreshPage(half);
}

void RemoveMarker(std::uint8_t half)
{
    GfxClearRect(half, kMarkerBox);
    HalRefreshPage(half);
}

void ResetPlayer(std::uint8_t kind, std::uint8_t state)
{
    // Open streams and the replay are played through this one entry, so the position and font the
    // last page left behind must not carry over.
    NodeEntry& player = Nodes().replay;
    player.cursorX = 0;
    player.cursorY = 0;
    player.font = 12;
    player.attribute = 0;
    player.pageKind = kind;
    player.pageState = state;
    player.redraw = false;
}

void SaveModes()
{
    // When one full-screen page follows another, the first saved set stays, as it is the
    // operator's. Whoever restores it has to clear modesSaved, or the next page would keep
    // outdated modes.
    if (g_share.modesSaved)
        return;
    const FwState& fw = Fw();
    g_share.savedMode = fw.mode;
    g_share.savedModePrevious = fw.modePrevious;
    g_share.savedModeRequest = fw.modeRequest;
    g_share.modesSaved = true;
}

void RestoreModes()
{
    FwState& fw = Fw();
    fw.mode = g_share.savedMode;
    fw.modePrevious = g_share.savedModePrevious;
    fw.modeRequest = g_share.savedModeRequest;
}

void StopOwnSound()
{
    // Sound is stopped only if an own alarm started it, so ending a client's pop-up does not cut
    // off other sounds.
    if (g_share.ownAlarmSound)
        SndStopAll();
    g_share.ownAlarmSound = false;
}

// The open-stream slot of (owner, code), or -1.
int OpenSlotOf(std::uint8_t owner, std::uint8_t code)
{
    // The result is a position in openStreams, as CloseSlot and ShareShowStream take it, and not
    // the stream number StreamAppend takes.
    const NodeState& nodes = Nodes();
    for (unsigned i = 0; i < nodes.openCount; ++i) {
        const ClientStream& stream = nodes.streams[nodes.openStreams[i]];
        if (stream.owner == owner && stream.code == code)
            return static_cast<int>(i);
    }
    return -1;
}

// Closes open stream slot i, ending it first when shown; a shown stream
// behind it moves down with the table.
void CloseSlot(unsigned slot)
{
    NodeState& nodes = Nodes();
    if (slot >= nodes.openCount)
        return;
    // The shown page is ended while openStreams still holds its slot, because ShareEndStream marks
    // that stream as played. Closing slot 0 while the state is 0x82 gives 0x81: the same page, one
    // slot lower.
    if (StreamShown()) {
        const unsigned shown = State() & 15u;
        if (shown == slot)
            ShareEndStream();
        else if (shown > slot)
            --State();
    }
    // lastStream is a slot as well and moves down with the table, but 255 is a marker and must not
    // be counted down.
    if (g_share.lastStream != 255 && g_share.lastStream > slot)
        --g_share.lastStream;
    StreamClose(nodes.openStreams[slot]);
}

bool HasUnplayed(const ClientStream& stream) { return stream.read < stream.write; }

// Brings up layer 7 for a full-screen page. The display's own page is shown at once, a client's
// only at the end of the step through showLayer. The state must be set before the call, since the
// owner is found through it.
void ShareOwnPage()
{
    HalClearPage(kPopupLayer, false);
    bool own = false;
    const RingState& rings = Rings();
    if (PopupShown())
        own = rings.mcCount != 0 && rings.mcAlarms[0].source == kOwnSource;
    else if (StreamShown() && (State() & 15u) < Nodes().openCount)
        own = Nodes().streams[Nodes().openStreams[State() & 15u]].owner == kOwnSource;
    if (own) {
        HalShowPage(kPopupLayer);
        // This also cancels a layer that an ending page asked for earlier in the step and that
        // would replace this one.
        g_share.showLayer = 255;
    } else {
        g_share.showLayer = kPopupLayer;
    }
    SaveModes();
}

int McIndexOf(std::uint8_t source, std::uint8_t code)
{
    const RingState& rings = Rings();
    for (std::uint32_t i = 0; i < rings.mcCount; ++i)
        if (rings.mcAlarms[i].source == source && rings.mcAlarms[i].code == code)
            return static_cast<int>(i);
    return -1;
}

void McAnnounce(std::uint8_t source, std::uint8_t code, bool on)
{
    // The source is the high byte and the code the low one: 128 and 200 give 32968.
    HalMessageCenterAlarm(static_cast<std::uint16_t>(source * 256 + code), true, on);
}

// The message-center entry i leaves the list; the shown first one is ended.
void McEntryEnd(std::uint32_t index)
{
    // Copied, because the announcement needs source and code after McAlarmRemove. Only the first
    // entry can be on the screen, so any other leaves without touching state, modes or sound.
    const RingState::McAlarm entry = Rings().mcAlarms[index];
    if (index == 0 && PopupShown()) {
        ShareEndOwn();
        StopOwnSound();
    }
    McAlarmRemove(index);
    McAnnounce(entry.source, entry.code, false);
}

void ShareSelectNext()
{
    // Alarms come first, then the newest unplayed stream, then an unplayed replay. Once all are
    // played, mode 3 keeps cycling through them, while other modes show nothing.
    NodeState& nodes = Nodes();
    const RingState& rings = Rings();
    if (rings.mcCount == 0) {
        for (unsigned i = nodes.openCount; i-- > 0;)
            if (HasUnplayed(nodes.streams[nodes.openStreams[i]])) {
                ShareShowStream(i);
                return;
            }
        const ClientStream& replay = nodes.streams[kReplayStream];
        if (replay.owner != kNoAddress && HasUnplayed(replay)) {
            ShareShowReplay();
            // ShareShowReplay leaves the state at 0 when the replay does not belong to this half
            // or the mode is not 3; the choice then goes on below.
            if (State() != 0)
                return;
        }
        if (Fw().mode != 3)
            return;
        if (g_share.halfCleanup) {
            g_share.halfCleanup = false;
            ClearBand(Half());
        }
        const bool replayHere = replay.owner != kNoAddress && g_share.replayHalf == Half();
        if (nodes.openCount != 0) {
            // With three streams and a replay on this half the order is 2, 1, 0, replay, 2. After
            // the replay lastStream is 255, which leads to the newest slot again. The minimum
            // keeps the slot in range if streams have closed meanwhile.
            if (g_share.lastStream != 255 && g_share.lastStream > 0)
                ShareShowStream(std::min<unsigned>(g_share.lastStream - 1u, nodes.openCount - 1u));
            else if (g_share.lastStream == 0 && replayHere)
                ShareShowReplay();
            else
                ShareShowStream(nodes.openCount - 1u);
        } else if (replayHere) {
            ShareShowReplay();
        }
        return;
    }
    State() = kSharePopup;
    const RingState::McAlarm& first = rings.mcAlarms[0];
    if (first.source == kOwnSource) {
        const std::uint8_t code = first.code;
        const bool drawn = code == 200 || code == 201 || code == 210 || code == 211 || code == 213 ||
                           (code >= 220 && code <= 227) || code == 230 || (code >= 232 && code <= 240);
        if (!drawn)
            return;
        PopupQueue(code);
        g_share.ownAlarmTicks = kOwnAlarmTicks;
        g_share.ownAlarmSound = true;
    } else {
        // The client has to send its page again, since a request that only joined the list had its
        // page closed. With mcReplyPending set, ShareAlarmRequest answers when the same code is
        // requested again.
        SendTo(first.source, {0x04, 5, first.code});
        g_share.mcReplyPending = true;
    }
    ShareOwnPage();
}

void ShareFullPageRequest(NodeEntry& node)
{
    NodeState& nodes = Nodes();
    if (Fw().mode != 3 || nodes.pageOwner != node.address) {
        NodeClosePage(node);
        return;
    }
    // There is a single replay stream, so another client's full page must be closed before the
    // stream changes its owner.
    for (unsigned i = 0; i < kClientSlots; ++i) {
        NodeEntry& other = nodes.table[i];
        if (&other != &node && other.inUse && other.pageKind == 5)
            NodeClosePage(other);
    }
    if (ReplayShown())
        ShareEndReplay();
    StreamReset();
    ClientStream& replay = nodes.streams[kReplayStream];
    replay.owner = node.address;
    replay.code = nodes.fullScreenParam;
    replay.node = &node;
    g_share.replayHalf = Half();
    // Below 192 no pop-up is shown, and a warning gives way at once. Behind a pop-up (240) the
    // recording waits until ShareSelectNext finds it unplayed.
    if (State() < 192)
        ShareShowReplay();
}

// Moves the head of ring 2 into the stream when the node sent it.
void RecordFromRing(const NodeEntry& node, int stream)
{
    const std::uint8_t* record = RingPeek(2);
    if (record == nullptr || record[0] != node.address)
        return;
    StreamAppend(record, stream);
    RingPop(2);
}

void ShareStreamRequest(NodeEntry& node, std::uint8_t code)
{
    NodeState& nodes = Nodes();
    const std::uint8_t owner = node.address;
    // A repeated request replaces the earlier recording, so owner and code stay unique among the
    // open streams.
    if (const int slot = OpenSlotOf(owner, code); slot >= 0)
        CloseSlot(static_cast<unsigned>(slot));
    // New streams take the last slot, so slot 0 is the one open longest.
    if (nodes.openCount >= nodes.openStreams.size())
        CloseSlot(0);
    const int index = StreamOpen(owner);
    if (index < 0) {
        NodeClosePage(node);
        return;
    }
    ClientStream& stream = nodes.streams[static_cast<unsigned>(index)];
    stream.code = code;
    stream.node = &node;
    stream.runOnce = true;
    // ShareShowStream looks for the page control in byte 2, so the stream has to begin with this
    // record. The length 3 counts the control, the kind and the code.
    const std::uint8_t open[] = {owner, 3, kPageControl, 6, code};
    StreamAppend(open, index);
    if (owner == kOwnSource) {
        g_share.lastWarning = code;
        // The rest of the display's page up to its close.
        while (const std::uint8_t* record = CmdLocalPeek()) {
            // A page control with parameter 0 ends the page. Later records stay in the queue for
            // their own handlers; an empty queue ends the loop as well.
            const bool close = record[2] == kPageControl && record[1] >= 2 && record[3] == 0;
            StreamAppend(record, index);
            CmdLocalConsume();
            if (close)
                break;
        }
        // The own page is completely recorded by now. A client's page stays open instead, and
        // ShareRecord adds its further records as they arrive.
        NodeClosePage(node);
    } else {
        node.pageState = 0;
        RecordFromRing(node, index);
    }
    HalMessageCenterAlarm(static_cast<std::uint16_t>(owner * 256 + code), false, true);
    if (!PopupShown())
        ShareShowStream(nodes.openCount - 1u);
}

void ShareAlarmRequest(NodeEntry& node, std::uint8_t code, std::uint8_t rank)
{
    RingState& rings = Rings();
    const std::uint8_t owner = node.address;
    if (const int at = McIndexOf(owner, code); at >= 0) {
        if (at == 0) {
            node.pageState = 192;
            if (owner != kOwnSource && g_share.mcReplyPending) {
                SendTo(owner, {0x04, 10, code});
                g_share.mcReplyPending = false;
            }
        } else {
            NodeClosePage(node);
        }
        return;
    }
    // A full list refuses even an alarm that outranks its entries, because this test comes before
    // the ranks are compared.
    if (rings.mcCount >= rings.mcAlarms.size()) {
        AlarmRaise(kShareListFullAlarm, owner, code);
        if (owner != kOwnSource)
            SendTo(owner, {0x04, 9, code});
        NodeClosePage(node);
        return;
    }
    // Equal rank does not displace: with rank 5 shown, another 5 is only listed and its page
    // closed, while a 6 goes on below and takes the screen.
    if (PopupShown() && rings.mcCount != 0 && rings.mcAlarms[0].rank >= rank) {
        if (McAlarmInsert(owner, code, rank) != 0)
            McAnnounce(owner, code, true);
        NodeClosePage(node);
        return;
    }
    if (PopupShown() && rings.mcCount != 0) {
        const std::uint8_t shownOwner = rings.mcAlarms[0].source;
        if (shownOwner != owner)
            if (NodeEntry* other = NodeFind(shownOwner))
                NodeClosePage(*other);
    }
    StopOwnSound();
    // The operator's modes return to Fw() before ShareOwnPage saves again, so the new pop-up
    // inherits them and not what was set under the previous page.
    if (g_share.modesSaved) {
        RestoreModes();
        g_share.modesSaved = false;
    }
    if (State() >= kShareOver && State() <= 0xBF)
        ShareEndStream();
    if (McAlarmInsert(owner, code, rank) != 0)
        McAnnounce(owner, code, true);
    node.pageState = 255;
    State() = kSharePopup;
    if (owner == kOwnSource) {
        g_share.ownAlarmTicks = kOwnAlarmTicks;
        g_share.ownAlarmSound = true;
    } else {
        SendTo(rings.mcAlarms[0].source, {0x04, 10, code});
    }
    // Set before ShareOwnPage, so that the saved request is 3 as well. ShareStep holds it back
    // until the pop-up ends.
    if (Fw().mode == 0)
        Fw().modeRequest = 3;
    ShareOwnPage();
}

void ShareRequest()
{
    NodeState& nodes = Nodes();
    const std::uint8_t owner = nodes.fullScreenOwner;
    const std::uint8_t code = nodes.fullScreenParam;
    NodeEntry* node = owner == kOwnSource ? &nodes.table[kOwnEntry] : NodeFind(owner);
    if (node != nullptr && node->inUse) {
        if (node->pageKind == 5)
            ShareFullPageRequest(*node);
        else if (node->pageKind == 6 && code >= 1 && code <= 199)
            ShareStreamRequest(*node, code);
        else if (node->pageKind == 7 && code >= 200 && code <= 254)
            ShareAlarmRequest(*node, code, nodes.shareLayout);
        else
            NodeClosePage(*node);
    }
    // Cleared also when the node is unknown, since ShareOnFullScreen takes no new request while an
    // owner is entered here.
    nodes.fullScreenOwner = kNoAddress;
    nodes.fullScreenParam = 0;
}

void ShareRecord()
{
    g_share.replayPending = false;
    NodeState& nodes = Nodes();
    const std::uint8_t* record = RingPeek(2);
    if (record == nullptr)
        return;
    NodeEntry* node = NodeFind(record[0]);
    if (node == nullptr)
        return;
    int stream = -1;
    if (node->pageKind == 5 && nodes.streams[kReplayStream].owner == node->address) {
        stream = static_cast<int>(kReplayStream);
    } else if (node->pageKind == 6) {
        // Searched from the newest slot, so with several streams of one client the record goes to
        // the one opened last.
        for (unsigned i = nodes.openCount; i-- > 0 && stream < 0;)
            if (nodes.streams[nodes.openStreams[i]].owner == node->address)
                stream = nodes.openStreams[i];
    }
    if (stream < 0) {
        // Its stream was closed while it still recorded: the page ends, or
        // its records would hold ring 2 for good.
        if (node->pageKind == 5 || node->pageKind == 6)
            NodeClosePage(*node);
        return;
    }
    StreamAppend(record, stream);
    RingPop(2);
}

void ShareClose(std::uint8_t source, std::uint8_t code)
{
    NodeState& nodes = Nodes();
    // The code selects the target: 255 the replay, 1 to 199 an open stream, 200 to 254 an alarm. 0
    // matches none of them.
    if (code == 255) {
        if (nodes.streams[kReplayStream].owner == source) {
            if (ReplayShown())
                ShareEndReplay();
            StreamReset();
        }
    } else if (code >= 1 && code < 200) {
        if (const int slot = OpenSlotOf(source, code); slot >= 0)
            CloseSlot(static_cast<unsigned>(slot));
    } else if (code >= 200) {
        if (const int at = McIndexOf(source, code); at >= 0) {
            // Tested before McEntryEnd, which sets the state to 0. ShareSelectNext later clears
            // the band because of this flag.
            if (at == 0 && PopupShown())
                g_share.halfCleanup = true;
            McEntryEnd(static_cast<std::uint32_t>(at));
        }
    }
    g_share.closeRequest = false;
}

// Closes the display's own pop-up shown first: the key is used up.
void CloseOwnPopup()
{
    Fw().keyIndex = 0;
    McEntryEnd(0);
}

void MarkEeprom(std::size_t offset, std::uint8_t value)
{
    eeImage[offset] = value;
    EeMarkDirty(static_cast<std::uint16_t>(offset), 1);
}

void OwnPopupKeys(std::uint8_t code, std::uint8_t key)
{
    DiagState& diag = Diag();
    FwState& fw = Fw();
    const bool c = key == 7;
    const bool g = key == kKeyG;
    switch (code) {
    case 200:
    case 233:
        if (g)
            CloseOwnPopup();
        break;
    case 201:
        if (c) {
            // Closing runs RestoreModes, which copies these values into Fw(). Written before the
            // close, they lead to mode 2 instead of back to the earlier mode.
            g_share.savedMode = 2;
            g_share.savedModeRequest = 2;
            fw.setupState = 6;
            CloseOwnPopup();
        } else if (g) {
            WarnPush(12);
            CloseOwnPopup();
        }
        break;
    case 210:
    case 212:
    case 213:
    case 220:
    case 221:
    case 225:
    case 226:
    case 227:
    case 228:
    case 236:
    case 237:
        if (g || (code == 237 && c))
            CloseOwnPopup();
        break;
    case 211:
        if (g) {
            // Stops the sound directly, because StopOwnSound does nothing once the tick count has
            // run out and cleared ownAlarmSound.
            SndStopAll();
            CloseOwnPopup();
        }
        break;
    case 224:
        if (g) {
            diag.timers[212] = 0;
            CloseOwnPopup();
        }
        break;
    case 230:
        if (c) {
            // The address page keeps only the displays' own addresses.
            const std::uint8_t candidate = SetupMode().addressCandidate;
            if (candidate >= 128 && candidate <= 131)
                MarkEeprom(EE_OWN_ADDRESS, candidate);
            // The pop-up closes even when the candidate was not stored, as with 132.
            CloseOwnPopup();
        } else if (g) {
            diag.timers[224] = 0;
            CloseOwnPopup();
        }
        break;
    case 231:
        if (g) {
            MarkEeprom(EE_OWN_ADDRESS, 129);
            CloseOwnPopup();
        }
        break;
    case 232:
        if (c) {
            MarkEeprom(EE_OWN_ADDRESS, 128);
            CloseOwnPopup();
        } else if (g) {
            diag.timers[226] = 0;
            CloseOwnPopup();
        }
        break;
    case 234:
        if (g) {
            diag.timers[232] = 0;
            CloseOwnPopup();
        }
        break;
    case 235:
        if (c) {
            MarkEeprom(EE_THREE_WAY_FIRST, 1);
            MarkEeprom(EE_THREE_WAY_CHOICE, 0);
        }
        if (c || g)
            CloseOwnPopup();
        break;
    case 238:
        if (c) {
            SndPlay(4, 0);
            // The pop-up stays and is queued again after the change. The byte is marked for
            // writing only by the closing key, not at each change.
            ChoiceNext(eeImage[EE_ALERT_SETTING], kAlertChoiceText);
            fw.keyIndex = 0;
            PopupQueue(238);
        } else if (g) {
            EeMarkDirty(EE_ALERT_SETTING, 1);
            SndPlay(4, 0);
            CloseOwnPopup();
        }
        break;
    default:
        break;
    }
}

void ShareKeys()
{
    NodeState& nodes = Nodes();
    FwState& fw = Fw();
    const std::uint8_t key = fw.keyIndex;
    if (ReplayShown()) {
        const ClientStream& replay = nodes.streams[kReplayStream];
        // A client no longer in the node table will not close its page, so its recording is
        // dropped here.
        if (NodeFind(replay.owner) == nullptr) {
            ShareEndReplay();
            StreamReset();
        } else if (key == kKeyG && g_share.moreMarker != 0) {
            // The key acts only while the marker announces another page; otherwise it is left for
            // others. The state becomes 0, and ShareSelectNext moves on in the same step.
            SndPlay(4, 0);
            fw.keyIndex = 0;
            ShareEndReplay();
        }
        return;
    }
    if (StreamShown()) {
        const unsigned slot = State() & 15u;
        if (slot >= nodes.openCount) {
            State() = 0;
            return;
        }
        const std::uint8_t owner = nodes.streams[nodes.openStreams[slot]].owner;
        // A full-screen page is left with kKeyF whether or not there is a marker; a page on a half
        // moves on with kKeyG only while the marker is there.
        const bool over = State() >= kShareOver;
        if ((!over && key == kKeyG && g_share.moreMarker != 0) || (over && key == kKeyF)) {
            SndPlay(4, 0);
            fw.keyIndex = 0;
            ShareEndStream();
        } else if (owner != kOwnSource && NodeFind(owner) == nullptr) {
            CloseSlot(slot);
        }
        return;
    }
    if (!PopupShown())
        return;
    const RingState& rings = Rings();
    if (rings.mcCount == 0) {
        ShareEndOwn();
        return;
    }
    const RingState::McAlarm first = rings.mcAlarms[0];
    // Keys for a client's pop-up are not handled here; ShareStep sends them to the client.
    if (first.source != kOwnSource) {
        if (NodeFind(first.source) == nullptr)
            McEntryEnd(0);
        return;
    }
    OwnPopupKeys(first.code, key);
}

void ShareMoreMarker()
{
    const NodeState& nodes = Nodes();
    const std::uint8_t half = Half();
    unsigned count = nodes.openCount;
    // The replay counts only on its own half: one open stream plus such a replay makes 2 and
    // brings the marker.
    if (nodes.streams[kReplayStream].owner != kNoAddress && g_share.replayHalf == half)
        ++count;
    if (count < 2) {
        if (g_share.moreMarker == half) {
            RemoveMarker(half);
            g_share.moreMarker = 0;
        }
        return;
    }
    if (g_share.moreMarker != half) {
        DrawMarker(half);
        g_share.moreMarker = half;
    }
}

} // namespace

ShareState& Share() { return g_share; }

void ShareResetAll() { g_share = ShareState{}; }

void ShareStep()
{
    NodeState& nodes = Nodes();
    FwState& fw = Fw();
    // In this setup state requests and ring records stay waiting and no new page is chosen, while
    // closing and keys still work.
    const bool setupHold = fw.mode == 2 && fw.setupState == 6;
    if (g_share.closeRequest)
        ShareClose(g_share.closeSource, g_share.closeCode);
    if (State() != 0)
        ShareKeys();
    if (!setupHold) {
        if (nodes.fullScreenOwner != kNoAddress)
            ShareRequest();
        if (g_share.replayPending)
            ShareRecord();
    }
    // Pages in the half groups end with the mode they were shown in. The range stops before 0xB0,
    // so full-screen pages, which carry saved modes, stay up.
    if (fw.mode != g_share.lastMode && State() >= 0x80 && State() <= 0xAF) {
        ShareEndStream();
        State() = 0;
    }
    const std::uint8_t half = Half();
    // A replay is tied to its half and ends. A warning starts again on the new half, its slot
    // kept: 0x81 becomes 0xA1.
    if (fw.mode == 3 && half != g_share.previousHalf) {
        if (ReplayShown()) {
            ShareEndReplay();
        } else if (StreamShown()) {
            ClearBand(g_share.previousHalf);
            if (g_share.moreMarker == g_share.previousHalf)
                g_share.moreMarker = 0;
            ShareShowStream(State() & 15u);
        }
    }
    if (!setupHold) {
        if (State() == 0)
            ShareSelectNext();
        else if (State() < kSharePopup)
            StreamPoll();
    }
    if (fw.mode == 3)
        ShareMoreMarker();
    if (PopupShown() && Rings().mcCount != 0) {
        const RingState::McAlarm& first = Rings().mcAlarms[0];
        // ShareTick counts down from 10. At 0 only the sound ends; the pop-up stays until it is
        // closed.
        if (first.source == kOwnSource && g_share.ownAlarmSound && g_share.ownAlarmTicks == 0) {
            SndStopAll();
            g_share.ownAlarmSound = false;
        }
        const std::uint8_t key = fw.keyIndex;
        if (first.source != kOwnSource && (key > 4 || key == kKeyP)) {
            SendTo(first.source, {0x03, static_cast<std::uint8_t>(KeyCharacter(key))});
            // Used up here, so that nothing running after this step acts on a key already sent to
            // the client.
            fw.keyIndex = 0;
        }
    }
    // Stored after the comparisons above, which need the values of the previous step.
    g_share.previousHalf = half;
    g_share.lastMode = fw.mode;
    // Switching last lets a page opened in this step override the layer requested by one that
    // ended in it.
    if (g_share.showLayer != 255) {
        HalShowPage(g_share.showLayer);
        g_share.showLayer = 255;
    }
    // Bit 0x10 is set in 0xB0 to 0xBF and in 240, but not in the half or replay groups. A mode
    // change requested under a full-screen page is thus kept for RestoreModes and withdrawn until
    // the page ends.
    if ((State() & 0x10) != 0 && fw.modeRequest != fw.mode) {
        g_share.savedModeRequest = fw.modeRequest;
        fw.modeRequest = fw.mode;
        g_share.modesSaved = true;
    }
}

void ShareOnFullScreen(const std::uint8_t* record)
{
    NodeState& nodes = Nodes();
    // A request arriving while another waits is dropped, though its record is consumed. A record
    // without a code gives 255, for which ShareRequest just closes the page.
    if (nodes.fullScreenOwner == kNoAddress) {
        nodes.fullScreenParam = record[1] >= 3 ? record[4] : 255;
        nodes.shareLayout = record[1] >= 4 ? record[5] : 0;
        nodes.fullScreenOwner = kOwnSource;
        NodeEntry& own = nodes.table[kOwnEntry];
        own.pageKind = 7;
        own.pageState = 192;
        own.cursorX = 0;
        own.cursorY = 0;
    }
    CmdLocalConsume();
}

void ShareOnWarning(const std::uint8_t* record)
{
    NodeState& nodes = Nodes();
    const std::uint8_t owner = nodes.fullScreenOwner;
    const std::uint8_t code = nodes.fullScreenParam;
    const std::uint8_t warning = record[1] >= 3 ? record[4] : 0;
    // Consumed before ShareStreamRequest, which writes the opening record itself and then takes
    // the following ones from the queue.
    CmdLocalConsume();
    WarnShownClear(warning);
    NodeEntry& own = nodes.table[kOwnEntry];
    own.pageKind = 6;
    if (warning >= 1 && warning <= 199)
        ShareStreamRequest(own, warning);
    else
        NodeClosePage(own);
    // A full-screen request that was waiting before the warning must still be there for
    // ShareRequest.
    nodes.fullScreenOwner = owner;
    nodes.fullScreenParam = code;
}

void ShareOnClose(const std::uint8_t* record)
{
    const std::uint8_t code = record[1] >= 2 ? record[3] : 0;
    CmdLocalConsume();
    if (code == 255)
        return;
    NodeState& nodes = Nodes();
    const bool clientMode = Fw().mode == 4 || (State() >= kShareOver && State() <= 0xBF && g_share.savedMode == 4);
    if (code == 0 && nodes.pageOwner == kOwnSource) {
        if (clientMode) {
            Fw().modeRequest = 3;
            nodes.pageOwner = kNoAddress;
        }
        return;
    }
    ShareClose(kOwnSource, code);
}

void ShareCloseOwn(std::uint8_t code)
{
    const std::uint8_t header[3] = {kOwnSource, 2, 0x07};
    CmdPostLocalCopy(header, &code);
}

void ShareCloseRequest(std::uint8_t source, std::uint8_t code)
{
    if (code == 0)
        return;
    g_share.closeSource = source;
    g_share.closeCode = code;
    g_share.closeRequest = true;
}

void ShareTick()
{
    // Stops at 0; a further decrement would wrap to 255 and keep the sound on.
    if (g_share.ownAlarmTicks != 0)
        --g_share.ownAlarmTicks;
}

void ShareShowStream(unsigned index)
{
    NodeState& nodes = Nodes();
    if (index >= nodes.openCount)
        return;
    const std::uint8_t mode = Fw().mode;
    // Mode 3 shows the page on the current half. Mode 0 keeps the present group, or starts with
    // half 1. Elsewhere the page goes full-screen, except for own streams while the last warning
    // is 31 or 32.
    std::uint8_t group = kShareOver;
    if (mode == 3)
        group = Half() == 2 ? kShareHalf2 : kShareHalf1;
    else if (mode == 0)
        group = State() >= 0x80 ? static_cast<std::uint8_t>(State() & 0xF0) : kShareHalf1;
    else if (nodes.streams[nodes.openStreams[index]].owner == kOwnSource &&
             (g_share.lastWarning == 31 || g_share.lastWarning == 32))
        group = kShareHalf1;
    // Set before ShareOwnPage, which finds the owner through the slot in this byte.
    State() = static_cast<std::uint8_t>(group + index);
    ClientStream& stream = nodes.streams[nodes.openStreams[index]];
    stream.read = 0;
    ResetPlayer(0, 0);
    if (stream.write >= 3 && stream.bytes[2] == kPageControl) {
        if (group == kShareOver) {
            ResetPlayer(kPopupLayer, 255);
            ShareOwnPage();
            g_share.warnFrame = true;
        } else if (mode != 0) {
            ResetPlayer(Half(), 192);
            ClearBand(Half());
        }
    }
    g_share.moreMarker = 0;
    g_share.lastStream = static_cast<std::uint8_t>(index);
}

void ShareShowReplay()
{
    NodeState& nodes = Nodes();
    ClientStream& replay = nodes.streams[kReplayStream];
    if (Fw().mode != 3 || replay.owner == kNoAddress || g_share.replayHalf != Half()) {
        State() = 0;
        return;
    }
    State() = Half() == 2 ? kShareReplayHalf2 : kShareReplayHalf1;
    ResetPlayer(Half(), 192);
    replay.read = 0;
    ClearBand(Half());
    g_share.moreMarker = 0;
    g_share.lastStream = 255;
}

// An ended stream counts as played: it shows again only when its turn
// comes, not as soon as nothing else is shown.
void ShareEndReplay()
{
    ClientStream& replay = Nodes().streams[kReplayStream];
    // Not Half(): after a switch of halves that already names the new one, while the replay's band
    // is on the other.
    ClearBand(g_share.replayHalf);
    replay.read = replay.write;
    State() = 0;
}

void ShareEndStream()
{
    NodeState& nodes = Nodes();
    const std::uint8_t state = State();
    if (state < 0x80 || state > 0xBF)
        return;
    const std::uint8_t group = state & 0xF0;
    if (group == kShareHalf1 || group == kShareHalf2) {
        ClearBand(group == kShareHalf1 ? 1 : 2);
        g_share.moreMarker = 0;
    } else if (group == kShareOver) {
        RestoreModes();
        g_share.showLayer = kOwnPageLayer;
        g_share.modesSaved = false;
    }
    if ((state & 15u) < nodes.openCount) {
        ClientStream& stream = nodes.streams[nodes.openStreams[state & 15u]];
        stream.read = stream.write;
    }
    State() = 0;
}

void ShareEndOwn()
{
    if (!PopupShown())
        return;
    RestoreModes();
    // RestoreModes leaves savedMode unchanged, so it still tells where to return: the run-page
    // half in mode 3, otherwise layer 12.
    g_share.showLayer = g_share.savedMode != 3 ? kOwnPageLayer : Half();
    g_share.modesSaved = false;
    State() = 0;
}
