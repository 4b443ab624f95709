#include "RepresentationSystem/UnitOfMeasurePreference.hpp"

#include "OSWrapper/Assert.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UnitSystem/CommonFunctions.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <cmath>

namespace {

constexpr const char* kSource = "RepresentationSystem\\UnitOfMeasurePreference";

std::int16_t NotBelowZero(int value)
{
    if (value < 0)
        return 0;
    return static_cast<std::int16_t>(value);
}

} // namespace

UnitOfMeasurePreference::UnitOfMeasurePreference() = default;

UnitOfMeasurePreference::UnitOfMeasurePreference(VariableRepresentation* representation, UnitOfMeasure* unit,
                                                 UnitOfMeasureSystem* system)
    : m_unit(unit), m_representation(representation), m_system(system)
{
    if (representation == nullptr || unit == nullptr || system == nullptr)
        NRV_ASSERT(false, kSource);
    if (unit != nullptr && !unit->IsInUnitOfMeasureSystem(system))
        NRV_ASSERT(false, kSource);
}

UnitOfMeasurePreference::~UnitOfMeasurePreference() = default;

StatusCode UnitOfMeasurePreference::Initialize(VariableRepresentation* representation, UnitOfMeasure* unit,
                                               UnitOfMeasureSystem* system)
{
    if (representation == nullptr || unit == nullptr || system == nullptr) {
        NRV_ASSERT(false, kSource);
        return SC_PARAMETER_ERROR;
    }
    if (!unit->IsInUnitOfMeasureSystem(system))
        return SC_PARAMETER_ERROR;
    m_representation = representation;
    m_unit = unit;
    m_system = system;
    return SC_SUCCESS;
}

bool UnitOfMeasurePreference::DerivedShift(std::int16_t& shift) const
{
    if (m_representation == nullptr || m_unit == nullptr)
        return false;
    UnitOfMeasure* defaultUnit = nullptr;
    std::int16_t digits = 0;
    std::int16_t decimals = 0;
    m_representation->GetDefaults(defaultUnit, digits, decimals);
    if (defaultUnit == nullptr)
        return false;
    double factor = 0.0;
    if (defaultUnit->Convert(m_unit, 1.0, factor) != SC_SUCCESS)
        return false;
    shift = RoundHalfToOdd(std::log10(factor));
    return true;
}

std::int16_t UnitOfMeasurePreference::GetDecimals() const
{
    if (m_decimals != -1)
        return m_decimals;
    std::int16_t shift = 0;
    if (!DerivedShift(shift))
        return m_decimals;
    return NotBelowZero(static_cast<std::int16_t>(m_representation->GetDecimals() - shift));
}

std::int16_t UnitOfMeasurePreference::GetDigits() const
{
    if (m_digits != -1)
        return m_digits;
    std::int16_t shift = 0;
    if (!DerivedShift(shift))
        return m_digits;
    return NotBelowZero(static_cast<std::int16_t>(m_representation->GetDigits() + shift));
}

bool UnitOfMeasurePreference::UsesThousandSeparators() const
{
    return m_representation != nullptr && m_representation->UsesThousandSeparators();
}

void UnitOfMeasurePreference::SetPresentationRange(double minimum, double maximum)
{
    m_rangeMinimum = minimum;
    m_rangeMaximum = maximum;
    m_hasRange = true;
}

bool UnitOfMeasurePreference::GetPresentationRange(double& minimum, double& maximum) const
{
    minimum = m_rangeMinimum;
    maximum = m_rangeMaximum;
    return m_hasRange;
}

bool UnitOfMeasurePreference::operator==(const UnitOfMeasurePreference& other) const
{
    return *this == &other;
}

bool UnitOfMeasurePreference::operator==(const UnitOfMeasurePreference* other) const
{
    const UnitOfMeasure* UnitOfMeasurePtr = m_unit;
    const UnitOfMeasureSystem* UnitOfMeasureSystemPtr = m_system;
    NRV_ASSERT(NULL != UnitOfMeasurePtr, kSource);
    NRV_ASSERT(NULL != UnitOfMeasureSystemPtr, kSource);
    if (other == nullptr)
        return false;
    return m_unit != nullptr && m_system != nullptr && m_unit == other->m_unit && m_system == other->m_system;
}
