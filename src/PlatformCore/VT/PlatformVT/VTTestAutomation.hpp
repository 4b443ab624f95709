#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class VTMessage;
class VTObject;

// Test automation: in automated test mode the terminal describes what
// happens on its screen as small XML documents (test events) on the debug
// console, and a harness on the bus drives it with test commands.

// Error codes of the command reports.
enum : std::uint32_t {
    VT_TEST_SUCCESS = 0x00000000,
    VT_TEST_NO_VALUE = 0x00000001,
    VT_TEST_NO_OBJECT = 0x00000010,
    VT_TEST_OUT_OF_RANGE = 0x00000040,
    VT_TEST_DISABLED = 0x00000100,
    VT_TEST_NOT_SHOWN = 0x00000200,
    VT_TEST_WRONG_TYPE = 0x00004000,
};

// One test command (function code 0x2A of the terminal's own, the bytes of
// the bus message after its first): answers with its report on the console
// and 0 to the second stage; the bus hears nothing back.
std::uint32_t VTTestHandleCommand(const VTMessage& message);

// A finished report, printed whole in pieces the console takes unchanged.
void VTTestPrintReport(const std::string& text);
std::string VTTestEscapeXml(std::string_view text);
// 2 x bytes upper-case hex digits of value's low bytes, most significant first.
std::string VTTestFormatHex(std::uint32_t value, std::uint32_t bytes);

// The events the terminal reports by itself, each only in automated test mode
// (the callers ask).
// A touch release, with the object it activates (0xFFFF, 0xFFFF: none),
// from the button manager's thread: the objects belong to the message
// thread, whose lock may be held by a render waiting for the manager, so the
// report is made by the second stage (function code VT_TEST_SELECT_REPORT of
// the terminal's own).
constexpr std::uint8_t VT_TEST_SELECT_REPORT = 0xE4;
void VTTestPostOnSelectObject(std::int32_t x, std::int32_t y, std::uint16_t poolId, std::uint16_t objectId);
// The report itself; the caller holds sMsgBsy.
void VTTestReportOnSelectObject(std::int32_t x, std::int32_t y, std::uint16_t poolId, std::uint16_t objectId);
// After a working set placed something in a proprietary region.
void VTTestReportLeftRegionChange();
void VTTestReportMaskChange(std::uint16_t poolId, std::uint16_t objectId);
// Remembers the shown data mask for the next mask change report.
void VTTestRecordDataMask(std::uint16_t poolId, std::uint16_t maskId, std::uint16_t softKeyMaskId);
void VTTestReportKeyboard(std::int32_t page, std::int32_t shift);
void VTTestReportNumberPad(std::uint8_t decimals, bool decimalKey, bool signKey);

// The object drawn at a screen point; null when none. Callers hold sMsgBsy.
VTObject* VTTestFindOutputObject(std::int32_t x, std::int32_t y);
// Appends the object's text (its variable's, its list item's, its children's)
// and answers its type, 34 when the object does not exist.
std::uint8_t VTTestGetTextValue(std::uint16_t poolId, std::uint16_t objectId, std::string& text);
