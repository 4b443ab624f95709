#pragma once

#include <cstdint>

#include "VIObjects/VIContainer.hpp"

// The scroll bar of a list the client draws itself: a track container
// holding a thumb rectangle, and optionally a container of arrows. It keeps
// the thumb in step with the list's selection and length, telling the
// terminal only what changed since it last told it.
class VIScrollBar : public VIContainer {
public:
    // Arrow modes: no arrows container at all; hide the whole bar when every
    // item fits. Any other mode keeps the bar shown.
    static constexpr std::uint16_t kNoArrows = 0xFFFF;
    static constexpr std::uint16_t kHideWhenAllFit = 1;
    // The track's width: the thumb is at least half of it high.
    static constexpr std::int32_t kTrackWidth = 32;

    // Wraps the scroll bar's container (0xFFFF takes a dynamic id) and, with
    // an arrow mode, the arrows container. The track is the container that
    // holds the thumb; without it the scroll bar does nothing.
    VIScrollBar(VIObjectPool* pool, std::uint16_t arrowMode, std::uint16_t scrollBarId, std::uint16_t arrowsId,
                VIContainer* track, std::uint16_t thumbId, bool followSelection);

    VIObjectPool* GetPool() const override { return m_pool; }

    void SetTrackHeight(std::int32_t height) { m_trackHeight = height; }
    void SetVisibleRows(std::uint16_t rows) { m_visibleRows = rows; }
    std::int32_t GetFirstVisibleRow() const { return m_firstVisibleRow; }
    // A list that keeps its own first row shown: the thumb follows it, kept
    // only so far that the selection stays in view.
    void SetFirstVisibleRow(std::int32_t row) { m_firstVisibleRow = row; }

    // The one update: after any change of the selection or the list length.
    void SetScrollPosition(std::int32_t selected, std::int32_t count);
    // Arrows and track hidden.
    void Hide();

private:
    void ShowArrows(bool show);
    void ShowTrack(bool show);
    void UpdateThumb(std::int32_t selected, std::int32_t count);

    VIObjectPool* m_pool;
    VIContainer* m_arrows = nullptr;
    std::uint16_t m_arrowsId;
    std::uint16_t m_visibleRows = 0;
    std::int32_t m_firstVisibleRow = 0;
    VIContainer* m_track;
    std::uint16_t m_thumbId;
    bool m_followSelection;
    std::int32_t m_trackHeight = 0;
    std::uint16_t m_arrowMode;
    // What the terminal was last told; never read back from it.
    bool m_arrowsShown = true;
    bool m_trackShown = false;
    std::int32_t m_thumbTop = -1;
    std::uint16_t m_thumbHeight = 0xFFFF;
};
