#include "PlatformVT/VTCanHandlers.hpp"

// The network service messages are handled by their own part; until then
// they are taken and dropped.
void VTCanRequestLanguage(std::uint32_t, std::uint8_t, std::uint8_t) {}
void VTCanRequestTimeDate(std::uint32_t, std::uint8_t, std::uint8_t) {}
void VTCanReceiveWorkingSetMaster(const std::uint8_t*, const CANFrame*) {}
void VTCanReceiveWorkingSetMember(const std::uint8_t*, const CANFrame*) {}
void VTCanReceiveAddressClaim(const std::uint8_t*, const CANFrame*) {}
void VTCanReceiveDM1(const std::uint8_t*, const CANFrame*) {}
void VTCanReceiveTestMessage(const std::uint8_t*, const CANFrame*) {}
void VTCanReceiveCabIllumination(const std::uint8_t*, const CANFrame*) {}
void VTCanReceiveExternalLights(const std::uint8_t*, const CANFrame*) {}
void VTCanReceiveTimeDate(const std::uint8_t*, const CANFrame*) {}
void VTCanReceiveProprietary(const std::uint8_t*, const CANFrame*) {}
void VTCanReceiveWheelSpeed(const std::uint8_t*, const CANFrame*) {}
void VTCanReceiveMaintainPower(const std::uint8_t*, const CANFrame*) {}
