/*
 * Drives the catalog through its public calls: items are added under a field id, listed by walking
 * the collection of one type, and deleted by id. The fixture clears the singleton before and after
 * each test, so that items of one test do not turn up in the next. A walk goes Lock, Reset,
 * GetNext, Release, and a deletion is expected to fail while an item is in use or its collection
 * is locked elsewhere. The last test works on line and curve items directly, without the catalog.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "SpatialCatalog/ABCurveSpatialItem.hpp"
#include "SpatialCatalog/ABLineSpatialItem.hpp"
#include "SpatialCatalog/CircleSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"

namespace {

constexpr std::uint32_t kGuidance = SpatialItem::USE_GUIDANCE_BUSINESS_LOGIC;

// Returns the ids in the order GetNext yields them, so callers can check order as well as content.
// The lock spans the whole walk because the read position belongs to the collection, not to the
// caller.
std::vector<BDC_ERID> Listed(SpatialItemsCollection* collection)
{
    std::vector<BDC_ERID> ids;
    collection->Lock();
    collection->Reset();
    for (SpatialItem* item = collection->GetNext(); item != nullptr; item = collection->GetNext())
        ids.push_back(item->GetERID());
    collection->Release();
    return ids;
}

// A refused member fails the running test, but the value is still returned and the test goes on.
DefinedTypeValue Method(std::uint32_t member)
{
    DefinedTypeValue value;
    EXPECT_EQ(value.SetValue(1005, member), SC_SUCCESS);
    return value;
}

class SpatialCatalogTest : public ::testing::Test {
protected:
    void SetUp() override { catalog.Clear(); }
    void TearDown() override { catalog.Clear(); }

    SpatialCatalogManager& catalog = SpatialCatalogManager::GetInstance();
    const BDC_ERID field = BDC_ERID::FromWords(1, 2, 3, 4);
    const BDC_ERID otherField;  // the undefined field is a field like any other
};

TEST_F(SpatialCatalogTest, ItemsAreKeptPerFieldAndTypeWithNewIds)
{
    BDC_ERID first, second, circle, curve, elsewhere;
    EXPECT_EQ(catalog.AddABLine(field, Method(5015), first), 1u);
    EXPECT_EQ(catalog.AddABLine(field, Method(5014), second), 1u);
    VariableNumber offset;
    ASSERT_EQ(offset.SetValueWithUnitId(138, "cm", 0.0), SC_SUCCESS);
    EXPECT_EQ(catalog.AddCircle(field, 45.0, -93.0, offset, "Pivot", circle), 1u);
    EXPECT_EQ(catalog.AddABCurve(field, curve), 1u);
    EXPECT_EQ(catalog.AddABLine(otherField, Method(5014), elsewhere), 1u);
    EXPECT_FALSE(first.IsUndefined());
    EXPECT_NE(first, second);

    SpatialItemsCollection* lines = nullptr;
    ASSERT_EQ(catalog.GetABLineCollection(field, lines), SC_SUCCESS);
    // Order counts in this comparison: the line added first must be listed first.
    EXPECT_EQ(Listed(lines), (std::vector<BDC_ERID>{first, second}));
    SpatialItemsCollection* circles = nullptr;
    ASSERT_EQ(catalog.GetCircleCollection(field, circles), SC_SUCCESS);
    ASSERT_EQ(Listed(circles), (std::vector<BDC_ERID>{circle}));
    circles->Lock();
    circles->Reset();
    // The pointer is used after Release, which works here because nothing deletes the item before
    // the test ends.
    const auto* item = dynamic_cast<CircleSpatialItem*>(circles->GetNext());
    circles->Release();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemType(), SpatialItem::TYPE_CIRCLE);
    EXPECT_EQ(item->GetName(), "Pivot");
    EXPECT_EQ(item->GetCenterLatitude(), 45.0);
    EXPECT_TRUE(item->GetRadiusOffset().IsValid());
    SpatialItemsCollection* curves = nullptr;
    ASSERT_EQ(catalog.GetABCurveCollection(field, curves), SC_SUCCESS);
    EXPECT_EQ(Listed(curves), (std::vector<BDC_ERID>{curve}));
    SpatialItemsCollection* otherLines = nullptr;
    ASSERT_EQ(catalog.GetABLineCollection(otherField, otherLines), SC_SUCCESS);
    EXPECT_EQ(Listed(otherLines), (std::vector<BDC_ERID>{elsewhere}));
}

TEST_F(SpatialCatalogTest, DeletionIsRefusedWhileTheItemIsUsedOrTheCollectionHeld)
{
    BDC_ERID id;
    ASSERT_EQ(catalog.AddABLine(field, Method(5014), id), 1u);
    SpatialItemsCollection* lines = nullptr;
    ASSERT_EQ(catalog.GetABLineCollection(field, lines), SC_SUCCESS);
    lines->Lock();
    lines->Reset();
    SpatialItem* item = lines->GetNext();
    lines->Release();
    ASSERT_NE(item, nullptr);

    // Uses are counted: two Use calls need two Unuse calls. Deletion is refused at two uses and at
    // one, and a third Unuse fails instead of taking the count below zero.
    EXPECT_EQ(item->Use(kGuidance), SC_SUCCESS);
    EXPECT_EQ(item->Use(kGuidance), SC_SUCCESS);
    EXPECT_EQ(catalog.DeleteABLine(field, id), 0u) << "in use";
    EXPECT_EQ(item->Unuse(kGuidance), SC_SUCCESS);
    EXPECT_EQ(catalog.DeleteABLine(field, id), 0u) << "still one use";
    EXPECT_EQ(item->Unuse(kGuidance), SC_SUCCESS);
    EXPECT_EQ(item->Unuse(kGuidance), SC_FAIL) << "no use left";

    // No use is left at this point, so these two refusals come from the wrong type and the wrong
    // field alone.
    EXPECT_EQ(catalog.DeleteCircle(field, id), 0u) << "not of that type";
    EXPECT_EQ(catalog.DeleteABLine(otherField, id), 0u) << "not in that field";

    // A client walking the collection keeps it whole.
    lines->Lock();
    // Starts at 2, which neither a refused nor a successful delete returns, so the 0 below proves
    // the thread stored its result. The join comes before Release, so a delete that waited for the
    // lock would hang the test.
    std::uint32_t whileHeld = 2;
    std::thread other([&] { whileHeld = catalog.DeleteABLine(field, id); });
    other.join();
    lines->Release();
    EXPECT_EQ(whileHeld, 0u);

    EXPECT_EQ(catalog.DeleteABLine(field, id), 1u);
    // The collection pointer fetched earlier still works once its last item is gone.
    EXPECT_TRUE(Listed(lines).empty());
    EXPECT_EQ(catalog.DeleteABLine(field, id), 0u) << "gone";
}

TEST_F(SpatialCatalogTest, TypedValuesTakeOnlyValidValues)
{
    ABLineSpatialItem line(BDC_ERID::FromWords(9, 9, 9, 9));
    EXPECT_FALSE(line.IsChanged());
    VariableNumber heading;
    // A VariableNumber that was never given a value is refused, and the refusal must not mark the
    // line as changed.
    EXPECT_FALSE(line.SetABLineHeading(heading)) << "no value";
    EXPECT_FALSE(line.IsChanged());
    ASSERT_EQ(heading.SetValueWithUnitId(3, "arcdeg", 12.5), SC_SUCCESS);
    EXPECT_TRUE(line.SetABLineHeading(heading));
    EXPECT_TRUE(line.IsChanged());
    EXPECT_FALSE(line.SetABLineHeading(VariableNumber()));
    double degrees = 0.0;
    ASSERT_EQ(line.GetABLineHeading().GetValueInUnit(&degrees, "arcdeg"), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(degrees, 12.5) << "the invalid value left the stored one";

    EXPECT_FALSE(line.SetABLineSaveMethod(DefinedTypeValue()));
    EXPECT_FALSE(line.GetABLineSaveMethod().IsValid());
    EXPECT_TRUE(line.SetABLineSaveMethod(Method(5017)));
    ASSERT_NE(line.GetABLineSaveMethod().GetEnumerationMember(), nullptr);

    ABCurveSpatialItem curve(BDC_ERID::FromWords(8, 8, 8, 8));
    curve.SetNumberOfSegments(12);
    EXPECT_EQ(curve.GetNumberOfSegments(), 12);
    EXPECT_TRUE(curve.IsChanged());
}

}  // namespace
