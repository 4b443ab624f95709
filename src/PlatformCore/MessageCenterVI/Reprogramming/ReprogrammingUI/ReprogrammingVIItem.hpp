#pragma once

#include <cstdint>
#include <string>

#include "VIObjects/VIListerDisplayEntry.hpp"
#include "VIObjects/VIListerItem.hpp"

class VIOutputString;
class VIRectangle;

// One row of the software list: the display (row 1) or a controller of the
// target file. Its sort key orders the list on "Update".
class ReprogrammingVIItem : public VIListerItem {
public:
    static constexpr const char* kUnknownVersion = "------";
    static constexpr std::uint32_t kDisplayRow = 1;

    ~ReprogrammingVIItem() override = default;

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
    bool IsEqual(const VIListerItem* a, const VIListerItem* b) const override;
    bool IsLess(const VIListerItem* left, const VIListerItem* right) const override;

    // Writes the item into a ReprogrammingDisplayEntry's objects.
    std::uint32_t FillRow(VIListerDisplayEntry* entry, void* data, bool selected) override;
    using VIListerItem::FillRow;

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

// One of the software list's five rows, built at run time: a background,
// the name and installed version, the date and the card's version with
// their labels.
class ReprogrammingDisplayEntry : public VIListerDisplayEntry {
public:
    static constexpr std::uint16_t kFont = 1117;

    ReprogrammingDisplayEntry() = default;
    ~ReprogrammingDisplayEntry() override = default;

    std::uint32_t HandleMessage(VTMessage*) override { return 0; }
    std::uint32_t CreateRow(std::uint16_t width, std::uint16_t height, std::int16_t backgroundColour) override;
    // All rows stay on the page: a row without an item keeps what it showed
    // last, which is why the list blanks its items before removing them.
    std::uint32_t HideRow() override;

    void Show(const ReprogrammingRowFill& row);

    VIRectangle* Background() const { return m_background; }
    VIOutputString* Name() const { return m_name; }
    VIOutputString* Installed() const { return m_installed; }
    VIOutputString* DateLabel() const { return m_dateLabel; }
    VIOutputString* Date() const { return m_date; }
    VIOutputString* MediaLabel() const { return m_mediaLabel; }
    VIOutputString* Media() const { return m_media; }

private:
    VIRectangle* m_background = nullptr;
    VIOutputString* m_name = nullptr;
    VIOutputString* m_installed = nullptr;
    VIOutputString* m_dateLabel = nullptr;
    VIOutputString* m_date = nullptr;
    VIOutputString* m_mediaLabel = nullptr;
    VIOutputString* m_media = nullptr;
};
