#include "ReprogrammingUI/ReprogrammingVIItem.hpp"

#include <cstdio>
#include <cstdlib>

#include "VIAPI/VIObjectPool.hpp"
#include "VIObjects/VIContainer.hpp"
#include "VIObjects/VIOutputString.hpp"
#include "VIObjects/VIRectangle.hpp"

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

bool ReprogrammingVIItem::IsEqual(const VIListerItem* a, const VIListerItem* b) const
{
    const auto* left = dynamic_cast<const ReprogrammingVIItem*>(a);
    const auto* right = dynamic_cast<const ReprogrammingVIItem*>(b);
    return left != nullptr && right != nullptr ? left->SortKey() == right->SortKey() : a == b;
}

bool ReprogrammingVIItem::IsLess(const VIListerItem* left, const VIListerItem* right) const
{
    const auto* a = dynamic_cast<const ReprogrammingVIItem*>(left);
    const auto* b = dynamic_cast<const ReprogrammingVIItem*>(right);
    return a != nullptr && b != nullptr && a->SortKey() < b->SortKey();
}

std::uint32_t ReprogrammingVIItem::FillRow(VIListerDisplayEntry* entry, void*, bool selected)
{
    auto* row = dynamic_cast<ReprogrammingDisplayEntry*>(entry);
    if (row == nullptr || row->Background() == nullptr)
        return 1;
    row->Show(::FillRow(*this, selected));
    return 0;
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

std::uint32_t ReprogrammingDisplayEntry::CreateRow(std::uint16_t width, std::uint16_t height, std::int16_t)
{
    VIObjectPool* pool = GetRowPool();
    if (pool == nullptr)
        return 1;
    constexpr std::uint16_t kNone = 0xFFFF;
    constexpr std::uint8_t kTransparent = 1;
    const auto text = [pool](std::uint16_t w) {
        return new VIOutputString(pool, kNone, w, 25, 1, kFont, kTransparent, kNone, 0, 1, " ");
    };
    m_background = new VIRectangle(pool, kNone, kNone, width, height, 0, ReprogrammingRowFill::kNormalFill);
    m_name = text(350);
    m_installed = text(200);
    m_dateLabel = text(100);
    m_date = text(350);
    m_mediaLabel = text(70);
    m_media = text(150);
    const auto at = [](VIObject* object, int x, int y) {
        return VIObjectRef(static_cast<std::int16_t>(object->GetObjectId()), static_cast<std::int16_t>(x),
                           static_cast<std::int16_t>(y));
    };
    SetRowContainer(new VIContainer(pool, kNone, width, height, 0,
                                    {at(m_background, 0, 0), at(m_name, 10, 8), at(m_installed, 250, 8),
                                     at(m_dateLabel, 10, 30), at(m_date, 110, 30), at(m_mediaLabel, 250, 30),
                                     at(m_media, 330, 30)}));
    return 0;
}

std::uint32_t ReprogrammingDisplayEntry::HideRow()
{
    VIContainer* row = GetRowContainer();
    return row != nullptr ? row->HideShow(true) : 1;
}

void ReprogrammingDisplayEntry::Show(const ReprogrammingRowFill& row)
{
    const auto string = [](VIOutputString* object, const std::string& value) {
        object->ChangeStringValue(value.c_str(), static_cast<std::uint32_t>(value.size()));
    };
    m_background->ChangeFillAttributes(row.fill);
    string(m_name, row.name);
    string(m_installed, row.installed);
    m_dateLabel->ChangeVariableReference(row.dateLabel);
    string(m_date, row.date);
    m_mediaLabel->ChangeVariableReference(row.mediaLabel);
    string(m_media, row.media);
}
