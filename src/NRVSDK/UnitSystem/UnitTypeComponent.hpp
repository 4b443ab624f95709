#pragma once

#include <cmath>

class UnitOfMeasure;
class UnitType;

// A factor unit type of a composite representation with its power.
class UnitTypeComponent {
public:
    UnitTypeComponent() = default;
    UnitTypeComponent(UnitType* unitType, double power) : m_unitType(unitType), m_power(power) {}

    UnitType* GetUnitType() const { return m_unitType; }
    double GetPower() const { return m_power; }
    double GetAbsolutePower() const { return std::fabs(m_power); }
    bool IsPowerPositive() const { return m_power > 0.0; }
    bool IsPowerNegative() const { return m_power < 0.0; }

private:
    UnitType* m_unitType = nullptr;
    double m_power = 0.0;
};

// One chosen unit for one factor of a composite representation; a list of
// them, ordered like the representation's type components, names one
// composite unit.
struct CompositeUnitSelection {
    UnitType* unitType = nullptr;
    double power = 0.0;
    UnitOfMeasure* unitOfMeasure = nullptr;
};
