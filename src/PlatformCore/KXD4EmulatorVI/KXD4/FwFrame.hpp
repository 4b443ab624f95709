#pragma once

#include <cstdint>

// The frame of the display's own pages (title row, mode tab, page indicator,
// key rows), language texts drawn into rows and the alarm pop-ups. All append
// to the display's own record list (FwCmdBuf.hpp).

constexpr std::uint16_t kNoText = 0xFFFF;

void PageRules(std::uint8_t mask);
void PageHeader(std::int16_t number, std::uint8_t mask, std::uint16_t title, std::uint8_t kind, std::uint16_t tab);
void PageNumber(std::int16_t number);
// Item 0 of an item list in row gTxtRow; a raised row stays raised.
void ItemDraw(std::uint16_t text, std::uint8_t alignment, std::int16_t placement);
void ItemDrawRow(std::uint16_t text);
void ItemDrawNumber(std::uint16_t text, std::int16_t value);

void AlarmPopup(std::uint8_t code, std::uint8_t layout, std::uint16_t title, std::uint16_t body, std::uint16_t key,
                std::uint8_t sound);
void AlarmPopupQuiet(std::uint8_t code, std::uint8_t layout, std::uint16_t title, std::uint16_t body,
                     std::uint16_t key);
void AlarmPopupChoice(std::uint8_t code, std::uint8_t layout, std::uint16_t title, std::uint16_t body,
                      std::uint16_t key, std::uint16_t choice, std::uint8_t sound, std::uint8_t selection);

// Choice lists: 1 when the selection stepped (wrapping to 0), 0 for a text
// that is no choice list or one that cannot be stepped.
int ChoiceNext(std::uint8_t& selection, std::uint16_t text);
// mode 0 the labels and the value, 2 the value only (erasing the previous
// choice); 0 for a text that is no drawable choice list.
int ChoiceField(std::int16_t y, std::uint8_t selection, std::uint8_t mode, std::uint16_t text);
