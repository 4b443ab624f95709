#include "ISOTaskData/ProductElement.hpp"

#include <array>

ElementAttributeTable<ProductElement> ProductElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Row = ElementAttribute<ProductElement>;
    // A DDI has at most four hexadecimal digits and is written with four.
    static const std::array<Row, 5> kRows{{
        {"A", "ProductId", "ElementIdValue", Kind::XmlId, true, kType, 0},
        {"B", "ProductDesignator", "Designator", Kind::Text, true, 0, 32, &ProductElement::m_designator},
        {"C", "ProductGroupIdRef", "ProductGroupIdRef", Kind::IdRef, false, TASKDATA_PGP_ELEMENT_TYPE, 0, nullptr,
         &ProductElement::m_productGroupIdRef},
        {"D", "ValuePresentationIdRef", "ValuePresentationIdRef", Kind::IdRef, false, TASKDATA_VPN_ELEMENT_TYPE, 0,
         nullptr, &ProductElement::m_valuePresentationIdRef},
        {"E", "QuantityDDI", "AmountDDI", Kind::Hex, false, 0, 4, nullptr, nullptr, nullptr,
         &ProductElement::m_amountDDI},
    }};
    return kRows;
}
