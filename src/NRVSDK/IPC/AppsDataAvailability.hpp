#pragma once

#include <cstdint>

// Apps-data availability, as broadcast by the system manager in
// MT_SYS_MGR_APPSDATA_AVAILABILITY (state at byte 20, reason at byte 24).
enum AppsDataAvailabilityState : std::uint32_t {
    ADAS_LOADING = 0,
    ADAS_DATA_LOADED = 1,
    ADAS_UNLOADING = 2,
    ADAS_NO_DATA_LOADED = 3,
};

enum AppsDataNotLoadedReason : std::uint32_t {
    ADNLRC_NULL = 0,
    ADNLRC_NO_APPSDATA = 1,
    ADNLRC_BAD_APPSDATA = 2,
    ADNLRC_APPSDATA_UNLOCKED = 3,
    ADNLRC_APPSDATA_FULL = 4,
    ADNLRC_FORCED_UNLOAD = 5,
    ADNLRC_IGNITION_OFF = 6,
};
