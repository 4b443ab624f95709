#include "VTAuxControl/VTAuxPreferredAssignment.hpp"
#include "VTAuxControlTestSupport.hpp"

using namespace auxcontrol_test;

namespace {

constexpr std::uint16_t kImplement = 40;
constexpr std::uint16_t kJoystick = 50;
constexpr std::uint16_t kBusyUnit = 51;
constexpr std::uint16_t kNoPoolUnit = 52;
constexpr std::uint16_t kSleepyUnit = 53;

using Name = std::array<std::uint8_t, 8>;
const Name kJoystickName = {1, 0, 0x20, 0x01, 0x00, 0x1D, 0x00, 0xA0};
const Name kBusyName = {2, 0, 0x20, 0x01, 0x00, 0x1D, 0x00, 0xA0};
const Name kNoPoolName = {3, 0, 0x20, 0x01, 0x00, 0x1D, 0x00, 0xA0};
const Name kSleepyName = {4, 0, 0x20, 0x01, 0x00, 0x1D, 0x00, 0xA0};
const Name kUnknownName = {9, 9, 0x20, 0x01, 0x00, 0x1D, 0x00, 0xA0};
const Name kNullName = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct Unit {
    Name name;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> pairs;
};

// The command as ISO 11783-6 lays it out: 0x22, the number of units, then
// per unit NAME, model identification code, count and (function, input)
// object id pairs, little-endian.
std::vector<std::uint8_t> Command(const std::vector<Unit>& units)
{
    std::vector<std::uint8_t> bytes = {0x22, static_cast<std::uint8_t>(units.size())};
    for (const Unit& unit : units) {
        bytes.insert(bytes.end(), unit.name.begin(), unit.name.end());
        bytes.push_back(0x34);
        bytes.push_back(0x12);
        bytes.push_back(static_cast<std::uint8_t>(unit.pairs.size()));
        for (auto [f, i] : unit.pairs) {
            bytes.push_back(static_cast<std::uint8_t>(f));
            bytes.push_back(static_cast<std::uint8_t>(f >> 8));
            bytes.push_back(static_cast<std::uint8_t>(i));
            bytes.push_back(static_cast<std::uint8_t>(i >> 8));
        }
    }
    return bytes;
}

class PreferredTest : public AuxTableTest {
protected:
    void SetUp() override
    {
        AuxTableTest::SetUp();
        Function(kImplement, 1);
        Function(kImplement, 2, kLocked);
        Function(kImplement, 3, kCritical);
        Input(kJoystick, 7);
        Input(kJoystick, 8);
        Input(kBusyUnit, 7);
        Input(kSleepyUnit, 7);
        Pool(kBusyUnit).SetTransferFlag(true);
        names = {{kJoystick, kJoystickName}, {kBusyUnit, kBusyName}, {kNoPoolUnit, kNoPoolName},
                 {kSleepyUnit, kSleepyName}};
        unitStatus = {{kJoystick, 1}, {kBusyUnit, 1}, {kNoPoolUnit, 1}, {kSleepyUnit, 0}};
        // A present assignment that every processed command withdraws.
        table.GetAssignment(Key(kImplement, 1))->SetAssignedInputKey(Key(kJoystick, 8));
    }
};

struct PreferredCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool checkOnly;
    std::uint32_t flags;
    std::uint16_t faulty;  // 0: left as constructed
    std::uint32_t queued;
    bool accepted;
    bool withdrawn;
    std::size_t pending = 0;  // pairs left waiting for their unit
};

const std::vector<std::uint8_t> kCutInsidePair = [] {
    std::vector<std::uint8_t> bytes = Command({{kJoystickName, {{1, 7}, {2, 8}}}});
    bytes.resize(bytes.size() - 2);
    return bytes;
}();

// A command with bytes after its last unit: a frame's padding, or more.
std::vector<std::uint8_t> Padded(std::vector<std::uint8_t> bytes, std::size_t padding)
{
    bytes.insert(bytes.end(), padding, 0xFF);
    return bytes;
}

TEST_F(PreferredTest, BothPassesFlagCheckAndQueueAsTheCommandAsks)
{
    const std::vector<PreferredCase> cases = {
        {"zero units, check", Command({}), true, kPreferredNoInputUnit, 0, 0, true, true},
        {"zero units, apply", Command({}), false, kPreferredNoInputUnit, 0, 0, true, true},
        {"one valid pair, check", Command({{kJoystickName, {{1, 7}}}}), true, 0, 0, 0, true, true},
        {"one valid pair, apply", Command({{kJoystickName, {{1, 7}}}}), false, 0, 0, 1, true, false},
        {"duplicate function across units", Command({{kJoystickName, {{1, 7}}}, {kJoystickName, {{1, 8}}}}), true,
         kPreferredDuplicateFunction, 1, 0, false, true},
        {"null NAME is skipped, the next unit still counts", Command({{kNullName, {{1, 7}}}, {kJoystickName, {{2, 7}}}}),
         false, kPreferredNullName, 0xFFFF, 1, true, true},
        // ISO 11783-6: a unit on the bus that is not ready yet keeps its
        // pairs waiting; its functions are still checked.
        {"not-ready unit keeps its pairs waiting", Command({{kSleepyName, {{1, 7}, {2, 7}}}}), false, 0, 0, 0, true,
         true, 2},
        {"not-ready unit with an unknown first function", Command({{kSleepyName, {{5, 7}, {2, 7}}}}), true,
         kPreferredFunctionInvalid, 5, 0, false, true},
        {"not-ready unit naming a function twice", Command({{kSleepyName, {{1, 7}, {1, 8}}}}), true,
         kPreferredDuplicateFunction, 1, 0, false, true, 1},
        {"a ready and a waiting unit", Command({{kJoystickName, {{1, 7}}}, {kSleepyName, {{2, 7}}}}), false, 0, 0, 1,
         true, false, 1},
        // The standard's "auxiliary input unit not valid" for a NAME no node has.
        {"unknown NAME", Command({{kUnknownName, {{1, 7}}}}), true, kPreferredInputUnitInvalid, 0xFFFF, 0, false, true},
        {"unit without pool waits for it", Command({{kNoPoolName, {{1, 7}}}}), true, 0, 0, 0, true, true, 1},
        {"unit pool still transferred waits for it", Command({{kBusyName, {{1, 7}}}}), true, 0, 0, 0, true, true, 1},
        {"unknown input", Command({{kJoystickName, {{1, 9}}}}), true, kPreferredInputInvalid, 1, 0, false, true},
        {"unknown function", Command({{kJoystickName, {{6, 7}}}}), true, kPreferredFunctionInvalid, 6, 0, false, true},
        {"check never refuses a critical pair", Command({{kJoystickName, {{3, 7}}}}), true, 0, 0, 0, true, true},
        {"apply refuses a critical function on a plain input", Command({{kJoystickName, {{3, 7}}}}), false,
         kPreferredNotAssigned, 0, 0, true, true},
        {"apply queues a locked function", Command({{kJoystickName, {{2, 7}}}}), false, 0, 0, 1, true, true},
        {"cut inside a pair", kCutInsidePair, false, kPreferredOtherError, 0xFFFF, 0, false, false},
        {"zero units padded to a frame", Padded(Command({}), 6), false, kPreferredNoInputUnit, 0, 0, true, true},
        {"zero units and 200 bytes of padding", Padded(Command({}), 200), false, kPreferredOtherError, 0xFFFF, 0,
         false, false},
        {"zero units and one byte past a frame", Padded(Command({}), 7), true, kPreferredOtherError, 0xFFFF, 0, false,
         false},
        {"one pair and bytes after it", Padded(Command({{kJoystickName, {{1, 7}}}}), 3), false, kPreferredOtherError,
         0xFFFF, 0, false, false},
        {"cut inside a unit header", std::vector<std::uint8_t>{0x22, 1, 1, 2, 3}, true, kPreferredOtherError, 0xFFFF, 0,
         false, false},
    };
    for (const PreferredCase& c : cases) {
        SCOPED_TRACE(c.name);
        table.Clear();
        pools.clear();
        SetUp();
        VTAuxPreferredAssignment record(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), kImplement);
        EXPECT_EQ(ProcessPreferredAssignmentMsg(table, *this, &record, c.checkOnly), c.flags);
        EXPECT_EQ(table.GetFaultyFunctionObjectId(), c.faulty);
        EXPECT_EQ(record.GetQueuedCount(), c.queued);
        EXPECT_EQ(record.GetPendingPairs().size(), c.pending);
        EXPECT_EQ(table.IsPreferredAssignmentAccepted(kImplement), c.accepted ? 1 : 0);
        const VTAuxControlAssignment* present = table.GetAssignment(Key(kImplement, 1));
        if (c.withdrawn) {
            EXPECT_EQ(present->GetQueuedInputKey(), VTAuxControlAssignment::kRemoval);
            EXPECT_TRUE(present->IsReady());
        } else if (c.queued != 0) {
            EXPECT_NE(present->GetQueuedInputKey(), VTAuxControlAssignment::kRemoval);
        } else {
            EXPECT_EQ(present->GetQueuedInputKey(), 0u);
            EXPECT_FALSE(present->IsReady());
        }
        if (c.checkOnly) {
            for (std::uint16_t id : {2, 3})
                EXPECT_EQ(table.GetAssignment(Key(kImplement, id))->GetQueuedInputKey(), 0u);
        }
        const bool busy = std::string(c.name).find("transferred") != std::string::npos;
        EXPECT_EQ(testsupport::HistoryText(VTAuxControlLog()).find("Input Unit's object pool is still transferred!") !=
                      std::string::npos,
                  busy);
    }
}

TEST_F(PreferredTest, TheRecordReadsEveryUnitInOrder)
{
    const std::vector<std::uint8_t> bytes = Command({{kJoystickName, {{1, 7}, {0x1234, 0xFFFF}}}, {kNullName, {}}});
    VTAuxPreferredAssignment record(bytes.data(), static_cast<std::uint32_t>(bytes.size()), kImplement);
    ASSERT_FALSE(record.IsTruncated());
    EXPECT_TRUE(record.IsParsed());
    EXPECT_EQ(record.GetNumberOfInputUnits(), 2);
    EXPECT_EQ(record.GetInputUnitName(0), kJoystickName);
    EXPECT_EQ(record.GetModelIdentificationCode(0), 0x1234);
    EXPECT_EQ(record.GetFunctionPairs(0),
              (std::vector<VTAuxPreferredAssignment::FunctionPair>{{1, 7}, {0x1234, 0xFFFF}}));
    EXPECT_EQ(record.GetNumberOfFunctions(1), 0);
    EXPECT_EQ(record.GetInputUnitName(2), kNullName);
    const std::uint8_t other[] = {0x23, 1};
    EXPECT_TRUE(VTAuxPreferredAssignment(other, 2, kImplement).IsEmpty());
    EXPECT_TRUE(VTAuxPreferredAssignment(nullptr).IsEmpty());
}

} // namespace
