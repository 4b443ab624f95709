#include "VTCommon/VTCanNodeIdentity.hpp"

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "VTCommon/VTMakerCodes.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kFolder = "PlatformVT";
constexpr const char* kFile = "IndustryGroupFunction.sdm";

std::uint32_t ManufacturerOf(std::uint32_t low) { return (low >> 21) & 0x7FF; }
std::uint32_t IdentityOf(std::uint32_t low) { return low & 0x1FFFFF; }
std::uint32_t FunctionOf(std::uint32_t high) { return (high >> 8) & 0xFF; }
std::uint32_t VehicleSystemOf(std::uint32_t high) { return (high >> 17) & 0x7F; }
std::uint32_t IndustryOf(std::uint32_t high) { return (high >> 28) & 0x7; }

bool NameOfNode(std::uint32_t nodeHandle, std::uint32_t& low, std::uint32_t& high)
{
    if (nodeHandle >= ISOGetNumNodes())
        return false;
    ISO_NAME name;
    if (ISOGetNodeNAME(static_cast<std::uint8_t>(nodeHandle), &name) != 0)
        return false;
    const std::uint64_t v = ISONameToU64(name);
    low = static_cast<std::uint32_t>(v);
    high = static_cast<std::uint32_t>(v >> 32);
    return true;
}

template <std::size_t N> bool Contains(const std::array<std::uint32_t, N>& codes, std::uint32_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::string Decimal(std::uint32_t v) { return std::to_string(v); }

// Replaces out by the text of [section] key when the file has one.
bool Lookup(SettingsFile* file, const char* section, const std::string& key, std::string& out)
{
    if (file == nullptr)
        return false;
    const std::uint32_t needed = SDGetValue(file, section, key.c_str(), SD_TYPE_STRING, nullptr, 0);
    if (needed == 0)
        return false;
    std::vector<char> text(needed + 1, '\0');
    if (SDGetValue(file, section, key.c_str(), SD_TYPE_STRING, text.data(), needed + 1) == 0)
        return false;
    out = text.data();
    return true;
}

SettingsFile* OpenNames() { return SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kFolder, kFile, 0, 0); }

}  // namespace

bool VTCanIsMakerNode(std::uint32_t nodeHandle)
{
    std::uint32_t low = 0, high = 0;
    return NameOfNode(nodeHandle, low, high) && Contains(kVTMakerManufacturerCodes, ManufacturerOf(low));
}

bool VTCanIsSpecificImplementNode(std::uint32_t nodeHandle)
{
    std::uint32_t low = 0, high = 0;
    return NameOfNode(nodeHandle, low, high) && Contains(kVTImplementFamilyManufacturerCodes, ManufacturerOf(low)) &&
           FunctionOf(high) == kVTImplementFamilyFunction;
}

std::uint64_t VTCanGetNAMEByAddress(std::uint8_t sourceAddress, std::uint8_t receivingNode)
{
    ISO_NAME name;
    if (ISOGetNAMEByAddress(sourceAddress, ISOGetNodeBus(receivingNode), &name, 0) == ISO_NO_NODE)
        return 0;
    return ISONameToU64(name);
}

VTHandleClass VTCanClassifyHandle(std::uint32_t nodeHandle)
{
    if (nodeHandle <= 14)
        return VT_HANDLE_INTERNAL;
    if (nodeHandle <= 253)
        return VT_HANDLE_EXTERNAL;
    if (nodeHandle == 254)
        return VT_HANDLE_NONE;
    if (nodeHandle == 255)
        return VT_HANDLE_GLOBAL;
    return VT_HANDLE_INVALID;
}

void VTCanFormatNAME(std::uint32_t low, std::uint32_t high, char* out, std::size_t size)
{
    if (out == nullptr || size == 0)
        return;
    std::snprintf(out, size, "%s", VTCanFormatNAME(low, high).c_str());
}

std::string VTCanFormatNAME(std::uint32_t low, std::uint32_t high)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(16);
    for (std::uint32_t word : {low, high})
        for (int i = 0; i < 4; ++i) {
            const std::uint32_t byte = (word >> (8 * i)) & 0xFF;
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 0xF];
        }
    return hex;
}

bool VTCanGetManufacturerName(std::uint32_t code, std::string& out)
{
    out = Decimal(code);
    ScopedSettingsFile file(OpenNames());
    return Lookup(file.Get(), "ManufacturerCode", Decimal(code), out);
}

bool VTCanDescribeNAME(std::uint32_t low, std::uint32_t high, VTNameDescription& out, bool preferSpecific)
{
    const std::uint32_t manufacturer = ManufacturerOf(low);
    const std::uint32_t industry = IndustryOf(high);
    const std::uint32_t function = FunctionOf(high);
    const std::uint32_t vehicleSystem = VehicleSystemOf(high);
    out.manufacturer = Decimal(manufacturer);
    out.industry = Decimal(industry);
    out.function = Decimal(function);
    out.vehicleSystem = Decimal(vehicleSystem);
    out.identity = Decimal(IdentityOf(low));
    out.hex = VTCanFormatNAME(low, high);

    ScopedSettingsFile file(OpenNames());
    if (!file)
        return false;
    const bool haveManufacturer = Lookup(file.Get(), "ManufacturerCode", Decimal(manufacturer), out.manufacturer);
    const bool haveIndustry = Lookup(file.Get(), "Industry", Decimal(industry), out.industry);

    const std::string globalKey = Decimal(function);
    const std::string specificKey = Decimal(industry) + "_" + Decimal(vehicleSystem) + "_" + Decimal(function);
    const bool haveFunction =
        preferSpecific ? (Lookup(file.Get(), "SpecificFunction", specificKey, out.function) ||
                          Lookup(file.Get(), "Global", globalKey, out.function))
                       : (Lookup(file.Get(), "Global", globalKey, out.function) ||
                          Lookup(file.Get(), "SpecificFunction", specificKey, out.function));
    const bool haveSystem = Lookup(file.Get(), "SpecificVehicleSystem",
                                   Decimal(industry) + "_" + Decimal(vehicleSystem), out.vehicleSystem);
    return haveManufacturer && haveIndustry && haveFunction && haveSystem;
}
