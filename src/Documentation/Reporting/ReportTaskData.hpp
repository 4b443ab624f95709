#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "NRVUtilities/DateTime.hpp"

// One logged total of a report, with the presentation of the device that
// logged it.
struct TotalValue {
    std::uint32_t kind = 0;
    double value = 0.0;
    double scale = 1.0;
    std::int32_t offset = 0;
    std::uint8_t decimals = 0;
    std::string unit;

    bool operator==(const TotalValue&) const = default;
};

// The totals of one product (or of the whole task), with the product's
// names and the rates it was applied at. Logged totals are running values,
// so groups of consecutive intervals are combined by difference and sum.
struct TotalsGroup {
    std::uint32_t productId = 0;
    std::uint32_t valuePresentationId = 0;
    std::vector<double> rateValues;
    std::uint64_t rateDDI = 0;
    std::string rateUnit;
    std::string productName;
    std::string productGroupName;
    std::uint32_t productGroupId = 0;
    std::uint32_t productGroupKind = 0;
    std::vector<TotalValue> totals;

    // a's attributes; per kind of a, b's value added (or subtracted from
    // a's); the sum also keeps the kinds only b has.
    static TotalsGroup Sum(const TotalsGroup& a, const TotalsGroup& b);
    static TotalsGroup Difference(const TotalsGroup& a, const TotalsGroup& b);
    // Only the totals change.
    void MergeFrom(const TotalsGroup& b, bool keepLarger);
    void MergeRateValues(const TotalsGroup& b);
};

struct OperatorEntry {
    std::string firstName;
    std::string lastName;
};

struct EquipmentEntry {
    std::string type;
    std::string model;
    std::string name;

    bool operator==(const EquipmentEntry&) const = default;
};

// Appends the entry unless the list holds an equal one.
void AddEquipmentEntry(std::vector<EquipmentEntry>& list, const EquipmentEntry& entry);

struct ProductTotalsKey {
    std::uint32_t productId = 0;
    std::uint32_t valuePresentationId = 0;

    auto operator<=>(const ProductTotalsKey&) const = default;
};

struct IntervalGroup {
    DateTime intervalStart;
    TotalsGroup group;
};

// Everything one report shows of one task, as plain values: nothing in it
// points into the task data database. Its texts are in UTF-8, converted
// from the database's code page as they were read.
struct TaskReportData {
    DateTime reportDateTime;
    std::string clientFirstName;
    std::string clientLastName;
    std::string farmName;
    std::string fieldName;
    std::string taskName;
    std::string taskIdText;
    DateTime taskStart;
    std::uint8_t taskStartValid = 0;
    DateTime taskEnd;
    std::uint8_t taskEndValid = 0;
    std::vector<OperatorEntry> operators;
    std::vector<EquipmentEntry> machines;
    std::vector<EquipmentEntry> implements;
    std::map<ProductTotalsKey, std::vector<TotalsGroup>> productTotals;
    // Working data of the totals collection, ascending by start.
    std::list<IntervalGroup> intervalGroups;
    TotalsGroup overallTotals;
    std::vector<std::string> comments;
};

// The total kind (1 to 12) of a DDI; 0 for any other DDI, a DDI not set,
// or one with upper bits (no real DDI has them).
std::uint32_t GetTotalKindForDDI(std::uint64_t ddi, bool isSet);

// The report language of a language code by its first two letters, either
// case; -1 for an unknown or null code.
std::int32_t ReportLanguageIndex(const char* languageCode);

// The label texts of one report, in UTF-8, and its language.
struct ReportTexts {
    static constexpr std::size_t kCount = 36;
    using TextTable = std::map<std::uint16_t, std::string>;

    // The table holds the terminal's texts, in the code page of the display
    // language. Without a table only the title is set.
    ReportTexts(const TextTable* table, const char* languageCode);
    void SetLanguageIndex(const char* languageCode) { languageIndex = ReportLanguageIndex(languageCode); }

    // The code page the terminal's texts and unit labels come in.
    std::uint32_t displayCodePage;
    std::array<std::string, kCount> texts;
    std::int32_t languageIndex = -1;
};
