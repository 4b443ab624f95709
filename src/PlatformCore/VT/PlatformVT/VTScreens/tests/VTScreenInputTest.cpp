#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MessageLibrary/VTMessage.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTDataMask.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTScreensTestSupport.hpp"

using namespace vtscreens_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kPool = 7;
// Above the node table: one of the terminal's own (proprietary) pools.
constexpr std::uint16_t kOwnPool = 300;
constexpr std::uint8_t kChangeNumericValue = 0x05;
// The mask sits right of the terminal's 160-pixel column.
constexpr std::int32_t kMaskX = 160;

class InputTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        VTInputList::ResetDropDownForTest();
    }
    void TearDown() override
    {
        VTInputList::ResetDropDownForTest();
        ScreenTest::TearDown();
    }

    void Key(std::uint32_t code, std::uint8_t character = 0)
    {
        VTSmallMessage key;
        key.SetKeyPressMessage(code, character);
        screen.OnKey(key);
    }
    // A press and a release at one point, each followed by a render pass as
    // the terminal's render thread would run between them.
    void Tap(std::int32_t x, std::int32_t y)
    {
        screen.OnTouch(x, y, VTScreenManager::kTouchPressed);
        screen.RenderPass(surface);
        screen.OnTouch(x, y, VTScreenManager::kTouchReleased);
        screen.RenderPass(surface);
    }
    // The objects of the Change Numeric Value messages sent, in order.
    std::vector<std::uint16_t> ValueReports() const
    {
        std::vector<std::uint16_t> objects;
        for (const auto& bytes : services.sent)
            if (bytes.size() == 8 && bytes[0] == kChangeNumericValue)
                objects.push_back(static_cast<std::uint16_t>(bytes[1] | (bytes[2] << 8)));
        return objects;
    }
    VTPoolObjRef Focus() const { return screen.GetFocusReference(); }
    // The values reported by Change Numeric Value.
    std::vector<std::uint8_t> Values() const
    {
        std::vector<std::uint8_t> values;
        for (const auto& bytes : services.sent)
            if (bytes.size() == 8 && bytes[0] == kChangeNumericValue)
                values.push_back(bytes[4]);
        return values;
    }
};

// Two input booleans and a button down the mask's left edge.
class ThreeFieldTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        VTObjectPool& pool =
            AddPool(kPool, MaskPool({{400, 10, 10}, {401, 10, 60}, {402, 10, 110}},
                                    {pw::InputBoolean(400).Width(30), pw::InputBoolean(401).Width(30),
                                     pw::Button(402).Size(100, 40).Background(14).Border(4).KeyCode(5).Macros(
                                         vtobjects_test::EventLog::All())}));
        m_log = std::make_unique<vtobjects_test::EventLog>(pool, events);
        Show(kPool, kMask);
        screen.RenderPass(surface);
    }

    std::vector<std::uint8_t> events;

private:
    std::unique_ptr<vtobjects_test::EventLog> m_log;
};

TEST_F(ThreeFieldTest, ArrowKeysWalkTheSelectableItemsAndWrapAtBothEnds)
{
    ASSERT_EQ(Focus(), VTPoolObjRef(kPool, 400)) << "the first selectable item";
    struct Step {
        std::uint32_t key;
        std::uint16_t focus;
    };
    const Step steps[] = {
        {VTScreenManager::kKeyNext, 401},     {VTScreenManager::kKeyNext, 402},
        {VTScreenManager::kKeyNext, 400},     {VTScreenManager::kKeyPrevious, 402},
        {VTScreenManager::kKeyPrevious, 401}, {VTScreenManager::kKeyPrevious, 400},
    };
    for (const Step& step : steps) {
        services.invalidations.clear();
        Key(step.key);
        EXPECT_EQ(Focus(), VTPoolObjRef(kPool, step.focus)) << "key " << step.key;
        EXPECT_EQ(services.invalidations, std::vector<std::uint32_t>{1}) << "every key asks for a redraw";
        EXPECT_FALSE(screen.IsTouchMode());
        screen.RenderPass(surface);
        EXPECT_EQ(screen.GetFocusRect(), ItemOf(kPool, step.focus)->GetRect()) << "the frame follows";
    }

    // While the display takes keys for itself, nothing moves.
    services.dimmed = true;
    Key(VTScreenManager::kKeyNext);
    EXPECT_EQ(Focus(), VTPoolObjRef(kPool, 400));
}

TEST_F(InputTest, ALoneSelectableItemKeepsTheFocusBothWays)
{
    AddPool(kPool, MaskPool({{400, 10, 10}, {100, 10, 100}},
                            {pw::InputBoolean(400).Width(30),
                             pw::OutputRectangle(100).LineAttributes(kLine).Size(50, 40)}));
    Show(kPool, kMask);
    screen.RenderPass(surface);
    for (std::uint32_t key : {VTScreenManager::kKeyNext, VTScreenManager::kKeyPrevious}) {
        Key(key);
        EXPECT_EQ(Focus(), VTPoolObjRef(kPool, 400)) << "key " << key;
        EXPECT_EQ(screen.GetFocusRect(), VTRect(kMaskX + 10, 10, 30, 30));
    }
}

// The boolean 400 covers (170, 10) to (199, 39): its right and bottom edges
// lie outside.
TEST_F(ThreeFieldTest, ATouchHitsInsideTheRectangleOnlyAndPressesWhatItHits)
{
    struct Case {
        std::int32_t x;
        std::int32_t y;
        bool hit;
    };
    const Case cases[] = {
        {170, 10, true}, {199, 39, true}, {200, 20, false}, {180, 40, false}, {169, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        ASSERT_TRUE(screen.ForceFocus(kPool, 401));
        screen.RenderPass(surface);
        services.sent.clear();
        screen.OnTouch(c.x, c.y, VTScreenManager::kTouchPressed);
        EXPECT_EQ(Focus(), VTPoolObjRef(kPool, c.hit ? 400 : 401));
        EXPECT_EQ(screen.GetEnterState(), c.hit ? 4 : 6);
        EXPECT_TRUE(screen.IsTouchMode());
        screen.OnTouch(c.x, c.y, VTScreenManager::kTouchReleased);
        EXPECT_EQ(ValueReports(), c.hit ? std::vector<std::uint16_t>{400} : std::vector<std::uint16_t>{});
    }
}

TEST_F(InputTest, OfOverlappingItemsTheLaterOneTakesTheTouch)
{
    AddPool(kPool, MaskPool({{410, 100, 100}, {411, 150, 110}},
                            {pw::Button(410).Size(100, 40).Background(2).KeyCode(1),
                             pw::Button(411).Size(100, 40).Background(3).KeyCode(2)}));
    Show(kPool, kMask);
    screen.RenderPass(surface);
    struct Case {
        std::int32_t x;
        std::int32_t y;
        std::uint16_t focus;
    };
    // (310, 110) to (359, 139) lies in both; 411 comes later in the list.
    const Case cases[] = {{kMaskX + 160, 120, 411}, {kMaskX + 120, 120, 410}, {kMaskX + 240, 145, 411}};
    for (const Case& c : cases) {
        screen.OnTouch(c.x, c.y, VTScreenManager::kTouchPressed);
        EXPECT_EQ(Focus(), VTPoolObjRef(kPool, c.focus)) << c.x << ", " << c.y;
        EXPECT_EQ(VTPressedButtonRecord(), VTPoolObjRef(kPool, c.focus));
        screen.OnTouch(c.x, c.y, VTScreenManager::kTouchReleased);
        EXPECT_TRUE(VTPressedButtonRecord().IsNull());
    }
}

// A touched button whose place another button takes (the next screen's
// shift, cancel or yes in the same slot) leaves no focus behind: a stray
// Enter presses nothing until the cursor keys bring the focus back.
TEST_F(InputTest, AfterATouchTheButtonTakingTheTouchedPlaceGetsNoFocus)
{
    // Whether Enter pressed the button; the release lets it go again.
    const auto enterPresses = [this](std::uint16_t button) {
        Key(VTScreenManager::kKeyEnterPressed);
        const bool pressed = VTPressedButtonRecord() == VTPoolObjRef(kPool, button);
        Key(VTScreenManager::kKeyEnterReleased);
        screen.RenderPass(surface);
        return pressed;
    };
    const auto touch = [this] {
        screen.OnTouch(kMaskX + 120, 120, VTScreenManager::kTouchPressed);
        const VTPoolObjRef pressed = VTPressedButtonRecord();
        screen.OnTouch(kMaskX + 120, 120, VTScreenManager::kTouchReleased);
        screen.RenderPass(surface);
        return pressed;
    };
    // The next mask has its own button in the same place.
    constexpr std::uint16_t kNextMask = kMask + 1;
    VTObjectPool& pool = AddPool(kPool, MaskPool({{410, 100, 100}}, {pw::Button(410).Size(100, 40).Background(2).KeyCode(1),
                                                pw::Button(420).Size(100, 40).Background(3).KeyCode(2),
                                                pw::DataMask(kNextMask).Background(1).Children({{420, 100, 100}})}));
    Show(kPool, kMask);
    screen.RenderPass(surface);
    // Still shown, the touched button keeps the focus.
    ASSERT_EQ(touch(), VTPoolObjRef(kPool, 410));
    EXPECT_TRUE(enterPresses(410));

    ASSERT_EQ(touch(), VTPoolObjRef(kPool, 410));
    dynamic_cast<VTWorkingSet&>(*pool.GetWorkingSet()).SetActiveMaskId(kNextMask);
    screen.OnInvalidate(4);
    screen.RenderPass(surface);
    ASSERT_NE(ItemOf(kPool, 420), nullptr);
    // The button event manager presses on Enter what the last pass named
    // focused: nothing, rather than the touched button of the mask before.
    const auto focusedRegion = [this] {
        std::uint16_t object = 0;
        for (const BEMRegion& record : services.records)
            if (record.command == BEM_CMD_SET_FOCUSED_REGION)
                object = record.objectId;
        return object;
    };
    EXPECT_EQ(focusedRegion(), BEM_NO_ID);
    EXPECT_FALSE(enterPresses(420));
    EXPECT_TRUE(VTPressedButtonRecord().IsNull());

    Key(VTScreenManager::kKeyNext);
    screen.RenderPass(surface);
    EXPECT_EQ(Focus(), VTPoolObjRef(kPool, 420));
    EXPECT_EQ(focusedRegion(), 420);
    EXPECT_TRUE(enterPresses(420)) << "the cursor keys bring the focus back";
}

// The focus a mask shows follows from the operator's last choice and what is
// shown now, not from which of the masks before it the terminal happened to
// draw: a working set may change its masks faster than the screen is drawn.
TEST_F(InputTest, TheFocusDoesNotDependOnWhichEarlierMasksWereDrawn)
{
    // A start mask with only the soft key to select, and a page after it; a
    // touched button's mask, one between with nothing in its place, and one
    // whose own button takes its place.
    constexpr std::uint16_t kStart = kMask, kPage = kMask + 1, kTouched = kMask + 2, kBetween = kMask + 3,
                            kLast = kMask + 4;
    constexpr std::uint16_t kSoftKeys = 30, kSoftKey = 31;
    constexpr std::uint16_t kNone = 0;
    const auto button = [](std::uint16_t id) { return pw::Button(id).Size(100, 40).Background(2).KeyCode(1); };
    VTObjectPool& pool =
        AddPool(kPool, MaskPool({},
                                {pw::SoftKeyMask(kSoftKeys).Keys({kSoftKey}), pw::Key(kSoftKey).KeyCode(9), button(410),
                                 button(420), button(430), button(440),
                                 pw::DataMask(kPage).Background(1).SoftKeyMask(kSoftKeys).Children({{410, 100, 100}}),
                                 pw::DataMask(kTouched).Background(1).Children({{420, 100, 100}}),
                                 pw::DataMask(kBetween).Background(1).Children({{430, 300, 300}}),
                                 pw::DataMask(kLast).Background(1).Children({{430, 300, 300}, {440, 100, 100}})},
                                kSoftKeys));
    Show(kPool, kMask);
    const auto showMask = [&](std::uint16_t mask) {
        dynamic_cast<VTWorkingSet&>(*pool.GetWorkingSet()).SetActiveMaskId(mask);
        screen.OnInvalidate(4);
    };
    struct Case {
        const char* what;
        std::vector<std::uint16_t> masks;  // the first touched at its button when asked
        bool touchTheFirst;
        std::uint16_t focus;  // on the last mask
    };
    const Case cases[] = {
        {"nothing chosen: the page's first item", {kStart, kPage}, false, 410},
        {"the touched button's place taken: nowhere", {kTouched, kBetween, kLast}, true, kNone},
    };
    for (const Case& c : cases)
        for (const bool drawEach : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (drawEach ? ", each mask drawn" : ", the last only"));
            screen.ForgetFocus();
            for (std::size_t i = 0; i < c.masks.size(); ++i) {
                showMask(c.masks[i]);
                if (drawEach || i + 1 == c.masks.size() || (i == 0 && c.touchTheFirst))
                    screen.RenderPass(surface);
                if (i == 0 && c.touchTheFirst) {
                    screen.OnTouch(kMaskX + 120, 120, VTScreenManager::kTouchPressed);
                    screen.OnTouch(kMaskX + 120, 120, VTScreenManager::kTouchReleased);
                    VTPressedButtonRecord() = VTPoolObjRef();
                }
            }
            const VTScreenItem* focus = screen.GetFocusItem();
            EXPECT_EQ(focus != nullptr ? focus->GetPoolObjRef() : VTPoolObjRef(),
                      c.focus != kNone ? VTPoolObjRef(kPool, c.focus) : VTPoolObjRef());
        }
}

// What a sequence of keys activates on the focused boolean: each activation
// toggles it and reports its new value once.
TEST_F(ThreeFieldTest, EnterActivatesOnceOnItsReleaseAfterAPress)
{
    using SM = VTScreenManager;
    struct Case {
        const char* name;
        std::vector<std::uint32_t> keys;
        std::size_t activations;
    };
    const Case cases[] = {
        {"press, release", {SM::kKeyEnterPressed, SM::kKeyEnterReleased}, 1},
        {"a release alone", {SM::kKeyEnterReleased}, 0},
        {"a second release", {SM::kKeyEnterPressed, SM::kKeyEnterReleased, SM::kKeyEnterReleased}, 1},
        {"print screen between", {SM::kKeyEnterPressed, SM::kKeyPrintScreen, SM::kKeyEnterReleased}, 0},
        {"two presses", {SM::kKeyEnterPressed, SM::kKeyEnterPressed, SM::kKeyEnterReleased}, 1},
    };
    for (const Case& c : cases) {
        services.sent.clear();
        for (std::uint32_t key : c.keys) {
            Key(key);
            screen.RenderPass(surface);
        }
        EXPECT_EQ(ValueReports(), std::vector<std::uint16_t>(c.activations, 400)) << c.name;
        EXPECT_EQ(Focus(), VTPoolObjRef(kPool, 400)) << c.name;
    }

    // Another pool coming to the front drops the press.
    services.sent.clear();
    Key(VTScreenManager::kKeyEnterPressed);
    screen.ClearPendingInput();
    Key(VTScreenManager::kKeyEnterReleased);
    EXPECT_TRUE(ValueReports().empty());

    // A touch press and release on the other boolean does the same.
    services.sent.clear();
    Tap(kMaskX + 15, 65);
    EXPECT_EQ(ValueReports(), std::vector<std::uint16_t>{401});
    services.sent.clear();
    screen.OnTouch(kMaskX + 15, 65, VTScreenManager::kTouchReleased);
    EXPECT_TRUE(ValueReports().empty()) << "a release without its press";
}

// Home and menu act on their release, unless code 0 cancelled them or an
// alarm holds the screen.
TEST_F(ThreeFieldTest, HomeAndMenuActOnTheReleaseUnlessCancelled)
{
    using SM = VTScreenManager;
    struct Case {
        const char* name;
        std::vector<std::uint32_t> keys;
        bool alarm;
        std::uint32_t homes;
        std::uint32_t menus;
        int clicks;
    };
    const Case cases[] = {
        {"home", {SM::kKeyHome, SM::kKeyEnterReleased}, false, 1, 0, 1},
        {"menu", {SM::kKeyMenu, SM::kKeyEnterReleased}, false, 0, 1, 1},
        {"home cancelled", {SM::kKeyHome, SM::kKeyNone, SM::kKeyEnterReleased}, false, 0, 0, 0},
        {"menu under an alarm", {SM::kKeyMenu, SM::kKeyEnterReleased}, true, 0, 0, 1},
    };
    for (const Case& c : cases) {
        services.homeKeys = 0;
        services.menuToggles = 0;
        services.clicks = 0;
        services.alarmLayout = c.alarm;
        services.sent.clear();
        for (std::uint32_t key : c.keys)
            Key(key);
        EXPECT_EQ(services.homeKeys, c.homes) << c.name;
        EXPECT_EQ(services.menuToggles, c.menus) << c.name;
        EXPECT_EQ(services.clicks, c.clicks) << c.name;
        EXPECT_TRUE(ValueReports().empty()) << c.name << ": the focused field stays as it was";
    }
}

// Sliding off a pressed button before lifting the finger: the terminal's
// own screens cancel the press, a working set's button is released as
// usual (its working set saw the press).
TEST_F(InputTest, SlidingOffAPressedButtonCancelsItOnlyInAProprietaryPool)
{
    struct Case {
        std::uint16_t poolId;
        std::int32_t releaseX;
        std::vector<std::uint8_t> events;
    };
    const Case cases[] = {
        {kOwnPool, kMaskX + 400, {VT_EVENT_ON_KEY_PRESS}},
        {kOwnPool, kMaskX + 60, {VT_EVENT_ON_KEY_PRESS, VT_EVENT_ON_KEY_RELEASE}},
        {kPool, kMaskX + 400, {VT_EVENT_ON_KEY_PRESS, VT_EVENT_ON_KEY_RELEASE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.poolId) + " released at " + std::to_string(c.releaseX));
        std::vector<std::uint8_t> events;
        VTObjectPool& pool = AddPool(
            c.poolId, MaskPool({{402, 10, 110}, {400, 10, 10}},
                               {pw::Button(402).Size(100, 40).Background(14).KeyCode(5).Macros(
                                    vtobjects_test::EventLog::All()),
                                pw::InputBoolean(400).Width(30)}));
        vtobjects_test::EventLog log(pool, events);
        Show(c.poolId, kMask);
        screen.RequestFullRedraw();
        screen.RenderPass(surface);
        events.clear();

        screen.OnTouch(kMaskX + 50, 130, VTScreenManager::kTouchPressed);
        ASSERT_EQ(VTPressedButtonRecord(), VTPoolObjRef(c.poolId, 402));
        screen.RenderPass(surface);
        screen.OnTouch(c.releaseX, 130, VTScreenManager::kTouchReleased);
        EXPECT_EQ(events, c.events);
        EXPECT_TRUE(VTPressedButtonRecord().IsNull());
        // A stray Enter release afterwards activates nothing.
        events.clear();
        Key(VTScreenManager::kKeyEnterReleased);
        EXPECT_TRUE(events.empty());
    }
}

// Letters 'A' on the boolean 400 and 'B' on the disabled boolean 401.
TEST_F(InputTest, AShortcutPressesItsObjectUnlessTheObjectIsDisabled)
{
    VTObjectPool& pool = AddPool(kPool, MaskPool({{400, 10, 10}, {401, 10, 60}, {402, 10, 110}},
                                                 {pw::InputBoolean(400).Width(30),
                                                  pw::InputBoolean(401).Width(30).Enabled(0),
                                                  pw::InputBoolean(402).Width(30)}));
    auto* mask = dynamic_cast<VTDataMask*>(pool.GetMaskObject(kMask));
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(mask->AssignShortcut(400, 'A'), 0u);
    ASSERT_EQ(mask->AssignShortcut(401, 'B'), 0u);
    Show(kPool, kMask);
    screen.RenderPass(surface);
    ASSERT_TRUE(screen.ForceFocus(kPool, 402));

    const std::uint32_t letterB = VTScreenManager::kKeyShortcutA + 1;
    Key(letterB);
    EXPECT_EQ(Focus(), VTPoolObjRef(kPool, 402));
    EXPECT_NE(screen.GetEnterState(), 4);
    Key(VTScreenManager::kKeyEnterReleased);
    EXPECT_TRUE(ValueReports().empty());

    Key(VTScreenManager::kKeyShortcutA);
    EXPECT_EQ(Focus(), VTPoolObjRef(kPool, 400));
    EXPECT_EQ(screen.GetEnterState(), 4);
    Key(VTScreenManager::kKeyEnterReleased);
    EXPECT_EQ(ValueReports(), std::vector<std::uint16_t>{400});
}

// The settings pool's frame of the drop-down rows.
std::vector<pw::Bytes> RowsFrame()
{
    return {pw::LineAttributes(kLine).Colour(0).Width(1),
            pw::OutputRectangle(VTInputList::kRowsBackgroundId).LineAttributes(kLine).Size(1, 1),
            pw::OutputRectangle(VTInputList::kRowsOutlineId).LineAttributes(kLine).Size(1, 1)};
}

// An input list of three strings in a field at (10, 10) of the mask, with
// the settings pool's frame of the drop-down rows.
class DropDownTest : public InputTest {
protected:
    static constexpr std::uint16_t kList = 500;

    void SetUp() override
    {
        InputTest::SetUp();
        AddPool(VT_POOL_USER_SETTINGS, RowsFrame());
        Build(kPool);
    }
    void Build(std::uint16_t poolId)
    {
        m_pool = poolId;
        AddPool(poolId, MaskPool({{kList, 10, 10}, {400, 10, 300}},
                                 {pw::InputList(kList).Size(120, 30).Value(0).Items({10, 11, 12}),
                                  pw::OutputString(10).Size(120, 30).Font(kFont).Text("ten"),
                                  pw::OutputString(11).Size(120, 30).Font(kFont).Text("eleven"),
                                  pw::OutputString(12).Size(120, 30).Font(kFont).Text("twelve"),
                                  pw::InputBoolean(400).Width(30)}));
        Show(poolId, kMask);
        screen.RequestFullRedraw();
        screen.RenderPass(surface);
        ASSERT_EQ(Focus(), VTPoolObjRef(poolId, kList));
    }
    void Open()
    {
        Tap(kMaskX + 20, 20);
        ASSERT_EQ(VTOpenDropDownRecord(), VTPoolObjRef(m_pool, kList));
        screen.RenderPass(surface);
        services.sent.clear();
    }

    VTInputList& List() { return *dynamic_cast<VTInputList*>(services.pools[m_pool]->GetInputList(kList)); }

    std::uint16_t m_pool = kPool;
};

// The rows open below the field: row k covers y = 40 + 30k. A row lies
// outside the field that keeps the focus, which on the terminal's own
// screens would cancel a button lifted there; a row is taken all the same.
TEST_F(DropDownTest, ATouchOnARowTakesItAndClosesTheList)
{
    for (std::uint16_t poolId : {kPool, kOwnPool}) {
        SCOPED_TRACE(poolId);
        Build(poolId);
        Open();
        Tap(kMaskX + 20, 40 + 2 * 30 + 5);
        EXPECT_TRUE(VTOpenDropDownRecord().IsNull());
        EXPECT_EQ(Values(), std::vector<std::uint8_t>{2});
        EXPECT_EQ(Focus(), VTPoolObjRef(poolId, kList)) << "the focus is back on the field";
    }
}

TEST_F(DropDownTest, ArrowKeysStepTheRowsAndEnterTakesTheSelectedOne)
{
    Open();
    for (std::uint32_t key : {VTScreenManager::kKeyNext, VTScreenManager::kKeyNext, VTScreenManager::kKeyNext,
                              VTScreenManager::kKeyPrevious}) {
        Key(key);
        screen.RenderPass(surface);
    }
    EXPECT_TRUE(Values().empty()) << "nothing is reported before Enter";
    Key(VTScreenManager::kKeyEnterPressed);
    Key(VTScreenManager::kKeyEnterReleased);
    EXPECT_TRUE(VTOpenDropDownRecord().IsNull());
    EXPECT_EQ(Values(), std::vector<std::uint8_t>{1});
}

// Pressing beside the rows, or ESC, abandons the choice: the working set
// hears VT ESC and the value stays as it was.
TEST_F(DropDownTest, APressBesideTheRowsOrEscapeAbandonsTheList)
{
    Open();
    Key(VTScreenManager::kKeyNext);
    screen.OnTouch(kMaskX + 400, 400, VTScreenManager::kTouchPressed);
    EXPECT_TRUE(VTOpenDropDownRecord().IsNull());
    EXPECT_EQ(services.escMessages, 1u);
    screen.OnTouch(kMaskX + 400, 400, VTScreenManager::kTouchReleased);
    EXPECT_TRUE(Values().empty());
    screen.RenderPass(surface);

    Open();
    Key(VTScreenManager::kKeyEscape);
    EXPECT_TRUE(VTOpenDropDownRecord().IsNull());
    EXPECT_EQ(services.escMessages, 2u);
    EXPECT_TRUE(Values().empty());
    auto* list = dynamic_cast<VTInputList*>(services.pools[kPool]->GetInputList(kList));
    EXPECT_EQ(list->GetValue(), 0);
}

// ESC closes an open list whatever row the keys have moved to, opened by a
// touch or by Enter, and keeps the value it had; the next touch opens the
// list again.
TEST_F(DropDownTest, EscapeClosesTheListAfterTheRowsWereStepped)
{
    struct Case {
        const char* how;
        bool touch;
        std::vector<std::uint32_t> keys;
    };
    const Case cases[] = {
        {"touched, no step", true, {}},
        {"touched, one row down", true, {VTScreenManager::kKeyNext}},
        {"touched, down and up", true,
         {VTScreenManager::kKeyNext, VTScreenManager::kKeyNext, VTScreenManager::kKeyPrevious}},
        {"by Enter, one row down", false, {VTScreenManager::kKeyNext}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.touch) {
            Open();
        } else {
            Key(VTScreenManager::kKeyEnterPressed);
            Key(VTScreenManager::kKeyEnterReleased);
            screen.RenderPass(surface);
            ASSERT_EQ(VTOpenDropDownRecord(), VTPoolObjRef(kPool, kList));
            services.sent.clear();
        }
        for (std::uint32_t key : c.keys) {
            Key(key);
            screen.RenderPass(surface);
        }
        Key(VTScreenManager::kKeyEscape);
        screen.RenderPass(surface);
        EXPECT_TRUE(VTOpenDropDownRecord().IsNull());
        EXPECT_TRUE(Values().empty());
        EXPECT_EQ(List().GetValue(), 0);
        EXPECT_EQ(Focus(), VTPoolObjRef(kPool, kList)) << "the focus is back on the field";
    }
}

// Twelve rows 60 high under a field at (10, 10): six fit below it, so the
// list gets the settings pool's scroll bar and its page buttons step by
// five rows.
class PagedDropDownTest : public InputTest {
protected:
    static constexpr std::uint16_t kList = 500;

    void SetUp() override
    {
        InputTest::SetUp();
        std::vector<pw::Bytes> settings = RowsFrame();
        for (pw::Bytes object :
             std::vector<pw::Bytes>{pw::OutputRectangle(VTInputList::kTrackId).LineAttributes(kLine).Size(20, 1),
                                    pw::Button(VTInputList::kPageUpButtonId).Size(20, 20).Background(8),
                                    pw::Button(VTInputList::kPageDownButtonId).Size(20, 20).Background(8),
                                    pw::Button(VTInputList::kThumbButtonId).Size(20, 10).Background(9),
                                    pw::Button(VTInputList::kBarButtonId).Size(1, 1).Background(15)})
            settings.push_back(std::move(object));
        AddPool(VT_POOL_USER_SETTINGS, settings);
        std::vector<std::uint16_t> items;
        std::vector<pw::Child> children = {{kList, 10, 10}};
        std::vector<pw::Bytes> objects;
        for (std::uint16_t k = 0; k < 12; ++k) {
            items.push_back(static_cast<std::uint16_t>(10 + k));
            objects.push_back(pw::OutputString(static_cast<std::uint16_t>(10 + k))
                                  .Size(120, 60)
                                  .Font(kFont)
                                  .Text("row " + std::to_string(k)));
        }
        objects.push_back(pw::InputList(kList).Size(120, 60).Value(0).Items(items));
        AddPool(kPool, MaskPool(children, objects));
        Show(kPool, kMask);
        screen.RenderPass(surface);
        ASSERT_EQ(Focus(), VTPoolObjRef(kPool, kList));
        Tap(kMaskX + 20, 20);
        ASSERT_EQ(VTOpenDropDownRecord(), VTPoolObjRef(kPool, kList));
        screen.RenderPass(surface);
        services.sent.clear();
    }
    VTInputList& List() { return *dynamic_cast<VTInputList*>(services.pools[kPool]->GetInputList(kList)); }
    // Taps the middle of what the drop-down drew for an object of the
    // settings pool, or for a row.
    void TapDrawn(const std::function<bool(const VTScreenItem&)>& match)
    {
        VTScreenItemList& items = screen.GetDropDownItemList();
        for (std::uint32_t i = 0; i < items.GetCount(); ++i) {
            const VTScreenItem& item = *items.GetItem(i);
            if (match(item)) {
                const VTRect rect = item.GetRect();
                Tap(rect.GetX() + rect.GetWidth() / 2, rect.GetY() + rect.GetHeight() / 2);
                return;
            }
        }
        ADD_FAILURE() << "not drawn";
    }
    void TapSettings(std::uint16_t id)
    {
        TapDrawn([id](const VTScreenItem& item) {
            return item.GetPoolObjRef() == VTPoolObjRef(VT_POOL_USER_SETTINGS, id);
        });
    }
    void TapRow(std::uint8_t index)
    {
        TapDrawn([index](const VTScreenItem& item) { return item.IsListItem() && item.GetListItemIndex() == index; });
    }
};

TEST_F(PagedDropDownTest, PageButtonsStepFiveRowsAndStopAtTheEnds)
{
    struct Step {
        std::uint16_t button;
        std::uint8_t row;
    };
    // The last page holds the last row, the first the first.
    const Step steps[] = {{VTInputList::kPageDownButtonId, 5},  {VTInputList::kPageDownButtonId, 10},
                          {VTInputList::kPageDownButtonId, 11}, {VTInputList::kPageUpButtonId, 6},
                          {VTInputList::kPageUpButtonId, 1},    {VTInputList::kPageUpButtonId, 0},
                          {VTInputList::kPageDownButtonId, 5},  {VTInputList::kPageDownButtonId, 10}};
    for (const Step& step : steps) {
        TapSettings(step.button);
        EXPECT_EQ(VTOpenDropDownRecord(), VTPoolObjRef(kPool, kList)) << "a page button keeps the list open";
        EXPECT_EQ(List().GetValue(), step.row) << "after button " << step.button;
    }
    EXPECT_TRUE(Values().empty()) << "paging reports nothing before Enter";
    EXPECT_EQ(services.escMessages, 0u);

    Key(VTScreenManager::kKeyEnterPressed);
    Key(VTScreenManager::kKeyEnterReleased);
    EXPECT_TRUE(VTOpenDropDownRecord().IsNull());
    EXPECT_EQ(Values(), std::vector<std::uint8_t>{10});
}

// The page buttons take touches only while their list is open: other
// objects of the settings pool stay inert, and a tap on a row still takes it.
TEST_F(PagedDropDownTest, OnlyThePageButtonsOfTheSettingsPoolJoinTheRows)
{
    TapSettings(VTInputList::kPageDownButtonId);
    ASSERT_EQ(List().GetValue(), 5);
    TapSettings(VTInputList::kThumbButtonId);
    EXPECT_TRUE(VTOpenDropDownRecord().IsNull()) << "the thumb is beside the rows";
    EXPECT_EQ(services.escMessages, 1u);
    EXPECT_TRUE(Values().empty());
    screen.RenderPass(surface);

    Tap(kMaskX + 20, 20);
    ASSERT_EQ(VTOpenDropDownRecord(), VTPoolObjRef(kPool, kList));
    screen.RenderPass(surface);
    TapSettings(VTInputList::kPageDownButtonId);
    TapRow(3);
    EXPECT_TRUE(VTOpenDropDownRecord().IsNull());
    EXPECT_EQ(Values(), std::vector<std::uint8_t>{3});
}

// A number from 0 to 100 at (10, 10) of the mask, edited in place, and a
// boolean below it.
TEST_F(InputTest, DuringAnInPlaceEditKeysAndStepButtonsStepTheNumberAndATouchBesideEndsIt)
{
    AddPool(VT_POOL_NUMBER_PAD, {pw::Button(1011).Size(60, 40), pw::Button(1012).Size(60, 40)});
    VTObjectPool& pool = AddPool(kPool, MaskPool({{450, 10, 10}, {400, 10, 100}},
                                                 {pw::InputNumber(450).Size(80, 30).Font(kFont).Value(50).Limits(0, 100),
                                                  pw::InputBoolean(400).Width(30)}));
    auto* number = dynamic_cast<VTInputNumber*>(pool.GetInputNumber(450));
    ASSERT_NE(number, nullptr);
    Show(kPool, kMask);
    screen.RenderPass(surface);
    ASSERT_EQ(Focus(), VTPoolObjRef(kPool, 450));
    Key(VTScreenManager::kKeyEnterPressed);
    Key(VTScreenManager::kKeyEnterReleased);
    ASSERT_EQ(VTNumberEditRecord(), VTPoolObjRef(kPool, 450));
    screen.RenderPass(surface);

    Key(VTScreenManager::kKeyPrevious);
    EXPECT_EQ(number->GetValue(), 51u) << "the up key steps the number";
    EXPECT_EQ(Focus(), VTPoolObjRef(kPool, 450)) << "and leaves the focus";
    screen.RenderPass(surface);

    // As after a touch, the number pad's step buttons stand either side of
    // the field: down at (140, 10), up at (250, 10), 30 square. A press
    // steps and holds, its release lets go.
    VTNumberEdit().touchStarted = true;
    screen.OnInvalidate(0x04);
    screen.RenderPass(surface);
    struct Step {
        std::int32_t x;
        std::uint32_t value;
    };
    for (const Step& step : {Step{255, 52}, Step{145, 51}}) {
        screen.OnTouch(step.x, 20, VTScreenManager::kTouchPressed);
        EXPECT_EQ(number->GetValue(), step.value) << step.x;
        EXPECT_TRUE(VTNumberEdit().incrementHeld || VTNumberEdit().decrementHeld) << step.x;
        screen.OnTouch(step.x, 20, VTScreenManager::kTouchReleased);
        EXPECT_FALSE(VTNumberEdit().incrementHeld || VTNumberEdit().decrementHeld) << step.x;
        EXPECT_EQ(VTNumberEditRecord(), VTPoolObjRef(kPool, 450)) << step.x;
        screen.RenderPass(surface);
    }

    services.sent.clear();
    screen.OnTouch(kMaskX + 15, 105, VTScreenManager::kTouchPressed);
    EXPECT_EQ(services.escMessages, 1u);
    EXPECT_TRUE(VTNumberEditRecord().IsNull());
    EXPECT_EQ(number->GetValue(), 50u) << "the value from before the edit";
    screen.OnTouch(kMaskX + 15, 105, VTScreenManager::kTouchReleased);
    EXPECT_TRUE(ValueReports().empty()) << "the touch that ended the edit presses nothing";
    EXPECT_EQ(Focus(), VTPoolObjRef(kPool, 450));
}

// A real-time number touched is edited in place with the step buttons
// beside it; the same number opened with Enter is not.
TEST_F(InputTest, ATouchedRealTimeNumberGetsTheStepButtons)
{
    AddPool(VT_POOL_NUMBER_PAD, {pw::Button(1011).Size(60, 40), pw::Button(1012).Size(60, 40)});
    AddPool(kPool, MaskPool({{450, 10, 10}},
                            {pw::InputNumber(450).Size(80, 30).Font(kFont).Value(5).Limits(0, 100).Options2(0x03)}));
    Show(kPool, kMask);
    screen.RenderPass(surface);
    struct Case {
        const char* name;
        bool touch;
    };
    for (const Case& c : {Case{"touch", true}, Case{"keys", false}}) {
        if (c.touch) {
            Tap(kMaskX + 20, 20);
        } else {
            Key(VTScreenManager::kKeyEnterPressed);
            Key(VTScreenManager::kKeyEnterReleased);
            screen.RenderPass(surface);
        }
        ASSERT_EQ(VTNumberEditRecord(), VTPoolObjRef(kPool, 450)) << c.name;
        EXPECT_EQ(ItemOf(VT_POOL_NUMBER_PAD, 1012) != nullptr, c.touch) << c.name;
        Key(VTScreenManager::kKeyEscape);
        screen.RenderPass(surface);
        ASSERT_TRUE(VTNumberEditRecord().IsNull()) << c.name;
    }
}

// Typed characters reach the shown keyboard; the typed-character flag
// follows the last key.
TEST_F(ThreeFieldTest, TypedCharactersGoToTheShownKeyboard)
{
    services.keyboardOpen = true;
    Key(33, '0');
    Key(0x30, 'x');
    EXPECT_EQ(services.typed, (std::vector<std::uint8_t>{'0', 'x'}));
    EXPECT_TRUE(screen.WasCharacterKey());
    Key(VTScreenManager::kKeyEnterReleased);
    EXPECT_TRUE(screen.WasCharacterKey()) << "the Enter release keeps it";
    Key(VTScreenManager::kKeyNext);
    EXPECT_FALSE(screen.WasCharacterKey());
    services.keyboardOpen = false;
}

} // namespace
