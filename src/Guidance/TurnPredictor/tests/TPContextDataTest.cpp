#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TurnPredictor/TPContextData.hpp"

#include "TurnPredictorTestSupport.hpp"

namespace {

using namespace tptest;

// A record image written from the record's table, byte by byte, little-endian.
class Image {
public:
    explicit Image(std::size_t size) : m_bytes(size, 0) {}
    Image& Word(std::size_t offset, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = std::uint8_t(value >> (8 * i));
        return *this;
    }
    Image& Double(std::size_t offset, double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        for (int i = 0; i < 8; ++i)
            m_bytes[offset + i] = std::uint8_t(bits >> (8 * i));
        return *this;
    }
    Image& Tag(std::size_t offset, const BDC_ERID& id)
    {
        std::memcpy(m_bytes.data() + offset, id.GetID(), 16);
        return *this;
    }
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// The points of both tests below: tracks 2 and 3 in both lists.
TurnPointSet Learned()
{
    TurnPointSet set;
    set.abLineTag = BDC_ERID::FromWords(0x11, 0x22, 0x33, 0x44);
    set.withLine[0] = {123456.5, 2};
    set.withLine[1] = {-98765.25, 3};
    set.againstLine[0] = {4321.0, 3};
    return set;
}

Image Version2(const TurnPointSet& set)
{
    Image image(TPContextData::REPORTED_SIZE);
    image.Word(0, 2).Tag(4, set.abLineTag);
    for (std::size_t k = 0; k < TURN_POINTS_PER_LIST; ++k) {
        image.Double(24 + 12 * k, set.againstLine[k].distance).Word(32 + 12 * k, std::uint32_t(set.againstLine[k].track));
        image.Double(204 + 12 * k, set.withLine[k].distance).Word(212 + 12 * k, std::uint32_t(set.withLine[k].track));
    }
    return image;
}

Image Version1(const TurnPointSet& set)
{
    Image image(TPContextData::REPORTED_SIZE);
    image.Word(0, 1).Word(4, 0xDEADBEEF).Tag(8, set.abLineTag).Word(24, 0xDEADBEEF);
    for (std::size_t k = 0; k < TURN_POINTS_PER_LIST; ++k) {
        image.Double(28 + 16 * k, set.againstLine[k].distance)
            .Word(36 + 16 * k, std::uint32_t(set.againstLine[k].track))
            .Word(40 + 16 * k, 0xA5A5A5A5);
        image.Double(268 + 16 * k, set.withLine[k].distance)
            .Word(276 + 16 * k, std::uint32_t(set.withLine[k].track))
            .Word(280 + 16 * k, 0xA5A5A5A5);
    }
    return image;
}

Bytes Serialized(const TPContextData& record)
{
    Bytes out(TPContextData::REPORTED_SIZE, 0);
    IPCSerialize s(out.data(), out.size());
    EXPECT_EQ(record.Serialize(s), SC_SUCCESS);
    EXPECT_EQ(s.Offset(), TPContextData::WRITTEN_SIZE);
    return out;
}

std::uint32_t Read(TPContextData& record, const Bytes& image)
{
    Bytes copy = image;
    IPCSerialize s(copy.data(), copy.size());
    return record.Deserialize(s);
}

TEST(TPContextData, AnEmptySetIsAZeroTagAndThirtyEmptyEntries)
{
    Image golden(TPContextData::REPORTED_SIZE);
    golden.Word(0, 2);
    for (std::size_t k = 0; k < 30; ++k)
        golden.Word(32 + 12 * k, 0x7FFFFFFF);
    TPContextData record;
    EXPECT_EQ(record.GetSerializedSize(), 508u);
    EXPECT_EQ(Serialized(record), golden.Get());
}

TEST(TPContextData, ReadsBothVersionsIntoTheSameSet)
{
    for (const Image& image : {Version2(Learned()), Version1(Learned())}) {
        TPContextData record;
        ASSERT_EQ(Read(record, image.Get()), SC_SUCCESS);
        EXPECT_EQ(record.set, Learned());
    }
    TPContextData record;
    record.set = Learned();
    EXPECT_EQ(Serialized(record), Version2(Learned()).Get());
}

TEST(TPContextData, RefusedRecordsLeaveTheSetAsItWas)
{
    TurnPointSet nan = Learned();
    nan.withLine[1].distance = std::nan("");
    TurnPointSet infinite = Learned();
    infinite.againstLine[0].distance = INFINITY;
    const Bytes whole = Version2(Learned()).Get();
    Image version3 = Version2(Learned());
    version3.Word(0, 3);
    struct Case {
        const char* name;
        Bytes image;
        std::uint32_t status;
    } cases[] = {
        {"version 3", version3.Get(), SC_PARAMETER_ERROR},
        {"version 0", Image(508).Get(), SC_PARAMETER_ERROR},
        {"a distance that is not a number", Version2(nan).Get(), SC_PARAMETER_ERROR},
        {"an infinite distance in version 1", Version1(infinite).Get(), SC_PARAMETER_ERROR},
        {"cut short", Bytes(whole.begin(), whole.begin() + 300), SC_BUFFER_TOO_SMALL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPContextData record;
        record.set.withLine[0] = {5.0, 7};
        const TurnPointSet before = record.set;
        EXPECT_EQ(Read(record, c.image), c.status);
        EXPECT_EQ(record.set, before);
    }
}

TEST(TPContextData, ASmallBufferStopsTheWrite)
{
    TPContextData record;
    Bytes out(100, 0);
    IPCSerialize s(out.data(), out.size());
    EXPECT_EQ(record.Serialize(s), SC_BUFFER_TOO_SMALL);
}

// ---- Through the prediction mode and the context file ----

std::filesystem::path File() { return DataRoot() / "NAND Flash/apps/NRV/ContextData/CD_GDTP.BIN"; }

Bytes FileBytes()
{
    std::ifstream in(File(), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TurnPointFileTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::remove(File()); }
};

TEST_F(TurnPointFileTest, NothingLearnedSavesTheEmptyRecord)
{
    Rig rig;
    ASSERT_TRUE(rig.Mode().SaveContext());
    TPContextData empty;
    const Bytes record = Serialized(empty);
    const Bytes file = FileBytes();
    // The data part: its length, then the 508 bytes.
    Bytes part(4, 0);
    part[0] = 0xFC;
    part[1] = 0x01;
    part.insert(part.end(), record.begin(), record.end());
    EXPECT_NE(std::search(file.begin(), file.end(), part.begin(), part.end()), file.end());
}

TEST_F(TurnPointFileTest, SavedPointsComeBackAndTheSameTagKeepsThem)
{
    {
        Rig rig;
        rig.Mode().SetTurnPoints(Learned());
        ASSERT_TRUE(rig.Mode().SaveContext());
    }
    Rig rig;
    ASSERT_TRUE(rig.Mode().LoadContext());
    EXPECT_EQ(rig.Mode().GetTurnPoints(), Learned());
    Bytes tag = Message(MT_GUIDANCE_AB_LINE_TAG_ID, 36, 20, std::uint8_t{0});
    std::memcpy(tag.data() + 20, Learned().abLineTag.GetID(), 16);
    rig.Send(tag);
    EXPECT_EQ(rig.Mode().GetTurnPoints(), Learned());
}

TEST_F(TurnPointFileTest, AFileThatCannotBeReadKeepsThePointsLearned)
{
    {
        // A newer record under the same key.
        TPContextData newer;
        newer.SetCurrentVersion(3);
        PowerDownContextKey query(POWER_DOWN_KEY_GUIDANCE), file(POWER_DOWN_KEY_GUIDANCE);
        ComponentContextData store(CONTEXT_DATA_GDTP, &query, &file, &newer);
        ASSERT_EQ(store.Save(true), SC_SUCCESS);
    }
    Rig rig;
    rig.Mode().SetTurnPoints(Learned());
    EXPECT_FALSE(rig.Mode().LoadContext());
    EXPECT_EQ(rig.Mode().GetTurnPoints(), Learned());
    std::filesystem::remove(File());
    EXPECT_FALSE(rig.Mode().LoadContext());
    EXPECT_EQ(rig.Mode().GetTurnPoints(), Learned());
}

}  // namespace
