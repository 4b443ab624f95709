/*
 * Damages known good object pools in a seeded, repeatable way and checks that parsing, the
 * end-of-pool checks, drawing, searching and macros come through with whatever is left. Records
 * carry marks on their count and id fields; Mutate alters up to three of them, joins the bytes and
 * picks where the transfer messages split. The random tests parse those messages into a fresh pool
 * and hand it to Exercise, which opens with the end-of-pool checks and so must come after all
 * parsing. They first show that the unchanged pool passes, so a later rejection can be laid to the
 * damage or the cuts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "TestSupport/OutputCapture.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTScreenItem.hpp"
#include "VTObjects/VTMacro.hpp"
#include "VTObjectsTestSupport.hpp"
#include "VTWholePool.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

// A record with its counts and lengths and the ids it names (its own
// first) marked for the mutations.
using Field = MarkedField;
using Record = MarkedRecord;

// A proprietary pool that passes every check, with its fields marked.
std::vector<Record> BasePool()
{
    // A child entry takes six bytes and opens with its two byte id, so children(8, 2) marks
    // offsets 8 and 14.
    auto children = [](std::size_t at, std::size_t n) {
        std::vector<Field> ids;
        for (std::size_t i = 0; i < n; ++i)
            ids.push_back({at + 6 * i, 2});
        return ids;
    };
    // Offsets count from the start of the record: id at 0, type at 2, then the body. They are
    // written by hand, so a change to a record's lists or layout has to be matched in its marks,
    // or the mutations hit other bytes without any error.
    std::vector<Record> records;
    records.push_back({pw::WorkingSet(1).ActiveMask(1000).Children({{2000, 0, 0}}).Languages({"en", "de"}),
                       {{7, 1}, {8, 1}, {9, 1}},
                       {{0, 2}, {5, 2}}});
    records.back().ids.insert(records.back().ids.end(), {{10, 2}});
    records.push_back({pw::DataMask(1000).Children({{2000, 0, 0}, {2001, 100, 100}}), {{6, 1}, {7, 1}}, children(8, 2)});
    // children() marks the listed ids only, so the record's own id at offset 0 is added
    // separately.
    records.back().ids.push_back({0, 2});
    records.push_back({pw::AlarmMask(3000).Priority(1).AcousticSignal(2).Children({{2001, 0, 0}}), {{8, 1}, {9, 1}},
                       children(10, 1)});
    records.back().ids.push_back({0, 2});
    records.push_back({pw::Container(2000).Size(200, 100).Children({{2002, 1, 1}}), {{3, 2}, {5, 2}, {8, 1}, {9, 1}},
                       children(10, 1)});
    records.back().ids.push_back({0, 2});
    records.push_back({pw::Container(2001).Size(50, 50).Hidden(1), {{3, 2}, {5, 2}, {8, 1}, {9, 1}}, {{0, 2}}});
    records.push_back({pw::Container(2002).Size(10, 10), {{3, 2}, {5, 2}, {8, 1}, {9, 1}}, {{0, 2}}});
    records.push_back({pw::NumberVariable(5, 7), {}, {{0, 2}}});
    records.push_back({pw::FontAttributes(23).Size(2).Macros({{11, 9}}), {{7, 1}}, {{0, 2}}});
    records.push_back({pw::LineAttributes(24).Width(2), {{7, 1}}, {{0, 2}}});
    records.push_back({pw::FillAttributes(25).Type(2), {{7, 1}}, {{0, 2}, {5, 2}}});
    records.push_back({pw::InputAttributes(26).Characters("abc"), {{4, 1}, {8, 1}}, {{0, 2}}});
    records.push_back({pw::ObjectPointer(27, 2002), {}, {{0, 2}, {3, 2}}});
    records.push_back({pw::StringVariable(22, "hi"), {{3, 2}}, {{0, 2}}});
    records.push_back({pw::OutputString(11).Size(50, 12).Font(23).Variable(22).Text("ok"), {{3, 2}, {10, 1}, {14, 2}},
                       {{0, 2}, {8, 2}, {11, 2}}});
    records.push_back({pw::InputBoolean(7).Width(20).Foreground(23).Variable(5), {{4, 2}, {11, 1}}, {{0, 2}, {6, 2}, {8, 2}}});
    records.push_back({pw::OutputNumber(12).Size(60, 12).Font(23).Variable(5).Scale(0.5f).Decimals(2),
                       {{3, 2}, {5, 2}, {10, 1}, {25, 1}, {26, 1}, {28, 1}},
                       {{0, 2}, {8, 2}, {11, 2}}});
    // Change Numeric Value of the variable, then Change String Value of the
    // input attributes with a text of 2.
    const pw::Bytes commands = {0xA8, 5, 0, 0xFF, 9, 0, 0, 0, 0xB3, 26, 0, 2, 0, 'x', 'y'};
    // The commands start at offset 5, after the id, the type and a two byte length at 3. The first
    // command names its object at 6 and takes 8 bytes, so the second starts at 13, with its object
    // id at 14 (5 + 9) and its text length at 16 (5 + 8 + 3).
    records.push_back({pw::Macro(9, commands), {{3, 2}, {5 + 8 + 3, 2}}, {{0, 2}, {5 + 1, 2}, {5 + 9, 2}}});
    records.push_back({pw::SoftKeyMask(4000).Keys({5000, 5001}), {{4, 1}, {5, 1}}, {{0, 2}, {6, 2}, {8, 2}}});
    records.push_back({pw::Key(5000).KeyCode(7).Children({{2002, 2, 2}}), {{5, 1}, {6, 1}}, children(7, 1)});
    records.back().ids.push_back({0, 2});
    records.push_back({pw::Key(5001), {{5, 1}, {6, 1}}, {{0, 2}}});
    records.push_back({pw::Button(6000).Size(100, 40).Options(1).Children({{2002, 4, 4}}),
                       {{3, 2}, {5, 2}, {11, 1}, {12, 1}},
                       children(13, 1)});
    records.back().ids.push_back({0, 2});
    // List items are bare two byte ids, unlike the six byte children, so the two items lie at 13
    // and 15.
    records.push_back({pw::InputList(7000).Size(100, 40).Value(0).Items({2002, 0xFFFF}),
                       {{3, 2}, {5, 2}, {10, 1}, {12, 1}},
                       {{0, 2}, {7, 2}, {13, 2}, {15, 2}}});
    return records;
}

struct Mutated {
    pw::Bytes data;
    // Message lengths in order, not positions: cuts at 10 and 30 are stored as 10 and 20.
    std::vector<std::size_t> cuts;
    bool changed = false;
    // Set when a cut falls within a record; such a pool may be rejected even if its bytes are
    // unchanged.
    bool cutInsideRecord = false;
    // What was done, for the failure message.
    std::string description;
};

// Writes the low byte first. A field marked on the full record may lie past the end once the
// record has been cut short, and is then left alone.
void SetField(pw::Bytes& bytes, std::size_t at, std::size_t size, std::uint16_t value)
{
    if (at + size > bytes.size())
        return;
    bytes[at] = static_cast<std::uint8_t>(value);
    if (size == 2)
        bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Takes the records by value because it edits them in place. All draws come from one generator, so
// the seed in a failure message gives the same input again; adding or reordering a draw changes
// what the later ones yield.
Mutated Mutate(std::uint32_t seed, std::vector<Record> records = BasePool())
{
    std::mt19937 rng(seed);
    // Gives 0 to n - 1; n must not be 0, as the remainder would be undefined.
    auto below = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const std::size_t mutations = 1 + below(3);
    bool changed = false;
    std::string description;
    static const char* const kinds[] = {"flipped bytes", "cut short", "a count at an extreme", "an id changed",
                                        "duplicated", "another type", "message cuts only"};
    for (std::size_t m = 0; m < mutations; ++m) {
        const std::size_t index = below(records.size());
        Record& record = records[index];
        pw::Bytes& bytes = record.bytes;
        // An earlier round may have cut this record to nothing, and below(0) must not be reached.
        if (bytes.empty())
            continue;
        const std::size_t kind = below(7);
        description += "record " + std::to_string(index) + " " + kinds[kind] + "; ";
        switch (kind) {
        case 0:  // flipped bytes
            // 1 + below(255) is 1 to 255 and never 0, so each flip alters its byte, though two
            // flips of the same byte can cancel out.
            for (std::size_t i = 0, n = 1 + below(4); i < n; ++i)
                bytes[below(bytes.size())] ^= static_cast<std::uint8_t>(1 + below(255));
            break;
        case 1:  // a record cut short
            // The new length is 0 to size - 1, so at least the last byte goes.
            bytes.resize(below(bytes.size()));
            break;
        case 2: {  // counts and lengths at their extremes
            if (record.counts.empty())
                break;
            const Field field = record.counts[below(record.counts.size())];
            // In a one byte count 255 and 0xFFFF write the same byte; in a two byte field they
            // give FF 00 and FF FF.
            const std::uint16_t values[] = {0, 255, 0xFFFF};
            SetField(bytes, field.offset, field.size, values[below(3)]);
            break;
        }
        case 3: {  // ids of none or of another record
            // Each record needs at least one marked id, since nothing here tests for an empty
            // list. The pick may be the record's own id, which leaves an object without an id or
            // two objects sharing one.
            const Field field = record.ids[below(record.ids.size())];
            const Record& other = records[below(records.size())];
            // Read from the current bytes, so the id may itself be mutated already; a record cut
            // below two bytes gives 0.
            const std::uint16_t otherId = static_cast<std::uint16_t>(other.bytes.size() >= 2
                                                                          ? other.bytes[0] | (other.bytes[1] << 8)
                                                                          : 0);
            SetField(bytes, field.offset, field.size, below(2) == 0 ? std::uint16_t{0xFFFF} : otherId);
            break;
        }
        case 4:  // a duplicated record
            // The inserted value lives in this same vector, which insert allows, but the
            // references record and bytes are no longer valid afterwards and must not be used in
            // the rest of the round.
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(below(records.size() + 1)), record);
            break;
        case 5:  // another type
            // Draws type 0 to 40, possibly the same one again. The body stays, so it is read by
            // the layout of the new type.
            if (bytes.size() > 2)
                bytes[2] = static_cast<std::uint8_t>(below(41));
            break;
        default:  // message cuts only
            break;
        }
        changed = true;
    }
    Mutated result;
    // The end of each record in the joined data. The last entry is the end of the data, so a cut
    // there counts as on a boundary.
    std::vector<std::size_t> boundaries;
    for (const Record& record : records) {
        result.data.insert(result.data.end(), record.bytes.begin(), record.bytes.end());
        boundaries.push_back(result.data.size());
    }
    // Random message cuts, sometimes at record boundaries only.
    const bool onBoundaries = below(2) == 0;
    std::size_t at = 0;
    while (at < result.data.size() && below(3) != 0) {
        std::size_t next = onBoundaries ? boundaries[below(boundaries.size())] : at + 1 + below(40);
        // A boundary drawn at or before the current position would make an empty message, so the
        // round is repeated, with its two in three chance of going on.
        if (next <= at)
            continue;
        next = std::min(next, result.data.size());
        result.cuts.push_back(next - at);
        result.cutInsideRecord |= std::find(boundaries.begin(), boundaries.end(), next) == boundaries.end();
        at = next;
    }
    result.changed = changed;
    result.description = description;
    return result;
}

// Whatever a pool kept must check, write back within its size, draw, be
// searched and run its macros; failures name the input.
class PoolMutationTest : public ObjectsTest {
protected:
    std::uint32_t Exercise(VTObjectPool& pool, const std::string& input)
    {
        // The objects are put through the steps below whatever this result is, so a rejected pool
        // has to hold up too.
        const std::uint32_t result = pool.RunEndOfPoolChecks();
        if (result == 0 && (pool.GetErrorCount() != 0 || pool.GetWorkingSetCount() != 1))
            ADD_FAILURE() << input << " accepted a pool with errors:\n" << pool.FormatErrors();
        std::vector<std::uint16_t> macros;
        VTHash::Iterator it;
        for (VTObject* object = pool.GetObjects().GetFirst(it); object != nullptr;
             object = pool.GetObjects().GetNext(it)) {
            const std::uint32_t size = object->GetSerializedSize();
            // The serialized size counts the id and type, 3 bytes that Emit does not write: a size
            // of 20 gets a buffer of 17.
            if (size >= 3) {
                pw::Bytes body(size - 3);
                if (object->Emit(body.data()) > body.size())
                    ADD_FAILURE() << input << ": object " << object->GetObjectId() << " wrote past its size";
            }
            pw::Bytes vtp(object->GetVTPCommandsSize());
            if (object->WriteVTPCommands(vtp.data()) > vtp.size())
                ADD_FAILURE() << input << ": object " << object->GetObjectId() << " wrote past its VT+ size";
            if (object->IsDisplayable()) {
                auto* displayable = static_cast<VTDisplayable*>(object);
                m_list.Clear();
                displayable->Render(VTRect(0, 0, 800, 480), m_list, 160, 0, true);
                displayable->Draw(m_screen, 160, 0);
                std::int32_t x = 0;
                std::int32_t y = 0;
                displayable->FindObjectPosition(2002, x, y);
            }
            // Macros are only noted here and run after the walk, so their commands cannot change
            // objects under the iterator.
            if (object->GetType() == VT_TYPE_MACRO)
                macros.push_back(object->GetObjectId());
        }
        for (std::uint16_t id : macros)
            if (VTMacro* macro = pool.GetMacro(id))
                macro->Execute();
        return result;
    }

    void SetUp() override
    {
        ObjectsTest::SetUp();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test draws
        // on a screen that was not created.
        ASSERT_TRUE(m_screen.Create(800, 480));
    }

    testsupport::OutputCapture m_quiet;
    VTScreenItemList m_list;
    VTGALWin32 m_screen;
};

TEST_F(PoolMutationTest, MalformedPoolsEndInAResultNeverACrash)
{
    const pw::Bytes base = [] {
        pw::Bytes bytes;
        for (const Record& record : BasePool())
            bytes.insert(bytes.end(), record.bytes.begin(), record.bytes.end());
        return bytes;
    }();
    {
        VTObjectPool pool(VT_POOL_USER_SETTINGS);
        ASSERT_EQ(pool.ParseObjects(base.data(), static_cast<std::uint32_t>(base.size())), 0u);
        ASSERT_EQ(Exercise(pool, "the unchanged pool"), 0u) << pool.FormatErrors();
    }
    std::uint32_t rejected = 0;
    constexpr std::uint32_t kSeeds = 2000;
    for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
        const Mutated input = Mutate(seed);
        // Even seeds use the kind of pool in which the base just passed, odd ones a bus pool with
        // stricter checks. The comparison with base below relies on this parity.
        VTObjectPool pool(seed % 2 == 0 ? VT_POOL_USER_SETTINGS : 40);
        // The first byte of a message is not part of the records, hence + 1 and - 1. The parse
        // results are ignored; the end-of-pool checks give the verdict.
        for (const pw::Bytes& message : pw::TransferMessages(input.data, input.cuts))
            pool.ParseObjects(message.data() + 1, static_cast<std::uint32_t>(message.size() - 1));
        const std::uint32_t result = Exercise(pool, "seed " + std::to_string(seed));
        rejected += result != 0 ? 1 : 0;
        // Some seeds draw message cuts only and leave the bytes equal to the base; if those cuts
        // fall on record boundaries, the pool still has to pass.
        if (input.data == base && !input.cutInsideRecord && seed % 2 == 0 && result != 0)
            ADD_FAILURE() << "seed " << seed << " rejected the unchanged pool: " << pool.FormatErrors();
    }
    // Most mutations break the pool; a run that rejects none tests nothing.
    EXPECT_GT(rejected, kSeeds / 2);
}

// VT_POOL_MUTATION_SEEDS runs more seeds than the short run of the suite.
TEST_F(PoolMutationTest, WholePoolsOfEveryTypeMutatedEndInAResultAndDrawWithoutFault)
{
    const pw::Bytes base = JoinRecords(WholePool());
    {
        VTObjectPool pool(40);
        ASSERT_EQ(pool.ParseObjects(base.data(), static_cast<std::uint32_t>(base.size())), 0u);
        ASSERT_EQ(Exercise(pool, "the unchanged whole pool"), 0u) << pool.FormatErrors();
    }
    const char* more = std::getenv("VT_POOL_MUTATION_SEEDS");
    // Text that is not a number reads as 0; then no seed runs and the last check fails, as 0 is
    // not greater than 0. The default of 600 needs more than 300 rejections.
    const std::uint32_t seeds = more != nullptr ? static_cast<std::uint32_t>(std::strtoul(more, nullptr, 10)) : 600;
    std::uint32_t rejected = 0;
    for (std::uint32_t seed = 0; seed < seeds; ++seed) {
        const Mutated input = Mutate(seed, WholePool());
        // The parity is the reverse of the test above because this base passed in pool 40.
        VTObjectPool pool(seed % 2 == 0 ? 40 : VT_POOL_USER_SETTINGS);
        for (const pw::Bytes& message : pw::TransferMessages(input.data, input.cuts))
            pool.ParseObjects(message.data() + 1, static_cast<std::uint32_t>(message.size() - 1));
        const std::uint32_t result = Exercise(pool, "seed " + std::to_string(seed) + " (" + input.description + ")");
        rejected += result != 0 ? 1 : 0;
        if (input.data == base && !input.cutInsideRecord && seed % 2 == 0 && result != 0)
            ADD_FAILURE() << "seed " << seed << " rejected the unchanged pool: " << pool.FormatErrors();
    }
    EXPECT_GT(rejected, seeds / 2);
}

TEST_F(PoolMutationTest, EveryRecordCutAtEveryByteFailsThePool)
{
    const std::vector<Record> records = BasePool();
    for (std::size_t r = 0; r < records.size(); ++r) {
        const pw::Bytes& record = records[r].bytes;
        for (std::size_t cut = 0; cut < record.size(); ++cut) {
            VTObjectPool pool(VT_POOL_USER_SETTINGS);
            pw::Bytes data;
            for (std::size_t other = 0; other < records.size(); ++other)
                if (other != r)
                    data.insert(data.end(), records[other].bytes.begin(), records[other].bytes.end());
            // The cut record goes last, so no following record can supply its missing bytes.
            data.insert(data.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut));
            pool.ParseObjects(data.data(), static_cast<std::uint32_t>(data.size()));
            const std::string input = "record " + std::to_string(r) + " cut at " + std::to_string(cut);
            // At cut 0 the record is simply absent and the pool may be valid without it: no other
            // record names alarm mask 3000, for one. From cut 1 on, the remaining piece must fail
            // the pool.
            if (cut > 0 && Exercise(pool, input) == 0)
                ADD_FAILURE() << input << " passed the checks";
        }
    }
}

} // namespace
