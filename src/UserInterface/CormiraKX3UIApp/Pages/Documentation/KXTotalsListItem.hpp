#pragma once

#include <string>

// One row of the totals page: the total's name and its value with the unit.
struct KXTotalsListItem {
    std::string name;
    std::string value;
};
