#pragma once

#include <cstdint>

// The firmware's own screens as command records, built into one shared list
// that the main loop interprets later: [128][n][command][n - 1 parameters]
// back to back, the list ending where a record would start with 0 (the
// display's finished list with 0, 255). The text cursor registers place and
// fit texts on the 200-pixel-wide screen.
//
// A builder whose records do not fit the list (leaving room for the closing
// records) writes nothing, raises alarm kCmdBufFullAlarm and leaves the list
// terminated.

constexpr std::int16_t kCmdBufBytes = 926;
constexpr std::uint8_t kCmdBufFullAlarm = 24;

extern std::uint8_t gCmdBuf[kCmdBufBytes];
extern std::int16_t gCmdLen;

extern std::int16_t gTxtRow;
// 0 bottom, 1 middle, 2 top of the 42-pixel row.
extern std::uint8_t gTxtVAlign;
extern std::uint8_t gTxtFont;
// 0-10000 left edge, negative right edge at -value, 10001-19000 centred on
// value - 10000, above 19000 continuing at gTxtEnd.
extern std::int16_t gTxtX;
extern std::uint8_t gTxtInverse;
extern std::int16_t gTxtEnd;
// 0, or the language whose glyph and width set the next texts use.
extern std::uint16_t gTxtCharSet;
extern std::uint8_t gTabWidth;

// An empty list and the registers as at start-up.
void CmdReset();

// List control.
void CmdBegin(std::uint8_t pageKind);
void CmdBeginPopup(std::uint8_t code, std::uint8_t layout);
void CmdBeginWarning(std::uint8_t code);
void CmdEnd();
void CmdSound(std::uint8_t pattern);
void CmdRaw(const std::uint8_t* bytes, std::uint16_t count);

// Shapes.
void CmdRule(std::int16_t y);
void CmdClearBand(std::int16_t y);
void CmdLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t thickness, bool white);
void CmdFrame(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height, std::uint8_t thickness,
              std::uint8_t colour);
void CmdFillRect(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height, bool white);
void CmdTabMark(std::int16_t x);
void CmdSymbol(std::int16_t x, std::int16_t y, std::uint8_t set, std::uint8_t symbol, std::uint8_t masked);
void CmdRowMarker(std::int16_t y);
void CmdRowMarker2(std::int16_t y);
void CmdRowMarker3(std::int16_t y);
void CmdPictogram(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height);

// Texts. CmdText turns a numeric font's text into its display codes in place.
void CmdText(char* text);
void CmdText80(const char* text);
void CmdTextAt(const char* text, std::int16_t x, std::int16_t y, std::uint8_t font, std::uint8_t inverse);
void CmdTextFramed(const char* text, std::int16_t x, std::int16_t y, std::uint8_t font);
void CmdTextOnWhite(const char* text, std::int16_t x, std::int16_t y, std::uint8_t font);

// Measuring: count 0 measures up to 255 characters.
std::uint16_t TxtWidth(const char* text, std::uint8_t count, std::uint8_t font);
void TxtUpper(char* text);
std::uint8_t TxtNumericCodes(char* text);
std::uint16_t TxtWidthCopy(const char* text, std::uint8_t font);
std::uint16_t TxtWidthUpper(const char* text, std::uint8_t font);
std::int16_t TxtRowOffset(std::uint8_t font, std::int16_t y, std::uint8_t alignment);

// Value fields: a numeric text record centred on (x, y) as its own page.
void NumFieldDraw(const std::uint8_t* textRecord, std::uint8_t highlight, std::uint16_t x, std::uint16_t y);
void NumFieldDrawSmall(const std::uint8_t* textRecord, std::uint8_t highlight, std::uint16_t x, std::uint16_t y);
