#pragma once

#include "NRVUtilities/StaticBuffer.hpp"

// Keeps the latest samples: once full, each new sample replaces the oldest.
// Logical index 0 is the oldest sample.
class CircularBuffer : public StaticBuffer {
public:
    CircularBuffer() = default;
    explicit CircularBuffer(std::uint32_t capacity) : StaticBuffer(capacity) {}
    ~CircularBuffer() override = default;

    int Add(double value) override;
    // Removes the storage element at index, unmapped; on a buffer that has
    // wrapped the logical order afterwards is not meaningful.
    int RemoveAt(std::uint32_t index) override;
    int Clear() override;
    int GetAt(std::uint32_t index, double& out) const override;
    int SetAt(std::uint32_t index, double value) override;
    int GetSlot(std::uint32_t index, double& out) const override;
    int SetSlot(std::uint32_t index, double value) override;

protected:
    std::uint32_t MapIndex(std::uint32_t logical) const;
    std::uint32_t Advance(std::uint32_t index) const { return index + 1 >= m_capacity ? 0 : index + 1; }
    std::uint32_t StepBack(std::uint32_t index) const { return index == 0 ? m_capacity - 1 : index - 1; }

    std::uint32_t m_oldest = 0;
    std::uint32_t m_next = 0;
};
