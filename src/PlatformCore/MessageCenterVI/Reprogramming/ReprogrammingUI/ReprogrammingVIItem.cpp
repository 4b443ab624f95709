#include "ReprogrammingUI/ReprogrammingVIItem.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

bool Known(const std::string& version) { return !version.empty() && version != ReprogrammingVIItem::kUnknownVersion; }

}  // namespace

int ReprogrammingVIItem::SortKey() const
{
    if (rowId == kDisplayRow)
        return 0;
    const bool installed = Known(installedVersion);
    const bool media = Known(mediaVersion);
    if (installed && media)
        return 10;
    if (installed)
        return 12;
    return media ? 14 : 16;
}

bool ReprogrammingVIItem::SetDate(const std::string& text)
{
    dateKnown = false;
    const std::size_t first = text.find('-');
    const std::size_t second = first == std::string::npos ? first : text.find('-', first + 1);
    if (text.size() < 2 || second == std::string::npos || first + 3 > text.size())
        return false;
    day = static_cast<std::uint32_t>(std::strtoul(text.substr(0, 2).c_str(), nullptr, 10));
    month = static_cast<std::uint32_t>(std::strtoul(text.substr(first + 1, 2).c_str(), nullptr, 10));
    year = static_cast<std::uint32_t>(std::strtoul(text.c_str() + second + 1, nullptr, 10));
    dateKnown = true;
    return true;
}

std::string ReprogrammingVIItem::FormatDate(std::int32_t dateFormat) const
{
    char text[40];
    switch (dateFormat) {
    case 0:
        std::snprintf(text, sizeof text, "%02u-%02u-%04u ", day, month, year);
        break;
    case 1:
        std::snprintf(text, sizeof text, "%02u-%04u-%02u ", day, year, month);
        break;
    case 2:
        std::snprintf(text, sizeof text, "%02u-%04u-%02u ", month, year, day);
        break;
    case 3:
        std::snprintf(text, sizeof text, "%02u-%02u-%04u ", month, day, year);
        break;
    case 4:
        std::snprintf(text, sizeof text, "%04u-%02u-%02u ", year, month, day);
        break;
    default:
        std::snprintf(text, sizeof text, "%04u-%02u-%02u ", year, day, month);
        break;
    }
    return text;
}

ReprogrammingRowFill FillRow(const ReprogrammingVIItem& item, bool selected)
{
    ReprogrammingRowFill row;
    row.name = item.name;
    row.installed = item.installedVersion;
    if (!item.dateText.empty()) {
        row.date = item.dateText;
        row.dateLabel = ReprogrammingRowFill::kDateLabel;
    }
    if (!item.mediaVersion.empty()) {
        row.media = item.mediaVersion;
        row.mediaLabel = ReprogrammingRowFill::kMediaLabel;
    }
    if (!item.selectable)
        row.dateLabel = row.mediaLabel = ReprogrammingRowFill::kNoObject;
    row.fill = selected ? ReprogrammingRowFill::kSelectedFill : ReprogrammingRowFill::kNormalFill;
    return row;
}
