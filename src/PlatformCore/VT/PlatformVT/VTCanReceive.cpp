#include "PlatformVT/VTCanHandlers.hpp"

// Taken in by the terminal's receive path once it lands; until then what
// arrives is dropped.
void VTCanReceiveEcuToVt(const std::uint8_t*, const CANFrame*) {}
void VTCanReceiveMessage(const std::uint8_t*, const CANBypassMessage*) {}
void VTCanImplementConnection(std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t) {}
void VTCanVehicleConnection(std::uint32_t, std::uint32_t, std::uint32_t, std::uint8_t) {}
