#include "ISOTaskData/DataLogValueElement.hpp"

#include <array>

#include "ISOTaskData/ElementValidation.hpp"

ElementAttributeTable<DataLogValueElement> DataLogValueElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = DataLogValueElement;
    static const std::array<ElementAttribute<Element>, 6> kRows{{
        {.letter = "A", .isoName = "ProcessDataDDI", .column = "ProcessDataDDI", .kind = Kind::Hex, .required = true,
         .refType = 0, .limit = 4, .hex = &Element::m_ddi},
        // The most negative 32-bit value is the ISO "no value" and is refused.
        {.letter = "B", .isoName = "ProcessDataValue", .column = "Value", .kind = Kind::Int64, .required = true,
         .refType = 0, .limit = 0, .int64 = &Element::m_value, .minimum = -2147483647.0, .maximum = 2147483647.0},
        {.letter = "C", .isoName = "DeviceElementIdRef", .column = "DeviceElementIdRef", .kind = Kind::IdRef,
         .required = true, .refType = TASKDATA_DET_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_deviceElementIdRef},
        {.letter = "D", .isoName = "DataLogPGN", .column = "DataLogPGN", .kind = Kind::UInt32, .required = false,
         .refType = 0, .limit = 0, .uint32 = &Element::m_pgn, .minimum = 0, .maximum = 262144.0},
        {.letter = "E", .isoName = "DataLogPGNStartBit", .column = "PGNStartBit", .kind = Kind::Byte,
         .required = false, .refType = 0, .limit = 0, .byte = &Element::m_startBit, .minimum = 0, .maximum = 63},
        {.letter = "F", .isoName = "DataLogPGNStopBit", .column = "PGNStopBit", .kind = Kind::Byte, .required = false,
         .refType = 0, .limit = 0, .byte = &Element::m_stopBit, .minimum = 0, .maximum = 63},
    }};
    return kRows;
}

void DataLogValueElement::Validate(bool& ok)
{
    ValidateRequiredReference(m_deviceElementIdRef, TASKDATA_DET_ELEMENT_TYPE, kType,
                              "DeviceElementIdRef attribute isn't valid", ok);
}
