#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDRTestSupport.hpp"

#include <gtest/gtest.h>

using namespace csdrtest;

namespace {

BDC_ERID Erid(std::uint32_t n) { return BDC_ERID::FromWords(0, 0, 0, n); }

class CSDRDataStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TraceLines().clear();
        logic.CreateDataItems();
        TakeLog();
    }

    CSDRDataStorage storage{&KeepTrace};
    CSDRBusinessLogic logic{storage};
};

} // namespace

TEST_F(CSDRDataStorageTest, CreatesSixtyThreeTargetsWithoutOwners)
{
    int created = 0;
    for (std::uint32_t target = 1; target <= 65; ++target) {
        if (target == 28 || target == 44)
            continue;
        EXPECT_EQ(storage.GetOwner(target), 0u) << target;
        ++created;
    }
    EXPECT_EQ(created, 63);
    EXPECT_EQ(TakeLog().find("has not been created"), std::string::npos);
}

// A second write on an item set by one owner, by owner priority alone.
TEST_F(CSDRDataStorageTest, WriteIsDecidedByOwnerPriority)
{
    struct Case {
        const char* what;
        std::uint32_t owner;
        std::uint32_t writer;
        bool accepted;
    };
    const Case cases[] = {
        {"documentation refuses the user interface", 8, 4, false},
        {"owner 10 takes over from documentation", 8, 10, true},
        {"setup data over restored file", 3, 5, true},
        {"restored file over setup data", 5, 3, true},
        {"unit reset cannot overwrite the user interface", 4, 1, false},
        {"unlisted owner over no owner", 0, 11, true},
        {"unlisted owner over another unlisted one", 12, 11, true},
        {"unlisted owner under a listed one", 1, 11, false},
        {"the owner itself", 4, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(storage.SetValue(TARGET_FIELD, Erid(1), c.owner));
        ASSERT_EQ(storage.GetOwner(TARGET_FIELD), c.owner);
        TraceLines().clear();

        storage.LockData(TARGET_FIELD, c.owner);
        EXPECT_EQ(storage.SetValue(TARGET_FIELD, Erid(2), c.writer), c.accepted);
        EXPECT_FALSE(storage.IsLocked(TARGET_FIELD));
        EXPECT_EQ(storage.GetLockMask(TARGET_FIELD), 0u);

        BDC_ERID stored;
        ASSERT_TRUE(storage.GetValue(TARGET_FIELD, stored));
        EXPECT_EQ(stored, c.accepted ? Erid(2) : Erid(1));
        EXPECT_EQ(storage.GetOwner(TARGET_FIELD), c.accepted ? c.writer : c.owner);
        const std::string refusal = "  DataStorage::SetValue() - Owner " + std::to_string(c.writer) +
                                    " tried to set data 3, owned by higer priority owner " + std::to_string(c.owner) +
                                    "\n";
        EXPECT_EQ(TraceHas(refusal), !c.accepted);

        // Back to no owner for the next case.
        storage.RelinquishDataOwner(TARGET_FIELD, storage.GetOwner(TARGET_FIELD));
    }
}

TEST_F(CSDRDataStorageTest, EqualValueStillMovesOwnership)
{
    ASSERT_TRUE(storage.SetValue(TARGET_TASK_NOTES, "notes", 3));
    ASSERT_TRUE(storage.SetValue(TARGET_TASK_NOTES, std::string("notes"), 5));
    EXPECT_EQ(storage.GetOwner(TARGET_TASK_NOTES), 5u);
    EXPECT_TRUE(TraceHas("  DataStorage::SetValue() - Owner 5 successfully set data 5\n"));
}

TEST_F(CSDRDataStorageTest, OnlyTheOwnerRelinquishesAndTheValueStays)
{
    ASSERT_TRUE(storage.SetValue(TARGET_USE_ROWS, true, 8));
    EXPECT_FALSE(storage.RelinquishDataOwner(TARGET_USE_ROWS, 4));
    EXPECT_EQ(storage.GetOwner(TARGET_USE_ROWS), 8u);
    const std::string line =
        "  DataStorage::RelinquishDataOwner() - Owner 4 tried to reliquish data 55 when it was not the owner!";
    EXPECT_TRUE(TraceHas(line));
    EXPECT_NE(TakeLog().find(line), std::string::npos);

    EXPECT_TRUE(storage.RelinquishDataOwner(TARGET_USE_ROWS, 8));
    EXPECT_EQ(storage.GetOwner(TARGET_USE_ROWS), 0u);
    bool useRows = false;
    ASSERT_TRUE(storage.GetValue(TARGET_USE_ROWS, useRows));
    EXPECT_TRUE(useRows);
    EXPECT_TRUE(storage.SetValue(TARGET_USE_ROWS, false, 1));
}

TEST_F(CSDRDataStorageTest, TargetsThatDoNotExistAnswerFalseWithTheirTraces)
{
    struct Case {
        std::uint32_t target;
        bool inRange;
    };
    for (const Case c : {Case{0, false}, Case{28, true}, Case{44, true}, Case{66, false}}) {
        SCOPED_TRACE(c.target);
        TraceLines().clear();
        const std::string t = std::to_string(c.target);
        BDC_ERID erid = Erid(9);
        EXPECT_FALSE(storage.GetValue(c.target, erid));
        EXPECT_EQ(erid, Erid(9));
        EXPECT_FALSE(storage.SetValue(c.target, Erid(1), 10));
        EXPECT_EQ(storage.GetOwner(c.target), 0u);
        EXPECT_FALSE(storage.RelinquishDataOwner(c.target, 0));
        EXPECT_EQ(storage.GetLockMask(c.target), 0u);
        if (c.inRange) {
            EXPECT_TRUE(TraceHas("  DataStorage::GetValue() - Target " + t + " has not been created\n"));
            EXPECT_TRUE(TraceHas("  DataStorage::SetValue() - Data " + t + " has not been created\n"));
            EXPECT_TRUE(TraceHas("  DataStorage::GetOwner() - Data " + t + " has not been created\n"));
        } else {
            EXPECT_TRUE(TraceHas("  DataStorage::GetValue() - Target " + t + " is not valid in data array\n"));
            EXPECT_TRUE(TraceHas("  DataStorage::SetValue() - Data " + t + " is not valid data\n"));
            EXPECT_TRUE(TraceHas("  DataStorage::GetOwner() - Data " + t + " is not a valid target\n"));
        }
        const std::string log = TakeLog();
        EXPECT_NE(log.find(c.inRange ? "GetOwner() - Data " + t + " has not been created"
                                     : "GetOwner() - Data " + t + " is not a valid target"),
                  std::string::npos);
        EXPECT_NE(log.find("RelinquishDataOwner() - Data " + t), std::string::npos);
    }
}

TEST_F(CSDRDataStorageTest, AnotherKindIsNeitherReadNorWritten)
{
    VariableNumber number;
    EXPECT_FALSE(storage.GetValue(TARGET_FIELD, number));
    EXPECT_FALSE(number.IsValid());
    EXPECT_FALSE(storage.SetValue(TARGET_FIELD, Number(20, "ft", 1.0), 10));
    EXPECT_TRUE(TraceHas("  DataStorage::SetValue() - Dynamic cast on target 3 unsuccessful\n"));
    EXPECT_EQ(storage.GetOwner(TARGET_FIELD), 0u);

    std::uint32_t type = 0;
    ASSERT_TRUE(storage.SetValue(TARGET_MACHINE_TYPE_REF, std::uint32_t{10}, 5));
    ASSERT_TRUE(storage.GetValue(TARGET_MACHINE_TYPE_REF, type));
    EXPECT_EQ(type, 10u);
}

TEST(CSDRDataStorageStandalone, CreatesOnlyInRangeAndOwnsItsItems)
{
    CSDRDataStorage storage;
    EXPECT_FALSE(storage.CreateDataItem(0, true, 0, 0));
    EXPECT_FALSE(storage.CreateDataItem(66, true, 0, 0));
    EXPECT_TRUE(storage.CreateDataItem(TARGET_TASK_NOTES, "x", 3, 0x4));
    EXPECT_EQ(storage.GetOwner(TARGET_TASK_NOTES), 3u);
    EXPECT_EQ(storage.GetLockMask(TARGET_TASK_NOTES), 0x4u);
    std::string notes;
    ASSERT_TRUE(storage.GetValue(TARGET_TASK_NOTES, notes));
    EXPECT_EQ(notes, "x");
}
