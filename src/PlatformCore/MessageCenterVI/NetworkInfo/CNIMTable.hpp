#pragma once

#include <array>
#include <cstdint>

// A fixed table of N records built at construction, each with a used flag.
template <typename T, std::uint32_t N> class CNIMTable {
public:
    T* Get(std::uint32_t index) { return index < N && m_used[index] ? &m_records[index] : nullptr; }
    const T* Get(std::uint32_t index) const { return index < N && m_used[index] ? &m_records[index] : nullptr; }
    bool Insert(std::uint32_t index, const T& record)
    {
        if (index >= N)
            return false;
        m_records[index] = record;
        if (!m_used[index]) {
            m_used[index] = 1;
            ++m_count;
        }
        return true;
    }
    void Remove(std::uint32_t index)
    {
        if (index < N && m_used[index]) {
            m_used[index] = 0;
            --m_count;
        }
    }
    void Clear()
    {
        m_used.fill(0);
        m_count = 0;
    }
    std::uint32_t Count() const { return m_count; }
    static constexpr std::uint32_t Size() { return N; }

private:
    std::array<T, N> m_records{};
    std::array<std::uint8_t, N> m_used{};
    std::uint32_t m_count = 0;
};
