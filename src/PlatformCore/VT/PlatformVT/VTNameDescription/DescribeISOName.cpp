/*
 * Hands a NAME to the CAN lookup as two 32-bit halves, low half first, and copies the resulting
 * texts to the caller whether or not all were found.
 */
#include "VTNameDescription/DescribeISOName.hpp"

#include "VTCommon/VTCanNodeIdentity.hpp"

bool DescribeISOName(std::uint64_t name, ISONameTexts& texts, bool specificFunction)
{
    VTNameDescription description;
    const bool found = VTCanDescribeNAME(std::uint32_t(name), std::uint32_t(name >> 32), description, specificFunction);
    texts.manufacturer = description.manufacturer;
    texts.industryGroup = description.industry;
    texts.function = description.function;
    texts.deviceClass = description.vehicleSystem;
    texts.identityNumber = description.identity;
    texts.hexName = description.hex;
    return found;
}

std::string DescribeManufacturer(std::uint32_t code)
{
    std::string text;
    // The lookup's result is not passed on; the caller sees only the text.
    VTCanGetManufacturerName(code, text);
    return text;
}
