#pragma once

#include <cstdint>

// Into which track, and to which side, the headland-turn automation turns at
// the end of a pass, from the implement's skip pattern and its number of
// skipped tracks. Pattern 1 changes side at every turn; pattern 3 after
// 2 x skipped + 1 turns; pattern 2 keeps its side while its step runs 2, 1,
// 3, 1, 3, ... Any other pattern code means no pattern. Track numbers are
// those of the guidance line; a travel code of 1 (driving against the line)
// reverses the sign of the step. A value object of the business logic
// task's thread.
class TurnPattern {
public:
    static constexpr std::int32_t UNKNOWN_TRACK = 2147483647;
    static constexpr std::int32_t SIDE_NONE = 0;
    static constexpr std::int32_t SIDE_1 = 1;
    static constexpr std::int32_t SIDE_2 = 2;

    // Side 2 when a pattern is set (else none), both tracks unknown, no turns.
    void Reset();
    std::int32_t GetPatternType() const { return m_patternType; }
    std::int32_t GetDirection() const { return m_direction; }
    // Each restarts the pattern when its value changes.
    void SetPatternType(std::int32_t type);
    void SetSkipCount(std::int32_t count);
    void SetPattern(std::int32_t type, std::int32_t count);
    // Tracks to move at the next turn; 0 without a pattern.
    std::int32_t GetStep() const;
    // With a pattern: follows the reported track and gives the side and the
    // step of the next turn. Without one the outputs are left as they are.
    void GetNextTurn(std::int32_t track, std::int32_t travelCode, std::int32_t& side, std::int32_t& step);
    // The operator's answer to the turn indicator. The predicted step on the
    // other side before the first turn mirrors the prediction about the
    // current track; the predicted turn changes nothing; anything else
    // restarts the pattern. A side other than 1 or 2 (0: straight on) is
    // kept until the pattern next changes side, which then restarts it.
    void ConfirmTurn(std::int32_t side, std::int32_t step);

    std::int32_t GetCurrentTrack() const { return m_currentTrack; }
    std::int32_t GetNextTrack() const { return m_nextTrack; }
    std::int32_t GetTurnCount() const { return m_turnCount; }

private:
    bool IsActive() const { return m_patternType >= 1 && m_patternType <= 3; }
    void ToggleDirection();
    void ComputeNextTrack(std::int32_t travelCode);
    void UpdateTrack(std::int32_t track, std::int32_t travelCode);
    void Advance(std::int32_t track, std::int32_t travelCode);

    std::int32_t m_skipCount = 0;
    std::int32_t m_patternType = 0;
    std::int32_t m_direction = SIDE_NONE;
    std::int32_t m_currentTrack = UNKNOWN_TRACK;
    std::int32_t m_nextTrack = UNKNOWN_TRACK;
    std::int32_t m_turnCount = 0;
};
