// The operator's documentation choices in "CD_ISODOC.BIN": the record's
// stored form, its size, other versions, and a save and load through the
// context store in a data root of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCSerialize.hpp"
#include "ISODocumentation/ISODocDebugHistory.hpp"
#include "ISODocumentation/TaskContextData.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

constexpr std::int32_t kIsoDocKey = 10;

TaskContextData Chosen(const std::string& unit, const std::string& note)
{
    TaskContextData record;
    record.taskId = -3;
    record.workerId = 4;
    record.cropGroupId = -5;
    record.cropProductId = 6;
    record.productGroupId = -7;
    record.productId = 8;
    record.rate.label = unit;
    record.rate.decimals = 1;
    record.rate.value = 12.5;
    record.rate.flag = 1;
    record.note = note;
    return record;
}

void ExpectSameChoices(const TaskContextData& expected, const TaskContextData& actual)
{
    EXPECT_EQ(expected.taskId, actual.taskId);
    EXPECT_EQ(expected.workerId, actual.workerId);
    EXPECT_EQ(expected.cropGroupId, actual.cropGroupId);
    EXPECT_EQ(expected.cropProductId, actual.cropProductId);
    EXPECT_EQ(expected.productGroupId, actual.productGroupId);
    EXPECT_EQ(expected.productId, actual.productId);
    EXPECT_EQ(expected.rate.label, actual.rate.label);
    EXPECT_EQ(expected.rate.decimals, actual.rate.decimals);
    EXPECT_EQ(expected.rate.value, actual.rate.value);
    EXPECT_EQ(expected.rate.flag, actual.rate.flag);
    EXPECT_EQ(expected.note, actual.note);
}

std::vector<std::uint8_t> Serialized(const TaskContextData& record, std::uint32_t& status)
{
    std::vector<std::uint8_t> bytes(record.GetSerializedSize(), 0xEE);
    IPCSerialize serializer(bytes.data(), bytes.size());
    status = record.Serialize(serializer);
    EXPECT_EQ(0u, serializer.Remaining());
    return bytes;
}

TEST(TaskContextData, TheChoicesAreStoredInTheirLayoutAndReadBackEqual)
{
    const TaskContextData record = Chosen("kg/ha", "Wet corner.");
    EXPECT_EQ(62u, record.GetSerializedSize());
    std::uint32_t status = 1;
    const std::vector<std::uint8_t> bytes = Serialized(record, status);
    ASSERT_EQ(SC_SUCCESS, status);

    const std::vector<std::uint8_t> head = {1, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 4, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF,
                                            6, 0, 0, 0, 0xF9, 0xFF, 0xFF, 0xFF, 8, 0, 0, 0, 5, 0, 0, 0,
                                            'k', 'g', '/', 'h', 'a', 1};
    EXPECT_EQ(head, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 38));
    double value = 0;
    std::memcpy(&value, bytes.data() + 38, sizeof value);
    EXPECT_EQ(12.5, value);
    EXPECT_EQ(1, bytes[46]);
    EXPECT_EQ(11, bytes[47]);
    EXPECT_EQ("Wet corner.", std::string(bytes.begin() + 51, bytes.end()));

    TaskContextData read;
    IPCSerialize reader(const_cast<std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(SC_SUCCESS, read.Deserialize(reader));
    ExpectSameChoices(record, read);
}

TEST(TaskContextData, TextsLongerThanAStringHoldsAreCutThereAndTheCutLogged)
{
    ISODocLog().Clear();
    const TaskContextData record = Chosen(std::string(120, 'u'), std::string(101, 'n'));
    EXPECT_EQ(246u, record.GetSerializedSize());
    std::uint32_t status = 1;
    const std::vector<std::uint8_t> bytes = Serialized(record, status);
    ASSERT_EQ(SC_SUCCESS, status);
    TaskContextData read;
    IPCSerialize reader(const_cast<std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(SC_SUCCESS, read.Deserialize(reader));
    EXPECT_EQ(std::string(100, 'u'), read.rate.label);
    EXPECT_EQ(std::string(100, 'n'), read.note);
    const std::string history = testsupport::HistoryText(ISODocLog());
    EXPECT_NE(std::string::npos, history.find("unit designator of 120 characters saved with its first 100"));
    EXPECT_NE(std::string::npos, history.find("note of 101 characters saved with its first 100"));
}

TEST(TaskContextData, ARecordOfAnotherVersionReadsAsTheDefaults)
{
    for (const std::uint32_t version : {0u, 2u}) {
        SCOPED_TRACE(version);
        std::uint32_t status = 1;
        std::vector<std::uint8_t> bytes = Serialized(Chosen("kg/ha", "x"), status);
        std::memcpy(bytes.data(), &version, sizeof version);
        TaskContextData read = Chosen("l/ha", "kept");
        IPCSerialize reader(bytes.data(), bytes.size());
        EXPECT_EQ(SC_SUCCESS, read.Deserialize(reader));
        TaskContextData defaults;
        defaults.note = "kept";
        ExpectSameChoices(defaults, read);
    }
}

class TaskContextFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(m_root.Str());
        ContextDataInitialize();
    }
    void TearDown() override { ContextDataShutdown(); }

    static StatusCode Save(const TaskContextData& record)
    {
        PowerDownContextKey query(kIsoDocKey), fileKey(kIsoDocKey);
        TaskContextData data = record;
        ComponentContextData store(CONTEXT_DATA_ISODOC, &query, &fileKey, &data);
        return store.Save(true);
    }
    static StatusCode Load(TaskContextData& record)
    {
        PowerDownContextKey query(kIsoDocKey), fileKey(kIsoDocKey);
        ComponentContextData store(CONTEXT_DATA_ISODOC, &query, &fileKey, &record);
        return store.Load(true);
    }
    std::filesystem::path File() const
    {
        return m_root.Path() / "NAND Flash" / "apps" / "NRV" / "ContextData" / "CD_ISODOC.BIN";
    }

    testsupport::TempDir m_root{"isodoccontext"};
};

TEST_F(TaskContextFileTest, LongTextsSurviveThePowerCycleAndAShorterRecordReplacesThem)
{
    const TaskContextData longer = Chosen(std::string(30, 'u'), std::string(30, 'n'));
    EXPECT_EQ(106u, longer.GetSerializedSize());
    ASSERT_EQ(SC_SUCCESS, Save(longer));
    TaskContextData read;
    ASSERT_EQ(SC_SUCCESS, Load(read));
    ExpectSameChoices(longer, read);

    const TaskContextData shorter = Chosen("kg/ha", "");
    ASSERT_EQ(SC_SUCCESS, Save(shorter));
    TaskContextData again;
    ASSERT_EQ(SC_SUCCESS, Load(again));
    ExpectSameChoices(shorter, again);
}

TEST_F(TaskContextFileTest, ADamagedFileLeavesTheDefaults)
{
    ASSERT_EQ(SC_SUCCESS, Save(Chosen("kg/ha", "note")));
    {
        std::fstream file(File(), std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_TRUE(file);
        file.seekp(40);
        file.write("\xFF\xFF\xFF\x7F\xFF\xFF\xFF\x7F", 8);
    }
    TaskContextData read;
    read.Reset();
    EXPECT_NE(SC_SUCCESS, Load(read));
    ExpectSameChoices(TaskContextData(), read);
}

}  // namespace
