#pragma once

#include <cstdint>
#include <optional>

// The map logging points as their consumers get them: a queue of the test's
// own registered at the map logging task behind the tasks that follow the
// points, which the task serves first.
class MapPointWatcher {
public:
    MapPointWatcher();
    ~MapPointWatcher();
    MapPointWatcher(const MapPointWatcher&) = delete;
    MapPointWatcher& operator=(const MapPointWatcher&) = delete;

    // Of the points that came since the last call, the last one made from the
    // machine receiver's fix at the position: whether it is to be mapped.
    // Empty when none came.
    std::optional<bool> MappedAt(double latitude, double longitude);

private:
    std::uint32_t m_queue = 0;
    bool m_subscribed = false;
};
