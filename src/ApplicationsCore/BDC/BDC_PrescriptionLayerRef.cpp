/*
 * Holds the ERID, operation ID and representation of a prescription layer and writes them as
 * attributes of one element. The ERID is fixed at construction, while the setters replace the
 * other two without stamping anything. Getters copy into the caller's variable and always succeed.
 */
#include "BDC/BDC_PrescriptionLayerRef.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

OperationResult BDC_PrescriptionLayerRef::GetERID(BDC_ERID& erid) const
{
    erid = m_erid;
    return BDC_SUCCESS;
}

OperationResult BDC_PrescriptionLayerRef::GetOperationID(std::int32_t& id) const
{
    id = m_operationID;
    return BDC_SUCCESS;
}

OperationResult BDC_PrescriptionLayerRef::GetRepresentation(std::string& representation) const
{
    representation = m_representation;
    return BDC_SUCCESS;
}

OperationResult BDC_PrescriptionLayerRef::SetOperationID(std::int32_t id)
{
    m_operationID = id;
    return BDC_SUCCESS;
}

OperationResult BDC_PrescriptionLayerRef::SetRepresentation(const std::string& representation)
{
    m_representation = representation;
    return BDC_SUCCESS;
}

OperationResult BDC_PrescriptionLayerRef::WriteXML(QBXMLWRTRElement* parent, bool prefix) const
{
    const std::string name = MakeElementName("PrescriptionLayerRef", prefix);
    QBXMLWRTRElement element;
    // The null test must come first, as it keeps AddChildElement from being called through a null
    // parent. Either case ends in success with nothing written.
    if (parent == nullptr || parent->AddChildElement(name.c_str(), &element) != 0)
        return BDC_SUCCESS;
    WriteERIDAttribute(&element, "eridRef", m_erid);
    // There is no test for unset values: if no setter was called, 0 and an empty string are passed
    // on.
    WriteIntAttribute(&element, "operationID", m_operationID);
    WriteStringAttribute(&element, "representation", m_representation);
    element.Close();
    return BDC_SUCCESS;
}
