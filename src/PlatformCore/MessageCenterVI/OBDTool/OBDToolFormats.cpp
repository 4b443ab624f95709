#include "OBDTool/OBDToolFormats.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "OBDTool/DiagnosticTables.hpp"

namespace {

constexpr std::size_t kLongValue = 14;
constexpr std::size_t kRowValueLimit = 13;
constexpr std::size_t kRowValueKept = 10;
constexpr std::int32_t kDetailsAreaWidth = 480;
constexpr std::uint32_t kPixelsPerPosition = 32;
constexpr std::uint32_t kInputMargin = 10;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::int64_t PowerOfTen(std::uint32_t n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The integer part with its sign and the fraction digits, joined.
std::int32_t RawValue(const char* text)
{
    char whole[33] = {};
    char fraction[33] = {};
    if (std::sscanf(text, " %32[0123456789+-]%*[.]%32[0123456789]", whole, fraction) < 1)
        std::sscanf(text, " %*[.]%32[0123456789]", fraction);
    const std::string joined = std::string(whole) + fraction;
    return std::int32_t(std::strtol(joined.c_str(), nullptr, 10));
}

}  // namespace

std::string_view OBDTrimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::uint16_t OBDValueFont(std::string_view trimmed)
{
    return trimmed.size() > kLongValue ? OBD_FONT_VALUE_SMALL : OBD_FONT_VALUE;
}

OBDKindText OBDGetKindText(std::uint32_t kind)
{
    static constexpr OBDKindText kKinds[] = {
        {"Unused", OBD_TEXT_UNUSED_KIND},     {"Unknown", OBD_TEXT_UNUSED_KIND},
        {"Device ID", OBD_TEXT_DEVICE_ID},    {"Recall Codes", OBD_TEXT_DEVICE_ID + 1},
        {"Data", OBD_TEXT_DEVICE_ID + 2},     {"System Beep", OBD_TEXT_DEVICE_ID + 3},
        {"Beep", OBD_TEXT_DEVICE_ID + 4},     {"Input", OBD_TEXT_DEVICE_ID + 5},
        {"Interactive", OBD_TEXT_DEVICE_ID + 6},
    };
    if (kind >= std::size(kKinds))
        return {"", -1};
    return kKinds[kind];
}

std::uint16_t OBDRowKindVariable(std::uint32_t kind)
{
    if (kind == DIAG_ADDRESS_UNUSED || kind == DIAG_ADDRESS_UNKNOWN)
        return OBD_NO_OBJECT;
    if (kind > DIAG_ADDRESS_INTERACTIVE)
        return OBD_TEXT_UNUSED_KIND;
    return std::uint16_t(OBDGetKindText(kind).object);
}

OBDRowValue OBDRowValueOf(std::string_view text)
{
    OBDRowValue row;
    if (text == "(Has Codes)") {
        row.variable = OBD_TEXT_HAS_CODES;
        return row;
    }
    if (text == "(No Codes)") {
        row.variable = OBD_TEXT_NO_CODES;
        return row;
    }
    const std::string_view trimmed = OBDTrimmed(text);
    if (trimmed.empty())
        row.text.assign(1, '\0');
    else if (trimmed.size() >= kRowValueLimit)
        row.text = std::string(trimmed.substr(0, kRowValueKept)) + "...";
    else
        row.text = std::string(trimmed);
    return row;
}

OBDNumberInput OBDNumberInputOf(const char* text, std::uint32_t digits, std::uint32_t decimals, bool formatFlag)
{
    OBDNumberInput input;
    std::int64_t minimum = 0;
    std::int64_t span = 9;
    if (digits > 9) {
        minimum = -99999999;
        span = 1099999998;
    } else if (digits >= 2) {
        minimum = 1 - PowerOfTen(digits - 1);
        span = PowerOfTen(digits) + PowerOfTen(digits - 1) - 2;
    }
    input.raw = RawValue(text != nullptr ? text : "");
    input.maximum = std::uint32_t(span);
    input.offset = std::int32_t(minimum);
    input.value = std::uint32_t(std::int64_t(input.raw) - minimum);
    input.decimals = std::uint8_t(std::min<std::uint32_t>(decimals, 255));
    input.scale = float(1.0 / double(PowerOfTen(std::min<std::uint32_t>(decimals, 18))));
    input.options = formatFlag ? 0 : 2;
    const std::uint32_t positions = std::max(digits, decimals + 1) + (decimals > 0 ? 1 : 0);
    input.width = std::uint16_t(kPixelsPerPosition * positions + kInputMargin);
    input.x = std::int16_t((kDetailsAreaWidth - std::int32_t(input.width)) / 2);
    return input;
}

std::string OBDNodeText(const char* name, std::uint32_t number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.4s.%.3d", name != nullptr ? name : "", int(number & 0xFFFF));
    return text;
}

std::string OBDCodeKey(const CDTC& code, const char* nodeName)
{
    const CDTCData& d = code.GetData();
    char key[48];
    if (nodeName != nullptr)
        std::snprintf(key, sizeof key, "%d %07d% 02d %.4s", d.active ? 0 : 1, int(d.spn), int(d.fmi), nodeName);
    else
        std::snprintf(key, sizeof key, "%d %07d% 02d", d.active ? 0 : 1, int(d.spn), int(d.fmi));
    return key;
}

void OBDSortCodes(std::vector<const CDTC*>& codes)
{
    // Both keys take the first item's form: with its node's name when it has one.
    const auto key = [](const CDTC* code, bool withNode) {
        const CNode* node = code->GetNode();
        return OBDCodeKey(*code, withNode ? (node != nullptr ? node->GetNodeInfo().tla : "") : nullptr);
    };
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 1; i < codes.size(); ++i) {
            const bool withNode = codes[i - 1]->GetNode() != nullptr;
            if (key(codes[i - 1], withNode) > key(codes[i], withNode)) {
                std::swap(codes[i - 1], codes[i]);
                swapped = true;
            }
        }
    }
}

bool OBDLanguageLettersValid(char letter1, char letter2)
{
    const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    return lower(letter1) && lower(letter2);
}

std::string OBDFixedText(std::string_view text, std::size_t length)
{
    std::string fixed(text.substr(0, std::min(text.size(), length)));
    fixed.resize(length, ' ');
    return fixed;
}

std::vector<OBDListedAddress> OBDListedAddresses(const CDiagAddressTable& table, bool all)
{
    std::vector<OBDListedAddress> listed;
    for (std::uint32_t i = 0; i < table.Size(); ++i) {
        const CDiagAddress* record = table.At(i);
        if (record->GetKind() != DIAG_ADDRESS_UNUSED || all)
            listed.push_back({i, record});
    }
    return listed;
}

std::vector<const CDTC*> OBDListedCodes(const CDTCTable& table)
{
    std::vector<const CDTC*> codes;
    for (std::uint32_t i = 0; i < std::min(table.Size(), OBD_MAX_LISTED_CODES); ++i)
        codes.push_back(table.At(i));
    OBDSortCodes(codes);
    return codes;
}

OBDAddressRowChange OBDAddressRowChanges(const CDiagAddress& shown, bool kindSent, const CDiagAddress& record)
{
    OBDAddressRowChange change;
    // A row never written shows blanks: all of it goes out, even where the
    // record matches the zero copy (address 0).
    if (kindSent && shown == record)
        return change;
    change.number = !kindSent || shown.GetNumber() != record.GetNumber();
    change.kind = !kindSent || shown.GetKind() != record.GetKind();
    change.value = std::strcmp(shown.GetText(), record.GetText()) != 0;
    return change;
}

bool OBDNodeSelectionRows(const CNodeTable& nodes, bool toolNodeSet, std::vector<OBDNodeSelectionRow>* rows)
{
    if (nodes.Size() > OBD_NODE_SELECTION_ROWS)
        return false;
    rows->clear();
    // The prompt's text is also the one of "(No Codes)".
    rows->push_back({"", OBD_TEXT_NO_CODES, OBD_NO_OBJECT});
    for (std::uint32_t i = 0; i < nodes.Size(); ++i) {
        const CNode& node = *nodes.At(i);
        const bool second = node.GetBus() != 0 && toolNodeSet;
        rows->push_back({OBDNodeText(node.GetNodeInfo().tla, node.GetNodeInfo().instance), OBD_NO_OBJECT,
                         second ? OBD_TEXT_SECOND_BUS : OBD_TEXT_FIRST_BUS});
    }
    return true;
}

CDTC* OBDUpdateCodeDetails(CDTCTable& table, const CDTCData& answer, std::uint16_t nodeIndex)
{
    for (std::uint32_t i = 0; i < std::min(table.Size(), OBD_MAX_LISTED_CODES); ++i) {
        CDTC* code = table.At(i);
        const CNode* node = code->GetNode();
        if (node == nullptr || node->GetIsoIndex() != nodeIndex || code->GetData().spn != answer.spn ||
            code->GetData().fmi != answer.fmi)
            continue;
        const auto hold = table.Hold();
        code->SetData(answer);
        return code;
    }
    return nullptr;
}
