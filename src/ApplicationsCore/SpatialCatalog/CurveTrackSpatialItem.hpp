/*
 * Gives typed access to a curve track record, with a getter and a setter for each of the two
 * shifts and the two reference coordinates. All four setters take the same route through
 * WriteFromValue and return its result, and the item stores nothing itself. The layer file
 * behaviour is inherited unchanged from RemovableMediaSpatialItem.
 */
#pragma once

#include "SpatialCatalog/CurveTrackSpatialData.hpp"
#include "SpatialCatalog/RemovableMediaSpatialItem.hpp"

// A recorded curved track: the line is its shape file, its coordinates
// relative to the reference point.
class CurveTrackSpatialItem : public RemovableMediaSpatialItem {
public:
    using RemovableMediaSpatialItem::RemovableMediaSpatialItem;

    VariableNumber GetEastShiftComponent() const { return Read(&CurveTrackSpatialData::eastShift); }
    bool SetEastShiftComponent(const VariableNumber& value)
    {
        // A member pointer selects the field, so the record behind this item must really be a
        // CurveTrackSpatialData.
        return WriteFromValue(&CurveTrackSpatialData::eastShift, value);
    }
    VariableNumber GetNorthShiftComponent() const { return Read(&CurveTrackSpatialData::northShift); }
    bool SetNorthShiftComponent(const VariableNumber& value)
    {
        return WriteFromValue(&CurveTrackSpatialData::northShift, value);
    }
    VariableNumber GetReferenceLatitude() const { return Read(&CurveTrackSpatialData::referenceLatitude); }
    bool SetReferenceLatitude(const VariableNumber& value)
    {
        return WriteFromValue(&CurveTrackSpatialData::referenceLatitude, value);
    }
    VariableNumber GetReferenceLongitude() const { return Read(&CurveTrackSpatialData::referenceLongitude); }
    bool SetReferenceLongitude(const VariableNumber& value)
    {
        return WriteFromValue(&CurveTrackSpatialData::referenceLongitude, value);
    }
};
