/*
 * Checks VTObjectPool as the owner and dispatcher of its objects: look-ups through pointers, free
 * ids, command routing, refusal after a time-out, reset, the bounded error and member lists, and
 * key handling. Commands enter through PreProcessMessage and ProcessMessage, and the pool either
 * answers them itself or hands them to the object they name. Effects outside the pool, such as
 * nacks, clicks, redraws and sent messages, are read from the services object. Its pools map also
 * lets a pointer reach into another pool, so a pool must be entered there before a look-up crosses
 * over.
 */
#include <gtest/gtest.h>

#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;

namespace {

constexpr std::uint16_t kBusPool = 20;

class PoolTest : public ObjectsTest {
protected:
    // Builds the pointer from a record, which lets it name an object that does not exist yet; the
    // cycles below depend on that. The record holds just id and value, so the value's pool is set
    // afterwards. With the default 0xFFFF the value is looked up in the pointer's own pool.
    VTPointer* AddPointer(VTObjectPool& into, std::uint16_t id, std::uint16_t value,
                          std::uint16_t valuePool = 0xFFFF)
    {
        // Parsed, as a working set sends it: the value is not checked.
        const vtpoolwriter::Bytes record = vtpoolwriter::ObjectPointer(id, value);
        into.ParseObjects(record.data(), static_cast<std::uint32_t>(record.size()));
        auto* pointer = static_cast<VTPointer*>(into.FindObject(id));
        pointer->SetValuePoolId(valuePool);
        return pointer;
    }

    VTObjectPool pool{kBusPool};
};

TEST_F(PoolTest, LookUpsFollowPointersToTheAskedType)
{
    auto* text = Add(pool, 11, new TestDisplayable(VT_TYPE_OUTPUT_STRING));
    auto* pointer = AddPointer(pool, 27, 11);
    auto* outer = AddPointer(pool, 28, 27);  // a chain of two
    VTObjectPool other(kBusPool + 1);
    auto* remote = Add(other, 5, new TestDisplayable(VT_TYPE_OUTPUT_STRING));
    // The look-up of 29 finds the second pool through this entry.
    services.pools[other.GetObjectId()] = &other;
    AddPointer(pool, 29, 5, other.GetObjectId());

    struct Case {
        std::uint16_t id;
        std::uint8_t type;
        VTObject* expected;
    };
    // A pointer is returned itself when its own type or any type is asked for. For another type
    // its value is followed, so 28 leads over 27 to 11. If the object at the end has a different
    // type, the result is null, just as for a direct look-up of 11.
    const Case cases[] = {
        {27, VT_TYPE_OUTPUT_STRING, text},  {27, VT_TYPE_OBJECT_POINTER, pointer},
        {27, VT_TYPE_ANY, pointer},         {28, VT_TYPE_OUTPUT_STRING, text},
        {28, VT_TYPE_OBJECT_POINTER, outer}, {27, VT_TYPE_OUTPUT_NUMBER, nullptr},
        {11, VT_TYPE_OUTPUT_NUMBER, nullptr}, {29, VT_TYPE_OUTPUT_STRING, remote},
        {99, VT_TYPE_ANY, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pool.GetObject(c.id, c.type), c.expected) << c.id << " type " << int(c.type);
    EXPECT_EQ(pool.GetOutputString(28), text);
    EXPECT_EQ(pool.GetDisplayableObject(11), text);
    // FindObject goes by id alone and does not follow pointers.
    EXPECT_EQ(pool.FindObject(27), pointer);

    std::vector<std::uint16_t> ids;
    EXPECT_EQ(pool.GetObjectIdsOfType(VT_TYPE_OBJECT_POINTER, ids), 3u);
    EXPECT_EQ(ids, (std::vector<std::uint16_t>{27, 28, 29}));
}

TEST_F(PoolTest, APointerCycleGivesNoObject)
{
    // Object 1 points to 2 and 2 back to 1. No output string is ever reached, so the look-up has
    // to notice the circle and give up.
    AddPointer(pool, 1, 2);
    AddPointer(pool, 2, 1);
    EXPECT_EQ(pool.GetObject(1, VT_TYPE_OUTPUT_STRING), nullptr);
    // Across pools too.
    VTObjectPool other(kBusPool + 1);
    // Both directions cross a pool border, so both pools must be registered for the circle to
    // close.
    services.pools[kBusPool] = &pool;
    services.pools[other.GetObjectId()] = &other;
    AddPointer(pool, 3, 4, other.GetObjectId());
    AddPointer(other, 4, 3, kBusPool);
    EXPECT_EQ(pool.GetObject(3, VT_TYPE_OUTPUT_STRING), nullptr);
}

TEST_F(PoolTest, FreeObjectIdsAndReplacement)
{
    EXPECT_EQ(pool.FindFreeObjectId(0xFFFF), 0);
    Add(pool, 0, new TestDisplayable);
    Add(pool, 1, new TestDisplayable);
    Add(pool, 0xFFFE, new TestDisplayable);
    // 0xFFFF asks for any free id. With 0 and 1 taken, the search from the bottom gives 2.
    EXPECT_EQ(pool.FindFreeObjectId(0xFFFF), 2);
    EXPECT_EQ(pool.FindFreeObjectId(0xFFFE), 2);  // wraps past 0xFFFE, never gives 0xFFFF
    // A wanted id that is free is returned unchanged.
    EXPECT_EQ(pool.FindFreeObjectId(7), 7);

    // Adding under a taken id replaces the object there, and later look-ups give the new one.
    auto* replacement = Add(pool, 1, new TestDisplayable(VT_TYPE_LINE));
    EXPECT_EQ(pool.FindObject(1), replacement);
    EXPECT_EQ(replacement->GetPool(), &pool);
    pool.RemoveObject(1);
    EXPECT_EQ(pool.FindObject(1), nullptr);
}

TEST_F(PoolTest, DispatchOfCommands)
{
    Add(pool, 7, new TestDisplayable);
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::int32_t kind;
        std::uint32_t first;
        std::uint32_t second;
    };
    // The rows share one pool that holds object 7 only. Pool commands carry 0xFFFF as object id.
    // The click flag set by the first row is checked after the loop, so no later row may change
    // it.
    const Case cases[] = {
        // Pool attribute 206: click flag.
        {{0xAF, 0xFF, 0xFF, 206, 2, 0, 0, 0}, VT_MSG_KIND_ECU_TO_VT, VT_RESULT_SECOND_STAGE, 0},
        // Any other pool command.
        {{0xAF, 0xFF, 0xFF, 1, 2, 0, 0, 0}, VT_MSG_KIND_ECU_TO_VT, 0x30, 0x30},
        // ESC from a bus node: answered without error, nothing closes.
        {{0x92, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, VT_MSG_KIND_ECU_TO_VT, VT_RESULT_RESPOND, 0},
        // The working set's responses to the terminal's messages.
        {{0x00, 7, 0, 0, 0, 0, 0, 0}, VT_MSG_KIND_ECU_TO_VT, 0, 0},
        {{0x05, 7, 0, 0, 0, 0, 0, 0}, VT_MSG_KIND_ECU_TO_VT, 0, 0},
        // Change Soft Key Mask names its mask at bytes 2-3.
        {{0xAE, 1, 0xFF, 0xFF, 0, 0, 0, 0}, VT_MSG_KIND_ECU_TO_VT, VT_RESULT_INVALID_OBJECT, VT_RESULT_INVALID_OBJECT},
        {{0xAE, 1, 8, 0, 0, 0, 0, 0}, VT_MSG_KIND_ECU_TO_VT, VT_RESULT_INVALID_OBJECT, VT_RESULT_INVALID_OBJECT},
        // A missing object, and a present one.
        {{0xA7, 8, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF}, VT_MSG_KIND_ECU_TO_VT, VT_RESULT_INVALID_OBJECT,
         VT_RESULT_INVALID_OBJECT},
        {{0xA7, 7, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF}, VT_MSG_KIND_ECU_TO_VT, VT_RESULT_SECOND_STAGE, 0},
        // Proprietary 0x13 only in the second stage; other kinds are ignored.
        {{0x13, 0, 0, 0, 0, 0, 0, 0}, VT_MSG_KIND_PROPRIETARY, VT_RESULT_INVALID_OBJECT, 0},
        {{0xA7, 7, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF}, VT_MSG_KIND_VT_TO_ECU, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.bytes[0]) << " kind " << c.kind);
        const auto message = Message(c.bytes, c.kind);
        // Both stages run whatever the first one answers, which pins down what a second stage
        // without an accepted first stage returns.
        EXPECT_EQ(pool.PreProcessMessage(message), c.first);
        EXPECT_EQ(pool.ProcessMessage(message), c.second);
    }
    EXPECT_TRUE(pool.GetClickFlag());
    // The click flag is off for 0 and on for the 2 sent earlier, so it is not limited to the value
    // 1.
    pool.ProcessMessage(Message({0xAF, 0xFF, 0xFF, 206, 0, 0, 0, 0}));
    EXPECT_FALSE(pool.GetClickFlag());
    // A refused command is reported by its result code alone; a nack is not sent for it.
    EXPECT_TRUE(services.nacks.empty());
}

// The time-out is checked before the message is looked at, so even ESC and the response code 0x00
// are refused, in both stages.
TEST_F(PoolTest, ATimedOutPoolRefusesEverythingWithANack)
{
    Add(pool, 7, new TestDisplayable);
    pool.SetTimedOut(true);
    for (std::uint8_t code : {0xA7, 0x92, 0xAF, 0x00}) {
        const auto message = Message({code, 7, 0, 3, 0xFF, 0xFF, 0xFF, 0xFF}, VT_MSG_KIND_ECU_TO_VT, 41);
        EXPECT_EQ(pool.PreProcessMessage(message), VT_RESULT_NO_RESPONSE);
        EXPECT_EQ(pool.ProcessMessage(message), VT_RESULT_NO_RESPONSE);
    }
    // Four codes in two stages give eight nacks, each addressed to 41, the sender given to
    // Message.
    ASSERT_EQ(services.nacks.size(), 8u);
    EXPECT_EQ(services.nacks[0], (std::pair<std::uint32_t, std::uint32_t>{0xE700, 41}));
    // The refused message carried colour 3, and the object still has its initial 0.
    EXPECT_EQ(static_cast<TestDisplayable*>(pool.FindObject(7))->GetBackgroundColour(), 0);

    // Maintenance from a timed-out working set is refused too; the counter
    // restarts either way.
    pool.CountMaintenancePeriod();
    pool.OnWorkingSetMaintenance(41);
    EXPECT_EQ(services.nacks.size(), 9u);
    EXPECT_EQ(pool.GetMaintenanceCounter(), 0u);
    pool.SetTimedOut(false);
    pool.CountMaintenancePeriod();
    pool.OnWorkingSetMaintenance(41);
    // The total staying at 9 shows that maintenance is accepted again once the time-out is lifted.
    EXPECT_EQ(services.nacks.size(), 9u);
}

TEST_F(PoolTest, ResetKeepsWhatTellsWhatWentWrong)
{
    Add(pool, 7, new TestDisplayable);
    pool.SetWorkingSetObjectId(7);
    pool.SetFocusObjectId(7);
    pool.SetNumberEditObjectId(7);
    pool.ChangeSize(200, 100);
    pool.AddError(7, 11, 41);
    pool.SetCheckWord(0x1234);
    pool.SetTimedOut(true);
    pool.SetTransferFlag(true);
    pool.SetWorkingSetCount(1);
    pool.CountMaintenancePeriod();
    ASSERT_EQ(pool.SetLayoutInputFlag(0), VT_RESULT_INVALID_ATTRIBUTE);  // bus pool
    pool.ProcessMessage(Message({0x33, 1, 2, 3, 4, 5, 6, 7, 8}, VT_MSG_KIND_PROPRIETARY));
    pool.SetTimedOut(true);

    // Everything changed above falls back to its start value, for example the size from 200 by 100
    // to 800 by 480. The error list, the check word and the time-out state are the exceptions and
    // must outlive the reset.
    pool.Reset();
    EXPECT_EQ(pool.FindObject(7), nullptr);
    EXPECT_EQ(pool.GetWorkingSetObjectId(), 0xFFFF);
    EXPECT_EQ(pool.GetFocusObjectId(), 0xFFFF);
    EXPECT_EQ(pool.GetNumberEditObjectId(), 0xFFFF);
    EXPECT_EQ(pool.GetWidth(), 800);
    EXPECT_EQ(pool.GetHeight(), 480);
    EXPECT_EQ(pool.GetMemberCount(), 0u);
    EXPECT_FALSE(pool.IsInTransfer());
    EXPECT_EQ(pool.GetWorkingSetCount(), 0);
    EXPECT_EQ(pool.GetMaintenanceCounter(), 0u);
    EXPECT_EQ(pool.GetErrorCount(), 1u);
    EXPECT_EQ(pool.GetCheckWord(), 0x1234u);
    EXPECT_TRUE(pool.IsTimedOut());

    VTObjectPool internal(VT_POOL_LAYOUT_MANAGER);
    EXPECT_TRUE(internal.IsProprietaryPool());
    EXPECT_FALSE(pool.IsProprietaryPool());
    EXPECT_FALSE(internal.DoHideImplWarningVIVI());
    // The flag can be set in an internal pool, whereas the bus pool above refused it.
    ASSERT_EQ(internal.SetLayoutInputFlag(0), 0u);
    EXPECT_TRUE(internal.IsInputAllowed(3));
    // With the flag at 0, input to the internal pool is blocked as soon as the layout shows a
    // mask. The bus pool still takes input in the same situation.
    services.layoutShowsMask = true;
    EXPECT_FALSE(internal.IsInputAllowed(3));
    EXPECT_TRUE(pool.IsInputAllowed(3));
}

TEST_F(PoolTest, ErrorListKeepsItsFirstTwenty)
{
    // Errors 20 to 24 are dropped and do not push out older ones, so the entry at index 19 is the
    // one with object id 19.
    for (std::uint16_t i = 0; i < 25; ++i)
        pool.AddError(i, 1, 3);
    EXPECT_EQ(pool.GetErrorCount(), 20u);
    // The object id sits in the upper 16 bits of an entry.
    EXPECT_EQ(pool.GetError(19) >> 16, 19u);
    EXPECT_EQ(pool.FormatErrors().substr(0, 9), "0-DM-03\r\n");

    VTObjectPool few{kBusPool};
    few.AddError(1234, 7, 45);
    // An entry is formatted as object id, type abbreviation and a number padded to two digits: (0,
    // 1, 3) becomes 0-DM-03. Any index from 20 up gives an empty text, even the largest 32-bit
    // value.
    struct Case {
        const VTObjectPool& pool;
        std::uint32_t index;
        const char* text;
    } cases[] = {
        {pool, 0, "0-DM-03\r\n"},
        {pool, 19, "19-DM-03\r\n"},
        {pool, 20, ""},
        {few, 0, "1234-IB-45\r\n"},
        // Unused room formats as the empty entry.
        {few, 1, "0-WS-00\r\n"},
        {few, 19, "0-WS-00\r\n"},
        {few, 20, ""},
        {few, 0xFFFFFFFF, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pool.FormatError(c.index), c.text) << c.index;
}

TEST_F(PoolTest, MembersAreListedOnceAndBounded)
{
    // Spreads n over two bytes, because 400 distinct members do not fit into one: 400 becomes
    // 0x90, 0x01.
    const auto member = [](std::uint32_t n) {
        return Message({0x33, std::uint8_t(n), std::uint8_t(n >> 8), 3, 4, 5, 6, 7, 8}, VT_MSG_KIND_PROPRIETARY);
    };
    EXPECT_EQ(pool.ProcessMessage(member(1)), 1u);
    EXPECT_EQ(pool.ProcessMessage(member(1)), 1u);  // listed already
    // The repeated message returns 1 as well but is not counted as a second match.
    EXPECT_EQ(services.memberMatches, 1);
    for (std::uint32_t n = 2; n <= 400; ++n)
        pool.ProcessMessage(member(n));
    // The surplus of the 400 members is dropped and the first ones stay, so index 0 still holds
    // member 1.
    EXPECT_EQ(pool.GetMemberCount(), VTObjectPool::kMaxMembers);
    ASSERT_NE(pool.GetMember(0), nullptr);
    EXPECT_EQ(pool.GetMember(0)[0], 1);
    // The limit itself is already one past the last valid index and gives null.
    EXPECT_EQ(pool.GetMember(VTObjectPool::kMaxMembers), nullptr);
    // A message too short to hold a NAME adds nothing.
    VTObjectPool other(kBusPool + 1);
    EXPECT_EQ(other.ProcessMessage(Message({0x33, 1, 2}, VT_MSG_KIND_PROPRIETARY)), 0u);
}

// Counts the key calls that reach an object. Releases return 100 plus their count, so the result
// tells which handler and which object answered.
class KeyTarget : public TestDisplayable {
public:
    explicit KeyTarget(std::uint8_t type) : TestDisplayable(type) {}
    std::uint32_t OnEnterPress() override { return ++presses; }
    std::uint32_t OnEnterRelease() override { return 100 + ++releases; }
    std::uint32_t OnEsc() override { return ++escapes; }
    int presses = 0;
    int releases = 0;
    int escapes = 0;
};

TEST_F(PoolTest, FocusEnterAndEsc)
{
    auto* field = Add(pool, 7, new KeyTarget(VT_TYPE_INPUT_NUMBER));
    auto* button = Add(pool, 8, new KeyTarget(VT_TYPE_BUTTON));
    // Without a focused object Enter yields 0xFFFF and ESC does nothing.
    EXPECT_EQ(pool.OnEnterPress(), 0xFFFFu);
    EXPECT_EQ(pool.OnEsc(), 0u);

    pool.SetFocusObjectId(7);
    // The result is the id of the focused object, not the 1 that its OnEnterPress returned.
    EXPECT_EQ(pool.OnEnterPress(), 7u);
    EXPECT_EQ(field->presses, 1);
    EXPECT_EQ(services.clicks, 1);
    // The click flag governs the sound: the next press leaves the click count at 1.
    pool.SetClickFlag(false);
    pool.OnEnterPress();
    EXPECT_EQ(services.clicks, 1);

    EXPECT_EQ(pool.OnEnterRelease(), 101u);
    // A recorded pressed button takes the release ahead of the focused field. The result proves
    // it: 101 is the button's first release, while the field's second would give 102.
    VTPressedButtonRecord() = VTPoolObjRef(kBusPool, 8);
    EXPECT_EQ(pool.OnEnterRelease(), 101u);
    EXPECT_EQ(button->releases, 1);

    // The pool returns its own 0 and not the 1 from the field's OnEsc.
    EXPECT_EQ(pool.OnEsc(), 0u);
    EXPECT_EQ(field->escapes, 1);
    // Both counters stand at 1, so the earlier ESC without focus closed neither keyboard nor pad.
    EXPECT_EQ(services.keyboardHides, 1);
    EXPECT_EQ(services.padCloses, 1);
    // Without focus the open drop-down's list takes the ESC.
    pool.SetFocusObjectId(0xFFFF);
    VTOpenDropDownRecord() = VTPoolObjRef(kBusPool, 9);
    // Object 9 was never added, hence the error, yet the focus has already moved to it.
    EXPECT_EQ(pool.OnEsc(), VT_RESULT_INVALID_OBJECT);
    EXPECT_EQ(pool.GetFocusObjectId(), 9);

    // Second-stage ESC (internal clients, macros) reaches OnEsc.
    pool.SetFocusObjectId(7);
    EXPECT_EQ(pool.ProcessMessage(Message({0x92, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})), 0u);
    EXPECT_EQ(field->escapes, 2);
}

TEST_F(PoolTest, MessagesWithoutDestinationGoToThePoolsWorkingSet)
{
    auto* object = Add(pool, 7, new TestDisplayable);
    VTSmallMessage message;
    object->SendMessage(message);
    VTSmallMessage addressed;
    addressed.SetSource(55);
    object->SendMessage(addressed);
    // Without an address the message goes to the id of the object's pool. A source that was set is
    // used as the destination, here 55.
    EXPECT_EQ(services.sentTo, (std::vector<std::uint32_t>{kBusPool, 55}));
}

TEST_F(PoolTest, ContainerCommandsAndActivation)
{
    auto* container = Add(pool, 3, new TestParent);
    // The null container is caught before it is used, and command 5 lies outside the accepted
    // values.
    EXPECT_EQ(pool.OnContainerCommand(nullptr, 0), VT_RESULT_INVALID_OBJECT);
    EXPECT_EQ(pool.OnContainerCommand(container, 4), 0u);
    EXPECT_EQ(pool.OnContainerCommand(container, 5), VT_RESULT_INVALID_VALUE);
    // Cleared so that the single full redraw expected below can come from Activate alone.
    services.invalidations.clear();
    pool.Activate(3);
    EXPECT_EQ(pool.GetActivityState(), 3u);
    EXPECT_EQ(services.invalidations, std::vector<std::uint32_t>{VT_CHANGE_FULL_REDRAW});
}

} // namespace
