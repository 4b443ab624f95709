#include "ISOTaskData/DataLogTriggerElement.hpp"

#include <array>

ElementAttributeTable<DataLogTriggerElement> DataLogTriggerElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = DataLogTriggerElement;
    static const std::array<ElementAttribute<Element>, 12> kRows{{
        {.letter = "A", .isoName = "DataLogDDI", .column = "DataLogDDI", .kind = Kind::Text, .required = true,
         .refType = 0, .limit = kUnlimitedLength, .text = &Element::m_ddi},
        {.letter = "B", .isoName = "DataLogMethod", .column = "MethodType", .kind = Kind::Byte, .required = true,
         .refType = 0, .limit = 0, .byte = &Element::m_method},
        {.letter = "C", .isoName = "DataLogDistanceInterval", .column = "DistanceInterval", .kind = Kind::UInt32,
         .required = false, .refType = 0, .limit = 0, .uint32 = &Element::m_distanceInterval},
        {.letter = "D", .isoName = "DataLogTimeInterval", .column = "TimeInterval", .kind = Kind::UInt16,
         .required = false, .refType = 0, .limit = 0, .uint16 = &Element::m_timeInterval},
        {.letter = "E", .isoName = "DataLogThresholdMinimum", .column = "ThresholdMinimum", .kind = Kind::Integer,
         .required = false, .refType = 0, .limit = 0, .integer = &Element::m_thresholdMinimum},
        {.letter = "F", .isoName = "DataLogThresholdMaximum", .column = "ThresholdMaximum", .kind = Kind::Integer,
         .required = false, .refType = 0, .limit = 0, .integer = &Element::m_thresholdMaximum},
        {.letter = "G", .isoName = "DataLogThresholdChange", .column = "ThresholdChange", .kind = Kind::Integer,
         .required = false, .refType = 0, .limit = 0, .integer = &Element::m_thresholdChange},
        {.letter = "H", .isoName = "DeviceElementIdRef", .column = "DeviceElementIdRef", .kind = Kind::IdRef,
         .required = false, .refType = TASKDATA_DET_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_deviceElementIdRef},
        {.letter = "I", .isoName = "ValuePresentationIdRef", .column = "ValuePresentationIdRef", .kind = Kind::IdRef,
         .required = false, .refType = TASKDATA_VPN_ELEMENT_TYPE, .limit = 0,
         .ref = &Element::m_valuePresentationIdRef},
        {.letter = "J", .isoName = "DataLogPGN", .column = "LogPGN", .kind = Kind::UInt32, .required = false,
         .refType = 0, .limit = 0, .uint32 = &Element::m_pgn},
        {.letter = "K", .isoName = "DataLogPGNStartBit", .column = "PGNStartBit", .kind = Kind::Byte,
         .required = false, .refType = 0, .limit = 0, .byte = &Element::m_startBit},
        {.letter = "L", .isoName = "DataLogPGNStopBit", .column = "PGNStopBit", .kind = Kind::Byte, .required = false,
         .refType = 0, .limit = 0, .byte = &Element::m_stopBit},
    }};
    return kRows;
}

void DataLogTriggerElement::Validate(bool& ok)
{
    if (m_ddi.value.empty()) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "DataLogDDI attribute is empty", 0);
        ok = false;
    }
}
