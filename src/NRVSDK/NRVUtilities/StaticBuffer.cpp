#include "NRVUtilities/StaticBuffer.hpp"

#include <new>

StaticBuffer::StaticBuffer(std::uint32_t capacity)
{
    SetWindowSize(capacity);
}

StaticBuffer::~StaticBuffer()
{
    delete[] m_storage;
}

void StaticBuffer::SetWindowSize(std::uint32_t n)
{
    delete[] m_storage;
    m_storage = nullptr;
    m_capacity = n;
    if (n > 0) {
        m_storage = new (std::nothrow) double[n]();
        if (m_storage == nullptr)
            m_capacity = 0;
    }
}

int StaticBuffer::Add(double value)
{
    if (m_storage == nullptr || m_count >= m_capacity)
        return 0;
    SetAt(m_count, value);
    ++m_count;
    return 1;
}

int StaticBuffer::RemoveValue(double value)
{
    if (m_storage == nullptr)
        return 0;
    int removed = 0;
    bool found = true;
    while (found) {
        found = false;
        for (std::uint32_t i = 0; i < m_count; ++i) {
            double v = 0.0;
            if (GetAt(i, v) && v == value) {
                found = RemoveAt(i) != 0;
                removed |= found ? 1 : 0;
                break;
            }
        }
    }
    return removed;
}

int StaticBuffer::RemoveAt(std::uint32_t index)
{
    if (m_storage == nullptr || index >= m_count)
        return 0;
    for (std::uint32_t i = index; i + 1 < m_count; ++i) {
        double v = 0.0;
        if (!GetAt(i + 1, v))
            v = 0.0;
        SetAt(i, v);
    }
    --m_count;
    return 1;
}

int StaticBuffer::Clear()
{
    if (m_storage == nullptr)
        return 0;
    m_count = 0;
    return 1;
}

int StaticBuffer::GetAt(std::uint32_t index, double& out) const
{
    if (m_storage == nullptr || index >= m_count)
        return 0;
    out = m_storage[index];
    return 1;
}

int StaticBuffer::SetAt(std::uint32_t index, double value)
{
    if (m_storage == nullptr || index >= m_capacity)
        return 0;
    m_storage[index] = value;
    return 1;
}

int StaticBuffer::GetSlot(std::uint32_t index, double& out) const
{
    if (m_storage == nullptr || index >= m_capacity)
        return 0;
    out = m_storage[index];
    return 1;
}

int StaticBuffer::SetSlot(std::uint32_t index, double value)
{
    return StaticBuffer::SetAt(index, value);
}
