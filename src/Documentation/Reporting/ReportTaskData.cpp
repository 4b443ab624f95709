#include "Reporting/ReportTaskData.hpp"

#include <algorithm>
#include <cctype>

#include "Reporting/ReportCodePages.hpp"

namespace {

const TotalValue* FirstOfKind(const std::vector<TotalValue>& values, std::uint32_t kind)
{
    const auto found =
        std::find_if(values.begin(), values.end(), [kind](const TotalValue& v) { return v.kind == kind; });
    return found != values.end() ? &*found : nullptr;
}

void TakePresentation(TotalValue& to, const TotalValue& from)
{
    to.scale = from.scale;
    to.offset = from.offset;
    to.decimals = from.decimals;
    to.unit = from.unit;
}

// Sum (sign +1) or difference (sign -1) of two groups.
TotalsGroup Combine(const TotalsGroup& a, const TotalsGroup& b, bool sum)
{
    TotalsGroup result = a;
    result.totals.clear();
    if (a.totals.empty()) {
        result.totals = b.totals;
        return result;
    }
    if (b.totals.empty()) {
        result.totals = a.totals;
        return result;
    }
    for (const TotalValue& x : a.totals) {
        const TotalValue* y = FirstOfKind(b.totals, x.kind);
        if (y == nullptr) {
            result.totals.push_back(x);
            continue;
        }
        TotalValue value = x.unit.empty() ? *y : x;
        value.kind = x.kind;
        value.value = sum ? y->value + x.value : x.value - y->value;
        result.totals.push_back(value);
    }
    if (sum)
        for (const TotalValue& y : b.totals)
            if (FirstOfKind(a.totals, y.kind) == nullptr)
                result.totals.push_back(y);
    return result;
}

}  // namespace

TotalsGroup TotalsGroup::Sum(const TotalsGroup& a, const TotalsGroup& b) { return Combine(a, b, true); }

TotalsGroup TotalsGroup::Difference(const TotalsGroup& a, const TotalsGroup& b) { return Combine(a, b, false); }

void TotalsGroup::MergeFrom(const TotalsGroup& b, bool keepLarger)
{
    if (totals.empty()) {
        totals = b.totals;
        return;
    }
    for (TotalValue& x : totals) {
        const TotalValue* y = FirstOfKind(b.totals, x.kind);
        if (y == nullptr)
            continue;
        if (keepLarger && x.value < y->value)
            x.value = y->value;
        if (x.unit.empty() && !y->unit.empty())
            TakePresentation(x, *y);
    }
    for (const TotalValue& y : b.totals)
        if (FirstOfKind(totals, y.kind) == nullptr)
            totals.push_back(y);
}

void TotalsGroup::MergeRateValues(const TotalsGroup& b)
{
    if (rateValues.empty()) {
        rateValues = b.rateValues;
        return;
    }
    for (const double value : b.rateValues)
        if (std::find(rateValues.begin(), rateValues.end(), value) == rateValues.end())
            rateValues.push_back(value);
}

void AddEquipmentEntry(std::vector<EquipmentEntry>& list, const EquipmentEntry& entry)
{
    if (std::find(list.begin(), list.end(), entry) == list.end())
        list.push_back(entry);
}

std::uint32_t GetTotalKindForDDI(std::uint64_t ddi, bool isSet)
{
    if (!isSet || (ddi >> 32) != 0)
        return 0;
    switch (ddi) {
    case 80: return 1;
    case 81: return 2;
    case 82: return 3;
    case 89: return 4;
    case 90: return 5;
    case 91: return 6;
    case 116: return 7;
    case 117: return 8;
    case 118: return 9;
    case 119: return 10;
    case 120: return 11;
    case 148: return 12;
    default: return 0;
    }
}

std::int32_t ReportLanguageIndex(const char* languageCode)
{
    if (languageCode == nullptr || languageCode[0] == '\0' || languageCode[1] == '\0')
        return -1;
    static constexpr const char* kCodes[] = {"en", "fr", "de", "nl", "es", "da", "it", "bg", "cs", "el",
                                             nullptr, "fi", "hr", "hu", "is", "lt", "lv", "no", "pl", "pt",
                                             "ro", "ru", "sk", "sl", "sr", "sv", "tr"};
    const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(languageCode[0])));
    const char second = static_cast<char>(std::tolower(static_cast<unsigned char>(languageCode[1])));
    for (std::size_t i = 0; i < std::size(kCodes); ++i)
        if (kCodes[i] != nullptr && kCodes[i][0] == first && kCodes[i][1] == second)
            return static_cast<std::int32_t>(i);
    return -1;
}

namespace {

constexpr const char kTitle[] = "Quenby Documentation Basics";
constexpr std::size_t kUnusedText = 17;

// The text id of each label; index 0 (the title) and 17 have none.
constexpr std::array<std::uint16_t, ReportTexts::kCount> kTextIds = {
    0,    5289, 2795, 7358, 7359, 7360, 7682, 7683, 7226, 4863, 5114, 7280, 7281, 7273, 7275, 7285, 7681, 0,
    7341, 7673, 7616, 7625, 7626, 7627, 7628, 7629, 7630, 7631, 7632, 7633, 7634, 7635, 7292, 7531, 7531, 7531};

}  // namespace

ReportTexts::ReportTexts(const TextTable* table, const char* languageCode)
    : displayCodePage(ReportDisplayCodePage(languageCode))
{
    texts[0] = kTitle;
    if (table != nullptr) {
        for (std::size_t i = 1; i < kCount; ++i) {
            if (i == kUnusedText)
                continue;
            const auto found = table->find(kTextIds[i]);
            if (found != table->end())
                texts[i] = ReportUtf8(displayCodePage, found->second);
        }
        for (std::size_t i = 3; i <= 5; ++i)
            if (!texts[i].empty() && texts[i].back() == ':')
                texts[i].pop_back();
    }
    SetLanguageIndex(languageCode);
}
