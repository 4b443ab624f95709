#include "ISOTaskData/DeviceProcessDataElement.hpp"

#include <array>

#include "ISOTaskData/ElementValidation.hpp"

ElementAttributeTable<DeviceProcessDataElement> DeviceProcessDataElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = DeviceProcessDataElement;
    static const std::array<ElementAttribute<Element>, 6> kRows{{
        {.letter = "A", .isoName = "DeviceProcessDataObjectId", .column = "ObjectId", .kind = Kind::UInt16,
         .required = true, .refType = 0, .limit = 0, .uint16 = &Element::m_objectId, .minimum = 1, .maximum = 65534},
        {.letter = "B", .isoName = "DeviceProcessDataDDI", .column = "DataDDI", .kind = Kind::Hex, .required = true,
         .refType = 0, .limit = 4, .hex = &Element::m_dataDDI},
        {.letter = "C", .isoName = "DeviceProcessDataProperty", .column = "Property", .kind = Kind::Scalar,
         .required = true, .refType = 0, .limit = kNoProperty, .scalar = &Element::m_property},
        {.letter = "D", .isoName = "DeviceProcessDataTriggerMethods", .column = "TriggerMethods", .kind = Kind::Byte,
         .required = true, .refType = 0, .limit = 0, .byte = &Element::m_triggerMethods, .minimum = 0, .maximum = 31},
        {.letter = "E", .isoName = "DeviceProcessDataDesignator", .column = "Designator", .kind = Kind::Text,
         .required = false, .refType = 0, .limit = 32, .text = &Element::m_designator},
        {.letter = "F", .isoName = "DeviceValuePresentationObjectId", .column = "PresentationObjectId",
         .kind = Kind::UInt16, .required = false, .refType = 0, .limit = 0, .uint16 = &Element::m_presentationObjectId,
         .minimum = 1, .maximum = 65534},
    }};
    return kRows;
}

void DeviceProcessDataElement::Validate(bool& ok)
{
    // The control source bit (4) came with version 4.
    ValidateTypeInRange(m_property, 0, HighestOfVersion(3, 7), kType, ok, "Property attribute isn't valid");
}
