#include "BDC/BDC_JobNoteType.hpp"

#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_JobType.hpp"
#include "BDC/BDC_OperatorInterface.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_JobNoteType::BDC_JobNoteType(const BDC_ERID& erid, BDC_JobType* job) : BDC_JobNoteTypeInterface(erid, job) {}

BDC_JobNoteType::~BDC_JobNoteType()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    if (auto* job = dynamic_cast<BDC_JobType*>(GetParent()))
        job->RemoveJobNote(this);
}

void BDC_JobNoteType::CollectReferences(BDC_InclusionList* list)
{
    if (list != nullptr)
        list->AddReference(m_operatorRef);
}

OperationResult BDC_JobNoteType::ResolveReferences()
{
    const OperationResult result = m_operatorRef.Resolve();
    if (result != BDC_SUCCESS)
        DebugPrintf("Invalid Setup File - OperatorRef failed to resolve in Job Note Type \n");
    return result;
}

OperationResult BDC_JobNoteType::GetTimeStamp(DateTime& time) const
{
    time = m_timeStamp;
    return BDC_SUCCESS;
}

OperationResult BDC_JobNoteType::GetContent(std::string& content) const
{
    content = m_content;
    return BDC_SUCCESS;
}

OperationResult BDC_JobNoteType::GetOperatorERID(BDC_ERID& erid) const { return m_operatorRef.GetERID(erid); }

OperationResult BDC_JobNoteType::GetOperator(BDC_OperatorInterface*& anOperator) const
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    auto* found =
        root != nullptr ? dynamic_cast<BDC_OperatorInterface*>(root->FindEntity(m_operatorRef.ERID())) : nullptr;
    anOperator = found;
    return found != nullptr ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

OperationResult BDC_JobNoteType::SetTimeStamp(const DateTime& time)
{
    m_timeStamp = time;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_JobNoteType::SetOperatorERID(const BDC_ERID& erid)
{
    m_operatorRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_JobNoteType::SetContent(const std::string& content)
{
    m_content = content;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_JobNoteType::WriteXML(QBXMLWRTRElement* jobElement, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(jobElement, list, this, "JobNote", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    WriteTimeStampAttribute(element.Get(), "timeStamp", m_timeStamp);
    WriteStringAttribute(element.Get(), "content", m_content);
    WriteERIDRefElement(element.Get(), "OperatorRef", m_operatorRef.ERID(), prefix);
    element->Close();
    return BDC_SUCCESS;
}
