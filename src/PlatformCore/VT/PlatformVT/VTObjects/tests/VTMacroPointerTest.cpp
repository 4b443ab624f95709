/*
 * Checks how a pool parses, runs and writes back macros, object pointers and small attribute
 * objects, using records made by the pool writer. The tests load such records into a VTObjectPool,
 * drive it by messages or by executing a macro, and then read the objects and the lists kept in
 * services. Those lists grow until a test clears them. A message passes PreProcessMessage before
 * ProcessMessage, except where a stored record is replayed straight into the second. PointerTest
 * builds on the macro fixture with a small tree that holds two pointers.
 */
#include <gtest/gtest.h>

#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTNumberVariable.hpp"
#include "VTObjects/VTScreenItem.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kProprietaryPool = VT_POOL_USER_SETTINGS;

// A Change Numeric Value (0xA8).
pw::Bytes NumericValue(std::uint16_t id, std::uint32_t value) { return IdCommand(0xA8, id, 0xFF, value); }

pw::Bytes Join(const std::vector<pw::Bytes>& parts) { return pw::Join(parts); }

class MacroPointerTest : public ObjectsTest {
protected:
    std::vector<std::uint8_t> events;
};

TEST_F(MacroPointerTest, MacroByteCountsMustMatchTheirCommands)
{
    const pw::Bytes eight = NumericValue(5, 1);
    // Change String Value with a text of 3: 5 + 3 bytes.
    const pw::Bytes text = {0xB3, 7, 0, 3, 0, 'a', 'b', 'c'};
    struct Case {
        pw::Bytes commands;
        std::uint32_t result;
    };
    // The total alone decides nothing: 17 bytes fail as 8 + 8 + 1, where the last 0xFF begins no
    // whole command, but pass as 9 + 8, because 0xB4 takes nine bytes. {0xB3, 7} breaks off before
    // its text length, so its size cannot be worked out. An empty macro is valid.
    const Case cases[] = {
        {Join({eight, eight}), 0},
        {Join({eight, eight, {0xFF}}), VT_RESULT_STORE_FAILED},
        {Join({text, eight}), 0},
        {Join({eight, {0xB3, 7}}), VT_RESULT_STORE_FAILED},
        {Join({{0xB4, 1, 0, 2, 0, 3, 0, 4, 0}, eight}), 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands.size());
        VTObjectPool pool(kBusPool);
        EXPECT_EQ(Load(pool, {pw::Macro(9, c.commands)}), c.result);
        ASSERT_NE(pool.GetMacro(9), nullptr) << "a macro that failed its parse stays in the pool";
        if (c.result != 0) {
            EXPECT_EQ(pool.GetError(pool.GetErrorCount() - 1) & 0xFF, 44u);
        }
        // Five bytes precede the commands: two of id, one of type and two of byte count. A
        // rejected macro keeps its bytes too, so 17 command bytes give 22 whether the parse
        // succeeded or not.
        EXPECT_EQ(pool.GetMacro(9)->GetSerializedSize(), c.commands.size() + 5);
    }
}

TEST_F(MacroPointerTest, MacrosRunTheirWholeCommandsAndAudioGoesToTheNode)
{
    for (std::uint16_t poolId : {kBusPool, kProprietaryPool}) {
        SCOPED_TRACE(poolId);
        services.volumes.clear();
        services.tones.clear();
        VTObjectPool pool(poolId);
        // Volume 101 is past the limit of 100 percent and is dropped without stopping the macro:
        // Execute still returns 0, and the tone and the variable change after it take effect.
        const pw::Bytes volume101 = {0xA4, 101, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        const pw::Bytes volume100 = {0xA4, 100, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        const pw::Bytes tone = {0xA3, 2, 0xB8, 0x01, 100, 0, 50, 0};
        ASSERT_EQ(Load(pool, {pw::NumberVariable(5, 0), pw::Macro(9, Join({volume101, volume100, tone, NumericValue(5, 77)}))}),
                  0u);
        EXPECT_EQ(pool.GetMacro(9)->Execute(), 0u);
        // A node number is one byte here: pool 40 gives 40, and a pool id from 255 up gives 254.
        const std::uint8_t node = poolId < 255 ? static_cast<std::uint8_t>(poolId) : 254;
        EXPECT_EQ(services.volumes, (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{100, node}}));
        ASSERT_EQ(services.tones.size(), 1u);
        EXPECT_EQ(services.tones[0].frequency, 440);
        EXPECT_EQ(services.tones[0].node, node);
        EXPECT_EQ(static_cast<VTNumberVariable*>(pool.FindObject(5))->GetValue(), 77u);
    }
}

// Running stops at the first command that does not fit, and what came before it stays in force.
// The text claims 40 bytes, but only its own 2 and the 8 of the next command follow, so the change
// of variable 6 lies inside the claimed text and is not run.
TEST_F(MacroPointerTest, ACutMacroRunsItsWholeCommandsOnly)
{
    VTObjectPool pool(kBusPool);
    // The second command claims a text that runs past the byte count.
    const pw::Bytes overrun = {0xB3, 7, 0, 40, 0, 'a', 'b'};
    EXPECT_EQ(Load(pool, {pw::NumberVariable(5, 0), pw::NumberVariable(6, 0),
                          pw::Macro(9, Join({NumericValue(5, 1), overrun, NumericValue(6, 2)}))}),
              VT_RESULT_STORE_FAILED);
    pool.GetMacro(9)->Execute();
    EXPECT_EQ(static_cast<VTNumberVariable*>(pool.FindObject(5))->GetValue(), 1u);
    EXPECT_EQ(static_cast<VTNumberVariable*>(pool.FindObject(6))->GetValue(), 0u) << "nothing after the overrun";

    // A record cut at the message end keeps the bytes that came.
    VTObjectPool cut(kBusPool);
    // Two commands make 5 + 16 = 21 bytes. Without the last 3, 13 command bytes remain: the first
    // command whole and 5 bytes of the second, so the variable ends at 3 and not 4.
    const pw::Bytes record = pw::Macro(9, Join({NumericValue(5, 3), NumericValue(5, 4)}));
    const pw::Bytes head(record.begin(), record.end() - 3);
    EXPECT_EQ(cut.ParseObjects(head.data(), static_cast<std::uint32_t>(head.size())),
              VT_RESULT_NO_MEMORY | VT_RESULT_STORE_FAILED);
    // The variable arrives after the macro that names it, so a command has to look up its target
    // when it runs, not when it is parsed.
    Load(cut, {pw::NumberVariable(5, 0)});
    cut.GetMacro(9)->Execute();
    EXPECT_EQ(static_cast<VTNumberVariable*>(cut.FindObject(5))->GetValue(), 3u);
}

// Macro 9 resizes container 2000 and then stores 42. The resize raises an event whose macro 8
// reads the variable. Run on the spot it would see 0, so the single 42 shows that it was held back
// until macro 9 was done.
TEST_F(MacroPointerTest, EventsRaisedByAMacroRunTheirMacrosAfterItsLastCommand)
{
    VTObjectPool pool(kBusPool);
    std::vector<std::uint32_t> seen;
    // Macro 8 runs when the container changes size, and reads the variable.
    Add(pool, 8, new ScriptedMacro([&] { seen.push_back(static_cast<VTNumberVariable*>(pool.FindObject(5))->GetValue()); }));
    const pw::Bytes resize = {0xA6, 0xD0, 0x07, 20, 0, 20, 0, 0xFF};
    ASSERT_EQ(Load(pool, {pw::NumberVariable(5, 0), pw::Container(2000).Size(10, 10).Macros({{VT_EVENT_ON_CHANGE_SIZE, 8}}),
                          pw::Macro(9, Join({resize, NumericValue(5, 42)})),
                          pw::Container(2001).Macros({{VT_EVENT_ON_SHOW, 9}})}),
              0u);
    pool.FindObject(2001)->OnEvent(VT_EVENT_ON_SHOW);
    EXPECT_EQ(seen, std::vector<std::uint32_t>{42});
    EXPECT_EQ(static_cast<VTDisplayable*>(pool.FindObject(2000))->GetWidth(), 20);
}

// Loading accepts id 256, and only the reference check turns it down. 255 is the largest id that
// fits the single byte of a macro reference, so it passes and adds no line to the error text.
TEST_F(MacroPointerTest, MacrosAboveByteIdsAreRejected)
{
    VTObjectPool pool(kBusPool);
    ASSERT_EQ(Load(pool, {pw::Macro(256, {}), pw::Macro(255, {})}), 0u);
    EXPECT_EQ(pool.FindObject(256)->CheckReferences(), VT_RESULT_INVALID_OBJECT);
    EXPECT_EQ(pool.FindObject(255)->CheckReferences(), 0u);
    EXPECT_EQ(pool.FormatErrors(), "256-MA-35\r\n");
}

TEST_F(MacroPointerTest, NumberVariablesTakeNewValues)
{
    VTObjectPool pool(kBusPool);
    ASSERT_EQ(Load(pool, {pw::NumberVariable(5, 0x01020304)}), 0u);
    auto* variable = static_cast<VTNumberVariable*>(pool.FindObject(5));
    EXPECT_EQ(variable->GetValue(), 0x01020304u);
    // 0xFFFFFFFF is stored as a plain number: a variable uses the full 32 bits and sets no value
    // aside for nothing, unlike the 0xFFFF of an object pointer.
    const VTSmallMessage message = Message(NumericValue(5, 0xFFFFFFFF));
    EXPECT_EQ(pool.PreProcessMessage(message), VT_RESULT_SECOND_STAGE);
    services.invalidations.clear();
    EXPECT_EQ(pool.ProcessMessage(message), 0u);
    EXPECT_EQ(variable->GetValue(), 0xFFFFFFFFu);
    EXPECT_EQ(services.invalidations, std::vector<std::uint32_t>{VT_CHANGE_USERS});
    EXPECT_EQ(pool.PreProcessMessage(Message({0xAF, 5, 0, 1, 0, 0, 0, 0})), VT_RESULT_INVALID_ATTRIBUTE);
}

class PointerTest : public MacroPointerTest {
protected:
    // Pointer 27 to a 30 × 20 drawable 10, inside container 2000.
    void Build(VTObjectPool& pool, std::uint16_t value = 10)
    {
        Add(pool, 10, new TestDisplayable(VT_TYPE_OUTPUT_STRING))->SetSizeForTest(30, 20);
        ASSERT_EQ(Load(pool, {pw::ObjectPointer(27, value), pw::ObjectPointer(28, 0xFFFF),
                              pw::Container(2000).Size(100, 100).Children({{27, 5, 5}, {28, 0, 0}})}),
                  0u);
    }
    static VTSmallMessage Value(std::uint16_t pointer, std::uint16_t value)
    {
        return Message({0xA8, static_cast<std::uint8_t>(pointer), static_cast<std::uint8_t>(pointer >> 8), 0xFF,
                        static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8), 0, 0});
    }
    // Runs both stages and returns the answer of the second. The first stage must defer even a
    // value that will be refused, since the value is judged in the second. Refusals therefore
    // carry the RESPOND bit as well.
    static std::uint32_t Change(VTObjectPool& pool, std::uint16_t pointer, std::uint16_t value)
    {
        const VTSmallMessage message = Value(pointer, value);
        EXPECT_EQ(pool.PreProcessMessage(message), VT_RESULT_DEFER);
        return pool.ProcessMessage(message);
    }
};

TEST_F(PointerTest, APointerDrawsAndMeasuresAsItsTarget)
{
    VTObjectPool pool(kBusPool);
    Build(pool);
    auto* pointer = pool.GetObjectPointer(27);
    EXPECT_EQ(pointer->GetWidth(), 30);
    EXPECT_EQ(pointer->GetHeight(), 20);
    EXPECT_TRUE(pointer->UsesObject(10));
    EXPECT_FALSE(pointer->UsesObject(0xFFFF));
    VTScreenItemList list;
    // Two items come out, the pointer first and then its target. The pointer's item has the
    // target's size at the place given to Render: 50, 60 and 30 by 20.
    pointer->Render(VTRect(0, 0, 800, 480), list, 50, 60, false);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetItem(0)->GetPoolObjRef(), VTPoolObjRef(kBusPool, 27));
    EXPECT_EQ(list.GetItem(0)->GetRect(), VTRect(50, 60, 30, 20));
    EXPECT_EQ(list.GetItem(1)->GetPoolObjRef(), VTPoolObjRef(kBusPool, 10));
    std::int32_t x = 0;
    std::int32_t y = 0;
    EXPECT_TRUE(static_cast<VTContainer*>(pool.FindObject(2000))->FindObjectPosition(10, x, y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5);

    // Selection reaches the target through the forwarded events.
    auto* target = static_cast<TestDisplayable*>(pool.FindObject(10));
    pointer->SetSelected(true);
    EXPECT_EQ(target->events, std::vector<std::uint8_t>{VT_EVENT_ON_INPUT_FIELD_SELECTION});
}

// The refused values must leave the pointer at 10, and setting the value it already holds is a
// success. Container 2000 is refused because it holds pointer 27, so drawing it would lead back to
// itself; a proprietary pool takes the same value.
TEST_F(PointerTest, ChangeNumericValueOfAPointer)
{
    VTObjectPool pool(kBusPool);
    Build(pool);
    auto* pointer = pool.GetObjectPointer(27);
    EXPECT_EQ(Change(pool, 27, 27), VT_RESULT_RESPOND | VT_RESULT_INVALID_OBJECT) << "its own id";
    EXPECT_EQ(Change(pool, 27, 10), VT_RESULT_RESPOND) << "unchanged";
    EXPECT_EQ(Change(pool, 27, 4444), VT_RESULT_RESPOND | VT_RESULT_INVALID_OBJECT) << "no such object";
    EXPECT_EQ(Change(pool, 27, 2000), VT_RESULT_RESPOND | VT_RESULT_INVALID_OBJECT)
        << "a target holding the pointer makes a cycle";
    EXPECT_EQ(pointer->GetValue(), 10);

    EXPECT_EQ(Change(pool, 27, 0xFFFF), VT_RESULT_RESPOND);
    VTScreenItemList list;
    pointer->Render(VTRect(0, 0, 800, 480), list, 0, 0, false);
    EXPECT_EQ(list.GetCount(), 0u) << "pointing at nothing draws nothing";
    EXPECT_EQ(pointer->GetWidth(), 0);

    // Only Change Numeric Value is a pointer's command; attribute 25 only in
    // proprietary pools and only from a replayed VT+ record.
    EXPECT_EQ(pool.PreProcessMessage(Message({0xAF, 27, 0, 25, 3, 0xFF, 0xFF, 0xFF})), VT_RESULT_OTHER_ERROR);
    EXPECT_EQ(pool.ProcessMessage(Message({0xAF, 27, 0, 25, 3, 0xFF, 0xFF, 0xFF})), VT_RESULT_INVALID_ATTRIBUTE);
}

// Pointing at nothing, a pointer has no place on the screen to be found by:
// given a target it must draw the screen again, or the target stays
// undrawn. One that had a target redraws only its old and new areas.
TEST_F(PointerTest, APointerGivenATargetAfterNoneDrawsTheScreenAgain)
{
    struct Case {
        const char* what;
        std::uint16_t from;
        std::uint16_t to;
        std::vector<std::uint32_t> invalidations;
    } cases[] = {
        {"nothing to an object", 0xFFFF, 10, {VT_CHANGE_FULL_REDRAW}},
        {"an object to another", 10, 11, {VT_CHANGE_OLD_AREA, VT_CHANGE_NEW_AREA}},
        {"an object to nothing", 10, 0xFFFF, {VT_CHANGE_OLD_AREA, VT_CHANGE_NEW_AREA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VTObjectPool pool(kBusPool);
        Add(pool, 11, new TestDisplayable(VT_TYPE_OUTPUT_STRING))->SetSizeForTest(10, 10);
        Build(pool, c.from);
        // As the screen answers: only a pointer with a target was drawn.
        services.shown = c.from != 0xFFFF;
        services.invalidations.clear();
        EXPECT_EQ(Change(pool, 27, c.to), VT_RESULT_RESPOND);
        EXPECT_EQ(pool.GetObjectPointer(27)->GetValue(), c.to);
        EXPECT_EQ(services.invalidations, c.invalidations);
    }
}

// A proprietary pool accepts the cycles that a bus pool refuses, so the walks over the tree have
// to stop by themselves. In the first pool 28 points at 27 and 27 at 28; in the second, 27 points
// at container 2000, which holds it.
TEST_F(PointerTest, PointerCyclesOfProprietaryPoolsEndEveryWalk)
{
    VTObjectPool pool(kProprietaryPool);
    Build(pool);
    // A two-pointer cycle, and a pointer inside its own target.
    EXPECT_EQ(Change(pool, 28, 27), VT_RESULT_RESPOND);
    EXPECT_EQ(Change(pool, 27, 28), VT_RESULT_RESPOND);
    VTObjectPool selfPool(kProprietaryPool);
    Build(selfPool);
    EXPECT_EQ(Change(selfPool, 27, 2000), VT_RESULT_RESPOND);

    for (VTObjectPool* p : {&pool, &selfPool}) {
        auto* pointer = p->GetObjectPointer(27);
        auto* container = static_cast<VTContainer*>(p->FindObject(2000));
        VTScreenItemList list;
        container->Render(VTRect(0, 0, 800, 480), list, 0, 0, true);
        EXPECT_LT(list.GetCount(), 1000u);
        std::int32_t x = 0;
        std::int32_t y = 0;
        // A missing id makes the search go through the whole tree, since no match ends it early.
        EXPECT_FALSE(container->FindObjectPosition(4444, x, y));
        EXPECT_FALSE(pointer->UsesObject(4444));
        EXPECT_EQ(pointer->OnEnterRelease(), 0u);
        EXPECT_EQ(pointer->OnEnterPress(), 0u);
        EXPECT_EQ(pointer->OnEsc(), 0u);
        EXPECT_FALSE(pointer->IsSelectable());
        pointer->OnEvent(VT_EVENT_ON_SHOW);
        pointer->SetSelected(true);
        EXPECT_LE(pointer->GetWidth(), 100);
        // The graph check still finds the cycle.
        VTGraphPath path;
        EXPECT_NE(pointer->CheckGraph(path, ~0ull) & VT_RESULT_CIRCULAR, 0u);
    }
}

// Both pools hold an object 10, 30 wide in this one and 70 wide in the other, so the width tells
// where the pointer looked. The pool id is set while the pointer is still at nothing, and the
// value follows.
TEST_F(PointerTest, PointersIntoOtherPoolsFollowTheirPoolId)
{
    VTObjectPool pool(kProprietaryPool);
    Build(pool, 0xFFFF);
    VTObjectPool other(kBusPool);
    Add(other, 10, new TestDisplayable(VT_TYPE_OUTPUT_STRING))->SetSizeForTest(70, 10);
    services.pools[kBusPool] = &other;
    // Attribute 25 as replayed from the pool's VT+ file.
    EXPECT_EQ(pool.ProcessMessage(Message({0xAF, 27, 0, 25, kBusPool, 0xFF, 0xFF, 0xFF})), VT_RESULT_RESPOND);
    auto* pointer = pool.GetObjectPointer(27);
    EXPECT_EQ(pointer->GetValuePoolId(), kBusPool);
    EXPECT_EQ(Change(pool, 27, 10), VT_RESULT_RESPOND);
    EXPECT_EQ(pointer->GetWidth(), 70);
    EXPECT_EQ(pointer->GetTarget(), other.FindObject(10));
}

TEST_F(PointerTest, APointerToAMissingObjectFailsTheChecks)
{
    VTObjectPool pool(kBusPool);
    ASSERT_EQ(Load(pool, {pw::ObjectPointer(27, 99), pw::ObjectPointer(28, 0xFFFF)}), 0u);
    EXPECT_EQ(pool.FindObject(27)->CheckReferences(), VT_RESULT_BAD_REFERENCE);
    EXPECT_EQ(pool.FindObject(28)->CheckReferences(), 0u);
    EXPECT_EQ(pool.FormatErrors(), "27-OP-26\r\n");
}

TEST_F(MacroPointerTest, EveryNewClassWritesItsRecordBackByteForByte)
{
    const std::vector<pw::Bytes> records = {
        pw::NumberVariable(5, 0xDEADBEEF),
        pw::FontAttributes(23).Colour(4).Size(6).Type(1).Style(0x21).Macros({{11, 3}}),
        pw::LineAttributes(24).Colour(2).Width(7).Art(0xAAAA).Macros({{12, 1}, {12, 2}}),
        pw::FillAttributes(25).Type(2).Colour(9).Pattern(0xFFFF),
        pw::InputAttributes(26).ValidationType(1).Characters("0123456789").Macros({{16, 4}}),
        pw::InputAttributes(126),
        pw::ObjectPointer(27, 0x1234),
        pw::StringVariable(22, "hello"),
        pw::Macro(28, Join({NumericValue(5, 9), {0xB3, 26, 0, 2, 0, 'h', 'i'}})),
    };
    for (const pw::Bytes& record : records) {
        SCOPED_TRACE(int(record[2]));
        VTObjectPool pool(kBusPool);
        ASSERT_EQ(Load(pool, {record}), 0u);
        VTObject* object = pool.FindObject(static_cast<std::uint16_t>(record[0] | (record[1] << 8)));
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->GetType(), record[2]);
        ASSERT_EQ(object->GetSerializedSize(), record.size());
        // Emit writes what follows the id and type, so those three bytes are copied in beforehand
        // and the expected count is three less than the record. The 0xEE filling makes a byte that
        // Emit skips stand out.
        pw::Bytes written(record.begin(), record.begin() + 3);
        written.resize(record.size(), 0xEE);
        EXPECT_EQ(object->Emit(written.data() + 3), record.size() - 3);
        EXPECT_EQ(written, record);
    }
}

} // namespace
