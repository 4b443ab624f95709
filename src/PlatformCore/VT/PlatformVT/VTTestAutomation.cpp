#include "PlatformVT/VTTestAutomation.hpp"

#include "PlatformVT/VT.hpp"

std::uint32_t VTTestHandleCommand(const VTMessage&) { return 0; }
