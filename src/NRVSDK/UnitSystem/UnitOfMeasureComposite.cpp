/*
 * Converts values between units made of powers of other units. Convert sorts the cases: within one
 * representation the two component lists go to ConvertComponents, otherwise the source's composite
 * representation does the work. ConvertComponents passes one running value through the conversions
 * of the single units. AddComponent fills the list beforehand, and its order matters because the
 * lists are paired by position.
 */
#include "UnitSystem/UnitOfMeasureComposite.hpp"

#include "UnitSystem/CompositeUnitRepresentation.hpp"

UnitOfMeasureComposite::UnitOfMeasureComposite(UnitSystemManager* manager, UnitRepresentation* representation,
                                               std::string label, std::string name, std::string domainId,
                                               std::string plural)
    : UnitOfMeasure(manager, representation, std::move(label), std::move(name), std::move(domainId),
                    std::move(plural))
{
}

UnitOfMeasureComposite::~UnitOfMeasureComposite() = default;

void UnitOfMeasureComposite::AddComponent(UnitOfMeasure* unit, double exponent)
{
    // Keeps null units out of the list, since ConvertComponents dereferences them without a check.
    if (!unit)
        return;
    m_components.emplace_back(unit, exponent);
}

bool UnitOfMeasureComposite::FindComponent(const UnitOfMeasure* unit,
                                           UnitOfMeasureComponent& outComponent) const
{
    if (!unit)
        return false;
    for (const auto& component : m_components) {
        if (component.GetUnitOfMeasure() == unit) {
            outComponent = component;
            return true;
        }
    }
    return false;
}

void UnitOfMeasureComposite::CopyComponents(ComponentList& outList, std::size_t startIndex) const
{
    for (std::size_t i = startIndex; i < m_components.size(); ++i)
        outList.push_back(m_components[i]);
}

StatusCode UnitOfMeasureComposite::Convert(const UnitOfMeasure* target, double value, double& outValue) const
{
    if (!target || GetUnitType() != target->GetUnitType())
        return SC_PARAMETER_ERROR;

    if (GetRepresentation() == target->GetRepresentation()) {
        // Comes before the component lists are used: a unit without components would be refused
        // there, yet it converts into itself.
        if (target == this) {
            outValue = value;
            return SC_SUCCESS;
        }
        const auto* compositeTarget = dynamic_cast<const UnitOfMeasureComposite*>(target);
        if (!compositeTarget)
            return SC_FAIL;
        return ConvertComponents(m_components, compositeTarget->m_components, value, outValue);
    }

    const auto* compositeRep = dynamic_cast<const CompositeUnitRepresentation*>(GetRepresentation());
    if (!compositeRep)
        return SC_PARAMETER_ERROR;
    return compositeRep->ConvertFromComposite(this, target, value, outValue);
}

// For 36 km/hr into m/s, with metres and seconds as base units, the pair (km, 1), (m, 1) gives
// 36000 and the pair (hr, -1), (s, -1) divides by 3600, leaving 10.
StatusCode UnitOfMeasureComposite::ConvertComponents(const ComponentList& source, const ComponentList& target,
                                                     double value, double& outValue)
{
    // On this return outValue is left as it was.
    if (source.empty() || target.empty() || source.size() != target.size())
        return SC_PARAMETER_ERROR;

    double converted = value;
    // Starts as an error so that lists in which no pair takes part do not report success; outValue
    // then receives the unchanged input.
    StatusCode status = SC_PARAMETER_ERROR;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const UnitOfMeasureComponent& s = source[i];
        const UnitOfMeasureComponent& t = target[i];
        if (s.GetUnitOfMeasure()->GetUnitType() != t.GetUnitOfMeasure()->GetUnitType())
            continue;
        if (s.GetExponent() != t.GetExponent() || s.IsPositive() != t.IsPositive())
            continue;

        if (s.IsPositive()) {
            double count = 0.0;
            // One pass per power: with exponent 2, 3 square kilometres become 3000 and then
            // 3000000 square metres. The input is passed by value, so converted can serve as input
            // and output at once.
            do {
                status = s.GetUnitOfMeasure()->Convert(t.GetUnitOfMeasure(), converted, converted);
                count += 1.0;
            } while (status == SC_SUCCESS && count < s.GetExponent());
        } else if (t.GetAbsoluteExponent() > 0.0) {
            // A divisor converts in the inverse direction: 1/ha into 1/ac is
            // the factor that turns acres into hectares.
            double count = 0.0;
            do {
                status = t.GetUnitOfMeasure()->Convert(s.GetUnitOfMeasure(), converted, converted);
                count += 1.0;
            } while (status == SC_SUCCESS && count < t.GetAbsoluteExponent());
        } else {
            continue;
        }
        // A factor that does not convert makes the whole value meaningless;
        // a later factor's success must not hide it.
        if (status != SC_SUCCESS) {
            // Hands back the input rather than a value converted by only some of the factors.
            outValue = value;
            return status;
        }
    }
    outValue = converted;
    return status;
}
