#include "BDC/BDC_TaskBase.hpp"

#include "BDC/BDC_OtherTransport.hpp"
#include "BDC/BDC_ProductTransport.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_TaskBase::BDC_TaskBase(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent)
    : BDC_TaskBaseInterface(name, erid, parent)
{
}

BDC_TaskBase::~BDC_TaskBase() = default;

void BDC_TaskBase::CollectReferences(BDC_InclusionList* list)
{
    if (m_productTransport != nullptr)
        m_productTransport->CollectReferences(list);
    if (m_otherTransport != nullptr)
        m_otherTransport->CollectReferences(list);
}

OperationResult BDC_TaskBase::ResolveReferences()
{
    bool failed = false;
    if (m_productTransport != nullptr && m_productTransport->ResolveReferences() != BDC_SUCCESS) {
        DebugPrintf("Invalid Setup File - ProductTransport failed to resolve in Task \n");
        failed = true;
    }
    if (m_otherTransport != nullptr && m_otherTransport->ResolveReferences() != BDC_SUCCESS) {
        DebugPrintf("Invalid Setup File - OtherTransport failed to resolve in Task \n");
        return BDC_NO_DATA_FOUND;
    }
    return failed ? BDC_NO_DATA_FOUND : BDC_SUCCESS;
}

OperationResult BDC_TaskBase::GetComment(std::string& comment) const
{
    comment = m_comment;
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::SetComment(const std::string& comment)
{
    m_comment = comment;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::GetProductTransport(BDC_ProductTransportInterface*& transport) const
{
    transport = m_productTransport.get();
    return transport != nullptr ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

OperationResult BDC_TaskBase::GetOtherTransport(BDC_OtherTransportInterface*& transport) const
{
    transport = m_otherTransport.get();
    return transport != nullptr ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
}

bool BDC_TaskBase::HasTransport() const { return m_productTransport != nullptr || m_otherTransport != nullptr; }

OperationResult BDC_TaskBase::SetProductTransport(BDC_ProductTransport* transport)
{
    if (transport != m_productTransport.get())
        m_productTransport.reset(transport);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_TaskBase::SetOtherTransport(BDC_OtherTransport* transport)
{
    if (transport != m_otherTransport.get())
        m_otherTransport.reset(transport);
    StampModified();
    return BDC_SUCCESS;
}

void BDC_TaskBase::WriteTransportXML(QBXMLWRTRElement* element, bool prefix) const
{
    if (!HasTransport())
        return;
    const std::string name = MakeElementName("Transport", prefix);
    QBXMLWRTRElement transport;
    if (element->AddChildElement(name.c_str(), &transport) != 0)
        return;
    if (m_productTransport != nullptr)
        m_productTransport->WriteXML(&transport, prefix);
    if (m_otherTransport != nullptr)
        m_otherTransport->WriteXML(&transport, prefix);
    transport.Close();
}
