/*
 * Gives typed access to one circle track record: each accessor passes a pointer to a member of
 * CircleTrackSpatialData to an inherited helper, so the values stay in the record and the item
 * adds no fields of its own. The text, flag and centre setters return nothing, while the number
 * and defined-type setters return the bool of their helper. Geometry, extent and moniker come from
 * FilelessSpatialItem, which answers with fixed empty results.
 */
#pragma once

#include <string>

#include "SpatialCatalog/CircleTrackSpatialData.hpp"
#include "SpatialCatalog/FilelessSpatialItem.hpp"

// A circle track (centre pivot) of the catalog.
class CircleTrackSpatialItem : public FilelessSpatialItem {
public:
    using FilelessSpatialItem::FilelessSpatialItem;

    std::string GetName() const { return Read(&CircleTrackSpatialData::name); }
    void SetName(const std::string& name) { Write(&CircleTrackSpatialData::name, name); }
    std::uint8_t GetActive() const { return Read(&CircleTrackSpatialData::active); }
    void SetActive(std::uint8_t active) { Write(&CircleTrackSpatialData::active, active); }
    double GetCenterLatitude() const { return Read(&CircleTrackSpatialData::centerLatitude); }
    void SetCenterLatitude(double value) { Write(&CircleTrackSpatialData::centerLatitude, value); }
    double GetCenterLongitude() const { return Read(&CircleTrackSpatialData::centerLongitude); }
    void SetCenterLongitude(double value) { Write(&CircleTrackSpatialData::centerLongitude, value); }
    VariableNumber GetRadiusOffset() const { return Read(&CircleTrackSpatialData::radiusOffset); }
    bool SetRadiusOffset(const VariableNumber& value)
    {
        // The radius offset and the radial shift go through WriteFromValue, the heading and the
        // save method through WriteWhenValid. The returned bool is the caller's one sign of how
        // the call went.
        return WriteFromValue(&CircleTrackSpatialData::radiusOffset, value);
    }
    VariableNumber GetRadialHeading() const { return Read(&CircleTrackSpatialData::radialHeading); }
    bool SetRadialHeading(const VariableNumber& value)
    {
        return WriteWhenValid(&CircleTrackSpatialData::radialHeading, value);
    }
    bool SetRadialShift(const VariableNumber& value)
    {
        return WriteFromValue(&CircleTrackSpatialData::radialShift, value);
    }
    DefinedTypeValue GetCircleSaveMethod() const { return Read(&CircleTrackSpatialData::saveMethod); }
    bool SetCircleSaveMethod(const DefinedTypeValue& value)
    {
        return WriteWhenValid(&CircleTrackSpatialData::saveMethod, value);
    }
};
