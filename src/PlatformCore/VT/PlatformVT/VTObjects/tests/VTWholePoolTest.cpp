#include <gtest/gtest.h>

#include <set>

#include "Fonts/Font.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "VTGraphicsTestSupport.hpp"
#include "VTObjectsPaint.hpp"
#include "VTObjects/VTScreenItem.hpp"
#include "VTWholePool.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

// The most an Object Pool Transfer carries after its function code on the
// transport protocol: records never straddle two messages.
constexpr std::size_t kTransferBytes = 1784;

std::vector<pw::Bytes> TransferSized(const std::vector<MarkedRecord>& records)
{
    std::vector<pw::Bytes> messages(1);
    for (const MarkedRecord& record : records) {
        if (!messages.back().empty() && messages.back().size() + record.bytes.size() > kTransferBytes)
            messages.emplace_back();
        messages.back().insert(messages.back().end(), record.bytes.begin(), record.bytes.end());
    }
    return messages;
}

// Every object's record, in ascending id order, as a stored pool holds them.
pw::Bytes EmitPool(const VTObjectPool& pool)
{
    std::set<std::uint16_t> ids;
    VTHash::Iterator it;
    for (VTObject* object = pool.GetObjects().GetFirst(it); object != nullptr; object = pool.GetObjects().GetNext(it))
        ids.insert(object->GetObjectId());
    pw::Bytes bytes;
    for (std::uint16_t id : ids) {
        const pw::Bytes record = vtobjects_test::Record(*pool.FindObject(id));
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

class WholePoolTest : public ObjectsTest {
protected:
    void LoadWholePool(VTObjectPool& pool)
    {
        for (const pw::Bytes& message : TransferSized(WholePool()))
            ASSERT_EQ(pool.ParseObjects(message.data(), static_cast<std::uint32_t>(message.size())), 0u);
    }
};

TEST_F(WholePoolTest, ParsesInTransferMessagesPassesTheChecksAndWritesEachRecordBack)
{
    const std::vector<MarkedRecord> records = WholePool();
    ASSERT_GT(TransferSized(records).size(), 1u);
    VTObjectPool pool(kBusPool);
    LoadWholePool(pool);
    EXPECT_EQ(pool.GetErrorCount(), 0u) << pool.FormatErrors();
    EXPECT_EQ(pool.RunEndOfPoolChecks(), 0u) << pool.FormatErrors();
    EXPECT_EQ(pool.GetErrorCount(), 0u) << pool.FormatErrors();

    // Every type of the terminal's version, 0 to 33.
    std::set<int> types;
    for (const MarkedRecord& record : records) {
        const std::uint16_t id = static_cast<std::uint16_t>(record.bytes[0] | (record.bytes[1] << 8));
        VTObject* object = pool.FindObject(id);
        ASSERT_NE(object, nullptr) << id;
        EXPECT_EQ(object->GetType(), record.bytes[2]) << id;
        types.insert(object->GetType());
        EXPECT_EQ(vtobjects_test::Record(*object), record.bytes) << "object " << id;
    }
    std::set<int> expected;
    for (int type = 0; type <= 33; ++type)
        expected.insert(type);
    EXPECT_EQ(types, expected);

    // Written, read back and written again, the pool does not change.
    const pw::Bytes first = EmitPool(pool);
    VTObjectPool reread(kBusPool);
    ASSERT_EQ(reread.ParseObjects(first.data(), static_cast<std::uint32_t>(first.size())), 0u);
    EXPECT_EQ(reread.RunEndOfPoolChecks(), 0u) << reread.FormatErrors();
    EXPECT_EQ(EmitPool(reread), first);
}

TEST_F(WholePoolTest, EachMaskDrawsIntoItsGoldenImage)
{
    // Fixed-metric glyphs: the image does not hang on a font file.
    VTGALWin32::SetFontFactory(MakeFakeFontFactory());
    VTObjectPool pool(kBusPool);
    LoadWholePool(pool);
    ASSERT_EQ(pool.RunEndOfPoolChecks(), 0u) << pool.FormatErrors();
    VTGALWin32 dataMask = vtgaltest::Surface(540, 200);
    DrawMask(pool, kWpDataMask, dataMask);
    vtgaltest::ExpectMatchesGolden(dataMask, "whole_pool_data_mask.png");
    VTGALWin32 alarmMask = vtgaltest::Surface(100, 60);
    DrawMask(pool, kWpAlarmMask, alarmMask);
    vtgaltest::ExpectMatchesGolden(alarmMask, "whole_pool_alarm_mask.png");
    VTGALWin32::SetFontFactory(nullptr);
}

TEST_F(WholePoolTest, AMacroChangesTheMeterAndTakesAWideTextAsBytes)
{
    VTObjectPool pool(kBusPool);
    LoadWholePool(pool);
    ASSERT_EQ(pool.RunEndOfPoolChecks(), 0u) << pool.FormatErrors();
    auto* meter = dynamic_cast<VTDisplayable*>(pool.FindObject(kWpMeter));
    ASSERT_NE(meter, nullptr);
    VTGALWin32 before = vtgaltest::Surface(90, 90);
    meter->Draw(before, 0, 0);
    // The line's macro runs on Change Attribute.
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kWpOutputLine, 4, 0)).second, 0u);
    VTGALWin32 after = vtgaltest::Surface(90, 90);
    meter->Draw(after, 0, 0);
    EXPECT_NE(vtgaltest::ImageOf(before).pixels, vtgaltest::ImageOf(after).pixels);
    const pw::Bytes input = vtobjects_test::Record(*pool.FindObject(kWpInput));
    EXPECT_EQ(pw::Bytes(input.begin() + 5, input.begin() + 8), (pw::Bytes{0xFF, 0xFE, 'z'}));
}

// A rejected pool, or pointers changed at run time, may make a soft key mask
// list itself: its walks stop instead of overflowing the stack.
TEST_F(WholePoolTest, ASoftKeyMaskListingItselfEndsItsWalks)
{
    VTObjectPool pool(kBusPool);
    ASSERT_EQ(Load(pool, {pw::SoftKeyMask(kWpSoftKeyMask).Keys({kWpSoftKeyMask, kWpKey}), pw::Key(kWpKey)}), 0u);
    auto* mask = pool.GetDisplayableObject(kWpSoftKeyMask);
    ASSERT_NE(mask, nullptr);
    std::int32_t x = 0;
    std::int32_t y = 0;
    EXPECT_FALSE(mask->FindObjectPosition(999, x, y));
    VTScreenItemList items;
    mask->Render(VTRect(0, 0, 800, 480), items, 0, 0, true);
    EXPECT_NE(pool.RunEndOfPoolChecks(), 0u);
}

// The same for input lists that show themselves, directly or through each
// other (found by the mutation test).
TEST_F(WholePoolTest, AnInputListShowingItselfEndsItsRender)
{
    const std::vector<std::vector<pw::Bytes>> pools = {
        {pw::InputList(kWpList).Size(40, 20).Value(0).Items({kWpList})},
        {pw::InputList(kWpList).Size(40, 20).Value(0).Items({kWpList + 1}),
         pw::InputList(kWpList + 1).Size(40, 20).Value(0).Items({kWpList})},
    };
    for (const auto& records : pools) {
        VTObjectPool pool(kBusPool);
        ASSERT_EQ(Load(pool, records), 0u);
        VTScreenItemList items;
        pool.GetDisplayableObject(kWpList)->Render(VTRect(0, 0, 800, 480), items, 0, 0, true);
        EXPECT_GT(items.GetCount(), 0u);
    }
}

} // namespace
