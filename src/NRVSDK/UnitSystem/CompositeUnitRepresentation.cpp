#include "UnitSystem/CompositeUnitRepresentation.hpp"

#include "OSWrapper/Assert.hpp"
#include "UnitSystem/CommonFunctions.hpp"
#include "UnitSystem/UnitOfMeasureComposite.hpp"
#include "UnitSystem/UnitOfMeasureScalar.hpp"
#include "UnitSystem/UnitOfMeasureSystem.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "UnitSystem/UnitType.hpp"

#include <cmath>
#include <cstdio>
#include <new>

namespace {
constexpr const char* kSource = "NRVSDK\\UnitSystem\\CompositeUnitRepresentation";

// Integer part of a power as the ids and texts write it ("%d"). Powers come
// from the unit files; a value outside the int range must not be undefined.
int IntegerPart(double power)
{
    if (!(power == power))
        return 0;
    if (power >= 2147483647.0)
        return 2147483647;
    if (power <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(power);
}

std::string IntText(int n)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", n);
    return buf;
}

const CompositeUnitRepresentation::BaseComponentList kNoBaseComponents;
const CompositeUnitRepresentation::TypeComponentList kNoTypeComponents;
} // namespace

CompositeUnitRepresentation::CompositeUnitRepresentation() = default;

CompositeUnitRepresentation::CompositeUnitRepresentation(UnitSystemManager* manager, UnitType* unitType,
                                                         std::string domainId, double scale,
                                                         double baseOffset)
    : UnitRepresentation(manager, unitType, std::move(domainId)),
      m_typeComponents(std::make_unique<TypeComponentList>()),
      m_baseComponents(std::make_unique<BaseComponentList>()), m_scale(scale), m_baseOffset(baseOffset)
{
}

CompositeUnitRepresentation::~CompositeUnitRepresentation() = default;

StatusCode CompositeUnitRepresentation::AddComponent(const UnitOfMeasureComponent& baseComponent,
                                                     const UnitTypeComponent& typeComponent)
{
    StatusCode status = AddBaseComponent(baseComponent);
    if (status != SC_SUCCESS)
        return status;
    return AddTypeComponent(typeComponent);
}

StatusCode CompositeUnitRepresentation::AddBaseComponent(const UnitOfMeasureComponent& baseComponent)
{
    if (!m_baseComponents)
        return SC_PARAMETER_ERROR;
    bool bFound = false;
    for (const auto& existing : *m_baseComponents)
        bFound = bFound || existing.GetUnitOfMeasure() == baseComponent.GetUnitOfMeasure();
    if (bFound) {
        NRV_ASSERT(!bFound, kSource);
        return SC_PARAMETER_ERROR;
    }
    m_baseComponents->push_back(baseComponent);
    return SC_SUCCESS;
}

StatusCode CompositeUnitRepresentation::AddTypeComponent(const UnitTypeComponent& typeComponent)
{
    if (!m_typeComponents)
        return SC_FAIL;
    bool bFound = false;
    for (const auto& existing : *m_typeComponents)
        bFound = bFound || (existing.GetUnitType() == typeComponent.GetUnitType() &&
                            existing.GetPower() == typeComponent.GetPower());
    if (bFound) {
        NRV_ASSERT(!bFound, kSource);
        return SC_PARAMETER_ERROR;
    }
    m_typeComponents->push_back(typeComponent);
    return SC_SUCCESS;
}

const CompositeUnitRepresentation::BaseComponentList& CompositeUnitRepresentation::GetBaseComponents() const
{
    return m_baseComponents ? *m_baseComponents : kNoBaseComponents;
}

const CompositeUnitRepresentation::TypeComponentList& CompositeUnitRepresentation::GetTypeComponents() const
{
    return m_typeComponents ? *m_typeComponents : kNoTypeComponents;
}

bool CompositeUnitRepresentation::FindTypeComponent(const UnitType* unitType,
                                                    UnitTypeComponent& outComponent) const
{
    if (!m_typeComponents)
        return false;
    for (const auto& component : *m_typeComponents) {
        if (component.GetUnitType() == unitType) {
            outComponent = component;
            return true;
        }
    }
    return false;
}

CompositeUnitRepresentation::ComposedTexts
CompositeUnitRepresentation::ComposeTexts(const SelectionList& selections) const
{
    ComposedTexts out;
    std::string numLabel, numName, numPlural, denLabel, denName, denPlural;
    for (const auto& selection : selections) {
        const UnitOfMeasure* unit = selection.unitOfMeasure;
        if (!unit)
            continue;
        const double p = selection.power;
        const int n = IntegerPart(p);
        const int k = IntegerPart(std::fabs(p));
        const std::string nText = IntText(n);

        if (dynamic_cast<const CompositeUnitRepresentation*>(unit->GetRepresentation()))
            out.domainId += "[" + unit->GetDomainId() + "]" + nText;
        else
            out.domainId += unit->GetDomainId() + nText;

        const std::string label = unit->GetLabel();
        const std::string name = unit->GetName();
        const std::string plural = unit->GetPlural();
        if (k == 1 && p > 0.0) {
            numLabel += m_separator + label;
            numName += m_separator + name;
            numPlural += m_separator + plural;
        } else if (k == 1) {
            denLabel += m_separator + label;
            denName += m_separator + name;
            denPlural += m_separator + name;
        } else if (p > 0.0) {
            numLabel += m_separator + label + "^" + nText;
            numName += m_separator + name + "^" + nText;
            numPlural += m_separator + plural + "^" + nText;
        } else {
            // A divisor with a power other than -1 is written with its
            // magnitude after the divisor sign ("/ft^2"), not as "^-1-2".
            const std::string magnitude = IntText(k);
            denLabel += m_separator + label + "^" + magnitude;
            denName += m_separator + name + "^" + magnitude;
            denPlural += m_separator + plural + "^" + magnitude;
        }
    }

    if (!denLabel.empty() && !numLabel.empty()) {
        out.label = TrimSpaces(numLabel) + "/" + TrimSpaces(denLabel);
        out.name = TrimSpaces(numName) + " per " + TrimSpaces(denName);
        out.plural = TrimSpaces(numPlural) + " per " + TrimSpaces(denPlural);
    } else if (!denLabel.empty()) {
        out.label = "^-1" + TrimSpaces(denLabel);
        out.name = "^-1" + TrimSpaces(denName);
        out.plural = "^-1" + TrimSpaces(denPlural);
    } else {
        out.label = TrimSpaces(numLabel);
        out.name = TrimSpaces(numName);
        out.plural = TrimSpaces(numPlural);
    }
    return out;
}

UnitOfMeasure* CompositeUnitRepresentation::CreateUnitOfMeasure(const SelectionList& selections)
{
    ComposedTexts texts = ComposeTexts(selections);
    UnitSystemManager* manager = GetManager();
    if (manager && manager->IsUnitOfMeasureKnown(texts.domainId))
        return manager->FindUnitOfMeasure(texts.domainId);

    auto* unit = new (std::nothrow)
        UnitOfMeasureComposite(manager, this, texts.label, texts.name, texts.domainId, texts.plural);
    if (!unit)
        return nullptr;
    if (manager)
        unit->SetLanguage(manager->GetLanguage());
    for (const auto& selection : selections)
        unit->AddComponent(selection.unitOfMeasure, selection.power);
    const bool added = AddUnitOfMeasure(unit);
    if (!added) {
        NRV_ASSERT(added, kSource);
        // The map keeps its unit under that id; hand that one out rather than
        // an object nobody owns.
        UnitMap units = GetUnitsOfMeasure();
        auto it = units.find(unit->GetDomainId());
        delete unit;
        return it != units.end() ? it->second : nullptr;
    }
    return unit;
}

void CompositeUnitRepresentation::BuildLabel(std::string& outLabel, const SelectionList& selections) const
{
    outLabel = ComposeTexts(selections).label;
}

StatusCode CompositeUnitRepresentation::CreateUnitsForSystem(UnitOfMeasureSystem* system,
                                                             SelectionList& selections, std::size_t depth)
{
    if (!system || !m_typeComponents)
        return SC_PARAMETER_ERROR;

    if (depth < m_typeComponents->size()) {
        const UnitTypeComponent& typeComponent = (*m_typeComponents)[depth];
        std::vector<UnitOfMeasure*> units;
        StatusCode status = typeComponent.GetUnitType()
                                ? typeComponent.GetUnitType()->GetUnitsOfMeasure(units)
                                : SC_PARAMETER_ERROR;
        if (status != SC_SUCCESS)
            return status;
        for (UnitOfMeasure* unit : units) {
            selections.resize(depth + 1);
            selections[depth] =
                CompositeUnitSelection{typeComponent.GetUnitType(), typeComponent.GetPower(), unit};
            status = CreateUnitsForSystem(system, selections, depth + 1);
            if (status != SC_SUCCESS)
                return status;
        }
        return SC_SUCCESS;
    }

    UnitOfMeasure* unit = CreateUnitOfMeasure(selections);
    if (!unit)
        return SC_PARAMETER_ERROR;
    system->AddUnitOfMeasure(unit);
    return SC_SUCCESS;
}

StatusCode CompositeUnitRepresentation::ConvertFromComposite(const UnitOfMeasureComposite* source,
                                                             const UnitOfMeasure* target, double value,
                                                             double& outValue) const
{
    if (!source || !target || source->GetRepresentation() != this)
        return SC_PARAMETER_ERROR;

    double inBase = value;
    StatusCode status = UnitOfMeasureComposite::ConvertComponents(source->GetComponents(),
                                                                  GetBaseComponents(), value, inBase);
    outValue = inBase;
    // Without the value in this representation's base units there is nothing
    // sound to scale; report the factor's failure instead of a wrong value.
    if (status != SC_SUCCESS)
        return status;

    if (const auto* targetRep =
            dynamic_cast<const CompositeUnitRepresentation*>(target->GetRepresentation())) {
        double x = outValue * m_scale;
        x = x + m_baseOffset;
        x = x - targetRep->GetBaseOffset();
        outValue = x / targetRep->GetScale();
        if (const auto* compositeTarget = dynamic_cast<const UnitOfMeasureComposite*>(target))
            status = UnitOfMeasureComposite::ConvertComponents(
                targetRep->GetBaseComponents(), compositeTarget->GetComponents(), outValue, outValue);
        return status;
    }
    if (const auto* scalarTarget = dynamic_cast<const UnitOfMeasureScalar*>(target)) {
        double x = outValue * m_scale;
        x = x + m_baseOffset;
        x = x - scalarTarget->GetBaseOffset();
        outValue = x / scalarTarget->GetScale();
        return SC_SUCCESS;
    }
    return status;
}
