/*
 * Runs the softkey setup dialog as a state machine, one state per call of SoftkeySetupStep: intro
 * page, its keys, start, quiet wait, collecting cycles, saving and the closing key. Each cycle
 * broadcasts its number, and SoftkeyCollect files the answers in a table with one slot per
 * participant until the window runs out. SetupCycleEnd then places what was collected and either
 * starts another cycle or finishes. Without participants the start goes straight to the result
 * page.
 */
#include "KXD4/FwSoftkeySetup.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwSteps.hpp"
#include "KXD4/FwWindows.hpp"
#include "KXD4/IO_NRV.hpp"

#include <algorithm>

namespace {

constexpr std::uint16_t kTxtSetupTitle = 37;
constexpr std::uint16_t kTxtSetupStart = 38;
constexpr std::uint16_t kTxtSetupDone = 39;
constexpr std::uint16_t kTxtSetupDoneKey = 40;
constexpr std::uint16_t kTxtSetupCollecting = 41;

constexpr std::uint8_t kSetupKind = 12;
constexpr std::uint8_t kClick = 4;
constexpr std::uint8_t kReinitWindows = 0x08;
constexpr std::size_t kEeOwnWindowsOff = 456;
constexpr std::size_t kEeGuidanceView = 484;

SoftkeySetupState g_setup;

void Click() { SndPlay(kClick, 0); }

void Broadcast(const std::uint8_t* msg) { CanQueueMessage(5, 0xFF, FwOwnAddress(), 255, msg); }

void Post()
{
    CmdEnd();
    CmdPostLocal(gCmdBuf);
}

void Page(std::uint16_t text, std::int16_t y)
{
    // The page is left open in the command buffer, so callers can add rows before Post ends and
    // queues it.
    PageHeader(0, 0x41, kTxtSetupTitle, kSetupKind, kSetupKind);
    gTxtRow = y;
    gTxtX = 1;
    ItemDrawRow(text);
}

void ResultPage()
{
    Page(kTxtSetupDone, 168);
    gTxtRow = 0;
    gTxtX = 1;
    ItemDrawRow(kTxtSetupDoneKey);
    Post();
    HalShowPage(kSetupKind);
}

int ParticipantIndex(std::uint8_t address)
{
    // The index found here is also the participant's slot in the table and its bit in outstanding.
    for (std::uint8_t i = 0; i < g_setup.count; ++i)
        if (g_setup.participants[i] == address)
            return i;
    return -1;
}

void ReleaseAllCells()
{
    AreaState& areas = Areas();
    // Pages count from 0 here, whereas requests number the run pages 1 and 2. Row 0 is left as it
    // is.
    for (std::uint8_t page = 0; page < 2; ++page)
        for (std::uint8_t row = 1; row <= 6; ++row) {
            areas.cells[page][row][0] = AreaCell{};
            areas.cells[page][row][1] = AreaCell{};
            areas.routing[page][row] = kNoAddress;
        }
}

// Places one collected request as asked, else automatically on run page 1
// and then 2, and answers it.
void Place(const std::array<std::uint8_t, 10>& slot)
{
    SoftkeyRequest r;
    r.owner = slot[0];
    r.first = slot[3];
    r.last = slot[4];
    r.runPage = slot[5];
    r.mode = slot[6];
    // Byte 1 is the length of what follows it, so byte 7 is present only from length 6 on. 255
    // stands for no mask.
    r.mask = slot[1] >= 6 ? slot[7] : 255;
    std::uint8_t result = SoftkeyCheck(r);
    if (result == 0 && r.type >= 1 && r.type <= 3) {
        for (std::uint8_t page = 1; page <= 2 && result == 0; ++page) {
            // Each page is tried with a fresh copy, and r changes only on success. If both pages
            // fail, the reply still carries the numbers from before the search, with result 0.
            SoftkeyRequest c = r;
            const bool masked = c.mask != 0 && c.mask != 255;
            const int placed = c.type == 1               ? SoftkeyPlaceFullWidth(c, page)
                               : c.type == 3 && masked ? SoftkeyPlaceRight(c, page)
                                                       : SoftkeyPlaceSingle(c, page);
            if (placed == 0)
                continue;
            SoftkeyAssign(c);
            SoftkeyRouting(c, c.mask);
            r = c;
            result = 1;
        }
    }
    const std::uint8_t reply[] = {5, 0x21, r.first, r.last, r.runPage, result};
    CanQueueMessage(5, 0xEF, FwOwnAddress(), r.owner, reply);
}

void Finish()
{
    Areas().windowFlags |= kReinitWindows;
    Nodes().setupCollecting = false;
    g_setup.running = false;
    ResultPage();
    Click();
    g_setup.state = 5;
}

void SetupIntroPage()
{
    Click();
    Page(kTxtSetupStart, 252);
    CmdRowMarker(252);
    Post();
    HalShowPage(kSetupKind);
    g_setup.state = 1;
}

void SetupIntroKeys()
{
    const std::uint8_t key = Fw().keyIndex;
    if (key == kKeyA) {
        Click();
        g_setup.permitted = true;
        g_setup.state = 2;
    } else if (key == kKeyG) {
        Click();
        Fw().setupState = 0;
    }
}

void SetupStart()
{
    NodeState& nodes = Nodes();
    g_setup.count = 0;
    for (unsigned i = 0; i < kClientSlots; ++i) {
        const NodeEntry& node = nodes.table[i];
        if (node.inUse && node.address != kNoAddress && (node.capability & 0x02) != 0 && g_setup.count < 8)
            g_setup.participants[g_setup.count++] = node.address;
    }
    // SetupCycleEnd places requests in this order, so the lowest address gets first choice of the
    // cells, whatever the order in the node table.
    std::sort(g_setup.participants.begin(), g_setup.participants.begin() + g_setup.count);
    if (g_setup.count == 0) {
        NodeOwnPageReset();
        CmdLocalReset();
        RunTopLinesAssign();
        if (eeImage[kEeOwnWindowsOff] != 0)
            WindowsFreeAll();
        Areas().windowFlags |= kReinitWindows;
        if (Modes().steeringEngaged) {
            Modes().steeringEngaged = false;
            GuidanceStatusBroadcast();
        }
        ResultPage();
        Click();
        g_setup.state = 5;
        return;
    }
    static constexpr std::uint8_t kReset1[] = {5, 0x21, 0, 0, 1, 0};
    static constexpr std::uint8_t kReset2[] = {5, 0x21, 0, 0, 2, 0};
    Broadcast(kReset1);
    Broadcast(kReset2);
    nodes.setupCollecting = true;
    ReleaseAllCells();
    nodes.pageOwner = kNoAddress;
    for (unsigned i = 0; i < kClientSlots; ++i) {
        NodeEntry& node = nodes.table[i];
        if (node.inUse && !node.redraw)
            NodeClosePage(node);
    }
    NodeOwnPageReset();
    CmdLocalReset();
    Page(kTxtSetupCollecting, 168);
    Post();
    HalShowPage(kSetupKind);
    // One bit per participant: three give 7, and the limit of eight gives 255, which just fits the
    // byte.
    g_setup.expected = static_cast<std::uint8_t>((1u << g_setup.count) - 1);
    g_setup.running = true;
    nodes.quietCounter = kQuietSteps;
    g_setup.state = 3;
}

void SetupWaitQuiet()
{
    NodeState& nodes = Nodes();
    // Tested again after the decrement, so a count of 1 starts the first cycle in this same call.
    if (nodes.quietCounter > 0) {
        --nodes.quietCounter;
        if (nodes.quietCounter > 0)
            return;
    }
    g_setup.cycle = 1;
    SetupCycleStart();
    g_setup.state = 4;
}

void SetupCycleEnd()
{
    // Requests are placed only when the window has run out, not as they arrive, so the order of
    // arrival does not matter.
    if (g_setup.window > 0 && --g_setup.window > 0)
        return;
    for (std::uint8_t i = 0; i < g_setup.count; ++i)
        if (g_setup.table[i][0] != 0)
            Place(g_setup.table[i]);
    // Another cycle is worthwhile only while a cell is free on either run page. The bar's width
    // follows the cycle: 4 after the first, 6 after the second.
    if (g_setup.cycle < kSetupCycles && SoftkeyFreeCount(1) + SoftkeyFreeCount(2) > 0) {
        // The progress bar; the result page replaces it at the end.
        CmdReset();
        CmdBegin(kSetupKind);
        CmdFillRect(0, 100, static_cast<std::int16_t>((g_setup.cycle + 1) * 2), 8, false);
        Post();
        ++g_setup.cycle;
        SetupCycleStart();
        return;
    }
    Finish();
}

void SetupSaveState()
{
    FwState& fw = Fw();
    if (fw.showPage12First) {
        fw.showPage12First = false;
        Nodes().viewOpen = false;
        Nodes().viewMarker = 0;
        for (std::size_t i = 0; i < 4; ++i)
            eeImage[kEeGuidanceView + i] = 0;
        EeMarkDirty(kEeGuidanceView, 4);
    }
    g_setup.state = 6;
}

void SetupDoneKeys()
{
    if (Fw().keyIndex == kKeyF) {
        Click();
        Fw().setupState = 0;
        g_setup.state = 0;
        // Without the permission SoftkeyCollect refuses requests that arrive after the dialog.
        g_setup.permitted = false;
    }
}

} // namespace

SoftkeySetupState& SoftkeySetup() { return g_setup; }

void SoftkeySetupReset() { g_setup = SoftkeySetupState{}; }

void SoftkeySetupStep()
{
    switch (g_setup.state) {
    case 0:
        SetupIntroPage();
        break;
    case 1:
        SetupIntroKeys();
        break;
    case 2:
        SetupStart();
        break;
    case 3:
        SetupWaitQuiet();
        break;
    case 4:
        SetupCycleEnd();
        break;
    case 5:
        SetupSaveState();
        break;
    case 6:
        SetupDoneKeys();
        break;
    default: g_setup.state = 0; break;
    }
}

void SetupCycleStart()
{
    g_setup.window = kCollectSteps;
    g_setup.outstanding = g_setup.expected;
    // Emptied so that a request from the last cycle is not placed twice; SetupCycleEnd takes a
    // slot with byte 0 at 0 as unused.
    for (auto& slot : g_setup.table)
        slot.fill(0);
    const std::uint8_t msg[] = {2, 0x28, g_setup.cycle};
    Broadcast(msg);
}

void SoftkeyCollect()
{
    const std::uint8_t sender = gCurMsg[0];
    const FwState& fw = Fw();
    const int index = ParticipantIndex(sender);
    const std::uint8_t runPage = CmdByte(5);
    // The answer must carry the number of the running cycle, so a late one from an earlier cycle
    // is refused with an alarm. The index must not be negative, since it is used as a shift count
    // below.
    const bool accepted = fw.mode == 2 && fw.setupState == 6 && g_setup.permitted && g_setup.state == 4 &&
                          CmdByte(6) == 2 && CmdByte(8) == g_setup.cycle && runPage <= 2 && index >= 0;
    if (!accepted) {
        AlarmRaise(kSetupAlarm, sender, CmdByte(8));
        return;
    }
    // Run page 0 is an answer without a request: the bit is cleared but nothing is stored. For
    // index 2 the mask removes 4, so 7 becomes 3.
    g_setup.outstanding = static_cast<std::uint8_t>(g_setup.outstanding & ~(1u << index));
    if (runPage == 0)
        return;
    auto& slot = g_setup.table[static_cast<std::size_t>(index)];
    // A second request from the same participant in one cycle replaces the first.
    slot.fill(0);
    for (unsigned i = 0; i < 8; ++i)
        slot[i] = CmdByte(i);
}
