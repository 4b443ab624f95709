#pragma once

#include <cmath>

class UnitOfMeasure;

// One factor of a product of units: a unit raised to an exponent (negative for
// divisors). Lists of components describe composite units ((km, 1), (hr, -1)).
class UnitOfMeasureComponent {
public:
    UnitOfMeasureComponent(UnitOfMeasure* unitOfMeasure, double exponent);

    void Set(UnitOfMeasure* unitOfMeasure, double exponent);
    UnitOfMeasure* GetUnitOfMeasure() const { return m_unit; }
    double GetExponent() const { return m_exponent; }
    void SetExponent(double exponent) { m_exponent = exponent; }
    double GetAbsoluteExponent() const { return std::fabs(m_exponent); }
    bool IsPositive() const { return m_exponent > 0.0; }
    bool IsNegative() const { return m_exponent < 0.0; }
    void AddToExponent(double delta) { m_exponent += delta; }
    void Negate() { m_exponent = -m_exponent; }

private:
    UnitOfMeasure* m_unit;
    double m_exponent;
};
