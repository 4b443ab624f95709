#include "ISOTaskData/ConnectionElement.hpp"

#include <array>

#include "ISOTaskData/ElementValidation.hpp"

ElementAttributeTable<ConnectionElement> ConnectionElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = ConnectionElement;
    static const std::array<ElementAttribute<Element>, 4> kRows{{
        {.letter = "A", .isoName = "DeviceIdRef_0", .column = "DeviceIdRef_0", .kind = Kind::IdRef, .required = true,
         .refType = TASKDATA_DVC_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_device0},
        {.letter = "B", .isoName = "DeviceElementIdRef_0", .column = "DeviceElementIdRef_0", .kind = Kind::IdRef,
         .required = true, .refType = TASKDATA_DET_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_element0},
        {.letter = "C", .isoName = "DeviceIdRef_1", .column = "DeviceIdRef_1", .kind = Kind::IdRef, .required = true,
         .refType = TASKDATA_DVC_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_device1},
        {.letter = "D", .isoName = "DeviceElementIdRef_1", .column = "DeviceElementIdRef_1", .kind = Kind::IdRef,
         .required = true, .refType = TASKDATA_DET_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_element1},
    }};
    return kRows;
}

void ConnectionElement::Validate(bool& ok)
{
    ValidateRequiredReference(m_device0, TASKDATA_DVC_ELEMENT_TYPE, kType, "DeviceIdRef_0 attribute isn't valid", ok);
    ValidateRequiredReference(m_element0, TASKDATA_DET_ELEMENT_TYPE, kType, "DeviceElementIdRef_0 attribute isn't valid",
                              ok);
    ValidateRequiredReference(m_device1, TASKDATA_DVC_ELEMENT_TYPE, kType, "DeviceIdRef_1 attribute isn't valid", ok);
    ValidateRequiredReference(m_element1, TASKDATA_DET_ELEMENT_TYPE, kType, "DeviceElementIdRef_1 attribute isn't valid",
                              ok);
}
