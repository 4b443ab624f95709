/*
 * Exercises a collection of field boundaries from its geometry up to its use by several threads.
 * The rule tests turn rows of Given into boundaries through Build, rebuild the active list, and
 * compare both what is listed and what is printed. The area tests rebuild that list first, then
 * compute areas and the bounding rectangle, and check them against an independent geodesic
 * polygon. The access tests share one collection through a handle and order their threads with
 * atomics and joins, so that who holds the collection at each check is known. Each test builds its
 * own collection, so no state passes from one to the next.
 */
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/PolygonArea.hpp>
#include <gtest/gtest.h>

#include "BoundaryRecording/BR_BoundaryCollectionAccess.hpp"
#include "BoundaryRecording/BR_BoundaryCollectionUtils.hpp"
#include "BoundaryRecording/BR_MinimumBoundingRectangle.hpp"
#include "BoundaryRecording/CollectionBusyScope.hpp"
#include "BoundaryRings.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

using namespace brtest;
namespace utils = BR_BoundaryCollectionUtils;

constexpr std::uint8_t kExterior = BR_Boundary::BOUNDARY_TYPE_EXTERIOR;
constexpr std::uint8_t kExteriorHeadland = BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND;
constexpr std::uint8_t kInterior = BR_Boundary::BOUNDARY_TYPE_INTERIOR;
constexpr std::uint8_t kInteriorHeadland = BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND;

// ---- Bounding rectangle ------------------------------------------------------

TEST(BoundingRectangle, GrowsFromTheCornersOfEveryPointIncluded)
{
    struct Case {
        const char* what;
        // Fed to the rectangle in this order, which matters when a point at latitude 0 comes
        // first.
        std::vector<LonLat> points;
        bool set;
        // The two corner columns are compared only in rows where set is true; in the other rows
        // just the missing center is checked.
        LonLat southWest;
        LonLat northEast;
        LonLat center;
    };
    // The expected center is the midpoint of the corners: for (10.0, 50.0) and (10.5, 49.5) it is
    // (10.25, 49.75). In the row that starts at latitude 0, both corners end at (11, 51), so the
    // first point's longitude of 10 is dropped along with its latitude.
    const Case cases[] = {
        {"nothing included", {}, false, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}},
        {"one point", {{10.0, 50.0}}, true, {10.0, 50.0}, {10.0, 50.0}, {10.0, 50.0}},
        {"two points", {{10.0, 50.0}, {10.5, 49.5}}, true, {10.0, 49.5}, {10.5, 50.0}, {10.25, 49.75}},
        {"a third point inside changes nothing",
         {{10.0, 50.0}, {10.5, 49.5}, {10.2, 49.8}},
         true,
         {10.0, 49.5},
         {10.5, 50.0},
         {10.25, 49.75}},
        {"west of the prime meridian and south of the equator",
         {{-93.0, -45.0}, {-93.5, -44.5}},
         true,
         {-93.5, -45.0},
         {-93.0, -44.5},
         {-93.25, -44.75}},
        // A corner on the equator is not set: the next point replaces it.
        {"a first point at latitude 0", {{10.0, 0.0}, {11.0, 51.0}}, true, {11.0, 51.0}, {11.0, 51.0}, {11.0, 51.0}},
        {"only a point at latitude 0", {{10.0, 0.0}}, false, {10.0, 0.0}, {10.0, 0.0}, {0.0, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BR_MinimumBoundingRectangle rectangle;
        for (const LonLat& p : c.points)
            rectangle.IncludePoint(p.longitude, p.latitude);
        EXPECT_EQ(rectangle.IsSet(), c.set);
        double latitude = 0.0;
        double longitude = 0.0;
        const GPSPosition southWest = rectangle.GetSouthWest();
        const GPSPosition northEast = rectangle.GetNorthEast();
        const GPSPosition center = rectangle.GetCenter();
        if (c.set) {
            // The getters report success and write through their argument. The assertion stops the
            // test on failure, because the two variables would otherwise still hold values from an
            // earlier read.
            ASSERT_TRUE(southWest.GetLatitude(latitude) && southWest.GetLongitude(longitude));
            EXPECT_DOUBLE_EQ(longitude, c.southWest.longitude);
            EXPECT_DOUBLE_EQ(latitude, c.southWest.latitude);
            ASSERT_TRUE(northEast.GetLatitude(latitude) && northEast.GetLongitude(longitude));
            EXPECT_DOUBLE_EQ(longitude, c.northEast.longitude);
            EXPECT_DOUBLE_EQ(latitude, c.northEast.latitude);
            ASSERT_TRUE(center.GetLatitude(latitude) && center.GetLongitude(longitude));
            EXPECT_DOUBLE_EQ(longitude, c.center.longitude);
            EXPECT_DOUBLE_EQ(latitude, c.center.latitude);
        } else {
            // Without set corners the center must be unset as well, and its getter must say so
            // instead of handing out a midpoint of zeros.
            EXPECT_FALSE(center.IsLatLonSet());
            EXPECT_FALSE(center.GetLatitude(latitude));
        }
    }
}

// Starts from a rectangle holding the single point (10, 50), offers it three things that must not
// count, then one rectangle that must.
TEST(BoundingRectangle, IncludesOtherRectanglesAndOnlySetPositions)
{
    BR_MinimumBoundingRectangle a;
    a.IncludePoint(10.0, 50.0);
    BR_MinimumBoundingRectangle b;
    b.IncludePoint(11.0, 49.0);
    b.IncludePoint(11.5, 49.2);

    GPSPosition unset;
    a.IncludePosition(unset);
    // Only the longitude is set here. Had this position been taken in, the east edge would have
    // moved from 10 to 12.
    GPSPosition onEquator;
    onEquator.SetLongitude(12.0);
    a.IncludePosition(onEquator);
    a.Include(BR_MinimumBoundingRectangle());
    double v = 0.0;
    ASSERT_TRUE(a.GetNorthEast().GetLongitude(v));
    EXPECT_DOUBLE_EQ(v, 10.0);

    // The union runs from (10, 49) to (11.5, 50): south and east come from b, west and north stay
    // from a. The center longitude checked on the copy is therefore (10 + 11.5) / 2 = 10.75.
    a.Include(b);
    ASSERT_TRUE(a.GetSouthWest().GetLatitude(v));
    EXPECT_DOUBLE_EQ(v, 49.0);
    ASSERT_TRUE(a.GetNorthEast().GetLongitude(v));
    EXPECT_DOUBLE_EQ(v, 11.5);
    BR_MinimumBoundingRectangle copy;
    copy = a;
    ASSERT_TRUE(copy.GetCenter().GetLongitude(v));
    EXPECT_DOUBLE_EQ(v, 10.75);
    // Resetting the copy must leave the source set, so the two share no state after the
    // assignment.
    copy.Reset();
    EXPECT_FALSE(copy.IsSet());
    EXPECT_TRUE(a.IsSet());
}

// ---- Validity and the active list ---------------------------------------------

struct Given {
    // The one field without a default, so a row can be as short as {kExterior}.
    std::uint8_t type;
    bool passable = false;
    // An interior named Unknown makes a collection invalid, so the default is a name that passes.
    const char* name = "Pond";
    // Position of the parent in the same list of rows, or -1 for none. The parent has to come
    // earlier in the list, since Build looks it up among the boundaries made so far.
    int parent = -1;
    // Read for headlands alone; false puts the headland in a second group that is never made
    // current.
    bool inCurrentGroup = true;
    bool recording = false;
    bool useDrivenHeadland = true;
};

// Stands for having no current group at all, which is a different case from the group modes 0, 1
// and 2 used in the tests.
constexpr std::int32_t kNoGroup = -100;

// The boundaries given, in order, every headland in the current group
// unless it says otherwise.
void Build(Collection& c, const std::vector<Given>& givens, std::int32_t groupMode)
{
    // Stays null for kNoGroup, and headlands marked as in the current group are then given a null
    // group.
    BR_HeadlandGroup* current = nullptr;
    BR_HeadlandGroup* other = c.collection.CreateHeadlandGroup();
    if (groupMode != kNoGroup) {
        current = c.collection.CreateHeadlandGroup();
        current->SetMode(groupMode);
        c.collection.SetCurrentHeadlandGroup(current);
    }
    std::vector<BR_Boundary*> made;
    for (std::size_t i = 0; i < givens.size(); ++i) {
        const Given& s = givens[i];
        // Squares of 5 m placed 10 m apart, so no two touch: the row at index 2 spans 20 to 25.
        const double west = 10.0 * double(i);
        BR_Boundary* b = c.Add(s.type, Rectangle(west, 0, west + 5, 5), s.passable);
        b->SetName(s.name);
        if (s.parent >= 0)
            b->SetParent(made[std::size_t(s.parent)]);
        // Decided from the boundary's own type, so the group columns of exteriors and interiors
        // have no effect.
        if (b->IsHeadland())
            b->SetHeadlandGroup(s.inCurrentGroup ? current : other);
        b->SetBeingRecorded(s.recording);
        b->SetUseDrivenHeadland(s.useDrivenHeadland);
        made.push_back(b);
    }
}

TEST(BoundaryCollectionRules, ValidityAndTheActiveList)
{
    struct Case {
        const char* what;
        std::vector<Given> boundaries;
        std::int32_t groupMode;
        bool valid;
        // Indexes into the boundaries as given, in the order they are expected in the active list.
        std::vector<int> active;
        // The complete expected output, so an additional or missing message fails the row too.
        std::string printed;
    };
    const Given exterior{kExterior};
    const Given interior{kInterior};
    // Its parent is index 0, so every row using it puts the exterior first.
    const Given exteriorHeadland{kExteriorHeadland, true, "", 0};
    // A valid collection can still leave boundaries out of the active list: a headland needs the
    // current group, an interior's headland also needs a parent that is impassable and uses its
    // driven headland, and whatever is being recorded is skipped. Validation does not stop at the
    // first problem. In the last row, index 2 alone gives two messages, for its missing parent and
    // for being impassable, and index 5 gives two more, as it is impassable and hangs under the
    // exterior.
    const Case cases[] = {
        {"every kind, a group that uses exterior headlands",
         {exterior, interior, exteriorHeadland, {kInteriorHeadland, true, "", 1}},
         2,
         true,
         {0, 1, 2, 3},
         ""},
        {"group mode 0 uses exterior headlands too", {exterior, exteriorHeadland}, 0, true, {0, 1}, ""},
        {"group mode 1 keeps the exterior's headland out",
         {exterior, interior, exteriorHeadland, {kInteriorHeadland, true, "", 1}},
         1,
         true,
         {0, 1, 3},
         ""},
        {"no headland is active without a current group",
         {exterior, interior, exteriorHeadland, {kInteriorHeadland, true, "", 1}},
         kNoGroup,
         true,
         {0, 1},
         ""},
        {"a headland of another group", {exterior, {kExteriorHeadland, true, "", 0, false}}, 2, true, {0}, ""},
        {"the headland of a passable interior",
         {exterior, {kInterior, true}, {kInteriorHeadland, true, "", 1}},
         2,
         true,
         {0, 1},
         ""},
        {"an interior that does not use its driven headland",
         {exterior, {kInterior, false, "Pond", -1, true, false, false}, {kInteriorHeadland, true, "", 1}},
         2,
         true,
         {0, 1},
         ""},
        {"boundaries being recorded",
         {{kExterior, false, "", -1, true, true}, interior, {kExteriorHeadland, true, "", 0, true, true}},
         2,
         true,
         {1},
         ""},
        {"two exteriors, one passable",
         {exterior, {kExterior, true}},
         2,
         false,
         {},
         "Invalid Boundary Collection: Exterior found that was passable!\n"
         "Invalid Boundary Collection: More than one exterior!\n"},
        {"an interior named Unknown",
         {exterior, {kInterior, false, "Unknown"}},
         2,
         false,
         {},
         "Invalid Boundary Collection: Interior with 'unknown' name!\n"},
        {"headlands without parent, impassable, under the wrong parent; an unknown type",
         {exterior,
          interior,
          {kExteriorHeadland, false},
          {kExteriorHeadland, true, "", 1},
          {kInteriorHeadland, true},
          {kInteriorHeadland, false, "", 0},
          {BR_Boundary::BOUNDARY_TYPE_INVALID}},
         2,
         false,
         {},
         "Invalid Boundary Collection: Exterior headland without parent!\n"
         "Invalid Boundary Collection: Exterior headland not passable!\n"
         "Invalid Boundary Collection: Exterior headland's parent not correct!\n"
         "Invalid Boundary Collection: Interior headland without parent!\n"
         "Invalid Boundary Collection: Interior headland not passable!\n"
         "Invalid Boundary Collection: Interior headland's parent not correct!\n"
         "Invalid Boundary Collection: Invalid boundary type detected!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Collection field;
        Build(field, c.boundaries, c.groupMode);
        // Has to exist before the rebuild, whose messages it collects.
        testsupport::OutputCapture output;
        // An invalid collection returns SC_FAIL and, as the rows expect, ends with an empty active
        // list, not a partial one.
        EXPECT_EQ(utils::RebuildActiveList(field.collection), c.valid ? SC_SUCCESS : SC_FAIL);
        EXPECT_EQ(output.Text(), c.printed);
        std::vector<int> active;
        for (const BR_Boundary* b : field.collection.GetBoundaries())
            active.push_back(b->GetIndex());
        EXPECT_EQ(active, c.active);
        if (c.valid) {
            // After a successful rebuild each boundary's index equals its position among all
            // boundaries, including those left out of the active list. The comparison of active
            // indexes above depends on this.
            for (std::size_t i = 0; i < field.collection.GetAllBoundaries().size(); ++i)
                EXPECT_EQ(field.collection.GetAllBoundaries()[i]->GetIndex(), i);
        }
    }
}

// Past the limit the list is emptied, not cut short: 254 boundaries give 254 entries, while 255
// give none. The rebuild still returns SC_SUCCESS, so a caller can't learn of this from the result
// alone.
TEST(BoundaryCollectionRules, AtMost254BoundariesAreListed)
{
    struct Case {
        std::size_t count;
        std::size_t listed;
    };
    for (const Case c : {Case{254, 254}, Case{255, 0}}) {
        SCOPED_TRACE(c.count);
        Collection field;
        // Interiors alone form a valid collection; no exterior is required. They get a name
        // because one called Unknown would make the rebuild fail.
        for (std::size_t i = 0; i < c.count; ++i)
            field.collection.CreateBoundaryOfType(kInterior)->SetName("Rock");
        ASSERT_EQ(utils::RebuildActiveList(field.collection), SC_SUCCESS);
        EXPECT_EQ(field.collection.GetBoundaries().size(), c.listed);
    }
}

TEST(BoundaryCollectionRules, AnEmptyCollectionHasNothingToReport)
{
    Collection field;
    EXPECT_EQ(utils::RebuildActiveList(field.collection), SC_SUCCESS);
    utils::RebuildBoundingRectangle(field.collection);
    utils::ComputeAreas(field.collection);
    EXPECT_TRUE(field.collection.GetBoundaries().empty());
    EXPECT_FALSE(field.collection.GetBoundingRectangle().IsSet());
    // Starts at a value no area can have, so the zero checked below must have been written by the
    // call.
    double acres = -1.0;
    ASSERT_EQ(field.collection.GetNetArea().GetValueInUnit(&acres, "ac"), SC_SUCCESS);
    EXPECT_EQ(acres, 0.0);
}

// The lookups are used here without rebuilding the active list first, so they can't depend on it.
// Rows 2 and 3 are the headlands of rows 0 and 1; row 5 belongs to row 4, which does not use its
// driven headland.
TEST(BoundaryCollection, FindsBoundariesHeadlandsAndGroups)
{
    Collection field;
    Build(field,
          {{kExterior},
           {kInterior},
           {kExteriorHeadland, true, "", 0},
           {kInteriorHeadland, true, "", 1},
           {kInterior, false, "Rock", -1, true, false, false},
           {kInteriorHeadland, true, "", 4}},
          2);
    BR_BoundaryCollection& c = field.collection;
    const auto& all = c.GetAllBoundaries();
    BR_HeadlandGroup* group = c.GetCurrentHeadlandGroup();
    EXPECT_EQ(c.FindExterior(), all[0].get());
    EXPECT_EQ(c.FindBoundaryByShapeId(all[3]->GetShape()->GetId()), all[3].get());
    EXPECT_EQ(c.FindBoundaryByShapeId(99), nullptr);
    EXPECT_EQ(c.FindHeadland(all[0].get(), group), all[2].get());
    EXPECT_EQ(c.FindHeadland(all[1].get(), group), all[3].get());
    EXPECT_EQ(c.FindHeadland(all[4].get(), group), nullptr);  // does not use its driven headland
    EXPECT_EQ(c.FindHeadland(all[0].get(), nullptr), nullptr);
    // Mode 1 hides the exterior's headland from the lookup just as it keeps it out of the active
    // list; the lookup follows the group's mode at the time of the call.
    group->SetMode(1);
    EXPECT_EQ(c.FindHeadland(all[0].get(), group), nullptr);

    BDC_ERID tag = BDC_ERID::FromWords(1, 2, 3, 4);
    group->SetTag(tag);
    EXPECT_EQ(c.FindHeadlandGroupByTag(tag), group);
    // Differs from the stored tag in the last word only, so all of the tag has to take part in the
    // comparison.
    EXPECT_EQ(c.FindHeadlandGroupByTag(BDC_ERID::FromWords(1, 2, 3, 5)), nullptr);

    // Kept for its address alone. Clear replaces the layer with a fresh, empty one, so a layer
    // pointer obtained earlier must be fetched again.
    ISpatialShapeLayer* layer = c.GetLayer();
    c.Clear();
    EXPECT_TRUE(c.GetAllBoundaries().empty());
    EXPECT_TRUE(c.GetHeadlandGroups().empty());
    EXPECT_EQ(c.GetCurrentHeadlandGroup(), nullptr);
    ASSERT_NE(c.GetLayer(), nullptr);
    EXPECT_NE(c.GetLayer(), layer);
    EXPECT_EQ(c.GetLayer()->GetShapeCount(), 0u);
    EXPECT_EQ(c.FindExterior(), nullptr);
}

// Checks the mapping between in-memory values and stored codes in both directions, including
// values that do not survive the round trip.
TEST(BoundaryCollection, CodesOfTheStoredColumns)
{
    struct TypeCase {
        std::uint8_t type;
        std::uint8_t written;
        // Headlands can be read from two codes but are written with one: code 1 is read as an
        // exterior headland and goes back out as 4, code 3 as an interior headland and goes back
        // out as 5.
        std::vector<std::uint8_t> readAs;
    };
    const TypeCase types[] = {
        {kExterior, 0, {0}},
        {kExteriorHeadland, 4, {1, 4}},
        {kInterior, 2, {2}},
        {kInteriorHeadland, 5, {3, 5}},
    };
    BR_Boundary b(nullptr);
    for (const TypeCase& c : types) {
        b.SetBoundaryType(c.type);
        EXPECT_EQ(b.GetTypeCode(), c.written);
        for (std::uint8_t code : c.readAs)
            EXPECT_EQ(BR_Boundary::TypeFromCode(code), c.type) << int(code);
    }
    // The invalid type is written as 255, which is read back as invalid, as are the unassigned
    // codes 6 and 7.
    b.SetBoundaryType(BR_Boundary::BOUNDARY_TYPE_INVALID);
    EXPECT_EQ(b.GetTypeCode(), 255);
    for (std::uint8_t code : {6, 7, 255})
        EXPECT_EQ(BR_Boundary::TypeFromCode(code), BR_Boundary::BOUNDARY_TYPE_INVALID);

    struct SignalCase {
        std::int32_t signalType;
        std::uint16_t code;
    };
    // Type 0 has a code of its own; for types 3 to 7 the code is 5124 plus the type, so 4 gives
    // 5128.
    const SignalCase signals[] = {{0, 5125}, {3, 5127}, {4, 5128}, {5, 5129}, {6, 5130}, {7, 5131}};
    for (const SignalCase& c : signals) {
        // Cleared first because the flag affects the code: the end of this test reads 5124 with
        // the flag set, where the same type without it gives 5123.
        b.SetSignalCodeFlag(false);
        b.SetSignalType(c.signalType);
        EXPECT_EQ(b.GetSignalCode(), c.code);
        b.SetSignalFromCode(c.code);
        EXPECT_EQ(b.GetSignalType(), c.signalType);
        EXPECT_FALSE(b.GetSignalCodeFlag());
    }
    // Types without a code of their own share 5123. That code is read back as 9, so 1, 2 and 8 are
    // lost when stored.
    for (std::int32_t other : {1, 2, 8, 9}) {
        b.SetSignalType(other);
        EXPECT_EQ(b.GetSignalCode(), 5123) << other;
    }
    for (std::uint16_t other : {5123, 5126, 0, 9}) {
        b.SetSignalFromCode(other);
        EXPECT_EQ(b.GetSignalType(), 9) << other;
    }
    // This code is carried by the flag, not by the type: the type becomes 9, as for an unknown
    // code, and the flag is what makes it come out as 5124 again.
    b.SetSignalFromCode(5124);
    EXPECT_TRUE(b.GetSignalCodeFlag());
    EXPECT_EQ(b.GetSignalType(), 9);
    EXPECT_EQ(b.GetSignalCode(), 5124);
}

// ---- Access across threads ----------------------------------------------------

struct Shared {
    // Runs once both members are constructed, so the handle points at a finished collection. The
    // collection is declared first and is therefore destroyed after the handle that refers to it.
    Shared() { handle.collection = &collection; }
    BR_BoundaryCollection collection;
    BoundaryCollectionHandle handle;
};

// What a reader on another thread gets.
BR_BoundaryCollection* ReadOnAnotherThread(BoundaryCollectionHandle& handle, std::uint32_t force)
{
    // Needs no atomic: the thread writes it and it is read after the join. The access ends with
    // the lambda, so the returned pointer serves for comparison and no longer stands for holding
    // the collection.
    BR_BoundaryCollection* got = nullptr;
    std::thread reader([&] {
        BR_BoundaryCollectionAccess access(&handle, force);
        got = access.GetCollection();
    });
    reader.join();
    return got;
}

// Constructing an access already tries to acquire, so its result is seen through IsLocked and
// GetCollection.
TEST(BoundaryCollectionAccess, RefusesMissingPiecesAndASecondAcquire)
{
    EXPECT_EQ(BR_BoundaryCollectionAccess(nullptr, 0).GetCollection(), nullptr);
    Shared shared;
    shared.handle.collection = nullptr;
    {
        // Forcing does not help when the handle has no collection: nothing is locked, and there is
        // nothing to release.
        BR_BoundaryCollectionAccess none(&shared.handle, 1);
        EXPECT_EQ(none.IsLocked(), 0);
        EXPECT_EQ(none.Release(), SC_FAIL);
    }
    shared.handle.collection = &shared.collection;
    BR_BoundaryCollectionAccess access(&shared.handle, 0);
    EXPECT_EQ(access.IsLocked(), 1);
    EXPECT_EQ(access.GetCollection(), &shared.collection);
    // The constructor already holds the collection, so a second Acquire fails without disturbing
    // the first: the Release that follows still succeeds, and one more after it fails.
    EXPECT_EQ(access.Acquire(), SC_FAIL);
    EXPECT_EQ(access.Release(), SC_SUCCESS);
    EXPECT_EQ(access.GetCollection(), nullptr);
    EXPECT_EQ(access.Release(), SC_FAIL);
}

TEST(BoundaryCollectionAccess, WhileBusyOrdinaryReadersAreRefusedAtOnceAndForcedReadersGetIn)
{
    Shared shared;
    BR_BoundaryCollectionAccess task(&shared.handle, 0);
    ASSERT_EQ(task.IsLocked(), 1);
    {
        // Entering the scope gives up the task's lock and raises the busy count. The collection is
        // thus free, and the count is what turns ordinary readers away.
        CollectionBusyScope busy(task, shared.handle);
        EXPECT_EQ(task.IsLocked(), 0);
        EXPECT_EQ(shared.handle.busy.load(), 1);
        // The refusal must come at once. A reader that waited for the busy spell to end would hang
        // the test, because this thread joins it before leaving the scope.
        EXPECT_EQ(ReadOnAnotherThread(shared.handle, 0), nullptr);
        EXPECT_EQ(ReadOnAnotherThread(shared.handle, 1), &shared.collection);
    }
    // The task has its collection back, forced, and readers are no longer
    // refused: they wait for the task to let go.
    EXPECT_EQ(task.IsLocked(), 1);
    EXPECT_EQ(shared.handle.busy.load(), 0);
    std::atomic<bool> got{false};
    std::thread reader([&] {
        BR_BoundaryCollectionAccess access(&shared.handle, 0);
        got = access.GetCollection() == &shared.collection;
    });
    // Holds however the threads are scheduled: the reader has either not started or is waiting,
    // since the task still has the collection.
    EXPECT_FALSE(got.load());
    // Must come before the join; the reader can't finish until the task lets go.
    EXPECT_EQ(task.Release(), SC_SUCCESS);
    reader.join();
    EXPECT_TRUE(got.load());
}

TEST(BoundaryCollectionAccess, TheEndOfABusySpellWaitsForAForcedReader)
{
    Shared shared;
    // Order of events: 1 means the task is busy, 2 that the forced reader holds the collection, 3
    // that the reader is about to let go.
    std::atomic<int> step{0};
    bool readerDoneFirst = false;
    std::thread task([&] {
        BR_BoundaryCollectionAccess access(&shared.handle, 0);
        {
            CollectionBusyScope busy(access, shared.handle);
            step = 1;
            // Keeps the busy spell open until the reader is inside, so that leaving the scope has
            // to compete with a reader already holding the collection.
            testsupport::WaitFor([&] { return step.load() >= 2; });
        }
        // Reads 3 only if leaving the scope waited for the reader; a step of 2 would mean the task
        // took its collection back too early. The plain bool is read after both joins.
        readerDoneFirst = step.load() == 3 && access.IsLocked() == 1;
    });
    std::thread reader([&] {
        testsupport::WaitFor([&] { return step.load() == 1; });
        BR_BoundaryCollectionAccess access(&shared.handle, 1);
        if (access.GetCollection() == nullptr)
            return;
        step = 2;
        // Gives the task many chances to run on by mistake. Without this pause, step 3 could
        // follow so soon that a scope that did not wait might still pass.
        for (int i = 0; i < 1000; ++i)
            std::this_thread::yield();
        // Set while the access is still held; after release the task could look at the step before
        // it changed.
        step = 3;
    });
    reader.join();
    task.join();
    EXPECT_TRUE(readerDoneFirst);
}

// Readers on several threads while the task changes the collection under
// its own access and busy spells: a reader that holds the collection always
// sees a whole change.
TEST(BoundaryCollectionAccess, ReadersNeverSeeAChangeHalfDone)
{
    Shared shared;
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::vector<std::thread> readers;
    // Two ordinary readers and one forced, so both ways in are tried against the same changes.
    for (std::uint32_t force : {0u, 0u, 1u}) {
        readers.emplace_back([&, force] {
            while (!stop.load()) {
                // A new access on each turn, which releases the collection in between. An ordinary
                // one may come back empty during a busy spell, and such a turn is not counted as a
                // read.
                BR_BoundaryCollectionAccess access(&shared.handle, force);
                if (const BR_BoundaryCollection* c = access.GetCollection()) {
                    // The task keeps the version equal to the group count.
                    if (c->GetVersion() != c->GetHeadlandGroups().size())
                        ++torn;
                    ++reads;
                }
            }
        });
    }
    BR_BoundaryCollectionAccess task(&shared.handle, 0);
    for (int i = 0; i < 200; ++i) {
        // Every other round opens and closes a busy spell. The task has the collection back before
        // it changes anything.
        if (i % 2 == 0) {
            CollectionBusyScope busy(task, shared.handle);
        }
        // Between these two statements the version is one ahead of the group count, which is the
        // half-done state a reader must not see. The task holds its access across both.
        shared.collection.SetVersion(shared.collection.GetVersion() + 1);
        shared.collection.CreateHeadlandGroup();
        // Letting go and acquiring again gives waiting readers a chance to get in between two
        // changes.
        task.Release();
        task.Acquire();
    }
    // Released before the wait below, as readers need the collection to reach the count.
    task.Release();
    // Without enough reads, a torn count of zero would prove nothing.
    ASSERT_TRUE(testsupport::WaitFor([&] { return reads.load() > 50; }));
    stop = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(torn.load(), 0);
}

// ---- Areas ----------------------------------------------------------------------

struct Reference {
    double acres;
    double feet;
};

// The geodesic polygon's area and perimeter on the WGS-84 ellipsoid.
Reference Geodesic(const LonLatRing& ring)
{
    GeographicLib::PolygonArea polygon(GeographicLib::Geodesic::WGS84());
    // The library takes latitude first, while LonLat lists longitude first.
    for (const LonLat& p : ring)
        polygon.AddPoint(p.latitude, p.longitude);
    double perimeter = 0.0;
    double area = 0.0;
    // The first flag keeps counter-clockwise as positive; the second asks for a signed area. A
    // clockwise ring then gives its own area as a negative number instead of the area of the rest
    // of the ellipsoid, and the absolute value below makes both directions comparable.
    polygon.Compute(false, true, perimeter, area);
    // Converts square metres to acres and metres to feet: 200 m by 300 m is 60000 square metres,
    // about 14.83 acres, with a perimeter of 1000 m, about 3281 feet.
    return {std::abs(area) / 4046.8564224, perimeter / 0.3048};
}

// An irregular field of some 30 ha in central Iowa, traced clockwise.
const LonLatRing kIrregularField{
    {-93.64800, 42.02600}, {-93.64120, 42.02620}, {-93.64090, 42.02310}, {-93.64360, 42.02240},
    {-93.64410, 42.02030}, {-93.64780, 42.02010}, {-93.64850, 42.02290},
};

// The outlines run in opposite directions, the rectangle counter-clockwise and the irregular field
// clockwise, so the net area must not depend on the direction of tracing.
TEST(BoundaryAreas, NetAreaAndPerimeterAgreeWithTheGeodesicPolygon)
{
    struct Case {
        const char* what;
        LonLatRing exterior;
    };
    const Case cases[] = {
        {"a 200 m by 300 m rectangle at 45 N", Rectangle(0, 0, 200, 300)},
        {"an irregular field outline", kIrregularField},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Collection field;
        field.Add(kExterior, c.exterior);
        ASSERT_EQ(utils::RebuildActiveList(field.collection), SC_SUCCESS);
        utils::ComputeAreas(field.collection);
        const Reference expected = Geodesic(c.exterior);
        double acres = 0.0;
        double feet = 0.0;
        ASSERT_EQ(field.collection.GetNetArea().GetValueInUnit(&acres, "ac"), SC_SUCCESS);
        ASSERT_EQ(field.collection.GetExteriorPerimeter().GetValueInUnit(&feet, "ft"), SC_SUCCESS);
        // The tolerance is relative, a thousandth of the expected value: about 0.015 acres for the
        // rectangle.
        EXPECT_NEAR(acres, expected.acres, expected.acres * 0.001);
        EXPECT_NEAR(feet, expected.feet, expected.feet * 0.001);
    }
}

TEST(BoundaryAreas, InteriorsAreTakenOffAndHeadlandsAddNothing)
{
    Collection field;
    BR_Boundary* outer = field.Add(kExterior, Rectangle(0, 0, 200, 300));
    BR_Boundary* pond = field.Add(kInterior, Rectangle(50, 50, 100, 100));
    pond->SetName("Pond");
    // Passable and, below, given a parent and the current group, as an exterior headland must be
    // to be valid and active.
    BR_Boundary* strip = field.Add(kExteriorHeadland, Rectangle(20, 20, 180, 280), true);
    BR_HeadlandGroup* group = field.collection.CreateHeadlandGroup();
    group->SetMode(2);
    field.collection.SetCurrentHeadlandGroup(group);
    strip->SetParent(outer);
    strip->SetHeadlandGroup(group);
    ASSERT_EQ(utils::RebuildActiveList(field.collection), SC_SUCCESS);
    // Makes sure the headland really is in the active list, so that the area below shows it adds
    // nothing, and not merely that it was left out.
    ASSERT_EQ(field.collection.GetBoundaries().size(), 3u);
    utils::ComputeAreas(field.collection);
    utils::RebuildBoundingRectangle(field.collection);

    // About 60000 - 2500 = 57500 square metres, or 14.2 acres. Counting the strip of 160 m by 260
    // m would shift this by some 10 acres.
    const double expected =
        Geodesic(Rectangle(0, 0, 200, 300)).acres - Geodesic(Rectangle(50, 50, 100, 100)).acres;
    double acres = 0.0;
    ASSERT_EQ(field.collection.GetNetArea().GetValueInUnit(&acres, "ac"), SC_SUCCESS);
    EXPECT_NEAR(acres, expected, expected * 0.001);
    double feet = 0.0;
    ASSERT_EQ(field.collection.GetExteriorPerimeter().GetValueInUnit(&feet, "ft"), SC_SUCCESS);
    // The outer ring alone: 2 * (200 + 300) = 1000 m. The pond's own 200 m are not part of it.
    EXPECT_NEAR(feet, 1000.0 / 0.3048, 1000.0 / 0.3048 * 0.001);
    // Counter-clockwise rings.
    EXPECT_TRUE(outer->HasPositiveArea());

    double v = 0.0;
    const BR_MinimumBoundingRectangle& r = field.collection.GetBoundingRectangle();
    ASSERT_TRUE(r.GetSouthWest().GetLongitude(v));
    EXPECT_DOUBLE_EQ(v, At({0, 0}).longitude);
    ASSERT_TRUE(r.GetNorthEast().GetLatitude(v));
    EXPECT_DOUBLE_EQ(v, At({0, 300}).latitude);
}

TEST(BoundaryAreas, WhatIsLargeEnoughToKeep)
{
    struct Case {
        const char* what;
        LonLatRing ring;
        bool large;
        bool positive;
    };
    // Size and direction are judged apart: the clockwise square is large without being positive,
    // and the tiny triangle is positive without being large. That triangle covers 0.2 * 0.2 / 2 =
    // 0.02 square metres, so the limit lies somewhere between that and one square metre.
    const Case cases[] = {
        {"a square metre", Rectangle(0, 0, 1, 1), true, true},
        {"clockwise", {At({0, 0}), At({0, 1}), At({1, 1}), At({1, 0})}, true, false},
        {"a triangle of 0.2 square feet", {At({0, 0}), At({0.2, 0}), At({0, 0.2})}, false, true},
        {"two points", {At({0, 0}), At({10, 0})}, false, false},
        {"no point", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Collection field;
        BR_Boundary* b = field.Add(kExterior, c.ring);
        EXPECT_EQ(b->IsLargeEnough(), c.large);
        EXPECT_EQ(b->HasPositiveArea(), c.positive);
        // Being empty means having no points at all: the two-point ring has no area, yet is not
        // empty.
        EXPECT_EQ(b->IsEmpty(), c.ring.empty());
    }
}

// The merge needs both a parent too small to keep and a headland large enough to replace it. No
// group or active list is set up here; the parent link is enough.
TEST(BoundaryMerge, AHeadlandBecomesThePolygonOfAParentTooSmallToKeep)
{
    struct Case {
        const char* what;
        LonLatRing parent;
        LonLatRing headland;
        bool merged;
    };
    const LonLatRing tiny{At({0, 0}), At({0.2, 0}), At({0, 0.2})};
    const LonLatRing strip = Rectangle(20, 20, 180, 280);
    const Case cases[] = {
        {"an exterior of a tiny triangle", tiny, strip, true},
        {"an exterior with no points", {}, strip, true},
        {"an exterior large enough", Rectangle(0, 0, 200, 300), strip, false},
        {"a headland too small itself", tiny, tiny, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Collection field;
        BR_Boundary* outer = field.Add(kExterior, c.parent);
        // A doubled point of the recording is not copied.
        LonLatRing headland = c.headland;
        // Doubles the second vertex, so A B C D becomes A B B C D and a merged parent must come
        // out with four points, not five. Passing an element of the same vector is allowed; insert
        // handles a value that moves.
        headland.insert(headland.begin() + 1, headland[1]);
        BR_Boundary* inner = field.Add(kExteriorHeadland, headland, true);
        inner->SetParent(outer);
        // Signal values that differ from the parent's, to show whether they travel with the
        // polygon.
        inner->SetSignalType(4);
        inner->SetSignalCodeFlag(true);
        const std::uint32_t pointsBefore = outer->GetPolygonPart()->GetPointCount();

        utils::MergeHeadlandsIntoEmptyParents(field.collection);

        if (c.merged) {
            // The parent's old polygon is replaced, not joined by a second part.
            ASSERT_EQ(outer->GetShape()->GetPartCount(), 1u);
            const auto vertices = outer->GetPolygonPart()->GetVertices();
            ASSERT_EQ(vertices.size(), c.headland.size());
            for (std::size_t i = 0; i < vertices.size(); ++i) {
                // Compared exactly, since the vertices are copied without any conversion; x is the
                // longitude and y the latitude.
                EXPECT_EQ(vertices[i].x, c.headland[i].longitude);
                EXPECT_EQ(vertices[i].y, c.headland[i].latitude);
            }
            EXPECT_EQ(outer->GetSignalType(), 4);
            EXPECT_TRUE(outer->GetSignalCodeFlag());
            EXPECT_TRUE(outer->IsValid());
            EXPECT_TRUE(outer->IsLargeEnough());
        } else {
            // A refused merge must leave the parent as it was, in its points as well as its signal
            // type.
            EXPECT_EQ(outer->GetPolygonPart()->GetPointCount(), pointsBefore);
            EXPECT_EQ(outer->GetSignalType(), BR_Boundary::SIGNAL_TYPE_NONE);
        }
        // The headland keeps its own polygon.
        EXPECT_EQ(inner->GetPolygonPart()->GetPointCount(), headland.size());
    }
}

}  // namespace
