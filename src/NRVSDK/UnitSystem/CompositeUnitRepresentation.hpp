#pragma once

#include "UnitSystem/UnitOfMeasureComponent.hpp"
#include "UnitSystem/UnitRepresentation.hpp"
#include "UnitSystem/UnitTypeComponent.hpp"

#include <memory>
#include <string>
#include <vector>

class UnitOfMeasureComposite;
class UnitOfMeasureSystem;

// Expresses a unit type as a product of powers of other unit types (a speed
// as length / time). Its units are built on demand, one per choice of a unit
// for each factor, and carry the texts composed from the factors' texts.
class CompositeUnitRepresentation : public UnitRepresentation {
public:
    using BaseComponentList = std::vector<UnitOfMeasureComponent>;
    using TypeComponentList = std::vector<UnitTypeComponent>;
    using SelectionList = std::vector<CompositeUnitSelection>;

    // Leaves both component lists absent; additions then fail.
    CompositeUnitRepresentation();
    CompositeUnitRepresentation(UnitSystemManager* manager, UnitType* unitType, std::string domainId,
                                double scale, double baseOffset);
    ~CompositeUnitRepresentation() override;

    virtual StatusCode AddComponent(const UnitOfMeasureComponent& baseComponent,
                                    const UnitTypeComponent& typeComponent);
    StatusCode AddBaseComponent(const UnitOfMeasureComponent& baseComponent);
    StatusCode AddTypeComponent(const UnitTypeComponent& typeComponent);

    double GetScale() const { return m_scale; }
    double GetBaseOffset() const { return m_baseOffset; }
    const BaseComponentList& GetBaseComponents() const;
    std::size_t GetBaseComponentCount() const { return m_baseComponents ? m_baseComponents->size() : 0; }
    const TypeComponentList& GetTypeComponents() const;
    std::size_t GetTypeComponentCount() const { return m_typeComponents ? m_typeComponents->size() : 0; }
    bool FindTypeComponent(const UnitType* unitType, UnitTypeComponent& outComponent) const;

    // The composite unit for the selection: the one the manager already knows
    // under the composed domain id, or a new one added to this representation.
    UnitOfMeasure* CreateUnitOfMeasure(const SelectionList& selections);
    void BuildLabel(std::string& outLabel, const SelectionList& selections) const;
    StatusCode CreateUnitsForSystem(UnitOfMeasureSystem* system, SelectionList& selections,
                                    std::size_t depth);

    StatusCode ConvertFromComposite(const UnitOfMeasureComposite* source, const UnitOfMeasure* target,
                                    double value, double& outValue) const;

    struct ComposedTexts {
        std::string domainId;
        std::string label;
        std::string name;
        std::string plural;
    };
    ComposedTexts ComposeTexts(const SelectionList& selections) const;

private:
    std::string m_separator;
    std::unique_ptr<TypeComponentList> m_typeComponents;
    std::unique_ptr<BaseComponentList> m_baseComponents;
    double m_scale = 1.0;
    double m_baseOffset = 0.0;
};
