/*
 * Stores, links and writes a transport's reference to a user-defined type instance. The reference
 * is set by ERID and linked by ResolveReferences, but WriteXML uses the ERID again and so works on
 * an unresolved reference.
 */
#include "BDC/BDC_OtherTransport.hpp"

#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

OperationResult BDC_OtherTransport::GetUserDefinedTypeInstanceRef(BDC_ERID& erid) const
{
    return m_userDefinedTypeInstanceRef.GetERID(erid);
}

OperationResult BDC_OtherTransport::SetUserDefinedTypeInstanceRef(const BDC_ERID& erid)
{
    return m_userDefinedTypeInstanceRef.SetERID(erid);
}

OperationResult BDC_OtherTransport::ResolveReferences() { return m_userDefinedTypeInstanceRef.Resolve(); }

void BDC_OtherTransport::CollectReferences(BDC_InclusionList* list) const
{
    if (list != nullptr)
        list->AddReference(m_userDefinedTypeInstanceRef);
}

OperationResult BDC_OtherTransport::WriteXML(QBXMLWRTRElement* parent, bool prefix) const
{
    const std::string name = MakeElementName("OtherTransport", prefix);
    QBXMLWRTRElement element;
    // The null test must come first, since the second half calls through parent. A null parent or
    // a refused child element ends the call with success and no output.
    if (parent == nullptr || parent->AddChildElement(name.c_str(), &element) != 0)
        return BDC_SUCCESS;
    WriteStringAttribute(&element, "machineNote", MachineNote());
    WriteERIDRefElement(&element, "UserDefinedTypeInstanceRef", m_userDefinedTypeInstanceRef.ERID(), false);
    element.Close();
    return BDC_SUCCESS;
}
