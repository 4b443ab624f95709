#include "VIObjects/VIScrollBar.hpp"

#include <cstdlib>

#include "MessageLibrary/VTRect.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObjectPool.hpp"

namespace {

constexpr std::uint8_t kRectangleHeightAttribute = 3;
// The widest relative move one Change Child Location carries.
constexpr std::int32_t kMaxMove = 127;

} // namespace

VIScrollBar::VIScrollBar(VIObjectPool* pool, std::uint16_t arrowMode, std::uint16_t scrollBarId,
                         std::uint16_t arrowsId, VIContainer* track, std::uint16_t thumbId, bool followSelection)
    : VIContainer(pool, scrollBarId), m_pool(pool), m_arrowsId(arrowsId), m_track(track), m_thumbId(thumbId),
      m_followSelection(followSelection), m_arrowMode(arrowMode)
{
    if (m_arrowMode != kNoArrows) {
        // The arrows are mostly a container the pool already holds (a list's
        // column of buttons): that object is the handle to hide and show it.
        // A second object under its id would replace the first.
        if (pool != nullptr && arrowsId != 0xFFFF)
            m_arrows = dynamic_cast<VIContainer*>(pool->FindObject(arrowsId, 3));
        if (m_arrows == nullptr)
            m_arrows = new VIContainer(pool, arrowsId);
        m_arrowsId = m_arrows->GetObjectId();
    }
}

void VIScrollBar::SetScrollPosition(std::int32_t selected, std::int32_t count)
{
    if (m_track == nullptr)
        return;
    if (count == 0) {
        ShowArrows(false);
        ShowTrack(false);
        return;
    }
    if (count > m_visibleRows || m_arrows == nullptr || m_arrowMode != kHideWhenAllFit) {
        ShowArrows(true);
        UpdateThumb(selected, count);
        ShowTrack(true);
        return;
    }
    ShowArrows(false);
    ShowTrack(false);
}

void VIScrollBar::Hide()
{
    ShowArrows(false);
    ShowTrack(false);
}

void VIScrollBar::ShowArrows(bool show)
{
    if (m_arrows == nullptr || m_arrowsShown == show)
        return;
    m_arrows->HideShow(show);
    m_arrowsShown = show;
}

void VIScrollBar::ShowTrack(bool show)
{
    if (m_track == nullptr || m_trackShown == show)
        return;
    m_track->HideShow(show);
    m_trackShown = show;
}

void VIScrollBar::UpdateThumb(std::int32_t selected, std::int32_t count)
{
    const VTRect track(0, 0, kTrackWidth, m_trackHeight);
    if (m_followSelection)
        m_firstVisibleRow = count;
    VTRect thumb;
    VTRect::GetScrollThumbRect(thumb, track, count, m_visibleRows, selected, m_firstVisibleRow);

    const auto height = static_cast<std::uint16_t>(thumb.GetHeight());
    if (height != m_thumbHeight) {
        VIAPI_ChangeAttribute(m_thumbId, kRectangleHeightAttribute, height, Context());
        m_thumbHeight = height;
    }
    const std::int32_t top = thumb.GetY();
    if (top == m_thumbTop)
        return;
    const std::int32_t moved = top - m_thumbTop;
    const std::int32_t step = moved < 0 ? -kMaxMove : kMaxMove;
    for (std::int32_t left = std::abs(moved) / kMaxMove; left > 0; --left)
        VIAPI_ChangeChildLocation(m_track->GetObjectId(), m_thumbId, 0, step, Context());
    if (const std::int32_t rest = moved % kMaxMove; rest != 0)
        VIAPI_ChangeChildLocation(m_track->GetObjectId(), m_thumbId, 0, rest, Context());
    m_thumbTop = top;
}
