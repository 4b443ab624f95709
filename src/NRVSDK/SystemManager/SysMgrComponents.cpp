#include "SystemManager/SysMgrComponents.hpp"

#include <cstdio>
#include <cstring>

namespace {

CompRegInfo Template(std::uint32_t id, std::uint32_t type, const char* partNumber)
{
    CompRegInfo info;
    std::memset(&info, 0, sizeof info);
    info.ComponentId = id;
    info.ComponentType = type;
    info.ParentComponentId = id;
    std::snprintf(info.PartNumber, sizeof info.PartNumber, "%s", partNumber);
    std::snprintf(info.BuildDate, sizeof info.BuildDate, "%s", __DATE__);
    std::snprintf(info.BuildTime, sizeof info.BuildTime, "%s", __TIME__);
    return info;
}

}  // namespace

CompRegInfo SysMgrGetBootBlockInfo()
{
    return Template(COMPONENT_ID_BOOT_BLOCK, COMPONENT_TYPE_BOOT_BLOCK, "ZTB42381");
}

CompRegInfo SysMgrGetOSInfo()
{
    return Template(COMPONENT_ID_OPERATING_SYSTEM, COMPONENT_TYPE_OPERATING_SYSTEM, "ZTB42382");
}

CompRegInfo SysMgrGetMiniOSInfo() { return Template(COMPONENT_ID_MINI_OS, COMPONENT_TYPE_MINI_OS, "ZTB42383"); }

CompRegInfo SysMgrGetCANFirmwareInfo()
{
    return Template(COMPONENT_ID_CAN_FIRMWARE, COMPONENT_TYPE_CAN_FIRMWARE, "ZTB42384");
}
