#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "OSWrapper/MsgQ.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTButtonEventManager.hpp"
#include "PlatformVT/VTHold.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTCanFixture.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kVtAddress = 38;
constexpr std::uint8_t kWorkingSetAddress = 0x80;
constexpr std::uint16_t kMask = 0x5678;

// Activation messages as ISO 11783-6 lays them out: function, code, object
// id, parent id (little-endian), key code, reserved 0xFF.
Bytes Activation(std::uint8_t function, std::uint8_t code, std::uint16_t id, std::uint8_t key)
{
    return {function, code, std::uint8_t(id & 0xFF), std::uint8_t(id >> 8), kMask & 0xFF, kMask >> 8, key, 0xFF};
}
Bytes ButtonMessage(std::uint8_t code, std::uint16_t id, std::uint8_t key) { return Activation(0x01, code, id, key); }
Bytes Pointing(std::uint16_t x, std::uint16_t y)
{
    return {0x02, std::uint8_t(x & 0xFF), std::uint8_t(x >> 8), std::uint8_t(y & 0xFF), std::uint8_t(y >> 8),
            0xFF, 0xFF, 0xFF};
}

// The terminal's nodes, a scripted working set at 0x80 on the implement bus,
// the timer service on the stepped clock and the manager on a thread of its
// own. The working set's handle is the pool address of its records.
class ButtonEventManagerTest : public VTCanFixture {
protected:
    void SetUp() override
    {
        VTCanFixture::SetUp();
        Settings(kVTCanSettings);
        ASSERT_EQ(TimerServiceInit(), 0u);
        timerService = true;
        Init();
        StartWorkingSet(kWorkingSetAddress);
        ws->SetTerminal(kVtAddress);
        const std::uint8_t handle = ISOFindNodeByAddress(kWorkingSetAddress, 1, 0);
        ASSERT_NE(handle, ISO_NO_NODE);
        pool = handle;
        ws->TakeResponses();
    }
    void TearDown() override
    {
        if (manager.joinable()) {
            BEM_Terminate();
            manager.join();
        }
        if (timerService)
            TimerServiceExit();
        VTCanFixture::TearDown();
    }

    void StartManager()
    {
        manager = std::thread(&BEM_Task, nullptr);
        // The first command that is taken shows the queue ready; it changes
        // nothing visible (the back list is empty already).
        ASSERT_TRUE(testsupport::WaitFor([] { return BEM_BeginRegions(); }));
    }

    BEMRegion Region(std::uint32_t type, std::uint16_t id, std::int32_t x, std::int32_t y, std::int32_t w,
                     std::int32_t h) const
    {
        BEMRegion r{};
        r.objectType = type;
        r.poolAddress = pool;
        r.objectId = id;
        r.parentId = kMask;
        r.x = x;
        r.y = y;
        r.width = w;
        r.height = h;
        return r;
    }
    BEMRegion Button(std::uint16_t id, std::uint8_t key, std::int32_t x, std::int32_t y) const
    {
        BEMRegion r = Region(6, id, x, y, 100, 50);
        r.keyCode = key;
        return r;
    }

    // One render's list of touchable objects, as the screen manager posts it.
    void Render(const std::vector<BEMRegion>& regions)
    {
        ASSERT_TRUE(BEM_BeginRegions());
        for (const BEMRegion& r : regions)
            ASSERT_TRUE(BEM_AddRegion(r));
        ASSERT_TRUE(BEM_EndRegions());
    }

    // Moves what both stacks have to send and receive along until the working
    // set holds at least n messages from the terminal.
    bool WaitForMessages(std::size_t n)
    {
        return testsupport::WaitFor([&] {
            Pump();
            for (Bytes& b : ws->TakeResponses())
                got.push_back(std::move(b));
            return got.size() >= n;
        });
    }
    void Pump()
    {
        ISOTheStack().WaitForPasses(2);
        CANControllerSettle();
        ws->Stack().WaitForPasses(2);
        CANControllerSettle(kWorkingSetController);
    }
    // A touch of the empty corner: a Pointing Event to the last pool pressed,
    // after everything posted before it.
    void Sentinel() { ASSERT_TRUE(BEM_TouchDown(kEmptyX, kEmptyY)); }
    // Everything the working set got, once the sentinel's event has come.
    std::vector<Bytes> UpToSentinel(std::size_t expected)
    {
        EXPECT_TRUE(WaitForMessages(expected));
        Pump();
        for (Bytes& b : ws->TakeResponses())
            got.push_back(std::move(b));
        return std::exchange(got, {});
    }

    static constexpr std::int32_t kEmptyX = 700;
    static constexpr std::int32_t kEmptyY = 470;

    std::uint16_t pool = 0;
    std::thread manager;
    bool timerService = false;
    std::vector<Bytes> got;
};

TEST_F(ButtonEventManagerTest, AHeldButtonRepeatsTheStillHeldCodeEvery200MsOnTheSteppedClock)
{
    StartManager();
    Render({Button(0x1234, 7, 10, 10)});
    ASSERT_TRUE(BEM_TouchDown(20, 20));
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(got[0], ButtonMessage(1, 0x1234, 7)) << "the press goes out at once";
    for (std::size_t k = 1; k <= 5; ++k) {
        clock.Advance(BEM_HELD_PERIOD_MS);
        ASSERT_TRUE(WaitForMessages(k + 1)) << "still held after " << k * 200 << " ms";
    }
    clock.Advance(100);  // 1.1 s held
    ASSERT_TRUE(BEM_TouchUp(20, 20));
    Sentinel();
    std::vector<Bytes> expected = {ButtonMessage(1, 0x1234, 7)};
    for (int k = 0; k < 5; ++k)
        expected.push_back(ButtonMessage(2, 0x1234, 7));
    expected.push_back(ButtonMessage(0, 0x1234, 7));
    expected.push_back(Pointing(kEmptyX, kEmptyY));
    EXPECT_EQ(UpToSentinel(expected.size()), expected);
}

// The screen presses and releases buttons under the terminal's message lock
// while the manager, on its own thread, marks the press held once the
// still-held code went out: the mark is made under that lock too, so the
// screen reads it whole and its release ends it.
TEST_F(ButtonEventManagerTest, TheScreensPressIsMarkedHeldByTheManagerAndEndedByTheScreensRelease)
{
    VT& vt = TheVT();
    const auto onScreen = [&](auto step) {
        VTHold messages(vt.MessageLock());
        return step();
    };
    const auto state = [] { return VTButton::GetActivationState(); };
    onScreen([&] {
        VTButton::SetPressedButton(VTPoolObjRef::kNone, VTPoolObjRef::kNone);
        VTButton::SetPressedButton(0x1234, pool);
        return 0;
    });
    StartManager();
    Render({Button(0x1234, 7, 10, 10)});
    ASSERT_TRUE(BEM_TouchDown(20, 20));
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(onScreen(state), std::uint32_t{VT_BUTTON_RELEASED}) << "pressed, not yet held";
    clock.Advance(BEM_HELD_PERIOD_MS);
    ASSERT_TRUE(WaitForMessages(2));
    // A mark the screen's lock kept back is made on the manager's next run,
    // which any command brings.
    EXPECT_TRUE(testsupport::WaitFor([&] { return onScreen(state) == VT_BUTTON_HELD || !BEM_BeginRegions(); }));
    EXPECT_EQ(onScreen(state), std::uint32_t{VT_BUTTON_HELD});
    onScreen([] {
        VTButton::SetPressedButton(VTPoolObjRef::kNone, VTPoolObjRef::kNone);
        return 0;
    });
    EXPECT_EQ(onScreen(state), std::uint32_t{VT_BUTTON_RELEASED});
    EXPECT_FALSE(onScreen([] { return VTButton::IsButtonPressed(); }));
    ASSERT_TRUE(BEM_TouchUp(20, 20));
    Sentinel();
    EXPECT_EQ(UpToSentinel(4), (std::vector<Bytes>{ButtonMessage(1, 0x1234, 7), ButtonMessage(2, 0x1234, 7),
                                                   ButtonMessage(0, 0x1234, 7), Pointing(kEmptyX, kEmptyY)}));
}

TEST_F(ButtonEventManagerTest, ALatchableButtonAlternatesOnItsPressesAndSaysNothingOnRelease)
{
    StartManager();
    BEMRegion latch = Button(0x0101, 3, 10, 10);
    latch.latchable = 1;
    Render({latch});
    for (int press = 0; press < 3; ++press) {
        ASSERT_TRUE(BEM_TouchDown(15, 15));
        ASSERT_TRUE(BEM_TouchUp(15, 15));
    }
    // Enter on the focused record, as a render lists it after the three
    // touches: latched.
    latch.latchState = 1;
    ASSERT_TRUE(BEM_SetFocusedRegion(latch));
    ASSERT_TRUE(BEM_PressFocused());
    ASSERT_TRUE(BEM_ReleaseKey());
    clock.Advance(1000);  // no still-held code for a latchable button
    Sentinel();
    EXPECT_EQ(UpToSentinel(5), (std::vector<Bytes>{ButtonMessage(1, 0x0101, 3), ButtonMessage(0, 0x0101, 3),
                                                   ButtonMessage(1, 0x0101, 3), ButtonMessage(0, 0x0101, 3),
                                                   Pointing(kEmptyX, kEmptyY)}));
}

TEST_F(ButtonEventManagerTest, TouchesReportPressesAndPointingEventsByWhatIsHit)
{
    StartManager();
    BEMRegion key = Region(5, 0x0A0A, 640, 0, 80, 80);
    key.keyCode = 9;
    key.softKeyLetter = 'A';
    BEMRegion under = Button(0x0201, 1, 100, 100);
    BEMRegion over = Button(0x0202, 2, 150, 120);  // added last: on top where they overlap
    Render({key, under, over});

    ASSERT_TRUE(BEM_TouchDown(kEmptyX, kEmptyY));  // nothing pressed yet: no pool to tell
    ASSERT_TRUE(BEM_TouchDown(160, 130));
    ASSERT_TRUE(BEM_TouchUp(160, 130));
    ASSERT_TRUE(BEM_TouchDown(0x123, 0x1A));  // empty screen
    ASSERT_TRUE(BEM_TouchUp(0x123, 0x1A));
    ASSERT_TRUE(BEM_TouchDown(660, 40));  // the soft key
    ASSERT_TRUE(BEM_TouchUp(660, 40));
    Sentinel();
    EXPECT_EQ(UpToSentinel(7), (std::vector<Bytes>{
                                   ButtonMessage(1, 0x0202, 2),
                                   ButtonMessage(0, 0x0202, 2),
                                   Pointing(0x123, 0x1A),  // empty screen: to the pool last pressed
                                   Activation(0x00, 1, 0x0A0A, 9),
                                   Pointing(660, 40),
                                   Activation(0x00, 0, 0x0A0A, 9),
                                   Pointing(kEmptyX, kEmptyY),
                               }));
}

// The keyboard or the number pad opens over the page: until the next render
// lists what they show, a touch where the page's soft key was is no press of
// it, only a pointing event (which the terminal's own input takes).
TEST_F(ButtonEventManagerTest, AfterTheRegionsAreForgottenATouchPressesNothingBeneath)
{
    StartManager();
    BEMRegion key = Region(5, 0x0A0A, 720, 0, 80, 80);
    key.keyCode = 9;
    key.softKeyLetter = 'A';
    Render({key});
    ASSERT_TRUE(BEM_TouchDown(760, 40));
    ASSERT_TRUE(BEM_TouchUp(760, 40));
    Render({});  // what the keyboard's opening does before any render
    ASSERT_TRUE(BEM_TouchDown(760, 40));
    ASSERT_TRUE(BEM_TouchUp(760, 40));
    Sentinel();
    EXPECT_EQ(UpToSentinel(5), (std::vector<Bytes>{
                                   Activation(0x00, 1, 0x0A0A, 9),
                                   Pointing(760, 40),
                                   Activation(0x00, 0, 0x0A0A, 9),
                                   Pointing(760, 40),
                                   Pointing(kEmptyX, kEmptyY),
                               }));
}

TEST_F(ButtonEventManagerTest, PressesOfPoolsNotOnTheBusSendNothing)
{
    StartManager();
    BEMRegion internal = Button(0x0300, 4, 10, 10);
    internal.poolAddress = 300;
    Render({internal});
    ASSERT_TRUE(BEM_TouchDown(20, 20));
    ASSERT_TRUE(BEM_TouchUp(20, 20));
    ASSERT_TRUE(BEM_TouchDown(kEmptyX, kEmptyY));
    // A press of the working set's own button afterwards is the first thing it hears.
    Render({internal, Button(0x0301, 5, 200, 200)});
    ASSERT_TRUE(BEM_TouchDown(210, 210));
    Sentinel();
    EXPECT_EQ(UpToSentinel(3), (std::vector<Bytes>{ButtonMessage(1, 0x0301, 5), ButtonMessage(0, 0x0301, 5),
                                                   Pointing(kEmptyX, kEmptyY)}));
}

TEST_F(ButtonEventManagerTest, ReleasingOutsideEndsAStandardPressWithCode0AndAMakersPressSilently)
{
    StartManager();
    BEMRegion standard = Button(0x0401, 1, 10, 10);
    BEMRegion maker = Button(0x0402, 2, 200, 10);
    maker.proprietaryPool = 1;
    Render({standard, maker});
    ASSERT_TRUE(BEM_TouchDown(20, 20));
    ASSERT_TRUE(BEM_TouchUp(400, 300));  // outside: still released
    ASSERT_TRUE(BEM_TouchDown(210, 20));
    ASSERT_TRUE(BEM_TouchUp(400, 300));  // outside: ended without a word
    ASSERT_TRUE(BEM_TouchDown(210, 20));
    ASSERT_TRUE(BEM_TouchUp(299, 59));  // inside: released
    Sentinel();
    EXPECT_EQ(UpToSentinel(6), (std::vector<Bytes>{ButtonMessage(1, 0x0401, 1), ButtonMessage(0, 0x0401, 1),
                                                   ButtonMessage(1, 0x0402, 2), ButtonMessage(1, 0x0402, 2),
                                                   ButtonMessage(0, 0x0402, 2), Pointing(kEmptyX, kEmptyY)}));
}

TEST_F(ButtonEventManagerTest, ARenderThatNoLongerListsThePressedObjectEndsThePress)
{
    StartManager();
    BEMRegion standard = Button(0x0501, 1, 10, 10);
    BEMRegion maker = Button(0x0502, 2, 200, 10);
    maker.proprietaryPool = 1;
    Render({standard, maker});
    ASSERT_TRUE(BEM_TouchDown(20, 20));
    Render({standard, maker});  // still listed: the press stands
    Render({maker});
    ASSERT_TRUE(WaitForMessages(2));
    clock.Advance(400);  // the press ended with the render: no still-held code
    ASSERT_TRUE(BEM_TouchDown(210, 20));
    Render({standard});
    ASSERT_TRUE(BEM_ReleaseKey());  // would release the maker's button were it still pressed
    Sentinel();
    EXPECT_EQ(UpToSentinel(4), (std::vector<Bytes>{ButtonMessage(1, 0x0501, 1), ButtonMessage(0, 0x0501, 1),
                                                   ButtonMessage(1, 0x0502, 2), Pointing(kEmptyX, kEmptyY)}));
}

TEST_F(ButtonEventManagerTest, WhatTakesTheInputOverFirstEndsAPressInProgress)
{
    StartManager();
    BEMRegion held = Button(0x0601, 1, 10, 10);
    BEMRegion other = Button(0x0602, 2, 200, 10);
    BEMRegion key = Region(5, 0x0603, 640, 80, 80, 80);
    key.keyCode = 3;
    key.softKeyLetter = 'B';
    Render({held, other, key});
    ASSERT_TRUE(BEM_SetFocusedRegion(other));

    struct Case {
        const char* what;
        std::function<bool()> post;
        std::vector<Bytes> after;  // what the working set hears once the held button is released
    };
    const std::vector<Case> cases = {
        {"release of the held button", [] { return BEM_ReleaseHeldButton(); }, {}},
        {"second touch", [] { return BEM_TouchDown(210, 20); },
         {ButtonMessage(1, 0x0602, 2), ButtonMessage(0, 0x0602, 2)}},
        {"enter", [] { return BEM_PressFocused(); }, {ButtonMessage(1, 0x0602, 2), ButtonMessage(0, 0x0602, 2)}},
        {"soft key", [] { return BEM_PressSoftKey('B'); },
         {Activation(0x00, 1, 0x0603, 3), Activation(0x00, 0, 0x0603, 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(BEM_TouchDown(20, 20));
        ASSERT_TRUE(c.post());
        ASSERT_TRUE(BEM_ReleaseHeldButton());  // ends the second press, if any
        Sentinel();
        std::vector<Bytes> expected = {ButtonMessage(1, 0x0601, 1), ButtonMessage(0, 0x0601, 1)};
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        expected.push_back(Pointing(kEmptyX, kEmptyY));
        EXPECT_EQ(UpToSentinel(expected.size()), expected);
    }
}

TEST_F(ButtonEventManagerTest, TheThousandAndTwentyFourthRecordOfARenderCannotBePressed)
{
    StartManager();
    std::vector<BEMRegion> regions;
    for (std::uint32_t i = 0; i < BEM_MAX_REGIONS; ++i)
        regions.push_back(Region(6, std::uint16_t(0x1000 + i), std::int32_t(i % 32) * 10,
                                 std::int32_t(i / 32) * 10, 10, 10));
    Render(regions);
    ASSERT_TRUE(BEM_TouchDown(315, 315));  // the last: not listed, so a Pointing Event only
    ASSERT_TRUE(BEM_TouchDown(305, 315));  // the one before: pressed
    ASSERT_TRUE(BEM_TouchDown(315, 315));
    Sentinel();
    EXPECT_EQ(UpToSentinel(4), (std::vector<Bytes>{ButtonMessage(1, 0x13FE, 0), ButtonMessage(0, 0x13FE, 0),
                                                   Pointing(315, 315), Pointing(kEmptyX, kEmptyY)}));
}

TEST_F(ButtonEventManagerTest, TerminateWhileHeldSendsNoReleaseAndPostsAnswerFalseOutsideTheManagersLife)
{
    EXPECT_FALSE(BEM_PressFocused()) << "before the start";
    EXPECT_FALSE(BEM_Terminate()) << "no queue yet";
    StartManager();
    Render({Button(0x0701, 6, 10, 10)});
    ASSERT_TRUE(BEM_TouchDown(20, 20));
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_TRUE(BEM_Terminate());
    EXPECT_EQ(MsgQFindByName("qBEM"), MSGQ_NULL_ID) << "the queue is gone when terminate returns";
    manager.join();
    clock.Advance(400);
    Pump();
    Pump();
    for (Bytes& b : ws->TakeResponses())
        got.push_back(std::move(b));
    EXPECT_EQ(got, (std::vector<Bytes>{ButtonMessage(1, 0x0701, 6)})) << "no still-held code, no release";
    EXPECT_FALSE(BEM_TouchUp(20, 20)) << "after the end";
    EXPECT_FALSE(BEM_Terminate());
}

TEST_F(ButtonEventManagerTest, AnUnknownCommandIsRefusedAndTheManagerGoesOn)
{
    StartManager();
    BEMRegion bad{};
    bad.command = 11;
    EXPECT_TRUE(BEM_PostCommand(bad));
    Render({Button(0x0801, 1, 10, 10)});
    ASSERT_TRUE(BEM_TouchDown(20, 20));
    Sentinel();
    EXPECT_EQ(UpToSentinel(3), (std::vector<Bytes>{ButtonMessage(1, 0x0801, 1), ButtonMessage(0, 0x0801, 1),
                                                   Pointing(kEmptyX, kEmptyY)}));
    EXPECT_NE(quiet.Text().find("VT: WARNING - Invalid Button Event Manager Command.\n"), std::string::npos);
}

}  // namespace
