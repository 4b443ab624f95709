#pragma once

#include "UnitSystem/UnitOfMeasure.hpp"

// A unit tied to its unit type's base unit by a scale and an offset: a value v
// in this unit is v x scale + base offset in the base unit.
class UnitOfMeasureScalar : public UnitOfMeasure {
public:
    UnitOfMeasureScalar(UnitSystemManager* manager, UnitRepresentation* representation, std::string label,
                        std::string name, std::string domainId, std::string plural, double scale,
                        double baseOffset);
    ~UnitOfMeasureScalar() override;

    StatusCode Convert(const UnitOfMeasure* target, double value, double& outValue) const override;

    double GetScale() const { return m_scale; }
    double GetBaseOffset() const { return m_baseOffset; }

private:
    const double m_scale;
    const double m_baseOffset;
};
