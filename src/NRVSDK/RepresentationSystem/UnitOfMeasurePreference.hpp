#pragma once

#include "OSWrapper/StatusCodes.hpp"

#include <cstdint>

class UnitOfMeasure;
class UnitOfMeasureSystem;
class VariableRepresentation;

// One display choice of a variable representation in one unit-of-measure
// system: this unit, with so many digits and decimals, within this range.
// Digits and decimals of -1 are derived from the representation's own, which
// are stated for its default unit, by the size ratio of the two units.
class UnitOfMeasurePreference {
public:
    UnitOfMeasurePreference();
    UnitOfMeasurePreference(VariableRepresentation* representation, UnitOfMeasure* unit,
                            UnitOfMeasureSystem* system);
    virtual ~UnitOfMeasurePreference();
    UnitOfMeasurePreference(const UnitOfMeasurePreference&) = default;
    UnitOfMeasurePreference& operator=(const UnitOfMeasurePreference&) = default;

    StatusCode Initialize(VariableRepresentation* representation, UnitOfMeasure* unit,
                          UnitOfMeasureSystem* system);

    std::int16_t GetDecimals() const;
    std::int16_t GetDigits() const;
    void SetDecimals(std::int16_t decimals) { m_decimals = decimals; }
    void SetDigits(std::int16_t digits) { m_digits = digits; }
    bool UsesThousandSeparators() const;

    UnitOfMeasure* GetUnitOfMeasure() const { return m_unit; }
    UnitOfMeasureSystem* GetUnitOfMeasureSystem() const { return m_system; }
    VariableRepresentation* GetRepresentation() const { return m_representation; }

    void SetPresentationRange(double minimum, double maximum);
    bool GetPresentationRange(double& minimum, double& maximum) const;

    // Same unit and same system; digits, decimals and range do not count.
    bool operator==(const UnitOfMeasurePreference& other) const;
    bool operator==(const UnitOfMeasurePreference* other) const;

private:
    // The power of ten between the representation's default unit and this
    // unit, or false when it cannot be derived.
    bool DerivedShift(std::int16_t& shift) const;

    std::int16_t m_decimals = -1;
    std::int16_t m_digits = -1;
    UnitOfMeasure* m_unit = nullptr;
    VariableRepresentation* m_representation = nullptr;
    UnitOfMeasureSystem* m_system = nullptr;
    double m_rangeMinimum = 0.0;
    double m_rangeMaximum = 0.0;
    bool m_hasRange = false;
};
