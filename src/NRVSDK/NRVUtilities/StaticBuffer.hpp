#pragma once

#include <cstdint>

// A fixed-capacity array of doubles. Element access is virtual so that the
// circular buffer and the moving average can map indices; every operation
// returns 0 and does nothing while there is no storage.
class StaticBuffer {
public:
    StaticBuffer() = default;
    explicit StaticBuffer(std::uint32_t capacity);
    virtual ~StaticBuffer();
    StaticBuffer(const StaticBuffer&) = delete;
    StaticBuffer& operator=(const StaticBuffer&) = delete;

    virtual int Add(double value);
    virtual int RemoveValue(double value);
    virtual int RemoveAt(std::uint32_t index);
    virtual int Clear();
    virtual int GetAt(std::uint32_t index, double& out) const;
    virtual int SetAt(std::uint32_t index, double value);
    virtual int GetSlot(std::uint32_t index, double& out) const;
    virtual int SetSlot(std::uint32_t index, double value);

    // Replaces the storage; meant to be called right after construction, as
    // count and indices are left as they are.
    void SetWindowSize(std::uint32_t n);

    std::uint32_t GetCapacity() const { return m_capacity; }
    std::uint32_t GetCount() const { return m_count; }

protected:
    double* m_storage = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_count = 0;
};
