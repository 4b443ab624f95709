/*
 * Keeps points in arrival order in a ring over three parallel arrays, where one slot index holds a
 * point's x, y and roll cosine bits. Push writes behind the newest entry, ExtractFront takes the
 * oldest and GetIndex reads without removing; all three work from the same front index and size.
 */
#include "CurvedTrack/PointBufferClass.hpp"

#include "DebugHistory/DebugHistory.hpp"

PointBufferClass::PointBufferClass(DebugHistory& log) : m_log(log) {}

bool PointBufferClass::Push(double x, double y, std::uint32_t rollCosineBits)
{
    DebugHistoryLog(&m_log, "PointBufferClass Push Size %u IndexFront %u", m_size, m_indexFront);
    if (m_size >= kCapacity)
        return false;
    // Behind the last entry, wrapping round: a flush stopped half-way leaves
    // the front inside the array.
    const std::uint32_t at = (m_indexFront + m_size) % kCapacity;
    // With the front at 298 and 5 entries held, the new entry goes to slot (298 + 5) % 300 = 3.
    m_x[at] = x;
    m_y[at] = y;
    m_rollCosine[at] = rollCosineBits;
    ++m_size;
    return true;
}

bool PointBufferClass::ExtractFront(double& x, double& y, std::uint32_t& rollCosineBits)
{
    DebugHistoryLog(&m_log, "PointBufferClass ExtractFront Size %u IndexFront %u", m_size, m_indexFront);
    if (m_size == 0)
        return false;
    x = m_x[m_indexFront];
    y = m_y[m_indexFront];
    rollCosineBits = m_rollCosine[m_indexFront];
    --m_size;
    // An emptied queue starts again at slot 0; otherwise the front steps on and wraps from 299 to
    // 0.
    m_indexFront = m_size == 0 ? 0 : (m_indexFront + 1) % kCapacity;
    return true;
}

bool PointBufferClass::GetIndex(std::uint32_t index, double& x, double& y, std::uint32_t& rollCosineBits)
{
    DebugHistoryLog(&m_log, "PointBufferClass GetIndex %u Size %u IndexFront %u", index, m_size, m_indexFront);
    if (index >= m_size)
        return false;
    const std::uint32_t at = (m_indexFront + index) % kCapacity;
    x = m_x[at];
    y = m_y[at];
    rollCosineBits = m_rollCosine[at];
    return true;
}

void PointBufferClass::Clear()
{
    m_x.fill(0.0);
    m_y.fill(0.0);
    m_rollCosine.fill(0);
    m_size = 0;
    m_indexFront = 0;
}
