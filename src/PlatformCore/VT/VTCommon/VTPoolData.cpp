#include "VTCommon/VTPoolData.hpp"

#include <cstring>
#include <new>

VTPoolData::~VTPoolData() { Clear(); }

std::uint8_t* VTPoolData::Allocate(std::uint32_t size)
{
    Clear();
    // The size comes from the sender's announced transfer length, so a failed
    // allocation is an ordinary outcome, not a fault.
    m_buffer = new (std::nothrow) std::uint8_t[std::size_t{size} + 1];
    if (m_buffer != nullptr)
        m_capacity = size;
    return m_buffer;
}

bool VTPoolData::Append(const void* bytes, std::uint32_t length)
{
    if (m_buffer == nullptr || std::uint64_t{m_used} + length > m_capacity)
        return false;
    if (length != 0) {
        if (bytes == nullptr)
            return false;
        std::memcpy(m_buffer + m_used, bytes, length);
    }
    m_used += length;
    return true;
}

void VTPoolData::Clear()
{
    delete[] m_buffer;
    m_buffer = nullptr;
    m_used = 0;
    m_capacity = 0;
}
