/*
 * Keeps a phone's number, extension and phone type, and writes them as a "Phone" element. The type
 * is linked by ERID: SetPhoneTypeRef stores the ERID, ResolveReferences later looks for the entity
 * behind it, and WriteXML needs the ERID alone. Setters store first and then stamp the phone as
 * modified. Destruction takes the phone out of the root and then out of its participant.
 */
#include "BDC/BDC_Phone.hpp"

#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_Participant.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_Phone::BDC_Phone(const std::string& name, const BDC_ERID& erid) : BDC_EntityReplicationNamedType(name, erid, nullptr)
{
}

BDC_Phone::~BDC_Phone()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    // Stays null until SetParticipant is called, so a phone that was never attached skips this
    // step.
    if (m_participant != nullptr)
        m_participant->RemovePhone(this);
}

OperationResult BDC_Phone::ResolveReferences()
{
    const OperationResult result = m_phoneTypeRef.Resolve();
    // The message is only a log line; the result of Resolve goes back to the caller unchanged.
    if (result != BDC_SUCCESS)
        DebugPrintf("Invalid Setup File - phoneTypeRef failed to resolve in phone \n");
    return result;
}

OperationResult BDC_Phone::GetNumber(std::string& number) const
{
    number = m_number;
    return BDC_SUCCESS;
}

OperationResult BDC_Phone::SetNumber(const std::string& number)
{
    m_number = number;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_Phone::GetExtension(std::string& extension) const
{
    extension = m_extension;
    return BDC_SUCCESS;
}

OperationResult BDC_Phone::SetExtension(const std::string& extension)
{
    m_extension = extension;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_Phone::SetPhoneTypeRef(const BDC_ERID& erid)
{
    m_phoneTypeRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_Phone::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    // When Open gives no element, nothing is written and the answer is still success, so the
    // result does not tell a skipped phone from a written one.
    if (!element.Open(parent, list, this, "Phone", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    WriteERIDAttribute(element.Get(), "phoneTypeRef", m_phoneTypeRef.ERID());
    WriteNonEmptyStringAttribute(element.Get(), "number", m_number);
    WriteNonEmptyStringAttribute(element.Get(), "extension", m_extension);
    element->Close();
    return BDC_SUCCESS;
}
