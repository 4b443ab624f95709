#pragma once

#include "OSWrapper/StatusCodes.hpp"
#include "UnitSystem/UnitOfMeasureComponent.hpp"
#include "UnitSystem/UnitSystemManagerInterface.hpp"
#include "UnitSystem/UnitTypeComponent.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

class CompositeUnitRepresentation;
class UnitOfMeasure;
class UnitOfMeasureSystem;
class UnitType;
class XMLPatternNode;

// The one catalogue of units in the program: unit types (with their
// representations and units) and unit-of-measure systems, loaded from
// "UnitSystemBase.xml" and renamed by "UnitSystem.<language>.xml". Composite
// units ("km1hr-1") are composed on first use and kept until shut-down.
class UnitSystemManager : public UnitSystemManagerInterface {
public:
    using ComponentList = std::vector<UnitOfMeasureComponent>;
    using TypeComponentList = std::vector<UnitTypeComponent>;
    using SelectionList = std::vector<CompositeUnitSelection>;

    // An empty catalogue; GetManager builds and loads the program's one.
    UnitSystemManager();

    static UnitSystemManager* GetManager();
    void Initialize();

    void SetLanguage(std::string language) override;
    std::string GetLanguage() override;
    std::string GetReservedText1() override;
    std::string GetReservedText2() override;
    std::string GetSchemaVersionMajor() override;
    std::string GetSchemaVersionMinor() override;
    std::string GetContentVersionMajor() override;
    std::string GetContentVersionMinor() override;

    // Loads the base file on the first call (or while the base file has never
    // been read) and the language file "UnitSystem.<language>.xml" when the
    // language differs from the loaded one. The flag is not used.
    virtual void LoadUnitSystem(const char* language, bool flag);
    virtual ~UnitSystemManager();

    UnitOfMeasure* FindUnitOfMeasure(const std::string& domainId);
    bool IsUnitOfMeasureKnown(const std::string& domainId);
    UnitType* FindUnitType(const std::string& domainId);
    UnitOfMeasureSystem* FindUnitOfMeasureSystem(const std::string& domainId);
    UnitOfMeasure* FindUnitOfMeasureByLabel(const char* label);
    UnitOfMeasureSystem* FindUnitOfMeasureSystemByLabel(const char* label);

    void AddUnitType(UnitType* unitType);
    void AddUnitOfMeasure(UnitOfMeasure* unitOfMeasure);
    void AddUnitOfMeasureLabel(UnitOfMeasure* unitOfMeasure);
    void AddUnitOfMeasureSystem(UnitOfMeasureSystem* unitOfMeasureSystem);
    void AddUnitOfMeasureSystemLabel(UnitOfMeasureSystem* unitOfMeasureSystem);

    // Snapshots of the catalogue, in ascending order of the keys.
    std::vector<UnitType*> GetUnitTypes();
    std::vector<UnitOfMeasure*> GetUnitsOfMeasure();
    std::vector<UnitOfMeasureSystem*> GetUnitOfMeasureSystems();
    std::size_t GetUnitOfMeasureLabelCount();

    // Composition and arithmetic of units.
    UnitOfMeasure* CreateUnitOfMeasureFromId(std::string id);
    UnitOfMeasure* BuildUnitFromTokens(std::deque<std::string>& tokens);
    UnitOfMeasure* CreateCompositeUnitOfMeasure(const ComponentList& components);
    static bool MatchUnitTypeComponents(const TypeComponentList& a, const TypeComponentList& b);
    static void SelectComponentsForRepresentation(const ComponentList& components,
                                                  const TypeComponentList& types,
                                                  SelectionList& outSelection);
    StatusCode FindSystemsForComponents(const ComponentList& components,
                                        std::vector<UnitOfMeasureSystem*>& outSystems);
    std::string BuildCompositeLabel(const ComponentList& components);
    UnitOfMeasure* ResolveUnitOfProduct(double& value, const ComponentList& components, bool expand);
    static void ExpandCompositeUnits(const ComponentList& components, double multiplier, ComponentList& out);
    static void ExpandCompositeRepresentations(double& value, const ComponentList& components,
                                               double multiplier, ComponentList& out);

    // The unit-of-measure system in which the display shows values; assigned
    // by the display services.
    std::string _currentUnitOfMeasureSystem;

private:
    struct LoadContext;
    static std::int32_t HandleUnitSystemElement(std::int32_t patternId, XMLPatternNode* root,
                                                XMLPatternNode* current, void* userData, std::int32_t* stop);
    class ElementLoader;
    friend class ElementLoader;
    void FinishLoad(bool baseLoad, const std::string& language);
    static TypeComponentList TypeListOf(const ComponentList& components);
    // Calls visit with each composite representation whose unit types match
    // the components, in catalogue order, and the components it would take,
    // until visit returns true. The caller holds the catalogue lock.
    void ForEachMatchingComposite(
        const ComponentList& components,
        const std::function<bool(CompositeUnitRepresentation&, const SelectionList&)>& visit);

    std::string _schemaVersionMajor;
    std::string _schemaVersionMinor;
    std::string _contentVersionMajor;
    std::string _contentVersionMinor;
    std::string _reservedText1;
    std::string _reservedText2;
    std::string _currentLanguage;
    std::map<std::string, UnitOfMeasure*> _unitsOfMeasureLabelHT;
    std::map<std::string, UnitOfMeasureSystem*> _unitOfMeasureSystemsLabelHT;
    std::map<std::string, UnitType*> _unitTypesDomainIdHT;
    std::map<std::string, UnitOfMeasure*> _unitsOfMeasureDomainIdHT;
    std::map<std::string, UnitOfMeasureSystem*> _unitOfMeasureSystemsDomainIdHT;
    bool m_ownsCreationLock = false;
};

// Called once by the system manager's cold boot and shut-down; both return 0.
int UnitSystemStartup();
int UnitSystemShutdown();
