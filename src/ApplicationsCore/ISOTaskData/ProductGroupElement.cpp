#include "ISOTaskData/ProductGroupElement.hpp"

#include <array>

ElementAttributeTable<ProductGroupElement> ProductGroupElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Row = ElementAttribute<ProductGroupElement>;
    static const std::array<Row, 3> kRows{{
        {"A", "ProductGroupId", "ElementIdValue", Kind::XmlId, true, kType, 0},
        {"B", "ProductGroupDesignator", "Designator", Kind::Text, true, 0, 32, &ProductGroupElement::m_designator},
        {"C", "ProductGroupType", "ProductType", Kind::Integer, false, 0, 0, nullptr, nullptr,
         &ProductGroupElement::m_productType},
    }};
    return kRows;
}
