/*
 * Carries out the display commands that nodes and the firmware's own list send. A message holds
 * source, count and command, so a handler reads its first parameter with CmdByte(3), and gCurNode
 * holds what is remembered about the sender. Drawing handlers copy the node's cursor, page and
 * font into the shared gGfx pen, draw, and then move the cursor where the command calls for it.
 * Symbol definition, memory access and the page dump answer the sender through Reply. The dump
 * keeps its progress in g_dump, as it runs over several calls.
 */
#include "KXD4/FwCommands.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRaster.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/IO_NRV.hpp"

#include <algorithm>
#include <cstring>

namespace {

DumpState g_dump;

constexpr std::size_t EE_GUIDANCE_VIEW = 484;

// Bit 11 is the sign: 0xFFB becomes -5 and 0x7FF stays 2047.
std::int16_t Signed12(unsigned value)
{
    value &= 0xFFF;
    return static_cast<std::int16_t>(value >= 0x800 ? static_cast<int>(value) - 0x1000
                                                    : static_cast<int>(value));
}

// The three coordinate bytes starting at record byte 3.
void ParamXY(std::int16_t& x, std::int16_t& y)
{
    const std::uint8_t bytes[3] = {CmdByte(3), CmdByte(4), CmdByte(5)};
    CmdUnpackXY(bytes, x, y);
}

// The pen is shared by all nodes, so a handler must load it before it draws. The thickness is not
// part of it; line and frame handlers set gGfxThick themselves.
void LoadPen(const NodeEntry& node, std::uint8_t colour)
{
    gGfxX = node.cursorX;
    gGfxY = node.cursorY;
    gGfxLayer = node.pageKind;
    gGfxColour = colour;
    gGfxFont = node.font;
}

// The answer goes to the sender of the message being handled, so this works only while gCurMsg
// still holds that message. The first byte of msg is the count of those after it.
void Reply(std::uint8_t priority, const std::uint8_t* msg)
{
    CanQueueMessage(priority, 0xEF, FwOwnAddress(), gCurMsg[0], msg);
}

// A rectangle of w x h at the node's cursor: negative sizes move the start.
void FillAtCursor(std::uint8_t colour)
{
    NodeEntry* node = gCurNode;
    std::int16_t w = 0;
    std::int16_t h = 0;
    ParamXY(w, h);
    if (node == nullptr || w == 0 || h == 0)
        return;
    LoadPen(*node, colour);
    // Width -10 at x 50 becomes width 10 from x 40. Only the pen moves; the node's cursor stays
    // where it was.
    if (w < 0) {
        gGfxX = static_cast<std::int16_t>(gGfxX + w);
        w = static_cast<std::int16_t>(-w);
    }
    if (h < 0) {
        gGfxY = static_cast<std::int16_t>(gGfxY + h);
        h = static_cast<std::int16_t>(-h);
    }
    GfxFillRect(w, h);
}

std::uint32_t Address32()
{
    // The address comes with its high byte first.
    return std::uint32_t(CmdByte(4)) << 24 | std::uint32_t(CmdByte(5)) << 16 |
           std::uint32_t(CmdByte(6)) << 8 | CmdByte(7);
}

// An accepted address need not have memory behind it: ReadMapped and WriteMapped decide that on
// their own.
bool Accepted(std::uint32_t address)
{
    return address < 0x108000 || (address >= 0x110000 && address < 0x110010) ||
           (address >= 0x120000 && address <= 0x13FFFF);
}

bool InEeWindow(std::uint32_t address)
{
    return address >= kEeWindowStart && address < kEeWindowEnd;
}

// EEPROM bytes behind the window; 0 for the rest of the window beyond the
// 560-byte image and for accepted addresses with no memory behind them.
std::uint8_t ReadMapped(std::uint32_t address)
{
    if (!InEeWindow(address))
        return 0;
    const std::uint32_t offset = address - kEeWindowStart;
    return offset < kEeImageSize ? eeImage[offset] : 0;
}

void WriteMapped(std::uint32_t address, std::uint8_t value)
{
    // Writes outside the window or beyond the image are dropped without an answer. A byte that is
    // stored is also marked dirty, one by one.
    if (!InEeWindow(address))
        return;
    const std::uint32_t offset = address - kEeWindowStart;
    if (offset >= kEeImageSize)
        return;
    eeImage[offset] = value;
    EeMarkDirty(offset, 1);
}

void ReplyAddress(std::uint8_t code, std::uint32_t address)
{
    const std::uint8_t msg[] = {6,
                                0x44,
                                code,
                                static_cast<std::uint8_t>(address >> 24),
                                static_cast<std::uint8_t>(address >> 16),
                                static_cast<std::uint8_t>(address >> 8),
                                static_cast<std::uint8_t>(address)};
    Reply(7, msg);
}

void DumpEmit(std::uint8_t byte)
{
    DumpState& d = g_dump;
    // Bytes 0 to 2 are the message head, so data fill positions 3 to 8, six to a message. On the
    // sixth the sequence number is put in, the message goes out and filling starts again at 3.
    d.message[d.position++] = byte;
    if (d.position <= 8)
        return;
    d.message[2] = d.sequence;
    Reply(7, d.message);
    d.position = 3;
    d.sequence = static_cast<std::uint8_t>(d.sequence + 1);
}

std::uint8_t DumpLayer(std::uint8_t parameter)
{
    // 255 asks for the page in use, which is the run page in mode 3 and otherwise the layer drawn
    // on last.
    if (parameter != 255)
        return parameter;
    if (Fw().mode == 3)
        return Nodes().runPage;
    return gGfxLayer;
}

bool RunPageKind(std::uint8_t kind)
{
    return kind == 1 || kind == 2;
}

// Opens an area of a page if the node may use it, or closes it again by setting pageState to 0.
// The parameter holds the column in its two high bits and a mask of rows in the six low ones.
std::uint8_t OpenRunPageArea(NodeEntry& node, std::uint8_t subcommand, std::uint8_t parameter)
{
    node.pageKind = subcommand;
    node.pageState = parameter;
    const std::uint8_t runPage = RunPageKind(subcommand) ? subcommand : 0;
    // While setup is collecting, any area is granted. Otherwise the node must own it as a softkey
    // area, or a run page must have a window there.
    if (!Nodes().setupCollecting && !SoftkeyOwnsArea(node.address, runPage, parameter) &&
        !(RunPageKind(subcommand) && WindowAt(runPage, parameter))) {
        if (node.address != kOwnSource) {
            const std::uint8_t low = parameter & 63;
            // The alarm names page and rows in one byte: rows 8 on page 2 are reported as 136.
            const std::uint8_t value = static_cast<std::uint8_t>(subcommand == 1   ? 64 + low
                                                                 : subcommand == 2 ? 128 + low
                                                                                   : low);
            AlarmRaise(165, node.address, value);
        }
        node.pageState = 0;
        return 0;
    }
    const std::uint8_t top = parameter >> 6;
    node.cursorX = top == 1 ? 100 : 0;
    node.cursorY = 0;
    // The highest row bit places the cursor. Parameter 0x48 has column 1 and bit 3, so the cursor
    // starts at x 100, y 42 * 3 = 126. Without a row bit y stays 0.
    for (int bit = 5; bit >= 0; --bit)
        if ((parameter & (1u << bit)) != 0) {
            node.cursorY = static_cast<std::int16_t>(42 * (6 - bit));
            break;
        }
    return 1;
}

void FullScreenPage(NodeEntry& node, std::uint8_t kind, std::uint8_t state, std::uint8_t parameter)
{
    NodeState& s = Nodes();
    node.pageKind = kind;
    node.pageState = state;
    s.fullScreenOwner = node.address;
    s.fullScreenParam = parameter;
    node.cursorX = 0;
    node.cursorY = 0;
}

// Lets a node have the whole screen. It is granted in mode 3 when nobody owns the page, in mode 4
// to the present owner, and in mode 3 over the display's own page while shareState is 240 or 176.
void TakeOverScreen(NodeEntry& node, std::uint8_t parameter)
{
    NodeState& s = Nodes();
    node.pageKind = 8;
    const std::uint8_t mode = Fw().mode;
    const bool granted =
        (mode == 3 && s.pageOwner == kNoAddress) || (mode == 4 && s.pageOwner == node.address) ||
        (mode == 3 && s.pageOwner == kOwnSource && (s.shareState == 240 || s.shareState == 176));
    if (!granted) {
        node.pageState = 0;
        // Another node is told of the refusal; the display's own list needs no message.
        if (node.address != kOwnSource) {
            static constexpr std::uint8_t kRefused[] = {2, 0x05, 1};
            Reply(5, kRefused);
        }
        return;
    }
    node.pageState = parameter;
    // The mode is only requested here, while the owner is set at once.
    Fw().modeRequest = 4;
    s.pageOwner = node.address;
    // What follows records the display's own view and does not concern other nodes.
    if (node.address != kOwnSource)
        return;
    s.viewOpen = true;
    std::uint32_t setting = 0;
    std::memcpy(&setting, eeImage.data() + EE_GUIDANCE_VIEW, 4);
    // The setting is written only when it differs, so an unchanged view does not mark the EEPROM
    // dirty.
    if (setting != s.viewMarker) {
        std::memcpy(eeImage.data() + EE_GUIDANCE_VIEW, &s.viewMarker, 4);
        EeMarkDirty(EE_GUIDANCE_VIEW, 4);
    }
}

} // namespace

DumpState& Dump()
{
    return g_dump;
}

void CommandsResetAll()
{
    g_dump = DumpState{};
}

// Undoes the packing of Records::Pair: 0x01, 0xB2, 0x2C gives 178 and 300.
void CmdUnpackXY(const std::uint8_t* bytes, std::int16_t& x, std::int16_t& y)
{
    x = Signed12(unsigned(bytes[0] >> 4) << 8 | bytes[1]);
    y = Signed12(unsigned(bytes[0] & 15) << 8 | bytes[2]);
}

void HandleSound()
{
    const std::uint8_t pattern = CmdByte(3);
    // Pattern 0 silences everything, 1 to 6 play, and a higher one raises an alarm and leaves the
    // sound as it is.
    if (pattern == 0)
        SndStopAll();
    else if (pattern <= 6)
        SndPlay(pattern, pattern == 1 || pattern == 6 ? 1 : 0);
    else
        AlarmRaise(6, gCurMsg[0], pattern);
}

// Subcommand 0 closes the node's page and the others open one. An area, a full-screen page and a
// takeover of the screen each have their own helper, which sets pageKind, pageState and, for a
// page that opens with a cursor, its start.
void HandlePageControl()
{
    NodeEntry* node = gCurNode;
    if (node == nullptr)
        return;
    const std::uint8_t subcommand = CmdByte(3);
    std::uint8_t parameter = CmdByte(4);
    // A missing or zero parameter counts as 255, so a page that opens never gets the state 0 that
    // means closed.
    if (parameter == 0)
        parameter = 255;
    NodeState& s = Nodes();
    if (gCurMsg[0] != kOwnSource)
        s.quietCounter = 16;
    if (subcommand == 0) {
        // The refresh uses pageKind and so must come before it is cleared below.
        HalRefreshPage(node->pageKind);
        if (node->pageState != 0) {
            node->pageState = 0;
            // Kinds 5 and 6 keep their kind and redraw mark after closing; only their state goes
            // to 0.
            if (node->pageKind != 5 && node->pageKind != 6) {
                node->redraw = false;
                node->pageKind = 0;
            }
        }
        return;
    }
    // Opening over a page still open is reported, but the new page is opened all the same.
    if (node->pageState != 0)
        AlarmRaise(69, node->address, 0);
    switch (subcommand) {
    case 3:
        AlarmRaise(41, node->address, 0);
        return;
    case 4:
        AlarmRaise(48, node->address, 0);
        return;
    case 5:
    case 6:
        // A warning page names its code in p4 like a pop-up does.
        FullScreenPage(*node, subcommand, subcommand == 5 ? 64 : 128, subcommand == 5 ? 255 : parameter);
        // In this setup state the full-screen page is closed again as soon as it has been entered.
        if (Fw().setupState == 6 && Fw().mode == 2)
            NodeClosePage(*node);
        return;
    case 7:
        FullScreenPage(*node, 7, 192, parameter);
        // A count of 3 means that no layout byte was sent, so a default is taken: 6 for source 252
        // and 5 for the rest. CmdBeginPopup sends a count of 4 and names its layout.
        s.shareLayout = gCurMsg[1] == 3 ? (gCurMsg[0] == 252 ? 6 : 5) : CmdByte(5);
        return;
    case 8:
        TakeOverScreen(*node, parameter);
        return;
    case 1:
    case 2:
    case 12:
    case 13:
        OpenRunPageArea(*node, subcommand, parameter);
        return;
    default:
        AlarmRaise(49, node->address, subcommand);
        return;
    }
}

// Font and attribute are checked one by one: a bad value raises an alarm and falls back to font 12
// or attribute 0, while the other is still taken over.
void HandleFont()
{
    NodeEntry* node = gCurNode;
    if (node == nullptr)
        return;
    const std::uint8_t font = CmdByte(3);
    static constexpr std::uint8_t kFonts[] = {12, 14, 16, 46, 48, 52};
    if (std::find(std::begin(kFonts), std::end(kFonts), font) != std::end(kFonts)) {
        node->font = font;
    } else {
        AlarmRaise(7, gCurMsg[0], font);
        node->font = 12;
    }
    const std::uint8_t attribute = CmdByte(4);
    if (attribute <= 1) {
        node->attribute = attribute;
    } else {
        AlarmRaise(7, gCurMsg[0], attribute);
        node->attribute = 0;
    }
    // Only the display's own list may switch the language, and only with the longer record that
    // CmdText writes for a character set.
    if (gCurMsg[0] != kOwnSource || gCurMsg[1] != 4)
        return;
    const std::uint8_t language = CmdByte(5);
    NodeState& s = Nodes();
    if (language != 0) {
        // The old language must be saved before it is overwritten. There is one place for it, so a
        // switch has to be undone with 0 before the next. The bytes are not marked dirty here, as
        // the change lasts only for a text.
        s.savedLanguage = static_cast<std::uint16_t>(eeImage[EE_LANGUAGE] | eeImage[EE_LANGUAGE + 1] << 8);
        eeImage[EE_LANGUAGE] = language;
        eeImage[EE_LANGUAGE + 1] = 0;
    } else {
        eeImage[EE_LANGUAGE] = static_cast<std::uint8_t>(s.savedLanguage);
        eeImage[EE_LANGUAGE + 1] = static_cast<std::uint8_t>(s.savedLanguage >> 8);
    }
}

void HandleMoveTo()
{
    if (gCurNode != nullptr)
        ParamXY(gCurNode->cursorX, gCurNode->cursorY);
}

void HandleMoveBy()
{
    if (gCurNode == nullptr)
        return;
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    ParamXY(dx, dy);
    gCurNode->cursorX = static_cast<std::int16_t>(gCurNode->cursorX + dx);
    gCurNode->cursorY = static_cast<std::int16_t>(gCurNode->cursorY + dy);
}

void HandleText()
{
    NodeEntry* node = gCurNode;
    if (node == nullptr)
        return;
    LoadPen(*node, node->attribute);
    GfxDrawText(gCurMsg);
    // Drawing leaves the pen behind the text, so a following text goes on there without a move.
    node->cursorX = gGfxX;
}

void HandleLineBy()
{
    NodeEntry* node = gCurNode;
    const std::uint8_t style = CmdByte(6);
    if (node == nullptr || (style & 15) == 0)
        return;
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    ParamXY(dx, dy);
    if (dx == 0 && dy == 0)
        return;
    // The pen must be loaded before the cursor moves: it keeps the start of the line while the
    // cursor already holds the end.
    LoadPen(*node, style >> 4);
    gGfxThick = style & 15;
    node->cursorX = static_cast<std::int16_t>(node->cursorX + dx);
    node->cursorY = static_cast<std::int16_t>(node->cursorY + dy);
    if (dx != 0 && dy != 0) {
        GfxLine(node->cursorX, node->cursorY);
        return;
    }
    // Straight lines are drawn by length, so a negative one starts at the far end: dx -30 from x
    // 100 is drawn from 70, 30 long, and the cursor still ends at 70.
    if (dx < 0) {
        gGfxX = static_cast<std::int16_t>(gGfxX + dx);
        dx = static_cast<std::int16_t>(-dx);
    }
    if (dy < 0) {
        gGfxY = static_cast<std::int16_t>(gGfxY + dy);
        dy = static_cast<std::int16_t>(-dy);
    }
    if (dx != 0)
        GfxHLine(dx);
    else
        GfxVLine(dy);
}

// Draws a frame as four bars that lie inside w x h. The node's cursor does not move.
void HandleFrame()
{
    NodeEntry* node = gCurNode;
    std::int16_t w = 0;
    std::int16_t h = 0;
    ParamXY(w, h);
    const std::uint8_t style = CmdByte(6);
    const std::int16_t t = style & 15;
    if (node == nullptr || w == 0 || h == 0 || t == 0)
        return;
    std::int16_t x = node->cursorX;
    std::int16_t y = node->cursorY;
    if (w < 0) {
        x = static_cast<std::int16_t>(x + w);
        w = static_cast<std::int16_t>(-w);
    }
    if (h < 0) {
        y = static_cast<std::int16_t>(y + h);
        h = static_cast<std::int16_t>(-h);
    }
    LoadPen(*node, style >> 4);
    gGfxThick = static_cast<std::uint8_t>(t);
    // Each bar sets both pen coordinates itself, because LoadPen gave the cursor as it was before
    // negative sizes were turned round.
    auto edge = [](std::int16_t ex, std::int16_t ey, bool horizontal, std::int16_t length) {
        gGfxX = ex;
        gGfxY = ey;
        if (horizontal)
            GfxHLine(length);
        else
            GfxVLine(length);
    };
    edge(x, y, true, w);
    edge(x, static_cast<std::int16_t>(y + h - t), true, w);
    // The upright bars start below the thickness of the first bar: with h 20 and t 2 they run 18
    // from y + 2, and the second horizontal bar lies at y + 18.
    edge(x, static_cast<std::int16_t>(y + t), false, static_cast<std::int16_t>(h - t));
    edge(static_cast<std::int16_t>(x + w - t), static_cast<std::int16_t>(y + t), false,
         static_cast<std::int16_t>(h - t));
}

void HandleClearRect()
{
    FillAtCursor(1);
}

void HandleFillRect()
{
    FillAtCursor(0);
}

void HandleTab()
{
    NodeEntry* node = gCurNode;
    if (node == nullptr)
        return;
    const std::uint8_t first = CmdByte(4);
    std::uint8_t size = CmdByte(5);
    std::uint8_t style = CmdByte(6);
    if (style > 1) {
        AlarmRaise(35, gCurMsg[0], style);
        style = 0;
    }
    LoadPen(*node, node->attribute);
    const bool known = size == 37 || size == 18;
    // The outline is drawn only for the sizes 37 and 18. Another size raises an alarm and gives a
    // solid tab of size 18, whatever the style.
    if (style == 1 && known) {
        GfxTabOutline(first, size);
        return;
    }
    if (!known) {
        AlarmRaise(35, gCurMsg[0], size);
        size = 18;
    }
    GfxTab(first, size);
}

void HandleClearPage()
{
    NodeEntry* node = gCurNode;
    if (node == nullptr)
        return;
    node->cursorX = 0;
    node->cursorY = 0;
    // Clears the page the node has open or used last; the cursor goes back to the origin, so
    // drawing starts afresh.
    HalClearPage(node->pageKind, false);
}

void HandlePixelBy()
{
    NodeEntry* node = gCurNode;
    if (node == nullptr)
        return;
    // The move comes first, so the pixel is set at the new position.
    HandleMoveBy();
    LoadPen(*node, CmdByte(6) >> 4);
    GfxPixel();
}

void HandleMemoryAccess()
{
    const std::uint8_t operation = CmdByte(3);
    const std::uint32_t address = Address32();
    if (!Accepted(address)) {
        ReplyAddress(3, address);
        return;
    }
    // The low three bits choose the operation: 0 reads two bytes and answers with them, 1 writes,
    // and the rest do nothing.
    switch (operation & 7) {
    case 0: {
        const std::uint8_t msg[] = {8,
                                    0x44,
                                    2,
                                    CmdByte(4),
                                    CmdByte(5),
                                    CmdByte(6),
                                    CmdByte(7),
                                    ReadMapped(address),
                                    ReadMapped(address + 1)};
        Reply(7, msg);
        return;
    }
    case 1:
        // Below 0x100000 a write outside the EEPROM window is answered with code 3. From there up
        // it passes this test, and WriteMapped ignores it if it lies outside the window.
        if (!InEeWindow(address) && address < 0x100000) {
            ReplyAddress(3, address);
            return;
        }
        WriteMapped(address, CmdByte(8));
        // Bit 7 of the operation adds a second byte: 0x81 writes two, 0x01 one. A write gets no
        // answer.
        if ((operation & 0x80) != 0)
            WriteMapped(address + 1, CmdByte(9));
        return;
    default:
        return;
    }
}

// Takes a symbol in steps: 0 announces code and size, 1 and up bring six bytes each, and 255
// finishes. The bytes go one after another into the node's symbolMemory, and symbolState holds the
// step expected next.
void HandleDefineSymbol()
{
    NodeEntry* node = gCurNode;
    if (node == nullptr)
        return;
    const std::uint8_t step = CmdByte(3);
    if (step == 0) {
        if (node->symbolState != 0)
            AlarmRaise(192, node->address, 0);
        node->symbolState = 0;
        const std::uint8_t code = CmdByte(5);
        const std::uint8_t width = CmdByte(6);
        const std::uint8_t height = CmdByte(7);
        const bool alternate = code >= 129 && code <= 160;
        // Both code ranges map to the same 32 entries: 96 to 127 give 0 to 31 for the pattern, and
        // 160 down to 129 give 0 to 31 for its alternate, so 96 and 160 belong together.
        const unsigned index = alternate ? 256u - code - 96u : code - 96u;
        // The two size bytes are stored in front of the pattern, and HandleDrawSymbol reads them
        // there.
        const unsigned need = unsigned(width) * height + 2u;
        const unsigned free = kSymbolMemoryBytes - node->symbolWrite;
        const bool valid = alternate || (code >= 96 && code <= 127);
        std::uint8_t result = 2;
        if (valid && need < free) {
            NodeSymbol& symbol = node->symbols[index];
            (alternate ? symbol.alternate : symbol.pattern) = static_cast<std::int16_t>(node->symbolWrite);
            node->symbolMemory[node->symbolWrite] = width;
            node->symbolMemory[node->symbolWrite + 1u] = height;
            node->symbolWrite = static_cast<std::uint16_t>(node->symbolWrite + 2);
            node->symbolState = 1;
            node->symbolDefining = static_cast<std::uint8_t>(index);
            result = 1;
        }
        // The last byte tells the sender whether to go on: 1 means the symbol is accepted, 2 that
        // its code or size is refused.
        const std::uint8_t msg[] = {3, 0x4C, 0, result};
        Reply(6, msg);
        return;
    }
    if (step == 255) {
        if (node->symbolState == 0) {
            AlarmRaise(193, node->address, 0);
            return;
        }
        // Only now can the symbol be drawn; a definition broken off before this leaves the mark as
        // it was.
        node->symbols[node->symbolDefining].defined = true;
        node->symbolState = 0;
        return;
    }
    // A step out of order raises an alarm, but its bytes are stored at the present write position
    // like any others.
    if (step != node->symbolState)
        AlarmRaise(194, node->address, step);
    // A step always takes six bytes, needed or not: a 4 x 4 pattern uses three steps and 18 bytes
    // for its 16. Storing stops at the end of the memory.
    for (unsigned i = 0; i < 6 && node->symbolWrite < kSymbolMemoryBytes; ++i)
        node->symbolMemory[node->symbolWrite++] = CmdByte(4 + i);
    node->symbolState = static_cast<std::uint8_t>(node->symbolState + 1);
}

void HandleDrawSymbol()
{
    NodeEntry* node = gCurNode;
    if (node == nullptr)
        return;
    if (gCurMsg[1] != 4) {
        AlarmRaise(195, gCurMsg[0], gCurMsg[1]);
        return;
    }
    // Symbols of another set are skipped without an alarm.
    if (CmdByte(3) != 0)
        return;
    const std::uint8_t code = CmdByte(4);
    const std::uint8_t* image = nullptr;
    const std::uint8_t* mask = nullptr;
    bool defined = false;
    if (code == 0) {
        AlarmRaise(196, gCurMsg[0], code);
        return;
    }
    // Codes from 96 are the node's own symbols, low codes the built-in icons. An own symbol needs
    // its pattern; the alternate serves as mask and may be missing.
    if (code >= 96 && code <= 127) {
        const NodeSymbol& symbol = node->symbols[code - 96u];
        defined = symbol.defined && symbol.pattern >= 0;
        if (defined) {
            image = node->symbolMemory.data() + symbol.pattern;
            mask = symbol.alternate >= 0 ? node->symbolMemory.data() + symbol.alternate : nullptr;
        }
    } else if (code >= 1 && code <= kIconCount) {
        defined = true;
        image = kIcons[code - 1].image;
        mask = kIcons[code - 1].mask;
    } else {
        // 22-95 and 128 up name no symbol.
        AlarmRaise(197, gCurMsg[0], code);
        return;
    }
    if (!defined) {
        AlarmRaise(198, gCurMsg[0], code);
        return;
    }
    // A stored pattern whose columns would pass the storage end is refused.
    if (code >= 96) {
        const std::size_t start = static_cast<std::size_t>(image - node->symbolMemory.data());
        if (start + 2u + std::size_t(image[0]) * image[1] > kSymbolMemoryBytes ||
            (mask != nullptr && static_cast<std::size_t>(mask - node->symbolMemory.data()) + 2u +
                                        std::size_t(mask[0]) * mask[1] >
                                    kSymbolMemoryBytes)) {
            AlarmRaise(198, gCurMsg[0], code);
            return;
        }
    }
    LoadPen(*node, node->attribute);
    GfxBitmap(image, mask, CmdByte(5) != 0);
}

// Sends a page's memory to the asking node in compressed form, at most about five messages per
// call. The first call picks the page and sets up g_dump, and later calls go on where the last one
// stopped until running is cleared.
void HandlePageDump()
{
    DumpState& d = g_dump;
    if (!d.running) {
        const std::uint8_t layer = DumpLayer(CmdByte(4));
        if (layer >= kKXD4Pages) {
            AlarmRaise(5, gCurMsg[0], layer);
            return;
        }
        std::uint8_t* video = NRVVideoMemory();
        if (video == nullptr)
            return;
        d.running = true;
        // With the margin in use the page starts with a head, which is skipped.
        d.read = video + HalPageOffset(layer) + (gGfxMargin ? kKXD4PageHead : 0);
        d.count = 0;
        d.zeroRun = 0;
        d.inRun = false;
        d.position = 3;
        d.sequence = 1;
    }
    // Bytes other than 0 go out as they are, and a run of zeros as 0 and its length: 7, 0, 0, 0, 9
    // is sent as 7, 0, 3, 9.
    while (d.count < kDumpBytes) {
        const std::uint8_t byte = d.read[d.count++];
        if (byte != 0) {
            if (d.inRun) {
                DumpEmit(static_cast<std::uint8_t>(d.zeroRun));
                d.inRun = false;
            }
            DumpEmit(byte);
        } else if (!d.inRun) {
            DumpEmit(0);
            d.inRun = true;
            d.zeroRun = 1;
        } else if (++d.zeroRun == 255) {
            DumpEmit(255);
            d.inRun = false;
        }
        // Five messages are out, so the call ends here unless all bytes are read. Count, run and
        // partly filled message stay in g_dump for the next call.
        if (d.sequence > 5) {
            d.sequence = 1;
            if (d.count < kDumpBytes)
                return;
        }
    }
    // A page that ends in zeros still owes the length of its last run.
    if (d.inRun)
        DumpEmit(static_cast<std::uint8_t>(d.zeroRun));
    d.inRun = false;
    DumpEmit(0);
    if (d.sequence > 5)
        d.sequence = 1;
    // Sends what is left in a message that is not full; at position 3 there are no data waiting.
    if (d.position > 3) {
        d.message[2] = d.sequence;
        Reply(7, d.message);
    }
    d.position = 3;
    d.sequence = 1;
    d.running = false;
}
