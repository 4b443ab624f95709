#pragma once

#include "OSWrapper/StatusCodes.hpp"

#include <map>
#include <string>
#include <vector>

class UnitOfMeasure;
class UnitOfMeasureScalar;
class UnitSystemManager;
class UnitType;

// One way of expressing a unit type: the set of its units that convert into
// each other directly. A plain representation holds scalar units; it owns them.
class UnitRepresentation {
public:
    using UnitMap = std::map<std::string, UnitOfMeasure*>;

    UnitRepresentation();
    UnitRepresentation(UnitSystemManager* manager, UnitType* unitType, std::string domainId);
    virtual ~UnitRepresentation();
    UnitRepresentation(const UnitRepresentation&) = delete;
    UnitRepresentation& operator=(const UnitRepresentation&) = delete;

    // True when the unit was added; the representation then owns it. A
    // refused unit stays the caller's.
    virtual bool AddUnitOfMeasure(UnitOfMeasure* unitOfMeasure);

    const std::string& GetDomainId() const { return m_domainId; }
    UnitType* GetUnitType() const { return m_unitType; }
    UnitSystemManager* GetManager() const { return m_manager; }

    // Copy of the unit map (ascending domain id).
    UnitMap GetUnitsOfMeasure() const;
    // Appends the units in map order.
    StatusCode GetUnitsOfMeasure(std::vector<UnitOfMeasure*>& outList) const;
    bool HoldsUnitOfMeasure(const UnitOfMeasure* unitOfMeasure) const;

    // Converts a scalar unit's value into a composite unit of another,
    // composite representation of the same unit type.
    StatusCode ConvertToComposite(const UnitOfMeasureScalar* source, const UnitOfMeasure* target,
                                  double value, double& outValue) const;

private:
    UnitMap m_units;
    std::string m_domainId;
    UnitType* m_unitType = nullptr;
    UnitSystemManager* m_manager = nullptr;
};
