#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "TrackAndError/GuidanceTrackData.hpp"
#include "TrackAndError/IPCDataObjectContainer.hpp"

namespace testsupport {

// Publishes guidance track data copies as track and error does, so that a
// consumer's test reads them through the real reader and update message.
class TrackDataPublisher {
public:
    struct Fix {
        std::uint8_t valid = 1;
        std::int32_t track = 0;
        double along = 0.0;
        double headingError = 0.0;
        std::int32_t reverse = 0;
        std::uint32_t gear = 0;
        double error = 0.0;           // primary cross-track error (as driving forward)
        double implementError = 0.0;  // alternate track's
        double speed = 2000.0;
        std::int32_t trackingMode = 0;
        // The guidance position; 0, 0 leaves it unset.
        double latitude = 0.0;
        double longitude = 0.0;
        float heading = 0.0f;
        // The track's line: A and B, unset when 0, 0.
        double lineA[2] = {0.0, 0.0};
        double lineB[2] = {0.0, 0.0};
    };

    // The update message of a newly published copy.
    std::vector<std::uint8_t> Publish(const Fix& fix);

private:
    IPCDataObjectContainer<GuidanceTrackData, 5> m_container{MT_GUIDANCE_TRACK_DATA};
};

}  // namespace testsupport
