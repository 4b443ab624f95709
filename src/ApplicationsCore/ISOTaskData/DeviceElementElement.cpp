#include "ISOTaskData/DeviceElementElement.hpp"

#include <array>

ElementAttributeTable<DeviceElementElement> DeviceElementElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = DeviceElementElement;
    static const std::array<ElementAttribute<Element>, 6> kRows{{
        {.letter = "A", .isoName = "DeviceElementId", .column = "ElementIdValue", .kind = Kind::XmlId,
         .required = true, .refType = kType, .limit = 0},
        {.letter = "B", .isoName = "DeviceElementObjectId", .column = "ElementObjectId", .kind = Kind::UInt16,
         .required = true, .refType = 0, .limit = 0, .uint16 = &Element::m_elementObjectId, .minimum = 1,
         .maximum = 65534},
        {.letter = "C", .isoName = "DeviceElementType", .column = "Type", .kind = Kind::Scalar, .required = true,
         .refType = 0, .limit = kNoType, .scalar = &Element::m_type},
        {.letter = "D", .isoName = "DeviceElementDesignator", .column = "Designator", .kind = Kind::Text,
         .required = false, .refType = 0, .limit = 32, .text = &Element::m_designator},
        {.letter = "E", .isoName = "DeviceElementNumber", .column = "ElementNumber", .kind = Kind::UInt16,
         .required = true, .refType = 0, .limit = 0, .uint16 = &Element::m_elementNumber, .minimum = 0,
         .maximum = 4095},
        {.letter = "F", .isoName = "ParentObjectId", .column = "ParentObjectId", .kind = Kind::UInt16,
         .required = true, .refType = 0, .limit = 0, .uint16 = &Element::m_parentObjectId, .minimum = 0,
         .maximum = 65534},
    }};
    return kRows;
}

// A type the file did not give (8) or gave as no number (0) is refused too.
void DeviceElementElement::ValidateMore(bool& ok)
{
    if (m_type < 1 || m_type > 7) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "Type attribute isn't valid", m_elementIdValue);
        ok = false;
    }
}
