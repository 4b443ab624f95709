/*
 * Does the integer arithmetic for pixel rectangles: hit testing, clipping, bounding boxes, cutting
 * away doubly covered bands and placing a scroll bar thumb. The coordinate forms wrap their
 * arguments in a VTRect and hand over to the VTRect forms. Intersect and Union write the result
 * into the object itself, while Intersects clips a copy. Edges are computed from position and size
 * on demand, so code that changes a field must first read the edges it still needs.
 */
#include "MessageLibrary/VTRect.hpp"

#include <algorithm>

bool VTRect::Contains(std::int32_t column, std::int32_t row) const
{
    // With a width of 0 or less GetRight() is not above m_x, so no column passes both tests and an
    // empty rectangle contains nothing.
    return column >= m_x && column < GetRight() && row >= m_y && row < GetBottom();
}

bool VTRect::Intersect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    if (IsEmpty())
        return false;
    return Intersect(VTRect(x, y, width, height));
}

bool VTRect::Intersect(const VTRect& other)
{
    if (IsEmpty() || other.IsEmpty()) {
        m_width = m_height = 0;
        return false;
    }
    const std::int32_t left = std::max(m_x, other.m_x);
    const std::int32_t top = std::max(m_y, other.m_y);
    const std::int32_t right = std::min(GetRight(), other.GetRight());
    const std::int32_t bottom = std::min(GetBottom(), other.GetBottom());
    // Rectangles that merely touch have no common area: columns 0..9 and 10..19 give left 10 and
    // right 10. Position is left alone here. With an overlap, (0, 0, 10, 10) and (6, 4, 10, 10)
    // give (6, 4, 4, 6).
    if (right <= left || bottom <= top) {
        m_width = m_height = 0;
        return false;
    }
    *this = VTRect(left, top, right - left, bottom - top);
    return true;
}

bool VTRect::Intersects(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) const
{
    return Intersects(VTRect(x, y, width, height));
}

bool VTRect::Intersects(const VTRect& other) const
{
    VTRect copy(*this);
    return copy.Intersect(other);
}

void VTRect::Union(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    Union(VTRect(x, y, width, height));
}

void VTRect::Union(const VTRect& other)
{
    // Lets a caller start from a default rectangle and add others; without this the position (0,
    // 0) would pull the result to the origin.
    if (IsEmpty()) {
        *this = other;
        return;
    }
    const std::int32_t left = std::min(m_x, other.m_x);
    const std::int32_t top = std::min(m_y, other.m_y);
    const std::int32_t right = std::max(GetRight(), other.GetRight());
    const std::int32_t bottom = std::max(GetBottom(), other.GetBottom());
    *this = VTRect(left, top, right - left, bottom - top);
}

bool VTRect::TrimOverlap(VTRect& a, VTRect& b)
{
    // The edges are read up front because the branches below change positions and sizes.
    const std::int32_t aRight = a.GetRight(), aBottom = a.GetBottom();
    const std::int32_t bRight = b.GetRight(), bBottom = b.GetBottom();
    if (a.m_x < b.m_x && a.m_y >= b.m_y) {
        if (aRight >= bRight && aBottom >= bBottom) {
            if (a.m_y < bBottom)
                b.m_height = a.m_y - b.m_y;
        } else if (aRight > bRight) {
            // a sticks out on the right but not at the bottom: neither is a band.
        } else if (bBottom >= aBottom && b.m_x < aRight) {
            a.m_width = b.m_x - a.m_x;
        }
        return false;
    }
    if (a.m_x < b.m_x && a.m_y < b.m_y) {
        if (aRight >= bRight) {
            if (aBottom >= bBottom) {
                b.m_width = b.m_height = 0;
            } else if (b.m_y < aBottom) {
                // The new height needs the old bottom edge: b rows 5..14 under a ending at row 10
                // become rows 10..14, height 15 - 10 = 5.
                b.m_height = bBottom - aBottom;
                b.m_y = aBottom;
            }
        } else if (aBottom >= bBottom && b.m_x < aRight) {
            b.m_width = bRight - aRight;
            b.m_x = aRight;
        }
        return false;
    }
    if (a.m_x >= b.m_x && a.m_y < b.m_y) {
        if (bRight >= aRight && bBottom >= aBottom) {
            if (b.m_y < aBottom)
                a.m_height = b.m_y - a.m_y;
        } else if (bRight > aRight) {
            // b sticks out on the right but not at the bottom.
        } else if (aBottom >= bBottom && a.m_x < bRight) {
            b.m_width = a.m_x - b.m_x;
        }
        return false;
    }
    // a.x >= b.x and a.y >= b.y
    if (bRight >= aRight) {
        if (bBottom >= aBottom)
            return true;
        if (a.m_y < bBottom) {
            a.m_height = aBottom - bBottom;
            a.m_y = bBottom;
        }
    } else if (bBottom >= aBottom && a.m_x < bRight) {
        a.m_width = aRight - bRight;
        a.m_x = bRight;
    }
    return false;
}

void VTRect::GetScrollThumbRect(VTRect& thumb, const VTRect& track, std::int32_t count, std::int32_t visible,
                                std::int32_t position, std::int32_t& top)
{
    thumb = track;
    if (!(visible > 0 && visible < count && position >= 0 && position < count && track.m_width > 7 &&
          track.m_height > 15)) {
        top = 0;
        thumb.m_height = 0;
        return;
    }
    const std::int64_t trackHeight = track.m_height;
    // Rounded up, in 64 bits because the product may not fit in 32. For 10 of 50 rows on a track
    // 16 wide and 100 high: (1000 + 49) / 50 = 20.
    std::int64_t height = (std::int64_t{visible} * trackHeight + count - 1) / count;
    height = std::max<std::int64_t>(height, (track.m_width + 1) / 2);
    // The cap comes after the width-based minimum, so it wins on a wide track. A valid track is at
    // least 16 high, which makes the cap at least 14, so the minimum of 10 below cannot exceed it.
    height = std::min<std::int64_t>(height, trackHeight * 7 / 8);
    height = std::max<std::int64_t>(height, 10);

    if (visible == 1) {
        top = position;
    } else {
        // Moves top no further than needed to show position: with 10 visible rows, position 25 and
        // top 0, top becomes 25 - 10 + 1 = 16.
        top = std::max(top, std::max(0, position - visible + 1));
        top = std::min(top, std::min(position, count - visible));
    }
    // Not zero, since visible < count was checked. Adding half of it rounds to nearest: top 16 of
    // 40 gives (16 * 80 + 20) / 40 = 32, and top 40 gives 80, where a thumb of 20 ends flush with
    // a track of 100.
    const std::int64_t range = count - visible;
    thumb.m_height = static_cast<std::int32_t>(height);
    thumb.m_y = track.m_y + static_cast<std::int32_t>((top * (trackHeight - height) + range / 2) / range);
}
