/*
 * Describes one kind of quantity: its default unit with digits and decimals, its texts, an
 * optional presentation range and the preferences it can be displayed with. The preferences lie in
 * two maps owned by the object, one with a default per unit system, the other with allowed
 * preferences per system and unit. Lookups go by domain ids, so a key object with the same unit
 * and system finds the stored preference. Initialize has to come before SetUnitType, which
 * compares with the default unit; once a type is set, SetDefaultPreference refuses units of
 * another type.
 */
#include "RepresentationSystem/VariableRepresentation.hpp"

#include "OSWrapper/Assert.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "RepresentationSystem/UnitOfMeasurePreference.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitOfMeasureSystem.hpp"

namespace {

constexpr const char* kSource = "RepresentationSystem\\VariableRepresentation";

// The system with the lowest domain id the unit belongs to.
const UnitOfMeasureSystem* FirstSystemOf(const UnitOfMeasure* unit)
{
    if (unit == nullptr)
        return nullptr;
    UnitOfMeasure::SystemMap systems = unit->GetUnitOfMeasureSystems();
    return systems.empty() ? nullptr : systems.begin()->second;
}

// Converts one limit through a BaseNumber and changes value only on success: 1000 with m as from
// and km as to becomes 1.
bool ConvertLimit(UnitOfMeasure* from, UnitOfMeasure* to, double& value)
{
    BaseNumber number;
    if (number.SetValue(value, from) != SC_SUCCESS || number.SetTargetUnitOfMeasure(to) != SC_SUCCESS)
        return false;
    value = number.GetTargetValue();
    return true;
}

} // namespace

VariableRepresentation::VariableRepresentation() = default;

// Deletes what both maps hold, so a preference may lie in one of them only, and only once.
// SetDefaultPreference and AddPreference each look at the other map before they take one in.
VariableRepresentation::~VariableRepresentation()
{
    for (auto& entry : m_defaultPreferences)
        delete entry.second;
    m_defaultPreferences.clear();
    for (auto& system : m_allowedPreferences)
        for (auto& entry : system.second)
            delete entry.second;
    m_allowedPreferences.clear();
}

StatusCode VariableRepresentation::Initialize(RepresentationManager* manager, const std::string& domainId,
                                              std::uint32_t domainTag, bool useThousandSeparators,
                                              UnitOfMeasure* defaultUnit, std::int16_t digits,
                                              std::int16_t decimals)
{
    // Cleared first and set again near the end, so a call that fails halfway leaves the
    // representation uninitialized.
    SetInitialized(false);
    // These come from the representation file; a faulty one is refused here
    // rather than failing SetDefaults' check.
    if (defaultUnit == nullptr || digits <= 0 || decimals < 0)
        return SC_PARAMETER_ERROR;
    StatusCode status = Representation::Initialize(manager, domainId, domainTag);
    if (status != SC_SUCCESS)
        return status;
    SetDefaults(defaultUnit, digits, decimals);
    m_useThousandSeparators = useThousandSeparators;
    // Until SetUnitType is called, SetDefaultPreference accepts units of any type.
    m_unitType = nullptr;
    SetPrefix(std::string());
    SetPostfix(std::string());
    SetAlternateLabel(std::string());
    SetInitialized(true);
    m_hasRange = false;
    m_rangeMinimum = 0.0;
    m_rangeMaximum = 0.0;
    return SC_SUCCESS;
}

void VariableRepresentation::SetDefaults(UnitOfMeasure* unit, std::int16_t digits, std::int16_t decimals)
{
    if (unit == nullptr || digits <= 0 || decimals < 0)
        NRV_ASSERT(false, kSource);
    m_defaultUnit = unit;
    m_digits = digits;
    m_decimals = decimals;
}

void VariableRepresentation::GetDefaults(UnitOfMeasure*& unit, std::int16_t& digits,
                                         std::int16_t& decimals) const
{
    unit = m_defaultUnit;
    digits = m_digits;
    decimals = m_decimals;
}

bool VariableRepresentation::SetUnitType(UnitType* unitType)
{
    // The default unit already fixes the type, so this call can only confirm it; without a default
    // unit it fails.
    if (m_defaultUnit == nullptr || m_defaultUnit->GetUnitType() != unitType)
        return false;
    m_unitType = unitType;
    return true;
}

std::string VariableRepresentation::GetPrefix() const
{
    return ReadText(m_prefix);
}

std::string VariableRepresentation::GetPostfix() const
{
    return ReadText(m_postfix);
}

std::string VariableRepresentation::GetAlternateLabel() const
{
    return ReadText(m_alternateLabel);
}

void VariableRepresentation::SetPrefix(const std::string& prefix)
{
    WriteText(m_prefix, prefix);
}

void VariableRepresentation::SetPostfix(const std::string& postfix)
{
    WriteText(m_postfix, postfix);
}

void VariableRepresentation::SetAlternateLabel(const std::string& label)
{
    WriteText(m_alternateLabel, label);
}

// The limits are meant in the default unit, from which GetPresentationRange converts them. Equal
// limits are accepted; a reversed pair is refused and the earlier range stays.
bool VariableRepresentation::SetPresentationRange(double minimum, double maximum)
{
    if (minimum > maximum)
        return false;
    m_rangeMinimum = minimum;
    m_rangeMaximum = maximum;
    m_hasRange = true;
    return true;
}

// Looks for a range in three places: a preference for the unit itself, the representation's own
// range, then the first default preference. The last two are converted when their unit differs
// from the one asked for.
bool VariableRepresentation::GetPresentationRange(const UnitOfMeasure* unit, double& minimum,
                                                  double& maximum) const
{
    const UnitOfMeasurePreference* own = FindDefaultPreferenceForUnit(unit);
    if (own == nullptr)
        own = FindPreferenceForUnit(unit);
    // A preference for this very unit decides alone, even when it answers false; the
    // representation's own range is not tried after it.
    if (own != nullptr)
        return own->GetPresentationRange(minimum, maximum);

    UnitOfMeasure* rangeUnit = nullptr;
    bool result = false;
    if (m_hasRange) {
        minimum = m_rangeMinimum;
        maximum = m_rangeMaximum;
        rangeUnit = m_defaultUnit;
        result = true;
    } else if (const UnitOfMeasurePreference* first = GetFirstDefaultPreference()) {
        result = first->GetPresentationRange(minimum, maximum);
        rangeUnit = first->GetUnitOfMeasure();
    } else {
        return false;
    }
    // A range of 0 to 1000 in m asked for in km comes back as 0 to 1. If the second conversion
    // fails, minimum has already been replaced, so callers use the limits only after true.
    if (result && rangeUnit != unit) {
        // Needed because BaseNumber takes its target unit as a non-const pointer.
        auto* target = const_cast<UnitOfMeasure*>(unit);
        if (!ConvertLimit(rangeUnit, target, minimum) || !ConvertLimit(rangeUnit, target, maximum))
            return false;
    }
    return result;
}

UnitOfMeasurePreference* VariableRepresentation::GetDefaultPreference(const std::string& systemId) const
{
    if (systemId.empty())
        return nullptr;
    auto it = m_defaultPreferences.find(systemId);
    return it == m_defaultPreferences.end() ? nullptr : it->second;
}

bool VariableRepresentation::HasDefaultPreference(const std::string& systemId) const
{
    return GetDefaultPreference(systemId) != nullptr;
}

bool VariableRepresentation::IsDefaultPreference(const UnitOfMeasurePreference* preference) const
{
    if (preference == nullptr || preference->GetUnitOfMeasureSystem() == nullptr)
        return false;
    const UnitOfMeasurePreference* current =
        GetDefaultPreference(preference->GetUnitOfMeasureSystem()->GetDomainId());
    // Compared through the preference's own operator== and not by address, so a temporary key can
    // match the stored default.
    return current != nullptr && *current == preference;
}

UnitOfMeasure* VariableRepresentation::GetUnitOfMeasureForSystem(const std::string& systemId) const
{
    const UnitOfMeasurePreference* preference = GetDefaultPreference(systemId);
    return preference != nullptr ? preference->GetUnitOfMeasure() : nullptr;
}

bool VariableRepresentation::HasSystemPreferences(const std::string& systemId) const
{
    auto it = m_allowedPreferences.find(systemId);
    return it != m_allowedPreferences.end() && !it->second.empty();
}

// Goes through the system first and the unit second, the same two keys AddPreference stores under.
// Default preferences are not searched here.
UnitOfMeasurePreference* VariableRepresentation::GetPreference(const std::string& unitId,
                                                               const std::string& systemId) const
{
    if (unitId.empty() || systemId.empty())
        return nullptr;
    auto system = m_allowedPreferences.find(systemId);
    if (system == m_allowedPreferences.end())
        return nullptr;
    auto it = system->second.find(unitId);
    return it == system->second.end() ? nullptr : it->second;
}

// Uses the argument only as a key: its unit and system ids lead to the stored object, and its
// digits or decimals play no part.
UnitOfMeasurePreference*
VariableRepresentation::GetPreference(const UnitOfMeasurePreference* preference) const
{
    if (preference == nullptr || preference->GetUnitOfMeasure() == nullptr ||
        preference->GetUnitOfMeasureSystem() == nullptr)
        return nullptr;
    return GetPreference(preference->GetUnitOfMeasure()->GetDomainId(),
                         preference->GetUnitOfMeasureSystem()->GetDomainId());
}

bool VariableRepresentation::HasPreference(const UnitOfMeasureSystem* system, const UnitOfMeasure* unit) const
{
    if (system == nullptr || unit == nullptr)
        return false;
    return GetPreference(unit->GetDomainId(), system->GetDomainId()) != nullptr;
}

bool VariableRepresentation::HasPreference(const UnitOfMeasurePreference* preference) const
{
    return GetPreference(preference) != nullptr;
}

// Looks only in the first system of the unit. For a unit in systems A and B, a default stored
// under B alone is not found here, whereas VariableNumber::ChooseUnitOfMeasurePreference goes
// through all systems of the unit.
UnitOfMeasurePreference* VariableRepresentation::FindDefaultPreferenceForUnit(const UnitOfMeasure* unit) const
{
    const UnitOfMeasureSystem* system = FirstSystemOf(unit);
    if (system == nullptr)
        return nullptr;
    UnitOfMeasurePreference* preference = GetDefaultPreference(system->GetDomainId());
    return preference != nullptr && preference->GetUnitOfMeasure() == unit ? preference : nullptr;
}

UnitOfMeasurePreference* VariableRepresentation::FindPreferenceForUnit(const UnitOfMeasure* unit) const
{
    const UnitOfMeasureSystem* system = FirstSystemOf(unit);
    if (system == nullptr)
        return nullptr;
    // unit is not null here, because FirstSystemOf returns nullptr for a null unit.
    return GetPreference(unit->GetDomainId(), system->GetDomainId());
}

// Appends to out without clearing it, so a caller can collect several systems in one list. The
// default, if asked for, comes after the allowed preferences. The pointers remain owned by the
// representation.
void VariableRepresentation::GetPreferences(const std::string& systemId, bool includeDefault,
                                            PreferenceList& out) const
{
    if (systemId.empty())
        return;
    auto system = m_allowedPreferences.find(systemId);
    if (system != m_allowedPreferences.end())
        for (const auto& entry : system->second)
            out.push_back(entry.second);
    if (includeDefault)
        if (UnitOfMeasurePreference* preference = GetDefaultPreference(systemId))
            out.push_back(preference);
}

// Gives the units in the order of GetPreferences, likewise appended to what out already holds.
void VariableRepresentation::GetUnitsForSystem(const std::string& systemId, bool includeDefault,
                                               std::vector<UnitOfMeasure*>& out) const
{
    PreferenceList preferences;
    GetPreferences(systemId, includeDefault, preferences);
    for (const UnitOfMeasurePreference* preference : preferences)
        out.push_back(preference->GetUnitOfMeasure());
}

UnitOfMeasurePreference* VariableRepresentation::GetFirstDefaultPreference() const
{
    return m_defaultPreferences.empty() ? nullptr : m_defaultPreferences.begin()->second;
}

// On true the representation owns the preference and deletes it later; on false it stays with the
// caller, who still has to free it.
bool VariableRepresentation::SetDefaultPreference(UnitOfMeasurePreference* preference)
{
    if (preference == nullptr) {
        UnitOfMeasurePreference* uomPreference = preference;
        NRV_ASSERT(NULL != uomPreference, kSource);
        return false;
    }
    UnitOfMeasure* unit = preference->GetUnitOfMeasure();
    UnitOfMeasureSystem* system = preference->GetUnitOfMeasureSystem();
    if (unit == nullptr || system == nullptr)
        return false;
    if (m_unitType != nullptr && unit->GetUnitType() != m_unitType)
        return false;
    // A preference for the same unit and system in the allowed map rules out a default for that
    // pair, which keeps one object from being owned by both maps.
    if (GetPreference(unit->GetDomainId(), system->GetDomainId()) != nullptr)
        return false;
    auto it = m_defaultPreferences.find(system->GetDomainId());
    if (it != m_defaultPreferences.end()) {
        // A default with the same unit is kept, not replaced. This also catches the same object
        // passed twice, which would otherwise be deleted below and then stored.
        if (it->second->GetUnitOfMeasure() != nullptr &&
            it->second->GetUnitOfMeasure()->GetDomainId() == unit->GetDomainId())
            return false;
        // Replacing a default, say m by ft, destroys the old object and so ends every pointer
        // handed out to it.
        delete it->second;
        m_defaultPreferences.erase(it);
    }
    m_defaultPreferences[system->GetDomainId()] = preference;
    return true;
}

// Ownership follows the result as in SetDefaultPreference: taken on true, left with the caller on
// false.
bool VariableRepresentation::AddPreference(UnitOfMeasurePreference* preference)
{
    if (preference == nullptr) {
        NRV_ASSERT(false, kSource);
        return false;
    }
    UnitOfMeasure* unit = preference->GetUnitOfMeasure();
    UnitOfMeasureSystem* system = preference->GetUnitOfMeasureSystem();
    if (unit == nullptr || system == nullptr)
        return false;
    // The default map already owns an equal preference, so this one is not taken in.
    if (IsDefaultPreference(preference))
        return false;
    // Creates the inner map when the system is new; HasSystemPreferences therefore also checks
    // that it is not empty.
    UnitPreferenceMap& units = m_allowedPreferences[system->GetDomainId()];
    // emplace does not overwrite: a second preference for the same unit and system gives false,
    // and the first one stays, along with the pointers to it.
    return units.emplace(unit->GetDomainId(), preference).second;
}
