/*
 * Runs soft keys, buttons and soft key masks through pressing, end-of-pool checks, commands and
 * drawing. Each test loads a pool from written records through the fixture, drives it by direct
 * calls or by commands sent through both stages, and then compares object state, logged events and
 * what the shared services recorded. Which button is pressed, and its activation state, is kept
 * once for the whole terminal and not per pool, so a press in one object changes what another
 * reports. The pool id matters as much as the record, because several checks and commands answer
 * differently for a bus pool and a proprietary one.
 */
#include <gtest/gtest.h>

#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTDataMask.hpp"
#include "VTObjects/VTSoftKeyMask.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTObjectsPaint.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

// The two ids select the rule set under test. A key with key code 0 ends with VT_RESULT_TRIVIAL in
// pool 40, for instance, and with 0 in the proprietary pool.
constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kProprietaryPool = VT_POOL_USER_SETTINGS;
// Load puts a 20 by 10 block under this id in the pools it builds, so records can name it as a
// child. Records in the tests keep clear of this id, of 1 and of 1000, which Load uses itself.
constexpr std::uint16_t kBlockId = 10;

class ButtonsTest : public ObjectsTest {
protected:
    // A pool of the writer's records with a working set, a block to show and
    // a macro per event that records the events raised.
    std::unique_ptr<VTObjectPool> Load(std::uint16_t poolId, const std::vector<pw::Bytes>& records,
                                       bool withWorkingSet = true)
    {
        auto pool = std::make_unique<VTObjectPool>(poolId);
        pool->GetPanes().Initialize(true);
        Add(*pool, kBlockId, new PaintedBlock(VT_TYPE_RECTANGLE, 12, 20, 10));
        // The log object ends with this function, yet events raised later still land in the
        // fixture's vector. That vector must therefore outlive any use of the pool's macros.
        EventLog log(*pool, events);
        std::vector<pw::Bytes> all = records;
        // The working set names mask 1000 as active before that mask's record is read, so the load
        // has to accept a forward reference. Leaving the set out makes a pool whose presses are
        // neither recorded nor logged.
        if (withWorkingSet)
            all.push_back(pw::WorkingSet(1).ActiveMask(1000).Children({{kBlockId, 0, 0}}));
        all.push_back(pw::DataMask(1000));
        // The namespace has to be spelled out, since the member of the same name hides the free
        // function.
        EXPECT_EQ(vtobjects_test::Load(*pool, all), 0u);
        // The services keep only a raw pointer. The caller must hold the returned pool for as long
        // as it can be looked up by id, and a second load with the same id replaces the entry.
        services.pools[poolId] = pool.get();
        return pool;
    }
    // Commands are 8 bytes, the unused ones 0xFF.
    static Stages Send(VTObjectPool& pool, std::vector<std::uint8_t> bytes)
    {
        // A four-byte enable command gains four 0xFF bytes here. Anything beyond eight bytes would
        // be cut off, so longer commands can't be sent this way.
        bytes.resize(8, 0xFF);
        return SendBothStages(pool, bytes);
    }
    // The id goes out low byte first: 4000 is 0x0FA0 and becomes 0xA0, 0x0F. The value starts at
    // byte 4, also low byte first when it is wider than a byte.
    static std::vector<std::uint8_t> ChangeAttribute(std::uint16_t id, std::uint8_t attribute,
                                                     std::vector<std::uint8_t> value)
    {
        std::vector<std::uint8_t> bytes = {VT_FUNC_CHANGE_ATTRIBUTE, static_cast<std::uint8_t>(id),
                                           static_cast<std::uint8_t>(id >> 8), attribute};
        bytes.insert(bytes.end(), value.begin(), value.end());
        return bytes;
    }
    // The size is asked for first and must equal the count written. The 0xEE fill makes a byte
    // that was counted but not written show up when the result is compared.
    static pw::Bytes VTPOf(VTObject& object)
    {
        pw::Bytes bytes(object.GetVTPCommandsSize(), 0xEE);
        EXPECT_EQ(object.WriteVTPCommands(bytes.data()), bytes.size());
        return bytes;
    }

    // Holds event codes in the order raised, without the object that raised them. Pools loaded in
    // the same test share it, so a test clears it before a step it wants to look at alone.
    std::vector<std::uint8_t> events;
};

// --- Press, release, latching ---

TEST_F(ButtonsTest, ALatchingButtonRaisesPressWhenItLatchesAndReleaseWhenItUnlatches)
{
    // Bit 0 of the options makes the button latchable and bit 1 says it is latched, so 1 loads as
    // a latching button that is up.
    auto pool = Load(kBusPool, {pw::Button(100).Size(100, 40).Options(1).Macros(EventLog::All())});
    auto* button = static_cast<VTInputButton*>(pool->FindObject(100));
    ASSERT_TRUE(button->IsLatchable());

    button->OnEnterPress();
    EXPECT_EQ(VTButton::GetActivationState(), VT_BUTTON_PRESSED);
    button->OnEnterRelease();
    // Two notions of pressed part here: the button itself stays down because it is latched, while
    // the terminal-wide record is already empty.
    EXPECT_TRUE(button->IsPressed()) << "latched: drawn pressed between the presses";
    EXPECT_FALSE(VTButton::IsButtonPressed());
    EXPECT_EQ(VTButton::GetActivationState(), VT_BUTTON_RELEASED);
    EXPECT_EQ(button->GetOptions(), 3) << "stored latched";

    // The second cycle unlatches, which takes the stored options from 3 back to 1.
    button->OnEnterPress();
    button->OnEnterRelease();
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(button->GetOptions(), 1);
    // Two full press and release cycles leave just two events. The events follow the latch and not
    // the physical key, so the first release and the second press raise nothing.
    EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_KEY_PRESS, VT_EVENT_ON_KEY_RELEASE}));
}

TEST_F(ButtonsTest, PressAndReleaseKeepTheTerminalWideRecord)
{
    // Key 101 carries no macros, so whatever appears in the log comes from key 100.
    auto pool = Load(kBusPool, {pw::Key(100).KeyCode(9).Macros(EventLog::All()), pw::Key(101)});
    auto* key = static_cast<VTSoftKey*>(pool->FindObject(100));
    auto* other = static_cast<VTSoftKey*>(pool->FindObject(101));

    EXPECT_FALSE(VTButton::MarkButtonHeld()) << "nothing pressed";
    key->OnEnterPress();
    EXPECT_EQ(VTPressedButtonRecord(), VTPoolObjRef(kBusPool, 100));
    EXPECT_TRUE(key->IsPressed());
    EXPECT_FALSE(other->IsPressed());
    EXPECT_TRUE(VTButton::MarkButtonHeld());
    EXPECT_EQ(VTButton::GetActivationState(), VT_BUTTON_HELD);
    // Pressing the same key again without a release must not fall back from held to pressed, nor
    // raise a second press event.
    key->OnEnterPress();
    EXPECT_EQ(VTButton::GetActivationState(), VT_BUTTON_HELD) << "a repeated press holds";

    services.invalidations.clear();
    // No release of key 100 comes first. The new press takes over the single record, and key 100
    // gets a redraw but no release event, as the log at the end confirms.
    other->OnEnterPress();
    EXPECT_EQ(services.invalidations, (std::vector<std::uint32_t>{VT_CHANGE_NEW_AREA, VT_CHANGE_NEW_AREA}))
        << "the key pressed before is redrawn, then the new one";
    other->OnEnterRelease();
    EXPECT_FALSE(VTButton::IsButtonPressed());
    EXPECT_EQ(VTButton::GetActivationState(), VT_BUTTON_RELEASED);
    EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_KEY_PRESS}))
        << "a held press raises no second event; the other key has no macros";
}

TEST_F(ButtonsTest, APressWithoutAWorkingSetOnlyRedraws)
{
    auto pool = Load(kProprietaryPool, {pw::Key(100).Macros(EventLog::All())}, false);
    auto* key = static_cast<VTSoftKey*>(pool->FindObject(100));
    // The state is set by hand to a known value, so that the check after the press proves the
    // press left it alone.
    VTPressedButtonState() = VT_BUTTON_RELEASED;
    key->OnEnterPress();
    EXPECT_TRUE(key->IsPressed());
    EXPECT_EQ(VTButton::GetActivationState(), VT_BUTTON_RELEASED);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(services.invalidations.empty());
}

TEST_F(ButtonsTest, AGonePressedButtonIsNotRedrawn)
{
    auto pool = Load(kBusPool, {pw::Key(100)});
    static_cast<VTSoftKey*>(pool->FindObject(100))->OnEnterPress();
    // The registration goes before the pool is destroyed, so a lookup of pool 40 finds nothing
    // instead of a dangling pointer. The pressed record still names object 100 of that pool at
    // this point.
    services.pools.erase(kBusPool);
    pool.reset();
    services.invalidations.clear();
    // Passing 0xFFFF for both ids empties the record. The button it named can't be found any more,
    // so no redraw may be asked for.
    VTButton::SetPressedButton(0xFFFF, 0xFFFF);
    EXPECT_TRUE(services.invalidations.empty());
    EXPECT_FALSE(VTButton::IsButtonPressed());
}

// --- Records and checks ---

TEST_F(ButtonsTest, ChecksAfterParse)
{
    // The result of the checks and the acceptance of the pool are separate expectations. Eleven
    // keys give the same error and result in both kinds of pool, but only the proprietary pool is
    // still accepted.
    struct Case {
        const char* name;
        std::uint16_t pool;
        std::vector<pw::Bytes> records;
        std::vector<std::uint32_t> errors;
        std::uint32_t result;
        bool accepted;
    };
    // The mask names key 100 eleven times. The limit of ten therefore counts references and not
    // distinct keys, and the repetition itself adds no error.
    std::vector<pw::Bytes> elevenKeys = {pw::SoftKeyMask(4000).Keys(
        {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100})};
    elevenKeys.push_back(pw::Key(100));
    std::vector<pw::Bytes> elevenKeysOwn = elevenKeys;
    // An error entry does not always reject the pool: key code 0 on the bus is logged, gives
    // VT_RESULT_TRIVIAL and is accepted. A missing key and a key of the wrong type give different
    // results, VT_RESULT_BAD_REFERENCE and VT_RESULT_INVALID_ATTRIBUTE.
    const Case cases[] = {
        {"options 2", kBusPool, {pw::Button(100).Size(50, 50).Options(2)}, {}, 0, true},
        {"options 4", kBusPool, {pw::Button(100).Size(50, 50).Options(4)}, {ErrorEntry(100, 6, 28)}, VT_RESULT_INVALID_VALUE,
         false},
        {"key code 0", kBusPool, {pw::Key(100).KeyCode(0)}, {ErrorEntry(100, 5, 38)}, VT_RESULT_TRIVIAL, true},
        {"key code 0, own pool", kProprietaryPool, {pw::Key(100).KeyCode(0)}, {}, 0, true},
        {"eleven keys", kBusPool, elevenKeys, {ErrorEntry(4000, 4, 46)}, VT_RESULT_INVALID_VALUE, false},
        {"eleven keys, own pool", kProprietaryPool, elevenKeysOwn, {ErrorEntry(4000, 4, 46)}, VT_RESULT_INVALID_VALUE,
         true},
        {"missing key", kBusPool, {pw::SoftKeyMask(4000).Keys({100, 101}), pw::Key(100)}, {ErrorEntry(4000, 4, 41)},
         VT_RESULT_BAD_REFERENCE, false},
        {"button on a key mask", kBusPool,
         {pw::SoftKeyMask(4000).Keys({100}), pw::Button(100).Size(10, 10)}, {ErrorEntry(4000, 4, 1)},
         VT_RESULT_INVALID_ATTRIBUTE, false},
        {"labelled key on a mask", kBusPool, {pw::SoftKeyMask(4000).Keys({100}), pw::Key(100).Children({{kBlockId, 0, 0}})},
         {}, 0, true},
        {"key showing a data mask", kBusPool, {pw::Key(100).Children({{1000, 0, 0}})}, {ErrorEntry(100, 5, 1)},
         VT_RESULT_INVALID_ATTRIBUTE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pool = Load(c.pool, c.records);
        const std::uint32_t result = pool->RunEndOfPoolChecks();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(Errors(*pool), c.errors);
        EXPECT_EQ(pool->AcceptsEndOfPoolResult(result), c.accepted);
    }
    // Options 2 means latched without being latchable. The table shows that it loads without an
    // error; here the stored value turns out to be 0, so the button doesn't start out pressed.
    auto pool = Load(kBusPool, {pw::Button(100).Size(50, 50).Options(2)});
    auto* button = static_cast<VTInputButton*>(pool->FindObject(100));
    EXPECT_FALSE(button->IsLatchable());
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(button->GetOptions(), 0);
}

TEST_F(ButtonsTest, KeysAndMasksHaveTheirFixedSizesAndPlaces)
{
    std::vector<std::uint16_t> ids;
    std::vector<pw::Bytes> records;
    // Eleven keys are one more than the mask has places for, which lets the last one test the
    // limit.
    for (std::uint16_t i = 0; i < 11; ++i) {
        ids.push_back(static_cast<std::uint16_t>(100 + i));
        records.push_back(pw::Key(static_cast<std::uint16_t>(100 + i)));
    }
    records.push_back(pw::SoftKeyMask(4000).Keys(ids));
    auto pool = Load(kProprietaryPool, records);
    auto* mask = static_cast<VTSoftKeyMask*>(pool->FindObject(4000));
    // The size follows from the key grid: two columns of 80 make 160, and five rows of 80 make
    // 400.
    EXPECT_EQ(mask->GetWidth(), 160);
    EXPECT_EQ(mask->GetHeight(), 400);
    EXPECT_EQ(pool->GetDisplayableObject(100)->GetWidth(), 80);
    EXPECT_EQ(pool->GetDisplayableObject(100)->GetHeight(), 80);

    // Positions are relative to the mask's own corner, not to the screen.
    struct Place {
        std::uint16_t key;
        bool found;
        std::int32_t x;
        std::int32_t y;
    };
    // The right column fills first. Counting from 0, keys 0 to 4 have x 80 and keys 5 to 9 have x
    // 0, with y being the remainder of the division by 5, times 80. Key 109 is number 9, so it
    // sits at 0, 4 * 80 = 320. Number 10 has no place.
    for (const Place p : {Place{100, true, 80, 0}, Place{104, true, 80, 320}, Place{105, true, 0, 0},
                          Place{109, true, 0, 320}, Place{110, false, 0, 0}}) {
        std::int32_t x = 0;
        std::int32_t y = 0;
        EXPECT_EQ(mask->FindObjectPosition(p.key, x, y), p.found) << p.key;
        if (p.found) {
            EXPECT_EQ(x, p.x) << p.key;
            EXPECT_EQ(y, p.y) << p.key;
        }
    }

    VTScreenItemList list;
    // Drawing adds the origin to those places: key 100 lands at 640 + 80 = 720, key 105 at 640 +
    // 0.
    mask->Render(VTRect(640, 0, 160, 400), list, 640, 0, true);
    ASSERT_EQ(list.GetCount(), 10u) << "one item per key, none for the mask, the eleventh not drawn";
    EXPECT_EQ(list.GetItem(0)->GetPoolObjRef(), VTPoolObjRef(kProprietaryPool, 100));
    EXPECT_EQ(list.GetItem(0)->GetRect(), VTRect(720, 0, 80, 80));
    EXPECT_EQ(list.GetItem(5)->GetRect(), VTRect(640, 0, 80, 80));
    EXPECT_EQ(list.GetItem(9)->GetPoolObjRef(), VTPoolObjRef(kProprietaryPool, 109));

    // Both sizes are fixed, so the command is refused in the first stage for key 100 and for mask
    // 4000 (0xA0, 0x0F), even in a proprietary pool.
    EXPECT_EQ(Send(*pool, {VT_FUNC_CHANGE_SIZE, 100, 0, 100, 0, 100, 0}).first, VT_RESULT_OTHER_ERROR);
    EXPECT_EQ(Send(*pool, {VT_FUNC_CHANGE_SIZE, 0xA0, 0x0F, 100, 0, 100, 0}).first, VT_RESULT_OTHER_ERROR);
}

TEST_F(ButtonsTest, TheShortcutFlagLendsTheLeftColumnToTheShortcutRegions)
{
    // This pool is not used directly, but it must stay loaded: the shortcut region below names its
    // key 300, which is looked up through the services.
    auto other = Load(kBusPool, {pw::Key(300)});
    std::vector<pw::Bytes> records;
    std::vector<std::uint16_t> ids;
    for (std::uint16_t i = 0; i < 8; ++i) {
        ids.push_back(static_cast<std::uint16_t>(100 + i));
        records.push_back(pw::Key(static_cast<std::uint16_t>(100 + i)));
    }
    records.push_back(pw::SoftKeyMask(4000).Keys(ids));
    auto pool = Load(kProprietaryPool, records);
    auto* mask = static_cast<VTSoftKeyMask*>(pool->FindObject(4000));
    // The rectangles are screen coordinates for a mask in its usual place at x 640. Region 17 lies
    // outside that column, and no drawn item is expected for it.
    services.regions = {{17, VTPoolObjRef(kBusPool, 300), VTRect(0, 0, 80, 80)},
                        {33, VTPoolObjRef(), VTRect(640, 400, 80, 80)},
                        {34, VTPoolObjRef(kBusPool, 300), VTRect(640, 0, 80, 80)},
                        {35, VTPoolObjRef(kBusPool, 999), VTRect(640, 80, 80, 80)}};

    EXPECT_EQ(Send(*pool, ChangeAttribute(4000, 212, {1})).second, 0u);
    ASSERT_TRUE(mask->HasShortcutFlag());
    // The area passed to the drawing call is 480 high although the mask is 400, because region 33
    // reaches down to 400 + 80.
    VTScreenItemList list;
    // A mask drawn 40 pixels left of its usual place moves the regions along.
    mask->Render(VTRect(600, 0, 160, 480), list, 600, 0, true);
    std::vector<std::pair<VTPoolObjRef, VTRect>> drawn;
    for (std::uint32_t i = 0; i < list.GetCount(); ++i)
        drawn.push_back({list.GetItem(i)->GetPoolObjRef(), list.GetItem(i)->GetRect()});
    // Nine items come from eight own keys and one foreign key. The foreign key uses up a place but
    // no own key, so 106 follows in the next region. Each region moves by 600 - 640 = -40, and
    // once the regions run out key 107, number 7, takes its normal place at y = 2 * 80.
    const std::vector<std::pair<VTPoolObjRef, VTRect>> expected = {
        {VTPoolObjRef(kProprietaryPool, 100), VTRect(680, 0, 80, 80)},
        {VTPoolObjRef(kProprietaryPool, 101), VTRect(680, 80, 80, 80)},
        {VTPoolObjRef(kProprietaryPool, 102), VTRect(680, 160, 80, 80)},
        {VTPoolObjRef(kProprietaryPool, 103), VTRect(680, 240, 80, 80)},
        {VTPoolObjRef(kProprietaryPool, 104), VTRect(680, 320, 80, 80)},
        // Region 33 shows nothing: the mask's own sixth key, at the region.
        {VTPoolObjRef(kProprietaryPool, 105), VTRect(600, 400, 80, 80)},
        // Region 34 shows another pool's key.
        {VTPoolObjRef(kBusPool, 300), VTRect(600, 0, 80, 80)},
        // Region 35 names an object that has gone: the next own key.
        {VTPoolObjRef(kProprietaryPool, 106), VTRect(600, 80, 80, 80)},
        // No further regions: the last key at its own place.
        {VTPoolObjRef(kProprietaryPool, 107), VTRect(600, 160, 80, 80)},
    };
    EXPECT_EQ(drawn, expected);
}

TEST_F(ButtonsTest, TheMaskIsToldWhenItIsShownAndHidden)
{
    // Both masks log into the same vector, so the order of hiding and showing across the two can
    // be checked.
    auto pool = Load(kBusPool, {pw::SoftKeyMask(4000).Macros(EventLog::All()), pw::SoftKeyMask(4001).Macros(EventLog::All())});
    auto* mask = static_cast<VTDataMask*>(pool->FindObject(1000));
    auto* first = static_cast<VTSoftKeyMask*>(pool->FindObject(4000));
    EXPECT_EQ(mask->ChangeSoftKeyMask(4000), 0u);
    // Setting the mask that is already set succeeds but must not raise a second show event.
    EXPECT_EQ(mask->ChangeSoftKeyMask(4000), 0u);
    EXPECT_TRUE(first->IsShown());
    EXPECT_EQ(mask->ChangeSoftKeyMask(4001), 0u);
    EXPECT_FALSE(first->IsShown());
    // The old mask is hidden before the new one is shown.
    EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_SHOW, VT_EVENT_ON_HIDE, VT_EVENT_ON_SHOW}));
    events.clear();
    // The mask is hidden already, so the plain call raises nothing. Passing true raises the event
    // regardless of the state.
    first->OnHide(false);
    first->OnHide(true);
    EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_HIDE})) << "forced";
}

// --- Commands ---

TEST_F(ButtonsTest, SelectInputObjectFocusesOnlyAShownEnabledButtonOfAnOwnPool)
{
    struct Case {
        const char* name;
        std::uint16_t pool;
        std::uint8_t option;
        std::function<void(VTObjectPool&)> setup;
        std::uint32_t first;
    };
    const auto none = [](VTObjectPool&) {};
    // Option 0xFF asks for focus only, and option 0 asks to open the object for input, which a
    // button refuses. A disabled button reports not shown as well as disabled, even though the
    // services say it is on screen. An open list, pad or keyboard blocks the focus with
    // VT_RESULT_INPUT_ACTIVE.
    const Case cases[] = {
        {"bus pool", kBusPool, 0xFF, none, VT_RESULT_OTHER_ERROR},
        {"open for input", kProprietaryPool, 0, none, VT_RESULT_OTHER_ERROR},
        {"disabled", kProprietaryPool, 0xFF,
         [](VTObjectPool& p) { Send(p, {VT_FUNC_ENABLE_DISABLE, 100, 0, 0}); },
         VT_RESULT_NOT_SHOWN | VT_RESULT_DISABLED},
        {"not shown", kProprietaryPool, 0xFF, [this](VTObjectPool&) { services.shown = false; },
         VT_RESULT_NOT_SHOWN},
        {"list open", kProprietaryPool, 0xFF,
         [](VTObjectPool&) { VTOpenDropDownRecord() = VTPoolObjRef(kProprietaryPool, 7); }, VT_RESULT_INPUT_ACTIVE},
        {"pad open", kProprietaryPool, 0xFF, [this](VTObjectPool&) { services.padOpen = true; },
         VT_RESULT_INPUT_ACTIVE},
        {"keyboard shown", kProprietaryPool, 0xFF, [this](VTObjectPool&) { services.keyboardOpen = true; },
         VT_RESULT_INPUT_ACTIVE},
        {"focus", kProprietaryPool, 0xFF, [this](VTObjectPool&) { services.menuMode = true; },
         VT_RESULT_SECOND_STAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The open list record is terminal-wide and the service flags belong to the fixture, so
        // both outlive a pool. Without this reset the list or pad case would spoil the cases after
        // it.
        services.shown = true;
        services.padOpen = services.keyboardOpen = services.menuMode = false;
        services.forcedFocus.clear();
        services.menuCloses = 0;
        VTOpenDropDownRecord() = VTPoolObjRef();
        auto pool = Load(c.pool, {pw::Button(100).Size(60, 30).Macros(EventLog::All())});
        c.setup(*pool);
        events.clear();
        const Stages answer = Send(*pool, {VT_FUNC_ECU_SELECT_INPUT_OBJECT, 100, 0, c.option});
        EXPECT_EQ(answer.first, c.first);
        // The focus moves in the second stage only. The successful case starts in menu mode, so it
        // also proves that the menu is closed exactly once.
        if (c.first == VT_RESULT_SECOND_STAGE) {
            EXPECT_EQ(answer.second, 0u);
            EXPECT_EQ(services.forcedFocus, (std::vector<VTPoolObjRef>{VTPoolObjRef(kProprietaryPool, 100)}));
            EXPECT_EQ(services.menuCloses, 1);
        } else {
            EXPECT_TRUE(services.forcedFocus.empty());
        }
    }
}

TEST_F(ButtonsTest, EnableDisableBelongsToOwnPoolsAndIsStoredAsAVTPlusRecord)
{
    auto bus = Load(kBusPool, {pw::Key(100)});
    EXPECT_EQ(Send(*bus, {VT_FUNC_ENABLE_DISABLE, 100, 0, 0}).first, VT_RESULT_OTHER_ERROR);

    // The two bytes of 0x1234 differ, so a swapped byte order would show in the commands and in
    // the stored record.
    auto pool = Load(kProprietaryPool, {pw::Key(0x1234).Macros(EventLog::All()), pw::Button(100).Size(40, 40)});
    auto* key = static_cast<VTSoftKey*>(pool->FindObject(0x1234));
    // A key loads enabled, so enabling it answers 0 straight away and asks for no second stage.
    EXPECT_EQ(Send(*pool, {VT_FUNC_ENABLE_DISABLE, 0x34, 0x12, 1}).first, 0u) << "unchanged";
    EXPECT_EQ(Send(*pool, {VT_FUNC_ENABLE_DISABLE, 0x34, 0x12, 2}).first, VT_RESULT_INVALID_VALUE);
    // Only a departure from the loaded state is stored, and so an enabled key has no record.
    EXPECT_TRUE(VTPOf(*key).empty());
    const Stages disable = Send(*pool, {VT_FUNC_ENABLE_DISABLE, 0x34, 0x12, 0});
    EXPECT_EQ(disable.first, VT_RESULT_SECOND_STAGE);
    EXPECT_EQ(disable.second, 0u);
    EXPECT_FALSE(key->IsSelectable());
    // The key has a macro for each event, yet disabling it raises none.
    EXPECT_TRUE(events.empty());
    // The first four bytes are the length, low byte first: 8. The command itself follows, padded
    // with 0xFF to eight bytes.
    EXPECT_EQ(VTPOf(*key), (pw::Bytes{0x08, 0, 0, 0, 0xA1, 0x34, 0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));

    // Loading the stored pool replays the record.
    auto reloaded = Load(kProprietaryPool, {pw::Key(0x1234)});
    auto* again = static_cast<VTSoftKey*>(reloaded->FindObject(0x1234));
    const pw::Bytes record = VTPOf(*key);
    // The length prefix is skipped, because the pool takes only the command that follows it.
    EXPECT_EQ(Send(*reloaded, pw::Bytes(record.begin() + 4, record.end())).second, 0u);
    EXPECT_FALSE(again->IsEnabledFlagSet());
}

TEST_F(ButtonsTest, AttributeChecks)
{
    // The value holds the raw bytes from byte 4 on, so a two-byte width of 200 is written as 200,
    // 0.
    struct Case {
        const char* name;
        std::uint16_t pool;
        std::uint16_t object;
        std::uint8_t attribute;
        std::vector<std::uint8_t> value;
        std::uint32_t first;
    };
    // Commands are stricter than loading: options 2 loads and is cleared, but is refused as a
    // change. Key code 0 is fine for a button and refused for a soft key. The options and the
    // shortcut flag, attribute 212, can be changed in proprietary pools only.
    const Case cases[] = {
        {"button width", kBusPool, 100, 1, {200, 0}, VT_RESULT_SECOND_STAGE},
        {"button border", kBusPool, 100, 4, {5}, VT_RESULT_SECOND_STAGE},
        {"button key code any", kBusPool, 100, 5, {0}, VT_RESULT_SECOND_STAGE},
        {"button options, bus pool", kBusPool, 100, 6, {1}, VT_RESULT_INVALID_ATTRIBUTE},
        {"button options 1", kProprietaryPool, 100, 6, {1}, VT_RESULT_SECOND_STAGE},
        {"button options 3", kProprietaryPool, 100, 6, {3}, VT_RESULT_SECOND_STAGE},
        {"button options 2", kProprietaryPool, 100, 6, {2}, VT_RESULT_INVALID_ATTRIBUTE},
        {"button options 4", kProprietaryPool, 100, 6, {4}, VT_RESULT_INVALID_ATTRIBUTE},
        {"key background", kBusPool, 101, 1, {3}, VT_RESULT_SECOND_STAGE},
        {"key code 0", kBusPool, 101, 2, {0}, VT_RESULT_INVALID_VALUE},
        {"key code 7", kBusPool, 101, 2, {7}, VT_RESULT_SECOND_STAGE},
        {"key shortcut, bus pool", kBusPool, 101, 212, {1}, VT_RESULT_INVALID_ATTRIBUTE},
        {"key shortcut 2", kProprietaryPool, 101, 212, {2}, VT_RESULT_INVALID_VALUE},
        {"key shortcut 1", kProprietaryPool, 101, 212, {1}, VT_RESULT_SECOND_STAGE},
        {"key unknown", kBusPool, 101, 3, {1}, VT_RESULT_INVALID_ATTRIBUTE},
        {"mask shortcut, bus pool", kBusPool, 4000, 212, {1}, VT_RESULT_INVALID_ATTRIBUTE},
        {"mask background", kBusPool, 4000, 1, {1}, VT_RESULT_SECOND_STAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pool = Load(c.pool, {pw::Button(100).Size(50, 50), pw::Key(101), pw::SoftKeyMask(4000)});
        const Stages answer = Send(*pool, ChangeAttribute(c.object, c.attribute, c.value));
        EXPECT_EQ(answer.first, c.first);
        // The second answer is 0 for the refused changes too, so only the first one tells a
        // refusal.
        EXPECT_EQ(answer.second, 0u);
    }

    auto pool = Load(kProprietaryPool, {pw::Button(100).Size(50, 50).KeyCode(4)});
    auto* button = static_cast<VTInputButton*>(pool->FindObject(100));
    // The bytes 0x2C, 0x01 are 0x012C, which is 300.
    Send(*pool, ChangeAttribute(100, 1, {0x2C, 0x01}));
    Send(*pool, ChangeAttribute(100, 5, {9}));
    // Options 3 sets the latch directly, so the button reads as pressed without a press having
    // happened.
    Send(*pool, ChangeAttribute(100, 6, {3}));
    EXPECT_EQ(button->GetWidth(), 300);
    EXPECT_EQ(button->GetKeyCode(), 9);
    EXPECT_TRUE(button->IsLatchable());
    EXPECT_TRUE(button->IsPressed()) << "options 3: latched";
}

TEST_F(ButtonsTest, TheShortcutFlagJoinsTheKeyPanesAndIsStored)
{
    auto pool = Load(kProprietaryPool, {pw::Key(0x0102), pw::SoftKeyMask(0x0304)});
    // The pointer is fetched once and read again after each change, so the list has to be updated
    // in place. The size asked for is that of a key, 80 by 80.
    const auto* panes = pool->GetPanes().GetPaneList(80, 80, VT_TYPE_KEY);
    ASSERT_NE(panes, nullptr);
    EXPECT_TRUE(panes->empty());

    EXPECT_EQ(Send(*pool, ChangeAttribute(0x0102, 212, {1})).second, 0u);
    EXPECT_EQ(*panes, (std::vector<std::uint16_t>{0x0102}));
    EXPECT_EQ(services.shortcutKeys, (std::vector<VTPoolObjRef>{VTPoolObjRef(kProprietaryPool, 0x0102)}));
    // Same layout as the enable record: length 8, then the command. 0xD4 is attribute 212,
    // followed by the new value 1.
    EXPECT_EQ(VTPOf(*pool->FindObject(0x0102)),
              (pw::Bytes{0x08, 0, 0, 0, 0xAF, 0x02, 0x01, 0xD4, 0x01, 0xFF, 0xFF, 0xFF}));
    Send(*pool, ChangeAttribute(0x0102, 212, {1}));
    EXPECT_EQ(services.shortcutKeys.size(), 1u) << "unchanged: nothing told";

    Send(*pool, ChangeAttribute(0x0304, 212, {1}));
    EXPECT_EQ(VTPOf(*pool->FindObject(0x0304)),
              (pw::Bytes{0x08, 0, 0, 0, 0xAF, 0x04, 0x03, 0xD4, 0x01, 0xFF, 0xFF, 0xFF}));

    // Clearing the flag undoes all of it: the key leaves the pane list, and with the default value
    // back there is nothing to store.
    EXPECT_EQ(Send(*pool, ChangeAttribute(0x0102, 212, {0})).second, 0u);
    EXPECT_TRUE(panes->empty());
    EXPECT_TRUE(VTPOf(*pool->FindObject(0x0102)).empty());
}

// --- Rendering ---

TEST_F(ButtonsTest, ContentMovesDownWhilePressedAndDisabledButtonsAreDithered)
{
    auto pool = Load(kProprietaryPool,
                     {pw::Button(100).Size(100, 40).Background(7).Options(1).Children({{kBlockId, 2, 3}}),
                      pw::Button(101).Size(100, 40).Background(255).Children({{kBlockId, 0, 0}})});
    auto* button = static_cast<VTInputButton*>(pool->FindObject(100));
    VTScreenItemList list;
    button->Render(VTRect(0, 0, 800, 480), list, 10, 20, true);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetItem(0)->GetRect(), VTRect(10, 20, 100, 40));
    // The child's place adds up as 10 + 4 + 2 = 16 and 20 + 4 + 3 = 27.
    EXPECT_EQ(list.GetItem(1)->GetRect(), VTRect(16, 27, 20, 10)) << "content box at +4, child at +2, +3";

    button->OnEnterPress();
    list.Clear();
    button->Render(VTRect(0, 0, 800, 480), list, 10, 20, true);
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.GetItem(1)->GetRect(), VTRect(16, 30, 20, 10)) << "moved down by 3";
    // The blend comes after the child in the list and so lies over it. It covers the content box,
    // also moved down by 3: x 10 + 4, y 20 + 4 + 3, and 4 less on each side makes 92 by 32.
    EXPECT_EQ(list.GetItem(2)->GetBlendColour(), 8);
    EXPECT_EQ(list.GetItem(2)->GetRect(), VTRect(14, 27, 92, 32));

    // Background 255 stands for none here, so this press adds no blend and the third item can only
    // be the dither.
    auto* clear = static_cast<VTInputButton*>(pool->FindObject(101));
    clear->OnEnterPress();
    Send(*pool, {VT_FUNC_ENABLE_DISABLE, 101, 0, 0});
    list.Clear();
    clear->Render(VTRect(0, 0, 800, 480), list, 0, 0, true);
    ASSERT_EQ(list.GetCount(), 3u) << "no blend without a background";
    EXPECT_TRUE(list.GetItem(2)->GetDitherFlag());
    // The dither comes last and covers the whole button, border included, not just the content
    // box.
    EXPECT_EQ(list.GetItem(2)->GetRect(), VTRect(0, 0, 100, 40));
}

TEST_F(ButtonsTest, GoldenButtonsAndKeys)
{
    // Buttons 100 and 101 have identical records, so a difference between them in the picture
    // comes from the latch alone.
    auto pool = Load(kProprietaryPool,
                     {pw::Button(100).Size(120, 50).Background(7).Border(1).Options(1).Children({{kBlockId, 10, 8}}),
                      pw::Button(101).Size(120, 50).Background(7).Border(1).Options(1).Children({{kBlockId, 10, 8}}),
                      pw::Key(102).Background(11).Children({{kBlockId, 20, 30}})});
    // Press and release leave the button latched before anything is rendered. The item list is
    // built from the state at that moment, so this can't move below the render calls.
    static_cast<VTInputButton*>(pool->FindObject(100))->OnEnterPress();
    static_cast<VTInputButton*>(pool->FindObject(100))->OnEnterRelease();
    Send(*pool, {VT_FUNC_ENABLE_DISABLE, 102, 0, 0});

    // The three objects fit without touching: the buttons end at x 125 and y 55 and 112, and the
    // key covers 150 to 230 by 10 to 90.
    VTGALWin32 surface = vtgaltest::Surface(280, 120, 0);
    VTScreenItemList list;
    const VTRect all(0, 0, 280, 120);
    pool->GetDisplayableObject(100)->Render(all, list, 5, 5, true);
    pool->GetDisplayableObject(101)->Render(all, list, 5, 62, true);
    pool->GetDisplayableObject(102)->Render(all, list, 150, 10, true);
    PaintItems(surface, list, *pool);
    vtgaltest::ExpectMatchesGolden(surface, "buttons-latched-released-disabled-key.png");
}

} // namespace
