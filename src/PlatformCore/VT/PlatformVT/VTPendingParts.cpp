#include "PlatformVT/VTPendingParts.hpp"

#include "PlatformVT/VT.hpp"

// Placeholders, in one place, for the parts the message handling already
// calls: test automation.

std::uint32_t VTTestHandleCommand(const VTMessage&) { return 0; }
