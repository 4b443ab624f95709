/*
 * Checks how VT objects take commands in two stages: PreProcessMessage judges a message and
 * answers VT_RESULT_SECOND_STAGE when it may go ahead, and ProcessMessage then applies it, raises
 * events and reports areas to redraw. The fixtures fill VTObjectPool instances with test objects,
 * feed them raw message bytes and compare the results, the stored values, the objects' event lists
 * and what the services object recorded. Those records pile up from step to step, so a step clears
 * them where it needs a fresh count. Further tests cover the order in which chained macros run and
 * the byte layout of emitted and parsed records.
 */
#include <gtest/gtest.h>

#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;

namespace {

constexpr std::uint16_t kBusPool = 20;

// Keeps a pool under a bus id beside one under a proprietary id, because the child X and Y
// commands are accepted in the second and refused in the first.
class TwoStageTest : public ObjectsTest {
protected:
    VTObjectPool pool{kBusPool};
    VTObjectPool proprietary{VT_POOL_USER_SETTINGS};
};

TEST_F(TwoStageTest, UnknownTypeRefusesChangeAttributeInTheFirstStage)
{
    auto* invalid = Add(pool, 5, new VTInvalidObject);
    // Bytes 1 and 2 hold the object id, low byte first (5, 0 is object 5), and byte 3 holds the
    // attribute id.
    const auto message = Message({0xAF, 5, 0, 1, 2, 0, 0, 0});
    EXPECT_EQ(invalid->PreProcessMessage(message), VT_RESULT_INVALID_ATTRIBUTE);
    EXPECT_EQ(invalid->CheckReferences(), VT_RESULT_POOL_ERROR);
    // Anything but Change Attribute is not the base's to handle.
    EXPECT_EQ(invalid->PreProcessMessage(Message({0xA7, 5, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF})), VT_RESULT_OTHER_ERROR);
}

TEST_F(TwoStageTest, BackgroundColourFollowsTheColourDepth)
{
    // first and second are the results of the two stages, event tells whether the background
    // colour event is the sole one raised, and stored is the colour the object holds afterwards.
    struct Case {
        std::uint8_t graphicType;
        std::uint8_t colour;
        std::uint32_t first;
        std::uint32_t second;
        bool event;
        std::uint8_t stored;
    };
    // The graphic type sets the highest colour allowed: type 0 takes 1 but not 2, type 1 takes 15
    // but not 16. A refused colour gets the same error from both stages, so ProcessMessage checks
    // the value itself and does not rely on the first stage having run.
    const Case cases[] = {
        {0, 2, VT_RESULT_INVALID_VALUE, VT_RESULT_INVALID_VALUE, false, 0},
        {0, 1, VT_RESULT_SECOND_STAGE, 0, true, 1},
        {0, 0, VT_RESULT_SECOND_STAGE, 0, true, 0},  // current colour: still event 10
        {1, 15, VT_RESULT_SECOND_STAGE, 0, true, 15},
        {1, 16, VT_RESULT_INVALID_VALUE, VT_RESULT_INVALID_VALUE, false, 0},
        {2, 231, VT_RESULT_SECOND_STAGE, 0, true, 231},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.graphicType) << " colour " << int(c.colour));
        ASSERT_TRUE(VTMetricsSetGraphicType(c.graphicType));
        // A new object takes id 7 in each round. The row with colour 16 needs this: it expects 0
        // to be stored, while the row before it left 15 in its own object.
        auto* object = Add(pool, 7, new TestDisplayable);
        const auto message = Message({0xA7, 7, 0, c.colour, 0xFF, 0xFF, 0xFF, 0xFF});
        EXPECT_EQ(object->PreProcessMessage(message), c.first);
        EXPECT_EQ(object->ProcessMessage(message), c.second);
        EXPECT_EQ(object->GetBackgroundColour(), c.stored);
        // Comparing with a one-element list also catches a second or foreign event, which a look
        // at the last entry would miss.
        EXPECT_EQ(object->events == std::vector<std::uint8_t>{VT_EVENT_ON_CHANGE_BACKGROUND_COLOUR}, c.event);
    }
}

TEST_F(TwoStageTest, ChildCommands)
{
    auto* parent = Add(pool, 1, new TestParent);
    auto* child = Add(pool, 2, new TestDisplayable);
    // The 10 by 10 size shows up again as width and height of the redraw areas checked further
    // down.
    child->SetSizeForTest(10, 10);
    // Object 2 is listed twice, at indexes 0 and 2, so that a command naming it has to deal with
    // both entries.
    parent->AddChild(2, 20, 30);
    parent->AddChild(3, 0, 0);  // listed, but no such object
    parent->AddChild(2, 50, 60);

    // Both offsets 127: nothing moves, nothing is redrawn, the event still comes.
    const auto still = Message({0xA5, 1, 0, 2, 0, 127, 127, 0xFF});
    // Bytes 5 and 6 are the x and y offsets, stored with 127 added, so 127 stands for no movement.
    EXPECT_EQ(parent->PreProcessMessage(still), VT_RESULT_SECOND_STAGE);
    EXPECT_EQ(parent->ProcessMessage(still), 0u);
    EXPECT_EQ(parent->GetChildren()[0].x, 20);
    EXPECT_TRUE(services.childAreas.empty());
    EXPECT_EQ(parent->events, std::vector<std::uint8_t>{VT_EVENT_ON_CHANGE_CHILD_LOCATION});

    // A child not in the list is refused at once, but a direct second stage
    // (a macro) still raises the event.
    parent->events.clear();
    // Child 9 was never added. The offsets are 128, a move by 1, so the refusal cannot be mistaken
    // for the case where nothing moves.
    const auto unknown = Message({0xA5, 1, 0, 9, 0, 128, 128, 0xFF});
    EXPECT_EQ(parent->PreProcessMessage(unknown), VT_RESULT_INVALID_ATTRIBUTE);
    EXPECT_EQ(parent->ProcessMessage(unknown), VT_RESULT_INVALID_ATTRIBUTE);
    EXPECT_EQ(parent->events, std::vector<std::uint8_t>{VT_EVENT_ON_CHANGE_CHILD_LOCATION});
    // A listed child whose object is missing counts as unknown.
    EXPECT_EQ(parent->PreProcessMessage(Message({0xA5, 1, 0, 3, 0, 128, 128, 0xFF})), VT_RESULT_INVALID_ATTRIBUTE);

    // Relative move: each entry of a twice-listed child moves, old and new
    // areas redrawn.
    parent->events.clear();
    // Byte 130 gives 130 - 127 = 3 and byte 117 gives 117 - 127 = -10. The entry at (20, 30) goes
    // to (23, 20) and the one at (50, 60) to (53, 50).
    EXPECT_EQ(parent->ProcessMessage(Message({0xA5, 1, 0, 2, 0, 130, 117, 0xFF})), 0u);
    EXPECT_EQ(parent->GetChildren()[0].x, 23);
    EXPECT_EQ(parent->GetChildren()[0].y, 20);
    EXPECT_EQ(parent->GetChildren()[2].x, 53);
    EXPECT_EQ(parent->GetChildren()[2].y, 50);
    // Two entries with an old and a new area each make four. The list has not been cleared since
    // the start, so the refused commands above added no area either.
    ASSERT_EQ(services.childAreas.size(), 4u);
    // The old area comes before the new one, and the first pair belongs to the entry at index 0.
    EXPECT_EQ(services.childAreas[0], VTRect(20, 30, 10, 10));
    EXPECT_EQ(services.childAreas[1], VTRect(23, 20, 10, 10));

    // Absolute position, 9-byte message, event 26.
    parent->events.clear();
    // The command is nine bytes long and is put into a VTLargeMessage. The coordinates are signed
    // 16-bit values, low byte first: FB FF is 0xFFFB, or -5, and 07 00 is 7.
    VTLargeMessage position;
    const std::uint8_t bytes[] = {0xB4, 1, 0, 2, 0, 0xFB, 0xFF, 7, 0};
    position.SetData(bytes, sizeof bytes, VT_MSG_KIND_ECU_TO_VT);
    EXPECT_EQ(parent->PreProcessMessage(position), VT_RESULT_SECOND_STAGE);
    EXPECT_EQ(parent->ProcessMessage(position), 0u);
    // An absolute position gives both entries of child 2 the same place, so the 30-pixel distance
    // they kept during the relative move is gone.
    for (std::size_t i : {0u, 2u}) {
        EXPECT_EQ(parent->GetChildren()[i].x, -5);
        EXPECT_EQ(parent->GetChildren()[i].y, 7);
    }
    EXPECT_EQ(parent->events, std::vector<std::uint8_t>{VT_EVENT_ON_CHANGE_CHILD_POSITION});
}

TEST_F(TwoStageTest, ProprietaryChildCommandsOnlyInProprietaryPools)
{
    struct Case {
        VTObjectPool* pool;
        std::uint8_t code;
        std::uint32_t first;
        std::int16_t x;
        std::int16_t y;
    };
    // Both pools get the same ids and the same start position (10, 10), so a difference in the
    // outcome can come only from the pool.
    for (VTObjectPool* p : {&pool, &proprietary}) {
        auto* parent = Add(*p, 1, new TestParent);
        Add(*p, 2, new TestDisplayable);
        parent->AddChild(2, 10, 10);
    }
    // The order of the rows matters. The parents live through all of them, so the Y row expects
    // the x of -300 that the X row before it left behind.
    const Case cases[] = {
        {&proprietary, VT_PROP_CHANGE_CHILD_X, VT_RESULT_SECOND_STAGE, -300, 10},
        {&proprietary, VT_PROP_CHANGE_CHILD_Y, VT_RESULT_SECOND_STAGE, -300, -300},
        {&pool, VT_PROP_CHANGE_CHILD_X, VT_RESULT_OTHER_ERROR, 10, 10},
        {&pool, VT_PROP_CHANGE_CHILD_Y, VT_RESULT_OTHER_ERROR, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pool " << c.pool->GetObjectId() << " code " << int(c.code));
        auto* parent = static_cast<TestParent*>(c.pool->FindObject(1));
        // -300 little-endian.
        const auto message = Message({c.code, 1, 0, 2, 0, 0xD4, 0xFE, 0xFF}, VT_MSG_KIND_PROPRIETARY);
        // The message goes to the pool, not to the object, because the pool passes it on to the
        // object named in bytes 1 and 2 and its kind plays a part.
        EXPECT_EQ(c.pool->PreProcessMessage(message), c.first);
        const std::uint32_t second = c.pool->ProcessMessage(message);
        // An accepted command ends with 0 in the second stage, while a refused one repeats the
        // error of the first.
        EXPECT_EQ(second, c.first == VT_RESULT_SECOND_STAGE ? 0u : c.first);
        EXPECT_EQ(parent->GetChildren()[0].x, c.x);
        EXPECT_EQ(parent->GetChildren()[0].y, c.y);
    }
}

TEST_F(TwoStageTest, SizeAndLabelVariable)
{
    auto* object = Add(pool, 4, new TestDisplayable);
    Add(pool, 8, new TestDisplayable(VT_TYPE_STRING_VARIABLE));
    Add(pool, 9, new TestDisplayable(VT_TYPE_NUMBER_VARIABLE));

    // Width and height are 16-bit values, low byte first, in bytes 3 to 6: 100, 0 is 100 and 50, 0
    // is 50.
    const auto size = Message({0xA6, 4, 0, 100, 0, 50, 0, 0xFF});
    EXPECT_EQ(object->PreProcessMessage(size), VT_RESULT_SECOND_STAGE);
    // Cleared between the stages so that the expected pair of reports is that of ProcessMessage
    // alone.
    services.invalidations.clear();
    EXPECT_EQ(object->ProcessMessage(size), 0u);
    EXPECT_EQ(object->GetWidth(), 100);
    EXPECT_EQ(object->GetHeight(), 50);
    // Old area then new area, each reported to the server.
    EXPECT_EQ(services.invalidations, (std::vector<std::uint32_t>{VT_CHANGE_OLD_AREA, VT_CHANGE_NEW_AREA}));
    EXPECT_EQ(object->events.back(), VT_EVENT_ON_CHANGE_SIZE);

    struct Case {
        std::uint16_t id;
        std::uint32_t first;
        std::uint32_t second;
        std::uint16_t stored;
    };
    // Only a string variable or 0xFFFF is taken as label: object 9 has the wrong type and 77 does
    // not exist. The rows build on each other, as the two refused ones must leave the 8 of the
    // first row in place.
    const Case cases[] = {
        {8, VT_RESULT_SECOND_STAGE, 0, 8},
        {9, VT_RESULT_BAD_REFERENCE, VT_RESULT_BAD_REFERENCE, 8},
        {77, VT_RESULT_BAD_REFERENCE, VT_RESULT_BAD_REFERENCE, 8},
        {0xFFFF, VT_RESULT_SECOND_STAGE, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        object->events.clear();
        // Attribute 203 carries the new id in bytes 4 and 5, low byte first.
        const auto message = Message({0xAF, 4, 0, 203, std::uint8_t(c.id), std::uint8_t(c.id >> 8), 0, 0});
        EXPECT_EQ(object->PreProcessMessage(message), c.first);
        EXPECT_EQ(object->ProcessMessage(message), c.second);
        EXPECT_EQ(object->GetLabelVariableId(), c.stored);
        // The event belongs to success alone. The empty check comes first because back() on an
        // empty vector is undefined.
        EXPECT_EQ(!object->events.empty() && object->events.back() == VT_EVENT_ON_CHANGE_ATTRIBUTE, c.second == 0);
    }
    // Unknown attribute of a class that adds none.
    EXPECT_EQ(object->PreProcessMessage(Message({0xAF, 4, 0, 1, 0, 0, 0, 0})), VT_RESULT_INVALID_ATTRIBUTE);
}

TEST_F(TwoStageTest, NoRedrawWhileThePoolIsInTransferOrNothingShown)
{
    auto* object = Add(pool, 4, new TestDisplayable);
    pool.SetTransferFlag(true);
    services.invalidations.clear();
    // A size change outside a transfer reports an old and a new area. Here neither may appear,
    // since the full redraw at the end of the transfer covers them.
    object->ChangeSize(5, 5);
    EXPECT_TRUE(services.invalidations.empty());
    pool.SetTransferFlag(false);  // the screen is rebuilt when the transfer ends
    EXPECT_EQ(services.invalidations, std::vector<std::uint32_t>{VT_CHANGE_FULL_REDRAW});
    services.invalidations.clear();
    // With the transfer over, the services object alone now decides that a change needs no report.
    services.shown = false;
    object->ChangeSize(6, 6);
    EXPECT_TRUE(services.invalidations.empty());
}

// Macros record their runs in order.
class MacroTest : public ObjectsTest {
protected:
    // The macro notes its id before it runs extra, so runs lists the macros in the order they
    // start, even when extra raises further events. The stored function captures this and must not
    // run after the fixture is gone.
    ScriptedMacro* AddMacro(std::uint16_t id, std::function<void()> extra = {})
    {
        return Add(pool, id, new ScriptedMacro([this, id, extra] {
                       runs.push_back(id);
                       if (extra)
                           extra();
                   }));
    }

    VTObjectPool pool{kBusPool};
    std::vector<int> runs;
};

// Macros raised by a running macro wait in a queue. Macro 1 queues 2 and 3, and 2 then queues 4
// behind 3, which gives 1, 2, 3, 4. Running each one on the spot would give 1, 2, 4, 3.
TEST_F(MacroTest, NestedMacrosRunAfterTheRaisingOneInOrder)
{
    auto* a = Add(pool, 100, new TestDisplayable);
    auto* b = Add(pool, 101, new TestDisplayable);
    auto* c = Add(pool, 102, new TestDisplayable);
    auto* d = Add(pool, 103, new TestDisplayable);
    a->AddMacro(VT_EVENT_ON_SHOW, 1);
    b->AddMacro(VT_EVENT_ON_HIDE, 2);
    c->AddMacro(VT_EVENT_ON_HIDE, 3);
    d->AddMacro(VT_EVENT_ON_HIDE, 4);
    // The lambdas capture local variables by reference, so the events that start them have to be
    // raised before this test body ends.
    AddMacro(1, [&] {
        b->OnEvent(VT_EVENT_ON_HIDE);
        c->OnEvent(VT_EVENT_ON_HIDE);
    });
    AddMacro(2, [&] { d->OnEvent(VT_EVENT_ON_HIDE); });
    AddMacro(3);
    AddMacro(4);

    a->OnEvent(VT_EVENT_ON_SHOW);
    EXPECT_EQ(runs, (std::vector<int>{1, 2, 3, 4}));
    // The chain is over: the same event runs everything again.
    runs.clear();
    a->OnEvent(VT_EVENT_ON_SHOW);
    EXPECT_EQ(runs, (std::vector<int>{1, 2, 3, 4}));
}

// What the chain remembers is the reference, meaning one entry in an object's macro list, and not
// the macro id. Without that memory macro 5, which raises its own event again, would never come to
// an end.
TEST_F(MacroTest, AReferenceRunsOncePerChainButTwoReferencesBothRun)
{
    auto* a = Add(pool, 100, new TestDisplayable);
    auto* b = Add(pool, 101, new TestDisplayable);
    a->AddMacro(VT_EVENT_ON_SHOW, 5);
    // The same event and macro are entered twice on purpose. Both entries are kept and both run,
    // hence 6, 6.
    a->AddMacro(VT_EVENT_ON_HIDE, 6);
    a->AddMacro(VT_EVENT_ON_HIDE, 6);
    b->AddMacro(VT_EVENT_ON_SHOW, 5);
    // Macro 5 raises the event its own reference is bound to, and b's.
    AddMacro(5, [&] {
        a->OnEvent(VT_EVENT_ON_SHOW);
        b->OnEvent(VT_EVENT_ON_SHOW);
    });
    AddMacro(6);

    a->OnEvent(VT_EVENT_ON_SHOW);
    // a's reference once; b's reference is another one and runs once too,
    // and inside it a's reference is already in the chain.
    EXPECT_EQ(runs, (std::vector<int>{5, 5}));
    runs.clear();
    a->OnEvent(VT_EVENT_ON_HIDE);
    EXPECT_EQ(runs, (std::vector<int>{6, 6}));
    // A missing macro is skipped.
    a->AddMacro(VT_EVENT_ON_ACTIVATE, 77);
    runs.clear();
    a->OnEvent(VT_EVENT_ON_ACTIVATE);
    EXPECT_TRUE(runs.empty());
}

TEST_F(ObjectsTest, RecordsOfMacrosSizeAndChildrenByteForByte)
{
    VTObjectPool pool(kBusPool);
    auto* parent = Add(pool, 0x1234, new TestParent);
    parent->SetSizeForTest(0x0320, 0x01E0);
    parent->AddChild(0x0102, -2, 0x0304);
    parent->AddChild(0xBEEF, 0x7FFF, -32768);
    parent->AddMacro(9, 0x42);
    parent->AddMacro(10, 0x43);

    std::uint8_t buffer[32] = {};
    // The qualified calls bypass the override and write one base class's share alone. Each starts
    // at the front of the buffer and overwrites the previous bytes. A macro entry takes two bytes,
    // the event and then the macro id.
    ASSERT_EQ(parent->VTObjectWithMacros::Emit(buffer), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4), (std::vector<std::uint8_t>{9, 0x42, 10, 0x43}));
    // The serialized size is one more than the four bytes Emit writes. The same holds for the
    // children below, with 13 against 12.
    EXPECT_EQ(parent->VTObjectWithMacros::GetSerializedSize(), 5u);
    ASSERT_EQ(parent->VTDisplayable::Emit(buffer), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4), (std::vector<std::uint8_t>{0x20, 0x03, 0xE0, 0x01}));
    // A child entry takes six bytes: id, x and y, each low byte first. The -2 becomes FE FF and
    // -32768 becomes 00 80, so the extremes of the signed range survive.
    ASSERT_EQ(parent->Emit(buffer), 12u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 12),
              (std::vector<std::uint8_t>{0x02, 0x01, 0xFE, 0xFF, 0x04, 0x03, 0xEF, 0xBE, 0xFF, 0x7F, 0x00, 0x80}));
    EXPECT_EQ(parent->GetSerializedSize(), 13u);

    // Parsing the same bytes back gives the same entries.
    TestParent copy;
    // The twelve bytes hold entries only, so the parser must be told their number beforehand.
    copy.SetDeclaredChildCount(2);
    const std::uint8_t* cursor = buffer;
    std::uint32_t remaining = 12;
    ASSERT_EQ(copy.ParseChildren(cursor, remaining), 0u);
    EXPECT_EQ(remaining, 0u);
    ASSERT_EQ(copy.GetChildren().size(), 2u);
    EXPECT_EQ(copy.GetChildren()[1].objectId, 0xBEEF);
    EXPECT_EQ(copy.GetChildren()[1].y, -32768);
}

TEST_F(ObjectsTest, LabelVariableVTPlusRecord)
{
    VTObjectPool pool(kBusPool);
    auto* object = Add(pool, 0x0A0B, new TestDisplayable);
    Add(pool, 0x0C0D, new TestDisplayable(VT_TYPE_STRING_VARIABLE));
    EXPECT_EQ(object->GetVTPCommandsSize(), 0u);
    std::uint8_t buffer[16] = {};
    // Without a label variable there is nothing to write, and the size and the writer must agree
    // on 0.
    EXPECT_EQ(object->WriteVTPCommands(buffer), 0u);
    ASSERT_EQ(object->SetLabelVariable(0x0C0D), 0u);
    EXPECT_EQ(object->GetVTPCommandsSize(), 12u);
    // The first four bytes hold 8, the number of bytes that follow. Those form the Change
    // Attribute command: 0xAF, object 0x0A0B, attribute 0xCB (203), value 0x0C0D and two bytes of
    // 0xFF.
    ASSERT_EQ(object->WriteVTPCommands(buffer), 12u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 12),
              (std::vector<std::uint8_t>{0x08, 0, 0, 0, 0xAF, 0x0B, 0x0A, 0xCB, 0x0D, 0x0C, 0xFF, 0xFF}));
}

TEST_F(ObjectsTest, ShortRecordsFailAndLaterReadsFailToo)
{
    const std::uint8_t bytes[] = {1, 2, 3};
    const std::uint8_t* cursor = bytes;
    std::uint32_t remaining = sizeof bytes;
    std::uint8_t out[4] = {};
    EXPECT_EQ(VTObject::ReadBytes(cursor, remaining, out, 2), 0u);
    EXPECT_EQ(remaining, 1u);
    // Two bytes are asked for with one left. The failed read uses up that last byte too, so the
    // next request for a single byte also fails.
    EXPECT_EQ(VTObject::ReadBytes(cursor, remaining, out, 2), VT_RESULT_NO_MEMORY);
    EXPECT_EQ(remaining, 0u);  // no wrap-around to a huge count
    EXPECT_EQ(VTObject::ReadBytes(cursor, remaining, out, 1), VT_RESULT_NO_MEMORY);
    // Once the record has run out, even a read of zero bytes reports the failure.
    EXPECT_EQ(VTObject::ReadBytes(cursor, remaining, nullptr, 0), VT_RESULT_NO_MEMORY);

    // Macro and child lists keep what was read before the record ended.
    TestDisplayable object;
    // Three entries need six bytes and five are there. The pairs (1, 2) and (3, 4) are kept, and
    // the lone 5 makes no entry.
    object.SetMacroCount(3);
    const std::uint8_t macros[] = {1, 2, 3, 4, 5};
    cursor = macros;
    remaining = sizeof macros;
    EXPECT_EQ(object.ParseMacros(cursor, remaining), VT_RESULT_NO_MEMORY);
    EXPECT_EQ(object.GetMacros().size(), 2u);
}

// Type 33 is the last one with an abbreviation of its own; 34 and 200 show that larger numbers get
// XX and no read past the table.
TEST_F(ObjectsTest, TypeAbbreviations)
{
    EXPECT_STREQ(VTObjectTypeAbbreviation(0), "WS");
    EXPECT_STREQ(VTObjectTypeAbbreviation(19), "AB");
    EXPECT_STREQ(VTObjectTypeAbbreviation(33), "AP");
    EXPECT_STREQ(VTObjectTypeAbbreviation(34), "XX");
    EXPECT_STREQ(VTObjectTypeAbbreviation(200), "XX");
}

} // namespace
