#pragma once

#include "OSWrapper/StatusCodes.hpp"

#include <string>
#include <vector>

class UnitOfMeasure;
class UnitOfMeasureSystem;
class UnitRepresentation;
class UnitSystemManager;

// One kind of quantity (a length, an application rate ...): all units that
// convert into each other, grouped into representations that it owns.
class UnitType {
public:
    using RepresentationList = std::vector<UnitRepresentation*>;

    UnitType();
    UnitType(UnitSystemManager* manager, std::string name, std::string domainId);
    virtual ~UnitType();
    UnitType(const UnitType&) = delete;
    UnitType& operator=(const UnitType&) = delete;

    virtual StatusCode AddUnitRepresentation(UnitRepresentation* unitRepresentation);

    std::string GetName() const;
    const std::string& GetDomainId() const { return m_domainId; }
    std::string GetLanguage() const;
    UnitSystemManager* GetManager() const { return m_manager; }
    void SetName(std::string name);
    void SetLanguage(std::string language);

    UnitRepresentation* FindUnitRepresentation(const std::string& repDomainID) const;
    // The list changes only while the unit files are loaded.
    const RepresentationList& GetRepresentations() const { return m_representations; }
    StatusCode GetCompositeRepresentations(RepresentationList& outList) const;
    bool HasCompositeRepresentation() const;
    StatusCode GetUnitsOfMeasure(std::vector<UnitOfMeasure*>& outList) const;
    StatusCode GetUnitsOfMeasureInSystem(const UnitOfMeasureSystem* system,
                                         std::vector<UnitOfMeasure*>& outList) const;

private:
    std::string m_language;
    std::string m_name;
    std::string m_domainId;
    UnitSystemManager* m_manager = nullptr;
    RepresentationList m_representations;
};
