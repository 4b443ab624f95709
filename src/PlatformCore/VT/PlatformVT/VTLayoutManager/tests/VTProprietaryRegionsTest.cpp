#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MessageLibrary/VTMessage.hpp"
#include "VTGALTestSupport.hpp"
#include "VTLayoutTestSupport.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTPointer.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTScreens/VTScreenManager.hpp"

using namespace vtobjects_test;
using namespace vtlayout_test;
namespace pw = vtpoolwriter;
using Controls = VTProprietaryRegionsKX3;

namespace {

// Both numbers serve as the pool's id and as the source of the messages its working set sends, so
// a placement can be traced back to its sender.
constexpr std::uint16_t kImplement = 40;
constexpr std::uint16_t kOther = 41;
constexpr std::uint16_t kWorkingSet = 1;
// These ids belong to the pool of kImplement, whose masks start at 1000. The other pool has the
// same masks from 2000 on, so 2001 is its tall mask.
constexpr std::uint16_t kTallMask = 1001;  // 160 x 480: the left column's size
constexpr std::uint16_t kShortMask = 1002; // 160 x 400
constexpr std::uint16_t kAlarm = 1005;
// Background of the data mask that is active after SetUp. The paint tests look for this value to
// prove that the panels take their colour from the mask in front.
constexpr std::uint8_t kFrontColour = 12;
using Bytes = std::vector<std::uint8_t>;

// Object ids travel low byte first: 1001 is 0x03E9, so Lo gives 0xE9 and Hi gives 0x03.
std::uint8_t Lo(std::uint16_t v) { return static_cast<std::uint8_t>(v); }
std::uint8_t Hi(std::uint16_t v) { return static_cast<std::uint8_t>(v >> 8); }

// Adds two working sets' pools to the regions and controls of the base fixture, with helpers that
// turn a request, a pool object or a painted screen into values a test can compare.
class ProprietaryRegionsTest : public RegionsTest {
protected:
    void SetUp() override
    {
        RegionsTest::SetUp();
        for (VTObjectPool* pool : {&implement, &other}) {
            const std::uint16_t base = pool == &implement ? 1000 : 2000;
            // A fatal failure here ends SetUp, and the test body is then skipped, so no test runs
            // on a pool that was only half loaded.
            ASSERT_EQ(Load(*pool, {pw::WorkingSet(kWorkingSet).ActiveMask(base),
                                   pw::DataMask(base).Background(kFrontColour),
                                   pw::DataMask(base + 1).Background(3), pw::DataMask(base + 2).Background(4),
                                   pw::AlarmMask(base + 5).Background(9)}),
                      0u);
            // The region tests depend on these two sizes: 480 rows fill the left column but are
            // too high for the box, and 400 rows are still too high for the box.
            Mask(*pool, base + 1)->SetRenderSize(160, 480);
            Mask(*pool, base + 2)->SetRenderSize(160, 400);
            // The pool is entered under its own id, which is the id the object references in the
            // tests carry.
            services.pools[pool->GetPoolIdValue()] = pool;
        }
    }
    static VTDisplayable* Mask(VTObjectPool& pool, std::uint16_t id)
    {
        return dynamic_cast<VTDisplayable*>(pool.GetMaskObject(id));
    }
    // Both stages of 0x65 as the server runs them; the answer's bytes (the
    // first stage's when it answered, else the second's).
    struct Placement {
        std::uint32_t first;
        // Stays 0 when the first stage did not defer, because the second stage is then not run.
        std::uint32_t second = 0;
        Bytes answer;
    };
    // Sends one placement request through both stages. For object 1001 and region 129 the message
    // starts 0x65, 0xE9, 0x03, 0x81; object 0xFFFF asks for the region to be cleared.
    Placement Show(std::uint16_t objectId, std::uint8_t region, std::uint32_t source = kImplement)
    {
        // Both stages get this same message, and the answer is read from its buffer afterwards, so
        // it must not be a temporary.
        VTSmallMessage m = Message({0x65, Lo(objectId), Hi(objectId), region, 0xFF, 0xFF, 0xFF, 0xFF},
                                   VT_MSG_KIND_ECU_TO_VT, source);
        Placement placement{controls.CheckShowInRegion(m), 0, {}};
        if (placement.first == VT_RESULT_DEFER)
            placement.second = controls.OnShowInRegion(m);
        placement.answer.assign(m.GetBuffer(), m.GetBuffer() + 8);
        return placement;
    }
    std::uint32_t NumberOf(std::uint16_t id)
    {
        // A missing object or one of another type gives 0xFFFFFFFF, which no test expects, so the
        // comparison fails instead of a null pointer being followed.
        auto* number = dynamic_cast<VTNumberField*>(controls.GetOutputNumber(id));
        return number != nullptr ? number->GetValue() : 0xFFFFFFFFu;
    }
    bool Hidden(std::uint16_t id)
    {
        // A missing container counts as hidden. It is therefore the checks for a shown container
        // that also prove it exists.
        auto* container = dynamic_cast<VTContainer*>(controls.GetContainer(id));
        return container == nullptr || container->IsHidden();
    }
    // The side panels' screen items painted over a black screen, as the
    // screen manager paints them.
    VTGALWin32 PaintSides()
    {
        VTScreenItemList items;
        controls.Render(VTRect(0, 0, 800, 480), items, 0, 0, true);
        // The surface starts as all 0, and DrawnIn takes every other value as drawn. Something
        // painted in colour 0 would not be noticed.
        VTGALWin32 screen = vtgaltest::Surface(800, 480, 0);
        VTScreenManager painter;
        painter.PaintItemList(screen, items);
        return screen;
    }
    // The bounding box of what was drawn over the black screen inside an area.
    static VTRect DrawnIn(const VTGALWin32& screen, const VTRect& area)
    {
        // The box starts empty and grows by one pixel at a time, so an untouched area returns a
        // default VTRect, which the tests compare with VTRect().
        VTRect box;
        for (int y = area.GetY(); y < area.GetY() + area.GetHeight(); ++y)
            for (int x = area.GetX(); x < area.GetX() + area.GetWidth(); ++x)
                if (screen.GetPixel(x, y) != 0)
                    box.Union(x, y, 1, 1);
        return box;
    }

    // `services` holds plain pointers to these pools, so they are members and live as long as the
    // test that uses them.
    VTObjectPool implement{kImplement};
    VTObjectPool other{kOther};
};

TEST_F(ProprietaryRegionsTest, ListsTheRegionsOfEachModelAndIgnoresOtherRequests)
{
    struct Case {
        bool advanced;
        Bytes request;
        // The messages expected on the bus, in order. An empty list means the request is ignored.
        std::vector<Bytes> answers;
    };
    // The second byte of an answer is the count of region numbers after it. The advanced model
    // lists 0x0A, ten regions, in 12 bytes; the basic one lists four and is filled up with 0xFF to
    // 8 bytes. 0x81 and 0x84 are regions 129 and 132.
    const Case cases[] = {
        {true, {0x64, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         {{0x64, 0x0A, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x24, 0x25, 0x81, 0x84}}},
        {false, {0x64, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {{0x64, 0x04, 0x12, 0x13, 0x81, 0x84, 0xFF, 0xFF}}},
        {false, {0x64, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advanced ? "advanced" : "basic");
        // Listing needs the regions and Initialize, not the pool's file, so LoadControls is not
        // used. The regions must be replaced before Initialize runs for the new model.
        MakeRegions(c.advanced);
        controls.Initialize();
        // The recorders keep their entries from one case to the next, so they are emptied before
        // each request.
        services.busSent.clear();
        services.busSentTo.clear();
        services.sent.clear();
        // The result is "no response" even for a request that is answered, because the list goes
        // out on the bus directly and not as the handler's reply.
        EXPECT_EQ(controls.OnGetRegions(Message(c.request, VT_MSG_KIND_ECU_TO_VT, kImplement)), VT_RESULT_NO_RESPONSE);
        EXPECT_EQ(services.busSent, c.answers);
        EXPECT_EQ(services.busSentTo, std::vector<std::uint32_t>(c.answers.size(), kImplement));
        EXPECT_TRUE(services.sent.empty());  // never over the bypass
    }
}

TEST_F(ProprietaryRegionsTest, AnswersEachPlacementWithTheRegionUsedOrWhyNot)
{
    LoadControls(true);
    // The first stage returns this value when it refuses a request at once. After a deferral the
    // second stage returns it combined with VT_RESULT_RESPOND.
    const std::uint32_t kept = 0x03000000u;
    struct Case {
        const char* what;
        std::uint16_t object;
        std::uint8_t region;
        std::uint32_t first;
        std::uint8_t byte4;
        std::uint8_t byte5;
        std::int32_t shownIn;  // the region that now shows it, 0 for none
    };
    // Byte 4 names the region used, or is 0xFF on refusal, and byte 5 is 0 or the reason. The rows
    // run on the same controls, so the last one meets a left column already taken by the first,
    // and region 252 still yields 17 (0x11).
    const Case cases[] = {
        {"a tall mask into the left column", kTallMask, 129, VT_RESULT_DEFER, 0x81, 0, 129},
        {"a tall mask is too high for the box", kTallMask, 132, kept, 0xFF, 32, 0},
        {"no such region", kTallMask, 5, kept, 0xFF, 4, 0},
        {"no such object", 1234, 129, kept, 0xFF, 1, 0},
        {"no object for a region of the terminal's choosing", 0xFFFF, 252, kept, 0xFF, 16, 0},
        {"the first free region", kShortMask, 252, VT_RESULT_DEFER, 0x11, 0, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the request, so each row checks its own change: a placement ends input once,
        // a refusal leaves the count alone.
        const std::uint32_t ends = services.inputEnds;
        const Placement p = Show(c.object, c.region);
        EXPECT_EQ(p.first, c.first);
        EXPECT_EQ(p.answer[4], c.byte4);
        EXPECT_EQ(p.answer[5], c.byte5);
        EXPECT_EQ(p.answer[6], 0xFF);
        if (c.first == VT_RESULT_DEFER) {
            EXPECT_EQ(p.second, VT_RESULT_RESPOND | kept);
        }
        EXPECT_EQ(services.inputEnds, ends + (c.shownIn != 0 ? 1 : 0));
        if (c.shownIn != 0) {
            EXPECT_EQ(Region(c.shownIn)->GetClientObject(), VTPoolObjRef(kImplement, c.object));
        }
    }
}

TEST_F(ProprietaryRegionsTest, TheTerminalsChoiceTakesFreeRegionsFirstAndDisplacesOnlyWhenAllowed)
{
    LoadControls(true);
    // A tall mask fits the three fixed home pages and the left column. Each
    // home page shows another pool's mask; the left column an operator's
    // choice.
    for (std::int32_t id : {17, 18, 19})
        ASSERT_TRUE(Region(id)->SetClientObject(VTPoolObjRef(kOther, 2001)));
    // Set as a layout object, not as a client object. This difference lets region 253 take the
    // left column while the home pages stay as they are.
    ASSERT_TRUE(Region(129)->SetLayoutObject(VTPoolObjRef(kOther, 2001)));
    struct Case {
        std::uint8_t region;
        std::uint8_t byte4;
        std::uint8_t byte5;
    };
    // The order matters. 252 accepts only a free region, finds none and changes nothing; 253 may
    // replace the operator's choice and gets 129; 254 may also replace another working set's mask
    // and gets 17, the first home page.
    const Case cases[] = {{252, 0xFF, 64}, {253, 0x81, 0}, {254, 0x11, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.region));
        const Placement p = Show(kTallMask, c.region);
        // Even the refusal with reason 64 is deferred: that no region is free is found in the
        // second stage, unlike the refusals that the first stage gives for a bad object or region.
        EXPECT_EQ(p.first, VT_RESULT_DEFER);
        EXPECT_EQ(p.answer[4], c.byte4);
        EXPECT_EQ(p.answer[5], c.byte5);
    }
    EXPECT_EQ(Region(17)->GetClientObject(), VTPoolObjRef(kImplement, kTallMask));
}

TEST_F(ProprietaryRegionsTest, AWorkingSetClearsOnlyWhatItPutIntoARegion)
{
    LoadControls(false);
    VTRegion* left = Region(129);
    ASSERT_TRUE(left->SetClientObject(VTPoolObjRef(kOther, 2001)));
    Placement p = Show(0xFFFF, 129);
    EXPECT_EQ(p.second & 0xFF, 0u);
    // The mask in the region came from kOther while the request comes from kImplement, so it is
    // refused with reason 64 and the region keeps its content.
    EXPECT_EQ((Bytes{p.answer[4], p.answer[5]}), (Bytes{0xFF, 64}));
    EXPECT_EQ(left->GetClientObject(), VTPoolObjRef(kOther, 2001));

    ASSERT_TRUE(left->SetClientObject(VTPoolObjRef(kImplement, kTallMask)));
    p = Show(0xFFFF, 129);
    EXPECT_EQ((Bytes{p.answer[4], p.answer[5]}), (Bytes{0x81, 0}));
    EXPECT_TRUE(left->IsClientObjectEmpty());
    // With the client object gone, the region falls back to the pool's own left panel and does not
    // stay blank.
    EXPECT_EQ(left->GetShownObject(), VTPoolObjRef(VT_POOL_PROPRIETARY_REGIONS, Controls::kLeftPanel));
    // Nothing there to clear is no error either.
    p = Show(0xFFFF, 129);
    EXPECT_EQ((Bytes{p.answer[4], p.answer[5]}), (Bytes{0x81, 0}));
}

TEST_F(ProprietaryRegionsTest, SidePanelsStartWithTheTerminalsOwnContent)
{
    LoadControls(false);
    EXPECT_EQ(Region(129)->GetShownObject(), VTPoolObjRef(VT_POOL_PROPRIETARY_REGIONS, Controls::kLeftPanel));
    EXPECT_EQ(Region(129)->GetBackgroundMask(), VTPoolObjRef(VT_POOL_PROPRIETARY_REGIONS, Controls::kLeftBackground));
    EXPECT_EQ(Region(132)->GetShownObject(), VTPoolObjRef(VT_POOL_PROPRIETARY_REGIONS, Controls::kSoftKeyBox));
    // The status report names a working set's objects, never the defaults.
    std::vector<VTPoolObjRef> shown;
    controls.AddStatusObjects(shown);
    EXPECT_TRUE(shown.empty());
    // 400 rows do not fit the box, so the region refuses the object and keeps its default. The
    // status list below accordingly names only the left column's mask.
    EXPECT_FALSE(Region(132)->SetClientObject(VTPoolObjRef(kImplement, kShortMask)));
    ASSERT_TRUE(Region(129)->SetClientObject(VTPoolObjRef(kImplement, kShortMask)));
    // AddStatusObjects appends to the list it is given. The first call added nothing, so the same
    // vector can be used again and must now hold exactly one entry.
    controls.AddStatusObjects(shown);
    EXPECT_EQ(shown, std::vector<VTPoolObjRef>{VTPoolObjRef(kImplement, kShortMask)});
}

TEST_F(ProprietaryRegionsTest, TheClockShowsTheTimeInEitherFormatAndEightsInTestMode)
{
    LoadControls(false);
    struct Case {
        std::uint8_t hour;
        std::uint8_t minute;
        std::int32_t format;
        bool testMode;
        std::uint32_t hours;
        std::uint32_t minutes;
        // 0 means the sign is not checked, as its group is hidden in those rows.
        std::uint16_t sign;
        bool amPmShown;
    };
    // Format 1 is the 12-hour clock: hour 0 shows as 12 before noon, 12 stays 12 after noon, and
    // 13 becomes 1. Format 0 shows the hour unchanged. Test mode shows 88 in both fields and hides
    // the group even in format 1.
    const Case cases[] = {
        {0, 5, 1, false, 12, 5, Controls::kBeforeNoon, true},  {11, 59, 1, false, 11, 59, Controls::kBeforeNoon, true},
        {12, 30, 1, false, 12, 30, Controls::kAfterNoon, true}, {13, 0, 1, false, 1, 0, Controls::kAfterNoon, true},
        {13, 0, 0, false, 13, 0, 0, false},                     {0, 5, 0, false, 0, 5, 0, false},
        {13, 0, 1, true, 88, 88, 0, false},                     {7, 7, 0, true, 88, 88, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + " format " + std::to_string(c.format) +
                     (c.testMode ? " test" : ""));
        controls.SetClock(c.hour, c.minute, c.format, c.testMode);
        EXPECT_EQ(NumberOf(Controls::kClockHours), c.hours);
        EXPECT_EQ(NumberOf(Controls::kClockMinutes), c.minutes);
        EXPECT_EQ(!Hidden(Controls::kAmPmGroup), c.amPmShown);
        if (c.sign != 0) {
            EXPECT_EQ(controls.GetObjectPointer(Controls::kAmPmSign)->GetValue(), c.sign);
        }
    }
}

TEST_F(ProprietaryRegionsTest, InTestModeTheClockChangesOnlyWithTheMode)
{
    LoadControls(false);
    services.testMode = true;
    VTMetricsSetTimeFormat(0, false);
    controls.UpdateClock();
    EXPECT_EQ(NumberOf(Controls::kClockHours), 88u);
    // A new time format must not show through while test mode lasts. It takes effect once the mode
    // ends, which is why the AM/PM group is visible at the end.
    VTMetricsSetTimeFormat(1, false);
    controls.UpdateClock();
    EXPECT_EQ(NumberOf(Controls::kClockMinutes), 88u);
    EXPECT_TRUE(Hidden(Controls::kAmPmGroup));
    services.testMode = false;
    controls.UpdateClock();
    // The hour now comes from the running clock, so only the 12-hour limit can be checked. That is
    // enough to rule out a leftover 88 as well as a missing field.
    EXPECT_LE(NumberOf(Controls::kClockHours), 12u);
    EXPECT_FALSE(Hidden(Controls::kAmPmGroup));
}

TEST_F(ProprietaryRegionsTest, TheAlarmLayoutDrawsOnlyTheLeftBackgroundAndTheAlarmBox)
{
    LoadControls(false);
    // Makes kImplement's pool the one in front, whose active mask 1000 gives the colour expected
    // below.
    services.activePool = kImplement;
    controls.ShowAlarmLayout(false);
    ASSERT_TRUE(controls.IsAlarmLayoutShown());
    const VTGALWin32 screen = PaintSides();
    // This box spans the whole screen only because the left column and the alarm box touch
    // opposite corners. The next two checks show that the middle and the area above the box stay
    // empty.
    EXPECT_EQ(DrawnIn(screen, VTRect(0, 0, 800, 480)), VTRect(0, 0, 800, 480));
    EXPECT_EQ(DrawnIn(screen, VTRect(160, 0, 480, 480)), VTRect());
    EXPECT_EQ(DrawnIn(screen, VTRect(640, 0, 160, 400)), VTRect());
    // The left background alone, in the colour of the mask in front.
    EXPECT_GE(vtgaltest::Count(screen, kFrontColour), 160 * 480);
    EXPECT_EQ(screen.GetPixel(80, 40), kFrontColour);
    // One pixel inside the top left corner of the alarm box, which begins at 640, 400.
    EXPECT_EQ(screen.GetPixel(641, 401), kFrontColour);
    controls.HideAlarmLayout();
    EXPECT_FALSE(controls.IsAlarmLayoutShown());
}

TEST_F(ProprietaryRegionsTest, WithTheKeyboardUpOnlyTheBoxesUpperRowsAndTheIconAreDrawn)
{
    LoadControls(false);
    services.activePool = kImplement;
    services.auxStatusIcon = kTallMask;
    controls.SetStatusIcon(true, kImplement, kTallMask);
    services.keyboardOpen = true;
    const VTGALWin32 screen = PaintSides();
    EXPECT_EQ(DrawnIn(screen, VTRect(0, 0, 640, 480)), VTRect());
    EXPECT_EQ(DrawnIn(screen, VTRect(640, 0, 160, 400)), VTRect());
    // Rows 400 to 439 must be drawn over their full width, while the check after it wants rows 440
    // to 479 empty.
    EXPECT_EQ(DrawnIn(screen, VTRect(640, 400, 160, 40)), VTRect(640, 400, 160, 40));
    // No status line below them; the icon (the tall mask's colour) over them.
    EXPECT_EQ(DrawnIn(screen, VTRect(640, 440, 160, 40)), VTRect());
    // Two points near opposite corners of the icon. Both must have colour 3, the tall mask's
    // background, so the icon is drawn across that span and above the box's own content.
    EXPECT_EQ(screen.GetPixel(770, 405), 3);
    EXPECT_EQ(screen.GetPixel(791, 436), 3);
}

TEST_F(ProprietaryRegionsTest, TheMenuButtonIsLatchedWhileTheMenuIsOpen)
{
    LoadControls(false);
    auto* button = dynamic_cast<VTButton*>(controls.GetButton(Controls::kMenuButton));
    ASSERT_NE(button, nullptr);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool open;
    };
    // Each step starts from the state the one before left, so the "opened" rows only prepare the
    // next way of closing. A button acts on the release of Enter and needs the focus first. The
    // last step leaves the menu closed.
    const Step steps[] = {
        {"menu key", [&] { controls.ToggleMenu(); }, true},
        {"menu key again", [&] { controls.ToggleMenu(); }, false},
        {"menu button", [&] { controls.SetFocusObjectId(Controls::kMenuButton); controls.OnEnterRelease(); }, true},
        {"ESC", [&] { controls.OnEsc(); }, false},
        {"opened", [&] { controls.ToggleMenu(); }, true},
        {"an alarm closes it", [&] { controls.CloseMenu(); }, false},
        {"opened", [&] { controls.ToggleMenu(); }, true},
        {"waking closes it", [&] { controls.OnSleep(false); }, false},
        {"opened", [&] { controls.ToggleMenu(); }, true},
        {"the home key closes it", [&] { controls.OnHomeKey(); }, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // The menu's state is asked through the class and the latch through the button object, so
        // the two are checked against each other after every step.
        EXPECT_EQ(Controls::IsMenuOpen(), step.open);
        EXPECT_EQ(button->IsLatched(), step.open);
    }
    EXPECT_EQ(services.forcedFocus.back(), VTPoolObjRef(VT_POOL_PROPRIETARY_REGIONS, Controls::kMenuButton));
    // Five of the ten steps open the menu. A closing step must not end input again.
    EXPECT_EQ(services.inputEnds, 5);  // once for each opening
}

TEST_F(ProprietaryRegionsTest, TheHomeKeyStepsTheHomePagesOrOpensTheSettings)
{
    LoadControls(false);
    // While a layout is active the home key steps to the next home page and leaves the active pool
    // alone. Otherwise it opens the settings' main page and makes their pool the active one.
    services.layoutActive = true;
    controls.OnHomeKey();
    EXPECT_EQ(services.nextHomePages, 1);
    EXPECT_TRUE(services.activePoolChanges.empty());
    services.layoutActive = false;
    controls.OnHomeKey();
    EXPECT_EQ(services.settingsMainPages, 1);
    EXPECT_EQ(services.activePoolChanges,
              (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{4, VT_POOL_USER_SETTINGS}}));
}

TEST_F(ProprietaryRegionsTest, TheButtonsDimAndSwitchDayAndNight)
{
    LoadControls(false);
    // The focus alone decides which button the release of Enter works on, so it is moved before
    // each release.
    controls.SetFocusObjectId(Controls::kDimButton);
    controls.OnEnterRelease();
    EXPECT_EQ(services.dimRequests, (std::vector<std::pair<bool, bool>>{{true, false}}));
    controls.SetFocusObjectId(Controls::kDayNightButton);
    controls.OnEnterRelease();
    EXPECT_EQ(services.dayNightToggles, 1);
    controls.EnableDayNightButton(false);
    auto* button = dynamic_cast<VTButton*>(controls.GetButton(Controls::kDayNightButton));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->IsEnabledFlagSet());
}

TEST_F(ProprietaryRegionsTest, TheAcknowledgeKeyReachesOnlyAnAlarmInFront)
{
    LoadControls(false);
    services.activePool = kImplement;
    controls.SetFocusObjectId(Controls::kAcknowledgeKey);
    controls.OnEnterPress();
    controls.OnEnterRelease();
    // The active mask is still data mask 1000, so both press and release must be dropped without a
    // message.
    EXPECT_TRUE(services.sent.empty());  // a data mask is in front

    // Making the alarm mask active is the only change. The focus set above still holds, so the
    // same two key events now get through.
    dynamic_cast<VTWorkingSet*>(implement.GetWorkingSet())->SetActiveMaskId(kAlarm);
    controls.OnEnterPress();
    controls.OnEnterRelease();
    // The second byte is 1 for the press and 0 for the release. The alarm's id follows low byte
    // first: 1005 is 0x03ED, sent as 0xED, 0x03.
    EXPECT_EQ(services.sent, (std::vector<Bytes>{{0x00, 1, 0xFF, 0xFF, Lo(kAlarm), Hi(kAlarm), 0, 0xFF},
                                                 {0x00, 0, 0xFF, 0xFF, Lo(kAlarm), Hi(kAlarm), 0, 0xFF}}));
    EXPECT_EQ(services.sentTo, (std::vector<std::uint32_t>{kImplement, kImplement}));
}

TEST_F(ProprietaryRegionsTest, ThePageIndicatorShowsOnlyAPositionAmongPages)
{
    LoadControls(false);
    EXPECT_TRUE(Hidden(Controls::kPageIndicator));
    controls.SetPageIndicator(1, 3);
    EXPECT_FALSE(Hidden(Controls::kPageIndicator));
    EXPECT_EQ(NumberOf(Controls::kPagePosition), 1u);
    EXPECT_EQ(NumberOf(Controls::kPageCount), 3u);
    // Position 0 is no place among the pages, so the indicator hides although there are three. The
    // next call shows that a valid position brings it back.
    controls.SetPageIndicator(0, 3);
    EXPECT_TRUE(Hidden(Controls::kPageIndicator));
    controls.SetPageIndicator(2, 3);
    EXPECT_FALSE(Hidden(Controls::kPageIndicator));
    EXPECT_EQ(NumberOf(Controls::kPagePosition), 2u);
}

TEST_F(ProprietaryRegionsTest, TheStatusIconIsTheAuxiliaryControlsOne)
{
    LoadControls(false);
    // The auxiliary controls' icons are their pool's objects.
    services.pools[VT_POOL_AUX_CONTROLS] = &other;
    // 2001 exists only in the pool just entered for the auxiliary controls, so the pointer must
    // carry that pool's id along with the object's.
    services.auxStatusIcon = 2001;
    controls.UpdateStatusIcon();
    EXPECT_EQ(controls.GetStatusIconValue(), 2001);
    EXPECT_EQ(controls.GetObjectPointer(Controls::kStatusIcon)->GetValue(), 2001);
    EXPECT_EQ(controls.GetObjectPointer(Controls::kStatusIcon)->GetValuePoolId(), VT_POOL_AUX_CONTROLS);
    // 0xFFFF stands for no object and has to reach the pointer, or the old icon would stay.
    services.auxStatusIcon = 0xFFFF;
    controls.UpdateStatusIcon();
    EXPECT_EQ(controls.GetObjectPointer(Controls::kStatusIcon)->GetValue(), 0xFFFF);
    controls.SetStatusIcon(true, kImplement, kTallMask);
    EXPECT_EQ(controls.GetObjectPointer(Controls::kStatusIcon)->GetValue(), kTallMask);
    // Switching the icon off clears the pointer even though the call still names an object.
    controls.SetStatusIcon(false, kImplement, kTallMask);
    EXPECT_EQ(controls.GetObjectPointer(Controls::kStatusIcon)->GetValue(), 0xFFFF);
}

TEST_F(ProprietaryRegionsTest, SidePanelsInTheColourOfTheMaskInFront)
{
    LoadControls(false);
    services.activePool = kImplement;
    // A fixed time, shown as 12:05 before noon, keeps the picture independent of when the test
    // runs. The page indicator is set to 1 of 2 so that it is part of the picture too.
    controls.SetClock(0, 5, 1, false);
    controls.SetPageIndicator(1, 2);
    vtgaltest::ExpectMatchesGolden(PaintSides(), "side_panels.png");
}

} // namespace
