#pragma once

#include <cstdint>
#include <string>

// One row of the software list: the display (row 1) or a controller of the
// target file. Its sort key orders the list on "Update".
class ReprogrammingVIItem {
public:
    static constexpr const char* kUnknownVersion = "------";
    static constexpr std::uint32_t kDisplayRow = 1;

    std::uint32_t rowId = 0;
    std::string name;
    std::string installedVersion = kUnknownVersion;
    std::string dateText;
    bool selectable = true;
    std::string mediaVersion = kUnknownVersion;
    std::uint32_t day = 0, month = 0, year = 0;
    bool dateKnown = false;

    // 0 for the display; then both versions known, installed only, media
    // only, neither.
    int SortKey() const;
    bool IsEqual(const ReprogrammingVIItem& other) const { return SortKey() == other.SortKey(); }
    bool IsLess(const ReprogrammingVIItem& other) const { return SortKey() < other.SortKey(); }

    // Keeps a date given as day-month-year ("07-03-2011"); false, and the
    // date unknown, when the text holds none.
    bool SetDate(const std::string& text);
    // The kept date in the terminal's date format, with a trailing blank.
    std::string FormatDate(std::int32_t dateFormat) const;
};

// What one visible row shows of its item.
struct ReprogrammingRowFill {
    static constexpr std::uint16_t kNoObject = 0xFFFF;
    static constexpr std::uint16_t kDateLabel = 1325;
    static constexpr std::uint16_t kMediaLabel = 1236;
    static constexpr std::uint16_t kSelectedFill = 1139;
    static constexpr std::uint16_t kNormalFill = 5012;

    std::string name, installed, date, media;
    std::uint16_t dateLabel = kNoObject, mediaLabel = kNoObject;
    std::uint16_t fill = kNormalFill;
};

ReprogrammingRowFill FillRow(const ReprogrammingVIItem& item, bool selected);
