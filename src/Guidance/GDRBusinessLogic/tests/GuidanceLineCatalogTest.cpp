/*
 * Checks how GuidanceLineCatalog creates, stores, loads, purges and deletes a field's AB lines,
 * circles and curves, and when ABCurveRegenerationDecider asks for a curve to be made again. One
 * catalog object per kind works on the same task and field and tells its owner what happened;
 * RecordingOwner plays that owner, and its tag is the current line. Creating an item changes the
 * tag, so a test that needs an id later copies it first. Items listed by a catalog object count as
 * in use, and a deletion made directly in the spatial catalog is refused until
 * ReleaseFieldItems().
 */
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BusinessLogicBench.hpp"
#include "CatalogItems.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/ABCurveRegenerationDecider.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/GuidanceLineCatalog.hpp"
#include "GuidanceData/ABLineMaster.hpp"
#include "GuidanceData/ABLineMasterReader.hpp"
#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/CircleMaster.hpp"
#include "GuidanceData/CircleMasterReader.hpp"
#include "GuidanceData/CircleMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "SpatialCatalog/ABCurveSpatialItem.hpp"
#include "SpatialCatalog/ABLineSpatialItem.hpp"
#include "SpatialCatalog/CircleTrackSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

using gdrbltest::BusinessLogicBench;
using gdrbltest::ContextRoot;
using Task = GDRBusinessLogicTask;
using Kind = GuidanceLineKind;
using gdrbltest::ItemOf;

// The mode class's side, recorded.
class RecordingOwner : public IGuidanceLineOwner {
public:
    // Handed out by reference: the catalog object changes the current line by writing to tag, and
    // the tests preset it the same way.
    BDC_ERID& CurrentTag() override { return tag; }
    // Records the id and returns 1 but leaves tag alone, so a new tag after a deletion was set by
    // the catalog object itself.
    std::uint32_t LoadLine(const BDC_ERID& line) override
    {
        loaded.push_back(line);
        return 1;
    }
    // Pairs of event and status in the order they arrive, so notified.back() is the latest one.
    void NotifyLineChanged(std::uint32_t event, std::uint32_t status) override { notified.push_back({event, status}); }
    void ClearLine() override { ++cleared; }
    void ResetAutoB() override { ++autoBResets; }

    BDC_ERID tag;
    std::vector<BDC_ERID> loaded;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> notified;
    int cleared = 0;
    int autoBResets = 0;
};

using Notified = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// A complete line due north, optionally with a method and shifts.
void MakeLine(ABLineMaster& master, std::uint32_t method, double eastShift = 0.0, double northShift = 0.0)
{
    // Both points have the same longitude and B lies 0.001 degrees further north, which makes the
    // heading due north. The shifts are in millimetres.
    ABLineMasterWriter writer(&master);
    writer.SetMethod(method);
    writer.SetAPointLatLon(45.0, -93.0);
    writer.SetBPointLatLon(45.001, -93.0);
    writer.Complete();
    writer.SetEastShift(eastShift);
    writer.SetNorthShift(northShift);
}

std::uint32_t MemberOf(const DefinedTypeValue& value)
{
    // A value without a member gives 0, so a comparison fails with a number instead of following a
    // null pointer.
    return value.GetEnumerationMember() != nullptr ? value.GetEnumerationMember()->GetDomainTag() : 0;
}

class GuidanceLineCatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BusinessLogicDebugLog().ResetAndStart();
        task.SetFieldIdValue(field);
        // With 0 percent nothing is created, as WithoutACardNothingIsCreated shows, so the other
        // tests need a value above it.
        task.SetMemoryPercentValue(50);
    }
    void TearDown() override
    {
        // The catalog manager is a single instance shared by the tests, so the items listed here
        // are let go before the fixture ends.
        lines.ReleaseFieldItems();
        circles.ReleaseFieldItems();
        curves.ReleaseFieldItems();
    }

    SpatialItemsCollection* Collection(std::uint32_t type)
    {
        // Stays null if the catalog does not set it. A type that is neither an AB line nor a
        // circle asks for the curves.
        SpatialItemsCollection* collection = nullptr;
        if (type == ITEM_TYPE_AB_LINE)
            catalog.GetABLineCollection(field, collection);
        else if (type == ITEM_TYPE_CIRCLE_TRACK)
            catalog.GetCircleCollection(field, collection);
        else
            catalog.GetABCurveCollection(field, collection);
        return collection;
    }
    // A new AB line of the field, named, saved from the master.
    BDC_ERID AddLine(const std::string& name, ABLineMaster* master)
    {
        // CreateItem() makes the new line current, so the owner's tag is its id. The id is copied
        // because the next creation overwrites the tag. With a null master the line stays without
        // points.
        lines.CreateItem(name);
        const BDC_ERID tag = lineOwner.tag;
        if (master != nullptr) {
            EXPECT_TRUE(lines.SaveToCatalog(tag, *master));
        }
        return tag;
    }
    static std::string Log() { return testsupport::HistoryText(BusinessLogicDebugLog()); }
    // The guidance pages' read of a field's lines of a type.
    bool List(std::uint32_t type, const BDC_ERID& of, std::vector<BDC_NameIDPair>& listed)
    {
        // The catalog writes its failures into the log passed here, the task's own, so they show
        // up in Log().
        DebugHistory* log = &BusinessLogicDebugLog();
        if (type == ITEM_TYPE_AB_LINE)
            return catalog.ListFieldABLines(of, listed, log);
        if (type == ITEM_TYPE_CIRCLE_TRACK)
            return catalog.ListFieldCircles(of, listed, log);
        return catalog.ListFieldABCurves(of, listed, log);
    }

    // Members are built in the order declared and destroyed in reverse: field needs catalogRoot,
    // and the three catalog objects at the end need the task and their owners, which therefore
    // outlive them.
    ContextRoot root;
    testsupport::CatalogRoot catalogRoot{false};
    Task task;
    SpatialCatalogManager& catalog = SpatialCatalogManager::GetInstance();
    const BDC_ERID field = catalogRoot.Field();
    RecordingOwner lineOwner, circleOwner, curveOwner;
    GuidanceLineCatalog lines{Kind::ABLine, &task, lineOwner};
    GuidanceLineCatalog circles{Kind::Circle, &task, circleOwner};
    GuidanceLineCatalog curves{Kind::ABCurve, &task, curveOwner};
};

TEST_F(GuidanceLineCatalogTest, ANewLineBecomesCurrentWithTheStoredMethod)
{
    // Used when the line is created, so it is set before. The heading method becomes member 5015.
    task.SetStoredABLineMethod(ABLINE_METHOD_HEADING);
    lines.CreateItem("North");
    EXPECT_FALSE(lineOwner.tag.IsUndefined());
    EXPECT_EQ(lineOwner.cleared, 1);
    EXPECT_EQ(lineOwner.notified, (Notified{{UI_ADD_TRACK, 1}}));
    EXPECT_EQ(lines.GetItemName(lineOwner.tag), "North");
    EXPECT_EQ(lines.GetItemCount(), 1u);
    EXPECT_EQ(lines.GetOnlyTag(), lineOwner.tag);
    const auto* item = ItemOf<ABLineSpatialItem>(Collection(ITEM_TYPE_AB_LINE), lineOwner.tag);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(MemberOf(item->GetABLineSaveMethod()), 5015u);
    // Here 0 is a refusal. After ReleaseFieldItems() the same call returns 1, as the test of the
    // list builders shows.
    EXPECT_EQ(catalog.DeleteABLine(field, lineOwner.tag), 0u) << "listed items are used by the business logic";
    EXPECT_NE(Log().find("SpatialCatalog successfully created AB line layer"), std::string::npos);

    lines.CreateItem("South");
    EXPECT_EQ(lines.GetItemCount(), 2u);
    EXPECT_TRUE(lines.GetOnlyTag().IsUndefined()) << "two lines";
}

TEST_F(GuidanceLineCatalogTest, AnABLineIsStoredInCentimetresAndLoadsBackInMillimetres)
{
    ABLineMaster master;
    // The east shift of 1234.0 mm is held as 123.4 cm and comes back as 1234.0; the north shift of
    // -50.0 mm makes the same trip by way of -5 cm.
    MakeLine(master, ABLINE_METHOD_B_POINT, 1234.0, -50.0);
    const BDC_ERID tag = AddLine("Shifted", &master);
    const auto* item = ItemOf<ABLineSpatialItem>(Collection(ITEM_TYPE_AB_LINE), tag);
    ASSERT_NE(item, nullptr);
    double cm = 0.0;
    ASSERT_EQ(item->GetABLineEastShiftComponent().GetValueInUnit(&cm, "cm"), SC_SUCCESS);
    EXPECT_NEAR(cm, 123.4, 1e-9);
    EXPECT_EQ(item->GetAPointLatitude(), 45.0);
    EXPECT_EQ(item->GetBPointLatitude(), 45.001);

    ABLineMaster loaded;
    ASSERT_TRUE(lines.LoadFromCatalog(tag, &loaded));
    ABLineMasterReader reader(&loaded);
    EXPECT_TRUE(reader.IsLineValid());
    EXPECT_NEAR(reader.GetEastShift(), 1234.0, 1e-9);
    EXPECT_NEAR(reader.GetNorthShift(), -50.0, 1e-9);
    EXPECT_EQ(reader.GetMethod(), ABLINE_METHOD_B_POINT);
    EXPECT_NEAR(reader.GetHeading(), ABLineMasterReader(&master).GetHeading(), 1e-4);

    EXPECT_FALSE(lines.LoadFromCatalog(BDC_ERID::FromWords(1, 1, 1, 1), &loaded)) << "no such line";
    EXPECT_FALSE(lines.SaveToCatalog(BDC_ERID::FromWords(1, 1, 1, 1), master));
    EXPECT_EQ(lines.GetItemName(BDC_ERID::FromWords(1, 1, 1, 1)), "");
}

TEST_F(GuidanceLineCatalogTest, MethodsRoundTripThroughTheirMembers)
{
    // Here method is what is saved, member what the catalog holds and loaded what comes back. The
    // unknown method shares member 5014 with the B point method, so its row is the one that loads
    // as a different method.
    const struct {
        std::uint32_t method;
        std::uint32_t member;
        std::uint32_t loaded;
    } rows[] = {
        {ABLINE_METHOD_UNKNOWN, 5014, ABLINE_METHOD_B_POINT},
        {ABLINE_METHOD_B_POINT, 5014, ABLINE_METHOD_B_POINT},
        {ABLINE_METHOD_HEADING, 5015, ABLINE_METHOD_HEADING},
        {ABLINE_METHOD_MANUAL_ENTRY, 5016, ABLINE_METHOD_MANUAL_ENTRY},
        {ABLINE_METHOD_AUTOMATIC_B, 5017, ABLINE_METHOD_AUTOMATIC_B},
        // Without its member under the AB line method, this line would load
        // with method 0 and be purged as unusable.
        {ABLINE_METHOD_MANUAL_A_HEADING, 5088, ABLINE_METHOD_MANUAL_A_HEADING},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.method);
        ABLineMaster master;
        MakeLine(master, row.method);
        const BDC_ERID tag = AddLine("Line", &master);
        const auto* item = ItemOf<ABLineSpatialItem>(Collection(ITEM_TYPE_AB_LINE), tag);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(MemberOf(item->GetABLineSaveMethod()), row.member);
        ABLineMaster loaded;
        ASSERT_TRUE(lines.LoadFromCatalog(tag, &loaded));
        EXPECT_EQ(ABLineMasterReader(&loaded).GetMethod(), row.loaded);
        EXPECT_TRUE(ABLineMasterReader(&loaded).IsLineValid()) << "the purge keeps only valid lines";
    }
    // The same mappings without a catalog. Numbers outside the set of a kind have fixed answers:
    // circle method 7 gives member 5086, while 5014, a member of the AB line method, gives method
    // 0 for a circle.
    EXPECT_EQ(GuidanceLineCatalog::MethodMember(Kind::ABLine, ABLINE_METHOD_MANUAL_A_HEADING), 5088u);
    EXPECT_EQ(GuidanceLineCatalog::MemberMethod(Kind::ABLine, 5088), ABLINE_METHOD_MANUAL_A_HEADING);
    EXPECT_EQ(GuidanceLineCatalog::MemberMethod(Kind::ABLine, 5013), 0u);
    EXPECT_EQ(GuidanceLineCatalog::MethodMember(Kind::Circle, 7), 5086u);
    EXPECT_EQ(GuidanceLineCatalog::MemberMethod(Kind::Circle, 5087), 2u);
    EXPECT_EQ(GuidanceLineCatalog::MemberMethod(Kind::Circle, 5014), 0u);
}

TEST_F(GuidanceLineCatalogTest, ANewCircleHoldsItsCentreOffsetAndTheStoredMethod)
{
    task.SetStoredCircleMethod(2);
    circles.CreateItem("Pivot");
    EXPECT_EQ(circleOwner.notified, (Notified{{UI_ADD_TRACK, 2}})) << "a circle reports 2 for success";
    const auto* item = ItemOf<CircleTrackSpatialItem>(Collection(ITEM_TYPE_CIRCLE_TRACK), circleOwner.tag);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetName(), "Pivot");
    EXPECT_EQ(item->GetCenterLatitude(), 0.0);
    EXPECT_EQ(item->GetCenterLongitude(), 0.0);
    // Starts at -1, so the 0 checked below has to come from the item.
    double offset = -1.0;
    ASSERT_EQ(item->GetRadiusOffset().GetValueInUnit(&offset, "cm"), SC_SUCCESS);
    EXPECT_EQ(offset, 0.0);
    EXPECT_EQ(MemberOf(item->GetCircleSaveMethod()), 5087u);

    CircleMaster master;
    {
        // The block ends the writer before the save reads the master.
        CircleMasterWriter writer(&master);
        writer.SetMethod(1);
        writer.SetCenterLatLon(44.5, -92.5);
        writer.SetRadiusOffset(2500.0);
        writer.Complete();
    }
    // The circle was created with the stored method 2; the save replaces it with the master's
    // method 1, which is what loads back.
    ASSERT_TRUE(circles.SaveToCatalog(circleOwner.tag, master));
    // Asked through the item found before the save, so the save has changed that item in place.
    // The 2500 mm are held as 250 cm.
    ASSERT_EQ(item->GetRadiusOffset().GetValueInUnit(&offset, "cm"), SC_SUCCESS);
    EXPECT_NEAR(offset, 250.0, 1e-9);
    CircleMaster loaded;
    ASSERT_TRUE(circles.LoadFromCatalog(circleOwner.tag, &loaded));
    CircleMasterReader reader(&loaded);
    EXPECT_EQ(reader.GetMethod(), 1u);
    EXPECT_EQ(reader.GetCenterLatitude(), 44.5);
    EXPECT_NEAR(reader.GetRadiusOffset(), 2500.0, 1e-9);
}

TEST_F(GuidanceLineCatalogTest, WithoutACardNothingIsCreated)
{
    task.SetMemoryPercentValue(0);
    // Each kind has its own failure status. A 2 is a failure for an AB line but success for a
    // circle, so a status means something only together with the kind.
    const struct {
        GuidanceLineCatalog* catalogAccess;
        RecordingOwner* owner;
        std::uint32_t type;
        std::uint32_t status;
    } rows[] = {
        {&lines, &lineOwner, ITEM_TYPE_AB_LINE, 2},
        {&circles, &circleOwner, ITEM_TYPE_CIRCLE_TRACK, 5},
        {&curves, &curveOwner, ITEM_TYPE_AB_CURVE, 9},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        // Preset to a defined id, so an undefined tag afterwards shows that the failed creation
        // left no line current. ClearLine() of the recording owner does not touch the tag.
        row.owner->tag = BDC_ERID::FromWords(5, 5, 5, 5);
        row.catalogAccess->CreateItem("None");
        EXPECT_TRUE(row.owner->tag.IsUndefined());
        EXPECT_EQ(row.owner->cleared, 1);
        EXPECT_EQ(row.owner->notified, (Notified{{UI_ADD_TRACK, row.status}}));
        std::vector<BDC_NameIDPair> listed;
        EXPECT_FALSE(List(row.type, field, listed)) << "the field has no lines of the kind";
        EXPECT_TRUE(listed.empty());
    }
}

TEST_F(GuidanceLineCatalogTest, PurgeLeavesOnlyNamedUsableLines)
{
    ABLineMaster master;
    MakeLine(master, ABLINE_METHOD_B_POINT);
    const BDC_ERID kept = AddLine("Kept", &master);
    // This line has valid points and no name; the missing name is enough for the purge to remove
    // it.
    const BDC_ERID nameless = AddLine("", &master);
    lineOwner.tag = nameless;
    EXPECT_TRUE(lines.PurgeUnusableItems());
    EXPECT_EQ(lines.GetItemCount(), 1u);
    EXPECT_EQ(lines.GetOnlyTag(), kept);
    EXPECT_TRUE(lineOwner.tag.IsUndefined()) << "the purged line was the current one";

    // A named line without points is unusable too.
    const BDC_ERID empty = AddLine("No points", nullptr);
    // The good line goes first, so the count of 0 below shows that the line without points was
    // purged.
    lines.DeleteItem(kept);
    lineOwner.tag = empty;
    EXPECT_TRUE(lines.PurgeUnusableItems());
    EXPECT_EQ(lines.GetItemCount(), 0u);
    EXPECT_TRUE(lineOwner.tag.IsUndefined());
}

TEST_F(GuidanceLineCatalogTest, APurgeTheCatalogRefusesEndsAtOnce)
{
    // Both lines have neither a name nor points, so the purge would remove either one.
    AddLine("", nullptr);
    AddLine("", nullptr);
    // The purge meets the lines in the catalog's order, not the order they
    // were made in: the one it meets first is the one used elsewhere.
    std::vector<BDC_NameIDPair> listed;
    ASSERT_TRUE(List(ITEM_TYPE_AB_LINE, field, listed));
    ASSERT_EQ(listed.size(), 2u);
    const BDC_ERID first = listed.front().GetID();
    auto* item = ItemOf<ABLineSpatialItem>(Collection(ITEM_TYPE_AB_LINE), first);
    ASSERT_NE(item, nullptr);
    // The refusal of this first line ends the purge with false before it reaches the second, so
    // the count stays 2. If the line in use were met second, the first would already be gone.
    ASSERT_EQ(item->Use(3), SC_SUCCESS);  // used elsewhere
    EXPECT_FALSE(lines.PurgeUnusableItems());
    EXPECT_EQ(lines.GetItemCount(), 2u);
    // TearDown() releases what the catalog objects use; this use was taken by the test and is
    // given back here.
    item->Unuse(3);
}

TEST_F(GuidanceLineCatalogTest, DeletingTheCurrentLineFallsBackToTheOnlyOther)
{
    ABLineMaster master;
    MakeLine(master, ABLINE_METHOD_B_POINT);
    const BDC_ERID first = AddLine("First", &master);
    const BDC_ERID second = AddLine("Second", &master);
    lineOwner.tag = first;
    // Drops the notices of the two creations, so the list checked below holds the deletion alone.
    lineOwner.notified.clear();
    // Set to 1 so that the 0 below shows the deletion clearing it.
    task.SetABLineCurrentTrackChange(1);
    // The current line is deleted and one is left, so that one becomes current, is loaded through
    // the owner and the deletion is reported with 1.
    lines.HandleDeleteRequest(first);
    EXPECT_EQ(lineOwner.tag, second);
    EXPECT_EQ(lineOwner.loaded, (std::vector<BDC_ERID>{second}));
    EXPECT_EQ(lineOwner.notified, (Notified{{UI_DELETE_TRACK, 1}}));
    EXPECT_EQ(lineOwner.autoBResets, 1);
    EXPECT_EQ(task.GetABLineCurrentTrackChange(), 0);
    EXPECT_NE(Log().find("AB line deleted OK"), std::string::npos);

    // Used elsewhere: refused, reported with 10, the line stays current.
    auto* item = ItemOf<ABLineSpatialItem>(Collection(ITEM_TYPE_AB_LINE), second);
    ASSERT_NE(item, nullptr);
    // Held just across the request, so the refusal comes from this use and the item is free again
    // afterwards.
    item->Use(3);
    lines.HandleDeleteRequest(second);
    item->Unuse(3);
    EXPECT_EQ(lineOwner.tag, second);
    EXPECT_EQ(lineOwner.notified.back(), std::make_pair(std::uint32_t(UI_DELETE_TRACK), std::uint32_t(10)));
    EXPECT_EQ(lines.GetItemCount(), 1u) << "the list is read again either way";
    EXPECT_NE(Log().find("AB line deletion failed"), std::string::npos);

    // Circles report 2 and 9.
    circles.CreateItem("C");
    // An id the field does not have gives the failure status 9. Deleting the real circle then
    // gives 2, and as none is left, no circle is current.
    circles.HandleDeleteRequest(BDC_ERID::FromWords(3, 3, 3, 3));
    EXPECT_EQ(circleOwner.notified.back(), std::make_pair(std::uint32_t(UI_DELETE_TRACK), std::uint32_t(9)));
    circles.HandleDeleteRequest(circleOwner.tag);
    EXPECT_EQ(circleOwner.notified.back(), std::make_pair(std::uint32_t(UI_DELETE_TRACK), std::uint32_t(2)));
    EXPECT_TRUE(circleOwner.tag.IsUndefined());
}

TEST_F(GuidanceLineCatalogTest, ACurveIsDeletedOnlyWhenTrackAndErrorRemovedIt)
{
    curves.CreateItem("Curve");
    const BDC_ERID tag = curveOwner.tag;
    EXPECT_EQ(curveOwner.notified, (Notified{{UI_ADD_TRACK, 1}}));
    // The argument is the answer to the removal: 0 keeps the curve and reports 6, 1 deletes it and
    // reports 1. No id is passed, so it is the current curve that is meant.
    curves.HandleCurveRemoveAck(0);
    EXPECT_EQ(curveOwner.tag, tag);
    EXPECT_EQ(curveOwner.notified.back(), std::make_pair(std::uint32_t(UI_DELETE_TRACK), std::uint32_t(6)));
    EXPECT_EQ(curves.GetItemCount(), 1u);
    curves.HandleCurveRemoveAck(1);
    EXPECT_TRUE(curveOwner.tag.IsUndefined());
    EXPECT_EQ(curveOwner.notified.back(), std::make_pair(std::uint32_t(UI_DELETE_TRACK), std::uint32_t(1)));
    EXPECT_EQ(curves.GetItemCount(), 0u);
    EXPECT_NE(Log().find("ABCurve deleted OK"), std::string::npos);
}

TEST_F(GuidanceLineCatalogTest, ACurveSummaryIsValidWhenItHasACoordinate)
{
    curves.CreateItem("Curve");
    GuidanceCurveSummary summary;
    ASSERT_TRUE(curves.LoadFromCatalog(curveOwner.tag, &summary));
    EXPECT_FALSE(summary.valid);
    // The curve has a name but no coordinate yet, and the purge takes it for that.
    EXPECT_TRUE(curves.PurgeUnusableItems());
    EXPECT_EQ(curves.GetItemCount(), 0u) << "a curve without points is unusable";

    curves.CreateItem("Curve");
    auto* item = ItemOf<ABCurveSpatialItem>(Collection(ITEM_TYPE_AB_CURVE), curveOwner.tag);
    ASSERT_NE(item, nullptr);
    // The latitude of the A point alone is enough to make the curve valid. The shift is set as 30
    // cm and appears in the summary as 300 mm.
    VariableNumber latitude, shift;
    ASSERT_EQ(latitude.SetValueWithUnitId(76, "arcdeg", 46.0), SC_SUCCESS);
    ASSERT_EQ(shift.SetValueWithUnitId(127, "cm", 30.0), SC_SUCCESS);
    ASSERT_TRUE(item->SetAPointLatitude(latitude));
    ASSERT_TRUE(item->SetEastShiftComponent(shift));
    item->SetNumberOfSegments(12);
    ASSERT_TRUE(curves.LoadFromCatalog(curveOwner.tag, &summary));
    EXPECT_TRUE(summary.valid);
    EXPECT_EQ(summary.numberOfSegments, 12);
    EXPECT_NEAR(summary.eastShift, 300.0, 1e-9) << "held in millimetres";
    EXPECT_TRUE(curves.PurgeUnusableItems());
    EXPECT_EQ(curves.GetItemCount(), 1u);
}

TEST_F(GuidanceLineCatalogTest, ListBuildersGiveNamesAndIdsAndLeaveNothingInUse)
{
    const BDC_ERID a = AddLine("Alpha", nullptr);
    const BDC_ERID b = AddLine("Beta", nullptr);
    // Without this release the catalog object's own use would make the deletion at the end return
    // 0, and the test could not tell whether the list builder had let go.
    lines.ReleaseFieldItems();
    std::vector<BDC_NameIDPair> listed;
    ASSERT_TRUE(List(ITEM_TYPE_AB_LINE, field, listed));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].GetName(), "Alpha");
    EXPECT_EQ(listed[0].GetID(), a);
    EXPECT_EQ(listed[1].GetName(), "Beta");
    EXPECT_EQ(listed[1].GetID(), b);
    EXPECT_EQ(catalog.DeleteABLine(field, a), 1u) << "the builder let go of the items";
}

// The user interface lists a field's lines through the catalog in its own
// thread while the task reads them in its thread; both log into the task's
// debug log. Every entry must land in a slot of its own: two appends
// taking one slot lose an entry, and ThreadSanitizer sees the ring's count
// and slots written from both threads.
TEST_F(GuidanceLineCatalogTest, TheInterfaceAndTheTaskLogIntoTheDebugLogAtOnceAndNoEntryIsLost)
{
    // No lines can be had for this id, so each read fails and logs a line that can be counted. The
    // two threads read different kinds, which lets their entries be told apart by text.
    const BDC_ERID unknown = BDC_ERID::FromWords(9, 9, 9, 9);
    constexpr int kEach = 400;  // both together stay within the history's 1024 entries
    std::thread userInterface([&] {
        std::vector<BDC_NameIDPair> listed;
        for (int i = 0; i < kEach; ++i)
            EXPECT_FALSE(List(ITEM_TYPE_AB_LINE, unknown, listed));
    });
    for (int i = 0; i < kEach; ++i)
        EXPECT_FALSE(circles.ReadFieldItems(unknown));
    // Joined before the history is read, so nothing is being written while the entries are
    // counted.
    userInterface.join();
    const std::string text = Log();
    const auto count = [&text](const std::string& line) {
        int n = 0;
        // The search goes on behind each match, so no line is counted twice.
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
            ++n;
        return n;
    };
    EXPECT_EQ(count("SpatialCatalogManager failed to get ABLine collection"), kEach);
    EXPECT_EQ(count("SpatialCatalogManager failed to get Circle collection"), kEach);
    // 800 in total, the sum of the two counts above, so nothing else may log between the restart
    // in SetUp() and here.
    EXPECT_EQ(BusinessLogicDebugLog().GetCount(), std::uint32_t(2 * kEach));
}

TEST(ABCurveRegenerationDecider, RegeneratesOnceForASpacingChange)
{
    gdrbltest::ContextRoot root;
    Task task;
    BusinessLogicBench bench(task);
    ABCurveRegenerationDecider decider(task.GetClient(Task::CLIENT_TRACK_ERROR));
    // Counts the regenerate messages sent since the last call and then clears the bench, so each
    // call answers for the steps just before it.
    auto regenerations = [&bench] {
        std::size_t count = 0;
        for (const auto& r : bench.SentTo(Task::CLIENT_TRACK_ERROR))
            count += r.type == MT_AB_CURVE_REGENERATE ? 1 : 0;
        bench.Clear();
        return count;
    };
    EXPECT_FALSE(decider.SetImplementSpacing(9144.0)) << "curve spacing not known";
    // Spacings 0.05 mm apart count as equal. The next step, 9144.2 against 9144.05, is 0.15 apart
    // and asks for a new curve. The curve spacing then takes the new value, so checking again
    // finds nothing to do.
    EXPECT_FALSE(decider.SetCurveSpacing(9144.05));
    EXPECT_EQ(regenerations(), 0u);
    EXPECT_TRUE(decider.SetImplementSpacing(9144.2));
    EXPECT_EQ(decider.GetCurveSpacing(), 9144.2);
    EXPECT_FALSE(decider.CheckRegeneration()) << "the same change once";
    EXPECT_EQ(regenerations(), 1u);

    EXPECT_FALSE(decider.SetCurveSpacing(0.0));
    EXPECT_EQ(decider.GetCurveSpacing(), 9144.2) << "0 adopts the implement spacing";
    EXPECT_EQ(regenerations(), 0u);

    // While easy start is active, a changed spacing, 6096.0 against 9144.2, is held back but not
    // forgotten: ending easy start sends the one message.
    EXPECT_FALSE(decider.SetEasyStartActive(true));
    EXPECT_FALSE(decider.SetImplementSpacing(6096.0));
    EXPECT_EQ(regenerations(), 0u);
    EXPECT_TRUE(decider.SetEasyStartActive(false));
    EXPECT_EQ(regenerations(), 1u);
    EXPECT_FALSE(decider.ResetCurveSpacing());

    // Without a client there is nothing to send to, yet the result still says that the curve has
    // to be regenerated, for 3000.0 against 9144.0.
    ABCurveRegenerationDecider withoutClient(nullptr);
    withoutClient.SetImplementSpacing(9144.0);
    EXPECT_TRUE(withoutClient.SetCurveSpacing(3000.0));
}

}  // namespace
