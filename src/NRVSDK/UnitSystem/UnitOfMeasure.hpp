#pragma once

#include "OSWrapper/StatusCodes.hpp"

#include <map>
#include <string>

class UnitOfMeasureSystem;
class UnitRepresentation;
class UnitSystemManager;
class UnitType;

// One concrete unit (a metre, a US gallon per acre, a percent) with its texts.
// The domain id is the unit's identity in files, settings and messages and
// never changes; name, label, plural and language follow the loaded language.
class UnitOfMeasure {
public:
    using SystemMap = std::map<std::string, UnitOfMeasureSystem*>;

    UnitOfMeasure(UnitSystemManager* manager, UnitRepresentation* representation, std::string label,
                  std::string name, std::string domainId, std::string plural);
    virtual ~UnitOfMeasure();
    UnitOfMeasure(const UnitOfMeasure&) = delete;
    UnitOfMeasure& operator=(const UnitOfMeasure&) = delete;

    // Converts value (in this unit) into target. SC_PARAMETER_ERROR or SC_FAIL
    // when the units do not convert into each other.
    virtual StatusCode Convert(const UnitOfMeasure* target, double value, double& outValue) const = 0;

    std::string GetName() const;
    std::string GetLabel() const;
    std::string GetPlural() const;
    const std::string& GetDomainId() const { return m_domainId; }
    std::string GetLanguage() const;
    void SetName(std::string name);
    void SetLabel(std::string label);
    void SetPlural(std::string plural);
    void SetLanguage(std::string language);

    UnitRepresentation* GetRepresentation() const { return m_representation; }
    UnitType* GetUnitType() const;
    UnitSystemManager* GetManager() const { return m_manager; }

    // Copy of the systems the unit belongs to, by system domain id.
    SystemMap GetUnitOfMeasureSystems() const;
    std::size_t GetUnitOfMeasureSystemCount() const;
    bool IsInUnitOfMeasureSystem(const UnitOfMeasureSystem* system) const;
    void AddUnitOfMeasureSystem(UnitOfMeasureSystem* system);

private:
    friend class UnitOfMeasureSystem;
    // Records membership on this side only; the system records its side.
    void InsertSystem(UnitOfMeasureSystem* system);

    std::string m_name;
    std::string m_label;
    std::string m_plural;
    const std::string m_domainId;
    std::string m_language;
    UnitRepresentation* m_representation;
    SystemMap m_systems;
    UnitSystemManager* m_manager;
};
