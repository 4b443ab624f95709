#pragma once

#include <cstdint>

#include "CormiraKX3UIApp/PageStandIns/KXSetupStandInPage.hpp"

// Stands in for the recording source page.
class KXRecordingSource : public KXSetupStandInPage {
public:
    static constexpr std::uint16_t kDataMask = 2893;
    explicit KXRecordingSource(UIHandlerRouter* router)
        : KXSetupStandInPage(router, kDataMask, "KXRecordingSource")
    {
    }

    std::uint32_t source = 0;
};
