#pragma once

#include "IPC/ComponentRegistry.hpp"

#include <cstdint>

// Enters the display's software and firmware parts (records 1 to 6) into the
// component registry as the terminal starts. A refused record is logged and
// the next one follows. The registry's entry point can be replaced (tests).
using CompRegAddProc = std::uint32_t (*)(const CompRegInfo* info);
void PlatformVTRegisterComponents(CompRegAddProc add = &CompRegAddComponentInfo);
