#pragma once

#include <cstdint>

// The application side of one object of the display services' pool: pages
// and coordinators own fields as members and drive the object through them.
class UIAppField {
public:
    UIAppField() = default;
    explicit UIAppField(std::uint16_t objectId) : m_objectId(objectId) {}
    UIAppField(const UIAppField&) = default;
    UIAppField& operator=(const UIAppField&) = default;
    virtual ~UIAppField() = default;

    std::uint16_t GetObjectId() const { return m_objectId; }
    void SetObjectId(std::uint16_t id) { m_objectId = id; }

private:
    std::uint16_t m_objectId = 0xFFFF;
};
