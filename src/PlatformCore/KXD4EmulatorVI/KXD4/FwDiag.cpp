/*
 * Turns reported codes into diagnostic classes, keeps a list of them with their age in the EEPROM
 * and brings them to the screen as popups or warnings. DiagCodeNote is the way in: it stores the
 * class, then passes classes below 100 to PopupRaise and the others to WarnRaise. These put
 * entries into two ring queues in g_diag, from which AlarmShowNext and WarnShowNext take one per
 * call. A bit per popup or warning blocks repeats until PopupShownClear or WarnShownClear removes
 * it. DiagTick must run regularly, since a code is ignored while its hold timer runs.
 */
#include "KXD4/FwDiag.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwShare.hpp"
#include "KXD4/FwStatus.hpp"
#include "KXD4/IO_NRV.hpp"

#include <algorithm>
#include <array>

namespace {

DiagState g_diag;

constexpr std::uint32_t kMovingSpeed = 1609;
constexpr std::size_t EE_WARN_VALUE_A = 72;
constexpr std::size_t EE_WARN_VALUE_B = 74;
constexpr std::size_t EE_ALERT = 496;
constexpr std::uint16_t kWarnFrameText = 313;

// Several codes may share a class, as 24, 25 and 169 do with 110. A code without a row is ignored
// altogether, while classes 48, 60 and 61 have no popup and are merely stored.
struct ClassRow {
    std::uint8_t code;
    std::uint8_t diagClass;
};
constexpr ClassRow kClasses[] = {
    {19, 30},   {23, 31},   {24, 110},  {25, 110},  {32, 31},   {89, 111},  {101, 33},  {161, 31},  {164, 31},
    {169, 110}, {180, 21},  {181, 21},  {182, 20},  {199, 56},  {208, 40},  {209, 41},  {212, 44},  {213, 45},
    {214, 46},  {215, 50},  {216, 51},  {217, 55},  {219, 62},  {224, 47},  {225, 48},  {226, 49},  {227, 22},
    {228, 60},  {229, 61},  {230, 126}, {231, 52},  {232, 53},  {233, 54},  {234, 128}, {239, 23},  {240, 65},
};

// The bit is the popup's place in popupShown and must be unique, or one popup would block another.
struct PopupClass {
    std::uint8_t diagClass;
    std::uint8_t id;
    std::uint8_t bit;
    std::uint8_t rank;
};
constexpr PopupClass kPopups[] = {
    {20, 200, 0, 4},  {21, 201, 1, 4},  {22, 233, 8, 4},  {23, 239, 22, 7}, {30, 210, 2, 2},  {31, 211, 3, 4},
    {33, 213, 5, 4},  {40, 220, 6, 4},  {41, 221, 7, 4},  {44, 224, 10, 4}, {45, 225, 11, 4}, {46, 226, 12, 4},
    {47, 230, 13, 4}, {49, 232, 15, 4}, {50, 227, 9, 4},  {51, 228, 14, 4}, {52, 231, 16, 7}, {53, 234, 17, 4},
    {54, 235, 18, 4}, {55, 236, 19, 6}, {56, 237, 20, 4}, {62, 238, 21, 2}, {65, 240, 23, 7},
};

// The code is the class minus 100, a relation WarnRaise also relies on. The bits have to stay
// below 16, since warnShown is handled as a 16-bit value.
struct WarnClass {
    std::uint8_t diagClass;
    std::uint8_t code;
    std::uint8_t bit;
};
constexpr WarnClass kWarnings[] = {{110, 10, 0}, {111, 11, 1}, {113, 13, 3},  {120, 20, 6},  {121, 21, 7},
                                   {122, 22, 8}, {123, 23, 9}, {124, 24, 10}, {126, 26, 11}, {128, 28, 12}};

enum class PopupKind : std::uint8_t { Plain, Choice, Quiet };
// The rank repeats the one in kPopups for the same id: PopupRaise compares that one, AlarmShowNext
// passes this one on, so both tables must change together.
struct PopupContent {
    std::uint8_t id;
    PopupKind kind;
    std::uint8_t rank;
    std::uint16_t title;
    std::uint16_t body;
    std::uint16_t key;
    std::uint16_t choice;
};
constexpr PopupContent kContents[] = {
    {200, PopupKind::Plain, 4, 154, 155, 156, 0},      {201, PopupKind::Choice, 4, 157, 158, 159, 160},
    {210, PopupKind::Plain, 2, 161, 162, 163, 0},      {211, PopupKind::Plain, 4, 164, 165, 166, 0},
    {213, PopupKind::Plain, 4, 167, 168, 169, 0},      {220, PopupKind::Plain, 4, 170, 171, 172, 0},
    {221, PopupKind::Plain, 4, 173, 174, 175, 0},      {224, PopupKind::Plain, 4, 176, 177, 178, 0},
    {225, PopupKind::Plain, 4, 179, 180, 181, 0},      {226, PopupKind::Plain, 4, 182, 183, 184, 0},
    {227, PopupKind::Plain, 4, 326, 327, 328, 0},      {228, PopupKind::Plain, 4, 334, 335, 336, 0},
    {230, PopupKind::Choice, 4, 185, 186, 187, 188},   {231, PopupKind::Plain, 7, 384, 385, 387, 0},
    {232, PopupKind::Choice, 4, 189, 190, 191, 192},   {233, PopupKind::Plain, 4, 308, 309, 310, 0},
    {234, PopupKind::Plain, 4, 389, 390, 391, 0},      {235, PopupKind::Choice, 4, 408, 409, 411, 410},
    {236, PopupKind::Quiet, 6, 425, 424, 426, 0},      {237, PopupKind::Choice, 4, 430, 431, 432, 433},
    {238, PopupKind::Choice, 2, 447, 448, 449, 459},   {239, PopupKind::Plain, 7, 487, 488, kNoText, 0},
    {240, PopupKind::Plain, 7, 491, 492, kNoText, 0},
};

// Codes without a row in kWarnings, such as 12, 31 or 32, get here by a direct WarnPush.
struct WarnText {
    std::uint8_t code;
    std::uint16_t text;
};
constexpr WarnText kWarnTexts[] = {{10, 215}, {11, 216}, {12, 304}, {13, 217}, {14, 311}, {15, 312}, {20, 218},
                                   {21, 219}, {22, 220}, {23, 221}, {24, 222}, {25, 333}, {26, 364}, {27, 412},
                                   {28, 427}, {29, 429}, {30, 444}, {31, 453}, {32, 454}, {33, 458}};

// First matching row or nullptr. The column is an argument, so one table serves both directions:
// by class when raising, by id or code when clearing.
template <typename Row, std::size_t N, typename Key>
const Row* Find(const Row (&rows)[N], Key Row::*field, std::uint8_t value)
{
    for (const Row& row : rows)
        if (row.*field == value)
            return &row;
    return nullptr;
}

// Two bytes per slot: the class, 0 for an empty slot, and its age.
std::uint8_t* Entry(unsigned slot) { return &eeImage[EE_DIAG_LIST + 2 * slot]; }

// One byte means the age alone, two mean the whole entry. For slot 3 a single byte is the one at
// EE_DIAG_LIST + 7.
void MarkEntry(unsigned slot, std::size_t bytes) { EeMarkDirty(EE_DIAG_LIST + 2 * slot + (bytes == 1 ? 1 : 0), bytes); }

// Reads a number stored as a run of set bits from the bottom: 0 is 0, 1 is 1, 3 is 2, 7 is 3 and
// 255 is 8.
unsigned TrailingOnes(std::uint8_t value)
{
    unsigned count = 0;
    while (count < 8 && (value >> count & 1) != 0)
        ++count;
    return count;
}

// A class occupies one slot at most: if it is listed already, its age goes back to 1, and nothing
// is marked for writing when it is 1 anyway.
void StoreClass(std::uint8_t diagClass)
{
    for (unsigned slot = 0; slot < kDiagEntries; ++slot) {
        std::uint8_t* entry = Entry(slot);
        if (entry[0] != diagClass)
            continue;
        if (entry[1] != 1) {
            entry[1] = 1;
            MarkEntry(slot, 1);
        }
        return;
    }
    const unsigned start = TrailingOnes(eeImage[EE_DIAG_START]) % kDiagEntries;
    unsigned chosen = start;
    // Below any age, so the first occupied slot is accepted. Later slots must be strictly older to
    // replace it; among equals the one nearest after the start wins. An empty slot ends the search
    // at once.
    int oldest = -1;
    for (unsigned step = 0; step < kDiagEntries; ++step) {
        const unsigned slot = (start + step) % kDiagEntries;
        const std::uint8_t* entry = Entry(slot);
        if (entry[0] == 0) {
            chosen = slot;
            break;
        }
        if (entry[1] > oldest) {
            oldest = entry[1];
            chosen = slot;
        }
    }
    Entry(chosen)[0] = diagClass;
    Entry(chosen)[1] = 1;
    MarkEntry(chosen, 2);
    // The start moves on once per run, with the first newly listed class; flag 2 remembers that.
    // One more bit is set per move, 3 becoming 7 and thus start 2 becoming 3, and 255 goes back to
    // 0.
    if ((g_diag.runFlags & 2) == 0) {
        std::uint8_t& startIndex = eeImage[EE_DIAG_START];
        startIndex = startIndex == 255 ? 0 : static_cast<std::uint8_t>(startIndex * 2 + 1);
        EeMarkDirty(EE_DIAG_START, 1);
        g_diag.runFlags |= 2;
    }
}

std::int16_t EeSigned16(std::size_t offset)
{
    return static_cast<std::int16_t>(eeImage[offset] | eeImage[offset + 1] << 8);
}

} // namespace

DiagState& Diag() { return g_diag; }

// Clears timers, queues, shown bits and run flags; the list in the EEPROM stays.
void DiagResetAll() { g_diag = DiagState{}; }

std::uint8_t DiagClassOf(std::uint8_t code)
{
    const ClassRow* row = Find(kClasses, &ClassRow::code, code);
    return row == nullptr ? 0 : row->diagClass;
}

void DiagCodeNote(std::uint8_t code)
{
    const std::uint8_t diagClass = DiagClassOf(code);
    // The running timer is not restarted, so a code that keeps coming is let through again after
    // each hold time.
    if (diagClass == 0 || g_diag.timers[code] != 0)
        return;
    g_diag.timers[code] = kDiagHoldTicks;
    // Comes before the raise and does not depend on it: a class whose popup is still marked as
    // shown gets its age renewed all the same.
    StoreClass(diagClass);
    if (diagClass < 100)
        PopupRaise(diagClass);
    else
        WarnRaise(diagClass);
}

void DiagTick()
{
    for (std::uint8_t& timer : g_diag.timers)
        if (timer != 0)
            --timer;
}

// Ages the list once per run, as soon as the ground speed reaches the threshold. The age goes 1,
// 3, 7 and so on up to 255; an entry not noted again is removed by its eighth ageing.
void DiagListAge()
{
    if ((g_diag.runFlags & 1) != 0 || CanIn().groundSpeed.load() < kMovingSpeed)
        return;
    g_diag.runFlags |= 1;
    for (unsigned slot = 0; slot < kDiagEntries; ++slot) {
        std::uint8_t* entry = Entry(slot);
        if (entry[0] == 0)
            continue;
        if (entry[1] == 255) {
            entry[0] = entry[1] = 0;
            MarkEntry(slot, 2);
        } else {
            entry[1] = static_cast<std::uint8_t>(entry[1] * 2 + 1);
            MarkEntry(slot, 1);
        }
    }
}

void DiagListDraw(std::uint8_t selection)
{
    std::array<std::array<std::uint8_t, 2>, kDiagEntries> sorted{};
    for (unsigned slot = 0; slot < kDiagEntries; ++slot)
        sorted[slot] = {Entry(slot)[0], Entry(slot)[1]};
    // Highest age first, equal ages in slot order. Empty slots have age 0 and end up last, which
    // is why the loop below may stop at the first class 0.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a[1] > b[1]; });
    gTxtFont = 12;
    gTxtRow = 230;
    gTxtVAlign = 0;
    gTxtX = 5;
    gTxtInverse = 0;
    bool drawn = false;
    for (const auto& entry : sorted) {
        const std::uint8_t code = entry[0];
        if (code == 0)
            break;
        // The two groups are not complements: classes 47 to 49 and 51 to 55 belong to neither
        // selection.
        const bool devices = (code >= 40 && code <= 46) || code == 50 || (code >= 60 && code <= 80);
        const bool own = !((code >= 40 && code <= 55) || (code >= 60 && code <= 80));
        if (!(selection == 1 ? devices : own))
            continue;
        Rings().valueX = static_cast<std::uint16_t>(gTxtX);
        Rings().valueY = static_cast<std::uint16_t>(gTxtRow);
        AddressLineDraw(code);
        gTxtRow = static_cast<std::int16_t>(gTxtRow - 15);
        drawn = true;
    }
    if (!drawn)
        ItemDrawRow(selection == 1 ? 214 : 101);
}

// Does nothing for a class without a popup or with its bit still set. Otherwise the popup goes to
// the alarm list or to the display queue, depending on what the list holds.
void PopupRaise(std::uint8_t diagClass)
{
    const PopupClass* popup = Find(kPopups, &PopupClass::diagClass, diagClass);
    if (popup == nullptr || (g_diag.popupShown >> popup->bit & 1) != 0)
        return;
    RingState& rings = Rings();
    if (rings.mcCount != 0) {
        // Popups put into the alarm list below do not set their popupShown bit, so repeats of them
        // have to be found here.
        for (std::uint32_t i = 0; i < rings.mcCount; ++i)
            if (rings.mcAlarms[i].source == kOwnSource && rings.mcAlarms[i].code == popup->id)
                return;
        // The first alarm gives way to a higher rank alone. If it has rank 4, a new popup of rank
        // 4 joins the list, while one of rank 7 goes on to the display queue.
        if (rings.mcAlarms[0].rank >= popup->rank) {
            if (McAlarmInsert(kOwnSource, popup->id, popup->rank) != 0)
                HalMessageCenterAlarm(static_cast<std::uint16_t>(popup->id + 0x8000), true, true);
            return;
        }
    }
    g_diag.popupShown |= 1u << popup->bit;
    PopupQueue(popup->id);
}

// Looks up by popup id, not by class; an unknown id changes nothing. After this the popup can be
// raised again.
void PopupShownClear(std::uint8_t id)
{
    if (const PopupClass* popup = Find(kPopups, &PopupClass::id, id))
        g_diag.popupShown &= ~(1u << popup->bit);
}

void WarnRaise(std::uint8_t diagClass)
{
    if (diagClass < 100 || diagClass > 135)
        return;
    const NodeState& nodes = Nodes();
    // This very warning already fills the screen: parameter 10 stands for class 110.
    if (nodes.shareState >= 0x80 && nodes.shareState <= 0xBF && nodes.fullScreenOwner == kOwnSource &&
        nodes.fullScreenParam + 100 == diagClass)
        return;
    const WarnClass* warning = Find(kWarnings, &WarnClass::diagClass, diagClass);
    if (warning == nullptr || (g_diag.warnShown >> warning->bit & 1) != 0)
        return;
    g_diag.warnShown = static_cast<std::uint16_t>(g_diag.warnShown | 1u << warning->bit);
    WarnPush(warning->code);
}

// Neither checks nor sets the shown bits, so a direct caller has to prevent repeats itself.
void WarnPush(std::uint8_t code)
{
    g_diag.warnQueue[g_diag.warnWrite] = code;
    g_diag.warnWrite = static_cast<std::uint8_t>((g_diag.warnWrite + 1) % g_diag.warnQueue.size());
}

void PopupQueue(std::uint8_t id)
{
    g_diag.popupQueue[g_diag.popupWrite] = id;
    g_diag.popupWrite = static_cast<std::uint8_t>((g_diag.popupWrite + 1) % g_diag.popupQueue.size());
}

void WarnShownClear(std::uint8_t code)
{
    if (const WarnClass* warning = Find(kWarnings, &WarnClass::code, code))
        g_diag.warnShown = static_cast<std::uint16_t>(g_diag.warnShown & ~(1u << warning->bit));
}

void AlarmShowNext()
{
    if (g_diag.popupRead == g_diag.popupWrite)
        return;
    const std::uint8_t id = g_diag.popupQueue[g_diag.popupRead];
    // The entry is taken off before the lookup, so an id without content cannot hold up the queue.
    g_diag.popupRead = static_cast<std::uint8_t>((g_diag.popupRead + 1) % g_diag.popupQueue.size());
    const PopupContent* popup = Find(kContents, &PopupContent::id, id);
    if (popup == nullptr)
        return;
    switch (popup->kind) {
    case PopupKind::Plain:
        AlarmPopup(id, popup->rank, popup->title, popup->body, popup->key, 1);
        break;
    case PopupKind::Quiet:
        AlarmPopupQuiet(id, popup->rank, popup->title, popup->body, popup->key);
        break;
    case PopupKind::Choice:
        // Popup 238 differs from the other choices: it passes 2 and the stored EE_ALERT byte in
        // place of 1 and 0.
        AlarmPopupChoice(id, popup->rank, popup->title, popup->body, popup->key, popup->choice, id == 238 ? 2 : 1,
                         id == 238 ? eeImage[EE_ALERT] : 0);
        break;
    }
}

void WarnShowNext()
{
    NodeState& nodes = Nodes();
    if (nodes.shareState >= kShareOver && nodes.shareState <= 0xBF) {
        // Handled before the queue is looked at, so the frame appears even with no warning
        // waiting. The flag is cleared in this state range alone; outside it, the request stays
        // pending.
        if (Share().warnFrame) {
            // The frame of a client's warning shown over another mode.
            nodes.sequence.pageKind = 7;
            CmdReset();
            gCmdLen = 0;
            gTxtInverse = 0;
            CmdSymbol(60, 210, 0, 7, 0);
            CmdRule(84);
            CmdRowMarker(42);
            CmdRule(42);
            gTxtRow = 42;
            gTxtX = 1;
            ItemDrawRow(kWarnFrameText);
            CmdEnd();
            CmdRunSequence(gCmdBuf);
        }
        Share().warnFrame = false;
    }
    if (g_diag.warnRead == g_diag.warnWrite)
        return;
    const std::uint8_t code = g_diag.warnQueue[g_diag.warnRead];
    g_diag.warnRead = static_cast<std::uint8_t>((g_diag.warnRead + 1) % g_diag.warnQueue.size());
    // The two path warnings of the curve guidance. They use a different sound, and if the own page
    // holds the screen, the share state is reset before their commands are built.
    const bool pathWarning = code == 31 || code == 32;
    if (pathWarning && g_diag.ownPageHoldsScreen)
        Nodes().shareState = 0;
    CmdReset();
    CmdBeginWarning(code);
    gTxtRow = 0;
    gTxtX = 1;
    gTxtInverse = 0;
    const WarnText* text = Find(kWarnTexts, &WarnText::code, code);
    // A code without a text is still begun and posted, but with neither sound nor text.
    if (text != nullptr) {
        if (pathWarning) {
            CmdSound(5);
            ItemDrawRow(text->text);
        } else {
            CmdSound(2);
            // These two texts, of codes 14 and 15, are drawn with a number from the EEPROM, a
            // signed 16-bit value at 72 or 74.
            if (text->text == 311 || text->text == 312)
                ItemDrawNumber(text->text, EeSigned16(text->text == 311 ? EE_WARN_VALUE_A : EE_WARN_VALUE_B));
            else
                ItemDrawRow(text->text);
        }
    }
    CmdEnd();
    CmdPostLocal(gCmdBuf);
}
