#pragma once

#include <cstdint>
#include <list>

// A child of a parent in an object record: its id and its position inside the
// parent.
class VIObjectRef {
public:
    VIObjectRef() = default;
    VIObjectRef(std::int16_t id, std::int16_t x, std::int16_t y) : m_id(id), m_x(x), m_y(y) {}

    std::int16_t GetId() const { return m_id; }
    std::int16_t GetX() const { return m_x; }
    std::int16_t GetY() const { return m_y; }
    bool operator==(const VIObjectRef& other) const = default;

private:
    std::int16_t m_id = -1;
    std::int16_t m_x = 0;
    std::int16_t m_y = 0;
};

using VIChildList = std::list<VIObjectRef>;
