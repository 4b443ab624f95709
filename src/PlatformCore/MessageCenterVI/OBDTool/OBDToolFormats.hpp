#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CDTC;
struct CDTCData;

// How the tool's screens write the diagnostic records: the texts, numbers
// and object references its output strings and its number input get. Kept
// apart from the objects that send them so that every rule is one place.

// Object ids of the tool's pool that the formats name.
enum : std::uint16_t {
    OBD_FONT_VALUE = 4035,
    OBD_FONT_VALUE_SMALL = 4310,
    OBD_TEXT_UNUSED_KIND = 4043,
    OBD_TEXT_DEVICE_ID = 4053,
    OBD_TEXT_HAS_CODES = 4306,
    OBD_TEXT_NO_CODES = 4301,
    OBD_NO_OBJECT = 0xFFFF,
};

// The value text without its leading and trailing blanks, and the font its
// output string takes: the smaller one above 14 characters.
std::string_view OBDTrimmed(std::string_view text);
std::uint16_t OBDValueFont(std::string_view trimmed);

// The kind's name and its text object; a kind above 8 has an empty name and
// no object (-1), so the kind string is left as it is.
struct OBDKindText {
    const char* name;
    int object;
};
OBDKindText OBDGetKindText(std::uint32_t kind);
// The variable a row of the addresses list refers to for a kind: none for
// Unused and Unknown, the unused-kind text above 8.
std::uint16_t OBDRowKindVariable(std::uint32_t kind);

// The value of an addresses list row: a variable for the two code marks,
// else the trimmed text, cut to 10 characters and "..." from 13 on; an empty
// text is one zero byte.
struct OBDRowValue {
    std::uint16_t variable = OBD_NO_OBJECT;
    std::string text;
};
OBDRowValue OBDRowValueOf(std::string_view text);

// The number input set up from an Input address's text: the text read as a
// raw integer of its digits, the range from the address's digit count, the
// scale from its decimals, the width from the positions shown and the place
// centred in the 480 wide details area.
struct OBDNumberInput {
    std::int32_t raw = 0;
    std::uint32_t value = 0;
    std::uint32_t maximum = 0;
    float scale = 1.0f;
    std::int32_t offset = 0;
    std::uint8_t decimals = 0;
    std::uint8_t options = 0;
    std::uint16_t width = 0;
    std::int16_t x = 0;
    std::int16_t y = 197;
};
OBDNumberInput OBDNumberInputOf(const char* text, std::uint32_t digits, std::uint32_t decimals,
                                bool formatFlag);

// "%s.%.3d" of a node's name (its first four characters at most) and its
// 16-bit instance number, as every node text of the screens.
std::string OBDNodeText(const char* name, std::uint32_t number);

// The sort key of a trouble-code row: active codes first, then the SPN in
// seven digits, the FMI after a blank and, with a node, its name.
std::string OBDCodeKey(const CDTC& code, const char* nodeName);
// Sorts rows by their keys with neighbour swaps, so that equal keys keep
// their order.
void OBDSortCodes(std::vector<const CDTC*>& codes);

// Whether two letters may name the language pool "OBDTool.xx.iop": two of
// a to z, nothing that can form another file name.
bool OBDLanguageLettersValid(char letter1, char letter2);

// At most length bytes of text for a fixed output string of that length,
// padded with blanks to it: never more than the object holds.
std::string OBDFixedText(std::string_view text, std::size_t length);

class CDiagAddress;
class CDiagAddressTable;
class CDTCTable;
class CNodeTable;

// The records the addresses list shows, by position: every record of the
// table in its order, those of kind Unused only with the all flag. The
// positions close up; each entry keeps its record's table position, whose
// item shows it.
struct OBDListedAddress {
    std::uint32_t tablePosition;
    const CDiagAddress* record;
};
std::vector<OBDListedAddress> OBDListedAddresses(const CDiagAddressTable& table, bool all);

// The codes the trouble-code list shows: the first 500 of the table, sorted.
constexpr std::uint32_t OBD_MAX_LISTED_CODES = 500;
std::vector<const CDTC*> OBDListedCodes(const CDTCTable& table);

// What an addresses list row sends for a record, against the copy last
// written into it: the number when it changed, the kind when it changed or
// was never sent, the value when the text changed. Nothing for an unchanged
// record.
struct OBDAddressRowChange {
    bool number = false;
    bool kind = false;
    bool value = false;
    bool Any() const { return number || kind || value; }
};
OBDAddressRowChange OBDAddressRowChanges(const CDiagAddress& shown, bool kindSent, const CDiagAddress& record);

// The rows of the node selection list: row 0 the prompt, row i + 1 node i's
// text and bus text. More nodes than its 254 rows leave it as it is (none).
constexpr std::uint32_t OBD_NODE_SELECTION_ROWS = 254;
constexpr std::uint16_t OBD_TEXT_FIRST_BUS = 4060;
constexpr std::uint16_t OBD_TEXT_SECOND_BUS = 4066;
struct OBDNodeSelectionRow {
    std::string name;
    std::uint16_t nameVariable = OBD_NO_OBJECT;
    std::uint16_t busText = OBD_NO_OBJECT;
};
bool OBDNodeSelectionRows(const CNodeTable& nodes, bool toolNodeSet, std::vector<OBDNodeSelectionRow>* rows);

// The code a details answer belongs to: among the listed codes in table
// order, the first of the node with that ISO index and with the answer's SPN
// and FMI takes the answer's data; none when no such code is listed.
CDTC* OBDUpdateCodeDetails(CDTCTable& table, const CDTCData& answer, std::uint16_t nodeIndex);
