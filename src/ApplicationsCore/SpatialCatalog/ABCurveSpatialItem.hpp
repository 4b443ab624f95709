#pragma once

#include <string>

#include "SpatialCatalog/ABCurveSpatialData.hpp"
#include "SpatialCatalog/RemovableMediaSpatialItem.hpp"

// An AB curve of the catalog: the curve is its shape file, its coordinates
// relative to the A point.
class ABCurveSpatialItem : public RemovableMediaSpatialItem {
public:
    using RemovableMediaSpatialItem::RemovableMediaSpatialItem;

    std::string GetName() const { return Read(&ABCurveSpatialData::name); }
    void SetName(const std::string& name) { Write(&ABCurveSpatialData::name, name); }
    std::uint32_t GetNumberOfSegments() const { return Read(&ABCurveSpatialData::numberOfSegments); }
    void SetNumberOfSegments(std::uint32_t value) { Write(&ABCurveSpatialData::numberOfSegments, value); }
    VariableNumber GetEastShiftComponent() const { return Read(&ABCurveSpatialData::eastShift); }
    bool SetEastShiftComponent(const VariableNumber& value) { return WriteFromValue(&ABCurveSpatialData::eastShift, value); }
    VariableNumber GetNorthShiftComponent() const { return Read(&ABCurveSpatialData::northShift); }
    bool SetNorthShiftComponent(const VariableNumber& value)
    {
        return WriteFromValue(&ABCurveSpatialData::northShift, value);
    }
    VariableNumber GetAPointLatitude() const { return Read(&ABCurveSpatialData::aLatitude); }
    bool SetAPointLatitude(const VariableNumber& value) { return WriteFromValue(&ABCurveSpatialData::aLatitude, value); }
    VariableNumber GetAPointLongitude() const { return Read(&ABCurveSpatialData::aLongitude); }
    bool SetAPointLongitude(const VariableNumber& value) { return WriteFromValue(&ABCurveSpatialData::aLongitude, value); }
    VariableNumber GetBPointLatitude() const { return Read(&ABCurveSpatialData::bLatitude); }
    bool SetBPointLatitude(const VariableNumber& value) { return WriteFromValue(&ABCurveSpatialData::bLatitude, value); }
    VariableNumber GetBPointLongitude() const { return Read(&ABCurveSpatialData::bLongitude); }
    bool SetBPointLongitude(const VariableNumber& value) { return WriteFromValue(&ABCurveSpatialData::bLongitude, value); }
    VariableNumber GetHeading() const { return Read(&ABCurveSpatialData::heading); }
    bool SetHeading(const VariableNumber& value) { return WriteFromValue(&ABCurveSpatialData::heading, value); }
};
