#include "RepresentationSystem/BaseNumber.hpp"

#include "NRVUtilities/ScopedRoundToNearest.hpp"
#include "OSWrapper/Assert.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitOfMeasureComponent.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <cstdio>
#include <vector>

namespace {

constexpr const char* kSource = "RepresentationSystem\\BaseNumber";

// Units are looked up in the catalogue the number's own unit belongs to; a
// number without unit uses the program's catalogue.
UnitSystemManager* CatalogueOf(const UnitOfMeasure* unit)
{
    if (unit != nullptr && unit->GetManager() != nullptr)
        return unit->GetManager();
    return UnitSystemManager::GetManager();
}

UnitOfMeasure* FindUnit(const UnitOfMeasure* hint, const std::string& id)
{
    UnitSystemManager* units = CatalogueOf(hint);
    return units != nullptr ? units->FindUnitOfMeasure(id) : nullptr;
}

} // namespace

BaseNumber::BaseNumber() : m_value(0.0), m_sourceUnit(nullptr), m_targetUnit(nullptr), m_targetValue(0.0)
{
}

BaseNumber::BaseNumber(const BaseNumber& other) = default;

BaseNumber& BaseNumber::operator=(const BaseNumber& other)
{
    if (this != &other) {
        m_value = other.m_value;
        m_sourceUnit = other.m_sourceUnit;
        m_targetUnit = other.m_targetUnit;
        m_targetValue = other.m_targetValue;
    }
    return *this;
}

BaseNumber::~BaseNumber()
{
    Reset();
}

void BaseNumber::Reset()
{
    m_value = 0.0;
    m_sourceUnit = nullptr;
    m_targetUnit = nullptr;
    m_targetValue = 0.0;
}

StatusCode BaseNumber::SetValue(double value, UnitOfMeasure* sourceUnitOfMeasure)
{
    NRV_ASSERT(NULL != sourceUnitOfMeasure, kSource);
    m_value = value;
    m_sourceUnit = sourceUnitOfMeasure;
    if (m_targetUnit != nullptr && sourceUnitOfMeasure != nullptr &&
        sourceUnitOfMeasure->GetUnitType() == m_targetUnit->GetUnitType()) {
        StatusCode status = sourceUnitOfMeasure->Convert(m_targetUnit, value, m_targetValue);
        NRV_ASSERT(SC_SUCCESS == status, kSource);
        return status;
    }
    m_targetUnit = nullptr;
    m_targetValue = value;
    return SC_SUCCESS;
}

StatusCode BaseNumber::SetValueWithUnitId(double value, const std::string& unitId)
{
    UnitOfMeasure* unit = nullptr;
    if (m_sourceUnit != nullptr && m_sourceUnit->GetDomainId() == unitId)
        unit = m_sourceUnit;
    else
        unit = FindUnit(m_sourceUnit, unitId);
    if (unit == nullptr)
        return SC_PARAMETER_ERROR;
    return SetValue(value, unit);
}

double BaseNumber::GetSourceValue() const
{
    NRV_ASSERT(IsValid(), kSource);
    return m_value;
}

UnitOfMeasure* BaseNumber::GetSourceUnitOfMeasure() const
{
    NRV_ASSERT(IsValid(), kSource);
    return m_sourceUnit;
}

double BaseNumber::GetTargetValue() const
{
    NRV_ASSERT(IsValid(), kSource);
    return m_targetUnit != nullptr ? m_targetValue : m_value;
}

UnitOfMeasure* BaseNumber::GetTargetUnitOfMeasure() const
{
    NRV_ASSERT(IsValid(), kSource);
    return m_targetUnit;
}

StatusCode BaseNumber::SetTargetUnitOfMeasure(UnitOfMeasure* target)
{
    NRV_ASSERT(IsValid(), kSource);
    if (target == nullptr) {
        m_targetUnit = nullptr;
        m_targetValue = m_value;
        return SC_SUCCESS;
    }
    if (m_sourceUnit == nullptr)
        return SC_PARAMETER_ERROR;
    StatusCode status = m_sourceUnit->Convert(target, m_value, m_targetValue);
    if (status == SC_SUCCESS) {
        m_targetUnit = target;
    } else {
        m_targetUnit = nullptr;
        m_targetValue = 0.0;
    }
    return status;
}

StatusCode BaseNumber::SetTargetUnitOfMeasureById(const std::string& unitId)
{
    UnitOfMeasure* unit = nullptr;
    if (m_targetUnit != nullptr && m_targetUnit->GetDomainId() == unitId)
        unit = m_targetUnit;
    else
        unit = FindUnit(m_sourceUnit, unitId);
    return SetTargetUnitOfMeasure(unit);
}

StatusCode BaseNumber::GetValueInUnit(double* outValue, const std::string& unitId) const
{
    BaseNumber copy(*this);
    StatusCode status = copy.SetTargetUnitOfMeasureById(unitId);
    if (status == SC_SUCCESS && outValue != nullptr)
        *outValue = copy.GetTargetValue();
    return status;
}

StatusCode BaseNumber::Compare(BaseNumber& rhs, bool* comparisionStatus, Relation relation) const
{
    NRV_ASSERT(IsValid(), kSource);
    NRV_ASSERT(rhs.IsValid(), kSource);
    if (comparisionStatus == nullptr) {
        NRV_ASSERT(NULL != comparisionStatus, kSource);
        return SC_PARAMETER_ERROR;
    }
    // Units of another type cannot convert: rhs then keeps no target and its
    // raw value is compared.
    (void)rhs.SetTargetUnitOfMeasure(m_sourceUnit);
    const double b = rhs.GetTargetValue();
    const double a = m_value;
    switch (relation) {
    case Relation::Equal:
        *comparisionStatus = (a > b ? a - b : b - a) < kEqualityTolerance;
        break;
    case Relation::Less:
        *comparisionStatus = a < b;
        break;
    case Relation::GreaterOrEqual:
        *comparisionStatus = a >= b;
        break;
    case Relation::LessOrEqual:
        *comparisionStatus = a <= b;
        break;
    }
    return SC_SUCCESS;
}

StatusCode BaseNumber::IsEqual(BaseNumber rhs, bool* comparisionStatus) const
{
    return Compare(rhs, comparisionStatus, Relation::Equal);
}

StatusCode BaseNumber::IsLessThan(BaseNumber rhs, bool* comparisionStatus) const
{
    return Compare(rhs, comparisionStatus, Relation::Less);
}

StatusCode BaseNumber::IsGreaterThanOrEqual(BaseNumber rhs, bool* comparisionStatus) const
{
    return Compare(rhs, comparisionStatus, Relation::GreaterOrEqual);
}

StatusCode BaseNumber::IsLessThanOrEqual(BaseNumber rhs, bool* comparisionStatus) const
{
    return Compare(rhs, comparisionStatus, Relation::LessOrEqual);
}

StatusCode BaseNumber::Combine(BaseNumber& secondNumber, bool subtract)
{
    StatusCode status = secondNumber.SetTargetUnitOfMeasure(m_sourceUnit);
    if (status != SC_SUCCESS)
        return status;
    const double value =
        subtract ? m_value - secondNumber.GetTargetValue() : m_value + secondNumber.GetTargetValue();
    if (m_targetUnit != nullptr)
        return SetValue(value, m_sourceUnit);
    m_value = value;
    m_targetValue = value;
    return SC_SUCCESS;
}

StatusCode BaseNumber::Add(BaseNumber secondNumber)
{
    NRV_ASSERT(IsValid(), kSource);
    NRV_ASSERT(secondNumber.IsValid(), kSource);
    return Combine(secondNumber, false);
}

StatusCode BaseNumber::Subtract(BaseNumber secondNumber)
{
    return Combine(secondNumber, true);
}

StatusCode BaseNumber::Product(const BaseNumber& secondNumber, BaseNumber* newNumber, bool expand,
                               bool divide) const
{
    std::vector<UnitOfMeasureComponent> components;
    components.emplace_back(m_sourceUnit, 1.0);
    components.emplace_back(secondNumber.m_sourceUnit, divide ? -1.0 : 1.0);
    if (newNumber == nullptr)
        return SC_PARAMETER_ERROR;
    if (divide && secondNumber.m_value == 0.0)
        return SC_PARAMETER_ERROR;
    double value = divide ? m_value / secondNumber.m_value : m_value * secondNumber.m_value;
    UnitSystemManager* units = CatalogueOf(m_sourceUnit);
    UnitOfMeasure* unit = units != nullptr ? units->ResolveUnitOfProduct(value, components, expand) : nullptr;
    newNumber->m_value = value;
    newNumber->m_sourceUnit = unit;
    return unit == nullptr ? SC_PARAMETER_ERROR : SC_SUCCESS;
}

StatusCode BaseNumber::Multiply(BaseNumber secondNumber, BaseNumber* newNumber, bool expand) const
{
    NRV_ASSERT(IsValid(), kSource);
    NRV_ASSERT(secondNumber.IsValid(), kSource);
    NRV_ASSERT(NULL != newNumber, kSource);
    return Product(secondNumber, newNumber, expand, false);
}

StatusCode BaseNumber::Divide(BaseNumber secondNumber, BaseNumber* newNumber, bool expand) const
{
    NRV_ASSERT(NULL != newNumber, kSource);
    NRV_ASSERT(IsValid(), kSource);
    NRV_ASSERT(secondNumber.IsValid(), kSource);
    return Product(secondNumber, newNumber, expand, true);
}

void BaseNumber::ToString(std::string& text) const
{
    NRV_ASSERT(IsValid(), kSource);
    const double shown = GetTargetValue();
    char buffer[32];
    {
        ScopedRoundToNearest nearest;
        int length = std::snprintf(buffer, sizeof buffer, "%f", shown);
        // Values too large for fixed notation in the buffer are given in
        // exponent form rather than cut.
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer)
            std::snprintf(buffer, sizeof buffer, "%e", shown);
    }
    text += buffer;
    const UnitOfMeasure* unit = m_targetUnit != nullptr ? m_targetUnit : m_sourceUnit;
    if (unit != nullptr)
        text += unit->GetLabel();
}
