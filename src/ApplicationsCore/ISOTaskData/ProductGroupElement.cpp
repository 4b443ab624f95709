#include "ISOTaskData/ProductGroupElement.hpp"

#include <array>

ElementAttributeTable<ProductGroupElement> ProductGroupElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Row = ElementAttribute<ProductGroupElement>;
    static const std::array<Row, 3> kRows{{
        {"A", "ProductGroupId", "ElementIdValue", Kind::XmlId, true, kType, 0},
        {"B", "ProductGroupDesignator", "Designator", Kind::Text, true, 0, 32, &ProductGroupElement::m_designator},
        {.letter = "C", .isoName = "ProductGroupType", .column = "ProductType", .kind = Kind::Integer,
         .required = false, .refType = 0, .limit = 0, .integer = &ProductGroupElement::m_productType,
         .sinceVersion = 4},
    }};
    return kRows;
}
