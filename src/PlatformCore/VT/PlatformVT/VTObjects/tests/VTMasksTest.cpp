/*
 * Checks what masks, containers, alarm masks and working sets do with commands, focus, shortcut
 * letters and panes. MasksTest loads a common tree whose objects note their events in one list,
 * and Send takes a command through the first stage and, when that asks for it, the second. Results
 * are read from the objects, the event list and the calls noted in services. The services also
 * answer for the screen and the other pools, so a test sets the active pool, the pool table or the
 * layout state before the command that depends on it.
 */
#include <gtest/gtest.h>

#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTDataMask.hpp"
#include "VTObjects/VTScreenItem.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kOutputId = 10;

// BuildShortcutSet depends on this flag to decide whether key regions count, so a test can change
// the outcome between two builds by setting it.
class SoftKeyMask : public TestParent {
public:
    SoftKeyMask() : TestParent(VT_TYPE_SOFT_KEY_MASK) {}
    bool HasShortcutFlag() const override { return shortcutFlag; }
    bool shortcutFlag = false;
};

// A pool of the writer's records whose objects record their events.
class MasksTest : public ObjectsTest {
protected:
    // A failed assertion in here ends this helper and not the test that called it, which then goes
    // on with whatever was loaded. The call inside must be qualified, as this member hides the
    // free function of the same name.
    void Load(VTObjectPool& pool, const std::vector<pw::Bytes>& records)
    {
        Add(pool, kOutputId, new TestDisplayable(VT_TYPE_RECTANGLE))->SetSizeForTest(10, 10);
        EventLog log(pool, events);
        ASSERT_EQ(vtobjects_test::Load(pool, records), 0u);
    }
    static std::vector<pw::MacroRef> AllEvents() { return EventLog::All(); }
    // Object 10 hangs in mask 1000 twice: directly at 5, 7 and through container 2000 at 20 + 1,
    // 30 + 2. Mask 1001 names the missing object 77 and so serves as a mask that cannot be
    // activated. Working set 1 starts with mask 1000 active.
    std::vector<pw::Bytes> Records()
    {
        return {pw::WorkingSet(1).ActiveMask(1000).Children({{kOutputId, 0, 0}}).Macros(AllEvents()),
                pw::DataMask(1000).Children({{kOutputId, 5, 7}, {2000, 20, 30}}).Macros(AllEvents()),
                pw::DataMask(1001).Children({{77, 0, 0}}),
                pw::Container(2000).Size(100, 100).Children({{kOutputId, 1, 2}}).Macros(AllEvents()),
                pw::AlarmMask(3000).Priority(1).Children({{kOutputId, 0, 0}}).Macros(AllEvents())};
    }
    // First stage, then the second stage when the first asked for it.
    struct Answer {
        std::uint32_t first = 0;
        // Stays 0 when the second stage is not run, which looks the same as success; the first
        // result tells the two apart.
        std::uint32_t second = 0;
        // Kept because handling turns it into the answer: a Change Active Mask to 3000 arrives
        // with working set 1 at byte 1 and leaves with 3000 there.
        VTSmallMessage message;
    };
    Answer Send(VTObjectPool& pool, std::vector<std::uint8_t> bytes)
    {
        Answer answer;
        answer.message = Message(std::move(bytes), VT_MSG_KIND_ECU_TO_VT, pool.GetObjectId());
        answer.first = pool.PreProcessMessage(answer.message);
        // An error in the first stage does not prevent the second when the bit for it is set too,
        // as with an alarm priority out of range.
        if ((answer.first & (VT_RESULT_SECOND_STAGE | VT_RESULT_DEFER)) != 0)
            answer.second = pool.ProcessMessage(answer.message);
        return answer;
    }
    // Pads with 0xFF to eight bytes: id 2000, attribute 209 and value 1 give AF D0 07 D1 01 FF FF
    // FF. A value longer than four bytes would be cut off by the resize.
    static std::vector<std::uint8_t> ChangeAttribute(std::uint16_t id, std::uint8_t attribute,
                                                     std::vector<std::uint8_t> value)
    {
        std::vector<std::uint8_t> bytes = {0xAF, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
                                           attribute};
        bytes.insert(bytes.end(), value.begin(), value.end());
        bytes.resize(8, 0xFF);
        return bytes;
    }

    // The events of every pool loaded, in the order raised.
    std::vector<std::uint8_t> events;
};

TEST_F(MasksTest, ChangeActiveMaskPushesAlarmsAndAcknowledgesThemForADataMask)
{
    VTObjectPool pool(kBusPool);
    Load(pool, Records());
    services.activePool = kBusPool;
    auto* set = static_cast<VTWorkingSet*>(pool.FindObject(1));

    Answer toAlarm = Send(pool, {0xAD, 1, 0, 0xB8, 0x0B, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(toAlarm.first, VT_RESULT_DEFER);
    EXPECT_EQ(toAlarm.second, VT_RESULT_RESPOND);
    EXPECT_EQ(toAlarm.message.GetUSHRT(1), 3000);
    EXPECT_EQ(services.alarmPushes, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{kBusPool, 3000}}));
    EXPECT_EQ(set->GetActiveMaskId(), 3000);
    EXPECT_EQ(pool.GetActivityState(), 1u);
    EXPECT_TRUE(set->UsesObject(3000));
    EXPECT_EQ(services.inputEnds, 1) << "the shown pool's input ends with a new mask";

    events.clear();
    // 0x03E8 is mask 1000. Going to a data mask acknowledges the alarm, so the active alarm id
    // falls back to 0xFFFF, and a single change event is raised.
    Answer toData = Send(pool, {0xAD, 1, 0, 0xE8, 0x03, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(toData.second, VT_RESULT_RESPOND);
    EXPECT_EQ(toData.message.GetUSHRT(1), 1000) << "the answer names the data mask";
    EXPECT_EQ(services.alarmAcks, (std::vector<std::uint16_t>{kBusPool}));
    EXPECT_EQ(set->GetActiveAlarmMaskId(), 0xFFFF);
    EXPECT_EQ(pool.GetActivityState(), 2u);
    EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_CHANGE_ACTIVE_MASK}));
    EXPECT_TRUE(services.changeActiveMaskSentTo.empty()) << "only proprietary node pools are told";
}

TEST_F(MasksTest, ChangeActiveMaskToABadMaskIsAnsweredAtOnce)
{
    VTObjectPool pool(kBusPool);
    Load(pool, Records());
    struct Case {
        std::uint16_t mask;
        std::uint32_t result;
    };
    // 1001 is a data mask whose child is missing, 2000 is a container and 4444 does not exist. The
    // refusal is complete in the first stage: no event, nothing deferred, and the answer names
    // 1000, the mask still active, instead of the one asked for.
    for (const Case c : {Case{1001, VT_RESULT_BAD_REFERENCE}, Case{2000, VT_RESULT_INVALID_ATTRIBUTE},
                         Case{4444, VT_RESULT_INVALID_ATTRIBUTE}}) {
        SCOPED_TRACE(c.mask);
        events.clear();
        Answer answer = Send(pool, {0xAD, 1, 0, static_cast<std::uint8_t>(c.mask),
                                    static_cast<std::uint8_t>(c.mask >> 8), 0xFF, 0xFF, 0xFF});
        EXPECT_EQ(answer.first, c.result) << "neither deferred nor passed on";
        EXPECT_EQ(answer.message.GetUSHRT(1), 1000);
        EXPECT_TRUE(events.empty());
        EXPECT_FALSE(pool.IsDeferring());
    }
    EXPECT_EQ(static_cast<VTWorkingSet*>(pool.FindObject(1))->GetActiveMaskId(), 1000);
}

TEST_F(MasksTest, ChangeSoftKeyMaskNeedsTheMaskTypeAndASoftKeyMask)
{
    VTObjectPool pool(kBusPool);
    Load(pool, Records());
    auto* keys = Add(pool, 4000, new SoftKeyMask);
    keys->AddChild(kOutputId, 0, 0);
    auto* broken = Add(pool, 4001, new SoftKeyMask);
    broken->AddChild(99, 0, 0);
    auto* mask = static_cast<VTDataMask*>(pool.FindObject(1000));

    // Byte 1 is the type of the mask to change, 1 for a data mask and 2 for an alarm mask. Mask
    // 1000 is a data mask, so 2 does not match and nothing is stored.
    EXPECT_EQ(Send(pool, {0xAE, 2, 0xE8, 0x03, 0xA0, 0x0F, 0xFF, 0xFF}).first, VT_RESULT_OTHER_ERROR);
    EXPECT_EQ(mask->GetSoftKeyMaskId(), 0xFFFF);

    Answer answer = Send(pool, {0xAE, 1, 0xE8, 0x03, 0xA0, 0x0F, 0xFF, 0xFF});
    EXPECT_EQ(answer.first, VT_RESULT_DEFER);
    EXPECT_EQ(answer.second, VT_RESULT_RESPOND);
    EXPECT_EQ(answer.message.GetUSHRT(1), 1000);
    EXPECT_EQ(answer.message.GetUSHRT(3), 4000);
    EXPECT_EQ(mask->GetSoftKeyMaskId(), 4000);
    EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_CHANGE_SOFT_KEY_MASK}));
    EXPECT_TRUE(mask->UsesObject(4000));

    // 0x0FA1 is 4001, whose child 99 is missing. The id is stored all the same, so an error in the
    // answer does not prove that the mask is unchanged.
    EXPECT_EQ(Send(pool, {0xAE, 1, 0xE8, 0x03, 0xA1, 0x0F, 0xFF, 0xFF}).second,
              VT_RESULT_BAD_REFERENCE | VT_RESULT_RESPOND);
    EXPECT_EQ(mask->GetSoftKeyMaskId(), 4001) << "stored, though its keys are missing";
    EXPECT_EQ(Send(pool, {0xAE, 1, 0xE8, 0x03, 0xD0, 0x07, 0xFF, 0xFF}).second,
              VT_RESULT_INVALID_ATTRIBUTE | VT_RESULT_RESPOND);
    EXPECT_EQ(Send(pool, {0xAE, 1, 0xE8, 0x03, 0xFF, 0xFF, 0xFF, 0xFF}).second, VT_RESULT_RESPOND);
    EXPECT_EQ(mask->GetSoftKeyMaskId(), 0xFFFF);
}

TEST_F(MasksTest, ShortcutLettersAreAssignedToObjectsOfTheMask)
{
    VTObjectPool pool(kBusPool);
    Load(pool, Records());
    auto* mask = static_cast<VTDataMask*>(pool.FindObject(1000));
    // Letters run from 'A' to 'J', and the cases step just outside on both sides, to '@' and 'K'.
    // With '@' and the missing object 999 both faults are reported together. The first stage lets
    // these cases through, so the errors appear in the second.
    struct Case {
        char letter;
        std::uint16_t object;
        std::uint32_t result;
    };
    // The object inside the container sits at (20 + 1, 30 + 2) in the mask.
    for (const Case c : {Case{'K', kOutputId, VT_RESULT_OTHER_ERROR}, Case{'A', 999, VT_RESULT_BAD_REFERENCE},
                         Case{'@', 999, VT_RESULT_BAD_REFERENCE | VT_RESULT_OTHER_ERROR},
                         Case{'A', 2000, 0}, Case{'J', kOutputId, 0}}) {
        SCOPED_TRACE(c.letter);
        Answer answer = Send(pool, ChangeAttribute(1000, 205, {static_cast<std::uint8_t>(c.letter),
                                                               static_cast<std::uint8_t>(c.object),
                                                               static_cast<std::uint8_t>(c.object >> 8)}));
        EXPECT_EQ(answer.first, VT_RESULT_SECOND_STAGE);
        EXPECT_EQ(answer.second, c.result);
    }
    VTPoolObjRef object;
    std::int32_t x = -1;
    std::int32_t y = -1;
    mask->GetAssignedShortcuts().GetShortCut(0, object, x, y);
    EXPECT_EQ(object, VTPoolObjRef(kBusPool, 2000));
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
    // Index 9 is 'J'. Object 10 has two places in the mask, and the one reported is the direct 5,
    // 7, not 21, 32 inside the container.
    mask->GetAssignedShortcuts().GetShortCut(9, object, x, y);
    EXPECT_EQ(object, VTPoolObjRef(kBusPool, kOutputId));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);

    EXPECT_EQ(Send(pool, ChangeAttribute(1000, 205, {'A', 0xFF, 0xFF})).second, 0u);
    mask->GetAssignedShortcuts().GetShortCut(0, object, x, y);
    EXPECT_EQ(object.GetObjectId(), 0xFFFF);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(mask->GetAssignedShortcuts().IsShortCutUsed('A'));
    EXPECT_FALSE(mask->BuildShortcutSet().IsShortCutUsed('A')) << "'A' is free for the automatic set";
}

TEST_F(MasksTest, TheAutomaticShortcutSetTakesRegionsThenSoftKeysInOrder)
{
    VTObjectPool pool(kBusPool);
    Load(pool, Records());
    services.pools[kBusPool] = &pool;
    auto* keys = Add(pool, 4000, new SoftKeyMask);
    // Twelve keys stand against ten letters. Positions 0 to 4 fill the column at x 720 with 'F' to
    // 'J', and 5 to 9 the one at x 640 with 'A' to 'E', each 80 below the last. Position 7 gives
    // 'C' at y (7 - 5) * 80 = 160.
    for (std::uint16_t i = 0; i < 12; ++i) {
        const std::uint16_t id = static_cast<std::uint16_t>(500 + i);
        // Index 2 is no key; index 9 is a pointer to a key.
        if (i == 2)
            Add(pool, id, new TestDisplayable(VT_TYPE_RECTANGLE));
        else if (i == 9)
            pool.ParseObjects(pw::ObjectPointer(id, 600).data(), 5);
        else
            Add(pool, id, new TestDisplayable(VT_TYPE_KEY));
        keys->AddChild(id, 0, 0);
    }
    // Added after the pointer that names it and found when the set is built: position 9 gives 'E'
    // to object 600, not to pointer 509.
    Add(pool, 600, new TestDisplayable(VT_TYPE_KEY));
    auto* mask = static_cast<VTDataMask*>(pool.FindObject(1000));
    ASSERT_EQ(mask->ChangeSoftKeyMask(4000), 0u);
    // A letter assigned by hand beats the automatic one: key 501 at position 1 would get 'G' and
    // is passed over.
    ASSERT_EQ(mask->AssignShortcut(kOutputId, 'G'), 0u);

    struct Expected {
        char letter;
        std::uint16_t object;
        std::int32_t x;
        std::int32_t y;
    };
    auto check = [&](const std::vector<Expected>& expected) {
        const VTShortCutSet& set = mask->BuildShortcutSet();
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.letter);
            VTPoolObjRef object;
            std::int32_t x = 0;
            std::int32_t y = 0;
            set.GetShortCut(static_cast<std::uint32_t>(e.letter - 'A'), object, x, y);
            EXPECT_EQ(object.GetObjectId(), e.object);
            if (e.object != 0xFFFF) {
                EXPECT_EQ(x, e.x);
                EXPECT_EQ(y, e.y);
            }
        }
    };
    // 'H' stays empty because position 2 is no key. The keys after it do not move up, so 503 still
    // gets 'I'.
    check({{'F', 500, 720, 0}, {'G', kOutputId, 5, 7}, {'H', 0xFFFF, 0, 0}, {'I', 503, 720, 240},
           {'J', 504, 720, 320}, {'A', 505, 640, 0}, {'B', 506, 640, 80}, {'C', 507, 640, 160},
           {'D', 508, 640, 240}, {'E', 600, 640, 320}});

    // With the shortcut flag the key regions come first: 33 is 'A', 38 'F';
    // a region showing a missing object gives nothing.
    keys->shortcutFlag = true;
    // Region 35 would be 'C', but its object 9999 is missing, so key 507 keeps that letter. Region
    // 17 lies below 33 and has no letter. 'B' has no region and falls back to key 506, and 'G'
    // stays with the object assigned by hand.
    services.regions = {{33, VTPoolObjRef(kBusPool, 2000), VTRect(640, 0, 80, 80)},
                        {35, VTPoolObjRef(kBusPool, 9999), VTRect(640, 160, 80, 80)},
                        {38, VTPoolObjRef(kBusPool, kOutputId), VTRect(0, 400, 80, 80)},
                        {17, VTPoolObjRef(kBusPool, kOutputId), VTRect(0, 0, 80, 80)}};
    check({{'A', 2000, 640, 0}, {'F', kOutputId, 0, 400}, {'C', 507, 640, 160}, {'G', kOutputId, 5, 7},
           {'B', 506, 640, 80}});
}

TEST_F(MasksTest, ChangePriorityReportsAnInvalidPriorityAndStillRaisesItsEvent)
{
    VTObjectPool pool(kBusPool);
    Load(pool, Records());
    auto* alarm = static_cast<VTAlarmMask*>(pool.FindObject(3000));
    // Priority 3 is out of range, yet the first stage asks for the second as well. There the event
    // is raised and the error repeated, while the priority stays at 1.
    Answer invalid = Send(pool, {0xB0, 0xB8, 0x0B, 3, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(invalid.first, VT_RESULT_SECOND_STAGE | VT_RESULT_INVALID_VALUE);
    EXPECT_EQ(invalid.second, VT_RESULT_INVALID_VALUE);
    EXPECT_EQ(alarm->GetPriority(), 1);
    EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_CHANGE_PRIORITY}));

    services.invalidations.clear();
    EXPECT_EQ(Send(pool, {0xB0, 0xB8, 0x0B, 0, 0xFF, 0xFF, 0xFF, 0xFF}).second, 0u);
    EXPECT_EQ(alarm->GetPriority(), 0);
    EXPECT_EQ(services.invalidations, (std::vector<std::uint32_t>{VT_CHANGE_FULL_REDRAW}));

    // The attributes: priority up to 2, acoustic signal up to 3.
    EXPECT_EQ(Send(pool, ChangeAttribute(3000, 3, {3})).first, VT_RESULT_INVALID_VALUE);
    // Unlike the priority command, a bad attribute value ends in the first stage, with no request
    // for the second. The limits differ: 3 is too much for the priority but still fits the
    // acoustic signal.
    EXPECT_EQ(Send(pool, ChangeAttribute(3000, 4, {4})).first, VT_RESULT_INVALID_VALUE);
    EXPECT_EQ(Send(pool, ChangeAttribute(3000, 4, {3})).second, 0u);
    EXPECT_EQ(alarm->GetAcousticSignal(), 3);
}

TEST_F(MasksTest, HidingAContainerHoldingTheCursorEndsInput)
{
    VTObjectPool pool(kBusPool);
    Load(pool, Records());
    services.activePool = kBusPool;
    // The cursor is on object 10, which container 2000 holds. Hiding the container takes that
    // object off the screen, so the input open on it has to close.
    pool.SetFocusObjectId(kOutputId);
    auto* container = static_cast<VTContainer*>(pool.FindObject(2000));

    EXPECT_EQ(Send(pool, {0xA0, 0xD0, 0x07, 2, 0xFF, 0xFF, 0xFF, 0xFF}).first, VT_RESULT_INVALID_VALUE);
    Answer hide = Send(pool, {0xA0, 0xD0, 0x07, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(hide.first, VT_RESULT_SECOND_STAGE);
    EXPECT_EQ(hide.second, 0u);
    EXPECT_TRUE(container->IsHidden());
    EXPECT_EQ(services.inputCloses, 1);
    // Hiding what is already hidden raises the event again but does not close the input a second
    // time.
    Send(pool, {0xA0, 0xD0, 0x07, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(services.inputCloses, 1);
    EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_HIDE, VT_EVENT_ON_HIDE}));

    std::int32_t x = 0;
    std::int32_t y = 0;
    EXPECT_FALSE(container->FindObjectPosition(kOutputId, x, y)) << "a hidden container holds nothing on screen";
    VTScreenItemList list;
    container->Render(VTRect(0, 0, 800, 480), list, 0, 0, true);
    EXPECT_EQ(list.GetCount(), 0u);

    Send(pool, {0xA0, 0xD0, 0x07, 1, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_FALSE(container->IsHidden());
    // The cursor elsewhere: hiding ends nothing.
    pool.SetFocusObjectId(1000);
    Send(pool, {0xA0, 0xD0, 0x07, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(services.inputCloses, 1);
    EXPECT_EQ(Send(pool, {0xA7, 0xD0, 0x07, 3, 0xFF, 0xFF, 0xFF, 0xFF}).first, VT_RESULT_OTHER_ERROR);
}

// Hidden, a container has no place on the screen to be found by: showing it
// must draw the screen again, or it stays undrawn.
TEST_F(MasksTest, ShowingAHiddenContainerDrawsTheScreenAgain)
{
    VTObjectPool pool(kBusPool);
    Load(pool, Records());
    services.activePool = kBusPool;
    Send(pool, {0xA0, 0xD0, 0x07, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    // Makes the services answer that the container is not on the screen, as is the case while it
    // is hidden. With no area to find, the change has to fall back on a full redraw.
    services.shown = false;
    services.invalidations.clear();
    Send(pool, {0xA0, 0xD0, 0x07, 1, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(services.invalidations, (std::vector<std::uint32_t>{VT_CHANGE_FULL_REDRAW}));
    // Shown already: nothing moves.
    Send(pool, {0xA0, 0xD0, 0x07, 1, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(services.invalidations.size(), 1u);
}

TEST_F(MasksTest, ContainerGroupsOpenCloseAndTakeTheCursor)
{
    VTObjectPool pool(VT_POOL_USER_SETTINGS);
    Load(pool, Records());
    auto* container = static_cast<VTContainer*>(pool.FindObject(2000));
    const VTPoolObjRef self(VT_POOL_USER_SETTINGS, 2000);

    EXPECT_EQ(Send(pool, ChangeAttribute(2000, 209, {2})).first, VT_RESULT_INVALID_VALUE);
    EXPECT_EQ(Send(pool, ChangeAttribute(2000, 209, {1})).second, 0u);
    EXPECT_TRUE(container->IsGroup());
    EXPECT_EQ(Send(pool, ChangeAttribute(2000, 211, {5})).first, VT_RESULT_INVALID_VALUE);
    EXPECT_EQ(Send(pool, ChangeAttribute(2000, 203, {0x34, 0x12})).first, VT_RESULT_SECOND_STAGE)
        << "other attributes are answered without error";

    // With value 4 the services are told to close the group, and a request for the cursor stays on
    // the container until the next Render carries it out and clears it.
    Answer close = Send(pool, ChangeAttribute(2000, 211, {4}));
    EXPECT_EQ(close.first, VT_RESULT_DEFER);
    EXPECT_EQ(close.second, VT_RESULT_RESPOND);
    EXPECT_EQ(services.closedGroups, std::vector<VTPoolObjRef>{self});
    EXPECT_TRUE(container->HasFocusRequest());
    EXPECT_EQ(Send(pool, ChangeAttribute(2000, 211, {2})).second, VT_RESULT_RESPOND);

    // A closed group is one selectable item and its children are not.
    VTScreenItemList list;
    container->Render(VTRect(0, 0, 800, 480), list, 0, 0, true);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_TRUE(list.GetItem(0)->IsSelectable());
    EXPECT_TRUE(list.GetItem(0)->IsCursorItem());
    EXPECT_EQ(services.forcedFocus, std::vector<VTPoolObjRef>{self});
    EXPECT_FALSE(container->HasFocusRequest());

    // Opened, it gives the cursor to its first child.
    container->OnEnterRelease();
    EXPECT_EQ(services.openedGroups, std::vector<VTPoolObjRef>{self});
    // Names this group as the newest one. The same request with value 4 now ends on its first
    // child, object 10, instead of on the container.
    services.newestGroup = self;
    Send(pool, ChangeAttribute(2000, 211, {4}));
    list.Clear();
    container->Render(VTRect(0, 0, 800, 480), list, 0, 0, false);
    EXPECT_FALSE(list.GetItem(0)->IsSelectable());
    EXPECT_EQ(services.forcedFocus.back(), VTPoolObjRef(VT_POOL_USER_SETTINGS, kOutputId));
}

TEST_F(MasksTest, ShowMaskAndLayoutInputBelongToProprietaryPools)
{
    {
        // In a bus pool both attributes are refused in the first stage, and the layout input flag
        // keeps its starting value of true.
        VTObjectPool pool(kBusPool);
        Load(pool, Records());
        EXPECT_EQ(Send(pool, ChangeAttribute(1, 207, {0xE8, 0x03})).first, VT_RESULT_INVALID_VALUE);
        EXPECT_EQ(Send(pool, ChangeAttribute(1, 208, {0})).first, VT_RESULT_INVALID_VALUE);
        EXPECT_TRUE(pool.GetLayoutInputFlag());
        EXPECT_EQ(Send(pool, {0xA6, 1, 0, 10, 0, 10, 0, 0xFF}).first, VT_RESULT_OTHER_ERROR);
    }
    VTObjectPool pool(VT_POOL_USER_SETTINGS);
    Load(pool, Records());
    VTObjectPool shown(kBusPool);
    Load(shown, Records());
    services.pools[kBusPool] = &shown;
    services.pools[VT_POOL_USER_SETTINGS] = &pool;
    services.activePool = kBusPool;
    services.activeMask = 1000;
    auto* set = static_cast<VTWorkingSet*>(pool.FindObject(1));

    EXPECT_EQ(Send(pool, ChangeAttribute(1, 208, {0})).second, 0u);
    EXPECT_FALSE(pool.GetLayoutInputFlag());

    // 0x0539 is 1337, which names no mask. The error already shows in the first stage, though the
    // second is still asked for.
    EXPECT_EQ(Send(pool, ChangeAttribute(1, 207, {0x39, 0x05})).first, VT_RESULT_SECOND_STAGE | VT_RESULT_OTHER_ERROR);
    Answer show = Send(pool, ChangeAttribute(1, 207, {0xB8, 0x0B}));
    EXPECT_EQ(show.first, VT_RESULT_SECOND_STAGE);
    EXPECT_EQ(show.second, 0u);
    EXPECT_EQ(set->GetActiveMaskId(), 3000);
    EXPECT_EQ(services.activePoolChanges.back(), (std::pair<std::uint32_t, std::uint16_t>{5, VT_POOL_USER_SETTINGS}));
    EXPECT_EQ(set->GetPreviousShownMask(), VTPoolObjRef(kBusPool, 1000));

    // 0xFFFF goes back to what was shown before.
    services.activeMask = 3000;
    // The way back holds one step: using it brings pool 40 to the front again and clears the
    // stored mask, so a second 0xFFFF finds nothing to return to and fails in the second stage.
    Answer back = Send(pool, ChangeAttribute(1, 207, {0xFF, 0xFF}));
    EXPECT_EQ(back.first, VT_RESULT_SECOND_STAGE);
    EXPECT_EQ(back.second, 0u);
    EXPECT_EQ(services.activePoolChanges.back(), (std::pair<std::uint32_t, std::uint16_t>{6, kBusPool}));
    EXPECT_TRUE(set->GetPreviousShownMask().IsNull());
    EXPECT_EQ(Send(pool, ChangeAttribute(1, 207, {0xFF, 0xFF})).second, VT_RESULT_OTHER_ERROR);
}

TEST_F(MasksTest, AProprietaryChangeSizeMovesTheMaskBetweenPanes)
{
    VTObjectPool pool(VT_POOL_USER_SETTINGS);
    Load(pool, Records());
    auto* mask = static_cast<VTDataMask*>(pool.FindObject(1000));
    const std::vector<std::uint8_t> toLeft = {0xA6, 0xE8, 0x03, 160, 0, 0xE0, 0x01, 3};
    EXPECT_EQ(Send(pool, toLeft).first, VT_RESULT_OTHER_ERROR) << "only while the layout manager is active";

    services.layoutActive = true;
    EXPECT_EQ(Send(pool, toLeft).second, 0u);
    EXPECT_EQ(mask->GetWidth(), 160);
    EXPECT_TRUE(mask->IsResized());
    EXPECT_EQ(mask->GetPaneValue(), 3u);
    EXPECT_EQ(*pool.GetPanes().GetPaneList(160, 480, VT_TYPE_DATA_MASK), std::vector<std::uint16_t>{1000});
    EXPECT_EQ(services.resizedMasks, std::vector<std::uint16_t>{1000});

    // Height 0x0190 is 400. With pane value 101 the mask leaves the 160 by 480 list and joins none
    // for its new size, but it still keeps the value.
    EXPECT_EQ(Send(pool, {0xA6, 0xE8, 0x03, 160, 0, 0x90, 0x01, 101}).second, 0u);
    EXPECT_TRUE(pool.GetPanes().GetPaneList(160, 480, VT_TYPE_DATA_MASK)->empty());
    EXPECT_TRUE(pool.GetPanes().GetPaneList(160, 400, VT_TYPE_DATA_MASK)->empty()) << "101 leaves the panes";
    EXPECT_EQ(mask->GetPaneValue(), 101u);

    // Width 0 undoes the resizing: the mask returns to 480 by 480 and its pane value to 0,
    // although the command carries 400 and 3.
    EXPECT_EQ(Send(pool, {0xA6, 0xE8, 0x03, 0, 0, 0x90, 0x01, 3}).second, 0u);
    EXPECT_EQ(mask->GetWidth(), 480);
    EXPECT_EQ(mask->GetHeight(), 480);
    EXPECT_FALSE(mask->IsResized());
    EXPECT_EQ(mask->GetPaneValue(), 0u);
}

TEST_F(MasksTest, VTPlusRecordsReapplyTheProprietarySettings)
{
    VTObjectPool pool(VT_POOL_USER_SETTINGS);
    Load(pool, Records());
    Add(pool, 600, new TestDisplayable(VT_TYPE_KEY));
    auto* mask = static_cast<VTDataMask*>(pool.FindObject(1000));
    auto* maskWithKey = static_cast<VTParent*>(mask);
    maskWithKey->AddChild(600, 0, 0);
    ASSERT_EQ(mask->AssignShortcut(2000, 'B'), 0u);
    ASSERT_EQ(mask->AssignShortcut(600, 'C'), 0u);
    services.layoutActive = true;
    ASSERT_EQ(Send(pool, {0xA6, 0xE8, 0x03, 160, 0, 0x90, 0x01, 0}).second, 0u);

    // Each record is a length of 8 in four bytes, low byte first, and then the 8-byte command that
    // restores the setting when it is replayed. The shortcut comes before the size, 2 * 12 = 24
    // bytes together.
    const std::vector<std::uint8_t> expected = {8, 0, 0, 0, 0xAF, 0xE8, 0x03, 205, 'B', 0xD0, 0x07, 0xFF,
                                                8, 0, 0, 0, 0xA6, 0xE8, 0x03, 160, 0, 0x90, 0x01, 0xFF};
    std::vector<std::uint8_t> written(mask->GetVTPCommandsSize(), 0xEE);
    EXPECT_EQ(mask->WriteVTPCommands(written.data()), expected.size());
    EXPECT_EQ(written, expected) << "keys keep their letters themselves";

    auto* container = static_cast<VTContainer*>(pool.FindObject(2000));
    // A plain container has nothing to store; setting the group flag alone accounts for the 12
    // bytes written below.
    EXPECT_EQ(container->GetVTPCommandsSize(), 0u);
    container->SetGroupFlag(1);
    std::vector<std::uint8_t> group(container->GetVTPCommandsSize());
    container->WriteVTPCommands(group.data());
    EXPECT_EQ(group, (std::vector<std::uint8_t>{8, 0, 0, 0, 0xAF, 0xD0, 0x07, 209, 1, 0xFF, 0xFF, 0xFF}));
}

TEST_F(MasksTest, ShortcutSetsAndPanesKeepTheirEntries)
{
    VTShortCutSet set;
    // A letter outside 'A' to 'J' counts as used, so it never looks free to a caller, and setting
    // it stores nothing: the object set under both letters is found under 'J'.
    EXPECT_TRUE(set.IsShortCutUsed('K'));
    EXPECT_FALSE(set.IsShortCutUsed('J'));
    set.SetShortCut('K', VTPoolObjRef(1, 2), 3, 4);
    set.SetShortCut('J', VTPoolObjRef(1, 2), 3, 4);
    EXPECT_EQ(set.GetLetter(VTPoolObjRef(1, 2)), 'J');
    EXPECT_EQ(set.GetLetter(VTPoolObjRef()), 0);
    VTPoolObjRef object;
    std::int32_t x = 0;
    std::int32_t y = 0;
    EXPECT_FALSE(set.GetShortCut(10, object, x, y));
    const VTShortCutSet copy = set;
    set.Clear();
    EXPECT_FALSE(set.IsShortCutUsed('J'));
    EXPECT_TRUE(copy.IsShortCutUsed('J'));

    // The 80 by 80 key panes exist only when Initialize is given true. Without them the key is
    // passed over when added or removed and GetPaneList gives null; with them the list is still
    // there after its last id is removed.
    for (bool advanced : {false, true}) {
        VTPanes panes;
        panes.Initialize(advanced);
        EXPECT_EQ(panes.FindPaneSet(80, 80, VT_TYPE_KEY) != nullptr, advanced);
        TestDisplayable key(VT_TYPE_KEY);
        key.SetObjectId(7);
        key.SetSizeForTest(80, 80);
        panes.AddObject(key);
        panes.AddObject(key);
        if (advanced) {
            EXPECT_EQ(*panes.GetPaneList(80, 80, VT_TYPE_KEY), std::vector<std::uint16_t>{7});
        }
        panes.RemoveObject(key);
        EXPECT_EQ(panes.GetPaneList(80, 80, VT_TYPE_KEY) == nullptr, !advanced);
    }
}

TEST_F(MasksTest, TheWorkingSetIsChosenFromTheMenu)
{
    VTObjectPool pool(kBusPool);
    Load(pool, Records());
    // Both pools write into the same event list, so it shows the order across them: the working
    // set in front is deactivated before the chosen one is activated.
    VTObjectPool shown(kBusPool + 1);
    Load(shown, Records());
    services.pools[kBusPool + 1] = &shown;
    services.activePool = kBusPool + 1;
    auto* set = static_cast<VTWorkingSet*>(pool.FindObject(1));

    EXPECT_FALSE(set->IsSelectable());
    services.menuMode = true;
    EXPECT_TRUE(set->IsSelectable());
    EXPECT_EQ(set->GetWidth(), 160);
    EXPECT_EQ(set->GetHeight(), 80);

    set->OnEnterRelease();
    EXPECT_EQ(services.activePoolChanges.back(), (std::pair<std::uint32_t, std::uint16_t>{3, kBusPool}));
    // The shown pool's working set was deactivated, then this one activated.
    EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_DEACTIVATE, VT_EVENT_ON_ACTIVATE}));

    events.clear();
    // Choosing the pool already in front changes no pool and raises no event, but it still ends
    // menu mode.
    services.menuMode = true;
    const std::size_t changes = services.activePoolChanges.size();
    set->OnEnterRelease();
    EXPECT_TRUE(events.empty()) << "already in front";
    EXPECT_EQ(services.activePoolChanges.size(), changes);
    EXPECT_EQ(pool.GetActivityState(), 3u);
    EXPECT_FALSE(services.menuMode) << "the menu stays open over the working set chosen";
}

} // namespace
