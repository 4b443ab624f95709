/*
 * Exercises VTInputNumber from its pool record to its pixels: parsing and writing back, reference
 * checks, attribute changes, editing in place or on the number pad, stepping, throttled reports
 * and drawing. Each test builds records with vtpoolwriter, loads them into a VTObjectPool and
 * drives the object by key codes, by commands or by direct calls. What comes out is read from the
 * recording services object, the event log and the pool. The edit itself lives outside the object,
 * behind VTNumberEdit and VTNumberEditRecord, so it is shared by every number and carries over
 * between cases. Time comes from a stepped clock, which makes acceleration and throttling
 * repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Fonts/Font.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTObjects/VTNumberVariable.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

// The same record behaves differently by pool id: only the proprietary pool accepts attribute 15
// and draws an outline, so several tables below name their pool.
constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kProprietaryPool = VT_POOL_USER_SETTINGS;
constexpr std::uint16_t kFont = 23;
constexpr std::uint16_t kVariable = 21;
constexpr std::uint16_t kNumber = 9;
// The font colour, chosen apart from the background 4 and the fill 7 of the drawing test, so a
// pixel of 9 there can only be text.
constexpr std::uint8_t kInk = 9;

using Messages = std::vector<std::vector<std::uint8_t>>;

// The reports of the edit: VT Change Numeric Value and VT Select Input Object.
std::vector<std::uint8_t> ChangeNumericValue(std::uint16_t id, std::uint32_t value)
{
    return IdCommand(0x05, id, 0xFF, value);
}

std::vector<std::uint8_t> Selection(std::uint16_t id, bool open) { return IdCommand(0x03, id, open ? 1 : 0, 0xFFFFFFFF); }

// Fixture that couples a parsed number to an event log and a controllable clock, and hands out
// sent messages in batches.
class InputNumberTest : public ObjectsTest {
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        // Key runs and report intervals are measured on this clock, so a test decides how far
        // apart two keys are.
        TimerServiceSetClock(&clock);
    }
    void TearDown() override
    {
        // The font factory is static. Without this the fake one set by the drawing test would stay
        // in place for the tests that follow.
        VTGALWin32::SetFontFactory(nullptr);
        ObjectsTest::TearDown();
    }

    // The number as a pool of that id parsed it, the pool known to the
    // terminal, every event recorded.
    VTInputNumber* Parse(VTObjectPool& pool, pw::InputNumber record)
    {
        services.pools[pool.GetObjectId()] = &pool;
        log = std::make_unique<EventLog>(pool, events);
        EXPECT_EQ(Load(pool, {pw::WorkingSet(1), pw::FontAttributes(kFont).Colour(kInk), pw::NumberVariable(kVariable, 0),
                              record.Font(kFont).Macros(EventLog::All())}),
                  0u);
        return static_cast<VTInputNumber*>(pool.FindObject(kNumber));
    }
    // Messages sent since the last call.
    Messages Sent()
    {
        Messages sent;
        sent.swap(services.sent);
        return sent;
    }
    // Only the value reports among them.
    Messages Reports()
    {
        Messages reports;
        for (auto& message : Sent())
            if (message[0] == 0x05)
                reports.push_back(message);
        return reports;
    }

    SteppedClock clock{10000};
    std::vector<std::uint8_t> events;
    std::unique_ptr<EventLog> log;
};

// The record must survive a round trip byte for byte. The limits are unsigned, so 0xFFFFFFF0 stays
// a large maximum, while the offset is signed and keeps its -7.
TEST_F(InputNumberTest, TheRecordCarriesLimitsAndOptions2)
{
    const pw::Bytes record = pw::InputNumber(kNumber)
                                 .Size(60, 16)
                                 .Background(3)
                                 .Font(kFont)
                                 .Options(0x41)
                                 .Variable(kVariable)
                                 .Value(0x12345678)
                                 .Limits(10, 0xFFFFFFF0)
                                 .Offset(-7)
                                 .Scale(0.5f)
                                 .Decimals(2)
                                 .Format(1)
                                 .Justification(2)
                                 .Options2(3)
                                 .Macros({{22, 4}});
    VTObjectPool pool(kBusPool);
    ASSERT_EQ(Load(pool, {record}), 0u);
    auto* number = dynamic_cast<VTInputNumber*>(pool.FindObject(kNumber));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetMinimum(), 10u);
    EXPECT_EQ(number->GetMaximum(), 0xFFFFFFF0u);
    EXPECT_EQ(number->GetOffset(), -7);
    EXPECT_EQ(number->GetDecimals(), 2);
    EXPECT_TRUE(number->GetEnabledFlag());
    EXPECT_TRUE(number->IsRealTimeEditing());
    ASSERT_EQ(number->GetSerializedSize(), record.size());
    // Emit leaves out the first three bytes of the record although GetSerializedSize counts them,
    // so they are copied over by hand. The rest is filled with 0xEE, which makes a byte that Emit
    // skips show up in the comparison.
    pw::Bytes written(record.begin(), record.begin() + 3);
    written.resize(record.size(), 0xEE);
    EXPECT_EQ(number->Emit(written.data() + 3), record.size() - 3);
    EXPECT_EQ(written, record);

    // Bit 0 of options 2 enables the number and bit 1 turns on real-time editing. The value 2 thus
    // gives a number that is disabled, not selectable, and still marked real-time.
    VTObjectPool disabled(kBusPool);
    ASSERT_EQ(Load(disabled, {pw::InputNumber(kNumber).Options2(2)}), 0u);
    auto* off = static_cast<VTInputNumber*>(disabled.FindObject(kNumber));
    EXPECT_FALSE(off->GetEnabledFlag());
    EXPECT_FALSE(off->IsSelectable());
    EXPECT_TRUE(off->IsRealTimeEditing());

    pw::Bytes cut = pw::InputNumber(kNumber);
    cut.resize(cut.size() - 3);
    VTObjectPool short_(kBusPool);
    EXPECT_NE(Load(short_, {cut}), 0u) << "a record cut in its tail";
}

// Load only parses: each of these records loads with result 0, and the bad ones are found later by
// CheckReferences, which returns the result and leaves one error entry in the pool.
TEST_F(InputNumberTest, LoadedNumbersAreChecked)
{
    struct Case {
        const char* name;
        pw::InputNumber record;
        std::uint8_t code;
        std::uint32_t result;
    };
    // Eight decimals are an error in a loaded record, whereas an attribute change accepts up to
    // 15. The font 23 is present in every case, so only the record decides; id 98 belongs to no
    // object.
    const Case cases[] = {
        {"accepted, keys swapped", pw::InputNumber(kNumber).Font(kFont).Options(0x47).Options2(3), 0, 0},
        {"no font", pw::InputNumber(kNumber), 24, VT_RESULT_BAD_REFERENCE},
        {"missing variable", pw::InputNumber(kNumber).Font(kFont).Variable(98), 5, VT_RESULT_BAD_REFERENCE},
        {"decimals", pw::InputNumber(kNumber).Font(kFont).Decimals(8), 29, VT_RESULT_INVALID_VALUE},
        {"justification", pw::InputNumber(kNumber).Font(kFont).Justification(3), 30, VT_RESULT_INVALID_VALUE},
        {"format", pw::InputNumber(kNumber).Font(kFont).Format(2), 31, VT_RESULT_INVALID_VALUE},
        {"options", pw::InputNumber(kNumber).Font(kFont).Options(0x08), 6, VT_RESULT_INVALID_VALUE},
        {"options 2", pw::InputNumber(kNumber).Font(kFont).Options2(4), 27, VT_RESULT_INVALID_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTObjectPool pool(kBusPool);
        ASSERT_EQ(Load(pool, {pw::FontAttributes(kFont), c.record}), 0u);
        EXPECT_EQ(pool.FindObject(kNumber)->CheckReferences(), c.result);
        EXPECT_EQ(Errors(pool), c.code == 0 ? std::vector<std::uint32_t>{}
                                            : std::vector<std::uint32_t>{ErrorEntry(kNumber, 9, c.code)});
    }
}

// A change command runs in two stages. An accepted value answers VT_RESULT_SECOND_STAGE first and
// 0 after it; a refused one already gets its error in the first stage and must leave the old value
// in place.
TEST_F(InputNumberTest, AttributesFollowTheInputNumberColumn)
{
    struct Case {
        const char* name;
        std::uint16_t pool;
        std::uint8_t attribute;
        std::uint32_t value;
        // The results expected from the first and the second stage.
        std::uint32_t first;
        std::uint32_t second;
        // Looks at the object afterwards. For refused values it confirms that the former setting
        // is still there, such as 0 decimals after an attempt to set 16.
        std::function<bool(const VTInputNumber&)> holds;
    };
    // Attribute values travel as raw 32-bit words, so a float is given by its bit pattern. In the
    // same way 0xFFFFFFFE in the offset row reads back as -2.
    const std::uint32_t half = 0x3F000000; // 0.5f
    const Case cases[] = {
        {"minimum", kBusPool, 7, 5, VT_RESULT_SECOND_STAGE, 0, [](auto& n) { return n.GetMinimum() == 5; }},
        {"maximum", kBusPool, 8, 90, VT_RESULT_SECOND_STAGE, 0, [](auto& n) { return n.GetMaximum() == 90; }},
        {"offset", kBusPool, 9, 0xFFFFFFFE, VT_RESULT_SECOND_STAGE, 0, [](auto& n) { return n.GetOffset() == -2; }},
        {"scale", kBusPool, 10, half, VT_RESULT_SECOND_STAGE, 0, [](auto& n) { return n.GetScale() == 0.5f; }},
        {"decimals", kBusPool, 11, 15, VT_RESULT_SECOND_STAGE, 0, [](auto& n) { return n.GetDecimals() == 15; }},
        {"decimals above 15", kBusPool, 11, 16, VT_RESULT_INVALID_VALUE, 0,
         [](auto& n) { return n.GetDecimals() == 0; }},
        {"format", kBusPool, 12, 1, VT_RESULT_SECOND_STAGE, 0, [](auto& n) { return n.GetFormat() == 1; }},
        {"justification", kBusPool, 13, 2, VT_RESULT_SECOND_STAGE, 0,
         [](auto& n) { return n.GetJustification() == 2; }},
        {"options with swapped keys", kBusPool, 5, 0x40, VT_RESULT_SECOND_STAGE, 0,
         [](auto& n) { return n.GetOptions() == 0x40; }},
        {"options 2 outside proprietary pools", kBusPool, 15, 3, VT_RESULT_INVALID_ATTRIBUTE, 0,
         [](auto& n) { return !n.IsRealTimeEditing(); }},
        {"options 2", kProprietaryPool, 15, 2, VT_RESULT_SECOND_STAGE, 0,
         [](auto& n) { return n.IsRealTimeEditing() && !n.GetEnabledFlag(); }},
        {"options 2 above 3", kProprietaryPool, 15, 4, VT_RESULT_INVALID_VALUE, 0,
         [](auto& n) { return n.GetOptions2() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTObjectPool pool(c.pool);
        // The value 50 lies inside both the old limits and the new ones, 5 to 100 and 0 to 90.
        VTInputNumber* number = Parse(pool, pw::InputNumber(kNumber).Value(50).Limits(0, 100));
        const Stages stages = SendBothStages(pool, ChangeAttribute(kNumber, c.attribute, c.value));
        EXPECT_EQ(stages.first, c.first);
        EXPECT_EQ(stages.second, c.second);
        EXPECT_TRUE(c.holds(*number));
        EXPECT_EQ(number->GetValue(), 50u) << "changing the limits does not move the value";
    }
}

// One open edit locks the attributes of every number in the pool, not just of the one being
// edited. An open number pad has the same effect by itself.
TEST_F(InputNumberTest, NoAttributeChangesWhileANumberIsEdited)
{
    VTObjectPool pool(kBusPool);
    VTInputNumber* number = Parse(pool, pw::InputNumber(kNumber).Limits(0, 100));
    // A second Load adds to the pool and leaves the first number where it is, so the pointer in
    // number stays valid.
    ASSERT_EQ(Load(pool, {pw::InputNumber(10).Limits(0, 100)}), 0u);
    auto* other = static_cast<VTInputNumber*>(pool.FindObject(10));
    number->OnEnterRelease();
    ASSERT_EQ(VTNumberEditRecord(), VTPoolObjRef(kBusPool, kNumber));
    for (VTInputNumber* target : {number, other}) {
        // CheckAttribute and SetAttribute are called directly because each of them has to refuse;
        // neither may rely on the other having been asked first.
        const VTMessage& width = Message(ChangeAttribute(target->GetObjectId(), 1, 80));
        EXPECT_EQ(target->CheckAttribute(1, width), VT_RESULT_OTHER_ERROR);
        EXPECT_EQ(target->SetAttribute(1, width), VT_RESULT_OTHER_ERROR);
        EXPECT_EQ(target->GetWidth(), 0);
    }
    // The edit has to be closed before the pad flag is set, otherwise the refusal below could come
    // from the edit instead of the pad.
    number->OnEsc();
    services.padOpen = true;
    EXPECT_EQ(other->CheckAttribute(7, Message(ChangeAttribute(10, 7, 5))), VT_RESULT_OTHER_ERROR);
    services.padOpen = false;
    // With the edit and the pad both closed the same change goes through, which shows that the
    // lock is not permanent.
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(10, 7, 5)).second, 0u);
    EXPECT_EQ(other->GetMinimum(), 5u);
}

// OnEnterRelease works as a toggle: the first call opens the edit, the next one confirms it. Key
// codes from 33 up are the digits, 33 + 4 being a 4, and code 6 is Enter released.
TEST_F(InputNumberTest, EnterOnAnInPlaceEditReportsTheValue)
{
    VTObjectPool pool(kBusPool);
    VTInputNumber* number = Parse(pool, pw::InputNumber(kNumber).Variable(kVariable).Limits(0, 1000));
    auto* variable = static_cast<VTNumberVariable*>(pool.FindObject(kVariable));
    number->OnEnterRelease();
    EXPECT_TRUE(number->IsEditing());
    EXPECT_TRUE(services.numberEditActive);
    EXPECT_TRUE(services.padRequests.empty()) << "a range of 1000 is edited in place";
    EXPECT_EQ(pool.GetNumberEditObjectId(), kNumber);
    EXPECT_TRUE(VTIsOperatorInputActive());
    EXPECT_EQ(Sent(), Messages{Selection(kNumber, true)});
    EXPECT_EQ(events, std::vector<std::uint8_t>{VT_EVENT_ON_INPUT_FIELD_SELECTION});
    events.clear();

    // The bound variable belongs to the operator while the edit runs.
    pool.SetFocusObjectId(kNumber);
    EXPECT_EQ(SendBothStages(pool, {0xA8, kVariable, 0, 0xFF, 1, 0, 0, 0}).first, VT_RESULT_OTHER_ERROR);

    // Digits are appended on the right: 4 and then 2 give 42. They go straight into the bound
    // variable, before Enter confirms anything.
    for (std::uint32_t key : {33u + 4, 33u + 2})
        EXPECT_TRUE(number->OnKey(key));
    EXPECT_FALSE(number->OnKey(4)) << "Enter pressed is left to the screen manager";
    EXPECT_EQ(variable->GetValue(), 42u);
    // Two nines turn 42 into 429 and then 4299, which is above the limit and becomes 1000.
    EXPECT_TRUE(number->OnKey(33 + 9));
    EXPECT_TRUE(number->OnKey(33 + 9));
    EXPECT_EQ(variable->GetValue(), 1000u) << "digits are clamped to the maximum";
    EXPECT_TRUE(Reports().empty()) << "without real-time editing nothing is reported before Enter";

    EXPECT_TRUE(number->OnKey(6));
    // The value report carries the id of the variable, not of the number, and goes out before the
    // deselection. The new value event comes on top of the plain entry event because 0 became
    // 1000.
    EXPECT_EQ(Sent(), (Messages{ChangeNumericValue(kVariable, 1000), Selection(kNumber, false)}));
    EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_ENTRY_OF_A_VALUE, VT_EVENT_ON_ENTRY_OF_A_NEW_VALUE,
                                                 VT_EVENT_ON_INPUT_FIELD_DESELECTION}));
    EXPECT_FALSE(number->IsEditing());
    EXPECT_FALSE(services.numberEditActive);
    EXPECT_EQ(pool.GetNumberEditObjectId(), 0xFFFF);
    EXPECT_FALSE(VTIsOperatorInputActive());

    // The same value again: an entry, not a new one; the own id without a variable.
    events.clear();
    // Attribute 6 is the variable reference and 0xFFFF means none. From here on the number uses
    // its own value, which is 0.
    const Stages unbind = SendBothStages(pool, ChangeAttribute(kNumber, 6, 0xFFFF));
    EXPECT_EQ(unbind.second, 0u);
    // Drops whatever the attribute change logged, leaving only the events of the edit.
    events.clear();
    // Opened and confirmed without a key in between: the value is still reported, but the event
    // for a new value stays away.
    number->OnEnterRelease();
    number->OnEnterRelease();
    EXPECT_EQ(Sent(), (Messages{Selection(kNumber, true), ChangeNumericValue(kNumber, 0), Selection(kNumber, false)}));
    EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_INPUT_FIELD_SELECTION, VT_EVENT_ON_ENTRY_OF_A_VALUE,
                                                 VT_EVENT_ON_INPUT_FIELD_DESELECTION}));
}

// A touch or a range above 1000 sends the edit to the number pad, unless real-time editing keeps
// it in place. The border is exact: a range of 1000 is edited in place in the test above, 1001
// asks for the pad.
TEST_F(InputNumberTest, WideRangesAndTouchesOpenTheNumberPad)
{
    struct Case {
        const char* name;
        pw::InputNumber record;
        bool touch;
        bool pad;
    };
    const Case cases[] = {
        {"range above 1000", pw::InputNumber(kNumber).Limits(0, 1001), false, true},
        {"a touch", pw::InputNumber(kNumber).Limits(0, 10), true, true},
        {"real time, range above 1000", pw::InputNumber(kNumber).Limits(0, 5000).Options2(3), false, false},
        {"real time, a touch", pw::InputNumber(kNumber).Limits(0, 10).Options2(3), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTObjectPool pool(kBusPool);
        VTInputNumber* number = Parse(pool, c.record);
        services.touchMode = c.touch;
        // Recordings of the previous case and of the parsing are dropped, so the pad request and
        // the redraw found below belong to this Enter.
        services.padRequests.clear();
        services.invalidations.clear();
        number->OnEnterRelease();
        EXPECT_TRUE(number->IsEditing());
        EXPECT_EQ(pool.GetNumberEditObjectId(), kNumber);
        EXPECT_EQ(services.padRequests, c.pad ? std::vector<VTPoolObjRef>{VTPoolObjRef(kBusPool, kNumber)}
                                              : std::vector<VTPoolObjRef>{});
        // The edit record names a number only while it is edited in place. With the pad open it is
        // null, even though the object counts as editing and the pool knows its id.
        EXPECT_EQ(VTNumberEditRecord().IsNull(), c.pad);
        EXPECT_EQ(VTNumberEdit().touchStarted, c.touch && !c.pad);
        // Only an in-place edit started by touch asks for a full redraw.
        const bool fullRedraw = std::count(services.invalidations.begin(), services.invalidations.end(),
                                           std::uint32_t{VT_CHANGE_FULL_REDRAW}) != 0;
        EXPECT_EQ(fullRedraw, c.touch && !c.pad);
        // Esc has to close both kinds of edit, and it clears the shared touch flag, which would
        // otherwise reach the next case.
        number->OnEsc();
        EXPECT_EQ(pool.GetNumberEditObjectId(), 0xFFFF);
        EXPECT_FALSE(VTIsOperatorInputActive());
        EXPECT_FALSE(VTNumberEdit().touchStarted);
    }
}

// Without real-time editing Esc takes the value back from 9 to the 7 it had on opening. In real
// time the steps stay, and Esc sends the one not yet reported before the deselection.
TEST_F(InputNumberTest, EscRestoresOrReportsTheValue)
{
    struct Case {
        const char* name;
        std::uint8_t options2;
        std::uint32_t valueAfter;
        Messages sent;
    };
    const Case cases[] = {
        {"restored", 1, 7, {Selection(kNumber, false)}},
        // The first step went out at once; the second waits for the
        // throttle, so ESC owes it.
        {"real time", 3, 9, {ChangeNumericValue(kNumber, 9), Selection(kNumber, false)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTObjectPool pool(kBusPool);
        VTInputNumber* number = Parse(pool, pw::InputNumber(kNumber).Value(7).Limits(0, 40).Options2(c.options2));
        number->OnEnterRelease();
        number->OnKey(1);
        clock.Advance(50);
        number->OnKey(1);
        // Throws away the opening selection and the report of the first step, so that only what
        // Esc itself sends is compared.
        Sent();
        events.clear();
        // Code 3 is Esc. It logs no entry event, even in the real-time case where a value goes
        // out.
        EXPECT_TRUE(number->OnKey(3));
        EXPECT_EQ(number->GetValue(), c.valueAfter);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_ESC, VT_EVENT_ON_INPUT_FIELD_DESELECTION}));
        // Esc ends the edit but not the selection, and a second Esc finds nothing to close.
        EXPECT_TRUE(number->IsSelected());
        EXPECT_FALSE(VTIsOperatorInputActive());
        EXPECT_EQ(number->OnEsc(), VT_RESULT_INPUT_ACTIVE) << "nothing open any more";
        EXPECT_TRUE(Sent().empty());
    }
}

// Code 1 steps up and code 2 steps down. Fast keys switch to steps of ten over a range of 1000,
// but not over a range of 40, where thirty keys 20 ms apart move the value by exactly thirty.
TEST_F(InputNumberTest, StepKeysAccelerateOnlyOverWideRanges)
{
    // One key press: the pause before it, its code and the value expected after it.
    struct Key {
        std::uint32_t afterMs;
        std::uint32_t code;
        std::uint32_t value;
    };
    struct Case {
        const char* name;
        pw::InputNumber record;
        std::vector<Key> keys;
    };
    std::vector<Key> narrow;
    for (std::uint32_t i = 1; i <= 30; ++i)
        narrow.push_back({20, 1, i});
    std::vector<Key> wide;
    // Fast keys: fast mode waits for the fourth one and a round value.
    for (std::uint32_t i = 1; i <= 10; ++i)
        wide.push_back({50, 1, i});
    // From 10 the step is ten: 20, 30 and back to 20. The key 500 ms later leaves 20 alone, and
    // the one after it counts by one again, to 21.
    wide.insert(wide.end(), {{50, 1, 20}, {100, 1, 30}, {50, 2, 20},
                             // One slow key in fast mode does nothing, the second leaves it.
                             {500, 1, 20}, {1000, 1, 21}, {50, 1, 22},
                             // A pause ends every run.
                             {1001, 2, 21}});
    // With option 0x40 code 1 counts down and code 2 up. A step down from 0 stays at 0 instead of
    // wrapping around to a huge unsigned value.
    const Case cases[] = {
        {"range 0 to 40", pw::InputNumber(kNumber).Limits(0, 40), narrow},
        {"range 0 to 1000", pw::InputNumber(kNumber).Limits(0, 1000), wide},
        {"keys swapped", pw::InputNumber(kNumber).Value(5).Limits(0, 40).Options(0x40),
         {{20, 1, 4}, {20, 2, 5}, {20, 1, 4}}},
        {"below the step", pw::InputNumber(kNumber).Value(1).Limits(0, 40), {{20, 2, 0}, {20, 2, 0}}},
        {"scale 0 holds the value", pw::InputNumber(kNumber).Value(3).Limits(0, 40).Scale(0.0f), {{20, 1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The run of keys is kept in the shared edit state, so a fast run from the previous case
        // could otherwise carry over into this one.
        VTNumberEdit() = VTNumberEditState();
        VTObjectPool pool(kBusPool);
        VTInputNumber* number = Parse(pool, c.record);
        number->OnEnterRelease();
        // The keys step the object itself only in an in-place edit, so no case may end up on the
        // number pad.
        ASSERT_FALSE(VTNumberEditRecord().IsNull());
        std::uint32_t at = 0;
        for (const Key& key : c.keys) {
            clock.Advance(key.afterMs);
            at += key.afterMs;
            EXPECT_TRUE(number->OnKey(key.code));
            EXPECT_EQ(number->GetValue(), key.value) << "key " << key.code << " at " << at << " ms";
        }
        number->OnEsc();
    }
}

// StepUp and StepDown step once at once and begin a hold, which EditTick then repeats. EditTick is
// static and acts on the number being edited.
TEST_F(InputNumberTest, HoldingAStepButtonSpeedsUpWithTheRange)
{
    VTObjectPool pool(kBusPool);
    VTInputNumber* number = Parse(pool, pw::InputNumber(kNumber).Limits(0, 5000).Options2(3));
    // Both the touch and the range of 5000 would open the number pad; the real-time bit in the
    // record keeps the edit in place.
    services.touchMode = true;
    number->OnEnterRelease();
    ASSERT_TRUE(VTNumberEdit().touchStarted);

    number->StepUp();
    std::vector<std::uint32_t> values{number->GetValue()};
    for (int cycle = 1; cycle <= 16; ++cycle) {
        VTInputNumber::EditTick();
        values.push_back(number->GetValue());
    }
    // Four ticks pass without a step, ticks 5 to 10 add one each up to 7, and from tick 11 the
    // step is 1000. Held steps land on multiples: 7 + 1000 is 1007, rounded up to 2000. At 5000
    // the maximum holds the value.
    const std::vector<std::uint32_t> expected = {1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 7, 2000, 3000, 4000, 5000, 5000, 5000};
    EXPECT_EQ(values, expected);

    // The value already sits at its maximum, so the hold count of 0 is the clearer sign that the
    // hold is over.
    VTInputNumber::StopStepping();
    VTInputNumber::EditTick();
    EXPECT_EQ(number->GetValue(), 5000u);
    EXPECT_EQ(VTNumberEdit().holdTicks, 0u);

    // Down from the bottom stops at the minimum and stops stepping.
    number->StepDown();
    EXPECT_EQ(number->GetValue(), 4999u);
    // The hold starts anew at 4999: after four idle ticks, six steps of one reach 4993. The
    // eleventh tick takes off 1000, giving 3993, which is rounded down to 3000.
    for (int cycle = 0; cycle < 11; ++cycle)
        VTInputNumber::EditTick();
    EXPECT_EQ(number->GetValue(), 3000u) << "held steps round down to their multiple";
}

// A real-time change is reported at once if the last report is old enough. Otherwise it stays
// pending until a key or a tick finds the interval over, and then only the latest value is sent.
TEST_F(InputNumberTest, RealTimeValuesAreThrottled)
{
    VTObjectPool pool(kBusPool);
    VTInputNumber* number = Parse(pool, pw::InputNumber(kNumber).Variable(kVariable).Limits(0, 40).Options2(3));
    number->OnEnterRelease();
    Sent();

    // Twelve keys 50 ms apart: 600 ms of keys.
    std::vector<std::uint32_t> reportTimes;
    Messages reports;
    for (std::uint32_t t = 0; t < 600; t += 50) {
        EXPECT_TRUE(number->OnKey(1));
        VTInputNumber::EditTick();
        // Reports are drained in every round, so each one can be stamped with the time of the
        // round that sent it.
        for (auto& report : Reports()) {
            reportTimes.push_back(t);
            reports.push_back(report);
        }
        clock.Advance(50);
    }
    // The checks on the first and last report need at least one entry.
    ASSERT_FALSE(reportTimes.empty());
    EXPECT_EQ(reports.front(), ChangeNumericValue(kVariable, 1)) << "the first step goes out at once";
    for (std::size_t i = 1; i < reportTimes.size(); ++i)
        EXPECT_GE(reportTimes[i] - reportTimes[i - 1], VTInputNumber::kReportIntervalMs);
    EXPECT_NE(reports.back(), ChangeNumericValue(kVariable, 12)) << "the last value waits for the throttle";

    // After a whole further interval the pending report is due, no matter when the last one went
    // out.
    clock.Advance(VTInputNumber::kReportIntervalMs);
    VTInputNumber::EditTick();
    EXPECT_EQ(Reports(), Messages{ChangeNumericValue(kVariable, 12)});
    // Sending the value must clear the pending mark, or each tick would repeat it.
    VTInputNumber::EditTick();
    EXPECT_TRUE(Sent().empty()) << "nothing is pending any more";
}

// EditTick has no object argument, so it must cope with no edit being open and with an edited
// object that has been deleted.
TEST_F(InputNumberTest, NothingTicksWithoutTheEditedNumber)
{
    VTObjectPool pool(kBusPool);
    Parse(pool, pw::InputNumber(kNumber).Limits(0, 40).Options2(3));
    VTInputNumber::EditTick();
    EXPECT_TRUE(Sent().empty());

    pool.FindObject(kNumber)->OnEnterRelease();
    Sent();
    // Set by hand so that a report would be due if the tick still found the number.
    VTNumberEdit().changePending = true;
    // A pool reset deletes the object while it is edited: the terminal no
    // longer waits for that edit, and the tick finds nothing to report.
    pool.Reset();
    EXPECT_FALSE(VTIsOperatorInputActive());
    EXPECT_FALSE(services.numberEditActive);
    VTInputNumber::EditTick();
    EXPECT_TRUE(Sent().empty());
}

// In a proprietary pool the text box lies 4 pixels inside the object, which moves right-justified
// ink from column 39 to column 35 of the 40 columns. In a bus pool the text uses the full width.
TEST_F(InputNumberTest, ProprietaryNumbersDrawInsideTheirFrame)
{
    struct Case {
        const char* name;
        std::uint16_t pool;
        bool editing;
        std::uint8_t corner;  // the outline, or the background without one
        std::uint8_t inside;  // just inside where a frame would be
        std::uint8_t ink;
        // The rightmost column that may hold ink: 40 - 1 = 39 without a frame, 40 - 4 - 1 = 35
        // with one.
        int lastInkColumn;
    };
    const Case cases[] = {
        {"bus pool: no frame", kBusPool, false, 4, 4, kInk, 39},
        {"proprietary: outline, then the text 4 pixels in", kProprietaryPool, false, 0, 4, kInk, 35},
        {"open for input: drawn black", kProprietaryPool, true, 0, 0, 1, 35},
    };
    VTGALWin32::SetFontFactory(MakeFakeFontFactory());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTObjectPool pool(c.pool);
        VTInputNumber* number =
            Parse(pool, pw::InputNumber(kNumber).Size(40, 16).Background(4).Value(5).Limits(0, 9).Justification(2));
        if (c.editing)
            number->OnEnterRelease();
        VTGALWin32 surface;
        ASSERT_TRUE(surface.Create(40, 16));
        // Painted in a colour that no case expects, so a pixel that Draw leaves untouched fails
        // the checks.
        surface.FillRect(7, 0, 0, 40, 16);
        number->Draw(surface, 0, 0);
        EXPECT_EQ(surface.GetPixel(0, 0), c.corner);
        EXPECT_EQ(surface.GetPixel(4, 4), c.inside);
        // It remains -1 if no ink is found, which fails the lower bound below.
        int last = -1;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 40; ++x)
                if (surface.GetPixel(x, y) == c.ink)
                    last = std::max(last, x);
        // The last glyph may end up to two columns short of the edge, but must not cross it.
        EXPECT_GE(last, c.lastInkColumn - 2) << "right-justified against the text box";
        EXPECT_LE(last, c.lastInkColumn);
    }
}

} // namespace
