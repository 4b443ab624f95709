#pragma once

#include <cstdint>
#include <string>

// One task data value as the pages, the ISO documentation and the reports
// show it: the value with its unit's label and number of decimals.
struct TaskDataDisplayRecord {
    std::string label = "-----";  // the unit's text, as a value presentation's UnitDesignator
    std::uint8_t decimals = 2;
    double scale = 0.0;  // what one raw unit of the value is in the label's unit
    double value = 0.0;
    std::uint8_t flag = 0;
    // With value and unitId, what the pages choose the number's
    // representation by.
    std::int32_t representationTag = 0;
    const char* unitId = nullptr;  // the unit the value is given in
    std::uint32_t lastWord = 0;
};

// How a total is shown when its device gives no value presentation:
// (value + offset) x scale with the decimals.
struct TaskDataDdiPresentation {
    double scale = 0.0;
    std::int32_t offset = 0;
    std::uint8_t decimals = 0;
};

// The totals the documentation records; 0, 0, 0 for every other DDI.
TaskDataDdiPresentation GetDefaultDdiPresentation(std::uint16_t ddi);
