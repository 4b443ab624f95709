/*
 * Works out which side to turn to, and by how many tracks, from a pattern type, a skip count and
 * the turns made so far. GetNextTurn feeds in the present track; reaching the predicted one
 * advances the pattern, and any other new track restarts it. ConfirmTurn then compares the turn
 * taken with the proposal. The prediction and turn count must stay in step, so changed settings
 * reset both.
 */
#include "GDRBusinessLogic/TurnPattern.hpp"

#include <cstdint>
#include <limits>

namespace {

// Steps and tracks are worked out wide: a skip count or a track number near
// the ends of the 32-bit range must not wrap into a plausible track.
std::int32_t Narrow(std::int64_t value)
{
    // UNKNOWN_TRACK doubles as the upper limit, so no real track can equal the marker.
    if (value >= TurnPattern::UNKNOWN_TRACK || value < std::numeric_limits<std::int32_t>::min())
        return TurnPattern::UNKNOWN_TRACK;
    return static_cast<std::int32_t>(value);
}

} // namespace

void TurnPattern::Reset()
{
    m_direction = IsActive() ? SIDE_2 : SIDE_NONE;
    m_currentTrack = UNKNOWN_TRACK;
    m_nextTrack = UNKNOWN_TRACK;
    m_turnCount = 0;
}

void TurnPattern::SetPatternType(std::int32_t type)
{
    if (type == m_patternType)
        return;
    m_patternType = type;
    Reset();
}

void TurnPattern::SetSkipCount(std::int32_t count)
{
    if (count == m_skipCount)
        return;
    m_skipCount = count;
    Reset();
}

void TurnPattern::SetPattern(std::int32_t type, std::int32_t count)
{
    SetPatternType(type);
    SetSkipCount(count);
}

std::int32_t TurnPattern::GetStep() const
{
    const std::int64_t n = m_skipCount;
    const bool odd = m_turnCount % 2 != 0;
    switch (m_patternType) {
    case 1:
        return Narrow(n + 1);
    case 2:
        return m_turnCount == 0 ? 2 : (odd ? 1 : 3);
    case 3:
        // With a skip count of 2 the steps are 3, 2, 3, 2, 3, and Advance changes side after the
        // fifth turn.
        return Narrow(odd ? n : n + 1);
    default:
        return 0;
    }
}

void TurnPattern::ToggleDirection()
{
    if (m_direction == SIDE_1)
        m_direction = SIDE_2;
    else if (m_direction == SIDE_2)
        m_direction = SIDE_1;
    else
        Reset(); // a side the operator chose outside the pattern ends it
}

void TurnPattern::ComputeNextTrack(std::int32_t travelCode)
{
    if (m_currentTrack == UNKNOWN_TRACK) {
        m_nextTrack = UNKNOWN_TRACK;
        return;
    }
    std::int64_t step = GetStep();
    // Side and travel code each flip the sign: from track 10 with step 3, SIDE_2 and code 1 cancel
    // out and give 13.
    if (m_direction == SIDE_2)
        step = -step;
    if (travelCode == 1)
        step = -step;
    m_nextTrack = Narrow(std::int64_t(m_currentTrack) + step);
}

void TurnPattern::Advance(std::int32_t track, std::int32_t travelCode)
{
    ++m_turnCount;
    const bool changeSide =
        (m_patternType == 3 && std::int64_t(m_turnCount) == 2 * std::int64_t(m_skipCount) + 1) ||
        (m_patternType == 1 && m_turnCount == 1);
    if (changeSide) {
        ToggleDirection();
        m_turnCount = 0;
    }
    // Set after the toggle, which may call Reset and clear the track.
    m_currentTrack = track;
    ComputeNextTrack(travelCode);
}

void TurnPattern::UpdateTrack(std::int32_t track, std::int32_t travelCode)
{
    if (m_currentTrack == UNKNOWN_TRACK || m_nextTrack == UNKNOWN_TRACK) {
        m_currentTrack = track;
        ComputeNextTrack(travelCode);
    } else if (track == m_currentTrack) {
        return;
    } else if (track == m_nextTrack) {
        Advance(track, travelCode);
    } else {
        Reset();
        m_currentTrack = track;
        ComputeNextTrack(travelCode);
    }
}

void TurnPattern::GetNextTurn(std::int32_t track, std::int32_t travelCode, std::int32_t& side,
                              std::int32_t& step)
{
    // When inactive, side and step keep the caller's values.
    if (!IsActive())
        return;
    UpdateTrack(track, travelCode);
    side = m_direction;
    step = GetStep();
}

void TurnPattern::ConfirmTurn(std::int32_t side, std::int32_t step)
{
    if (step == GetStep() && side == m_direction)
        return;
    if (step == GetStep() && m_turnCount == 0) {
        m_direction = side;
        // Mirrors the prediction about the current track: 10 with next 13 becomes 7.
        if (m_currentTrack != UNKNOWN_TRACK && m_nextTrack != UNKNOWN_TRACK)
            m_nextTrack = Narrow(2 * std::int64_t(m_currentTrack) - m_nextTrack);
        return;
    }
    Reset();
}
