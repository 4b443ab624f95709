#include "SystemManager/SysMgrComponents.hpp"

#include <cstring>

namespace {

CompRegInfo Template(std::uint32_t id, std::uint32_t type, const char* partNumber)
{
    CompRegInfo info;
    std::memset(&info, 0, sizeof info);
    info.ComponentId = id;
    info.ComponentType = type;
    info.ParentComponentId = id;
    std::strncpy(info.PartNumber, partNumber, sizeof info.PartNumber - 1);
    std::strncpy(info.BuildDate, __DATE__, sizeof info.BuildDate - 1);
    std::strncpy(info.BuildTime, __TIME__, sizeof info.BuildTime - 1);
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
