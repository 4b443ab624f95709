#pragma once

#include <array>
#include <cstdint>

class DebugHistory;

// Recorded points waiting for their layer while a background save holds it:
// a fixed queue of 300 entries that allocates nothing, so that an append
// during a save costs no file I/O and no memory.
class PointBufferClass {
public:
    static constexpr std::uint32_t kCapacity = 300;

    explicit PointBufferClass(DebugHistory& log);

    // False when kCapacity entries are held.
    bool Push(double x, double y, std::uint32_t rollCosineBits);
    // False when empty.
    bool ExtractFront(double& x, double& y, std::uint32_t& rollCosineBits);
    // The entry at a position counted from the front; false outside the held entries.
    bool GetIndex(std::uint32_t index, double& x, double& y, std::uint32_t& rollCosineBits);
    void Clear();
    bool IsEmpty() const { return m_size == 0; }
    std::uint32_t GetSize() const { return m_size; }

private:
    DebugHistory& m_log;
    std::uint32_t m_size = 0;
    std::uint32_t m_indexFront = 0;
    std::array<double, kCapacity> m_x{};
    std::array<double, kCapacity> m_y{};
    std::array<std::uint32_t, kCapacity> m_rollCosine{};
};
