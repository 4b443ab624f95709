// Section control's copy of the field's boundaries, the grid's start point at
// their centre, and the decision for one section.
#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "BoomSectionControl/BndSpatialInterface.hpp"
#include "BoundaryRecording/BR_Boundary.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "BscTestSupport.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LineSegment.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"

namespace {

using bsctest::SweptRectangle;

// Field coordinates: metres east and north of the field's south-west corner
// near 45 N 93 W, at a fixed scale.
struct Metres {
    double east;
    double north;
};
using Ring = std::vector<Metres>;
// Boundary points and expected positions are both converted with these two constants, so they
// agree exactly. Grid distances still come from the projection's own factors, which is why the
// tests compare them with GetLongitudeFactor() and not with a fixed number of inches per metre.
constexpr double kMetresPerDegreeLatitude = 111132.0;
constexpr double kMetresPerDegreeLongitude = 78847.0;
// Example: the east edge, 200 m, is -93 + 200 / 78847 = -92.99746 degrees.
double Longitude(const Metres& m) { return -93.0 + m.east / kMetresPerDegreeLongitude; }
double Latitude(const Metres& m) { return 45.0 + m.north / kMetresPerDegreeLatitude; }

const BDC_ERID kField = BDC_ERID::FromWords(0xCAFE0001, 2, 3, 4);
// Four corners, counter-clockwise, without repeating the first one at the end. The centre of this
// rectangle is (100, 50).
const Ring kExterior{{0, 0}, {200, 0}, {200, 100}, {0, 100}};
// A 20 m square around the same centre (100, 50), so a line through the middle of the field runs
// over it.
const Ring kInterior{{90, 40}, {110, 40}, {110, 60}, {90, 60}};
// In inches: 26368 cells of 12 inches, 26368 * 12 = 316416, the same in x and y.
constexpr double kCentre = 316416.0;  // the boundaries' centre in the grid

// A field's boundaries in a collection of the boundary recording, the grid's
// start point and section control's copy of the boundaries.
class TestField {
public:
    // The start point is made at (0, 0), the value it keeps until FindStartPointFromBoundaries
    // succeeds. The point belongs to the library, so the destructor hands it back there and does
    // not delete it directly.
    TestField()
    {
        m_collection->CreateLayer(m_geographic.get());
        SpatialLibraryManager::GetInstance()->CreatePoint(0.0, 0.0, &m_local, m_start);
    }
    ~TestField() { SpatialLibraryManager::GetInstance()->DeletePoint(m_start); }

    // Adds one ring to the active list and brings the collection's rectangle and version up to
    // date, as section control reads them. The ring is taken unchecked, so a case can pass one
    // with too few points to enclose an area.
    BR_Boundary* Add(std::uint8_t type, const Ring& ring)
    {
        BR_Boundary* boundary = m_collection->CreateBoundaryOfType(type);
        for (const Metres& m : ring) {
            IPoint* point = nullptr;
            // AddPoint sets the pointer through its argument; the coordinates are then written
            // into the point that the polygon holds.
            boundary->GetPolygonPart()->AddPoint(point);
            point->SetXY(Longitude(m), Latitude(m));
            // The rectangle is a member and grows over all calls of Add, so it encloses every ring
            // of the field and not just the latest.
            m_rectangle.IncludePoint(Longitude(m), Latitude(m));
        }
        boundary->Finalize();
        m_collection->GetActiveList().push_back(boundary);
        m_collection->SetBoundingRectangle(m_rectangle);
        // Each ring raises the version by one, which gives the copy's version something to be
        // compared with: two rings raise it by two.
        m_collection->SetVersion(m_collection->GetVersion() + 1);
        return boundary;
    }
    void AddField()
    {
        Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, kExterior);
        Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR, kInterior);
    }
    // The start point has to be found first: that call also sets the reference latitude of
    // m_local, which the loading then uses. The assertions leave only this function, so a caller
    // goes on unless it checks for a fatal failure.
    void Load()
    {
        double latitude = 0.0;
        ASSERT_EQ(m_interface.FindStartPointFromBoundaries(&m_holder, kField, m_start, &m_local, latitude), SC_SUCCESS);
        ASSERT_EQ(m_interface.InitializeAndLoadBoundaries(&m_holder, kField, &m_local), SC_SUCCESS);
    }
    // A field position in grid inches.
    BscPoint Grid(const Metres& m) const
    {
        double x = 0.0;
        double y = 0.0;
        m_local.FromGeographic(Longitude(m), Latitude(m), x, y);
        // The projection gives absolute inches, and the grid counts from its start point, hence
        // the subtraction. The result is a grid position only once the start point has been found;
        // before that m_start is (0, 0) and the reference latitude is not the field's.
        return BscPoint(x - m_start->GetX(), y - m_start->GetY());
    }

    // Declared before the collection so that it is destroyed after it: the collection's layer was
    // created with a plain pointer to this projection.
    std::unique_ptr<GeographicProjection> m_geographic = std::make_unique<GeographicProjection>();
    std::unique_ptr<BR_BoundaryCollection> m_collection = std::make_unique<BR_BoundaryCollection>();
    // Gets the collection as a plain pointer, so whoever destroys the collection early must clear
    // the handle first.
    BoundaryCollectionHandle m_holder{m_collection.get()};
    BR_MinimumBoundingRectangle m_rectangle;
    LocalProjection m_local{0.0, "in"};
    IPoint* m_start = nullptr;
    BndSpatialInterface m_interface;
};

// GoogleTest builds a new fixture for each test, so each starts with an empty collection, a start
// point at (0, 0) and nothing copied.
class FieldBoundaries : public ::testing::Test, public TestField {
protected:
    // The history is shared by the whole program; emptying it keeps a text search from finding a
    // line that an earlier test logged.
    void SetUp() override { BSC_DebugHistory().ResetAndStart(); }
};

TEST_F(FieldBoundaries, TheStartPointPutsTheCentreInTheMiddleOfTheGrid)
{
    AddField();
    double latitude = 0.0;
    ASSERT_EQ(m_interface.FindStartPointFromBoundaries(&m_holder, kField, m_start, &m_local, latitude), SC_SUCCESS);
    // Half of 200 by 100 m. The interior shares this centre and lies within the exterior, so it
    // does not shift the rectangle's middle.
    const Metres centre{100, 50};
    EXPECT_DOUBLE_EQ(latitude, Latitude(centre));
    EXPECT_DOUBLE_EQ(m_local.GetReferenceLatitude(), Latitude(centre));
    const BscPoint c = Grid(centre);
    EXPECT_NEAR(c.x, kCentre, 1e-6);
    EXPECT_NEAR(c.y, kCentre, 1e-6);
    // The centre's cell, from where it lies within the micro-inch above. The
    // program computes with rounding toward zero, but an optimised build
    // folds this test's own degrees of the centre with rounding to nearest,
    // which can put it a unit in the last place (6e-8 in) short of the
    // cell's edge; a bare truncation would name the cell before.
    EXPECT_EQ(std::floor((c.x + 1e-6) / BSC_CELL_SIZE), 26368.0);
    EXPECT_EQ(std::floor((c.y + 1e-6) / BSC_CELL_SIZE), 26368.0);
    // The field's corners are where its size says, in inches.
    EXPECT_NEAR(Grid({200, 0}).x - Grid({0, 0}).x, 200.0 / kMetresPerDegreeLongitude * m_local.GetLongitudeFactor(),
                1e-6);
}

TEST_F(FieldBoundaries, NoStartPointWithoutBoundariesOrCollection)
{
    // A value no field here has, so the check below shows that a failed search leaves the caller's
    // latitude alone.
    double latitude = 7.0;
    EXPECT_EQ(m_interface.FindStartPointFromBoundaries(&m_holder, kField, m_start, &m_local, latitude), SC_FAIL);
    // The first call had a collection with no boundaries in it; this handle has no collection at
    // all. Both must fail in the same way.
    BoundaryCollectionHandle none;
    EXPECT_EQ(m_interface.FindStartPointFromBoundaries(&none, kField, m_start, &m_local, latitude), SC_FAIL);
    EXPECT_EQ(latitude, 7.0);
    EXPECT_EQ(m_start->GetX(), 0.0);
}

TEST_F(FieldBoundaries, WhatIsCopied)
{
    struct Case {
        const char* name;
        std::function<void(TestField&)> build;
        StatusCode status;
        // The kinds expected in the copy, in the order the boundaries were added. They are checked
        // for failing cases too.
        std::vector<std::uint32_t> kinds;
    } cases[] = {
        {"exterior and interior", [](TestField& f) { f.AddField(); }, SC_SUCCESS,
         {BscBoundary::KIND_EXTERIOR, BscBoundary::KIND_INTERIOR}},
        {"only headlands",
         [](TestField& f) {
             f.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND, kExterior);
             f.Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND, kInterior);
         },
         SC_FAIL, {}},
        {"two exteriors, the second invalid",
         [](TestField& f) {
             f.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, kExterior);
             // Two points enclose no area. The load reports failure, yet both exteriors are in the
             // copy, so the status alone does not tell whether the list is empty.
             f.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, Ring{{300, 0}, {400, 0}});
         },
         SC_FAIL, {BscBoundary::KIND_EXTERIOR, BscBoundary::KIND_EXTERIOR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own field; the fixture's collection would carry the rings and the
        // version of one case into the next.
        TestField f;
        c.build(f);
        EXPECT_EQ(f.m_interface.InitializeAndLoadBoundaries(&f.m_holder, kField, &f.m_local), c.status);
        std::vector<std::uint32_t> kinds;
        for (const auto& b : f.m_interface.GetBoundaries()) {
            kinds.push_back(b->GetKind());
            EXPECT_EQ(b->GetFieldId(), kField);
        }
        EXPECT_EQ(kinds, c.kinds);
        // The version is taken over even when the load fails, as two of the three cases show.
        EXPECT_EQ(f.m_interface.GetVersion(), f.m_collection->GetVersion());
    }
    EXPECT_NE(bsctest::History().find("BndSpatialInterface::InitializeAndLoadBoundaries - FIELD ERID 1 - 0xCAFE0001"),
              std::string::npos);
}

TEST_F(FieldBoundaries, ABusyCollectionIsNotCopied)
{
    AddField();
    // The field and its boundaries are all there, so the busy mark alone makes the load fail. It
    // is reported like a missing collection, and nothing is copied.
    m_holder.busy = 1;
    EXPECT_EQ(m_interface.InitializeAndLoadBoundaries(&m_holder, kField, &m_local), SC_FAIL);
    EXPECT_TRUE(m_interface.GetBoundaries().empty());
    EXPECT_NE(bsctest::History().find("ERROR - could not find collection for field"), std::string::npos);
}

// Starts each test with the exterior and the interior loaded and an empty bitmap.
class SectionDecision : public FieldBoundaries {
protected:
    void SetUp() override
    {
        FieldBoundaries::SetUp();
        AddField();
        // Must follow AddField, as there is no start point without boundaries. If an assertion in
        // Load fails, GoogleTest does not run the test's body.
        Load();
    }
    // A section whose look-ahead line runs between two field positions, as
    // wide as the line is long unless said otherwise.
    BscSection Line(const BscPoint& left, const BscPoint& right, double width = -1.0) const
    {
        BscSection s;
        s.lookAheadLeft = left;
        s.lookAheadRight = right;
        // A negative width means "not given". Zero is a real width and is kept, which the case
        // with width 0 relies on.
        s.width = width >= 0.0 ? width : std::hypot(right.x - left.x, right.y - left.y);
        return s;
    }
    std::uint8_t Decide(const BscSection& s, std::uint32_t exterior, std::uint32_t interior, std::uint32_t coverage,
                        const BscBoundaryList& boundaries)
    {
        std::uint8_t result = 0;
        const bool apply = m_bitmap.DecideSection(s, boundaries, &m_local, m_start, exterior, interior, coverage, result);
        // The returned flag and the result byte tell the same thing twice; they are compared on
        // each call, so all the cases check that they agree.
        EXPECT_EQ(apply, result == BSC_DECISION_APPLY);
        return result;
    }

    BSCBitMap m_bitmap;
};

TEST_F(SectionDecision, Cases)
{
    // With an empty list no boundary can be crossed, whatever the thresholds are.
    const BscBoundaryList none;
    const BscBoundaryList& field = m_interface.GetBoundaries();
    // The east edge, and a line that reaches just over half its width past it.
    const double east = Grid({200, 50}).x;
    const double y = Grid({200, 50}).y;
    // 600.1 of 1200 inches lie outside, 50.008 percent: enough for a threshold of 50 and too
    // little for 51. The 0.1 inch keeps rounding from deciding the case.
    const BscSection halfOutside = Line({east - 599.9, y}, {east + 600.1, y}, 1200.0);
    // Ten cells in the field, clear of the interior.
    const double row = kCentre + 1000.0 + 6.0;
    // From x = 314422 to 314530, which is cell 26201 to cell 26210 at 12 inches each. Both ends
    // lie 10 inches into their cells, so a small rounding error does not change the count of ten.
    const BscSection tenCells = Line({kCentre - 2000.0 + 6.0, row}, {kCentre - 2000.0 + 6.0 + 108.0, row});
    const auto markOneOfTen = [](BSCBitMap& b) {
        // A square of one cell's size, 12 by 12 inches, across the line: one covered cell of ten
        // is 10 percent.
        b.MarkSectionCoverage(SweptRectangle(kCentre - 2000.0 + 36.0, kCentre + 1000.0, kCentre - 2000.0 + 48.0,
                                             kCentre + 1012.0));
    };
    const auto markAllTen = [](BSCBitMap& b) {
        // 120 inches long, reaching 6 inches past the line at either end.
        b.MarkSectionCoverage(SweptRectangle(kCentre - 2000.0, kCentre + 1000.0, kCentre - 2000.0 + 120.0,
                                             kCentre + 1012.0));
    };
    const BscSection overInterior = Line(Grid({95, 50}), Grid({105, 50}));
    // The interior ends at 110 m, so 10 of the line's 19.9 m are over it, 50.25 percent: just
    // above the threshold of 50.
    const BscSection halfOverInterior = Line(Grid({100.0, 48}), Grid({119.9, 48}));

    struct Case {
        const char* name;
        BscSection section;
        std::uint32_t exterior;
        std::uint32_t interior;
        std::uint32_t coverage;
        bool withBoundaries;
        // Marks the ground before the decision; an empty function leaves the bitmap clear.
        std::function<void(BSCBitMap&)> covered;
        std::uint8_t expected;
    } cases[] = {
        {"no boundaries, nothing covered", tenCells, 50, 50, 50, false, {}, BSC_DECISION_APPLY},
        {"no boundaries, covered", tenCells, 50, 50, 50, false, markAllTen, BSC_DECISION_COVERED},
        {"no boundaries, a line outside the field applies", halfOutside, 50, 50, 50, false, {}, BSC_DECISION_APPLY},
        {"a line wholly inside", tenCells, 50, 50, 50, true, {}, BSC_DECISION_APPLY},
        {"a line half outside, threshold 50", halfOutside, 50, 50, 50, true, {}, BSC_DECISION_OUTSIDE_FIELD},
        {"a line half outside, threshold 51", halfOutside, 51, 50, 50, true, {}, BSC_DECISION_APPLY},
        {"a line half outside, threshold 120", halfOutside, 120, 50, 50, true, {}, BSC_DECISION_APPLY},
        {"a line half outside, threshold 200 acts as 120", halfOutside, 200, 50, 50, true, {}, BSC_DECISION_APPLY},
        {"a line half outside, width 0", Line(halfOutside.lookAheadLeft, halfOutside.lookAheadRight, 0.0), 0, 0, 50,
         true, {}, BSC_DECISION_APPLY},
        {"a line wholly outside", Line(Grid({210, 50}), Grid({220, 50})), 50, 50, 50, true, {},
         BSC_DECISION_OUTSIDE_FIELD},
        {"coverage 0, one cell of ten covered", tenCells, 50, 50, 0, true, markOneOfTen, BSC_DECISION_COVERED},
        {"coverage 0, nothing covered", tenCells, 50, 50, 0, true, {}, BSC_DECISION_APPLY},
        {"coverage 100, one cell of ten covered", tenCells, 50, 50, 100, true, markOneOfTen, BSC_DECISION_APPLY},
        {"coverage 100, all covered", tenCells, 50, 50, 100, true, markAllTen, BSC_DECISION_COVERED},
        {"coverage 200 acts as 120: all covered", tenCells, 50, 50, 200, true, markAllTen, BSC_DECISION_COVERED},
        {"coverage 200 acts as 120: one uncovered", tenCells, 50, 50, 200, true, markOneOfTen, BSC_DECISION_APPLY},
        {"beyond the grid", Line({640000.0, 1000.0}, {640120.0, 1000.0}), 50, 50, 50, false, {},
         BSC_DECISION_COVERED},
        {"over the interior", overInterior, 50, 50, 50, true, {}, BSC_DECISION_INSIDE_INTERIOR},
        {"half over the interior, threshold 50", halfOverInterior, 50, 50, 50, true, {},
         BSC_DECISION_INSIDE_INTERIOR},
        {"half over the interior, threshold 200", halfOverInterior, 50, 200, 50, true, {}, BSC_DECISION_APPLY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bitmap is the fixture's and outlives a case, so marks left by one would count as
        // coverage in the next.
        m_bitmap.ClearBitMap();
        if (c.covered)
            c.covered(m_bitmap);
        EXPECT_EQ(Decide(c.section, c.exterior, c.interior, c.coverage, c.withBoundaries ? field : none),
                  c.expected);
    }
}

TEST_F(SectionDecision, TheFarEndOfALineHalfOutsideMovesOntoTheBoundary)
{
    SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
    const BscPoint edge = Grid({200, 50});
    IPoint* first = nullptr;
    IPoint* second = nullptr;
    // The library works in absolute inches, so the start point is added back to the grid
    // positions.
    library->CreatePoint(edge.x - 599.9 + m_start->GetX(), edge.y + m_start->GetY(), &m_local, first);
    library->CreatePoint(edge.x + 600.1 + m_start->GetX(), edge.y + m_start->GetY(), &m_local, second);
    LineSegment line(first, second);
    // The segment refers to the two points, and clipping moves them in place; that is why the
    // checks below read first and second.
    EXPECT_TRUE(m_bitmap.ClipToBoundaries(line, BscBoundary::KIND_EXTERIOR, m_interface.GetBoundaries()));
    EXPECT_NEAR(first->GetX() - m_start->GetX(), edge.x - 599.9, 1e-6);
    EXPECT_NEAR(second->GetX() - m_start->GetX(), edge.x, 1e-6);
    EXPECT_NEAR(second->GetY() - m_start->GetY(), edge.y, 1e-6);
    // 599.9 inches are left of the width of 1200, so (1200 - 599.9) / 1200 = 50.008 percent was
    // outside. The share is measured against the width given, not against the line's former
    // length.
    EXPECT_TRUE(BSCBitMap::IsOutsideShareReached(line, 1200.0, 50));
    EXPECT_FALSE(BSCBitMap::IsOutsideShareReached(line, 1200.0, 51));
    // An obstacle's crossing moves the end inside it.
    EXPECT_FALSE(m_bitmap.ClipToBoundaries(line, BscBoundary::KIND_INTERIOR, m_interface.GetBoundaries()));
    // The points came from the library and go back to it here. The segment still refers to them,
    // so it must not be used from here on.
    library->DeletePoint(first);
    library->DeletePoint(second);
}

// The boundary recording task may replace its collection at any time: what
// section control copied must not refer to the old one.
TEST_F(SectionDecision, DecidingAfterTheCollectionWasReplaced)
{
    // The handle is cleared before the collection goes, and the collection before the projection
    // its layer was created with. Grid still works afterwards, as it needs only m_local and
    // m_start.
    m_holder.collection = nullptr;
    m_collection.reset();
    m_geographic.reset();
    const double east = Grid({200, 50}).x;
    const double y = Grid({200, 50}).y;
    EXPECT_EQ(Decide(Line({east - 599.9, y}, {east + 600.1, y}, 1200.0), 50, 50, 50, m_interface.GetBoundaries()),
              BSC_DECISION_OUTSIDE_FIELD);
    // The same line as in the table above, with the same result: one decision for each kind of
    // boundary, made from the copy alone.
    EXPECT_EQ(Decide(Line(Grid({95, 50}), Grid({105, 50})), 50, 50, 50, m_interface.GetBoundaries()),
              BSC_DECISION_INSIDE_INTERIOR);
}

} // namespace
