#include "GPSDataObject/GPSSource.hpp"

#include <cstring>

GPSSource::GPSSource(std::uint32_t kind, std::uint8_t number, const std::uint8_t* id)
{
    SetKind(kind);
    SetNumber(number);
    SetId(id);
}

bool GPSSource::operator==(const GPSSource& other) const
{
    return m_kind == other.m_kind && m_number == other.m_number &&
           std::memcmp(m_id, other.m_id, ID_SIZE) == 0;
}

bool GPSSource::SetKind(std::uint32_t kind)
{
    if (kind > KIND_NONE)
        return false;
    m_kind = kind;
    return true;
}

bool GPSSource::SetNumber(std::uint8_t number)
{
    if (number != 1 && number != 2)
        return false;
    m_number = number;
    return true;
}

bool GPSSource::SetId(const std::uint8_t* id)
{
    if (id == nullptr) {
        std::memset(m_id, 0, ID_SIZE);
        return true;
    }
    if (m_kind == KIND_CAN) {
        std::memcpy(m_id, id, ID_SIZE);
        return true;
    }
    if (m_kind == KIND_SERIAL) {
        std::memcpy(m_id, id, 4);
        return true;
    }
    std::memset(m_id, 0, ID_SIZE);
    return false;
}

std::uint64_t GPSSource::GetName() const
{
    std::uint64_t name = 0;
    std::memcpy(&name, m_id, sizeof(name));
    return name;
}
