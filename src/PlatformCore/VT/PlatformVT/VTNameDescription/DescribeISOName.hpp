#pragma once

#include <cstdint>
#include <string>

// The texts of a NAME (as the 64-bit number, identity number in the lowest
// bits) from "IndustryGroupFunction.sdm" in "PlatformVT"; a field the file
// does not name is its number.
struct ISONameTexts {
    std::string manufacturer;
    std::string industryGroup;
    std::string function;
    std::string deviceClass;
    std::string identityNumber;
    // Two hex digits per byte, byte 1 (bits 0-7) first.
    std::string hexName;
};

// specificFunction looks the function up under the industry group and
// device class first. True when every text was found.
bool DescribeISOName(std::uint64_t name, ISONameTexts& texts, bool specificFunction);
std::string DescribeManufacturer(std::uint32_t code);
