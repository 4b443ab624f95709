#pragma once

#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitOfMeasureComponent.hpp"

#include <vector>

// A unit that is a product of powers of other units (kilometres per hour is
// (km, 1), (hr, -1)); it converts factor by factor.
class UnitOfMeasureComposite : public UnitOfMeasure {
public:
    using ComponentList = std::vector<UnitOfMeasureComponent>;

    UnitOfMeasureComposite(UnitSystemManager* manager, UnitRepresentation* representation, std::string label,
                           std::string name, std::string domainId, std::string plural);
    ~UnitOfMeasureComposite() override;

    StatusCode Convert(const UnitOfMeasure* target, double value, double& outValue) const override;

    void AddComponent(UnitOfMeasure* unit, double exponent);
    const ComponentList& GetComponents() const { return m_components; }
    std::size_t GetComponentCount() const { return m_components.size(); }
    bool FindComponent(const UnitOfMeasure* unit, UnitOfMeasureComponent& outComponent) const;
    void CopyComponents(ComponentList& outList, std::size_t startIndex) const;

    // Converts a value given in the product of the source components into the
    // product of the target components, pairing the lists by position.
    static StatusCode ConvertComponents(const ComponentList& source, const ComponentList& target,
                                        double value, double& outValue);

private:
    // Filled while the unit is built, before it is published to other tasks.
    ComponentList m_components;
};
