#pragma once

#include "SpatialCatalog/SpatialItem.hpp"

// An AB line of a field: its two points in degrees, its heading, its shift
// components and how it was defined.
class ABLineSpatialItem : public SpatialItem {
public:
    explicit ABLineSpatialItem(const BDC_ERID& id) : SpatialItem(TYPE_AB_LINE, id) {}

    double GetAPointLatitude() const { return Locked(m_aLatitude); }
    void SetAPointLatitude(double value) { Store(m_aLatitude, value); }
    double GetAPointLongitude() const { return Locked(m_aLongitude); }
    void SetAPointLongitude(double value) { Store(m_aLongitude, value); }
    double GetBPointLatitude() const { return Locked(m_bLatitude); }
    void SetBPointLatitude(double value) { Store(m_bLatitude, value); }
    double GetBPointLongitude() const { return Locked(m_bLongitude); }
    void SetBPointLongitude(double value) { Store(m_bLongitude, value); }
    VariableNumber GetABLineHeading() const { return Locked(m_heading); }
    // Only a valid number is taken.
    bool SetABLineHeading(const VariableNumber& value) { return StoreValid(m_heading, value); }
    VariableNumber GetABLineEastShiftComponent() const { return Locked(m_eastShift); }
    // Only a valid number is taken.
    bool SetABLineEastShiftComponent(const VariableNumber& value) { return StoreValid(m_eastShift, value); }
    VariableNumber GetABLineNorthShiftComponent() const { return Locked(m_northShift); }
    // Only a valid number is taken.
    bool SetABLineNorthShiftComponent(const VariableNumber& value) { return StoreValid(m_northShift, value); }
    DefinedTypeValue GetABLineSaveMethod() const { return Locked(m_saveMethod); }
    // Only a valid value is taken.
    bool SetABLineSaveMethod(const DefinedTypeValue& value) { return StoreValid(m_saveMethod, value); }

private:
    double m_aLatitude = 0.0;
    double m_aLongitude = 0.0;
    double m_bLatitude = 0.0;
    double m_bLongitude = 0.0;
    VariableNumber m_heading;
    VariableNumber m_eastShift;
    VariableNumber m_northShift;
    DefinedTypeValue m_saveMethod;
};
