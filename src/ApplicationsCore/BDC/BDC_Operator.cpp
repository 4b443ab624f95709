/*
 * Adds a licence to the common participant behaviour and takes the operator out of the setup root
 * on destruction. WriteXML runs the base's WriteParticipantXML, which calls back into
 * WriteParticipantAttributes for the licence.
 */
#include "BDC/BDC_Operator.hpp"

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"

BDC_Operator::BDC_Operator(const std::string& name, const BDC_ERID& erid) : BDC_OperatorInterface(name, erid, nullptr)
{
}

BDC_Operator::~BDC_Operator()
{
    // Both the operator list and the entity lookup must drop this object, or they would keep a
    // dangling pointer.
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveOperator(this);
        root->UnregisterEntity(this);
    }
}

OperationResult BDC_Operator::GetOperatorLicense(std::string& license) const
{
    license = m_operatorLicense;
    return BDC_SUCCESS;
}

OperationResult BDC_Operator::SetOperatorLicense(const std::string& license)
{
    m_operatorLicense = license;
    // Stamped on every call, even when the licence text is the same as before.
    StampModified();
    return BDC_SUCCESS;
}

void BDC_Operator::WriteParticipantAttributes(QBXMLWRTRElement* element)
{
    WriteNonEmptyStringAttribute(element, "operatorLicense", m_operatorLicense);
}

OperationResult BDC_Operator::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    return WriteParticipantXML(parent, list, "Operator", prefix);
}
