#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "BoundaryRecording/BR_Boundary.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BR_BoundaryCollectionUtils.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "TrackAndError/ExtentPathCreator.hpp"

namespace fieldtest {

// Field coordinates: metres east and north of a corner near 45 N 93 W.
struct Metres {
    double east = 0.0;
    double north = 0.0;
};
using Ring = std::vector<Metres>;

constexpr double kOriginLatitude = 45.0;
constexpr double kOriginLongitude = -93.0;
// Any fixed scale will do: every test measures in degrees or through its
// own reference.
constexpr double kMetresPerDegreeLatitude = 111132.0;
constexpr double kMetresPerDegreeLongitude = 78847.0;

inline double Longitude(const Metres& m) { return kOriginLongitude + m.east / kMetresPerDegreeLongitude; }
inline double Latitude(const Metres& m) { return kOriginLatitude + m.north / kMetresPerDegreeLatitude; }

inline GPSPosition At(const Metres& m)
{
    GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
    p.SetLatitude(Latitude(m));
    p.SetLongitude(Longitude(m));
    return p;
}

inline GPSPosition AtHeading(const Metres& m, float heading)
{
    GPSPosition p = At(m);
    p.SetHeading(heading);
    return p;
}

// A field's boundaries built as the boundary recording would hand them over:
// one polygon part in longitude and latitude per boundary.
class TestField {
public:
    // A boundary of the test's own list, outside any collection.
    BR_Boundary* Add(std::uint8_t type, bool passable, const Ring& ring)
    {
        m_shapes.push_back(std::make_unique<SpatialShape>(std::uint32_t(m_shapes.size()), &m_projection));
        SpatialPart* part = nullptr;
        m_shapes.back()->AddPart(part);
        m_boundaries.push_back(std::make_unique<BR_Boundary>(m_shapes.back().get()));
        m_list.push_back(m_boundaries.back().get());
        Build(*m_list.back(), type, passable, ring);
        return m_list.back();
    }
    // A boundary without a shape, as a damaged recording may give.
    BR_Boundary* AddWithoutPart(std::uint8_t type)
    {
        m_boundaries.push_back(std::make_unique<BR_Boundary>(nullptr));
        m_boundaries.back()->SetBoundaryType(type);
        m_list.push_back(m_boundaries.back().get());
        return m_list.back();
    }
    void AddNull() { m_list.push_back(nullptr); }

    // A boundary of a real collection, whose layer is made in this field's
    // projection when it has none yet.
    BR_Boundary* AddTo(BR_BoundaryCollection& collection, std::uint8_t type, bool passable, const Ring& ring)
    {
        if (collection.GetLayer() == nullptr)
            collection.CreateLayer(&m_projection);
        BR_Boundary* boundary = collection.CreateBoundaryOfType(type);
        if (boundary != nullptr)
            Build(*boundary, type, passable, ring);
        return boundary;
    }

    // What the recording task does before it publishes a change.
    static void Report(BR_BoundaryCollection& collection)
    {
        BR_BoundaryCollectionUtils::RebuildActiveList(collection);
        BR_BoundaryCollectionUtils::RebuildBoundingRectangle(collection);
        BR_BoundaryCollectionUtils::ComputeAreas(collection);
        collection.SetVersion(collection.GetVersion() + 1);
    }

    const std::vector<BR_Boundary*>& List() const { return m_list; }
    // The bounding rectangle of every boundary.
    BR_MinimumBoundingRectangle Rectangle(const Metres& southWest, const Metres& northEast) const
    {
        BR_MinimumBoundingRectangle r;
        r.IncludePoint(Longitude(southWest), Latitude(southWest));
        r.IncludePoint(Longitude(northEast), Latitude(northEast));
        return r;
    }

private:
    // The ring's points, the search grid and the area's sign, as a finished
    // recording leaves them.
    static void Build(BR_Boundary& boundary, std::uint8_t type, bool passable, const Ring& ring)
    {
        boundary.SetBoundaryType(type);
        boundary.SetPassable(passable);
        IPolygonPart* part = boundary.GetPolygonPart();
        for (const Metres& m : ring) {
            IPoint* point = nullptr;
            part->AddPoint(point);
            point->SetXY(Longitude(m), Latitude(m));
        }
        if (ring.size() >= 3) {
            boundary.Finalize();
            BaseNumber area;
            BaseNumber perimeter;
            boundary.GetMeasures(area, perimeter);
        }
    }

private:
    GeographicProjection m_projection;
    std::vector<std::unique_ptr<SpatialShape>> m_shapes;
    std::vector<std::unique_ptr<BR_Boundary>> m_boundaries;
    std::vector<BR_Boundary*> m_list;
};

// An L-shaped field, 200 m by 200 m with the north-east quarter cut out, a
// 20 m headland strip along its edge, a passable waterway and an impassable
// pond inside its own headland.
struct LField {
    Ring exterior{{0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 200}, {0, 200}};
    Ring exteriorHeadland{{20, 20}, {180, 20}, {180, 80}, {80, 80}, {80, 180}, {20, 180}};
    Ring passable{{40, 100}, {60, 100}, {60, 140}, {40, 140}};
    Ring pond{{120, 40}, {150, 40}, {150, 60}, {120, 60}};
    Ring pondHeadland{{110, 30}, {160, 30}, {160, 70}, {110, 70}};

    void AddTo(TestField& field) const
    {
        field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, exterior);
        field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND, false, exteriorHeadland);
        field.Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR, true, passable);
        field.Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR, false, pond);
        field.Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND, false, pondHeadland);
    }
};

// A 200 m square field, 100 m each side of the line north through the
// origin and from 50 m south of it to 150 m north, with a 20 m headland strip
// along its edge; and the machine and implement that work it.
struct SquareField {
    Ring exterior{{-100, -50}, {100, -50}, {100, 150}, {-100, 150}};
    Ring headland{{-80, -30}, {80, -30}, {80, 130}, {-80, 130}};

    // The exterior and its headland in the collection's current headland
    // group, reported as the recording task reports a change.
    void AddTo(TestField& field, BR_BoundaryCollection& collection) const
    {
        BR_Boundary* outer = field.AddTo(collection, BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, exterior);
        BR_Boundary* strip = field.AddTo(collection, BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND, true, headland);
        BR_HeadlandGroup* group = collection.CreateHeadlandGroup();
        group->SetMode(BR_HeadlandGroup::MODE_DRIVEN_EXTERIOR_HEADLAND);
        collection.SetCurrentHeadlandGroup(group);
        strip->SetParent(outer);
        strip->SetHeadlandGroup(group);
        TestField::Report(collection);
    }

    static MachineDimensions Machine()
    {
        MachineDimensions machine;
        machine.inlineReceiverOffset = 1000.0;
        machine.inlineConnectionPointOffset = 2000.0;
        return machine;
    }

    static ImplementDimensions Implement()
    {
        ImplementDimensions implement;
        implement.inlineFrontOffset = 500.0;
        implement.length = 5000.0;
        implement.inlineControlPointOffset = 3000.0;
        implement.workingWidth = 6000.0;
        implement.physicalWidth = 6000.0;
        return implement;
    }
};

} // namespace fieldtest
