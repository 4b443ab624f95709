#pragma once

#include <cstddef>
#include <cstdint>

// Software and firmware components of the display, for identification and the
// debug console.
enum enumComponentID : std::uint32_t {
    COMPONENT_ID_NONE = 0,
    COMPONENT_ID_BOOT_BLOCK = 1,
    COMPONENT_ID_OPERATING_SYSTEM = 2,
    COMPONENT_ID_MINI_OS = 3,
    COMPONENT_ID_CAN_FIRMWARE = 4,
    COMPONENT_ID_SOFTWARE_ASSEMBLY = 5,
    COMPONENT_ID_VT_ENGINE = 6,
    COMPONENT_ID_MAX = 7,
};
using enumParentComponentID = enumComponentID;

enum enumComponentType : std::uint32_t {
    COMPONENT_TYPE_UNKNOWN = 0,
    COMPONENT_TYPE_BOOT_BLOCK = 1,
    COMPONENT_TYPE_BOOT_BLOCK_CONFIG = 2,
    COMPONENT_TYPE_OPERATING_SYSTEM = 3,
    COMPONENT_TYPE_MINI_OS = 4,
    COMPONENT_TYPE_CAN_FIRMWARE = 5,
    COMPONENT_TYPE_SOFTWARE_ASSEMBLY = 6,
    COMPONENT_TYPE_APPLICATION = 7,
    COMPONENT_TYPE_END_OF_LINE_DATA = 8,
    COMPONENT_TYPE_CONFIGURATION_DATA = 9,
    COMPONENT_TYPE_COUNT = 10,
};

// One record, kept and copied whole.
struct CompRegInfo {
    std::uint32_t ComponentId;
    std::uint32_t ComponentType;
    std::uint32_t ParentComponentId;
    char PartNumber[10];
    std::uint8_t VersionMajor;
    std::uint8_t VersionMinor;
    char BuildDate[14];
    char BuildTime[10];
};
static_assert(sizeof(CompRegInfo) == 48);
static_assert(offsetof(CompRegInfo, ComponentType) == 4);
static_assert(offsetof(CompRegInfo, ParentComponentId) == 8);
static_assert(offsetof(CompRegInfo, PartNumber) == 12);
static_assert(offsetof(CompRegInfo, VersionMajor) == 22);
static_assert(offsetof(CompRegInfo, VersionMinor) == 23);
static_assert(offsetof(CompRegInfo, BuildDate) == 24);
static_assert(offsetof(CompRegInfo, BuildTime) == 38);

// The registry is filled once during start-up before anyone reads it, so it
// takes no lock.
std::uint32_t CompRegAddComponentInfo(const CompRegInfo* info);
std::uint32_t CompRegGetComponentInfo(std::uint32_t componentId, CompRegInfo* info);
// Whether a record of that id exists (a quiet check, for walking the ids).
bool CompRegIsRegistered(std::uint32_t componentId);
void CompRegShow();
const char* CompRegTypeName(std::uint32_t componentType);
// Empties every slot (shut-down, tests).
void CompRegClear();
