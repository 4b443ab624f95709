/*
 * Runs the INFO mode: a list of nodes, the display's own information and edit pages, and the pages
 * of clients opened from the list. InfoModeStep is the entry on each pass, and Nodes().infoState
 * picks the part: 0 to 2 build and serve the list, 3 a client's page, 4 the information pages, 5
 * the edit pages, 6 the map page. Within 4 and 5, g_info.page and g_info.edit hold the state; a
 * drawing state posts its page once and moves on to a state that waits for keys.
 */
#include "KXD4/FwInfo.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwShare.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwStatus.hpp"
#include "KXD4/FwSteps.hpp"
#include "KXD4/IO_NRV.hpp"

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <cstring>

namespace {

// List and information page texts.
constexpr std::uint16_t kTxtMapEntry = 318;
constexpr std::uint16_t kTxtDisplayTitle = 316;
constexpr std::uint16_t kTxtDistanceEntry = 366;
constexpr std::uint16_t kTxtSpeedEntry = 434;
constexpr std::uint16_t kTxtVersionTitle = 115;
constexpr std::uint16_t kTxtVersionLine1 = 116;
constexpr std::uint16_t kTxtVersionLine2 = 117;
constexpr std::uint16_t kTxtVersionLine3 = 118;
constexpr std::uint16_t kTxtVersionLine4 = 119;
constexpr std::uint16_t kTxtVersionLine5 = 120;
constexpr std::uint16_t kTxtVersionLine6 = 121;
constexpr std::uint16_t kTxtReadings = 122;
constexpr std::uint16_t kTxtBackKey = 305;
constexpr std::uint16_t kTxtDoneKey = 307;
constexpr std::uint16_t kTxtCodeLogTitle = 138;
constexpr std::uint16_t kTxtCodeLogCount = 139;
constexpr std::uint16_t kTxtCodeLogLatest = 140;
constexpr std::uint16_t kTxtCodeLogNone = 141;
constexpr std::uint16_t kTxtChoiceTitle = 400;
constexpr std::uint16_t kTxtChoiceConfirm = 401;
constexpr std::uint16_t kTxtChoiceStoreKey = 402;
constexpr std::uint16_t kTxtChoiceCancelKey = 403;
constexpr std::uint16_t kTxtChoiceLabel = 404;
constexpr std::uint16_t kTxtChoice0 = 405;
constexpr std::uint16_t kTxtChoice1 = 406;
constexpr std::uint16_t kTxtChoice2 = 407;
constexpr std::uint16_t kTxtChoiceRestart = 413;
constexpr std::uint16_t kTxtYes = 359;
constexpr std::uint16_t kTxtEditTitle = 315;
constexpr std::uint16_t kTxtAreasEntry = 74;
constexpr std::uint16_t kTxtCountersEntry = 75;
constexpr std::uint16_t kTxtPartNumber = 89;
constexpr std::uint16_t kTxtSerialNumber = 90;
constexpr std::uint16_t kTxtStoredCodesEntry = 91;
constexpr std::uint16_t kTxtVersionEntry = 92;
constexpr std::uint16_t kTxtStatusValue = 95;
constexpr std::uint16_t kTxtSourcesEntry = 94;
constexpr std::uint16_t kTxtCodesTitle = 97;
constexpr std::uint16_t kTxtCodesLabel = 98;
constexpr std::uint16_t kTxtCodesClearLabel = 99;
constexpr std::uint16_t kTxtCodesClearKey = 100;
constexpr std::uint16_t kTxtSourcesTitle = 142;
constexpr std::uint16_t kTxtSourcesAddress = 143;
constexpr std::uint16_t kTxtSourcesFrames = 144;
constexpr std::uint16_t kTxtSourcesTotal = 145;
constexpr std::uint16_t kTxtCounter0 = 146;
constexpr std::uint16_t kTxtCounter1 = 147;
constexpr std::uint16_t kTxtCounter2 = 148;
constexpr std::uint16_t kTxtCounter3 = 149;
constexpr std::uint16_t kTxtCounter4 = 150;
constexpr std::uint16_t kTxtCounter5 = 151;
constexpr std::uint16_t kTxtCounter6 = 152;
constexpr std::uint16_t kTxtCounter7 = 153;
constexpr std::uint16_t kTxtDistanceTitle = 367;
constexpr std::uint16_t kTxtDistanceTotals = 368;
constexpr std::uint16_t kTxtDistance1 = 369;
constexpr std::uint16_t kTxtDistance2 = 370;
constexpr std::uint16_t kTxtDistance3 = 371;
constexpr std::uint16_t kTxtUnitKm = 372;
constexpr std::uint16_t kTxtUnitM = 373;
constexpr std::uint16_t kTxtSpeedTitle = 436;
constexpr std::uint16_t kTxtSpeedDeviations = 435;
constexpr std::uint16_t kTxtSpeedAgreeing = 437;
constexpr std::uint16_t kTxtSpeedStored = 438;
constexpr std::uint16_t kTxtSpeedReset = 439;
constexpr std::uint16_t kTxtAreaTitle = 76;
constexpr std::uint16_t kTxtArea1Metric = 77;
constexpr std::uint16_t kTxtArea2Metric = 78;
constexpr std::uint16_t kTxtArea1Imperial = 79;
constexpr std::uint16_t kTxtArea2Imperial = 80;
constexpr std::uint16_t kTxtLengthMetric = 81;
constexpr std::uint16_t kTxtLengthImperial = 82;
constexpr std::uint16_t kTxtCountersTitle = 83;
constexpr std::uint16_t kTxtCounterSet1 = 84;
constexpr std::uint16_t kTxtCounterSet2 = 85;
constexpr std::uint16_t kTxtLimits = 86;
constexpr std::uint16_t kTxtLimit1 = 87;
constexpr std::uint16_t kTxtLimit2 = 88;

// Page contents go to this layer. The bottom row and the progress value on the identity page go to
// kValueKind.
constexpr std::uint8_t kInfoKind = 13;
constexpr std::uint8_t kValueKind = 12;
constexpr std::uint8_t kClick = 4;
// Row positions from top to bottom, 42 apart. Row n belongs to key kKeyA + n, and the list relies
// on this when it turns a key into a slot.
constexpr std::int16_t kRows[6] = {252, 210, 168, 126, 84, 42};
constexpr std::uint8_t kAllRules = 0x7F;
// PageRules bits: 294, 252, 210, 168, 126, 84, 42.
constexpr std::uint8_t kRule294 = 0x01;
// Bit n is the rule at 294 - 42 * n, so a page with only the title and bottom rules passes 0x41.
constexpr std::uint8_t kRule252 = 0x02;
constexpr std::uint8_t kRule210 = 0x04;
constexpr std::uint8_t kRule168 = 0x08;
constexpr std::uint8_t kRule126 = 0x10;
constexpr std::uint8_t kRule84 = 0x20;
constexpr std::uint8_t kRule42 = 0x40;

constexpr std::size_t kEeChoiceBit = 48;
constexpr std::size_t kEeChoiceFirst = 52;
// Both areas are held in square metres whatever unit is shown; AreaShown and AreaEntry convert.
constexpr std::size_t kEeArea1 = 64;
constexpr std::size_t kEeArea2 = 68;
constexpr std::size_t kEeLimit1 = 72;
constexpr std::size_t kEeLimit2 = 74;
constexpr std::size_t kEeCodeLog = 388;
constexpr std::size_t kEeSpeedCounter = 428;
// The bases are three bytes each, highest first. A counter is the running total less its base, so
// setting a counter means writing a new base.
constexpr std::size_t kEeBase1 = 444;
constexpr std::size_t kEeBase2 = 447;
constexpr std::size_t kEeCodeCount = 488;

InfoState g_info;
// Both stay null until InfoSetMapPage. Without a page function the list offers no map entry; the
// open function is optional.
void (*g_mapPage)() = nullptr;
void (*g_mapOpen)() = nullptr;

void Click() { SndPlay(kClick, 0); }


std::uint8_t Key() { return Fw().keyIndex; }

// One record through the local queue's copy ring.
void PostCopy(std::initializer_list<std::uint8_t> bytes)
{
    // Bytes beyond 26 are dropped. The first three are source, count and opcode, so the second
    // pointer passed on marks the start of the arguments.
    std::uint8_t record[26] = {};
    std::size_t n = 0;
    for (std::uint8_t b : bytes)
        if (n < sizeof record)
            record[n++] = b;
    CmdPostLocalCopy(record, record + 3);
}

void PostMove(int x, int y)
{
    // Coordinates are 12 bits wide: one byte with both high nibbles, then the low bytes. The point
    // (135, 297) becomes 01 87 29.
    PostCopy({kOwnSource, 4, 0x12, static_cast<std::uint8_t>(((x >> 8) & 15) << 4 | ((y >> 8) & 15)),
              static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)});
}

void PostText(const char* text, std::uint8_t font, std::uint8_t inverse)
{
    PostCopy({kOwnSource, 3, 0x11, font, inverse});
    std::uint8_t record[26] = {kOwnSource, 0, 0x14};
    // Twenty characters and the three header bytes stay inside the 26-byte record. The count is
    // one more than the text, since it includes the opcode.
    const std::size_t n = std::min<std::size_t>(std::strlen(text), 20);
    record[1] = static_cast<std::uint8_t>(n + 1);
    std::memcpy(record + 3, text, n);
    CmdPostLocalCopy(record, record + 3);
}

void PostOpen(std::uint8_t kind) { PostCopy({kOwnSource, 3, 0x10, kind, 255}); }
void PostClose() { PostCopy({kOwnSource, 2, 0x10, 0}); }

void Post()
{
    // All pages build their list in the one shared buffer. A full page starts it with Header, a
    // refresh with CmdReset and CmdBegin; either way Post must come before the next list is begun.
    CmdEnd();
    CmdPostLocal(gCmdBuf);
}

// The INFO bottom row, appended to the page's list on the value layer: the
// " INFO " tab over a 2-pixel bar and the page symbol.
void AppendBottomRow()
{
    // This leaves the current layer and opens the value layer, so the bottom row has to be the
    // last thing appended: whatever followed would land on the wrong layer.
    static constexpr std::uint8_t kSwitch[] = {kOwnSource, 2, 0x10, 0, kOwnSource, 3, 0x10, kValueKind, 255};
    CmdRaw(kSwitch, sizeof kSwitch);
    CmdTextAt(" INFO ", 0, 23, 14, 1);
    CmdFillRect(0, 21, 43, 2, false);
    CmdSymbol(178, 1, 0, 10, 0);
}

void Row(std::int16_t y, std::uint16_t text)
{
    // The text settings are globals that keep their last value, so the inverse flag is cleared
    // here in case an earlier item left it on.
    gTxtRow = y;
    gTxtX = 1;
    gTxtInverse = 0;
    ItemDrawRow(text);
}

void Bottom(std::uint16_t text)
{
    gTxtRow = 0;
    gTxtInverse = 0;
    ItemDraw(text, 0, 10089);
}

void Header(std::int16_t number, std::uint8_t rules, std::uint16_t title)
{
    PageHeader(number, rules, title, kInfoKind, kInfoKind);
}

void TextAt(const char* text, std::int16_t x, std::int16_t y, std::uint8_t font)
{
    // CmdText is given a writable copy, which also cuts the text at 39 characters.
    char copy[40];
    std::snprintf(copy, sizeof copy, "%s", text);
    gTxtRow = y;
    gTxtVAlign = 3;
    gTxtFont = font;
    gTxtInverse = 0;
    gTxtX = x;
    CmdText(copy);
}

// Inverse text right-aligned at `right` over a filled tab of the row.
void KeyTab(std::int16_t row, std::uint16_t text, std::int16_t right)
{
    // The tab is filled before the text, which is drawn inverse on top. A negative gTxtX means
    // right-aligned at that position. If the text is missing, the empty tab remains.
    CmdFillRect(120, static_cast<std::int16_t>(row + 2), 80, 37, false);
    if (const char* t = LangText(text)) {
        gTxtRow = row;
        gTxtVAlign = 1;
        gTxtFont = 16;
        gTxtInverse = 1;
        gTxtX = static_cast<std::int16_t>(-right);
        CmdText80(t);
        gTxtInverse = 0;
    }
}

bool RefreshDue()
{
    const std::uint16_t frame = NRV().frameCounter;
    // The signed difference survives the wrap of the 16-bit counter: due at 10 and now at 65530
    // gives -16, not yet due. refreshNow skips the wait.
    if (!g_info.refreshNow && static_cast<std::int16_t>(frame - g_info.refreshAt) < 0)
        return false;
    // Counted from now and not from the missed time, so a long pause leads to one refresh and not
    // a burst.
    g_info.refreshAt = static_cast<std::uint16_t>(frame + 32);
    g_info.refreshNow = false;
    return true;
}

char HexDigit(unsigned v) { return static_cast<char>(v < 10 ? '0' + v : 'A' + v - 10); }

void Hex2(char* out, std::uint8_t value)
{
    // Three characters are written, with the closing zero last. Callers that join several values
    // must go from left to right, each call overwriting the zero of the one before.
    out[0] = HexDigit(value >> 4);
    out[1] = HexDigit(value & 15);
    out[2] = 0;
}

// --- The list ---

void ListSlotsClear() { g_info.slots.fill(kNoAddress); }

// " PAGE n" in the title row's box, its own small page.
void PostPageHeader(std::uint8_t page)
{
    char text[12];
    std::snprintf(text, sizeof text, " PAGE %u", static_cast<unsigned>(page));
    // These records go through the copy ring one by one and leave the shared buffer alone. The box
    // is drawn first, since the inverse text needs it as a background.
    PostOpen(kInfoKind);
    PostMove(135, 297);
    PostCopy({kOwnSource, 4, 0x18, 0x00, 65, 20});
    PostMove(136, 297);
    PostText(text, 16, 1);
    PostClose();
}

void PostEntry(std::uint8_t slot, const char* name)
{
    const std::int16_t row = kRows[slot];
    // Each entry opens and closes the layer itself, which lets InfoListDraw post the list one
    // entry per pass.
    PostOpen(kInfoKind);
    PostMove(1, TxtRowOffset(16, row, 1));
    PostText(name, 16, 0);
    PostMove(0, row);
    PostCopy({kOwnSource, 5, 0x15, 0x00, 200, 0, 1});
    PostCopy({kOwnSource, 3, 0x11, 16, 0});
    PostMove(178, row + 2);
    PostCopy({kOwnSource, 4, 0x4D, 0, 9, 0});
    PostClose();
}

// Whether a node of the table is listed (capability bit 2).
bool Listed(std::uint8_t index)
{
    const NodeEntry& node = Nodes().table[index];
    return node.inUse && node.address != kNoAddress && (node.capability & 0x04) != 0;
}

void ClientPageOpen(std::uint8_t address)
{
    // The client is told first, then made owner of the screen. The old owner key and handshake are
    // cleared so that nothing from an earlier page reaches this client.
    ModeStatusSend(address, 7, 0);
    Nodes().pageOwner = address;
    Modes().ownerKey = 0;
    ModeHandshakeReset();
    Nodes().infoState = 3;
}

// A client's page opened from the list: keys go to it; S, I and R ask it to
// give the screen back first.
void ClientPageKeys()
{
    ModeState& modes = Modes();
    NodeState& nodes = Nodes();
    FwState& fw = Fw();
    // While a release is awaited no new key is handled. Consent or an expired deadline carries out
    // the key that started it; answer 2 ends the exchange and leaves the page with the client.
    if (modes.waiting) {
        if (modes.answer == 1 || static_cast<std::int16_t>(NRV().frameCounter - modes.deadline) >= 0) {
            const std::uint8_t key = modes.pendingKey;
            ForceRelease();
            if (key == kKeyI)
                Nodes().infoState = 0;
            else
                fw.modeRequest = key == kKeyS ? 2 : 3;
        } else if (modes.answer == 2) {
            ModeHandshakeReset();
        }
        return;
    }
    const std::uint8_t key = Key();
    if (key == 0 || !modes.keysEnabled)
        return;
    // The client has given up the screen by itself. Nobody needs to be asked, so the keys act
    // directly.
    if (nodes.pageOwner == kNoAddress) {
        if (key == kKeyI)
            Nodes().infoState = 0;
        else
            ModeKeyAction();
        return;
    }
    if (key == kKeyS || key == kKeyI || key == kKeyR)
        ModeAskRelease(key);
    else
        ModeSendKey(nodes.pageOwner, key);
}

// --- The information pages ---

void IdentityPage()
{
    Click();
    Header(1, kAllRules, kTxtDisplayTitle);
    Row(252, kTxtPartNumber);
    Row(210, kTxtSerialNumber);
    Row(168, kTxtStoredCodesEntry);
    CmdRowMarker(168);
    Row(126, kTxtVersionEntry);
    CmdRowMarker(126);
    Row(84, kTxtStatusValue);
    Row(42, kTxtSourcesEntry);
    CmdRowMarker(42);
    g_info.choiceShown = InfoChoiceLoad() == 2 ? 1 : 0;
    // Eight characters from six bytes: two letters, the low hex digit of the third byte, two bytes
    // in hex and a final letter. The bytes 'A', 'B', 07, 12, 34, 'C' give AB71234C. The last
    // letter must follow the second Hex2 call, whose closing zero falls on its place.
    char part[10] = {};
    part[0] = static_cast<char>(eeImage[0]);
    part[1] = static_cast<char>(eeImage[1]);
    part[2] = HexDigit(eeImage[2] & 15);
    Hex2(part + 3, eeImage[3]);
    Hex2(part + 5, eeImage[4]);
    part[7] = static_cast<char>(eeImage[5]);
    part[8] = 0;
    // Unprintable bytes become blanks. A zero is left as it is and ends the text early.
    for (char& c : part)
        if (c != 0 && (c < ' ' || c > '~'))
            c = ' ';
    TextAt(part, 100, 275, 14);
    if (g_info.choiceShown == 1)
        TextAt("2.5", 178, 275, 14);
    else
        TextAt("4/5", 174, 275, 14);
    char serial[8];
    Hex2(serial, eeImage[6]);
    Hex2(serial + 2, eeImage[7]);
    Hex2(serial + 4, eeImage[8]);
    TextAt(serial, 100, 256, 14);
    TextAt("ZT716820B", 100, 233, 14);
    std::uint8_t zero[8];
    NumToText(0, zero, kNumOneDecimal);
    TextAt(reinterpret_cast<const char*>(zero), 100, 214, 14);
    AppendBottomRow();
    Post();
    g_info.page = 2;
}

void IdentityKeys()
{
    switch (Key()) {
    case kKeyP: Click(); g_info.page = 1; return;
    case kKeyA + 2: Click(); g_info.page = 4; return;
    case kKeyA + 3: Click(); g_info.page = 6; return;
    case kKeyF: Click(); g_info.page = 10; return;
    case kKeyG: Click(); Nodes().infoState = 0; return;
    default: break;
    }
    // Only the progress value changes while the page is up, so just its field is cleared and drawn
    // again, and only on a pass without a key.
    if (Key() != 0 || !RefreshDue())
        return;
    CmdReset();
    CmdBegin(kValueKind);
    CmdFillRect(100, 96, 60, 14, true);
    std::uint8_t text[16];
    NumToText(Fw().progress, text, kNumOneDecimal);
    TextAt(reinterpret_cast<const char*>(text), 100, 96, 14);
    Post();
}

void InfoRemotePage()
{
    Click();
    Header(0, kRule294 | kRule252 | kRule210 | kRule42, kTxtDisplayTitle);
    Row(252, kTxtDistanceEntry);
    CmdRowMarker(252);
    Row(210, kTxtSpeedEntry);
    CmdRowMarker(210);
    Bottom(kTxtBackKey);
    AppendBottomRow();
    Post();
    g_info.page = 3;
}

void InfoRemoteKeys()
{
    switch (Key()) {
    case kKeyA: Click(); g_info.page = 14; return;
    case kKeyA + 1: Click(); g_info.page = 20; return;
    case kKeyP: Click(); g_info.page = 0; return;
    case kKeyG: Click(); Nodes().infoState = 0; return;
    default: return;
    }
}

void StoredCodesPage()
{
    Click();
    Header(0, kRule294 | kRule84 | kRule42, kTxtCodesTitle);
    Row(252, kTxtCodesLabel);
    Row(42, kTxtCodesClearLabel);
    KeyTab(42, kTxtCodesClearKey, 73);
    DiagListDraw(0);
    Bottom(kTxtBackKey);
    AppendBottomRow();
    Post();
    g_info.page = 5;
}

void StoredCodesKeys()
{
    const std::uint8_t key = Key();
    // Both keys close the shared warnings 10, 11 and 13; F also clears the codes and draws the
    // page again, while G goes back to the identity page.
    if (key != kKeyF && key != kKeyG)
        return;
    Click();
    // Only the classes this page lists: the bus devices' stay for their page.
    if (key == kKeyF)
        AlarmCodesClear(0);
    for (std::uint8_t code : {10, 11, 13})
        ShareCloseOwn(code);
    g_info.page = key == kKeyF ? 4 : 0;
}

void InfoVersionPage()
{
    Click();
    Header(0, kRule294 | kRule42, kTxtVersionTitle);
    const std::uint16_t lines[6] = {kTxtVersionLine1, kTxtVersionLine2, kTxtVersionLine3,
                                    kTxtVersionLine4, kTxtVersionLine5, kTxtVersionLine6};
    // The six lines stand 20 apart from 272 down to 172. A text missing in the language leaves its
    // line blank.
    for (int i = 0; i < 6; ++i)
        if (const char* t = LangText(lines[i]))
            TextAt(t, 1, static_cast<std::int16_t>(272 - 20 * i), 12);
    gTxtRow = 147;
    ItemDraw(kTxtReadings, 3, 10100);
    Bottom(kTxtBackKey);
    AppendBottomRow();
    Post();
    // The page is posted without readings; unless refreshNow is set, ReadingsKeys adds them 32
    // frames later.
    g_info.refreshAt = static_cast<std::uint16_t>(NRV().frameCounter + 32);
    g_info.page = 7;
}

void ReadingsDraw()
{
    CmdReset();
    CmdBegin(kInfoKind);
    CmdFillRect(0, 50, 200, 96, true);
    const RingState& rings = Rings();
    char text[4];
    // The alarm history, newest first, three to a line.
    for (unsigned i = 0; i < rings.history.size(); ++i) {
        // The newest entry lies just before the write position. Adding the size before subtracting
        // keeps the unsigned value from going below zero: with the write position at 0 the first
        // entry comes from the last slot.
        const std::size_t at = (rings.historyWrite + rings.history.size() - 1 - i) % rings.history.size();
        // Entry 4, for example, is the second on the second line, at x = 55 and y = 120.
        const std::int16_t x = static_cast<std::int16_t>(5 + (i % 3) * 50);
        const std::int16_t y = static_cast<std::int16_t>(135 - 15 * (i / 3));
        char entry[8];
        Hex2(entry, rings.history[at][0]);
        Hex2(entry + 2, rings.history[at][1]);
        Hex2(entry + 4, rings.history[at][2]);
        TextAt(entry, x, y, 12);
    }
    static constexpr const char* kLabels[7] = {"0", "6", "G", "L", "S", "C", "A"};
    // Offset 0 marks a label without a stored word; it is shown as 0000 and not read from the
    // start of the EEPROM image.
    static constexpr std::size_t kOffsets[7] = {78, 80, 76, 82, 0, 86, 88};
    for (int i = 0; i < 7; ++i) {
        const std::int16_t y = static_cast<std::int16_t>(135 - 15 * i);
        TextAt(kLabels[i], 166, y, 12);
        const std::uint16_t value = kOffsets[i] == 0 ? 0 : EeGet16(kOffsets[i]);
        char word[6];
        Hex2(word, static_cast<std::uint8_t>(value >> 8));
        Hex2(word + 2, static_cast<std::uint8_t>(value));
        TextAt(word, 176, y, 12);
    }
    Hex2(text, Fw().ownAddress);
    TextAt(text, 5, 51, 12);
    Post();
}

void ReadingsKeys()
{
    if (Key() == kKeyG) {
        Click();
        g_info.page = 0;
        return;
    }
    if (RefreshDue())
        ReadingsDraw();
}

void InfoCodeLogPage()
{
    Click();
    Header(0, kRule294 | kRule252 | kRule210 | kRule42, kTxtCodeLogTitle);
    Row(252, kTxtCodeLogCount);
    const std::uint8_t count = eeImage[kEeCodeCount];
    char number[8];
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(count));
    gTxtRow = 252;
    gTxtVAlign = 1;
    gTxtFont = 16;
    gTxtX = -199;
    CmdText(number);
    Row(210, kTxtCodeLogLatest);
    if (count == 0)
        Row(168, kTxtCodeLogNone);
    Bottom(kTxtBackKey);
    // The log is a ring of 8 words; the newest is the last one written.
    const unsigned shown = std::min<unsigned>(count, 8);
    for (unsigned i = 0; i < shown; ++i) {
        // With a count of 10 the newest word is in slot 1, the next in slot 0 and the third in
        // slot 7. Words are stored low byte first, which is why the byte at +1 is printed before
        // the one at +0.
        const unsigned slot = (count - 1 - i) % 8;
        char entry[6];
        Hex2(entry, eeImage[kEeCodeLog + 2 * slot + 1]);
        Hex2(entry + 2, eeImage[kEeCodeLog + 2 * slot]);
        TextAt(entry, static_cast<std::int16_t>(20 + (i % 2) * 90), static_cast<std::int16_t>(180 - 15 * (i / 2)),
               12);
    }
    AppendBottomRow();
    Post();
    g_info.page = 9;
}

void InfoBackKey()
{
    if (Key() == kKeyG) {
        Click();
        g_info.page = 0;
    }
}

void SourcesDrawAppend()
{
    // The Append functions add values to a list already begun. The full page uses them in its own
    // list, and the matching Draw function wraps them for a refresh. Clearing the whole block
    // first matters here, as the second page has four rows and the first eight.
    CmdFillRect(0, 131, 200, 126, true);
    const unsigned first = g_info.sourcePage == 1 ? 0 : 8;
    const unsigned last = g_info.sourcePage == 1 ? 8 : 12;
    for (unsigned i = first; i < last; ++i) {
        const InfoSource& source = g_info.sources[i];
        if (source.address == kNoAddress)
            continue;
        // The row follows from the slot and not from the number drawn, so source 10 stands in the
        // third row of the second page, at 215.
        const std::int16_t y = static_cast<std::int16_t>(245 - 15 * (i - first));
        char address[6] = {'0', 'x'};
        Hex2(address + 2, source.address);
        TextAt(address, 20, y, 12);
        CmdFillRect(125, y, 47, 12, true);
        char count[8];
        std::snprintf(count, sizeof count, "%u", static_cast<unsigned>(source.count));
        TextAt(count, 125, y, 12);
    }
    CmdFillRect(120, 56, 53, 14, true);
    char total[12];
    std::snprintf(total, sizeof total, "%lu", static_cast<unsigned long>(g_info.framesTotal));
    TextAt(total, 120, 56, 14);
    CmdRowMarker2(126);
}

void SourcesDraw()
{
    CmdReset();
    CmdBegin(kInfoKind);
    SourcesDrawAppend();
    Post();
}

void SourcesPage()
{
    Click();
    Header(1, kRule294 | kRule84 | kRule42, kTxtSourcesTitle);
    Row(252, kTxtSourcesAddress);
    gTxtRow = 252;
    gTxtInverse = 0;
    ItemDraw(kTxtSourcesFrames, 1, -199);
    Row(42, kTxtSourcesTotal);
    gTxtRow = 84;
    gTxtX = 1;
    ItemDraw(kTxtChoiceLabel, 2, 1);
    const std::uint16_t choices[3] = {kTxtChoice0, kTxtChoice1, kTxtChoice2};
    // The stored byte can be other than 0 or 1, and InfoChoiceLoad adds one to it. The remainder
    // keeps the index inside the table: a stored 4 loads as 5 and shows choice 2.
    const std::uint16_t value = choices[InfoChoiceLoad() % 3];
    gTxtRow = 84;
    ItemDraw(value, 0, -176);
    CmdRowMarker(84);
    Bottom(kTxtBackKey);
    SourcesDrawAppend();
    AppendBottomRow();
    Post();
    g_info.page = 11;
}

void SourcesKeys()
{
    switch (Key()) {
    case kKeyA + 3:
        Click();
        // D turns between the two halves of the table. Only the values are redrawn; the rest of
        // the page is the same for both.
        g_info.sourcePage = g_info.sourcePage == 1 ? 2 : 1;
        SourcesDraw();
        return;
    case kKeyA + 4: Click(); g_info.page = 18; return;
    case kKeyG: Click(); g_info.page = 0; return;
    case kKeyP: Click(); g_info.page = 12; return;
    default: break;
    }
    if (Key() == 0 && RefreshDue())
        SourcesDraw();
}

void CountersDrawAppend()
{
    for (unsigned i = 0; i < 8; ++i) {
        const std::int16_t y = static_cast<std::int16_t>(275 - 15 * i);
        CmdFillRect(125, y, 47, 12, true);
        char count[8];
        std::snprintf(count, sizeof count, "%u", static_cast<unsigned>(g_info.counters[i]));
        TextAt(count, 125, y, 12);
    }
    // All eight values are on the screen now, so both change flags are settled together.
    g_info.countersChanged[0] = g_info.countersChanged[1] = false;
}

void CountersDraw()
{
    CmdReset();
    CmdBegin(kInfoKind);
    CountersDrawAppend();
    Post();
}

void CountersPage()
{
    Click();
    Header(2, kRule294 | kRule42, kTxtSourcesTitle);
    const std::uint16_t texts[8] = {kTxtCounter0, kTxtCounter1, kTxtCounter2, kTxtCounter3,
                                    kTxtCounter4, kTxtCounter5, kTxtCounter6, kTxtCounter7};
    for (int i = 0; i < 8; ++i)
        if (const char* t = LangText(texts[i]))
            TextAt(t, 1, static_cast<std::int16_t>(272 - 15 * i), 12);
    Bottom(kTxtBackKey);
    CountersDrawAppend();
    AppendBottomRow();
    Post();
    g_info.page = 13;
}

void CountersKeys()
{
    switch (Key()) {
    case kKeyP: Click(); g_info.page = 10; return;
    case kKeyG: Click(); g_info.page = 0; return;
    default: break;
    }
    if (Key() == 0 && RefreshDue())
        CountersDraw();
}

// A value in tenths as "%2.1f" would show it and nine blanks, then its
// unit; worked in integers, so the floating rounding mode plays no part.
void DistanceRow(std::int16_t row, std::uint32_t tenths, std::uint16_t unit)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lu.%lu         ", static_cast<unsigned long>(tenths / 10),
                  static_cast<unsigned long>(tenths % 10));
    gTxtRow = row;
    gTxtVAlign = 1;
    gTxtFont = 16;
    gTxtX = -199;
    CmdText(text);
    // Number and unit share the right edge at 199. The blanks behind the number keep that space
    // free for the unit.
    if (const char* u = LangText(unit)) {
        gTxtX = -199;
        CmdText80(u);
    }
}

// Raw counts of 6.4 m: D1 in km, D2 in m, D3 in m below 157 and km above.
std::uint32_t KmTenths(std::uint32_t raw) { return static_cast<std::uint32_t>((std::uint64_t(raw) * 64 + 500) / 1000); }
// A count of 6.4 m is 64 tenths of a metre, so no rounding is needed.
std::uint32_t MetreTenths(std::uint32_t raw) { return raw * 64; }

void DistanceValuesAppend()
{
    CmdFillRect(100, 127, 100, 167, true);
    char text[16];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(g_info.totals[0]));
    gTxtRow = 252;
    gTxtVAlign = 2;
    gTxtFont = 14;
    gTxtX = -199;
    CmdText(text);
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(g_info.totals[1]));
    // The two totals share the top row: the vertical alignment, 2 and then 0, sets them one above
    // the other.
    gTxtVAlign = 0;
    gTxtX = -199;
    CmdText(text);
    DistanceRow(210, KmTenths(g_info.raw[0]), kTxtUnitKm);
    DistanceRow(168, MetreTenths(g_info.raw[1]), kTxtUnitM);
    // 157 is the first count above one kilometre: 156 is shown as 998.4 m and 157, which is 1004.8
    // m, as 1.0 km.
    if (g_info.raw[2] >= 157)
        DistanceRow(126, KmTenths(g_info.raw[2]), kTxtUnitKm);
    else
        DistanceRow(126, MetreTenths(g_info.raw[2]), kTxtUnitM);
}

void DistanceValues()
{
    CmdReset();
    CmdBegin(kInfoKind);
    DistanceValuesAppend();
    Post();
}

void DistancePage()
{
    Click();
    Header(0, kRule294 | kRule252 | kRule210 | kRule168 | kRule126 | kRule42, kTxtDistanceTitle);
    Row(252, kTxtDistanceTotals);
    Row(210, kTxtDistance1);
    Row(168, kTxtDistance2);
    Row(126, kTxtDistance3);
    Bottom(kTxtBackKey);
    DistanceValuesAppend();
    AppendBottomRow();
    Post();
    g_info.page = 15;
}

void DistanceKeys()
{
    if (Key() == kKeyG) {
        Click();
        g_info.page = 1;
        return;
    }
    if (Key() == 0 && RefreshDue())
        DistanceValues();
}

void ChoiceConfirmPage()
{
    // Nothing is stored yet: the pick is held in g_info.choicePicked until F confirms it in the
    // next state.
    Click();
    Header(0, kRule294 | kRule84 | kRule42, kTxtChoiceTitle);
    Row(210, kTxtChoiceConfirm);
    Row(126, kTxtChoiceRestart);
    Row(42, kTxtChoiceStoreKey);
    KeyTab(42, kTxtYes, 180);
    Bottom(kTxtChoiceCancelKey);
    AppendBottomRow();
    Post();
    g_info.page = 17;
}

void ChoiceConfirmKeys()
{
    const std::uint8_t key = Key();
    if (key == kKeyF) {
        Click();
        InfoChoiceStore(g_info.choicePicked);
        g_info.page = 10;
    } else if (key == kKeyG) {
        Click();
        // Cancelling reloads the stored choice, so the pick page highlights the valid one when it
        // is opened again.
        g_info.choicePicked = InfoChoiceLoad();
        g_info.page = 10;
    }
}

void InfoChoicePage()
{
    Click();
    Header(0, kRule294 | kRule252 | kRule210 | kRule168 | kRule42, kTxtChoiceTitle);
    const std::uint16_t texts[3] = {kTxtChoice0, kTxtChoice1, kTxtChoice2};
    for (std::uint8_t i = 0; i < 3; ++i) {
        gTxtRow = kRows[i];
        gTxtX = 1;
        // The picked row gets its filled tab before the text and the text is drawn inverse. The
        // flag is reset after each row so that it does not carry over to the next text.
        gTxtInverse = i == g_info.choicePicked ? 1 : 0;
        if (i == g_info.choicePicked)
            CmdFillRect(0, static_cast<std::int16_t>(kRows[i] + 1), 200, 40, false);
        ItemDrawRow(texts[i]);
        gTxtInverse = 0;
    }
    Bottom(kTxtChoiceCancelKey);
    AppendBottomRow();
    Post();
    g_info.page = 19;
}

void ChoiceKeys()
{
    const std::uint8_t key = Key();
    if (key >= kKeyA && key <= kKeyA + 2) {
        Click();
        g_info.choicePicked = static_cast<std::uint8_t>(key - kKeyA);
        g_info.page = 16;
    } else if (key == kKeyG) {
        Click();
        g_info.page = 10;
    }
}

void SpeedValuesAppend()
{
    const SpeedState& speed = Spd();
    CmdFillRect(100, 169, 100, 125, true);
    char text[24];
    gTxtVAlign = 1;
    gTxtFont = 16;
    std::snprintf(text, sizeof text, "    %u  ", static_cast<unsigned>(speed.deviationCount));
    gTxtRow = 252;
    gTxtX = -199;
    CmdText(text);
    std::snprintf(text, sizeof text, "    %lu  ", static_cast<unsigned long>(speed.agreeTotal));
    gTxtRow = 210;
    gTxtX = -199;
    CmdText(text);
    // The first two values come from the running speed state, this one from the EEPROM image.
    std::snprintf(text, sizeof text, "    %lu  ", static_cast<unsigned long>(EeGet32(kEeSpeedCounter)));
    gTxtRow = 168;
    gTxtX = -199;
    CmdText(text);
}

void SpeedValues()
{
    CmdReset();
    CmdBegin(kInfoKind);
    SpeedValuesAppend();
    Post();
}

void SpeedPage()
{
    Click();
    Header(0, kRule294 | kRule252 | kRule210 | kRule168 | kRule126 | kRule42, kTxtSpeedTitle);
    Row(252, kTxtSpeedDeviations);
    Row(210, kTxtSpeedAgreeing);
    Row(168, kTxtSpeedStored);
    Row(126, kTxtSpeedReset);
    CmdRowMarker(126);
    Bottom(kTxtBackKey);
    SpeedValuesAppend();
    AppendBottomRow();
    Post();
    g_info.page = 21;
}

void SpeedKeys()
{
    if (Key() == kKeyA + 3) {
        Click();
        SpeedDeviationReset();
        // Going back to the drawing state shows the reset values at once, without waiting for the
        // next refresh.
        g_info.page = 20;
    } else if (Key() == kKeyG) {
        Click();
        g_info.page = 1;
    } else if (Key() == 0 && RefreshDue()) {
        SpeedValues();
    }
}

void InfoPageStep()
{
    // Apart from 0 and 1, which lead to 2 and 3, an even number draws a page and the odd number
    // after it serves its keys. A page is therefore opened by setting its drawing number. An
    // unknown number falls back to the identity page on the next pass.
    switch (g_info.page) {
    case 0: IdentityPage(); break;
    case 1:
        InfoRemotePage();
        break;
    case 2: IdentityKeys(); break;
    case 3:
        InfoRemoteKeys();
        break;
    case 4: StoredCodesPage(); break;
    case 5: StoredCodesKeys(); break;
    case 6:
        InfoVersionPage();
        break;
    case 7: ReadingsKeys(); break;
    case 8:
        InfoCodeLogPage();
        break;
    case 9:
        InfoBackKey();
        break;
    case 10: SourcesPage(); break;
    case 11: SourcesKeys(); break;
    case 12: CountersPage(); break;
    case 13: CountersKeys(); break;
    case 14: DistancePage(); break;
    case 15: DistanceKeys(); break;
    case 16: ChoiceConfirmPage(); break;
    case 17: ChoiceConfirmKeys(); break;
    case 18:
        InfoChoicePage();
        break;
    case 19: ChoiceKeys(); break;
    case 20: SpeedPage(); break;
    case 21: SpeedKeys(); break;
    default: g_info.page = 0; break;
    }
}

// --- The edit pages ---

struct EntryField {
    // The box is what EntryOpen clears, and the draw position is where the typed text goes. The
    // two lie close together and have to be moved together.
    std::int16_t boxX, boxY, boxW;
    std::uint16_t drawX, drawY;
    std::uint8_t digits, decimals, flags;
    // The key that opened the field; pressed again, it only closes the entry.
    std::uint8_t ownKey;
};
// Edit states 4-6 (areas page) and 9-12 (counters page).
constexpr EntryField kAreaFields[3] = {
    {103, 263, 84, 145, 265, 4, 1, 0x03, kKeyA},
    {103, 221, 84, 145, 223, 4, 1, 0x03, kKeyA + 1},
    {103, 179, 84, 145, 181, 5, 0, 0x01, kKeyA + 2},
};
// Indexed by CountersEditKeys as 0 to 3 for keys A, B, E and F. Edit state 9 + index then runs the
// entry, so the order here, the key mapping and InfoEditStep must agree.
constexpr EntryField kCounterFields[4] = {
    {113, 263, 74, 150, 265, 4, 0, 0x01, kKeyA},
    {113, 221, 74, 150, 223, 4, 0, 0x01, kKeyA + 1},
    {113, 95, 74, 150, 97, 4, 0, 0x01, kKeyA + 4},
    {113, 53, 74, 150, 55, 4, 0, 0x01, kKeyF},
};

void ValueField(std::int16_t x, std::int16_t y, std::int16_t width, std::uint32_t value, std::uint8_t format)
{
    CmdFillRect(x, static_cast<std::int16_t>(y - 2), width, 37, false);
    std::uint8_t text[16];
    NumToText(value, text, format);
    gTxtRow = static_cast<std::int16_t>(y - 3);
    gTxtVAlign = 1;
    gTxtFont = 16;
    gTxtInverse = 1;
    // Right-aligned 4 pixels inside the tab: a field at 100 with width 100 ends its text at 196.
    gTxtX = static_cast<std::int16_t>(-(x + width - 4));
    CmdText(reinterpret_cast<char*>(text));
    gTxtInverse = 0;
}

std::uint32_t AreaShown(std::size_t at)
{
    const std::uint32_t m2 = EeGet32(at);
    // The result is in tenths of a hectare or of an acre. 25000 square metres gives 25, shown as
    // 2.5; 4047 square metres gives 10, one acre.
    return EeMetric() ? m2 / 1000 : m2 * 10 / 4047;
}

void AreaFieldsDrawAppend()
{
    ValueField(100, 255, 100, AreaShown(kEeArea1), kNumOneDecimal);
    ValueField(100, 213, 100, AreaShown(kEeArea2), kNumOneDecimal);
    // The length is kept in millimetres and shown in whole metres or feet: 30480 mm is 30 m or 100
    // ft.
    ValueField(100, 171, 100, EeMetric() ? g_info.lengthMm / 1000 : g_info.lengthMm * 10 / 3048, 0);
    g_info.areasChanged = false;
}

void AreaFieldsDraw()
{
    CmdReset();
    CmdBegin(kInfoKind);
    AreaFieldsDrawAppend();
    Post();
}

std::uint32_t Base(std::size_t at)
{
    return std::uint32_t(eeImage[at]) << 16 | std::uint32_t(eeImage[at + 1]) << 8 | eeImage[at + 2];
}

void CounterFieldsDrawAppend()
{
    const std::uint32_t total = g_info.runningTotal;
    // The totals count tenths, hence the division. Taking the smaller of total and base keeps a
    // base above the total from wrapping: 12345 less 12000 shows 34, while a base of 13000 shows
    // 0.
    ValueField(110, 255, 90, (total - std::min(total, Base(kEeBase1))) / 10, 0);
    ValueField(110, 213, 90, (total - std::min(total, Base(kEeBase2))) / 10, 0);
    ValueField(110, 87, 90, EeGet16(kEeLimit1), 0);
    ValueField(110, 45, 90, EeGet16(kEeLimit2), 0);
    g_info.totalChanged = false;
}

void CounterFieldsDraw()
{
    CmdReset();
    CmdBegin(kInfoKind);
    CounterFieldsDrawAppend();
    Post();
}

void EntryOpen(const EntryField& field)
{
    CmdReset();
    CmdBegin(kInfoKind);
    CmdFillRect(field.boxX, field.boxY, field.boxW, 20, true);
    // The box is cleared by a list of its own before the entry field is drawn into it.
    Post();
    NumberState& numbers = Numbers();
    // The limits of the field must be in place before NumEntryKey first runs for it.
    numbers.entryMaxDigits = field.digits;
    numbers.entryMaxDecimals = field.decimals;
    numbers.entryFlags = field.flags;
    NumEntryKey(nullptr);
    NumFieldDraw(numbers.entryField.data(), 0, field.drawX, field.drawY);
}

bool EntryKey(std::uint8_t key) { return key >= 12 && key <= 23; }

// Digits, '.' and 'X' go to the entry; true when the key ends it.
bool EntryStep(const EntryField& field, bool (*ends)(std::uint8_t))
{
    const std::uint8_t key = Key();
    if (key == 0)
        return false;
    // Entry keys stay in the field and are echoed at once. Of the others, only those accepted by
    // the page's ends function finish the entry; the rest are ignored and the field stays open.
    if (EntryKey(key)) {
        NumEntryKey(nullptr);
        NumFieldDraw(Numbers().entryField.data(), 0, field.drawX, field.drawY);
        return false;
    }
    return ends(key);
}

// Keys D, E and F do not end the entry, as the areas page has no fields for them.
bool AreaEnds(std::uint8_t key) { return key == kKeyS || key == kKeyI || key == kKeyR || (key >= kKeyA && key <= kKeyA + 2) || key == kKeyG; }
bool CounterEnds(std::uint8_t key)
{
    // C and D are left out because the counters page has no fields on those rows.
    return key == kKeyS || key == kKeyI || key == kKeyR || key == kKeyA || key == kKeyA + 1 ||
           (key >= kKeyA + 4 && key <= kKeyG);
}

std::uint32_t EntryValue(std::uint16_t scale)
{
    // The entry field is a display record, so the typed text begins after its three header bytes.
    // A scale of 10 returns tenths.
    return TextToNum(Numbers().entryField.data() + 3, scale);
}

// After an entry: G leaves the page, its own key only closes the field and
// any other key is taken again on the next pass.
void EntryDone(std::uint8_t back, const EntryField& field, void (*redraw)())
{
    Click();
    const std::uint8_t key = Key();
    if (key == kKeyG) {
        g_info.edit = 0;
        return;
    }
    g_info.edit = back;
    redraw();
    if (key != field.ownKey)
        Fw().postedKey = key;
}

void InfoEditPage()
{
    Click();
    Header(0, kRule294 | kRule252 | kRule210 | kRule42, kTxtEditTitle);
    Row(252, kTxtAreasEntry);
    CmdRowMarker(252);
    Row(210, kTxtCountersEntry);
    CmdRowMarker(210);
    Bottom(kTxtDoneKey);
    AppendBottomRow();
    Post();
    g_info.edit = 1;
}

void InfoEditKeys()
{
    switch (Key()) {
    case kKeyA: Click(); g_info.edit = 2; return;
    case kKeyA + 1: Click(); g_info.edit = 7; return;
    case kKeyG: Click(); Nodes().infoState = 0; return;
    default: return;
    }
}

void AreaPage()
{
    Click();
    Header(0, kRule294 | kRule252 | kRule210 | kRule168 | kRule42, kTxtAreaTitle);
    Row(252, EeMetric() ? kTxtArea1Metric : kTxtArea1Imperial);
    Row(210, EeMetric() ? kTxtArea2Metric : kTxtArea2Imperial);
    Row(168, EeMetric() ? kTxtLengthMetric : kTxtLengthImperial);
    Bottom(kTxtDoneKey);
    AreaFieldsDrawAppend();
    AppendBottomRow();
    Post();
    g_info.edit = 3;
}

void AreaKeys()
{
    const std::uint8_t key = Key();
    if (key >= kKeyA && key <= kKeyA + 2) {
        Click();
        EntryOpen(kAreaFields[key - kKeyA]);
        // States 4 to 6 are the three entries in the order of kAreaFields.
        g_info.edit = static_cast<std::uint8_t>(4 + key - kKeyA);
    } else if (key == kKeyG) {
        Click();
        g_info.edit = 0;
    } else if (key == 0 && g_info.areasChanged) {
        // These values are not refreshed by time but only when another part of the program has
        // flagged a change, and not on a pass with a key.
        AreaFieldsDraw();
    }
}

void AreaEntry(unsigned which)
{
    const EntryField& field = kAreaFields[which];
    if (!EntryStep(field, AreaEnds))
        return;
    if (which < 2) {
        const std::uint32_t tenths = EntryValue(10);
        // The reverse of AreaShown: 2.5 typed in metric units arrives as 25 and is stored as 25000
        // square metres.
        EePut32(which == 0 ? kEeArea1 : kEeArea2, EeMetric() ? tenths * 1000 : tenths * 4047 / 10);
    } else {
        const std::uint32_t whole = EntryValue(1);
        // The length goes to the run state only, while the two areas go to the EEPROM image. 100
        // feet becomes 30480 mm.
        g_info.lengthMm = EeMetric() ? whole * 1000 : whole * 3048 / 10;
    }
    EntryDone(3, field, AreaFieldsDraw);
}

void CountersEditPage()
{
    Click();
    Header(0, kAllRules, kTxtCountersTitle);
    Row(252, kTxtCounterSet1);
    Row(210, kTxtCounterSet2);
    gTxtRow = 126;
    ItemDraw(kTxtLimits, 2, 10100);
    Row(84, kTxtLimit1);
    Row(42, kTxtLimit2);
    Bottom(kTxtDoneKey);
    CounterFieldsDrawAppend();
    AppendBottomRow();
    Post();
    g_info.edit = 8;
}

void CountersEditKeys()
{
    const std::uint8_t key = Key();
    const int index = key == kKeyA ? 0 : key == kKeyA + 1 ? 1 : key == kKeyA + 4 ? 2 : key == kKeyF ? 3 : -1;
    if (index >= 0) {
        Click();
        EntryOpen(kCounterFields[index]);
        g_info.edit = static_cast<std::uint8_t>(9 + index);
    } else if (key == kKeyG) {
        Click();
        g_info.edit = 0;
    } else if (key == 0 && g_info.totalChanged) {
        CounterFieldsDraw();
    }
}

void CounterEntry(unsigned which)
{
    const EntryField& field = kCounterFields[which];
    if (!EntryStep(field, CounterEnds))
        return;
    const std::uint32_t v = EntryValue(1);
    if (which < 2) {
        const std::uint32_t total = g_info.runningTotal;
        // The base is chosen so that the counter shows the typed value: with a total of 12345 and
        // 34 typed it becomes 12005, and the counter reads 34 again. Typing 0 restarts the
        // counter. A value beyond the total gives base 0, so the counter then shows the whole
        // total.
        const std::uint32_t base = total - std::min(total, v * 10);
        const std::size_t at = which == 0 ? kEeBase1 : kEeBase2;
        eeImage[at] = static_cast<std::uint8_t>(base >> 16);
        eeImage[at + 1] = static_cast<std::uint8_t>(base >> 8);
        eeImage[at + 2] = static_cast<std::uint8_t>(base);
        EeMarkDirty(at, 3);
        // A newly set counter makes its old warning pointless, so both the shared one and the
        // pending one are dropped.
        ShareCloseOwn(which == 0 ? 14 : 15);
        g_info.warningPending[which] = false;
    } else {
        // The field takes at most four digits, so the value fits in 16 bits.
        EePut16(which == 2 ? kEeLimit1 : kEeLimit2, static_cast<std::uint16_t>(v));
    }
    EntryDone(8, field, CounterFieldsDraw);
}

void InfoEditStep()
{
    // InfoModeStep tests for 4 to 6 and 9 to 12 as open entries. Renumbering the states here means
    // changing that test too.
    switch (g_info.edit) {
    case 0:
        InfoEditPage();
        break;
    case 1:
        InfoEditKeys();
        break;
    case 2: AreaPage(); break;
    case 3: AreaKeys(); break;
    case 4: AreaEntry(0); break;
    case 5: AreaEntry(1); break;
    case 6: AreaEntry(2); break;
    case 7: CountersEditPage(); break;
    case 8: CountersEditKeys(); break;
    case 9: CounterEntry(0); break;
    case 10: CounterEntry(1); break;
    case 11: CounterEntry(2); break;
    case 12: CounterEntry(3); break;
    default: g_info.edit = 0; break;
    }
}

} // namespace

InfoState& Info() { return g_info; }

void InfoReset()
{
    // The map functions are dropped as well, so InfoSetMapPage has to be called after a reset, not
    // before it.
    g_info = InfoState{};
    g_info.slots.fill(kNoAddress);
    g_mapPage = nullptr;
    g_mapOpen = nullptr;
}

void InfoSetMapPage(void (*page)(), void (*open)())
{
    g_mapPage = page;
    g_mapOpen = open;
}

std::uint8_t InfoChoiceLoad()
{
    // Three choices lie in two stored values. The first set to 1 means choice 0; otherwise the
    // second gives choice 1 for 0 and choice 2 for 1. InfoChoiceStore writes the same coding.
    return eeImage[kEeChoiceFirst] == 1 ? 0 : static_cast<std::uint8_t>(eeImage[kEeChoiceBit] + 1);
}

void InfoChoiceStore(std::uint8_t choice)
{
    EePut32(kEeChoiceFirst, choice == 0 ? 1 : 0);
    EePut32(kEeChoiceBit, choice == 2 ? 1 : 0);
    g_info.choiceShown = eeImage[kEeChoiceBit];
    SettingsMarkChanged();
}

void SourceCount(std::uint8_t address)
{
    // The total counts each call, also when the table has no place left for a new address.
    ++g_info.framesTotal;
    // All entries are searched for the address before a free one is taken, so an address cannot
    // get a second entry.
    for (InfoSource& source : g_info.sources)
        if (source.address == address) {
            ++source.count;
            return;
        }
    for (InfoSource& source : g_info.sources)
        if (source.address == kNoAddress) {
            source.address = address;
            source.count = 1;
            return;
        }
}

void InfoListStart()
{
    HalClearPage(kInfoKind, false);
    Header(0, kRule294, kNoText);
    Post();
    ModeStatusBroadcast(6, 0);
    HalShowPage(kInfoKind);
    ListSlotsClear();
    ModeState& modes = Modes();
    // A client has asked for its page, so the list is skipped. The request is cleared before the
    // page opens, so that the next start shows the list again.
    if (modes.listRequester != kNoAddress) {
        const std::uint8_t requester = modes.listRequester;
        modes.listRequester = kNoAddress;
        ClientPageOpen(requester);
        return;
    }
    g_info.listPage = 1;
    g_info.count = 0;
    g_info.mapKey = 0;
    g_info.moreEntries = false;
    g_info.waitDrawing = true;
    g_info.cursor = 0;
    Nodes().infoState = 1;
}

void InfoListDraw()
{
    // Each call handles at most one entry or one node, which spreads the drawing over several
    // passes. The map entry comes first, on the first page only, and mapKey keeps it from being
    // added twice.
    if (g_info.listPage == 1 && g_info.count == 0 && g_info.mapKey == 0 && g_mapPage != nullptr) {
        const char* text = LangText(kTxtMapEntry);
        PostEntry(0, text != nullptr ? text : "");
        // The map has no node address. Its key is recognised by mapKey instead, which InfoListKeys
        // tests before it looks at the slots.
        g_info.slots[0] = kNoAddress;
        g_info.mapKey = kKeyA;
        g_info.count = 1;
        return;
    }
    if (g_info.cursor > kMenuEntry || g_info.count >= 6) {
        // Remembers how far the local queue is filled, so that InfoListKeys can hold back keys
        // until the list has been read from the queue.
        g_info.endSlot = Rings().localWrite;
        Nodes().pageOwner = kNoAddress;
        Nodes().infoState = 2;
        return;
    }
    if (Listed(g_info.cursor)) {
        const NodeEntry& node = Nodes().table[g_info.cursor];
        g_info.slots[g_info.count] = node.address;
        PostEntry(g_info.count, node.name);
        ++g_info.count;
    }
    ++g_info.cursor;
    // After the sixth entry the rest of the table is searched. The page title and the P key come
    // only if another listed node follows, so exactly six entries make a single page.
    if (g_info.count >= 6 && g_info.listPage == 1) {
        for (std::uint8_t next = g_info.cursor; next <= kMenuEntry; ++next)
            if (Listed(next)) {
                PostPageHeader(1);
                g_info.moreEntries = true;
                break;
            }
    }
}

void InfoListKeys()
{
    if (g_info.waitDrawing) {
        // Done once the read slot reached the end slot, also when later
        // records of other modules took it past.
        const RingState& rings = Rings();
        const std::uint32_t size = static_cast<std::uint32_t>(rings.local.size());
        // Both distances are measured from the read position around the ring. In a ring of 64 with
        // end 10, read 8 and write 12, ahead is 2 and pending 4, so it waits. With read 11, ahead
        // is 63 and pending 1: the end has been passed and the list is done.
        const std::uint32_t ahead = (g_info.endSlot + size - rings.localRead) % size;
        const std::uint32_t pending = (rings.localWrite + size - rings.localRead) % size;
        if (ahead != 0 && ahead <= pending)
            return;
        g_info.waitDrawing = false;
    }
    const std::uint8_t key = Key();
    if (key == kKeyP && g_info.moreEntries) {
        Click();
        const bool toSecond = g_info.listPage == 1;
        g_info.listPage = toSecond ? 2 : 1;
        HalClearPage(kInfoKind, false);
        Header(0, kRule294, kNoText);
        Post();
        PostPageHeader(g_info.listPage);
        ListSlotsClear();
        g_info.count = 0;
        g_info.mapKey = 0;
        g_info.waitDrawing = true;
        // Going forward keeps the cursor, so the second page continues with the node after the
        // last one shown. Going back starts from the top of the table.
        if (!toSecond)
            g_info.cursor = 0;
        Nodes().infoState = 1;
        return;
    }
    if (key < kKeyA || key > kKeyF)
        return;
    if (key == g_info.mapKey && g_mapPage != nullptr) {
        Click();
        if (g_mapOpen != nullptr)
            g_mapOpen();
        Nodes().infoState = 6;
        return;
    }
    const std::uint8_t address = g_info.slots[key - kKeyA];
    if (address == kNoAddress)
        return;
    Click();
    // The own node leads to the information pages, the menu address to the edit pages; any other
    // address is a client that gets the screen.
    if (address == kOwnSource) {
        g_info.page = 0;
        Nodes().infoState = 4;
    } else if (address == kMenuAddress) {
        g_info.edit = 0;
        Nodes().infoState = 5;
    } else {
        ClientPageOpen(address);
    }
}

void InfoModeStep()
{
    FwState& fw = Fw();
    // While this share state bit is set the mode stands still. refreshNow makes the values up to
    // date on the first pass afterwards.
    if ((Nodes().shareState & 0x10) != 0) {
        g_info.refreshNow = true;
        return;
    }
    // No state may draw or take keys while a page is still pending.
    if (Rings().pagePending) {
        if (CmdLocalPeek() == nullptr && Nodes().infoState == 2)
            g_info.followUp = true;
        return;
    }
    // This is the first pass in the mode, so it starts with the list whatever state was left from
    // last time.
    if (fw.modePrevious != 1) {
        Nodes().infoState = 0;
        g_info.followUp = false;
        fw.setupState = 0;
    }
    if (g_info.followUp && Nodes().infoState != 3)
        g_info.followUp = false;
    const std::uint8_t state = Nodes().infoState;
    const std::uint8_t edit = g_info.edit;
    // An open entry takes S, I and R as the end of the entry.
    const bool entry = state == 5 && ((edit >= 4 && edit <= 6) || (edit >= 9 && edit <= 12));
    // A client's page is left out here because ClientPageKeys must first ask the client to release
    // the screen.
    if (!entry && state != 3) {
        if (fw.keyIndex == kKeyI && state >= 4) {
            Click();
            Nodes().infoState = 0;
            return;
        }
        if (fw.keyIndex == kKeyS || fw.keyIndex == kKeyR) {
            ModeKeyAction();
            return;
        }
    }
    switch (Nodes().infoState) {
    case 0: InfoListStart(); break;
    case 1: InfoListDraw(); break;
    case 2: InfoListKeys(); break;
    case 3: ClientPageKeys(); break;
    case 4: InfoPageStep(); break;
    case 5: InfoEditStep(); break;
    case 6:
        // Checked on each pass, as the page function may be gone; the list then comes back
        // instead.
        if (g_mapPage != nullptr)
            g_mapPage();
        else
            Nodes().infoState = 0;
        break;
    default:
        Nodes().infoState = 0;
        InfoListStart();
        break;
    }
}
