/*
 * Feeds hand-built object records to VTObjectPool and pins down what it keeps, which result bits
 * it returns and which error entries it lists. Most tests build records, send them through
 * Transfer or TransferAll and then call RunEndOfPoolChecks, where faults in values and references
 * come to light. Several repeat this in a bus pool and a proprietary one, because the second
 * forgives more. Parse errors are listed against the last good object, which is kept outside the
 * pool, so what was parsed earlier can show up in a later pool's errors.
 */
#include <gtest/gtest.h>

#include "TestSupport/OutputCapture.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTObjects/VTScreenItem.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTDataMask.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kProprietaryPool = VT_POOL_USER_SETTINGS;
// An output object the parser has no class for yet: tests put it in place.
constexpr std::uint16_t kOutputId = 10;

// The low eight bits of an entry hold its code; the object and type it is listed against are
// ignored here.
bool HasCode(const VTObjectPool& pool, std::uint8_t code)
{
    for (std::uint32_t entry : Errors(pool))
        if ((entry & 0xFF) == code)
            return true;
    return false;
}

class PoolParseTest : public ObjectsTest {
protected:
    // Each transfer message parsed on its own, as the server does.
    static std::vector<std::uint32_t> Transfer(VTObjectPool& pool, const std::vector<pw::Bytes>& messages)
    {
        // One result per message, in order. The first byte of a message is not part of the records
        // and is skipped.
        std::vector<std::uint32_t> results;
        for (const pw::Bytes& message : messages)
            results.push_back(pool.ParseObjects(message.data() + 1, static_cast<std::uint32_t>(message.size() - 1)));
        return results;
    }
    static std::uint32_t TransferAll(VTObjectPool& pool, const std::vector<pw::Bytes>& records)
    {
        // Only the result of the first message is returned; a test that needs later ones calls
        // Transfer.
        return Transfer(pool, pw::TransferMessages(pw::Join(records))).front();
    }

    // A pool that passes every check: the working set and its data mask each
    // show one output object.
    static std::vector<pw::Bytes> ValidRecords()
    {
        // Tests replace records by index, so the order matters: 0 is the working set, 1 the data
        // mask, 2 the container and 3 the alarm mask. Object 10 is not among them; without
        // AddOutput the checks would find it missing.
        return {pw::WorkingSet(1).ActiveMask(1000).Children({{kOutputId, 5, 5}}).Languages({"en", "DE"}),
                pw::DataMask(1000).Children({{kOutputId, 0, 0}, {2000, 10, 10}}),
                pw::Container(2000).Size(100, 50).Children({{kOutputId, 1, 1}}),
                pw::AlarmMask(3000).Priority(1).AcousticSignal(2).Children({{kOutputId, 0, 0}})};
    }
    static void AddOutput(VTObjectPool& pool) { Add(pool, kOutputId, new TestDisplayable(VT_TYPE_RECTANGLE)); }
};

TEST_F(PoolParseTest, AValidPoolBuildsEveryObjectAndPassesTheChecks)
{
    // The same records have to pass in both pools, so they keep to the stricter rules of the bus
    // pool.
    for (std::uint16_t poolId : {kBusPool, kProprietaryPool}) {
        VTObjectPool pool(poolId);
        AddOutput(pool);
        EXPECT_EQ(Transfer(pool, pw::TransferPerRecord(ValidRecords())), (std::vector<std::uint32_t>{0, 0, 0, 0}));
        EXPECT_EQ(pool.FindObject(1)->GetType(), VT_TYPE_WORKING_SET);
        EXPECT_EQ(pool.FindObject(1000)->GetType(), VT_TYPE_DATA_MASK);
        EXPECT_EQ(pool.FindObject(2000)->GetType(), VT_TYPE_CONTAINER);
        EXPECT_EQ(pool.FindObject(3000)->GetType(), VT_TYPE_ALARM_MASK);
        EXPECT_EQ(pool.GetWorkingSetObjectId(), 1);
        EXPECT_EQ(pool.GetWorkingSetCount(), 1);
        const std::uint32_t result = pool.RunEndOfPoolChecks();
        EXPECT_EQ(result, 0u) << pool.FormatErrors();
        EXPECT_TRUE(pool.AcceptsEndOfPoolResult(result));
        EXPECT_EQ(pool.GetErrorCount(), 0u);
        // The alarm mask was the last record to parse, and running the checks does not change
        // that.
        EXPECT_EQ(VTGetLastGoodObject().objectId, 3000);
    }
}

TEST_F(PoolParseTest, AFirstRecordWithoutIdNamesTheLastGoodObject)
{
    VTObjectPool pool(kBusPool);
    const std::uint32_t result = TransferAll(pool, {pw::Raw(0xFFFF, 0, {1, 2, 3}), pw::DataMask(1000)});
    EXPECT_EQ(result & VT_RESULT_INVALID_OBJECT, VT_RESULT_INVALID_OBJECT);
    EXPECT_EQ(pool.GetObjects().Size(), 0u) << "nothing after the bad record is read";
    // One bad record gives two entries, 35 and then 44. As no record has parsed yet, they carry id
    // 0xFFFF and type 34, which FormatErrors prints as XX.
    EXPECT_EQ(Errors(pool), (std::vector<std::uint32_t>{ErrorEntry(0xFFFF, 34, 35), ErrorEntry(0xFFFF, 34, 44)}));
    EXPECT_EQ(pool.FormatErrors(), "65535-XX-35\r\n65535-XX-44\r\n");

    // Once a record has parsed, a later bad one is listed against it, in any pool.
    VTObjectPool other(kBusPool + 1);
    TransferAll(other, {pw::WorkingSet(5), pw::Raw(0xFFFF, 1, {})});
    EXPECT_EQ(other.FormatErrors(), "5-WS-35\r\n5-WS-44\r\n");
}

TEST_F(PoolParseTest, AnUnknownTypeLeavesAPlaceholderAndDropsTheRestOfTheMessage)
{
    VTObjectPool pool(kBusPool);
    AddOutput(pool);
    const std::vector<pw::Bytes> records = ValidRecords();
    // Record 7 sits between two good ones: working set 1 before it is kept, while data mask 1000
    // after it is not read from this message.
    const std::uint32_t result =
        TransferAll(pool, {records[0], pw::Raw(7, 40, {1, 2, 3, 4}), records[1]});
    EXPECT_EQ(result, VT_RESULT_INVALID_TYPE);
    ASSERT_NE(pool.FindObject(7), nullptr);
    EXPECT_EQ(pool.FindObject(7)->GetType(), VT_TYPE_NONE);
    EXPECT_EQ(pool.FindObject(1000), nullptr);
    // The entries name working set 1, the last good object, and not record 7, which caused them.
    EXPECT_EQ(pool.FormatErrors(), "1-WS-43\r\n1-WS-44\r\n");

    // The next message parses again; the placeholder still fails the pool.
    EXPECT_EQ(Transfer(pool, pw::TransferPerRecord({records[1], records[2]})), (std::vector<std::uint32_t>{0, 0}));
    const std::uint32_t checks = pool.RunEndOfPoolChecks();
    EXPECT_NE(checks & VT_RESULT_POOL_ERROR, 0u);
    EXPECT_FALSE(pool.AcceptsEndOfPoolResult(checks));
}

TEST_F(PoolParseTest, ARecordCutAtTheMessageEndKeepsWhatItRead)
{
    VTObjectPool pool(kBusPool);
    const pw::Bytes mask = pw::DataMask(1000).Children({{20, 1, 2}, {21, 3, 4}}).Macros({{1, 7}});
    const pw::Bytes alarm = pw::AlarmMask(3000);
    // The first message ends inside the mask's second child; the next one
    // starts with a record of its own.
    const pw::Bytes cutMask(mask.begin(), mask.begin() + 8 + 6 + 3);
    // cutMask is 17 bytes long: 8 up to the child list, the first child's 6 and 3 of the second
    // child's 6.
    const auto results = Transfer(pool, pw::TransferPerRecord({pw::Join({pw::WorkingSet(1), cutMask}), alarm}));
    EXPECT_EQ(results, (std::vector<std::uint32_t>{VT_RESULT_NO_MEMORY, 0}));
    EXPECT_NE(pool.FindObject(3000), nullptr);

    auto* parsed = dynamic_cast<VTDataMask*>(pool.FindObject(1000));
    ASSERT_NE(parsed, nullptr);
    // Only the complete child is kept, while the declared count stays at the 2 read from the
    // record. A caller can tell from the difference that the list is short.
    ASSERT_EQ(parsed->GetChildren().size(), 1u);
    EXPECT_EQ(parsed->GetChildren()[0].objectId, 20);
    EXPECT_EQ(parsed->GetDeclaredChildCount(), 2u);
    // The cut mask did not become the last good object, so the entry is listed against working set
    // 1, of type 0.
    EXPECT_EQ(Errors(pool).front(), ErrorEntry(1, 0, 44));

    // The records of that message after the cut one never arrived.
    EXPECT_EQ(pool.RunEndOfPoolChecks() & VT_RESULT_POOL_ERROR, VT_RESULT_POOL_ERROR);

    // A record cut before its type byte is of no type.
    VTObjectPool short_(kBusPool + 1);
    // 0x11 is the message byte that Transfer skips; 0x34 0x12 is id 0x1234, low byte first, and
    // the message ends before a type. Both result bits are therefore expected.
    const pw::Bytes idOnly = {0x11, 0x34, 0x12};
    EXPECT_EQ(Transfer(short_, {idOnly}).front(), VT_RESULT_NO_MEMORY | VT_RESULT_INVALID_TYPE);
    EXPECT_EQ(short_.FindObject(0x1234)->GetType(), VT_TYPE_NONE);
}

TEST_F(PoolParseTest, ReSentObjectsReplaceEarlierOnesById)
{
    VTObjectPool pool(kBusPool);
    TransferAll(pool, {pw::WorkingSet(1).Background(3), pw::Container(5).Size(10, 0)});
    TransferAll(pool, {pw::WorkingSet(1).Background(4), pw::Container(5).Size(20, 0)});
    // The second working set has the id of the first and takes its place, so the count must stay
    // at 1 and not rise to 2.
    EXPECT_EQ(pool.GetWorkingSetCount(), 1);
    EXPECT_EQ(static_cast<VTDisplayable*>(pool.FindObject(1))->GetBackgroundColour(), 4);
    EXPECT_EQ(static_cast<VTDisplayable*>(pool.FindObject(5))->GetWidth(), 20);
    pool.RemoveObject(1);
    EXPECT_EQ(pool.GetWorkingSetCount(), 0);
}

TEST_F(PoolParseTest, TwoWorkingSetsFailTheEndOfPool)
{
    VTObjectPool pool(kProprietaryPool);
    // In a proprietary pool, sets with Selectable(0) and neither children nor an active mask add
    // no entries of their own, so the single entry expected is code 42 against the second set.
    TransferAll(pool, {pw::WorkingSet(1).Selectable(0), pw::WorkingSet(2).Selectable(0)});
    const std::uint32_t result = pool.RunEndOfPoolChecks();
    EXPECT_EQ(result, VT_RESULT_POOL_ERROR);
    EXPECT_EQ(Errors(pool), (std::vector<std::uint32_t>{ErrorEntry(2, 0, 42)}));
    EXPECT_FALSE(pool.AcceptsEndOfPoolResult(result));
    EXPECT_EQ(pool.GetCheckWord(), VT_RESULT_POOL_ERROR);

    // Having no working set fails with the same code as having two, here listed against object 0.
    VTObjectPool empty(kProprietaryPool);
    EXPECT_EQ(empty.RunEndOfPoolChecks(), VT_RESULT_POOL_ERROR);
    EXPECT_EQ(Errors(empty), (std::vector<std::uint32_t>{ErrorEntry(0, 0, 42)}));
}

TEST_F(PoolParseTest, TheErrorListKeepsItsFirstTwentyEntries)
{
    VTObjectPool pool(kBusPool);
    // Each transfer adds two entries, 35 and 44, so 11 transfers make 22 and the last two are
    // dropped. Entry 19 is the second one of the tenth transfer, and an index past the end reads
    // as 0.
    for (int i = 0; i < 11; ++i)
        TransferAll(pool, {pw::Raw(0xFFFF, 0, {})});
    EXPECT_EQ(pool.GetErrorCount(), VTObjectPool::kMaxErrors);
    EXPECT_EQ(pool.GetError(19), ErrorEntry(0xFFFF, 34, 44));
    EXPECT_EQ(pool.GetError(20), 0u);
}

// A single fault put into ValidRecords, with the code and result bits it must lead to in the
// checks.
struct CheckCase {
    const char* name;
    // Replaces one record in place, by its index in ValidRecords.
    std::function<void(std::vector<pw::Bytes>&)> change;
    std::uint8_t code;
    // Bits that must be set in the result; others may be set as well.
    std::uint32_t bits;
    bool valueOnly;  // kept in a proprietary pool
};

TEST_F(PoolParseTest, ChecksListTheirErrorsAndDecideThePool)
{
    const std::vector<CheckCase> cases = {
        {"selectable 2", [](auto& r) { r[0] = pw::WorkingSet(1).Selectable(2).ActiveMask(1000).Children({{kOutputId, 0, 0}}); }, 39,
         VT_RESULT_INVALID_VALUE, true},
        {"active mask names a container",
         [](auto& r) { r[0] = pw::WorkingSet(1).ActiveMask(2000).Children({{kOutputId, 0, 0}}); }, 40,
         VT_RESULT_BAD_REFERENCE, false},
        {"unknown language",
         [](auto& r) { r[0] = pw::WorkingSet(1).ActiveMask(1000).Children({{kOutputId, 0, 0}}).Languages({"en", "zz"}); },
         26, VT_RESULT_INVALID_VALUE, true},
        {"alarm priority 3", [](auto& r) { r[3] = pw::AlarmMask(3000).Priority(3).Children({{kOutputId, 0, 0}}); }, 3,
         VT_RESULT_INVALID_VALUE, true},
        {"alarm signal 4", [](auto& r) { r[3] = pw::AlarmMask(3000).AcousticSignal(4).Children({{kOutputId, 0, 0}}); }, 4,
         VT_RESULT_INVALID_VALUE, true},
        {"soft key mask names a container",
         [](auto& r) { r[1] = pw::DataMask(1000).SoftKeyMask(2000).Children({{kOutputId, 0, 0}}); }, 13,
         VT_RESULT_BAD_REFERENCE, false},
        {"hidden 2", [](auto& r) { r[2] = pw::Container(2000).Hidden(2); }, 11, VT_RESULT_INVALID_VALUE, true},
        {"container holding itself", [](auto& r) { r[2] = pw::Container(2000).Children({{2000, 0, 0}}); }, 2,
         VT_RESULT_CIRCULAR, false},
        {"missing child", [](auto& r) { r[2] = pw::Container(2000).Children({{77, 0, 0}}); }, 41,
         VT_RESULT_BAD_REFERENCE, false},
        {"missing macro", [](auto& r) { r[2] = pw::Container(2000).Macros({{3, 9}}); }, 1,
         VT_RESULT_INVALID_ATTRIBUTE, false},
    };
    for (const CheckCase& c : cases) {
        for (std::uint16_t poolId : {kBusPool, kProprietaryPool}) {
            SCOPED_TRACE(std::string(c.name) + (poolId == kBusPool ? " (bus)" : " (proprietary)"));
            // The last good object outlives the pool, so it is reset to keep one case from showing
            // up in the next.
            VTLastGoodObjectResetForTest();
            VTObjectPool pool(poolId);
            AddOutput(pool);
            std::vector<pw::Bytes> records = ValidRecords();
            c.change(records);
            // The fault must get through parsing without a result bit, so that what follows tests
            // the end-of-pool checks alone.
            ASSERT_EQ(TransferAll(pool, records), 0u);
            // Has to exist before the checks run, since it captures the line they write about
            // languages.
            testsupport::OutputCapture output;
            const std::uint32_t result = pool.RunEndOfPoolChecks();
            // For an unknown language a proprietary pool writes a log line and sets no result bit,
            // so the common expectations further down do not hold for this case.
            const bool languageLogOnly = c.code == 26 && poolId == kProprietaryPool;
            if (languageLogOnly) {
                EXPECT_EQ(result, 0u);
                EXPECT_TRUE(output.Contains("Invalid Languages Detected\n"));
                continue;
            }
            EXPECT_EQ(result & c.bits, c.bits) << std::hex << result;
            EXPECT_TRUE(HasCode(pool, c.code)) << pool.FormatErrors();
            // A pool can be accepted with bits set: a proprietary pool forgives the value faults,
            // while bad references, circles and missing macros are refused in both.
            EXPECT_EQ(pool.AcceptsEndOfPoolResult(result), c.valueOnly && poolId == kProprietaryPool);
        }
    }
}

TEST_F(PoolParseTest, MasksAndWorkingSetsNeedChildrenOutsideProprietaryPools)
{
    for (std::uint16_t poolId : {kBusPool, kProprietaryPool}) {
        VTObjectPool pool(poolId);
        TransferAll(pool, {pw::WorkingSet(1).Selectable(0), pw::AlarmMask(3000), pw::DataMask(1000)});
        const std::uint32_t result = pool.RunEndOfPoolChecks();
        if (poolId == kBusPool) {
            EXPECT_EQ(result, VT_RESULT_INVALID_VALUE);
            // The data mask has no children either but gets no entry; just the working set and the
            // alarm mask are listed.
            EXPECT_EQ(Errors(pool), (std::vector<std::uint32_t>{ErrorEntry(1, 0, 47), ErrorEntry(3000, 2, 47)}));
        } else {
            EXPECT_EQ(result, 0u) << pool.FormatErrors();
        }
    }
}

TEST_F(PoolParseTest, NestingStopsAtTheGraphDepth)
{
    // Containers each holding the next: the last one sits count - 1 levels
    // below the first.
    for (std::uint16_t count : {std::uint16_t{499}, std::uint16_t{500}}) {
        SCOPED_TRACE(count);
        VTObjectPool pool(kProprietaryPool);
        // The working set names none of the containers, so the checks have to find the depth from
        // the containers themselves.
        std::vector<pw::Bytes> records = {pw::WorkingSet(1).Selectable(0)};
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::uint16_t id = static_cast<std::uint16_t>(100 + i);
            pw::Container container(id);
            container.Size(10, 10);
            // The last container names no child, or the chain would end in a missing object. With
            // 499 containers the ids run from 100 to 598 and the last lies 498 levels down, which
            // passes; one level more fails.
            if (i + 1 < count)
                container.Children({{static_cast<std::uint16_t>(id + 1), 0, 0}});
            records.push_back(container);
        }
        ASSERT_EQ(TransferAll(pool, records), 0u);
        const std::uint32_t result = pool.RunEndOfPoolChecks();
        if (count == 499) {
            EXPECT_EQ(result, 0u) << pool.FormatErrors();
        } else {
            // Too deep a chain is reported with the bit for circles, although no container here
            // leads back to itself.
            EXPECT_EQ(result, VT_RESULT_CIRCULAR);
            EXPECT_EQ(Errors(pool).front(), ErrorEntry(499, 34, 45));
        }
    }
}

TEST_F(PoolParseTest, AParentNamedManyTimesOverIsWalkedInBoundedTime)
{
    // Forty levels, each container listing the next one twice: 2^40 paths.
    VTObjectPool pool(kProprietaryPool);
    // This needs a proprietary pool, as a bus working set may not show a container.
    std::vector<pw::Bytes> records = {pw::WorkingSet(1).Selectable(0).Children({{100, 0, 0}})};
    for (std::uint16_t level = 0; level < 40; ++level) {
        const std::uint16_t id = static_cast<std::uint16_t>(100 + level);
        pw::Container container(id);
        container.Size(100, 100);
        if (level + 1 < 40)
            container.Children({{static_cast<std::uint16_t>(id + 1), 0, 0}, {static_cast<std::uint16_t>(id + 1), 1, 1}});
        records.push_back(container);
    }
    ASSERT_EQ(TransferAll(pool, records), 0u);
    // Naming a child twice is not a circle, so the result must be 0, and the checks must reach it
    // without following each path.
    EXPECT_EQ(pool.RunEndOfPoolChecks(), 0u) << pool.FormatErrors();

    auto* top = static_cast<VTDisplayable*>(pool.FindObject(1));
    VTScreenItemList list;
    top->Render(VTRect(0, 0, 800, 480), list, 0, 0, true);
    // Drawing meets the repeated children again and again, so the list fills up; Render has to
    // stop there and not go through the remaining paths.
    EXPECT_EQ(list.GetCount(), list.GetCapacity());
    std::int32_t x = 0;
    std::int32_t y = 0;
    // No object has id 4444, so the search cannot end early on a hit and has to give up on the
    // whole tree in reasonable time.
    EXPECT_FALSE(top->FindObjectPosition(4444, x, y));
}

TEST_F(PoolParseTest, ChildTypesNarrowDownTheTree)
{
    // A bus working set shows no containers; a proprietary one may.
    for (std::uint16_t poolId : {kBusPool, kProprietaryPool}) {
        VTObjectPool pool(poolId);
        TransferAll(pool, {pw::WorkingSet(1).Selectable(0).Children({{2000, 0, 0}}), pw::Container(2000)});
        const std::uint32_t result = pool.RunEndOfPoolChecks();
        if (poolId == kBusPool) {
            EXPECT_EQ(result, VT_RESULT_INVALID_ATTRIBUTE);
            // Child 2000 exists, so the entry has code 1, for a type not allowed at this place,
            // and not the 41 of a missing child.
            EXPECT_EQ(Errors(pool), (std::vector<std::uint32_t>{ErrorEntry(1, 0, 1)}));
        } else {
            EXPECT_EQ(result, 0u) << pool.FormatErrors();
        }
    }
}

TEST_F(PoolParseTest, EveryClassWritesItsRecordBackByteForByte)
{
    // The ids named in these records need not exist, as each record is parsed alone and the
    // end-of-pool checks are not run. Negative positions such as -5, the size 0xFFFF and empty
    // lists must all come back unchanged.
    const std::vector<pw::Bytes> records = {
        pw::WorkingSet(1)
            .Background(7)
            .ActiveMask(1000)
            .Children({{10, -5, 300}, {11, 2, 3}})
            .Macros({{1, 2}, {7, 9}})
            .Languages({"en", "fr", "de"}),
        pw::WorkingSet(2).Selectable(0),
        pw::DataMask(1000).Background(12).SoftKeyMask(4000).Children({{10, 0, 0}}).Macros({{8, 1}}),
        pw::AlarmMask(3000)
            .Background(1)
            .Priority(2)
            .AcousticSignal(3)
            .Children({{10, 100, 200}, {2000, 0, 0}})
            .Macros({{17, 4}}),
        pw::Container(2000).Size(300, 0xFFFF).Hidden(1).Children({{10, -1, -1}}).Macros({{3, 1}, {4, 2}}),
        pw::SoftKeyMask(4000).Background(3).Keys({5000, 5001, 0xFFFF}).Macros({{3, 1}}),
        pw::Key(5000).Background(9).KeyCode(44).Children({{10, 4, 5}}).Macros({{24, 1}, {25, 2}}),
        pw::Button(6000).Size(120, 40).Background(2).Border(255).KeyCode(7).Options(0).Children({{10, 1, 1}}),
        pw::Button(6001).Size(1, 2).Options(1).Macros({{24, 3}}),
        pw::Button(6002).Size(1, 2).Options(3),
        pw::InputList(7000).Size(100, 40).Variable(5).Value(2).Options(3).Items({10, 0xFFFF, 11}).Macros({{16, 1}}),
        pw::InputList(7001).Options(0),
    };
    for (const pw::Bytes& record : records) {
        VTObjectPool pool(kBusPool);
        ASSERT_EQ(TransferAll(pool, {record}), 0u);
        const std::uint16_t id = static_cast<std::uint16_t>(record[0] | (record[1] << 8));
        VTObject* object = pool.FindObject(id);
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->GetSerializedSize(), record.size());
        // Emit writes the body without id and type, so those three bytes are filled in here. The
        // 0xEE filling makes a byte that Emit left unwritten show up in the comparison.
        pw::Bytes written(record.size(), 0xEE);
        written[0] = record[0];
        written[1] = record[1];
        written[2] = object->GetType();
        EXPECT_EQ(object->Emit(written.data() + 3), record.size() - 3);
        EXPECT_EQ(written, record);
    }
}

TEST_F(PoolParseTest, TheStoredWorkingSetNamesTheMaskOthersSee)
{
    VTObjectPool pool(kBusPool);
    TransferAll(pool, {pw::WorkingSet(1).ActiveMask(1000).Children({{kOutputId, 0, 0}}),
                       pw::DataMask(1000), pw::AlarmMask(3000)});
    auto* set = static_cast<VTWorkingSet*>(pool.FindObject(1));
    // An alarm mask takes over from data mask 1000 as the active mask; the change must reach what
    // Emit writes, not just the state used for display.
    ASSERT_EQ(set->OnChangeActiveMask(3000), 0u);
    pw::Bytes written(set->GetSerializedSize());
    set->Emit(written.data() + 3);
    // The active mask follows the id, type, background and selectable bytes, so it lies at 5 and
    // 6, low byte first: 3000 is 0x0BB8 and is stored as B8 0B.
    EXPECT_EQ(written[5] | (written[6] << 8), 3000);
}

} // namespace
