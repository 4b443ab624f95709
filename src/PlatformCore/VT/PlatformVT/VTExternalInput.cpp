#include "PlatformVT/VTCanHandlers.hpp"

// The external input module's messages; handled by its own part.
void VTCanReceiveExternalInput(const std::uint8_t*, const CANFrame*) {}
