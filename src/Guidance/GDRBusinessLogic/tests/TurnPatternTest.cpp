#include "GDRBusinessLogic/TurnPattern.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t UNKNOWN = TurnPattern::UNKNOWN_TRACK;

// What the pattern answered when the machine reached a track.
struct Turn {
    std::int32_t track;
    std::int32_t side;
    std::int32_t step;
    std::int32_t next;
};

// Drives a pattern over the tracks of a table in turn and expects each answer.
void Drive(TurnPattern& pattern, std::int32_t travelCode, const std::vector<Turn>& turns)
{
    for (std::size_t i = 0; i < turns.size(); ++i) {
        SCOPED_TRACE("turn " + std::to_string(i) + " on track " + std::to_string(turns[i].track));
        std::int32_t side = -1;
        std::int32_t step = -1;
        pattern.GetNextTurn(turns[i].track, travelCode, side, step);
        EXPECT_EQ(side, turns[i].side);
        EXPECT_EQ(step, turns[i].step);
        EXPECT_EQ(pattern.GetNextTrack(), turns[i].next);
    }
}

TEST(TurnPattern, StartsWithoutAPatternAndUnknownTracks)
{
    TurnPattern pattern;
    EXPECT_EQ(pattern.GetPatternType(), 0);
    EXPECT_EQ(pattern.GetDirection(), 0);
    EXPECT_EQ(pattern.GetCurrentTrack(), UNKNOWN);
    EXPECT_EQ(pattern.GetNextTrack(), UNKNOWN);
    EXPECT_EQ(pattern.GetStep(), 0);
}

TEST(TurnPattern, EachPatternPredictsItsSidesAndSteps)
{
    struct Case {
        const char* name;
        std::int32_t type;
        std::int32_t skipped;
        std::int32_t travelCode;
        std::vector<Turn> turns;
    };
    const std::vector<Case> cases = {
        // Side 2 turns toward lower track numbers while driving with the line.
        {"every turn changes side", 1, 0, 0, {{0, 2, 1, -1}, {-1, 1, 1, 0}, {0, 2, 1, -1}}},
        {"one skipped track", 1, 1, 0, {{5, 2, 2, 3}, {3, 1, 2, 5}, {5, 2, 2, 3}}},
        {"against the line", 1, 0, 1, {{0, 2, 1, 1}, {1, 1, 1, 0}}},
        {"back and forth keeps its side",
         2,
         0,
         0,
         {{0, 2, 2, -2}, {-2, 2, 1, -3}, {-3, 2, 3, -6}, {-6, 2, 1, -7}, {-7, 2, 3, -10}}},
        {"changes side after five turns",
         3,
         2,
         0,
         {{0, 2, 3, -3},
          {-3, 2, 2, -5},
          {-5, 2, 3, -8},
          {-8, 2, 2, -10},
          {-10, 2, 3, -13},
          {-13, 1, 3, -10}}},
        {"a pattern 3 without skips changes side each turn", 3, 0, 0, {{0, 2, 1, -1}, {-1, 1, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurnPattern pattern;
        pattern.SetPattern(c.type, c.skipped);
        EXPECT_EQ(pattern.GetDirection(), 2);
        Drive(pattern, c.travelCode, c.turns);
    }
}

TEST(TurnPattern, CodesOutsideThePatternsLeaveTheAnswerUntouched)
{
    for (std::int32_t type : {0, 4, 5}) {
        SCOPED_TRACE(type);
        TurnPattern pattern;
        pattern.SetPattern(type, 2);
        std::int32_t side = 77;
        std::int32_t step = 88;
        pattern.GetNextTurn(3, 0, side, step);
        EXPECT_EQ(side, 77);
        EXPECT_EQ(step, 88);
        EXPECT_EQ(pattern.GetStep(), 0);
        EXPECT_EQ(pattern.GetDirection(), 0);
        EXPECT_EQ(pattern.GetCurrentTrack(), UNKNOWN);
    }
}

TEST(TurnPattern, AnUnpredictedTrackRestartsThePatternFromIt)
{
    TurnPattern pattern;
    pattern.SetPattern(3, 2);
    Drive(pattern, 0, {{0, 2, 3, -3}, {-3, 2, 2, -5}});
    EXPECT_EQ(pattern.GetTurnCount(), 1);
    // Staying on the pass changes nothing.
    Drive(pattern, 0, {{-3, 2, 2, -5}});
    // Neither the current nor the predicted track: counted afresh from track 7.
    Drive(pattern, 0, {{7, 2, 3, 4}});
    EXPECT_EQ(pattern.GetTurnCount(), 0);
    EXPECT_EQ(pattern.GetCurrentTrack(), 7);
}

TEST(TurnPattern, OnlyAChangedSettingRestarts)
{
    TurnPattern pattern;
    pattern.SetPattern(1, 1);
    Drive(pattern, 0, {{4, 2, 2, 2}, {2, 1, 2, 4}});

    pattern.SetPattern(1, 1);
    EXPECT_EQ(pattern.GetDirection(), 1);
    EXPECT_EQ(pattern.GetCurrentTrack(), 2);
    EXPECT_EQ(pattern.GetNextTrack(), 4);

    pattern.SetPattern(1, 2);
    EXPECT_EQ(pattern.GetDirection(), 2);
    EXPECT_EQ(pattern.GetCurrentTrack(), UNKNOWN);
    EXPECT_EQ(pattern.GetNextTrack(), UNKNOWN);
    EXPECT_EQ(pattern.GetStep(), 3);

    pattern.SetPatternType(2);
    EXPECT_EQ(pattern.GetStep(), 2);
    pattern.SetPatternType(0);
    EXPECT_EQ(pattern.GetDirection(), 0);
}

TEST(TurnPattern, TheOperatorsConfirmation)
{
    // Pattern 1 with one skipped track against the line: from 10 it predicts 12.
    auto started = [] {
        TurnPattern pattern;
        pattern.SetPattern(1, 1);
        std::int32_t side = 0;
        std::int32_t step = 0;
        pattern.GetNextTurn(10, 1, side, step);
        EXPECT_EQ(pattern.GetNextTrack(), 12);
        return pattern;
    };
    {
        SCOPED_TRACE("the predicted turn");
        TurnPattern pattern = started();
        pattern.ConfirmTurn(2, 2);
        EXPECT_EQ(pattern.GetDirection(), 2);
        EXPECT_EQ(pattern.GetNextTrack(), 12);
    }
    {
        SCOPED_TRACE("the other side before the first turn mirrors the prediction");
        TurnPattern pattern = started();
        pattern.ConfirmTurn(1, 2);
        EXPECT_EQ(pattern.GetDirection(), 1);
        EXPECT_EQ(pattern.GetCurrentTrack(), 10);
        EXPECT_EQ(pattern.GetNextTrack(), 8);
        EXPECT_EQ(pattern.GetTurnCount(), 0);
    }
    {
        SCOPED_TRACE("another step restarts");
        TurnPattern pattern = started();
        pattern.ConfirmTurn(2, 3);
        EXPECT_EQ(pattern.GetCurrentTrack(), UNKNOWN);
        EXPECT_EQ(pattern.GetDirection(), 2);
    }
    {
        SCOPED_TRACE("the other side after a turn restarts");
        TurnPattern pattern;
        pattern.SetPattern(3, 2);
        Drive(pattern, 0, {{0, 2, 3, -3}, {-3, 2, 2, -5}});
        pattern.ConfirmTurn(1, 2);
        EXPECT_EQ(pattern.GetCurrentTrack(), UNKNOWN);
        EXPECT_EQ(pattern.GetTurnCount(), 0);
    }
}

TEST(TurnPattern, AStraightOnConfirmationIsKeptUntilTheSideWouldChange)
{
    TurnPattern pattern;
    pattern.SetPattern(1, 0);
    Drive(pattern, 0, {{0, 2, 1, -1}});
    // The operator drives straight on: side 0.
    pattern.ConfirmTurn(0, 1);
    EXPECT_EQ(pattern.GetDirection(), 0);
    // Arriving where the mirrored prediction pointed would change the side:
    // the pattern starts again from there.
    std::int32_t side = -1;
    std::int32_t step = -1;
    pattern.GetNextTurn(pattern.GetNextTrack(), 0, side, step);
    EXPECT_EQ(side, 2);
    EXPECT_EQ(step, 1);
    EXPECT_EQ(pattern.GetTurnCount(), 0);
}

TEST(TurnPattern, TracksAtTheEndsOfTheRangeDoNotWrap)
{
    TurnPattern pattern;
    pattern.SetPattern(1, 2147483646);
    // A step of 2147483647 from track -5 on side 2 lies below the range.
    std::int32_t side = 0;
    std::int32_t step = 0;
    pattern.GetNextTurn(-5, 0, side, step);
    EXPECT_EQ(step, 2147483647);
    EXPECT_EQ(pattern.GetNextTrack(), UNKNOWN);
    // The largest skip count has no step in range either.
    pattern.SetPattern(1, 2147483647);
    EXPECT_EQ(pattern.GetStep(), UNKNOWN);
}

} // namespace
