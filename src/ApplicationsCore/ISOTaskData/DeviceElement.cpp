#include "ISOTaskData/DeviceElement.hpp"

#include <array>

ElementAttributeTable<DeviceElement> DeviceElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = DeviceElement;
    static const std::array<ElementAttribute<Element>, 7> kRows{{
        {.letter = "A", .isoName = "DeviceId", .column = "ElementIdValue", .kind = Kind::XmlId, .required = true,
         .refType = kType, .limit = 0},
        {.letter = "B", .isoName = "DeviceDesignator", .column = "Designator", .kind = Kind::Text, .required = false,
         .refType = 0, .limit = 32, .text = &Element::m_designator},
        {.letter = "C", .isoName = "DeviceSoftwareVersion", .column = "SoftwareVersion", .kind = Kind::Text,
         .required = false, .refType = 0, .limit = 32, .text = &Element::m_softwareVersion},
        {.letter = "D", .isoName = "ClientNAME", .column = "WorkingSet", .kind = Kind::Hex, .required = true,
         .refType = 0, .limit = 16, .hex = &Element::m_workingSet},
        {.letter = "E", .isoName = "DeviceSerialNumber", .column = "SerialNumber", .kind = Kind::Text,
         .required = false, .refType = 0, .limit = 32, .text = &Element::m_serialNumber},
        {.letter = "F", .isoName = "DeviceStructureLabel", .column = "StructureLabel", .kind = Kind::Hex,
         .required = true, .refType = 0, .limit = 14, .hex = &Element::m_structureLabel},
        {.letter = "G", .isoName = "DeviceLocalizationLabel", .column = "LocalizationLabel", .kind = Kind::Hex,
         .required = true, .refType = 0, .limit = 14, .hex = &Element::m_localizationLabel},
    }};
    return kRows;
}
