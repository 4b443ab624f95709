#pragma once

#include <string>

#include "ISOTaskData/TableElement.hpp"

// A product (PDT), directly under the root: applied, seeded or harvested,
// with its group, its value presentation and the DDI its amounts are given
// in.
class ProductElement : public TableElement<ProductElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_PDT_ELEMENT_TYPE;
    static constexpr char kCode[] = "PDT";
    static constexpr const char* kTable = TASKDATA_PDT_ELEMENT_TABLE;
    static constexpr char kEmptyNameMessage[] = "Designator attribute is empty";

    ProductElement() = default;

    static ElementAttributeTable<ProductElement> Attributes();
    const OptionalValue<std::string>& RequiredName() const { return m_designator; }

    void SetDesignator(const std::string& value) { Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }
    void SetProductGroupIdRef(std::int32_t type, std::int32_t idValue) { m_productGroupIdRef = {type, idValue}; }
    ElementRef GetProductGroupIdRef() const { return m_productGroupIdRef; }
    void SetValuePresentationIdRef(std::int32_t type, std::int32_t idValue)
    {
        m_valuePresentationIdRef = {type, idValue};
    }
    ElementRef GetValuePresentationIdRef() const { return m_valuePresentationIdRef; }
    void SetAmountDDI(std::uint64_t ddi) { m_amountDDI = {ddi, true}; }
    OptionalValue<std::uint64_t> GetAmountDDI() const { return m_amountDDI; }

private:
    OptionalValue<std::string> m_designator;
    ElementRef m_productGroupIdRef;
    ElementRef m_valuePresentationIdRef;
    OptionalValue<std::uint64_t> m_amountDDI;
};
