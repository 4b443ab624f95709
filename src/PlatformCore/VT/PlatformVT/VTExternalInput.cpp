#include "PlatformVT/VTCanHandlers.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTInputEvents.hpp"

// The external input module's messages; handled by its own part.
void VTCanReceiveExternalInput(const std::uint8_t*, const CANFrame*) {}

void VTPostKeyEventFor(std::uint32_t keyCode, std::uint8_t bus, std::uint8_t sourceAddress)
{
    VTSmallMessage event;
    event.SetKeyPressMessage(keyCode, 0);
    event.SetKeyPressPrintScreenDest(bus, sourceAddress);
    VT& vt = TheVT();
    event.SetSource(vt.GetActivePoolId());
    vt.GetHandConnection().PostCopy(&event);
}
