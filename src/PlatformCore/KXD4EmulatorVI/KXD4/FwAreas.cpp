#include "KXD4/FwAreas.hpp"

#include "KXD4/FwMain.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRaster.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwSoftkeySetup.hpp"

namespace {

AreaState g_areas;

void InitCells()
{
    for (auto& page : g_areas.cells) {
        for (auto& row : page)
            row.fill(AreaCell{});
        page[0].fill(AreaCell{kOwnSource, 0x01, 0});
        page[7].fill(AreaCell{kOwnSource, 0x71, 0});
    }
    for (auto& routing : g_areas.routing)
        routing.fill(kNoAddress);
}

bool ValidPage(std::uint8_t runPage)
{
    return runPage == 1 || runPage == 2;
}

auto& CellsOf(std::uint8_t runPage)
{
    return g_areas.cells[runPage - 1u];
}

// Free for a request: nobody's, the menu entry's or the display's.
bool IsFree(const AreaCell& cell)
{
    return cell.owner == kNoAddress || cell.owner == kMenuAddress || cell.owner == kOwnSource;
}

bool RowOwned(std::uint8_t runPage, std::uint8_t row)
{
    const auto& cells = CellsOf(runPage)[row];
    return cells[0].owner != kNoAddress || cells[1].owner != kNoAddress;
}

// Calls f(cell) for every cell the request covers.
template <class F> bool EveryCell(const SoftkeyRequest& r, F f)
{
    auto& cells = CellsOf(r.runPage);
    for (unsigned row = r.firstRow; row <= r.lastRow; ++row)
        for (unsigned column = 0; column < 2; ++column) {
            const bool covered = r.type == 1 || (r.type == 2 && column == 0) || (r.type == 3 && column == 1);
            if (covered && !f(cells[row][column]))
                return false;
        }
    return true;
}


void Fill(std::uint8_t runPage, std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
          std::uint8_t colour)
{
    gGfxLayer = runPage;
    gGfxX = x;
    gGfxY = y;
    gGfxColour = colour;
    GfxFillRect(w, h);
}

void Rule(std::uint8_t runPage, std::int16_t y)
{
    gGfxLayer = runPage;
    gGfxX = 0;
    gGfxY = y;
    gGfxColour = 0;
    gGfxThick = 1;
    GfxHLine(200);
}

bool LoadRequest(SoftkeyRequest& r)
{
    r.type = r.first & 15;
    r.firstRow = r.first >> 4;
    r.lastRow = r.last == 0 ? r.firstRow : static_cast<std::uint8_t>(r.last >> 4);
    if (r.first < 16 || r.first >= 112 || r.lastRow > 6 || r.lastRow < r.firstRow || r.type < 1 || r.type > 3)
        return false;
    r.cells = static_cast<std::uint8_t>((r.lastRow - r.firstRow + 1) * (r.type == 1 ? 2 : 1));
    return true;
}

std::uint8_t ShiftMask(std::uint8_t mask, int move)
{
    if (mask == 0 || mask == 255)
        return mask;
    return static_cast<std::uint8_t>(move >= 0 ? mask >> move : mask << -move);
}

void RemoveWindowsOnRows(std::uint8_t runPage, std::uint8_t firstRow, std::uint8_t lastRow)
{
    for (AreaWindow& window : g_areas.windows) {
        std::uint8_t first = 0;
        std::uint8_t last = 0;
        if (window.owner == kNoAddress || ((window.kind & 0x80) != 0) != (runPage == 2) ||
            !PositionRows(window.position, first, last))
            continue;
        if (first == firstRow || last == lastRow)
            window = AreaWindow{};
    }
}

} // namespace

// The rows a position byte names: the lowest set bit of bits 0-5 and the
// run of set bits above it (bit 0 row 1); false without row bits.
bool PositionRows(std::uint8_t position, std::uint8_t& first, std::uint8_t& last)
{
    int bit = 0;
    while (bit < 6 && (position & (1u << bit)) == 0)
        ++bit;
    if (bit == 6)
        return false;
    first = static_cast<std::uint8_t>(bit + 1);
    while (bit + 1 < 6 && (position & (1u << (bit + 1))) != 0)
        ++bit;
    last = static_cast<std::uint8_t>(bit + 1);
    return true;
}

AreaState& Areas()
{
    return g_areas;
}

void AreasResetAll()
{
    g_areas = AreaState{};
    InitCells();
}

void WindowsFreeAll()
{
    g_areas.windows.fill(AreaWindow{});
}

std::int16_t SoftkeyRowBase(std::uint8_t row)
{
    return static_cast<std::int16_t>(42 * (7 - row));
}

std::uint8_t SoftkeyCheck(SoftkeyRequest& r)
{
    if (!ValidPage(r.runPage) || !LoadRequest(r)) {
        AlarmRaise(Nodes().setupCollecting ? 179 : 18, r.owner, r.first);
        return 0;
    }
    auto owned = [&](const AreaCell& cell) { return cell.owner == r.owner; };
    switch (r.mode) {
    case 0:
        if (EveryCell(r, owned)) {
            SoftkeyRelease(r);
            for (unsigned row = r.firstRow; row <= r.lastRow; ++row)
                g_areas.routing[r.runPage - 1u][row] = kNoAddress;
        }
        return 0;
    case 1:
    case 2: {
        if (EveryCell(r, IsFree)) {
            SoftkeyAssign(r);
            SoftkeyRouting(r, r.mask);
            return r.mode;
        }
        const bool taken = !EveryCell(r, [&](const AreaCell& cell) { return IsFree(cell) || owned(cell); });
        if (r.mode == 1 && taken && !Nodes().setupCollecting && r.owner != kOwnSource)
            AlarmRaise(r.runPage == 1 ? 180 : 181, r.owner,
                       static_cast<std::uint8_t>(r.firstRow * 16 + r.lastRow));
        return 0;
    }
    case 3:
        return EveryCell(r, IsFree) ? 3 : 4;
    default:
        return 0;
    }
}

void SoftkeyAssign(const SoftkeyRequest& r)
{
    EveryCell(r, [&](AreaCell& cell) {
        cell = AreaCell{r.owner, r.first, r.last};
        return true;
    });
    const std::int16_t base = SoftkeyRowBase(r.lastRow);
    std::int16_t height = 43;
    if (r.cells == 1)
        Fill(r.runPage, r.type == 2 ? 0 : 99, base, r.type == 2 ? 100 : 101, height, 1);
    else
        Fill(r.runPage, 0, base, 200, height = static_cast<std::int16_t>(r.cells / 2 * 42 + 1), 1);
    Rule(r.runPage, base);
    Rule(r.runPage, static_cast<std::int16_t>(base + height - 1));
    if (r.cells == 1) {
        gGfxX = 99;
        gGfxY = base;
        GfxVLine(43);
    }
    if (r.owner != kOwnSource)
        RemoveWindowsOnRows(r.runPage, r.firstRow, r.lastRow);
}

void SoftkeyRelease(const SoftkeyRequest& r)
{
    EveryCell(r, [](AreaCell& cell) {
        cell = AreaCell{};
        return true;
    });
    const std::int16_t base = SoftkeyRowBase(r.lastRow);
    if (r.cells == 1) {
        const AreaCell& partner = CellsOf(r.runPage)[r.firstRow][r.type == 2 ? 1 : 0];
        if (partner.owner != kNoAddress) {
            Fill(r.runPage, r.type == 2 ? 0 : 100, static_cast<std::int16_t>(base + 1),
                 r.type == 2 ? 99 : 100, 41, 1);
            return;
        }
    }
    const bool keepBelow = r.lastRow == 6 || RowOwned(r.runPage, static_cast<std::uint8_t>(r.lastRow + 1));
    const bool keepAbove = r.firstRow == 1 || RowOwned(r.runPage, static_cast<std::uint8_t>(r.firstRow - 1));
    const std::int16_t bottom = static_cast<std::int16_t>(base + (keepBelow ? 1 : 0));
    const std::int16_t top = static_cast<std::int16_t>(SoftkeyRowBase(r.firstRow) + 42 - (keepAbove ? 1 : 0));
    Fill(r.runPage, 0, bottom, 200, static_cast<std::int16_t>(top - bottom + 1), 1);
}

void SoftkeyReleaseAll(std::uint8_t address)
{
    for (std::uint8_t runPage = 1; runPage <= 2; ++runPage)
        for (std::uint8_t row = 1; row <= 6; ++row)
            for (unsigned column = 0; column < 2; ++column) {
                const AreaCell cell = CellsOf(runPage)[row][column];
                if (cell.owner != address)
                    continue;
                SoftkeyRequest r;
                r.owner = address;
                r.first = cell.first;
                r.last = cell.last;
                r.runPage = runPage;
                if (!LoadRequest(r))
                    continue;
                SoftkeyRelease(r);
                for (unsigned at = r.firstRow; at <= r.lastRow; ++at)
                    g_areas.routing[runPage - 1u][at] = kNoAddress;
            }
    NodeState& nodes = Nodes();
    if (nodes.pageOwner == address) {
        nodes.pageOwner = kNoAddress;
        Modes().ownerKey = 0;
        ModeHandshakeReset();
    }
    for (AreaWindow& window : g_areas.windows)
        if (window.owner == address)
            window = AreaWindow{};
}

void SoftkeyRouting(const SoftkeyRequest& r, std::uint8_t mask)
{
    if (r.type == 2)
        return;
    auto& routing = g_areas.routing[r.runPage - 1u];
    for (unsigned row = r.firstRow; row <= r.lastRow; ++row) {
        if (mask == 0 || mask == 255)
            routing[row] = kNoAddress;
        else if ((mask & (1u << (7 - row))) != 0)
            routing[row] = r.owner;
    }
}

bool SoftkeyOwnsArea(std::uint8_t address, std::uint8_t runPage, std::uint8_t parameter)
{
    if (parameter == 0 || parameter == 255 || !ValidPage(runPage))
        return true;
    std::uint8_t firstRow = 0;
    std::uint8_t lastRow = 0;
    if (!PositionRows(parameter, firstRow, lastRow))
        return false;
    const std::uint8_t top = parameter >> 6;
    const std::uint8_t type = top == 3 ? 1 : top == 2 ? 2 : 3;
    const std::uint8_t first = static_cast<std::uint8_t>(firstRow * 16 + type);
    const std::uint8_t last = static_cast<std::uint8_t>(lastRow * 16 + type);
    const AreaCell& cell = CellsOf(runPage)[lastRow][top == 1 ? 1 : 0];
    if (cell.owner != address || cell.first != first)
        return false;
    return cell.last == last || (firstRow == lastRow && cell.last == 0);
}

bool WindowAt(std::uint8_t runPage, std::uint8_t position)
{
    for (const AreaWindow& window : g_areas.windows)
        if (window.owner != kNoAddress && ((window.kind & 0x80) != 0) == (runPage == 2) &&
            window.position == position)
            return true;
    return false;
}

int SoftkeyPlaceFullWidth(SoftkeyRequest& r, std::uint8_t runPage)
{
    if (!ValidPage(runPage) || r.type != 1 || r.cells < 2)
        return 0;
    const int span = r.lastRow - r.firstRow;
    auto freeForPlacement = [](const AreaCell& cell) {
        return cell.owner == kNoAddress || cell.owner == kOwnSource;
    };
    for (int start = 1; start + span <= 6; ++start) {
        bool free = true;
        for (int row = start; row <= start + span; ++row)
            free = free && freeForPlacement(CellsOf(runPage)[row][0]) &&
                   freeForPlacement(CellsOf(runPage)[row][1]);
        if (!free)
            continue;
        const int move = start - r.firstRow;
        r.first = static_cast<std::uint8_t>(start * 16 + 1);
        if (r.last != 0)
            r.last = static_cast<std::uint8_t>((start + span) * 16 + (r.last & 15));
        r.firstRow = static_cast<std::uint8_t>(start);
        r.lastRow = static_cast<std::uint8_t>(start + span);
        r.runPage = runPage;
        r.mask = ShiftMask(r.mask, move);
        return 1;
    }
    return 0;
}

int SoftkeyPlaceSingle(SoftkeyRequest& r, std::uint8_t runPage)
{
    if (!ValidPage(runPage) || (r.type != 2 && r.type != 3))
        return 0;
    for (std::uint8_t row = 1; row <= 6; ++row)
        for (unsigned column = 0; column < 2; ++column)
            if (IsFree(CellsOf(runPage)[row][column])) {
                r.first = static_cast<std::uint8_t>(row * 16 + (column == 0 ? 2 : 3));
                r.last = 0;
                r.type = column == 0 ? 2 : 3;
                r.firstRow = r.lastRow = row;
                r.cells = 1;
                r.runPage = runPage;
                return 1;
            }
    return 0;
}

int SoftkeyPlaceRight(SoftkeyRequest& r, std::uint8_t runPage)
{
    if (!ValidPage(runPage) || r.type != 3)
        return 0;
    for (std::uint8_t row = 1; row <= 6; ++row)
        if (IsFree(CellsOf(runPage)[row][1])) {
            const int move = row - r.firstRow;
            r.first = static_cast<std::uint8_t>(row * 16 + 3);
            r.last = 0;
            r.firstRow = r.lastRow = row;
            r.cells = 1;
            r.runPage = runPage;
            r.mask = ShiftMask(r.mask, move);
            return 1;
        }
    return 0;
}

std::uint8_t SoftkeyFreeCount(std::uint8_t runPage)
{
    if (!ValidPage(runPage))
        return 0;
    std::uint8_t count = 0;
    for (std::uint8_t row = 1; row <= 6; ++row)
        for (const AreaCell& cell : CellsOf(runPage)[row])
            count = static_cast<std::uint8_t>(count + (IsFree(cell) ? 1 : 0));
    return count;
}

void HandleAreaRequest()
{
    if (Nodes().setupCollecting) {
        SoftkeyCollect();
        return;
    }
    SoftkeyRequest& r = g_areas.request;
    r = SoftkeyRequest{};
    r.owner = gCurMsg[0];
    r.first = CmdByte(3);
    r.last = CmdByte(4);
    r.runPage = CmdByte(5);
    r.mode = CmdByte(6);
    r.mask = gCurMsg[1] >= 6 ? CmdByte(7) : 255;
    std::uint8_t result = 0;
    if (!ValidPage(r.runPage))
        AlarmRaise(178, r.owner, r.runPage);
    else if (r.mode > 3)
        AlarmRaise(177, r.owner, r.mode);
    else
        result = SoftkeyCheck(r);
    const std::uint8_t msg[] = {5, 0x21, r.first, r.last, r.runPage, result};
    CanQueueMessage(5, 0xEF, FwOwnAddress(), r.owner, msg);
}

void HandleWindowPlacement()
{
    const std::uint8_t source = gCurMsg[0];
    const std::uint8_t sub = CmdByte(3);
    const std::uint8_t runPage = CmdByte(4);
    const std::uint8_t position = CmdByte(5);
    const std::uint8_t kind = CmdByte(6);
    const std::uint8_t stored = static_cast<std::uint8_t>(kind | (runPage == 2 ? 0x80 : 0));
    switch (sub) {
    case 0:
    case 1:
        Nodes().table[kMenuEntry].capability = sub == 0 ? 0 : 7;
        return;
    case 2:
        if (!SoftkeyOwnsArea(source, runPage, position))
            return;
        for (std::uint8_t i = 0; i < g_areas.windows.size(); ++i) {
            AreaWindow& window = g_areas.windows[i];
            if (window.owner != kNoAddress)
                continue;
            window = AreaWindow{source, stored, position};
            if (g_areas.windowSetup[kind] != nullptr)
                g_areas.windowSetup[kind](i, position);
            g_areas.windowFlags |= 0x80;
            return;
        }
        return;
    case 3:
        for (AreaWindow& window : g_areas.windows)
            if (window.owner == source && window.kind == stored && window.position == position) {
                window = AreaWindow{};
                return;
            }
        return;
    default:
        return;
    }
}
