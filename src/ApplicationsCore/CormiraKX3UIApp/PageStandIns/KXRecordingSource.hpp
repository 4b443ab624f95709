#pragma once

#include <cstdint>

#include "CormiraKX3UIApp/PageStandIns/KXSetupStandInPage.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"

// Stands in for the recording source page.
class KXRecordingSource : public KXSetupStandInPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXRecordingSource.id;
    explicit KXRecordingSource(UIHandlerRouter* router)
        : KXSetupStandInPage(router, kDataMask, "KXRecordingSource")
    {
    }

    std::uint32_t source = 0;
};
