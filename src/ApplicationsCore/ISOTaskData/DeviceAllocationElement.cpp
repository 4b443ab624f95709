#include "ISOTaskData/DeviceAllocationElement.hpp"

#include <array>

ElementAttributeTable<DeviceAllocationElement> DeviceAllocationElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = DeviceAllocationElement;
    static const std::array<ElementAttribute<Element>, 3> kRows{{
        {.letter = "A", .isoName = "ClientNAMEValue", .column = "WorkingSetNAMEValue", .kind = Kind::Hex,
         .required = true, .refType = 0, .limit = 16, .hex = &Element::m_nameValue},
        {.letter = "B", .isoName = "ClientNAMEMask", .column = "WorkingSetNAMEMask", .kind = Kind::Hex,
         .required = false, .refType = 0, .limit = 16, .hex = &Element::m_nameMask},
        {.letter = "C", .isoName = "DeviceIdRef", .column = "DeviceIdRef", .kind = Kind::IdRef, .required = false,
         .refType = TASKDATA_DVC_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_deviceIdRef},
    }};
    return kRows;
}
