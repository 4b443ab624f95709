#pragma once

#include "SpatialCatalog/SpatialItem.hpp"

// An AB curve of a field as guidance lists it: its end points, heading,
// number of segments and shift components (the curve itself is recorded
// elsewhere).
class ABCurveSpatialItem : public SpatialItem {
public:
    explicit ABCurveSpatialItem(const BDC_ERID& id) : SpatialItem(TYPE_AB_CURVE, id) {}

    std::int32_t GetNumberOfSegments() const { return Locked(m_numberOfSegments); }
    void SetNumberOfSegments(std::int32_t value) { Store(m_numberOfSegments, value); }
    VariableNumber GetEastShiftComponent() const { return Locked(m_eastShift); }
    // Only a valid number is taken.
    bool SetEastShiftComponent(const VariableNumber& value) { return StoreValid(m_eastShift, value); }
    VariableNumber GetNorthShiftComponent() const { return Locked(m_northShift); }
    // Only a valid number is taken.
    bool SetNorthShiftComponent(const VariableNumber& value) { return StoreValid(m_northShift, value); }
    VariableNumber GetAPointLatitude() const { return Locked(m_aLatitude); }
    // Only a valid number is taken.
    bool SetAPointLatitude(const VariableNumber& value) { return StoreValid(m_aLatitude, value); }
    VariableNumber GetAPointLongitude() const { return Locked(m_aLongitude); }
    // Only a valid number is taken.
    bool SetAPointLongitude(const VariableNumber& value) { return StoreValid(m_aLongitude, value); }
    VariableNumber GetBPointLatitude() const { return Locked(m_bLatitude); }
    // Only a valid number is taken.
    bool SetBPointLatitude(const VariableNumber& value) { return StoreValid(m_bLatitude, value); }
    VariableNumber GetBPointLongitude() const { return Locked(m_bLongitude); }
    // Only a valid number is taken.
    bool SetBPointLongitude(const VariableNumber& value) { return StoreValid(m_bLongitude, value); }
    VariableNumber GetHeading() const { return Locked(m_heading); }
    // Only a valid number is taken.
    bool SetHeading(const VariableNumber& value) { return StoreValid(m_heading, value); }

private:
    std::int32_t m_numberOfSegments = 0;
    VariableNumber m_eastShift;
    VariableNumber m_northShift;
    VariableNumber m_aLatitude;
    VariableNumber m_aLongitude;
    VariableNumber m_bLatitude;
    VariableNumber m_bLongitude;
    VariableNumber m_heading;
};
