#pragma once

#include <cstdint>

class VTMessage;

// The terminal's test automation commands. Automation is not built yet: a
// command answers 0 and changes nothing.
std::uint32_t VTTestHandleCommand(const VTMessage& message);

// The DisplayNumberPad and DisplayKeyboard test reports, sent in automated
// test mode when the pad opens and when the keyboard's layout or shift
// changes. Automation is not built yet: they send nothing.
void VTTestReportNumberPad(std::uint8_t decimals, bool decimalKey, bool signKey);
void VTTestReportKeyboard(std::int32_t layout, std::int32_t shift);
