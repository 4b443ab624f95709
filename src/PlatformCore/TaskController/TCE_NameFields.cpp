#include "TaskController/TCE_NameFields.hpp"

#include "ISO11783/ISOName.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

ISO_NAME ToISOName(const std::uint8_t (&name)[8])
{
    ISO_NAME n;
    std::memcpy(n.bytes, name, sizeof n.bytes);
    return n;
}

} // namespace

TCE_NameFields TCE_DecodeNameFields(const std::uint8_t (&name)[8])
{
    const ISONameFields f = ISODecodeNAME(ToISOName(name));
    TCE_NameFields out;
    out.selfConfigurable = static_cast<std::uint8_t>(f.selfConfigurable);
    out.industryGroup = static_cast<std::uint8_t>(f.industryGroup);
    out.deviceClassInstance = static_cast<std::uint8_t>(f.vehicleSystemInstance);
    out.deviceClass = static_cast<std::uint8_t>(f.vehicleSystem);
    out.function = static_cast<std::uint8_t>(f.function);
    out.functionInstance = static_cast<std::uint8_t>(f.functionInstance);
    out.ecuInstance = static_cast<std::uint8_t>(f.ecuInstance);
    out.manufacturerCode = static_cast<std::uint16_t>(f.manufacturerCode);
    out.identityNumber = f.identityNumber;
    return out;
}

void TCE_EncodeNameFields(const TCE_NameFields& f, std::uint8_t (&name)[8])
{
    ISO_NAME n;
    ISOBuildNAME(f.selfConfigurable, f.industryGroup, f.deviceClassInstance, f.deviceClass, f.function,
                 f.functionInstance, f.ecuInstance, f.manufacturerCode, f.identityNumber, &n);
    std::memcpy(name, n.bytes, sizeof name);
}

std::string TCE_NameText(const std::uint8_t (&name)[8])
{
    char text[17];
    std::snprintf(text, sizeof text, "%.16" PRIX64, ISONameToU64(ToISOName(name)));
    return text;
}
