#pragma once

#include "SpatialCatalog/SpatialItem.hpp"

// A circle track of a field: its centre in degrees, the offset of the driven
// radius, the radial heading and how it was defined.
class CircleSpatialItem : public SpatialItem {
public:
    explicit CircleSpatialItem(const BDC_ERID& id) : SpatialItem(TYPE_CIRCLE, id) {}

    double GetCenterLatitude() const { return Locked(m_centerLatitude); }
    void SetCenterLatitude(double value) { Store(m_centerLatitude, value); }
    double GetCenterLongitude() const { return Locked(m_centerLongitude); }
    void SetCenterLongitude(double value) { Store(m_centerLongitude, value); }
    VariableNumber GetRadiusOffset() const { return Locked(m_radiusOffset); }
    // Only a valid number is taken.
    bool SetRadiusOffset(const VariableNumber& value) { return StoreValid(m_radiusOffset, value); }
    VariableNumber GetRadialHeading() const { return Locked(m_radialHeading); }
    // Only a valid number is taken.
    bool SetRadialHeading(const VariableNumber& value) { return StoreValid(m_radialHeading, value); }
    DefinedTypeValue GetCircleSaveMethod() const { return Locked(m_saveMethod); }
    // Only a valid value is taken.
    bool SetCircleSaveMethod(const DefinedTypeValue& value) { return StoreValid(m_saveMethod, value); }

private:
    double m_centerLatitude = 0.0;
    double m_centerLongitude = 0.0;
    VariableNumber m_radiusOffset;
    VariableNumber m_radialHeading;
    DefinedTypeValue m_saveMethod;
};
