#include "VTCommon/PlatformVTRegistration.hpp"

#include "ISO11783/ISOStack.hpp"
#include "MfgInfo/BootConfig.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "OSWrapper/DebugPrint.hpp"

#include <cstdio>
#include <cstring>

namespace {

struct ComponentRow {
    std::uint32_t id;
    std::uint32_t type;
    std::uint32_t parent;
    const char* partNumber;
    const char* warning;
};

// In registration order.
constexpr ComponentRow kRows[] = {
    {COMPONENT_ID_BOOT_BLOCK, COMPONENT_TYPE_BOOT_BLOCK, COMPONENT_ID_BOOT_BLOCK, "ZT615903",
     "PlatformVT: WARNING - cannot register boot block in component registry\n"},
    {COMPONENT_ID_OPERATING_SYSTEM, COMPONENT_TYPE_OPERATING_SYSTEM, COMPONENT_ID_OPERATING_SYSTEM, "ZT615906",
     "PlatformVT: WARNING - cannot register BSP in component registry\n"},
    {COMPONENT_ID_MINI_OS, COMPONENT_TYPE_MINI_OS, COMPONENT_ID_MINI_OS, "ZT615904",
     "PlatformVT: WARNING - cannot register MiniOS in component registry\n"},
    {COMPONENT_ID_CAN_FIRMWARE, COMPONENT_TYPE_CAN_FIRMWARE, COMPONENT_ID_CAN_FIRMWARE, "ZT615905",
     "PlatformVT: WARNING - cannot register CAN firmware in component registry\n"},
    {COMPONENT_ID_SOFTWARE_ASSEMBLY, COMPONENT_TYPE_SOFTWARE_ASSEMBLY, COMPONENT_ID_SOFTWARE_ASSEMBLY, nullptr,
     "PlatformVT: WARNING - cannot register top-level software assembly in component registry\n"},
    {COMPONENT_ID_VT_ENGINE, COMPONENT_TYPE_APPLICATION, COMPONENT_ID_SOFTWARE_ASSEMBLY, "ZTK27038",
     "PlatformVT: WARNING - cannot register VT Engine in component registry\n"},
};

// The record keeps versions in a byte; larger numbers show as 255 rather than
// wrapping to a smaller, wrong version.
std::uint8_t Byte(std::uint32_t v) { return static_cast<std::uint8_t>(v > 255 ? 255 : v); }

struct Version {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
};

Version VersionOf(std::uint32_t id, const BootConfig* boot)
{
    switch (id) {
    case COMPONENT_ID_BOOT_BLOCK:
        return boot ? Version{boot->bootBlock.versionMajor, boot->bootBlock.versionMinor} : Version{};
    case COMPONENT_ID_OPERATING_SYSTEM:
        return boot ? Version{boot->operatingSystem.versionMajor, boot->operatingSystem.versionMinor} : Version{};
    case COMPONENT_ID_MINI_OS:
        return boot ? Version{boot->miniOS.versionMajor, boot->miniOS.versionMinor} : Version{};
    case COMPONENT_ID_CAN_FIRMWARE: {
        Version v;
        if (InfineonServGetSwVersion(0, &v.major, &v.minor) != 0)
            v = {};
        return v;
    }
    case COMPONENT_ID_SOFTWARE_ASSEMBLY:
        return {GetAssemblyVersionMajor(), GetAssemblyVersionMinor()};
    default:
        return {GetVersionMajor(), GetVersionMinor()};
    }
}

}  // namespace

void PlatformVTRegisterComponents(CompRegAddProc add)
{
    BootConfig boot{};
    const bool haveBoot = ReadBootConfig(&boot);
    for (const ComponentRow& row : kRows) {
        CompRegInfo info;
        std::memset(&info, 0, sizeof info);
        info.ComponentId = row.id;
        info.ComponentType = row.type;
        info.ParentComponentId = row.parent;
        std::snprintf(info.PartNumber, sizeof info.PartNumber, "%s",
                      row.partNumber ? row.partNumber : GetBuildPartNumber());
        const Version v = VersionOf(row.id, haveBoot ? &boot : nullptr);
        info.VersionMajor = Byte(v.major);
        info.VersionMinor = Byte(v.minor);
        std::snprintf(info.BuildDate, sizeof info.BuildDate, "%s", GetBuildDate());
        // The record keeps the clock time only ("HH:MM:SS"), not the zone.
        std::snprintf(info.BuildTime, sizeof info.BuildTime, "%.8s", GetBuildTime());
        if (add(&info) != 0)
            DebugPrintf("%s", row.warning);
    }
}
