#pragma once

#include <cstdint>

// The gateway's sender towards the steering unit on the CCD bus. It exists
// while the network access task does; the debug commands reach it from the
// window's thread through the static operations, which answer false when
// there is none. No terrain-compensation (RQM) message layout is known yet,
// so the fake-RQM flag is only kept and logged.
class CCDTransmit {
public:
    CCDTransmit();
    ~CCDTransmit();
    CCDTransmit(const CCDTransmit&) = delete;
    CCDTransmit& operator=(const CCDTransmit&) = delete;

    bool IsFakeRQMOn() const;

    // Sets the flag of the program's object; false when there is none.
    static bool SetFakeRQM(bool on);
};
