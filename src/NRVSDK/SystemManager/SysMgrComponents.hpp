#pragma once

#include "IPC/ComponentRegistry.hpp"

// The fixed component-registry records of the display's firmware (boot
// block, operating system, MiniOS, CAN firmware), handed out by copy; their
// versions are filled in by the virtual terminal's start-up.
CompRegInfo SysMgrGetBootBlockInfo();
CompRegInfo SysMgrGetOSInfo();
CompRegInfo SysMgrGetMiniOSInfo();
CompRegInfo SysMgrGetCANFirmwareInfo();
