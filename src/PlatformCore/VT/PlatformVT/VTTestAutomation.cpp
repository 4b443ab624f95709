#include "PlatformVT/VTTestAutomation.hpp"

#include "PlatformVT/VT.hpp"

std::uint32_t VTTestHandleCommand(const VTMessage&) { return 0; }

void VTTestReportNumberPad(std::uint8_t, bool, bool) {}

void VTTestReportKeyboard(std::int32_t, std::int32_t) {}
