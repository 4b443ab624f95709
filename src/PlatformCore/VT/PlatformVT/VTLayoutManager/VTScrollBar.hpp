#pragma once

#include <cstdint>

#include "MessageLibrary/VTRect.hpp"

class VTObjectPool;

// Five objects of a pool (a container, a track and a thumb rectangle, two
// arrow buttons) made into a scroll bar: the thumb's size and place follow
// the item count, the visible rows and the position. It draws nothing
// itself; the pool's objects are drawn as usual.
class VTScrollBar {
public:
    VTScrollBar() = default;
    virtual ~VTScrollBar() = default;

    // Without the container, both arrows and the thumb nothing changes.
    void Attach(VTObjectPool* pool, std::uint16_t containerId, std::uint16_t trackId, std::uint16_t thumbId,
                std::uint16_t previousId, std::uint16_t nextId, std::uint16_t visibleRows);
    void SetPosition(std::uint16_t position);
    void SetItemCount(std::uint16_t count);
    void RemoveItem();
    void Update();

    std::uint16_t GetPosition() const { return m_position; }
    std::uint16_t GetItemCount() const { return m_itemCount; }
    // The first row shown, as the thumb was last placed for it.
    std::int32_t GetTopItem() const { return m_topItem; }
    const VTRect& GetTrack() const { return m_track; }

private:
    static constexpr std::uint16_t kNoId = 0xFFFF;

    VTObjectPool* m_pool = nullptr;
    std::uint16_t m_containerId = kNoId;
    std::uint16_t m_trackId = kNoId;
    std::uint16_t m_thumbId = kNoId;
    std::uint16_t m_previousId = kNoId;
    std::uint16_t m_nextId = kNoId;
    VTRect m_track{0, 0, 0, 0};
    std::uint16_t m_position = 0;
    std::uint16_t m_itemCount = 0;
    std::uint16_t m_visibleRows = 0;
    std::int32_t m_topItem = 0;
};
