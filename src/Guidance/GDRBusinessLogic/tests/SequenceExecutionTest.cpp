// Running the headland sequences on the business logic task while the
// automation is active: when each function triggers, how the three slots
// take the transitions, what cancels a sequence, and the records the
// tractor and the pages receive.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HeadlandFixture.hpp"

namespace {

using namespace gdrbltest;
using Strings = std::vector<std::string>;

class SequenceExecutionTest : public HeadlandFixture {
protected:
    void SetUp() override
    {
        HeadlandFixture::SetUp();
        before2000 = setupRoot->Store("before", {Facility(-2000.0)});
        after5000 = setupRoot->Store("after", {Facility(5000.0)});
        before5000 = setupRoot->Store("well before", {Facility(-5000.0)});
        threeAtZero = setupRoot->Store("three", {Facility(0.0, 5132), Facility(0.0, 5133), Facility(0.0, 5134)});
        twoApart = setupRoot->Store("two", {Facility(0.0, 5132), Facility(20000.0, 5133)});
        exitSequence = setupRoot->Store("exit", {Facility(0.0, 5135)});
        passableSequence = setupRoot->Store("passable", {Facility(0.0, 5136)});
        GiveRoot();
        ASSERT_EQ(Sequences().GetSequences().size(), 7u);
    }

public:
    BDC_ERID before2000, after5000, before5000, threeAtZero, twoApart, exitSequence, passableSequence;
};

// A sequence starts as its first function triggers.
Strings Starts(std::uint32_t counter)
{
    return {"ui-execute 1", "execute " + std::to_string(counter), "tone event 6"};
}
const Strings kStarts = {"ui-execute 1", "execute", "tone event 6"};

Strings operator+(Strings a, const Strings& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(SequenceExecutionTest, EachFunctionRunsAtItsTriggerPointAndALateOneCancels)
{
    ASSERT_NO_FATAL_FAILURE(Activate());
    struct Step {
        TransitionReport headland;
        Strings events;
    };
    struct Case {
        const char* name;
        BDC_ERID SequenceExecutionTest::*sequence;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"-2000 with the entry 1500 ahead runs 500 late",
         &SequenceExecutionTest::before2000,
         {{Ahead(HEADLAND_ENTRY, 1500.0), kStarts + Strings{"run 0x2000000"}}}},
        {"-2000 with the entry 6000 ahead waits",
         &SequenceExecutionTest::before2000,
         {{Ahead(HEADLAND_ENTRY, 6000.0), {}}, {Ahead(HEADLAND_ENTRY, 2500.0), {}}}},
        {"+5000 with the entry passed 9000 ago is 4000 late",
         &SequenceExecutionTest::after5000,
         {{Ahead(HEADLAND_ENTRY, 1000.0), {}},
          {Passed(HEADLAND_ENTRY, 9000.0), {"error 4/2 exit 0", "ui-execute 0", "execute 0"}}}},
        {"+5000 with the entry passed 6000 ago runs",
         &SequenceExecutionTest::after5000,
         {{Ahead(HEADLAND_ENTRY, 1000.0), {}},
          {Passed(HEADLAND_ENTRY, 4999.0), {}},
          {Passed(HEADLAND_ENTRY, 6000.0), kStarts + Strings{"run 0x2000000"}}}},
        {"-5000 found with the entry passed",
         &SequenceExecutionTest::before5000,
         {{Ahead(HEADLAND_ENTRY, 8000.0), {}},
          {Passed(HEADLAND_ENTRY, 500.0), {"error 4/2 exit 0", "ui-execute 0", "execute 0"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(NewBoundaries());
        Associate(0, this->*c.sequence);
        Events();
        for (const Step& step : c.steps) {
            Drive(At(step.headland));
            EXPECT_EQ(Events(false), step.events);
        }
    }
}

TEST_F(SequenceExecutionTest, ThreeFunctionsAtTheEntryRunTogetherAndTheSequenceEndsTwoSecondsLater)
{
    ASSERT_NO_FATAL_FAILURE(Activate());
    Associate(0, threeAtZero);
    Events();
    Drive(At(Ahead(HEADLAND_ENTRY, 1000.0)));
    EXPECT_TRUE(Events().empty());
    Drive(At(Passed(HEADLAND_ENTRY, 200.0)));
    EXPECT_EQ(Events(), (Starts(1) + Strings{"run 0x2000000/1", "run 0x4000000/1", "run 0x8000000/1"}));
    EXPECT_TRUE(Sequences().IsExecuting());

    Advance(SequenceManager::DONE_MS - 1, 0);
    EXPECT_TRUE(Events().empty());
    Advance(1, 1);
    EXPECT_EQ(Events(), (Strings{"ui-execute 0", "execute 0"}));
    EXPECT_FALSE(Sequences().IsExecuting());
    EXPECT_TRUE(Slot(SequenceManager::SLOT_CURRENT).tagId.IsUndefined());
    EXPECT_EQ(Sequences().GetCommandCounter(), 2);
}

TEST_F(SequenceExecutionTest, TheRecordsToTheTractorAndThePagesByteForByte)
{
    ASSERT_NO_FATAL_FAILURE(Activate());
    // A gear function needs the tractor's authorisation.
    Message(ImageBuilder(MT_MA_VEHICLE_FACILITIES, 36).Put<std::uint32_t>(28, 0x1000000u << 1).Put<std::uint8_t>(32, 1));
    const BDC_ERID gear = setupRoot->Store("gear", {{5149, 0, 0, -1000.0, 3.0, "ratio", 207}});
    GiveRoot();
    Associate(0, gear);
    journal.Take();
    Drive(At(Ahead(HEADLAND_ENTRY, 800.0)));
    const std::vector<Journaled> sent = journal.Take();
    auto find = [&](std::uint32_t kind) {
        for (const Journaled& j : sent)
            if (j.Kind() == kind)
                return j.bytes;
        return Bytes{};
    };
    EXPECT_EQ(find(MT_MA_RUN_FUNCTION), RecordImage(MT_MA_RUN_FUNCTION, 48)
                                            .Put<std::uint8_t>(20, 1)
                                            .Put<std::uint32_t>(24, 0x1000000)
                                            .Put<std::uint32_t>(28, SEQUENCE_NO_VALUE)
                                            .Put(32, 0.0)
                                            .Put<std::uint32_t>(40, 0)
                                            .Put<std::int32_t>(44, 3)
                                            .Get());
    EXPECT_EQ(find(MT_MA_EXECUTE_SEQUENCE), RecordImage(MT_MA_EXECUTE_SEQUENCE, 24).Put<std::uint8_t>(20, 1).Get());
    EXPECT_EQ(find(MT_GUIDANCE_TONE_EVENT_NOTIFY),
              RecordImage(MT_GUIDANCE_TONE_EVENT_NOTIFY, 24).Put<std::uint32_t>(20, 6).Get());
    // The headland entry 800 mm ahead, approached within 10 s at 2 m/s.
    EXPECT_EQ(find(UI_MA_BOUNDARY_DISTANCE_UPDATE), RecordImage(MT_GDR_UI_UPDATE, 48)
                                                        .Put<std::uint32_t>(20, UI_MA_BOUNDARY_DISTANCE_UPDATE)
                                                        .Put<std::int32_t>(24, 0)
                                                        .Put(32, 800.0)
                                                        .Put<std::uint8_t>(40, 1)
                                                        .Get());
    for (const Journaled& j : sent)
        EXPECT_EQ(j.timeout, -1) << "every command waits for room";

    // Driving straight on: the running sequence is cancelled with reason 4.
    Message(ImageBuilder(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, 48)
                .Put<std::uint32_t>(20, UI_MA_TURN_INDICATOR_CONFIRMATION)
                .Put<std::uint32_t>(24, 1)
                .Put<std::uint32_t>(28, 0));
    const std::vector<Journaled> cancelled = journal.Take();
    ASSERT_FALSE(cancelled.empty());
    EXPECT_EQ(cancelled[0].bytes, RecordImage(MT_GDR_UI_UPDATE, 56)
                                      .Put<std::uint32_t>(20, UI_MA_SEQUENCE_ERROR)
                                      .Put(28, SequenceERIDToTag(gear))
                                      .Put<std::uint32_t>(44, 4)
                                      .Put<std::uint32_t>(48, SequenceManager::CANCEL_DRIVE_STRAIGHT_ON)
                                      .Put<std::uint32_t>(52, 0)
                                      .Get());
}

TEST_F(SequenceExecutionTest, TwoNewTransitionsInOneTrackDataScheduleTheNearerFirst)
{
    ASSERT_NO_FATAL_FAILURE(Activate());
    Associate(0, twoApart);
    Associate(2, passableSequence);
    struct Case {
        const char* name;
        double headland, passable;
        BDC_ERID SequenceExecutionTest::*first;
        BDC_ERID SequenceExecutionTest::*second;
        std::uint32_t secondSlot;
    } cases[] = {
        {"headland nearer", 30000.0, 40000.0, &SequenceExecutionTest::twoApart,
         &SequenceExecutionTest::passableSequence, SequenceManager::SLOT_PENDING_PASSABLE},
        // The passable sequence becomes current; the headland one comes with
        // the next track data and, being later, waits as pending.
        {"passable nearer", 40000.0, 30000.0, &SequenceExecutionTest::passableSequence,
         &SequenceExecutionTest::twoApart, SequenceManager::SLOT_PENDING_HEADLAND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(NewBoundaries());
        Drive(At(Ahead(HEADLAND_ENTRY, c.headland), Ahead(PASSABLE_ENTRY, c.passable)));
        EXPECT_EQ(Slot(SequenceManager::SLOT_CURRENT).tagId, this->*c.first);
        EXPECT_TRUE(Slot(c.secondSlot).tagId.IsUndefined());
        Drive(At(Ahead(HEADLAND_ENTRY, c.headland - 100.0), Ahead(PASSABLE_ENTRY, c.passable - 100.0)));
        EXPECT_EQ(Slot(SequenceManager::SLOT_CURRENT).tagId, this->*c.first);
        EXPECT_EQ(Slot(c.secondSlot).tagId, this->*c.second);
        EXPECT_TRUE(Events().empty());
    }
}

TEST_F(SequenceExecutionTest, ANearerPendingPassableSequenceIsSwappedInBeforeAnyFunctionRuns)
{
    ASSERT_NO_FATAL_FAILURE(Activate());
    Associate(0, twoApart);
    Associate(2, passableSequence);
    Drive(At(Ahead(HEADLAND_ENTRY, 8000.0)));
    Drive(At(Ahead(HEADLAND_ENTRY, 7000.0), Ahead(PASSABLE_ENTRY, 3000.0)));
    EXPECT_EQ(Slot(SequenceManager::SLOT_PENDING_PASSABLE).tagId, passableSequence);
    Drive(At(Ahead(HEADLAND_ENTRY, 6000.0), Ahead(PASSABLE_ENTRY, 2000.0)));
    EXPECT_EQ(Slot(SequenceManager::SLOT_CURRENT).tagId, passableSequence);
    EXPECT_EQ(Slot(SequenceManager::SLOT_PENDING_HEADLAND).tagId, twoApart);
    EXPECT_TRUE(Slot(SequenceManager::SLOT_PENDING_PASSABLE).tagId.IsUndefined());
    EXPECT_NE(testsupport::HistoryText(SequenceManagerLog()).find("Swap: Moved passable to current and headland to pending"),
              std::string::npos);
    Events();
    // The passable sequence runs at its own entry.
    Drive(At(Ahead(HEADLAND_ENTRY, 4000.0), Passed(PASSABLE_ENTRY, 10.0, 64)));
    EXPECT_EQ(Events(), (Starts(1) + Strings{"run 0x20000000/1"}));
}

TEST_F(SequenceExecutionTest, ANewTransitionWithItsSlotsTakenCancelsTheCurrentAndPromotesThePending)
{
    ASSERT_NO_FATAL_FAILURE(Activate());
    // Both sequences' first functions lie 20 m after their entries: still
    // waiting when the next transitions come.
    Associate(0, twoApart, 20000.0);
    Associate(1, exitSequence);
    Associate(2, passableSequence, 20000.0);
    Drive(At(Ahead(HEADLAND_ENTRY, 30000.0), Ahead(PASSABLE_ENTRY, 1000.0)));
    Drive(At(Ahead(HEADLAND_ENTRY, 29000.0), Passed(PASSABLE_ENTRY, 100.0, 64, 50000.0)));
    EXPECT_EQ(Slot(SequenceManager::SLOT_CURRENT).tagId, passableSequence);
    EXPECT_EQ(Slot(SequenceManager::SLOT_PENDING_HEADLAND).tagId, twoApart);
    Events();
    // The headland entry passed and its exit ahead: a third transition.
    Drive(At(Passed(HEADLAND_ENTRY, 50.0, HEADLAND_EXIT, 30000.0), Passed(PASSABLE_ENTRY, 1100.0, 64, 49000.0)));
    EXPECT_EQ(Events(), (Strings{"error 4/1 exit 0", "ui-execute 0", "execute 0"}));
    EXPECT_EQ(Slot(SequenceManager::SLOT_CURRENT).tagId, twoApart);
    EXPECT_EQ(Slot(SequenceManager::SLOT_PENDING_HEADLAND).tagId, exitSequence);
    EXPECT_NE(testsupport::HistoryText(SequenceManagerLog())
                  .find("Detected too many boundary transitions w/out associated sequences completing first"),
              std::string::npos);
}

TEST_F(SequenceExecutionTest, TheVehiclesExitCodesCancelOrSkip)
{
    ASSERT_NO_FATAL_FAILURE(Activate());
    Associate(0, twoApart);
    Drive(At(Ahead(HEADLAND_ENTRY, 500.0)));
    Drive(At(Passed(HEADLAND_ENTRY, 100.0)));
    ASSERT_EQ(Events(), (Starts(1) + Strings{"run 0x2000000/1"}));

    // 5 lets the sequence go on, but the tractor takes no command.
    ExitCode(0, 5);
    EXPECT_TRUE(Events().empty());
    Drive(At(Passed(HEADLAND_ENTRY, 20100.0)));
    EXPECT_EQ(Events(), (Strings{"skipped 0x4000000", "item 29 0x4000000"}));
    std::vector<SoundRecorder::Call> skipped;
    for (const SoundRecorder::Call& c : sound.Take())
        if (c.what == "sound 2")
            skipped.push_back(c);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].priority, 12);
    EXPECT_EQ(skipped[0].count, 0);

    // An abort code cancels what runs.
    ExitCode(0, 0);
    ASSERT_NO_FATAL_FAILURE(NewBoundaries());
    Events();
    Drive(At(Ahead(HEADLAND_ENTRY, 500.0)));
    Drive(At(Passed(HEADLAND_ENTRY, 100.0)));
    ASSERT_TRUE(Sequences().IsExecuting());
    Events();
    ExitCode(0, 16);
    EXPECT_EQ(Events(), (Strings{"error 4/6 exit 16", "ui-execute 0", "execute 0"}));
    EXPECT_FALSE(Sequences().IsExecuting());
}

TEST_F(SequenceExecutionTest, LeavingActiveCancelsButTheSequencesOwnValidityReportDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(Activate());
    Associate(0, twoApart);
    Drive(At(Ahead(HEADLAND_ENTRY, 500.0)));
    Drive(At(Passed(HEADLAND_ENTRY, 100.0)));
    ASSERT_TRUE(Sequences().IsExecuting());
    Events();
    Validity(2);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(Sequences().IsExecuting());
    // New machine settings take the automation from Active to Enabled.
    MachineSettings(7000.0, 70);
    ASSERT_EQ(State(), ENABLED);
    EXPECT_EQ(Events(), (Strings{"error 4/5 exit 0", "ui-execute 0", "execute 0"}));
    EXPECT_EQ(Sequences().GetBoundaryApproach(), 0);
}

TEST_F(SequenceExecutionTest, TheCommandCounterRunsToThirteenAndWaitsForTheDifferentialLock)
{
    ASSERT_NO_FATAL_FAILURE(Activate());
    Associate(0, threeAtZero);
    // The differential lock needs the tractor's authorisation.
    Message(ImageBuilder(MT_MA_VEHICLE_FACILITIES, 36).Put<std::uint32_t>(28, 0x40000u << 1).Put<std::uint8_t>(32, 1));
    auto runOnce = [&] {
        Drive(At(Ahead(HEADLAND_ENTRY, 1000.0)));
        Drive(At(Passed(HEADLAND_ENTRY, 10.0)));
        Advance(SequenceManager::DONE_MS, 1);
    };
    std::vector<std::uint32_t> counters;
    for (int i = 0; i < 14; ++i) {
        runOnce();
        for (const std::string& e : Events())
            if (e.rfind("execute ", 0) == 0 && e != "execute 0")
                counters.push_back(static_cast<std::uint32_t>(std::stoul(e.substr(8))));
    }
    EXPECT_EQ(counters, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1}));
    ASSERT_EQ(Sequences().GetCommandCounter(), 2);

    // The turn starts 1 s after a sequence ran: the lock is asked for with
    // the sequence's number, and the sequence's end leaves the number to the
    // lock's wait.
    Drive(At(Ahead(HEADLAND_ENTRY, 1000.0)));
    Drive(At(Passed(HEADLAND_ENTRY, 10.0)));
    Events();
    Advance(1000, 0);
    TrackData::Fix turning = At(Passed(HEADLAND_ENTRY, 2010.0));
    turning.boundaryTurn = 1;
    Drive(turning);
    EXPECT_EQ(Events(), (Strings{"run 0x40000/2"}));
    EXPECT_TRUE(Sequences().IsDiffLockPending());
    Advance(1000, 1);
    EXPECT_EQ(Events(), (Strings{"ui-execute 0"}));
    EXPECT_EQ(Sequences().GetCommandCounter(), 2);
    Advance(1000, 1);
    EXPECT_EQ(Events(), (Strings{"execute 0"}));
    EXPECT_EQ(Sequences().GetCommandCounter(), 3);
    EXPECT_FALSE(Sequences().IsDiffLockPending());
}

} // namespace
