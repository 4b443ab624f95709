/*
 * Converts a scalar unit's value through the base unit of its type. Convert checks that both units
 * share a unit type, computes directly when they also share a representation, and otherwise passes
 * the work to the target's representation, which expects a composite target.
 */
#include "UnitSystem/UnitOfMeasureScalar.hpp"

#include "UnitSystem/UnitRepresentation.hpp"

UnitOfMeasureScalar::UnitOfMeasureScalar(UnitSystemManager* manager, UnitRepresentation* representation,
                                         std::string label, std::string name, std::string domainId,
                                         std::string plural, double scale, double baseOffset)
    : UnitOfMeasure(manager, representation, std::move(label), std::move(name), std::move(domainId),
                    std::move(plural)),
      m_scale(scale), m_baseOffset(baseOffset)
{
}

UnitOfMeasureScalar::~UnitOfMeasureScalar() = default;

StatusCode UnitOfMeasureScalar::Convert(const UnitOfMeasure* target, double value, double& outValue) const
{
    if (!target)
        return SC_PARAMETER_ERROR;
    if (GetUnitType() != target->GetUnitType())
        return SC_PARAMETER_ERROR;

    if (GetRepresentation() != target->GetRepresentation()) {
        const UnitRepresentation* targetRep = target->GetRepresentation();
        if (!targetRep)
            return SC_PARAMETER_ERROR;
        return targetRep->ConvertToComposite(this, target, value, outValue);
    }

    const auto* scalarTarget = dynamic_cast<const UnitOfMeasureScalar*>(target);
    if (!scalarTarget)
        return SC_PARAMETER_ERROR;
    // The order (multiply, add, subtract, divide) is part of the unit files'
    // meaning: offsets are given in base units.
    double base = value * m_scale;
    // With kelvin as the base unit, 212 degrees Fahrenheit (scale 5/9, offset 255.372) become
    // 373.15 here; taking off the 273.15 of Celsius and dividing by its scale of 1 gives 100.
    base = base + m_baseOffset;
    base = base - scalarTarget->m_baseOffset;
    outValue = base / scalarTarget->m_scale;
    return SC_SUCCESS;
}
