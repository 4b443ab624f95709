#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "DebugHistory/DebugHistory.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/HistoryText.hpp"
#include "VTAuxControl/VTAuxControls.hpp"
#include "VTAuxFakeHost.hpp"
#include "VTObjects/VTAuxObjects.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTPointer.hpp"
#include "VTObjects/tests/VTObjectsTestSupport.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"

namespace {

const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

namespace pw = vtpoolwriter;
using auxcontrol_test::Bytes;
using auxcontrol_test::FakeHost;

constexpr std::uint16_t kImplement = 40;
constexpr std::uint16_t kUnit = 50;
constexpr std::uint16_t kOtherUnit = 51;
constexpr std::uint16_t kWorkingSet = 0;
constexpr std::uint16_t kInput = 7;
constexpr std::uint16_t kSingleInput = 8;
constexpr std::uint16_t kOtherInput = 9;
constexpr std::uint8_t kLocked = 0x40;
constexpr std::uint8_t kSingle = 0x80;
constexpr std::uint16_t kCursor = 1085;
constexpr std::uint16_t kPlaceholder = 1059;
constexpr std::uint16_t kUnitList0 = 1290;
constexpr std::uint16_t kInputChoice = 1122;

std::uint32_t Key(std::uint16_t pool, std::uint16_t id) { return (std::uint32_t{pool} << 16) | id; }
std::uint16_t U16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }

// The screen's own objects that its logic reads (the unit lists, the input
// list, the cursor in mask 257) around a recording command path, and a table
// the tests fill: functions 1, 2, 3 ... of an implement (type 1), the inputs
// of a ready unit.
class AuxScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VTAuxControlLog().Clear();
        host.unitStatus[kUnit] = 1;
        host.unitStatus[kOtherUnit] = 1;
        controls = std::make_unique<VTAuxControls>(host);
        std::vector<Bytes> screen = {pw::WorkingSet(0).ActiveMask(257),
                                     pw::DataMask(257).Children({{kCursor, 20, 92}, {kUnitList0 + 1, 200, 244}}), pw::ObjectPointer(kCursor, 0xFFFF),
                                     pw::InputList(kInputChoice).Size(72, 72), pw::InputList(1102).Size(100, 40),
                                     pw::InputList(1159).Size(100, 40)};
        // The row and popup pointers whose target pool the logic sets.
        for (std::uint16_t id : {2010, 2020, 2030, 2040})
            for (std::uint16_t r = 0; r < 5; ++r)
                screen.push_back(pw::ObjectPointer(static_cast<std::uint16_t>(id + r), 0xFFFF));
        for (std::uint16_t id = 1348; id <= 1351; ++id)
            screen.push_back(pw::ObjectPointer(id, 0xFFFF));
        // Each unit list's item 0 stands for no input.
        for (std::uint16_t type = 0; type < 15; ++type) {
            screen.push_back(pw::ObjectPointer(static_cast<std::uint16_t>(2400 + type), 0xFFFF));
            screen.push_back(pw::InputList(static_cast<std::uint16_t>(kUnitList0 + type))
                                 .Size(100, 72)
                                 .Items({static_cast<std::uint16_t>(2400 + type)}));
        }
        screen.push_back(pw::Container(1017).Size(8, 380).Children({{1026, 0, 0}, {1064, 0, 40}, {1038, 0, 344}}));
        screen.push_back(pw::Button(1026).Size(8, 36));
        screen.push_back(pw::Button(1038).Size(8, 36));
        screen.push_back(pw::OutputRectangle(1064).Size(8, 60));
        const Bytes bytes = pw::Join(screen);
        ASSERT_EQ(controls->ParseObjects(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0u);
        controls->Initialize();
        controls->AttachScreenObjects();
        for (std::uint16_t pool : {kImplement, kUnit, kOtherUnit})
            Pool(pool).SetWorkingSetObjectId(kWorkingSet);
    }

    VTObjectPool& Pool(std::uint16_t poolId)
    {
        auto& pool = host.pools[poolId];
        if (!pool)
            pool = std::make_unique<VTObjectPool>(poolId);
        return *pool;
    }
    VTObject& Object(std::uint16_t poolId, std::uint16_t id, std::uint8_t type, std::uint8_t attributes)
    {
        const Bytes record = pw::AuxObject(id, type, 0, (attributes & 0x1F) == 0 ? attributes | 1 : attributes,
                                           {{0xFFFF, 0, 0}});
        EXPECT_EQ(Pool(poolId).ParseObjects(record.data(), static_cast<std::uint32_t>(record.size())), 0u);
        return *Pool(poolId).FindObject(id);
    }
    // Functions 1 to count of the implement, ready and listed.
    void Functions(std::uint16_t count, std::uint8_t attributes = 0)
    {
        for (std::uint16_t id = 1; id <= count; ++id)
            controls->AddAuxFunction(Object(kImplement, id, VT_TYPE_AUX_FUNCTION2, attributes));
        controls->WithTable([](VTAuxControlTable& table) {
            table.ReleasePoolAssignments(kImplement);
            table.SetPreferredAssignmentAccepted(kImplement);
            return 0;
        });
    }
    void Input(std::uint16_t poolId, std::uint16_t id, std::uint8_t attributes = 0)
    {
        controls->AddAuxInput(Object(poolId, id, VT_TYPE_AUX_INPUT2, attributes));
    }
    VTAuxControlAssignment& Assignment(std::uint16_t function)
    {
        return *controls->WithTable([&](VTAuxControlTable& table) { return table.GetAssignment(Key(kImplement, function)); });
    }
    void Down(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            controls->OnScreenObject(1038);
    }
    void Up(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            controls->OnScreenObject(1026);
    }

    // The last command of that code to that object, if any.
    std::optional<Bytes> Last(std::uint8_t code, std::uint16_t id) const
    {
        for (auto it = host.own.rbegin(); it != host.own.rend(); ++it)
            if (it->size() >= 3 && (*it)[0] == code && U16(*it, 1) == id)
                return *it;
        return std::nullopt;
    }
    std::uint32_t Value(std::uint16_t id) const
    {
        const auto c = Last(0xA8, id);
        return c ? (*c)[4] | (*c)[5] << 8 : 0xEEEE;
    }
    int Shown(std::uint16_t id) const
    {
        const auto c = Last(0xA0, id);
        return c ? (*c)[3] : -1;
    }
    int Enabled(std::uint16_t id) const
    {
        const auto c = Last(0xA1, id);
        return c ? (*c)[3] : -1;
    }
    std::uint16_t Width(std::uint16_t id) const
    {
        const auto c = Last(0xA6, id);
        return c ? U16(*c, 3) : 0;
    }
    std::uint32_t Attribute(std::uint16_t id, std::uint8_t attribute) const
    {
        for (auto it = host.own.rbegin(); it != host.own.rend(); ++it)
            if ((*it)[0] == 0xAF && U16(*it, 1) == id && (*it)[3] == attribute)
                return U16(*it, 4);
        return 0xEEEE;
    }
    // The cursor's vertical position in mask 257, as last moved.
    std::uint16_t CursorY() const
    {
        const auto c = Last(0xB4, 257);
        EXPECT_TRUE(c && U16(*c, 3) == kCursor);
        return c ? U16(*c, 7) : 0;
    }
    std::uint16_t PoolOfPointer(std::uint16_t id)
    {
        auto* pointer = dynamic_cast<VTPointer*>(controls->FindObject(id));
        return pointer != nullptr ? pointer->GetValuePoolId() : 0xEEEE;
    }
    static std::string Log() { return testsupport::HistoryText(VTAuxControlLog()); }
    // The screen's Change Numeric Value commands applied as the terminal
    // applies them, for the logic that reads its lists' selection and its
    // items' targets back.
    void ApplyOwnValues()
    {
        services.emplace();
        services->pools[VTAuxControls::kPoolId] = controls.get();
        for (std::uint16_t pool : {kImplement, kUnit, kOtherUnit}) {
            services->pools[pool] = &Pool(pool);
            const Bytes workingSet = pw::WorkingSet(kWorkingSet).ActiveMask(1);
            ASSERT_EQ(Pool(pool).ParseObjects(workingSet.data(), static_cast<std::uint32_t>(workingSet.size())), 0u);
        }
        host.onOwnCommand = [this] {
            const Bytes& c = host.own.back();
            if (c.size() < 8 || c[0] != 0xA8)
                return;
            VTObject* object = controls->FindObject(U16(c, 1));
            if (auto* list = dynamic_cast<VTInputList*>(object))
                list->SetValue(c[4], false);
            else if (auto* pointer = dynamic_cast<VTPointer*>(object))
                pointer->SetValue(U16(c, 4));
        };
    }

    FakeHost host;
    std::unique_ptr<VTAuxControls> controls;
    // Resolves pointers across pools, as the terminal does.
    std::optional<vtobjects_test::FakeServices> services;
};

TEST_F(AuxScreenTest, ScrollingMovesTheCursorToTheLastRowThenTheListAndStopsAtTheEnds)
{
    Functions(7);
    Input(kUnit, kInput);
    controls->RebuildView();
    ASSERT_EQ(controls->GetCurrentAssignmentList().size(), 7u);
    EXPECT_EQ(CursorY(), 92);
    EXPECT_EQ(controls->GetScrollBar().GetItemCount(), 7u);

    struct Step {
        bool down;
        std::uint32_t scrollPos;
        std::uint8_t focusRow;
    };
    // Down to the last entry, the cursor stopping at row 4; then back up,
    // where from row 0 the list moves and the cursor stays.
    const Step steps[] = {{true, 1, 1}, {true, 2, 2}, {true, 3, 3}, {true, 4, 4}, {true, 5, 4},  {true, 6, 4},
                          {false, 5, 3}, {false, 4, 2}, {false, 3, 1}, {false, 2, 0}, {false, 1, 0}, {false, 0, 0}};
    for (const Step& step : steps) {
        step.down ? Down() : Up();
        EXPECT_EQ(controls->GetScrollPos(), step.scrollPos);
        EXPECT_EQ(controls->GetFocusRow(), step.focusRow);
        EXPECT_EQ(CursorY(), 92 + 76 * step.focusRow);
        EXPECT_EQ(controls->GetScrollBar().GetPosition(), step.scrollPos);
    }

    // At either end nothing more happens, not even a redraw.
    const std::size_t before = host.own.size();
    Up();
    EXPECT_EQ(host.own.size(), before);
    Down(6);
    const std::size_t atEnd = host.own.size();
    Down();
    EXPECT_EQ(host.own.size(), atEnd);
    EXPECT_EQ(controls->GetScrollPos(), 6u);
    // Arrows: up possible, down not.
    EXPECT_EQ(Attribute(1044, 4), 1457u);
    EXPECT_EQ(Attribute(1045, 4), 1002u);
    EXPECT_EQ(Attribute(1045, 3), 0xFFFFu);
}

// The operator's Enter acts on the screen only while its pool is in front;
// from behind, only a touch on the filter list brings the screen forward,
// its focus cleared, and the navigation keys still open their pages.
TEST_F(AuxScreenTest, FromBehindOnlyATouchOnTheFilterListBringsTheScreenForward)
{
    Functions(7);
    Input(kUnit, kInput);
    controls->RebuildView();
    // The user settings pool with its working set, without which no Enter
    // acts.
    constexpr std::uint16_t kSettingsPool = 3205;
    controls->SetFocusObjectId(1038);
    controls->OnEnterRelease();
    EXPECT_EQ(controls->GetScrollPos(), 0u) << "no settings pool";
    const Bytes settings = pw::WorkingSet(0).ActiveMask(2251);
    ASSERT_EQ(Pool(kSettingsPool).ParseObjects(settings.data(), static_cast<std::uint32_t>(settings.size())), 0u);
    Pool(kSettingsPool).SetWorkingSetObjectId(0);
    constexpr std::uint16_t kFilter = 1102, kDown = 1038, kNavigation = 1371, kOther = kImplement;
    struct Case {
        const char* what;
        std::uint16_t shown;
        bool touch;
        std::uint16_t focus;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> pools;  // what the terminal is asked to show
        bool filtered;
        std::uint32_t scrollPos;
    };
    const Case cases[] = {
        {"filter touched from behind", kOther, true, kFilter, {{VTAuxControls::kPoolId, 257}}, false, 0},
        {"filter keyed from behind", kOther, false, kFilter, {}, false, 0},
        {"down touched from behind", kOther, true, kDown, {}, false, 0},
        {"navigation key from behind", kOther, true, kNavigation, {{3205, 2251}}, false, 0},
        {"filter touched in front", VTAuxControls::kPoolId, true, kFilter, {}, true, 0},
        {"down touched in front", VTAuxControls::kPoolId, true, kDown, {}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controls->OnChangeFilter(0);
        while (controls->GetScrollPos() > 0)
            Up();
        host.activePools.clear();
        host.shownPool = c.shown;
        host.touchMode = c.touch;
        controls->SetFocusObjectId(c.focus);
        VTAuxControlLog().Clear();
        controls->OnEnterRelease();
        EXPECT_EQ(host.activePools, c.pools);
        EXPECT_EQ(Log().find("OnChangeFilter() - INFO: New list index") != std::string::npos, c.filtered) << Log();
        EXPECT_EQ(controls->GetScrollPos(), c.scrollPos);
        if (c.pools.size() == 1 && c.pools.front().first == VTAuxControls::kPoolId) {
            EXPECT_EQ(controls->GetFocusObjectId(), 0xFFFF);
        }
    }
}

// While an assignment is queued or being sent the screen passes over the
// operator's list choices and arrows; its Enter must say so, or whoever
// operated it takes the choice for done (the list already shows it) and goes
// on. Once the exchange has ended the same Enter acts.
TEST_F(AuxScreenTest, WhileAnAssignmentIsSentTheListsAndArrowsRefuseTheEnterUntilItEnds)
{
    Functions(3);
    Input(kUnit, kInput);
    const Bytes settings = pw::WorkingSet(0).ActiveMask(2251);
    ASSERT_EQ(Pool(3205).ParseObjects(settings.data(), static_cast<std::uint32_t>(settings.size())), 0u);
    Pool(3205).SetWorkingSetObjectId(0);
    host.shownPool = VTAuxControls::kPoolId;
    controls->OnChangeStatus(VTAuxControls::kEnabled);
    controls->RebuildView();
    auto* units = dynamic_cast<VTInputList*>(controls->GetInputList(kUnitList0 + 1));
    ASSERT_NE(units, nullptr);
    const auto enter = [&](std::uint16_t focus) {
        controls->SetFocusObjectId(focus);
        return controls->OnEnterRelease();
    };
    // The focus row's function 1 gets the unit's input: the exchange starts
    // with the input's status enable and waits for the unit's answer.
    units->SetValue(1, false);
    ASSERT_EQ(enter(kUnitList0 + 1), 0u);
    ASSERT_EQ(enter(kInputChoice), 0u);
    // Queued and not yet taken by the sending task: the lists are refreshed
    // once the queue has run empty, which would draw over a choice made now.
    EXPECT_EQ(enter(1038), VTAuxControls::kRefusedWhileSending);
    EXPECT_EQ(controls->GetScrollPos(), 0u);
    controls->PollSender(0);
    ASSERT_TRUE(controls->IsSenderBusy());
    const auto* choices = dynamic_cast<const VTInputList*>(controls->GetInputList(kInputChoice));
    ASSERT_EQ(choices->GetItemCount(), 1) << "the row offers the unit's input";

    // Item 0 of the unit list chosen meanwhile would un-assign function 1.
    units->SetValue(0, false);
    VTAuxControlLog().Clear();
    const std::size_t commands = host.own.size();
    const std::uint32_t queued = Assignment(1).GetQueuedInputKey();
    constexpr std::uint16_t kFilter = 1102, kDown = 1038;
    for (const std::uint16_t focus : {std::uint16_t(kUnitList0 + 1), kInputChoice, kFilter, kDown}) {
        SCOPED_TRACE(focus);
        EXPECT_EQ(enter(focus), VTAuxControls::kRefusedWhileSending);
    }
    EXPECT_EQ(host.own.size(), commands) << "nothing on the screen changed";
    EXPECT_EQ(Assignment(1).GetQueuedInputKey(), queued);
    EXPECT_EQ(choices->GetItemCount(), 1);
    EXPECT_EQ(controls->GetScrollPos(), 0u);
    EXPECT_EQ(Log().find("OnChangeFilter() - INFO: New list index"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Operator has manually changed"), std::string::npos) << Log();

    // The unit and the implement answer; the exchange ends.
    const auto receive = [&](std::uint16_t source, const Bytes& bytes) {
        VTSmallMessage message;
        ASSERT_TRUE(message.SetMessageLength(static_cast<std::uint32_t>(bytes.size())));
        std::memcpy(message.GetBuffer(), bytes.data(), bytes.size());
        message.SetSource(source);
        controls->HandleMessage(message);
        controls->PollSender(0);
    };
    receive(kUnit, {0x25, kInput, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF});
    receive(kImplement, {0x24, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_FALSE(controls->IsSenderBusy());
    ASSERT_EQ(Assignment(1).GetAssignedInputKey(), Key(kUnit, kInput));

    EXPECT_EQ(enter(kDown), 0u);
    EXPECT_EQ(controls->GetScrollPos(), 1u);
    EXPECT_EQ(enter(1026), 0u);
    ASSERT_EQ(controls->GetScrollPos(), 0u);
    EXPECT_EQ(enter(kFilter), 0u);
    EXPECT_NE(Log().find("OnChangeFilter() - INFO: New list index"), std::string::npos) << Log();
    ASSERT_EQ(controls->GetScrollPos(), 0u);
    units->SetValue(0, false);
    EXPECT_EQ(enter(kUnitList0 + 1), 0u);
    EXPECT_EQ(Assignment(1).GetQueuedInputKey(), VTAuxControlAssignment::kRemoval);
    EXPECT_EQ(choices->GetItemCount(), 0);
}

TEST_F(AuxScreenTest, AFilterWithFewerEntriesMovesTheSelectionToItsLastEntry)
{
    Functions(7);
    Input(kUnit, kInput);
    Assignment(2).SetAssignedInputKey(Key(kUnit, kInput));
    Assignment(5).SetAssignedInputKey(Key(kUnit, kInput));
    controls->RebuildView();
    Down(6);
    ASSERT_EQ(controls->GetScrollPos(), 6u);

    controls->OnChangeFilter(2);  // assigned
    ASSERT_EQ(controls->GetCurrentAssignmentList().size(), 2u);
    EXPECT_EQ(controls->GetScrollPos(), 1u);
    EXPECT_LE(controls->GetFocusRow(), 1);
    EXPECT_EQ(CursorY(), 92 + 76 * controls->GetFocusRow());
    EXPECT_EQ(controls->GetScrollBar().GetItemCount(), 2u);
    // Rows 0 and 1 hold the entries; the others are hidden.
    for (std::uint16_t r = 0; r < 5; ++r)
        EXPECT_EQ(Shown(static_cast<std::uint16_t>(2000 + r)), r < 2 ? 1 : 0) << r;

    controls->OnChangeFilter(3);  // unassigned: five
    EXPECT_EQ(controls->GetCurrentAssignmentList().size(), 5u);
    EXPECT_EQ(controls->GetFilter(), 3);
    controls->OnChangeFilter(7);  // no such filter: the list stays
    EXPECT_EQ(controls->GetCurrentAssignmentList().size(), 5u);
    EXPECT_EQ(controls->GetFilter(), 3);
}

// The status is the operator's: a unit that goes away leaves it, and the
// implement's rows stay listed, only the lists cannot be operated; the
// status list can. When the unit is ready again, the lists are enabled once
// more.
TEST_F(AuxScreenTest, WithNoInputUnitReadyTheViewKeepsTheStatusAndTheRowsAndDisablesTheLists)
{
    Functions(3);
    Input(kUnit, kInput);
    controls->RebuildView();
    controls->OnChangeStatus(VTAuxControls::kEnabled);
    ASSERT_EQ(controls->GetCurrentAssignmentList().size(), 3u);
    ASSERT_EQ(Enabled(1159), 1);

    host.unitStatus[kUnit] = 0;
    controls->RebuildView();
    EXPECT_EQ(controls->GetStatus(), VTAuxControls::kEnabled);
    EXPECT_EQ(controls->GetCurrentAssignmentList().size(), 3u);
    EXPECT_FALSE(controls->AreListControlsEnabled());
    for (std::uint16_t id : {kInputChoice, std::uint16_t(1026), std::uint16_t(1038), std::uint16_t(kUnitList0 + 1)})
        EXPECT_EQ(Enabled(id), 0) << id;
    EXPECT_EQ(Enabled(1159), 1) << "the status can still be chosen";
    EXPECT_EQ(CursorY(), 92) << "on the first row";
    EXPECT_NE(Log().find("IsAnyAuxFunctionAvailable(): [1], IsAnyAuxInputAvailable(): [0]"), std::string::npos) << Log();

    host.unitStatus[kUnit] = 1;
    controls->RebuildView();
    EXPECT_TRUE(controls->AreListControlsEnabled());
    EXPECT_EQ(Enabled(1159), 1);
}

TEST_F(AuxScreenTest, TheFocusRowOffersItsTypesUnitListAndOtherRowsThePlainForm)
{
    Functions(2);
    controls->AddAuxFunction(Object(kImplement, 3, VT_TYPE_AUX_FUNCTION2, 0x02));  // type 2
    controls->AddAuxFunction(Object(kImplement, 4, VT_TYPE_AUX_FUNCTION2, kLocked | 0x01));
    controls->WithTable([](VTAuxControlTable& table) {
        table.ReleasePoolAssignments(kImplement);
        return 0;
    });
    Input(kUnit, kInput);
    // Type 15: in the table, in no unit list.
    Input(kOtherUnit, kInput, 0x0F);
    Assignment(2).SetAssignedInputKey(Key(kUnit, kInput));
    controls->OnChangeStatus(VTAuxControls::kEnabled);
    controls->RebuildView();
    EXPECT_EQ(controls->WithTable([](VTAuxControlTable& table) { return table.GetAuxInputCount(); }), 2u);

    // The unit is listed for type 1 only, once, with its working set across
    // pools; the type 15 unit nowhere.
    for (std::uint16_t type = 0; type < 15; ++type) {
        const auto* list = dynamic_cast<const VTInputList*>(controls->GetInputList(kUnitList0 + type));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetItemCount(), type == 1 ? 2 : 1) << type;
        for (std::uint32_t i = 1; i < list->GetItemCount(); ++i) {
            const auto* item = dynamic_cast<const VTPointer*>(list->GetItemObject(i));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->GetObjectId(), 2500u) << "the first new id";
            EXPECT_EQ(item->GetValuePoolId(), kUnit);
            EXPECT_EQ(Value(item->GetObjectId()), kWorkingSet);
        }
    }

    // Row 0, the focus row: function 1 of type 1 without input.
    EXPECT_EQ(Value(2010), kUnitList0 + 1u);
    EXPECT_EQ(Width(2050), 100);
    EXPECT_EQ(Width(2060), 72);
    EXPECT_EQ(Value(2020), kPlaceholder);
    EXPECT_EQ(Value(2030), 1u);
    EXPECT_EQ(PoolOfPointer(2030), kImplement);
    EXPECT_EQ(Value(2040), kWorkingSet);
    // Row 1: function 2 with its input, plain.
    EXPECT_EQ(Value(2011), kWorkingSet);
    EXPECT_EQ(PoolOfPointer(2011), kUnit);
    EXPECT_EQ(Value(2021), kInput);
    EXPECT_EQ(PoolOfPointer(2021), kUnit);
    EXPECT_EQ((std::pair{Width(2051), Width(2061)}), (std::pair<std::uint16_t, std::uint16_t>{72, 72}));
    EXPECT_EQ(Shown(1260), 1) << "the row's assigned container";
    EXPECT_EQ(Value(1116), 1280u) << "its frame";
    EXPECT_EQ(Attribute(1280, 1), 1352u);
    EXPECT_EQ(Attribute(1280, 5), 1288u);
    EXPECT_EQ(Shown(1177), 0);

    // On the focus row the type 2 function gets list 1292; the locked one
    // none.
    Down(2);
    ASSERT_EQ(controls->GetFocusRow(), 2);
    EXPECT_EQ(Value(2012), kUnitList0 + 2u);
    Down();
    ASSERT_EQ(controls->GetFocusRow(), 3);
    EXPECT_EQ(Value(2013), kPlaceholder);
    EXPECT_EQ(Width(2053), 72);
}

TEST_F(AuxScreenTest, ItemZeroOfAUnitListUnassignsTheRowsFunctionThroughAPermanentRemoval)
{
    Functions(1);
    Input(kUnit, kInput);
    host.names[kUnit] = {1, 2, 3, 4, 5, 6, 7, 8};
    Assignment(1).SetAssignedInputKey(Key(kUnit, kInput));
    controls->OnChangeStatus(VTAuxControls::kEnabled);
    controls->RebuildView();
    ASSERT_EQ(Value(2010), kUnitList0 + 1u);
    // The unit's item is selected for the row's input.
    EXPECT_EQ(Value(kUnitList0 + 1), 1u);
    EXPECT_EQ(Width(2060), 100);
    EXPECT_EQ(Value(2020), kInput);

    // The operator picks item 0.
    dynamic_cast<VTInputList*>(controls->GetInputList(kUnitList0 + 1))->SetValue(0, false);
    controls->OnScreenObject(kUnitList0 + 1);
    EXPECT_EQ(Assignment(1).GetQueuedInputKey(), VTAuxControlAssignment::kRemoval);
    controls->PollSender(0);
    const auto sent = host.SentWith(0x24);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].pool, kImplement);
    EXPECT_EQ(sent[0].bytes, (Bytes{0x24, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0xFF, 0xFF, 1, 0}));
}

TEST_F(AuxScreenTest, ChoosingAUnitThenAnInputAssignsItToTheFocusRowsFunction)
{
    Functions(1);
    Input(kUnit, kInput);
    Input(kUnit, kSingleInput, 0x02);  // type 2: no fit
    controls->OnChangeStatus(VTAuxControls::kEnabled);
    controls->RebuildView();
    auto* units = dynamic_cast<VTInputList*>(controls->GetInputList(kUnitList0 + 1));
    units->SetValue(1, false);
    controls->OnScreenObject(kUnitList0 + 1);
    const auto* choices = dynamic_cast<const VTInputList*>(controls->GetInputList(kInputChoice));
    ASSERT_EQ(choices->GetItemCount(), 1) << "only the input that fits";
    EXPECT_EQ(Value(2020), 1020u);
    EXPECT_EQ(Width(2060), 100);

    controls->OnScreenObject(kInputChoice);
    EXPECT_EQ(Assignment(1).GetQueuedInputKey(), Key(kUnit, kInput));
    controls->PollSender(0);
    ASSERT_FALSE(host.sent.empty());
    EXPECT_EQ(host.sent.front().bytes[0], 0x25) << "the input's first assignment enables its status first";
    EXPECT_NE(Log().find("Operator has manually changed Input: Input PoolId[50] ObjectId[7], Function PoolId[40] "
                         "ObjectId[1]"),
              std::string::npos);
}

// Any pool's load draws the rows again: a unit chosen on the focus row keeps
// offering its inputs through that until the operator takes one.
TEST_F(AuxScreenTest, AUnitChosenOnTheFocusRowKeepsOfferingItsInputsWhenTheRowsAreDrawnAgain)
{
    Functions(1);
    Input(kUnit, kInput);
    Input(kUnit, kOtherInput);
    Assignment(1).SetAssignedInputKey(Key(kUnit, kInput));
    controls->OnChangeStatus(VTAuxControls::kEnabled);
    controls->RebuildView();
    ASSERT_EQ(Value(2020), kInput);
    dynamic_cast<VTInputList*>(controls->GetInputList(kUnitList0 + 1))->SetValue(1, false);
    controls->OnScreenObject(kUnitList0 + 1);
    ASSERT_EQ(Value(2020), 1020u);

    controls->RebuildView();
    EXPECT_EQ(Value(2020), 1020u) << "the row went back to the assigned input";
    EXPECT_EQ(Width(2060), 100);
    EXPECT_EQ(Value(kUnitList0 + 1), 1u);

    auto* choices = dynamic_cast<VTInputList*>(controls->GetInputList(kInputChoice));
    ASSERT_EQ(choices->GetItemCount(), 2);
    choices->SetValue(1, false);
    controls->OnScreenObject(kInputChoice);
    EXPECT_EQ(Assignment(1).GetQueuedInputKey(), Key(kUnit, kOtherInput));
    controls->RebuildView();
    EXPECT_NE(Value(2020), 1020u) << "the input taken, the row offers the list no more";
}

TEST_F(AuxScreenTest, AConflictMemberShowsItsQueuedInputMarkerAndGroupWithTheSecondFrameValues)
{
    Functions(2);
    Input(kUnit, kSingleInput, kSingle | 0x01);
    Assignment(1).SetAssignedInputKey(Key(kUnit, kSingleInput));
    ASSERT_FALSE(controls->WithTable(
        [](VTAuxControlTable& table) { return table.QueueInput(Key(kImplement, 2), Key(kUnit, kSingleInput)); }));
    ASSERT_EQ(Assignment(2).GetConflictGroupNumber(), 1);

    struct Case {
        int status;
        std::uint32_t line;
        std::uint32_t fill;
    };
    for (const Case c : {Case{VTAuxControls::kEnabled, 1352, 1289}, Case{VTAuxControls::kDisabled, 1347, 0xFFFF}}) {
        controls->ChangeAuxControlStatus(c.status);
        controls->RebuildView();
        SCOPED_TRACE(c.status);
        // Row 1 is function 2, the member.
        EXPECT_EQ(Value(2021), kSingleInput);
        EXPECT_EQ(Value(1239), 1244u) << "its marker";
        EXPECT_EQ(Value(1254), 1u) << "its group number";
        EXPECT_EQ(Value(1264), 1258u) << "the input's single-assignment icon";
        // A rectangle's line and fill attributes are its attributes 1 and
        // 5; 3 and 4 would change its height and its line suppression.
        EXPECT_EQ(Attribute(1280, 1), c.line);
        EXPECT_EQ(Attribute(1280, 5), c.fill);
        EXPECT_EQ(Attribute(1280, 3), 0xEEEEu) << "no command";
        EXPECT_EQ(Attribute(1280, 4), 0xEEEEu) << "no command";
    }
}

TEST_F(AuxScreenTest, RowsBeyondAShrunkListAreLeftAlone)
{
    Functions(3);
    Input(kUnit, kInput);
    controls->RebuildView();
    Down(2);
    // The table loses two functions while the screen still shows them.
    controls->OnAuxFunctionRemoved(Key(kImplement, 2));
    controls->OnAuxFunctionRemoved(Key(kImplement, 3));
    host.own.clear();
    controls->OnChangeFilter(0);
    EXPECT_EQ(controls->GetScrollPos(), 0u);
    EXPECT_EQ(controls->GetFocusRow(), 0);
    EXPECT_FALSE(Last(0xA8, 2031).has_value()) << "row 1 holds nothing";
    EXPECT_EQ(Shown(2001), 0);
}

TEST_F(AuxScreenTest, NavigationKeysOpenTheirSettingsMasks)
{
    const std::pair<std::uint16_t, std::uint16_t> keys[] = {{1371, 2251}, {1372, 2217}, {1373, 2282}, {1375, 2213},
                                                            {1377, 2161}, {1380, 2300}, {1426, 2325}};
    for (const auto& [key, mask] : keys) {
        host.activePools.clear();
        EXPECT_TRUE(controls->OnNavigationKey(key));
        EXPECT_EQ(host.activePools, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{VT_POOL_USER_SETTINGS, mask}}))
            << key;
    }
    EXPECT_FALSE(controls->OnNavigationKey(1102));
}

TEST_F(AuxScreenTest, EnablingAgainShowsTheNoticeForTheConflictState)
{
    Functions(2);
    Input(kUnit, kInput);
    // From disabled and from learn mode; with a conflict group the other
    // notice.
    controls->OnChangeStatus(VTAuxControls::kEnabled);
    EXPECT_EQ(host.Masks(), std::vector<std::uint16_t>{1318});
    controls->OnChangeStatus(VTAuxControls::kEnabled);
    EXPECT_EQ(host.Masks().size(), 1u) << "enabled again from enabled: no notice";
    controls->OnChangeStatus(VTAuxControls::kLearnMode);
    Input(kUnit, kSingleInput, kSingle | 0x01);
    Assignment(1).SetAssignedInputKey(Key(kUnit, kSingleInput));
    controls->WithTable(
        [](VTAuxControlTable& table) { return table.QueueInput(Key(kImplement, 2), Key(kUnit, kSingleInput)); });
    controls->OnChangeStatus(VTAuxControls::kEnabled);
    EXPECT_EQ(host.Masks(), (std::vector<std::uint16_t>{1318, 1330}));
}

TEST_F(AuxScreenTest, AFailedExchangeFillsThePopupFromItsInputOrTheFocusRowsChoice)
{
    Functions(1);
    Input(kUnit, kInput);
    controls->OnChangeStatus(VTAuxControls::kEnabled);
    controls->RebuildView();
    // Chosen on the row: unit 50's item and its input.
    dynamic_cast<VTInputList*>(controls->GetInputList(kUnitList0 + 1))->SetValue(1, false);
    controls->OnScreenObject(kUnitList0 + 1);
    controls->OnScreenObject(kInputChoice);
    controls->PollSender(0);
    // The unit never answers its status enable: three tries, then popup 1220.
    for (std::uint32_t t = 2000; t <= 6000; t += 2000) {
        host.now = t;
        controls->PollSender(t);
    }
    ASSERT_EQ(host.Masks().back(), 1220);
    EXPECT_EQ(Value(1348), kWorkingSet);
    EXPECT_EQ(PoolOfPointer(1348), kUnit);
    EXPECT_EQ(Value(1349), kInput);
    EXPECT_EQ(Value(1350), 1u);
    EXPECT_EQ(PoolOfPointer(1350), kImplement);
    EXPECT_EQ(Value(1351), kWorkingSet);
}

// A function of a type no unit list serves keeps the plain form on the
// focus row: pointers to the input's unit and input, or the placeholder, in
// the narrow columns, and no list to open.
TEST_F(AuxScreenTest, AFunctionOfTypeFifteenOrAboveIsShownPlainOnTheFocusRow)
{
    controls->AddAuxFunction(Object(kImplement, 1, VT_TYPE_AUX_FUNCTION2, 0x0F));
    controls->AddAuxFunction(Object(kImplement, 2, VT_TYPE_AUX_FUNCTION2, 0x10));
    controls->AddAuxFunction(Object(kImplement, 3, VT_TYPE_AUX_FUNCTION2, 0x01));
    controls->WithTable([](VTAuxControlTable& table) {
        table.ReleasePoolAssignments(kImplement);
        table.SetPreferredAssignmentAccepted(kImplement);
        return 0;
    });
    Input(kUnit, kInput);
    Input(kOtherUnit, kInput, 0x0F);
    Assignment(1).SetAssignedInputKey(Key(kOtherUnit, kInput));
    controls->OnChangeStatus(VTAuxControls::kEnabled);
    controls->RebuildView();
    ASSERT_EQ(controls->GetCurrentAssignmentList().size(), 3u);

    struct Case {
        const char* what;
        std::uint16_t unitPool;
        std::uint16_t unitValue;
        std::uint16_t inputPool;
        std::uint16_t inputValue;
    };
    const Case cases[] = {
        {"type 15 with its input", kOtherUnit, kWorkingSet, kOtherUnit, kInput},
        {"type 16 without an input", 0xFFFF, kPlaceholder, 0xFFFF, kPlaceholder},
    };
    for (std::uint8_t r = 0; r < 2; ++r) {
        const Case& c = cases[r];
        SCOPED_TRACE(c.what);
        ASSERT_EQ(controls->GetFocusRow(), r);
        const auto unit = static_cast<std::uint16_t>(2010 + r);
        const auto input = static_cast<std::uint16_t>(2020 + r);
        EXPECT_EQ(Value(unit), c.unitValue);
        EXPECT_EQ(PoolOfPointer(unit), c.unitPool);
        EXPECT_EQ(Value(input), c.inputValue);
        EXPECT_EQ(PoolOfPointer(input), c.inputPool);
        EXPECT_EQ((std::pair{Width(static_cast<std::uint16_t>(2050 + r)), Width(static_cast<std::uint16_t>(2060 + r))}),
                  (std::pair<std::uint16_t, std::uint16_t>{72, 72}));
        Down();
    }
    // The type 1 function on the focus row gets its list, as a check that
    // the rows above were not merely left unfocused.
    ASSERT_EQ(controls->GetFocusRow(), 2);
    EXPECT_EQ(Value(2012), kUnitList0 + 1u);
    EXPECT_EQ(Width(2052), 100);
}

// An exchange without an input (the removal that a conflicting choice
// starts) fills the popup from what the focus row's lists have selected.
TEST_F(AuxScreenTest, AFailedRemovalFillsThePopupFromTheFocusRowsSelection)
{
    ASSERT_NO_FATAL_FAILURE(ApplyOwnValues());
    Functions(2);
    Input(kUnit, kSingleInput, kSingle | 0x01);
    Assignment(2).SetAssignedInputKey(Key(kUnit, kSingleInput));
    controls->OnChangeStatus(VTAuxControls::kEnabled);
    controls->RebuildView();
    ASSERT_EQ(controls->GetFocusRow(), 0);
    // Function 1, unassigned, takes the input function 2 holds alone.
    auto* units = dynamic_cast<VTInputList*>(controls->GetInputList(kUnitList0 + 1));
    units->SetValue(1, false);
    controls->OnScreenObject(kUnitList0 + 1);
    ASSERT_EQ(dynamic_cast<const VTInputList*>(controls->GetInputList(kInputChoice))->GetItemCount(), 1);
    controls->OnScreenObject(kInputChoice);
    ASSERT_NE(Assignment(1).GetConflictGroupNumber(), 0);
    // The removal goes out and is never answered.
    for (std::uint32_t t = 0; t <= 6000; t += 2000) {
        host.now = t;
        controls->PollSender(t);
    }
    const auto removals = host.SentWith(0x24);
    ASSERT_FALSE(removals.empty());
    EXPECT_EQ(removals[0].bytes[9], 0x1F) << "the operator's removal, stored, with no input id";
    EXPECT_EQ(U16(removals[0].bytes, 10), 0xFFFF);
    ASSERT_EQ(host.Masks().back(), 1219);
    EXPECT_EQ(Value(1348), kWorkingSet) << "the unit the row's list has selected";
    EXPECT_EQ(PoolOfPointer(1348), kUnit);
    EXPECT_EQ(Value(1349), kSingleInput) << "the input chosen on the row";
    EXPECT_EQ(PoolOfPointer(1349), kUnit);
    EXPECT_EQ(Value(1350), 1u);
    EXPECT_EQ(PoolOfPointer(1350), kImplement);
    EXPECT_EQ(Value(1351), kWorkingSet);
}

// The implement's functions go while the focus row's unit list is open. A
// choice made in it before the view is rebuilt acts on no function, the one
// that was on the focus row being gone; after the rebuild it acts on the
// function the focus row shows then.
TEST_F(AuxScreenTest, AChoiceInADropDownOpenWhileTheListShrinksActsOnNoLostFunction)
{
    // The list is on the active mask, and its unit's item resolves: the
    // drop-down opens as on the terminal.
    ASSERT_NO_FATAL_FAILURE(ApplyOwnValues());
    Functions(3);
    Input(kUnit, kInput);
    controls->OnChangeStatus(VTAuxControls::kEnabled);
    controls->RebuildView();
    Down(2);
    ASSERT_EQ(controls->GetFocusRow(), 2);
    auto* units = dynamic_cast<VTInputList*>(controls->GetInputList(kUnitList0 + 1));
    ASSERT_EQ(units->GetItemCount(), 2);
    const auto* choices = dynamic_cast<const VTInputList*>(controls->GetInputList(kInputChoice));
    auto choose = [&] {
        if (!units->IsOpen())
            units->OnEnterRelease();
        ASSERT_TRUE(units->IsOpen());
        controls->OnScreenObject(kUnitList0 + 1);
        EXPECT_EQ(choices->GetItemCount(), 0) << "nothing happens while the list is open";
        host.own.clear();
        units->TakeRow(1);
        units->OnEnterRelease();
        ASSERT_FALSE(units->IsOpen());
        controls->OnScreenObject(kUnitList0 + 1);
        controls->OnScreenObject(kInputChoice);
    };
    auto rowsLeftAlone = [&] {
        for (const Bytes& command : host.own)
            for (std::uint16_t id : {2011, 2012, 2021, 2022})
                EXPECT_FALSE(command[0] == 0xA8 && U16(command, 1) == id) << id;
    };

    units->OnEnterRelease();
    ASSERT_TRUE(units->IsOpen());
    controls->OnAuxFunctionRemoved(Key(kImplement, 3));
    controls->OnAuxFunctionRemoved(Key(kImplement, 2));
    choose();
    EXPECT_EQ(choices->GetItemCount(), 0);
    EXPECT_EQ(Assignment(1).GetQueuedInputKey(), 0u);
    rowsLeftAlone();

    units->OnEnterRelease();
    controls->OnChangeFilter(0);
    ASSERT_EQ(controls->GetCurrentAssignmentList().size(), 1u);
    ASSERT_EQ(controls->GetFocusRow(), 0);
    choose();
    EXPECT_EQ(choices->GetItemCount(), 1);
    EXPECT_EQ(Assignment(1).GetQueuedInputKey(), Key(kUnit, kInput));
    rowsLeftAlone();
}

TEST_F(AuxScreenTest, ListItemsTakeNoIdPastTheLastFreeOne)
{
    Functions(1);
    Input(kUnit, kInput);
    Input(kOtherUnit, kInput);
    controls->SetNextListPointerId(0xFFFE);
    controls->RebuildView();
    const auto* list = dynamic_cast<const VTInputList*>(controls->GetInputList(kUnitList0 + 1));
    ASSERT_EQ(list->GetItemCount(), 2) << "one unit got 0xFFFE, the other nothing";
    EXPECT_EQ(list->GetItemObject(1)->GetObjectId(), 0xFFFE);
    EXPECT_NE(Log().find("No free object id left for a list item"), std::string::npos) << Log();
}

}  // namespace

namespace {

TEST_F(AuxScreenTest, TheNoticesKeysDecideTheStatusAndLeadBackToTheMainMask)
{
    Functions(1);
    Input(kUnit, kInput);
    // The two choices of the first preferred notice (1309) stay exclusive,
    // and its OK applies the one recorded.
    const Bytes two = pw::Join({pw::InputBoolean(1175).Value(0), pw::InputBoolean(1179).Value(1)});
    ASSERT_EQ(controls->ParseObjects(two.data(), static_cast<std::uint32_t>(two.size())), 0u);
    struct Case {
        std::uint16_t notice;
        std::uint16_t key;
        int before;
        int after;
        bool returnAttribute;
    };
    const Case cases[] = {
        {1309, 1202, VTAuxControls::kDisabled, VTAuxControls::kEnabled, false},
        {1310, 1205, VTAuxControls::kEnabled, VTAuxControls::kEnabled, false},
        {1310, 1202, VTAuxControls::kDisabled, VTAuxControls::kDisabled, false},
        {1368, 1229, VTAuxControls::kEnabled, VTAuxControls::kDisabled, true},
        {1219, 1202, VTAuxControls::kEnabled, VTAuxControls::kEnabled, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        controls->ChangeAuxControlStatus(c.before);
        // The notice as the pool shows it, through its own command.
        host.own.clear();
        controls->OnScreenObject(1175);  // pressed while clear, the other set: stays clear
        dynamic_cast<VTNumberField*>(controls->FindObject(1175))->SetValue(1, false);
        controls->OnScreenObject(1175);
        EXPECT_EQ(Value(1179), 0u) << "the other choice cleared";
        host.own.clear();
        controls->ShowNotice(c.notice);
        controls->OnScreenObject(c.key);
        EXPECT_EQ(controls->GetStatus(), c.after);
        EXPECT_EQ(host.Masks().back(), 257);
        EXPECT_EQ(Attribute(0, 207) == 257, c.returnAttribute);
    }
}

}  // namespace
