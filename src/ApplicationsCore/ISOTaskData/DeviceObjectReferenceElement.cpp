#include "ISOTaskData/DeviceObjectReferenceElement.hpp"

#include <array>

ElementAttributeTable<DeviceObjectReferenceElement> DeviceObjectReferenceElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = DeviceObjectReferenceElement;
    static const std::array<ElementAttribute<Element>, 1> kRows{{
        {.letter = "A", .isoName = "DeviceObjectId", .column = "DeviceObjectId", .kind = Kind::UInt16,
         .required = true, .refType = 0, .limit = 0, .uint16 = &Element::m_deviceObjectId, .minimum = 1,
         .maximum = 65534},
    }};
    return kRows;
}
