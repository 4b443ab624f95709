#pragma once

#include <array>
#include <cstdint>

#include "CormiraKX3UIApp/PageStandIns/KXSetupStandInPage.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"

// Stands in for the documentation page: the status bytes the setup
// coordinator keeps on it, the ISO task selected in its list, and counts of
// the updates it is asked for.
class KXDocumentation : public KXSetupStandInPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXDocumentation.id;
    explicit KXDocumentation(UIHandlerRouter* router) : KXSetupStandInPage(router, kDataMask, "KXDocumentation") {}

    std::uint8_t recordingStatus = 0;
    std::uint8_t taskDataStatus = 0;
    std::uint8_t implementInterfaces = 0;

    // The list's selected entry; no record while handle is 0.
    std::int32_t selectedIndex = -1;
    std::uint32_t selectedTaskHandle = 0;
    std::array<std::uint32_t, 5> selectedValues{};

    int docStateUpdates = 0;
    int documentationOnUpdates = 0;
    int documentationOffUpdates = 0;
    void UpdateISODocState() { docStateUpdates += 2; }
    void UpdateDocumentationOn() { ++documentationOnUpdates; }
    void UpdateDocumentationOff() { ++documentationOffUpdates; }
};
