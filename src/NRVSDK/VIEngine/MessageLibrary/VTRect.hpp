#pragma once

#include <cstdint>

// A rectangle of surface pixels with exclusive right and bottom edges: it
// covers columns x .. x + width - 1 and rows y .. y + height - 1. A width or
// height of 0 or less is empty, whatever its position.
class VTRect {
public:
    VTRect() = default;
    VTRect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
        : m_x(x), m_y(y), m_width(width), m_height(height)
    {
    }
    VTRect(const VTRect&) = default;
    VTRect& operator=(const VTRect&) = default;
    virtual ~VTRect() = default;

    bool Contains(std::int32_t column, std::int32_t row) const;
    bool IsEmpty() const { return m_width <= 0 || m_height <= 0; }

    // Replaces this rectangle by the intersection; false (and width and
    // height 0) when that has no area. An empty rectangle stays as it is with
    // the (x, y, w, h) form and becomes 0 x 0 with the VTRect form.
    bool Intersect(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    bool Intersect(const VTRect& other);
    bool Intersects(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) const;
    bool Intersects(const VTRect& other) const;
    // The smallest rectangle holding both; an empty one takes the other's
    // values (the other is not tested for emptiness).
    void Union(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void Union(const VTRect& other);

    // Shortens a or b where one covers a full-width or full-height band of the
    // other, never dropping a pixel of their union; other overlaps stay. True
    // only when b covers a whole and nothing changed.
    static bool TrimOverlap(VTRect& a, VTRect& b);

    // Thumb of a scroll bar of count items showing visible rows with position
    // kept in view; top is the first row shown, adjusted in place. Thumb height
    // 0 (and top 0) when the geometry is not valid.
    static void GetScrollThumbRect(VTRect& thumb, const VTRect& track, std::int32_t count, std::int32_t visible,
                                   std::int32_t position, std::int32_t& top);

    bool operator==(const VTRect& other) const
    {
        return m_x == other.m_x && m_y == other.m_y && m_width == other.m_width && m_height == other.m_height;
    }
    bool operator!=(const VTRect& other) const { return !(*this == other); }

    std::int32_t GetX() const { return m_x; }
    std::int32_t GetY() const { return m_y; }
    std::int32_t GetWidth() const { return m_width; }
    std::int32_t GetHeight() const { return m_height; }
    std::int32_t GetRight() const { return m_x + m_width; }
    std::int32_t GetBottom() const { return m_y + m_height; }
    void SetX(std::int32_t x) { m_x = x; }
    void SetY(std::int32_t y) { m_y = y; }
    void SetWidth(std::int32_t width) { m_width = width; }
    void SetHeight(std::int32_t height) { m_height = height; }

private:
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};
