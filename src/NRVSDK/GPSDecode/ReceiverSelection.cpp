/*
 * Picks one receiver for the machine role and one for the implement role from four CAN candidates
 * and two serial ports. Each active CAN slot gets a score for either role, one pass keeps the best
 * holder of each, and serial ports take whatever is still empty.
 */
#include "GPSDecode/ReceiverSelection.hpp"

#include "GPSDecode/GpsCanHandler.hpp"

namespace {
constexpr std::uint8_t kMachineReceiverAddress = 0x1C;
constexpr std::uint8_t kImplementReceiverAddress = 0x9C;
constexpr std::uint32_t kImplementDeviceClass = 2;

struct Score {
    int slot = -1;
    std::uint32_t high = 0;
    std::uint32_t second = 0;
};
} // namespace

GpsRoles GpsSelectRoles(const GpsCanCandidate (&can)[4], const bool (&serialActive)[2])
{
    Score high;
    Score second;
    for (int slot = 0; slot < 4; ++slot) {
        const GpsCanCandidate& c = can[slot];
        if (!c.active)
            continue;
        const bool implementClass = GpsNameDeviceClass(c.name) == kImplementDeviceClass;
        const std::uint32_t maker = GpsNameManufacturerCode(c.name) == GPS_RECEIVER_MAKER_CODE ? 1 : 0;
        Score s;
        s.slot = slot;
        // The weights 4, 2 and 1 make class outrank address and maker together: 4 beats 2 + 1.
        s.high = (implementClass ? 0 : 4) + (c.sourceAddress == kMachineReceiverAddress ? 2 : 0) + maker;
        s.second = (implementClass ? 4 : 0) + (c.sourceAddress == kImplementReceiverAddress ? 2 : 0) + maker;
        if (high.slot < 0) {
            high = s;
        } else if (s.high > high.high) {
            // The displaced machine receiver still competes for the implement role. An
            // implement-class slot 0 scoring 1 and 7 yields to slot 1 scoring 7 and 1, and becomes
            // second.
            if (second.slot < 0 || high.second > second.second)
                second = high;
            high = s;
        } else if (second.slot < 0 || s.second > second.second) {
            second = s;
        }
    }
    GpsRoles roles{high.slot, second.slot};
    if (roles.high >= 0 && roles.second < 0 &&
        GpsNameDeviceClass(can[roles.high].name) == kImplementDeviceClass) {
        roles.second = roles.high;
        roles.high = -1;
    }
    for (int i = 0; i < 2; ++i) {
        if (!serialActive[i])
            continue;
        if (roles.high < 0)
            roles.high = 4 + i;
        else if (roles.second < 0)
            roles.second = 4 + i;
    }
    return roles;
}
