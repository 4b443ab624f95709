#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_UUID.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCSerialize.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

const std::uint8_t kExample[16] = {0x74, 0x30, 0x64, 0xCC, 0x98, 0xB3, 0xE1, 0x4B,
                                   0x90, 0xBA, 0x64, 0x76, 0xD7, 0x42, 0xFE, 0xC6};

std::string Hex32(const BDC_ERID& erid)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%08x%08x%08x%08x", erid.GetWord(0), erid.GetWord(1), erid.GetWord(2),
                  erid.GetWord(3));
    return text;
}

std::string RunPython(const std::string& script)
{
    std::string command = "python3 -c '" + script + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "";
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

class UUIDGenerator : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(m_dir.Str());
        BDC_UUID::ForgetGeneratorState();
    }
    std::string ClockFile() const
    {
        return FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "UUIDGen", "UUIDGen.bin"));
    }
    testsupport::TempDir m_dir{"bdcuuid"};
};

// Ids made in the same second as the first one of the pair.
std::pair<BDC_UUID, BDC_UUID> TwoInOneSecond()
{
    for (;;) {
        BDC_UUID a, b;
        a.Generate();
        b.Generate();
        if (BDC_ERID(a.GetID()).GetWord(0) == BDC_ERID(b.GetID()).GetWord(0))
            return {a, b};
    }
}

}  // namespace

TEST(UUIDText, MatchesPythonUuidBothWays)
{
    std::mt19937_64 random(12345);
    std::vector<BDC_ERID> ids;
    std::string script = "import uuid\nfor v in [";
    for (int i = 0; i < 200; ++i) {
        std::uint8_t bytes[16];
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        ids.emplace_back(bytes);
        script += "0x" + Hex32(ids.back()) + ",";
    }
    script += "]: print(str(uuid.UUID(int=v)))";
    const std::string output = RunPython(script);
    std::size_t position = 0;
    for (const BDC_ERID& erid : ids) {
        const std::size_t end = output.find('\n', position);
        ASSERT_NE(end, std::string::npos) << output;
        const std::string expected = output.substr(position, end - position);
        position = end + 1;
        EXPECT_EQ(BDC_UUID(erid).ToString(false), expected);
        BDC_UUID parsed;
        ASSERT_TRUE(parsed.Parse(expected.c_str()));
        EXPECT_EQ(BDC_ERID(parsed.GetID()), erid);
    }
}

TEST(UUIDText, ExampleForms)
{
    const BDC_UUID example(kExample);
    EXPECT_EQ(example.ToString(false), "cc643074-4be1-b398-7664-ba90c6fe42d7");
    EXPECT_EQ(example.ToString(true), "{cc643074-4be1-b398-7664-ba90c6fe42d7}");
    BDC_UUID upper;
    ASSERT_TRUE(upper.Parse("{CC643074-4BE1-B398-7664-BA90C6FE42D7}"));
    EXPECT_EQ(BDC_ERID(upper.GetID()), BDC_ERID(kExample));

    EXPECT_EQ(BDC_UUID(BDC_ERID()).ToString(false), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(BDC_UUID(BDC_ERID::FromWords(0, 0, 0, 5)).ToString(false), "00000000-0000-0000-0000-000000000005");
}

TEST(UUIDText, MalformedTextFailsAndChangesNothing)
{
    const char* cases[] = {
        "",
        "cc643074-4be1-b398-7664-ba90c6fe42d",      // 35 characters
        "cc643074-4be1-b398-7664-ba90c6fe42d77",    // 37
        "{cc643074-4be1-b398-7664-ba90c6fe42d7",    // no closing brace
        "{cc643074-4be1-b398-7664-ba90c6fe42d7)",   // wrong closing brace
        "cc643074x4be1-b398-7664-ba90c6fe42d7",     // dash 1
        "cc643074-4be1xb398-7664-ba90c6fe42d7",     // dash 2
        "cc643074-4be1-b398x7664-ba90c6fe42d7",     // dash 3
        "cc643074-4be1-b398-7664xba90c6fe42d7",     // dash 4
        "cc64307g-4be1-b398-7664-ba90c6fe42d7",     // not a digit
        "cc643074-4be1-b398-7664-ba90c6fe42 7",     // blank inside
        " c643074-4be1-b398-7664-ba90c6fe42d7",     // leading blank
        "-c643074-4be1-b398-7664-ba90c6fe42d7",     // sign
    };
    for (const char* text : cases) {
        BDC_UUID uuid(kExample);
        EXPECT_FALSE(uuid.Parse(text)) << text;
        EXPECT_EQ(BDC_ERID(uuid.GetID()), BDC_ERID(kExample)) << text;
    }
}

TEST(ERID, MapOrderIsByteOrderAndNumberTests)
{
    std::uint8_t a[16] = {0x01, 0xFF, 0xFF, 0xFF};
    std::uint8_t b[16] = {0x02};
    EXPECT_LT(BDC_ERID(a), BDC_ERID(b));
    EXPECT_TRUE(BDC_ERID::FromWords(0, 0, 0, 7).IsEqualToNumber(7));
    EXPECT_TRUE(BDC_ERID::FromWords(1, 0, 0, 7).IsNotEqualToNumber(7));
    EXPECT_TRUE(BDC_ERID().IsEqualToNumber(0));
}

TEST(ERID, IPCFormIsTwentyBytesEndingInZero)
{
    std::uint8_t buffer[24];
    std::memset(buffer, 0xAA, sizeof(buffer));
    IPCSerialize out(buffer, sizeof(buffer));
    ASSERT_EQ(BDC_SerializeERID(&out, BDC_ERID(kExample)), 0u);
    EXPECT_EQ(out.Offset(), 20u);
    EXPECT_EQ(std::memcmp(buffer, kExample, 16), 0);
    EXPECT_EQ(buffer[16] | buffer[17] | buffer[18] | buffer[19], 0);

    buffer[16] = 0x55;  // whatever the last word holds
    IPCSerialize in(buffer, 20);
    BDC_ERID read;
    ASSERT_EQ(BDC_DeserializeERID(&in, read), 0u);
    EXPECT_EQ(read, BDC_ERID(kExample));
    EXPECT_EQ(in.Remaining(), 0u);

    EXPECT_EQ(BDC_SerializeERID(nullptr, read), 81u);
    EXPECT_EQ(BDC_DeserializeERID(nullptr, read), 81u);
    IPCSerialize small(buffer, 12);
    EXPECT_EQ(BDC_SerializeERID(&small, read), 3u);
    EXPECT_EQ(BDC_DeserializeERID(&small, read), 3u);
}

TEST_F(UUIDGenerator, FieldsOfAFreshId)
{
    BDC_UUID uuid;
    uuid.Generate();
    const BDC_ERID erid(uuid.GetID());
    EXPECT_EQ((erid.GetWord(1) >> 12) & 0xF, 1u);
    EXPECT_EQ(erid.GetWord(2) >> 30, 1u);
    EXPECT_EQ(((erid.GetWord(2) & 0xFFFF) << 8) | erid.GetWord(3) >> 24, 0xE1E1E1u);
    EXPECT_EQ(erid.GetWord(3) & 0x7, 0u);
    const std::uint32_t now = DateTime::Now().GetSeconds();
    EXPECT_LE(now - erid.GetWord(0), 1u);
}

TEST_F(UUIDGenerator, SameSecondStepsTheStoredSequence)
{
    auto [a, b] = TwoInOneSecond();
    EXPECT_EQ(b.GetClockSequence(), (a.GetClockSequence() + 1) & 0x3FFF);
    const std::string bytes = testsupport::ReadFileBytes(ClockFile());
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(std::uint8_t(bytes[0]) | std::uint8_t(bytes[1]) << 8, b.GetClockSequence());
    EXPECT_EQ(bytes.find_first_not_of('\0', 2), std::string::npos);
}

TEST_F(UUIDGenerator, ClockFileLayoutAndWrap)
{
    ASSERT_TRUE(BDC_UUID::StoreClockSequence(0x1234));
    const std::string bytes = testsupport::ReadFileBytes(ClockFile());
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(std::uint8_t(bytes[0]), 0x34);
    EXPECT_EQ(std::uint8_t(bytes[1]), 0x12);
    EXPECT_EQ(BDC_UUID::LoadClockSequence(), 0x1234);

    // A short file is not trusted.
    testsupport::WriteFileBytes(ClockFile(), std::string("\x34\x12", 2));
    EXPECT_EQ(BDC_UUID::LoadClockSequence(), 0xFFFF);

    // The first id of a run takes the stored sequence plus one, wrapping at 14 bits.
    ASSERT_TRUE(BDC_UUID::StoreClockSequence(0x3FFF));
    BDC_UUID uuid;
    uuid.Generate();
    EXPECT_EQ(uuid.GetClockSequence(), 0);
    EXPECT_EQ(BDC_UUID::LoadClockSequence(), 0);
}

TEST_F(UUIDGenerator, RestartInTheSameSecondRepeatsNoId)
{
    std::set<BDC_ERID> seen;
    for (int run = 0; run < 3; ++run) {
        BDC_UUID::ForgetGeneratorState();
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(seen.insert(BDC_UUID().Generate().GetERID()).second);
    }
}

TEST_F(UUIDGenerator, ThreadsGeneratingAtOnceGetDistinctIds)
{
    constexpr int kThreads = 8;
    constexpr int kEach = 500;
    std::vector<std::vector<BDC_ERID>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i)
                made[t].push_back(BDC_UUID().Generate().GetERID());
        });
    for (auto& thread : threads)
        thread.join();
    std::set<BDC_ERID> all;
    for (const auto& list : made)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(all.size(), std::size_t(kThreads * kEach));
}

TEST_F(UUIDGenerator, BurstBeyondTheSequenceSpaceRepeatsNoId)
{
    // More ids than one second has sequences: the generator must move on to
    // the next second instead of coming round to a used sequence.
    constexpr int kCount = 16384 + 2000;
    std::set<BDC_ERID> all;
    for (int i = 0; i < kCount; ++i)
        all.insert(BDC_UUID().Generate().GetERID());
    EXPECT_EQ(all.size(), std::size_t(kCount));
}
