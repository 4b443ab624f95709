#pragma once

#include "RepresentationSystem/Representation.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class UnitOfMeasure;
class UnitOfMeasurePreference;
class UnitOfMeasureSystem;
class UnitType;

// A kind of number (a width, a speed, a rate): the unit type its values must
// have, a default unit with digits and decimals, a presentation range, and per
// unit-of-measure system a default display unit and further allowed ones.
// The maps are ordered by domain id, so every search runs in ascending order
// of system id and unit id.
class VariableRepresentation : public Representation {
public:
    using PreferenceList = std::vector<UnitOfMeasurePreference*>;
    using UnitPreferenceMap = std::map<std::string, UnitOfMeasurePreference*>;

    VariableRepresentation();
    ~VariableRepresentation() override;

    StatusCode Initialize(RepresentationManager* manager, const std::string& domainId,
                          std::uint32_t domainTag, bool useThousandSeparators, UnitOfMeasure* defaultUnit,
                          std::int16_t digits, std::int16_t decimals);

    void SetDefaults(UnitOfMeasure* unit, std::int16_t digits, std::int16_t decimals);
    void GetDefaults(UnitOfMeasure*& unit, std::int16_t& digits, std::int16_t& decimals) const;
    UnitOfMeasure* GetDefaultUnit() const { return m_defaultUnit; }
    std::int16_t GetDigits() const { return m_digits; }
    std::int16_t GetDecimals() const { return m_decimals; }

    // False, and nothing changes, when the type is not the default unit's.
    bool SetUnitType(UnitType* unitType);
    UnitType* GetUnitType() const { return m_unitType; }

    bool UsesThousandSeparators() const { return m_useThousandSeparators; }
    void SetUseThousandSeparators(bool use) { m_useThousandSeparators = use; }

    std::string GetPrefix() const;
    std::string GetPostfix() const;
    std::string GetAlternateLabel() const;
    void SetPrefix(const std::string& prefix);
    void SetPostfix(const std::string& postfix);
    void SetAlternateLabel(const std::string& label);

    bool SetPresentationRange(double minimum, double maximum);
    bool GetPresentationRange(const UnitOfMeasure* unit, double& minimum, double& maximum) const;

    UnitOfMeasurePreference* GetDefaultPreference(const std::string& systemId) const;
    bool HasDefaultPreference(const std::string& systemId) const;
    bool IsDefaultPreference(const UnitOfMeasurePreference* preference) const;
    UnitOfMeasure* GetUnitOfMeasureForSystem(const std::string& systemId) const;
    bool HasSystemPreferences(const std::string& systemId) const;
    UnitOfMeasurePreference* GetPreference(const std::string& unitId, const std::string& systemId) const;
    UnitOfMeasurePreference* GetPreference(const UnitOfMeasurePreference* preference) const;
    bool HasPreference(const UnitOfMeasureSystem* system, const UnitOfMeasure* unit) const;
    bool HasPreference(const UnitOfMeasurePreference* preference) const;
    UnitOfMeasurePreference* FindDefaultPreferenceForUnit(const UnitOfMeasure* unit) const;
    UnitOfMeasurePreference* FindPreferenceForUnit(const UnitOfMeasure* unit) const;
    void GetPreferences(const std::string& systemId, bool includeDefault, PreferenceList& out) const;
    // The units of GetPreferences, in the same order.
    void GetUnitsForSystem(const std::string& systemId, bool includeDefault,
                           std::vector<UnitOfMeasure*>& out) const;
    // The default preference of the system with the lowest domain id, or null.
    UnitOfMeasurePreference* GetFirstDefaultPreference() const;

    // Both take ownership on success; on failure the caller keeps the object.
    bool SetDefaultPreference(UnitOfMeasurePreference* preference);
    bool AddPreference(UnitOfMeasurePreference* preference);

private:
    bool m_useThousandSeparators = false;
    std::string m_prefix;
    std::string m_postfix;
    std::string m_alternateLabel;
    UnitType* m_unitType = nullptr;
    std::map<std::string, UnitOfMeasurePreference*> m_defaultPreferences;
    std::map<std::string, UnitPreferenceMap> m_allowedPreferences;
    UnitOfMeasure* m_defaultUnit = nullptr;
    std::int16_t m_digits = -1;
    std::int16_t m_decimals = -1;
    double m_rangeMinimum = 0.0;
    double m_rangeMaximum = 0.0;
    bool m_hasRange = false;
};
