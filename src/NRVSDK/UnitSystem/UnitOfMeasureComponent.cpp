/*
 * Stores a unit pointer with its exponent and asserts that the pointer is not null; the unit is
 * not owned, so it must outlive the component.
 */
#include "UnitSystem/UnitOfMeasureComponent.hpp"

#include "OSWrapper/Assert.hpp"

namespace {
constexpr const char* kSource = "NRVSDK\\UnitSystem\\UnitOfMeasureComponent";
}

UnitOfMeasureComponent::UnitOfMeasureComponent(UnitOfMeasure* unitOfMeasure, double exponent)
    : m_unit(unitOfMeasure), m_exponent(exponent)
{
    NRV_ASSERT(NULL != unitOfMeasure, kSource);
}

void UnitOfMeasureComponent::Set(UnitOfMeasure* unitOfMeasure, double exponent)
{
    NRV_ASSERT(NULL != unitOfMeasure, kSource);
    m_unit = unitOfMeasure;
    m_exponent = exponent;
}
