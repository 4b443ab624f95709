#pragma once

#include <array>
#include <cstdint>

// The INFO mode: the list of pages (clients that offer an information page
// and the menu entry's edit pages) opened with the soft keys, the display's
// own information pages and the edit pages behind the menu entry.

struct InfoSource {
    std::uint8_t address = 255;
    std::uint16_t count = 0;
};

struct InfoState {
    // The mode's machine (0-6) is Nodes().infoState; these are the page
    // machines of its states 4 and 5.
    std::uint8_t page = 0;
    std::uint8_t edit = 0;
    std::uint16_t refreshAt = 0;
    bool refreshNow = false;
    bool followUp = false;

    // The list: slot addresses (255 empty) on the rows of the keys A-F.
    std::array<std::uint8_t, 6> slots{};
    std::uint8_t listPage = 1;
    std::uint8_t count = 0;
    std::uint8_t cursor = 0;
    bool moreEntries = false;
    // The key index of the guidance map entry (0 when not shown).
    std::uint8_t mapKey = 0;
    std::uint32_t endSlot = 0;
    bool waitDrawing = false;

    // The three-way choice picked on its list page, not yet stored.
    std::uint8_t choicePicked = 0;
    std::uint8_t choiceShown = 0;
    std::uint8_t sourcePage = 1;
    std::array<InfoSource, 12> sources{};
    std::uint32_t framesTotal = 0;

    // Display-state values the pages only read.
    std::uint32_t totals[2] = {};
    std::uint32_t raw[3] = {};
    std::array<std::uint16_t, 8> counters{};
    bool countersChanged[2] = {};
    // The edit pages' values: the length entry (mm) is kept in memory only.
    std::uint32_t lengthMm = 0;
    std::uint32_t runningTotal = 0;
    bool areasChanged = false;
    bool totalChanged = false;
    bool warningPending[2] = {};
};
InfoState& Info();
void InfoReset();

// Offers the guidance map entry on list page 1 and opens its page (INFO
// state 6); without one registered the list shows the clients only. open,
// when given, runs as the entry's key opens the page; the page itself goes
// back to the list by setting INFO state 0.
void InfoSetMapPage(void (*page)(), void (*open)() = nullptr);

void InfoModeStep();
void InfoListStart();
void InfoListDraw();
void InfoListKeys();
// Counts a received frame of a source address (12 addresses kept).
void SourceCount(std::uint8_t address);

// The three-way choice (0, 1, 2) kept in EEPROM 48 and 52.
std::uint8_t InfoChoiceLoad();
void InfoChoiceStore(std::uint8_t choice);
