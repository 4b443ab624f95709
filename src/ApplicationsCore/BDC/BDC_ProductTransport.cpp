/*
 * Keeps a transport's product class and product reference and writes both out as XML. The setters
 * store their values at once; the reference is turned into a link later, when ResolveReferences
 * asks it to resolve. CollectReferences hands the same reference to an inclusion list.
 */
#include "BDC/BDC_ProductTransport.hpp"

#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

OperationResult BDC_ProductTransport::GetProductClass(DefinedTypeValue& value) const
{
    value = m_productClass;
    return BDC_SUCCESS;
}

OperationResult BDC_ProductTransport::GetProductRef(BDC_ERID& erid) const { return m_productRef.GetERID(erid); }

OperationResult BDC_ProductTransport::SetProductClass(const DefinedTypeValue& value)
{
    m_productClass = value;
    return BDC_SUCCESS;
}

OperationResult BDC_ProductTransport::SetProductRef(const BDC_ERID& erid) { return m_productRef.SetERID(erid); }

OperationResult BDC_ProductTransport::ResolveReferences()
{
    const OperationResult result = m_productRef.Resolve();
    // The message is just a log entry: the result goes back unchanged, so the caller decides what
    // an unresolved product means.
    if (result != BDC_SUCCESS)
        DebugPrintf("Invalid Setup File - ProductRef failed to resolve in ProductTransport \n");
    return result;
}

void BDC_ProductTransport::CollectReferences(BDC_InclusionList* list) const
{
    if (list != nullptr)
        list->AddReference(m_productRef);
}

OperationResult BDC_ProductTransport::WriteXML(QBXMLWRTRElement* parent, bool prefix) const
{
    const std::string name = MakeElementName("ProductTransport", prefix);
    QBXMLWRTRElement element;
    // With no parent, or when the parent takes no child, nothing is written and the answer is
    // still success.
    if (parent == nullptr || parent->AddChildElement(name.c_str(), &element) != 0)
        return BDC_SUCCESS;
    WriteStringAttribute(&element, "machineNote", MachineNote());
    WriteDefinedTypeValueElement(&element, "dtProductClass", m_productClass, false);
    WriteERIDRefElement(&element, "ProductRef", m_productRef.ERID(), false);
    element.Close();
    return BDC_SUCCESS;
}
