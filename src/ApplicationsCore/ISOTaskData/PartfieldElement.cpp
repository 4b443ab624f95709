#include "ISOTaskData/PartfieldElement.hpp"

#include <array>

ElementAttributeTable<PartfieldElement> PartfieldElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = PartfieldElement;
    static const std::array<ElementAttribute<Element>, 9> kRows{{
        {.letter = "A", .isoName = "PartfieldId", .column = "ElementIdValue", .kind = Kind::XmlId, .required = true,
         .refType = kType, .limit = 0},
        {.letter = "B", .isoName = "PartfieldCode", .column = "Code", .kind = Kind::Text, .required = false,
         .refType = 0, .limit = 32, .text = &Element::m_code},
        {.letter = "C", .isoName = "PartfieldDesignator", .column = "Designator", .kind = Kind::Text,
         .required = true, .refType = 0, .limit = 32, .text = &Element::m_designator},
        // The largest 32-bit value is not an area a file may give.
        {.letter = "D", .isoName = "PartfieldArea", .column = "Area", .kind = Kind::UInt32, .required = true,
         .refType = 0, .limit = 0, .uint32 = &Element::m_area, .minimum = 0, .maximum = 4294967294.0},
        {.letter = "E", .isoName = "CustomerIdRef", .column = "CustomerIdRef", .kind = Kind::IdRef,
         .required = false, .refType = TASKDATA_CTR_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_customerIdRef},
        {.letter = "F", .isoName = "FarmIdRef", .column = "FarmIdRef", .kind = Kind::IdRef, .required = false,
         .refType = TASKDATA_FRM_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_farmIdRef},
        {.letter = "G", .isoName = "CropTypeIdRef", .column = "CropTypeIdRef", .kind = Kind::IdRef,
         .required = false, .refType = TASKDATA_CTP_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_cropTypeIdRef},
        {.letter = "H", .isoName = "CropVarietyIdRef", .column = "VarietyIdRef", .kind = Kind::IdRef,
         .required = false, .refType = TASKDATA_CVT_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_varietyIdRef},
        {.letter = "I", .isoName = "FieldIdRef", .column = "FieldIdRef", .kind = Kind::IdRef, .required = false,
         .refType = kType, .limit = 0, .ref = &Element::m_fieldIdRef},
    }};
    return kRows;
}
