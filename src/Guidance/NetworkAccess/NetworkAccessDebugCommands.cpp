#include "NetworkAccess/NetworkAccessDebugCommands.hpp"

#include "NetworkAccess/CCDTransmit.hpp"
#include "OSWrapper/DebugPrint.hpp"

namespace {

int SetFakeRQM(bool on)
{
    if (!CCDTransmit::SetFakeRQM(on))
        DebugPrintf("CCD transmit object not instantiated.\n\r");
    else
        DebugPrintf(on ? "Sending fake RQM messages to RVX is now on.\n\r"
                       : "Sending fake RQM messages to RVX is now off.\n\r");
    return 0;
}

}  // namespace

int NAHelp()
{
    DebugPrintf("Network Access debug commands:\n");
    DebugPrintf("   NAHelp     - show this list\n");
    DebugPrintf("   fakeRQMon  - send simulated terrain compensation (RQM) messages to the steering unit\n");
    DebugPrintf("   fakeRQMoff - stop sending simulated RQM messages\n");
    return 0;
}

int FakeRQMOn() { return SetFakeRQM(true); }

int FakeRQMOff() { return SetFakeRQM(false); }
