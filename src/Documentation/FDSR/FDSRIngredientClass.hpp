#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "FDSR/FDSRUIBaseClass.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// One of the six ingredient slots of a product application's tank mix. With
// no tank mix, slot 0 stands for the single product applied and its rate
// follows the operation's rate.
class FDSRIngredientClass : public FDSRUIBaseClass {
public:
    explicit FDSRIngredientClass(std::uint32_t index);

    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool notify) override;

    void Clear();
    // Takes the template's ingredient of this slot; a template with fewer
    // ingredients leaves the slot cleared.
    void FillFromMixTemplate(const BDC_ERID& templateId);

    std::uint32_t GetIndex() const { return m_index; }
    const BDC_ERID& GetType() const { return m_type; }
    const std::string& GetTypeName() const { return m_typeName; }
    const BDC_ERID& GetProduct() const { return m_product; }
    const std::string& GetProductName() const { return m_productName; }
    const VariableNumber& GetRate() const { return m_rate; }
    void SetType(const BDC_ERID& type) { m_type = type; }
    void SetProduct(const BDC_ERID& product) { m_product = product; }
    void SetRate(const VariableNumber& rate) { m_rate = rate; }

private:
    BDC_ERID m_type;
    std::string m_typeName;
    BDC_ERID m_product;
    std::string m_productName;
    VariableNumber m_rate;
    std::uint32_t m_index;
};
