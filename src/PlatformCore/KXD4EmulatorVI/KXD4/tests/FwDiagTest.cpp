/*
 * Each test feeds alarm codes through AlarmRaise and then checks the effects: the class and age
 * pairs kept in the EEPROM image, the pop-up and warning queues in Diag(), the message centre
 * list, and the records posted in gCmdBuf. A raised code first refreshes or enters its class in
 * the list, and a pop-up or warning may then wait in its queue until AlarmShowNext or WarnShowNext
 * posts it. A new power-up is imitated by clearing Diag().runFlags, since ageing takes effect once
 * per power-up.
 */
#include "ControllerFixture.hpp"

#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwDiag.hpp"
#include "KXD4/IO_NRV.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Bytes = std::vector<std::uint8_t>;

class DiagTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        DiagResetAll();
        CmdLocalReset();
    }
    static Bytes List()
    {
        return Bytes(eeImage.begin() + EE_DIAG_LIST, eeImage.begin() + EE_DIAG_LIST + 2 * kDiagEntries);
    }
    // Returns 0 for a class that is not listed, so tests read 0 as "absent".
    static std::uint8_t AgeOf(std::uint8_t diagClass)
    {
        for (unsigned slot = 0; slot < kDiagEntries; ++slot)
            if (eeImage[EE_DIAG_LIST + 2 * slot] == diagClass)
                return eeImage[EE_DIAG_LIST + 2 * slot + 1];
        return 0;
    }
    static void Ticks(unsigned count)
    {
        for (unsigned i = 0; i < count; ++i)
            DiagTick();
    }
    // A power-up on which the machine moves.
    static void MovingPowerUp()
    {
        Diag().runFlags = 0;
        // 1609 is the lowest speed the tests count as moving; 1608 leaves the ages alone.
        CanIn().groundSpeed = 1609;
        DiagListAge();
    }
    static std::vector<std::uint8_t> QueuedPopups()
    {
        std::vector<std::uint8_t> out;
        // Walks the 12-slot ring on a copy of the read index, so looking at the queue does not
        // consume it.
        for (std::uint8_t at = Diag().popupRead; at != Diag().popupWrite; at = (at + 1) % 12)
            out.push_back(Diag().popupQueue[at]);
        return out;
    }
    // The records of the list posted last, up to its end.
    static std::vector<Bytes> PostedRecords()
    {
        std::vector<Bytes> out;
        // A record is a source byte, a length byte and that many payload bytes, hence the step of
        // length + 2; a zero source byte ends the list.
        for (const std::uint8_t* at = gCmdBuf; at[0] != 0; at += at[1] + 2)
            out.emplace_back(at, at + at[1] + 2);
        return out;
    }
};

TEST_F(DiagTest, ACodeIsHeldForTenTicksAndItsPopupShowsOnceUntilCleared)
{
    AlarmRaise(208, 0, 0);
    AlarmRaise(208, 0, 0);
    EXPECT_EQ(QueuedPopups(), (std::vector<std::uint8_t>{220}));
    EXPECT_EQ(AgeOf(40), 1);
    MovingPowerUp();
    EXPECT_EQ(AgeOf(40), 3);

    Ticks(9);
    AlarmRaise(208, 0, 0);
    EXPECT_EQ(AgeOf(40), 3) << "still held";
    // Eleven ticks after the accepted raise. Had the ignored raise at tick 9 restarted the hold,
    // only two ticks would have passed and the age would stay 3.
    Ticks(2);
    AlarmRaise(208, 0, 0);
    EXPECT_EQ(AgeOf(40), 1);
    EXPECT_EQ(QueuedPopups(), (std::vector<std::uint8_t>{220})) << "class 40 is still shown";

    // Entered in the message centre, the pop-up may be raised again.
    McAlarmInsert(kOwnSource, 220, 4);
    McAlarmRemove(0);
    // The raise that reset the age to 1 began a new hold, which has to run out first.
    Ticks(10);
    AlarmRaise(208, 0, 0);
    EXPECT_EQ(QueuedPopups(), (std::vector<std::uint8_t>{220, 220}));
}

TEST_F(DiagTest, AFullListLosesItsOldestEntrySearchingFromTheStartIndex)
{
    // Ages 255, 1, 127, 255, 3, 7, 1, 15 in slots 0-7.
    const std::uint8_t classes[8] = {20, 21, 30, 31, 33, 41, 44, 45};
    const std::uint8_t ages[8] = {255, 1, 127, 255, 3, 7, 1, 15};
    for (unsigned slot = 0; slot < 8; ++slot) {
        eeImage[EE_DIAG_LIST + 2 * slot] = classes[slot];
        eeImage[EE_DIAG_LIST + 2 * slot + 1] = ages[slot];
    }
    // Two trailing ones: the search starts at slot 2 and meets slot 3 first.
    eeImage[EE_DIAG_START] = 0x03;
    AlarmRaise(208, 0, 0);
    EXPECT_EQ(eeImage[EE_DIAG_LIST + 6], 40);
    EXPECT_EQ(eeImage[EE_DIAG_LIST + 7], 1);
    EXPECT_EQ(eeImage[EE_DIAG_LIST + 0], 20);
    // Advanced once a power-up.
    EXPECT_EQ(eeImage[EE_DIAG_START], 0x07);
    // Class 41 sits in slot 5 with age 7, so its age is reset in place and no other entry is
    // evicted.
    AlarmRaise(209, 0, 0);
    EXPECT_EQ(eeImage[EE_DIAG_START], 0x07);
    EXPECT_EQ(AgeOf(41), 1) << "class 41 was in the list";
    EXPECT_EQ(eeImage[EE_DIAG_LIST + 0], 20);

    // An empty list fills from the start index; from 255 the index wraps to 0.
    DiagResetAll();
    std::fill(eeImage.begin() + EE_DIAG_LIST, eeImage.begin() + EE_DIAG_LIST + 16, 0);
    // One trailing one means slot 1, whose class byte is at offset 2.
    eeImage[EE_DIAG_START] = 0x01;
    AlarmRaise(212, 0, 0);
    EXPECT_EQ(eeImage[EE_DIAG_LIST + 2], 44);
    DiagResetAll();
    // Eight trailing ones would point past slot 7, so both the stored index and the slot used
    // return to 0.
    eeImage[EE_DIAG_START] = 0xFF;
    AlarmRaise(213, 0, 0);
    EXPECT_EQ(eeImage[EE_DIAG_START], 0);
    EXPECT_EQ(eeImage[EE_DIAG_LIST + 0], 45);
}

TEST_F(DiagTest, AnEntryNotSeenForEightMovingPowerUpsIsRemovedAtTheNext)
{
    AlarmRaise(215, 0, 0);
    ASSERT_EQ(AgeOf(50), 1);
    // Standing still does not age the list.
    Diag().runFlags = 0;
    CanIn().groundSpeed = 1608;
    DiagListAge();
    EXPECT_EQ(AgeOf(50), 1);
    // Each moving power-up shifts a one into the age: 1, 3, 7, 15, 31, 63, 127, 255. The eighth
    // finds no zero bit left and clears the entry.
    for (int powerUp = 0; powerUp < 7; ++powerUp)
        MovingPowerUp();
    EXPECT_EQ(AgeOf(50), 255);
    // Only once a power-up.
    DiagListAge();
    EXPECT_EQ(AgeOf(50), 255);
    MovingPowerUp();
    EXPECT_EQ(List(), Bytes(16, 0));
}

TEST_F(DiagTest, PopupsGiveWayToHigherRankedMessageCentreAlarmsAndSomeClassesShowNothing)
{
    McAlarmInsert(0x90, 9, 6);
    // Pop-up 220 has rank 4, below the rank 6 already present, so it goes straight into the
    // message centre list instead of the queue.
    AlarmRaise(208, 0, 0);
    EXPECT_TRUE(QueuedPopups().empty());
    ASSERT_EQ(Rings().mcCount, 2u);
    EXPECT_EQ(Rings().mcAlarms[1].code, 220);
    EXPECT_EQ(Rings().mcAlarms[1].source, kOwnSource);
    // A rank-7 pop-up outranks the rank-6 entry.
    AlarmRaise(231, 0, 0);
    EXPECT_EQ(QueuedPopups(), (std::vector<std::uint8_t>{231}));

    // These codes are still recorded in the list, but queue neither a pop-up nor a warning.
    for (std::uint8_t code : {225, 228, 229}) {
        AlarmRaise(code, 0, 0);
        EXPECT_NE(AgeOf(DiagClassOf(code)), 0) << int(code);
    }
    EXPECT_EQ(QueuedPopups(), (std::vector<std::uint8_t>{231}));
    EXPECT_EQ(Diag().warnRead, Diag().warnWrite);
}

TEST_F(DiagTest, APopupIsPostedWithItsRankAndSoundAndAWarningOnce)
{
    AlarmRaise(208, 0, 0);
    AlarmShowNext();
    auto records = PostedRecords();
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0], (Bytes{kOwnSource, 4, 0x10, 7, 220, 4}));
    EXPECT_EQ(records[1], (Bytes{kOwnSource, 2, 0x01, 1}));
    EXPECT_EQ(records.back(), (Bytes{kOwnSource, 2, 0x10, 0}));
    EXPECT_EQ(CmdLocalPeek(), gCmdBuf);

    // Code 24 is warning 10; raised twice it is queued once.
    CmdLocalReset();
    AlarmRaise(24, 0, 0);
    // Lets the hold expire, so that the single queue entry is due to the queue's own duplicate
    // check and not to the hold.
    Ticks(10);
    AlarmRaise(24, 0, 0);
    WarnShowNext();
    records = PostedRecords();
    ASSERT_GE(records.size(), 3u);
    EXPECT_EQ(records[0], (Bytes{kOwnSource, 3, 0x10, 6, 10}));
    EXPECT_EQ(records[1], (Bytes{kOwnSource, 2, 0x01, 2}));
    // One WarnShowNext empties the queue, which shows that the second raise added nothing.
    EXPECT_EQ(Diag().warnRead, Diag().warnWrite);
}

} // namespace
