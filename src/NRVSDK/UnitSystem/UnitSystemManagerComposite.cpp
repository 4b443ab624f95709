// Composition of units from ids and products (the arithmetic of units).
#include "UnitSystem/CommonFunctions.hpp"
#include "UnitSystem/CompositeUnitRepresentation.hpp"
#include "UnitSystem/UnitCatalogueLock.hpp"
#include "UnitSystem/UnitOfMeasureComposite.hpp"
#include "UnitSystem/UnitOfMeasureScalar.hpp"
#include "UnitSystem/UnitOfMeasureSystem.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "UnitSystem/UnitType.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

// Hands a finished token over and leaves the buffer ready for the next one. An empty buffer adds
// nothing, so callers may flush without checking first.
void MovePending(std::string& pending, std::deque<std::string>& tokens)
{
    if (!pending.empty()) {
        tokens.push_back(std::move(pending));
        // A moved-from string has an unspecified value, so it is cleared before letters or digits
        // are added to it again.
        pending.clear();
    }
}

// Exponents are written as signed integers; anything else reads as far as it
// is a number (an empty or non-numeric token reads as 0).
double ReadExponent(const std::string& token)
{
    // Reading stops at the first character that does not fit: "-2" gives -2, while a lone "-"
    // gives 0.
    return std::strtod(token.c_str(), nullptr);
}

// How often a factor is applied for an exponent: its magnitude, at least once.
// Exponents come from the unit files and ids; bound the loop all the same.
unsigned RepeatCount(double exponent)
{
    const double magnitude = std::fabs(exponent);
    // Written as a negated comparison so that NaN also lands here, together with 0 and fractions
    // such as 0.5. Beyond that, fractions are cut off: 2.7 gives 2, -3 gives 3, and 100 is held at
    // 64.
    if (!(magnitude >= 1.0))
        return 1;
    if (magnitude > 64.0)
        return 64;
    return static_cast<unsigned>(magnitude);
}

} // namespace

UnitSystemManager::TypeComponentList UnitSystemManager::TypeListOf(const ComponentList& components)
{
    // Keeps the order of the components and turns each exponent into the power of its unit type.
    // The result is what MatchUnitTypeComponents compares with a representation.
    TypeComponentList types;
    types.reserve(components.size());
    for (const auto& component : components)
        types.emplace_back(component.GetUnitOfMeasure()->GetUnitType(), component.GetExponent());
    return types;
}

// Splits the id into names, exponents and "[" marks, and lets BuildUnitFromTokens reduce the
// tokens at each "]" and at the end. For "floz1[ft2]-1" the tokens at "]" are floz, 1, [, ft, 2.
// The group shrinks to one token, its domain id, and the -1 that follows becomes its exponent.
// Returns null if a group or the whole cannot be built.
UnitOfMeasure* UnitSystemManager::CreateUnitOfMeasureFromId(std::string id)
{
    if (id.empty())
        return nullptr;
    id = TrimSpaces(id);

    std::string letters;
    std::string digits;
    std::deque<std::string> tokens;
    // At most one of the two buffers holds text at a time, because adding to one flushes the
    // other. The order of this check therefore does not change the tokens.
    auto movePending = [&]() {
        if (!digits.empty())
            MovePending(digits, tokens);
        else
            MovePending(letters, tokens);
    };

    for (const char c : id) {
        // The character tests are undefined for negative values, hence the unsigned copy. Bytes
        // from 128 up never count as letters or digits, and like other unlisted characters they
        // are skipped without ending the pending token.
        const unsigned char uc = static_cast<unsigned char>(c);
        if ((uc < 128 && std::isalpha(uc)) || c == '_') {
            letters += c;
            MovePending(digits, tokens);
        } else if ((uc < 128 && std::isdigit(uc)) || c == '-') {
            digits += c;
            MovePending(letters, tokens);
        } else if (c == '[') {
            movePending();
            tokens.push_back("[");
        } else if (c == ']') {
            movePending();
            UnitOfMeasure* group = BuildUnitFromTokens(tokens);
            if (!group)
                return nullptr;
            AddUnitOfMeasureLabel(group);
        }
    }
    movePending();
    UnitOfMeasure* unit = BuildUnitFromTokens(tokens);
    if (unit)
        AddUnitOfMeasureLabel(unit);
    return unit;
}

// Reduces tokens from the back, where each exponent lies on top of its unit name. It works back to
// the nearest "[" or, if there is none, to the start, and leaves the new unit's domain id as a
// token for the next reduction. The components come out in reverse order of the id.
UnitOfMeasure* UnitSystemManager::BuildUnitFromTokens(std::deque<std::string>& tokens)
{
    if (tokens.empty())
        return nullptr;
    // A lone token is a plain unit name without an exponent, so it is looked up and not composed.
    if (tokens.size() == 1) {
        const std::string id = tokens.back();
        tokens.pop_back();
        UnitCatalogueLock lock;
        auto it = _unitsOfMeasureDomainIdHT.find(id);
        return it == _unitsOfMeasureDomainIdHT.end() ? nullptr : it->second;
    }

    ComponentList components;
    std::string unitId;
    for (;;) {
        // The group is complete. Its mark is replaced by the id of the new unit, and the tokens
        // before the mark stay for the outer product. A bracket pair with nothing in it, as in
        // "m2[]", has no components here and gives null.
        if (tokens.back() == "[") {
            UnitOfMeasure* unit = CreateCompositeUnitOfMeasure(components);
            if (!unit)
                return nullptr;
            tokens.pop_back();
            tokens.push_back(unit->GetDomainId());
            return unit;
        }
        const double exponent = ReadExponent(tokens.back());
        tokens.pop_back();
        if (!tokens.empty()) {
            unitId = tokens.back();
            tokens.pop_back();
        }
        UnitOfMeasure* factor = nullptr;
        {
            UnitCatalogueLock lock;
            auto it = _unitsOfMeasureDomainIdHT.find(unitId);
            if (it != _unitsOfMeasureDomainIdHT.end())
                factor = it->second;
        }
        // One unknown factor fails the whole product; leaving it out would yield a different unit.
        if (!factor)
            return nullptr;
        components.emplace_back(factor, exponent);
        if (tokens.empty())
            break;
    }

    UnitOfMeasure* unit = CreateCompositeUnitOfMeasure(components);
    if (unit)
        tokens.push_back(unit->GetDomainId());
    return unit;
}

bool UnitSystemManager::MatchUnitTypeComponents(const TypeComponentList& a, const TypeComponentList& b)
{
    // The order of the components does not matter, but the number must agree and each type needs
    // the same power: length 1 with time -1 matches time -1 with length 1. Empty lists never
    // match, so a representation without components is never chosen.
    if (a.size() != b.size() || a.empty())
        return false;
    for (const auto& x : a) {
        bool found = false;
        for (const auto& y : b) {
            if (x.GetUnitType() == y.GetUnitType() && x.GetPower() == y.GetPower()) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

void UnitSystemManager::SelectComponentsForRepresentation(const ComponentList& components,
                                                          const TypeComponentList& types,
                                                          SelectionList& outSelection)
{
    // The outer loop runs over the representation's types, so the selection follows their order
    // and not the caller's. For each type the first fitting component is taken, and entries are
    // appended to what the list already holds.
    for (const auto& type : types) {
        for (const auto& component : components) {
            if (component.GetUnitOfMeasure()->GetUnitType() == type.GetUnitType() &&
                component.GetExponent() == type.GetPower()) {
                outSelection.push_back(CompositeUnitSelection{type.GetUnitType(), type.GetPower(),
                                                              component.GetUnitOfMeasure()});
                break;
            }
        }
    }
}

// Finds the first composite representation that fits the components' types and powers and lets it
// make the unit. Returns null for an empty list or when no representation fits, so callers must
// check.
UnitOfMeasure* UnitSystemManager::CreateCompositeUnitOfMeasure(const ComponentList& components)
{
    if (components.empty())
        return nullptr;

    // The whole search and creation runs under the creation lock: lookups in
    // other tasks read the same indexes and maps.
    UnitCatalogueLock lock;
    UnitOfMeasure* unit = nullptr;
    auto create = [&](CompositeUnitRepresentation& composite, const SelectionList& selection) {
        unit = composite.CreateUnitOfMeasure(selection);
        // Only a unit whose domain id is new is entered in the catalogue, the label index and the
        // systems. Asking for the same product again registers nothing twice.
        if (unit && !IsUnitOfMeasureKnown(unit->GetDomainId())) {
            AddUnitOfMeasure(unit);
            AddUnitOfMeasureLabel(unit);
            std::vector<UnitOfMeasureSystem*> systems;
            FindSystemsForComponents(components, systems);
            for (UnitOfMeasureSystem* system : systems)
                system->AddUnitOfMeasure(unit);
        }
        return true; // the first match serves
    };
    ForEachMatchingComposite(components, create);
    return unit;
}

// Visits each composite representation with the wanted types and powers until the visitor returns
// true. The callers hold the catalogue lock during the walk, and a visitor must not add or remove
// unit types or representations, since the loops are still running over them.
void UnitSystemManager::ForEachMatchingComposite(
    const ComponentList& components,
    const std::function<bool(CompositeUnitRepresentation&, const SelectionList&)>& visit)
{
    const TypeComponentList wanted = TypeListOf(components);
    for (auto& entry : _unitTypesDomainIdHT) {
        for (UnitRepresentation* representation : entry.second->GetRepresentations()) {
            // Plain representations share the list with composite ones; the cast yields null for
            // them and they are passed over.
            auto* composite = dynamic_cast<CompositeUnitRepresentation*>(representation);
            if (!composite || !MatchUnitTypeComponents(wanted, composite->GetTypeComponents()))
                continue;
            SelectionList selection;
            SelectComponentsForRepresentation(components, composite->GetTypeComponents(), selection);
            if (visit(*composite, selection))
                return;
        }
    }
}

StatusCode UnitSystemManager::FindSystemsForComponents(const ComponentList& components,
                                                       std::vector<UnitOfMeasureSystem*>& outSystems)
{
    if (components.empty())
        return SC_PARAMETER_ERROR;

    // A system shared by all components must appear in the list of each one, so checking the
    // shortest list is enough. On a tie the earlier component is kept.
    const UnitOfMeasure* fewest = components.front().GetUnitOfMeasure();
    for (const auto& component : components) {
        if (component.GetUnitOfMeasure()->GetUnitOfMeasureSystemCount() <
            fewest->GetUnitOfMeasureSystemCount())
            fewest = component.GetUnitOfMeasure();
    }

    auto alreadyListed = [&](const std::string& domainId) {
        for (UnitOfMeasureSystem* system : outSystems) {
            if (system->GetDomainId() == domainId)
                return true;
        }
        return false;
    };

    // A system that holds every component is listed itself; otherwise "umsMixed" stands in, once
    // at most. If metre is in one system and foot only in another, foot's system lacks metre and
    // the result is "umsMixed" alone. If the shortest list is empty, nothing is added and the call
    // still succeeds.
    for (const auto& entry : fewest->GetUnitOfMeasureSystems()) {
        UnitOfMeasureSystem* system = entry.second;
        bool all = true;
        for (const auto& component : components)
            all = all && component.GetUnitOfMeasure()->IsInUnitOfMeasureSystem(system);
        if (all) {
            outSystems.push_back(system);
        } else if (!alreadyListed("umsMixed")) {
            if (UnitOfMeasureSystem* mixed = FindUnitOfMeasureSystem("umsMixed"))
                outSystems.push_back(mixed);
        }
    }
    return SC_SUCCESS;
}

std::string UnitSystemManager::BuildCompositeLabel(const ComponentList& components)
{
    std::string label;
    if (components.empty())
        return label;
    // FinishLoad gets here while LoadUnitSystem already holds this lock, so the same task must be
    // able to take it again.
    UnitCatalogueLock lock;
    // Every match labels in turn; the last one's label stands.
    auto build = [&](CompositeUnitRepresentation& composite, const SelectionList& selection) {
        composite.BuildLabel(label, selection);
        return false;
    };
    ForEachMatchingComposite(components, build);
    return label;
}

void UnitSystemManager::ExpandCompositeUnits(const ComponentList& components, double multiplier,
                                             ComponentList& out)
{
    // Results are appended, and units that occur twice are not merged here. A factor [ft2] with
    // exponent -1 passes -1 down as multiplier, and its component ft with exponent 2 comes out as
    // ft with -2.
    for (const auto& component : components) {
        const double exponent = component.GetExponent() * multiplier;
        if (const auto* composite =
                dynamic_cast<const UnitOfMeasureComposite*>(component.GetUnitOfMeasure())) {
            // Exponents multiply through every level of nesting.
            ExpandCompositeUnits(composite->GetComponents(), exponent, out);
        } else {
            out.emplace_back(component.GetUnitOfMeasure(), exponent);
        }
    }
}

// Replaces a scalar unit whose type also has a composite representation by the base units of the
// first such representation, and converts the value in place to match. Other units pass through
// with their exponent scaled.
void UnitSystemManager::ExpandCompositeRepresentations(double& value, const ComponentList& components,
                                                       double multiplier, ComponentList& out)
{
    for (const auto& component : components) {
        UnitOfMeasure* unit = component.GetUnitOfMeasure();
        const double exponent = component.GetExponent();
        UnitType* unitType = unit->GetUnitType();
        const auto* scalar = dynamic_cast<const UnitOfMeasureScalar*>(unit);
        CompositeUnitRepresentation* composite = nullptr;
        if (unitType && scalar) {
            UnitType::RepresentationList composites;
            unitType->GetCompositeRepresentations(composites);
            if (!composites.empty())
                composite = static_cast<CompositeUnitRepresentation*>(composites.front());
        }
        if (!composite) {
            out.emplace_back(unit, exponent * multiplier);
            continue;
        }
        // The quantity is re-expressed in the representation's base units once
        // per power of the factor (a hectare squared is 10^8 square metres).
        const unsigned repeats = RepeatCount(exponent * multiplier);
        for (unsigned i = 0; i < repeats; ++i) {
            // A unit in the denominator converts the opposite way, with the two scales changing
            // places. With hectare at scale 10000 and a representation at scale 1, both without
            // offset, 3 hectares become 30000 square metres, but 5 per hectare becomes 0.0005 per
            // square metre.
            if (exponent * multiplier < 0.0) {
                double x = composite->GetScale() * value;
                x = x + composite->GetBaseOffset();
                x = x - scalar->GetBaseOffset();
                value = x / scalar->GetScale();
            } else {
                double x = scalar->GetScale() * value;
                x = x + scalar->GetBaseOffset();
                x = x - composite->GetBaseOffset();
                value = x / composite->GetScale();
            }
        }
        ExpandCompositeUnits(composite->GetBaseComponents(), exponent * multiplier, out);
    }
}

// Flattens nested units, re-expresses them in base units if asked, merges factors of the same unit
// type and then looks for a unit of what is left. The value is converted in place along the way,
// even if the result is null.
UnitOfMeasure* UnitSystemManager::ResolveUnitOfProduct(double& value, const ComponentList& components,
                                                       bool expand)
{
    ComponentList expanded;
    ExpandCompositeUnits(components, 1.0, expanded);
    ComponentList factors;
    if (expand)
        ExpandCompositeRepresentations(value, expanded, 1.0, factors);
    else
        factors = expanded;

    struct Entry {
        UnitOfMeasure* unit;
        double exponent;
    };
    // Keyed by unit type, so foot and inch meet in one entry, while a unit without a type is keyed
    // by its own id. The sorted map also gives the later lists a fixed order.
    std::map<std::string, Entry> merged;
    for (const auto& component : factors) {
        UnitOfMeasure* unit = component.GetUnitOfMeasure();
        const double e = component.GetExponent();
        const std::string key =
            unit->GetUnitType() ? unit->GetUnitType()->GetDomainId() : unit->GetDomainId();
        auto it = merged.find(key);
        if (it == merged.end()) {
            merged.emplace(key, Entry{unit, e});
            continue;
        }
        // Copied before the erase, which makes the iterator invalid.
        const Entry existing = it->second;
        merged.erase(it);
        // The factor that turns one of this unit into the merged entry's unit,
        // raised to the power in which it enters the product.
        double unitFactor = 1.0;
        // The first unit met for a type is kept. For 12 foot-inches, inch converts to 1/12 foot,
        // the value becomes 1 and the entry becomes foot with exponent 2.
        unit->Convert(existing.unit, 1.0, unitFactor);
        double factor = unitFactor;
        const unsigned repeats = RepeatCount(e);
        // Starts at 1 because the factor already holds one application.
        for (unsigned i = 1; i < repeats; ++i)
            factor *= unitFactor;
        // Powers that cancel leave no entry. For 1 mile per foot, a foot is 1/5280 mile, the value
        // is divided by that to give 5280, and the exponents 1 and -1 add up to 0.
        if (e + existing.exponent != 0.0)
            merged.emplace(key, Entry{existing.unit, existing.exponent + e});
        if (e < 0.0)
            value = value / factor;
        else
            value = value * factor;
    }

    // Everything cancelled, or there were no components: the product has no dimension left.
    if (merged.empty())
        return FindUnitOfMeasure("ratio");

    ComponentList ordered;
    for (const auto& entry : merged)
        ordered.emplace_back(entry.second.unit, entry.second.exponent);
    if (ordered.size() == 1 && ordered.front().GetExponent() == 1.0)
        return ordered.front().GetUnitOfMeasure();

    ComponentList simplified;
    for (const auto& component : ordered) {
        // Powers are first built as units of their own, keeping only the sign outside: seconds
        // with exponent -2 become the unit for seconds squared with exponent -2 / 2 = -1.
        const double magnitude = component.GetAbsoluteExponent();
        if (magnitude > 1.0) {
            ComponentList power{UnitOfMeasureComponent(component.GetUnitOfMeasure(), magnitude)};
            if (UnitOfMeasure* compositePower = CreateCompositeUnitOfMeasure(power)) {
                simplified.emplace_back(compositePower, component.GetExponent() / magnitude);
                continue;
            }
        }
        // A power for which no composite unit exists stays a factor as it is;
        // dropping it would give the product a wrong unit.
        simplified.push_back(component);
    }
    // A pure positive power, such as metres squared, is already the finished unit and needs no
    // further composite around it.
    if (simplified.size() == 1 && simplified.front().GetExponent() == 1.0)
        return simplified.front().GetUnitOfMeasure();
    return CreateCompositeUnitOfMeasure(simplified);
}
