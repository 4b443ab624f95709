#include "BDC/BDC_JobFieldDefinition.hpp"

#include <string>

#include "BDC/BDC_JobStatus.hpp"
#include "BDC/BDC_JobType.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

namespace {

OperationResult ValidArea(const std::unique_ptr<VariableNumber>& held, VariableNumber*& area)
{
    if (held == nullptr || !held->IsValid())
        return BDC_NO_DATA_FOUND;
    area = held.get();
    return BDC_SUCCESS;
}

}  // namespace

BDC_JobFieldDefinition::BDC_JobFieldDefinition(const BDC_ERID& field, BDC_JobType* job)
    : BDC_JobFieldDefinitionInterface(field), m_job(job)
{
}

BDC_JobFieldDefinition::~BDC_JobFieldDefinition()
{
    if (m_job != nullptr)
        m_job->RemoveJobFieldDefinition(this);
}

OperationResult BDC_JobFieldDefinition::GetFieldSequence(std::uint32_t& sequence) const
{
    sequence = m_fieldSequence;
    return BDC_SUCCESS;
}

OperationResult BDC_JobFieldDefinition::GetPlannedFieldArea(VariableNumber*& area) const
{
    return ValidArea(m_plannedFieldArea, area);
}

OperationResult BDC_JobFieldDefinition::GetProcessedFieldArea(VariableNumber*& area) const
{
    return ValidArea(m_processedFieldArea, area);
}

OperationResult BDC_JobFieldDefinition::GetNotes(std::string& notes) const
{
    notes = m_notes;
    return BDC_SUCCESS;
}

OperationResult BDC_JobFieldDefinition::GetPrescriptionLayerRef(BDC_PrescriptionLayerRef*& layer) const
{
    layer = m_prescriptionLayerRef.get();
    return layer != nullptr ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

OperationResult BDC_JobFieldDefinition::SetFieldSequence(std::uint16_t sequence)
{
    m_fieldSequence = sequence;
    return BDC_SUCCESS;
}

OperationResult BDC_JobFieldDefinition::SetPlannedFieldArea(VariableNumber* area)
{
    if (area != m_plannedFieldArea.get())
        m_plannedFieldArea.reset(area);
    return BDC_SUCCESS;
}

OperationResult BDC_JobFieldDefinition::SetProcessedFieldArea(VariableNumber* area)
{
    if (area != m_processedFieldArea.get())
        m_processedFieldArea.reset(area);
    return BDC_SUCCESS;
}

OperationResult BDC_JobFieldDefinition::SetNotes(const std::string& notes)
{
    m_notes = notes;
    return BDC_SUCCESS;
}

OperationResult BDC_JobFieldDefinition::SetPrescriptionLayerRef(BDC_PrescriptionLayerRef* layer)
{
    if (layer != m_prescriptionLayerRef.get())
        m_prescriptionLayerRef.reset(layer);
    return BDC_SUCCESS;
}

OperationResult BDC_JobFieldDefinition::ResolveFieldReference()
{
    const OperationResult result = Resolve();
    if (result != BDC_SUCCESS)
        DebugPrintf("Invalid Setup File - eridRef failed to resolve in JobFieldDefinition\n");
    return result;
}

OperationResult BDC_JobFieldDefinition::WriteXML(QBXMLWRTRElement* jobElement, bool prefix) const
{
    const std::string name = MakeElementName("JobFieldDefinition", prefix);
    QBXMLWRTRElement element;
    if (jobElement == nullptr || jobElement->AddChildElement(name.c_str(), &element) != 0)
        return BDC_SUCCESS;
    WriteERIDAttribute(&element, "eridRef", ERID());
    std::int32_t status = 0;
    GetStatus(status);
    element.AddAttribute("status", BDC_JobStatusText(status));
    element.AddAttribute("fieldSequence", std::to_string(m_fieldSequence).c_str());
    if (m_plannedFieldArea != nullptr)
        WriteVariableNumberElement(&element, "vrPlannedFieldArea", *m_plannedFieldArea, prefix);
    if (m_processedFieldArea != nullptr)
        WriteVariableNumberElement(&element, "vrProcessedFieldArea", *m_processedFieldArea, prefix);
    WriteTextElement(&element, "Notes", m_notes, prefix);
    if (m_prescriptionLayerRef != nullptr)
        m_prescriptionLayerRef->WriteXML(&element, prefix);
    element.Close();
    return BDC_SUCCESS;
}
