#include "ISOTaskData/TaskElement.hpp"

#include <array>

#include "ISOTaskData/ElementValidation.hpp"

ElementAttributeTable<TaskElement> TaskElement::Attributes()
{
    using Kind = ElementAttributeKind;
    using Element = TaskElement;
    // Zone code 255 is not a zone a file may name.
    static const std::array<ElementAttribute<Element>, 10> kRows{{
        {.letter = "A", .isoName = "TaskId", .column = "ElementIdValue", .kind = Kind::XmlId, .required = true,
         .refType = kType, .limit = 0},
        {.letter = "B", .isoName = "TaskDesignator", .column = "Designator", .kind = Kind::Text, .required = false,
         .refType = 0, .limit = 32, .text = &Element::m_designator},
        {.letter = "C", .isoName = "CustomerIdRef", .column = "CustomerIdRef", .kind = Kind::IdRef,
         .required = false, .refType = TASKDATA_CTR_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_customerIdRef},
        {.letter = "D", .isoName = "FarmIdRef", .column = "FarmIdRef", .kind = Kind::IdRef, .required = false,
         .refType = TASKDATA_FRM_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_farmIdRef},
        {.letter = "E", .isoName = "PartfieldIdRef", .column = "PartfieldIdRef", .kind = Kind::IdRef,
         .required = false, .refType = TASKDATA_PFD_ELEMENT_TYPE, .limit = 0, .ref = &Element::m_partfieldIdRef},
        {.letter = "F", .isoName = "ResponsibleWorkerIdRef", .column = "ResponsibleWorkerIdRef", .kind = Kind::IdRef,
         .required = false, .refType = TASKDATA_WKR_ELEMENT_TYPE, .limit = 0,
         .ref = &Element::m_responsibleWorkerIdRef},
        {.letter = "G", .isoName = "TaskStatus", .column = "Status", .kind = Kind::Scalar, .required = true,
         .refType = 0, .limit = kStatusNotSet, .scalar = &Element::m_status},
        {.letter = "H", .isoName = "DefaultTreatmentZoneCode", .column = "DefaultTreatmentZoneCode",
         .kind = Kind::Byte, .required = false, .refType = 0, .limit = 0, .byte = &Element::m_defaultTreatmentZoneCode,
         .minimum = 0, .maximum = 254},
        {.letter = "I", .isoName = "PositionLostTreatmentZoneCode", .column = "PositionLostTreatmentZoneCode",
         .kind = Kind::Byte, .required = false, .refType = 0, .limit = 0,
         .byte = &Element::m_positionLostTreatmentZoneCode, .minimum = 0, .maximum = 254},
        {.letter = "J", .isoName = "OutOfFieldTreatmentZoneCode", .column = "OutOfFieldTreatmentZoneCode",
         .kind = Kind::Byte, .required = false, .refType = 0, .limit = 0,
         .byte = &Element::m_outOfFieldTreatmentZoneCode, .minimum = 0, .maximum = 254},
    }};
    return kRows;
}

bool TaskElement::ReadXMLAttributes(const XMLPatternNode* node)
{
    const bool ok = TableElement::ReadXMLAttributes(node);
    if (!m_designator.isSet && node != nullptr) {
        if (const XMLPatternAttribute* id = node->FindAttribute("A"))
            Set(m_designator, id->GetValue());
    }
    return ok;
}

void TaskElement::ValidateMore(bool& ok)
{
    // Template (5) and cancelled (6) came with version 4.
    if (m_status < 1 || m_status > HighestOfVersion(4, 6)) {
        AddImportError(IMPORT_ERROR_VALIDATION, kType, "Status attribute isn't valid", m_elementIdValue);
        ok = false;
    }
}

void TaskElement::LoadOwnedChildren()
{
    const ElementRef self = GetElementId();
    m_treatmentZones.Load(self);
    m_times.Load(self);
    m_operTechPractices.Load(self);
    m_workerAllocations.Load(self);
    m_deviceAllocations.Load(self);
    m_connections.Load(self);
    m_productAllocations.Load(self);
    m_dataLogTriggers.Load(self);
    m_commentAllocations.Load(self);
    m_timeLogs.Load(self);
    m_grids.Load(self);
}

void TaskElement::WriteOwnedChildren(QBXMLWRTRElement& element) const
{
    m_treatmentZones.Write(element);
    m_times.Write(element);
    m_operTechPractices.Write(element);
    m_workerAllocations.Write(element);
    m_deviceAllocations.Write(element);
    m_connections.Write(element);
    m_productAllocations.Write(element);
    m_dataLogTriggers.Write(element);
    m_commentAllocations.Write(element);
    m_timeLogs.Write(element);
    m_grids.Write(element);
}
