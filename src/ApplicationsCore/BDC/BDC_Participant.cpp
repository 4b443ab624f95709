/*
 * Manages the phones a participant owns and writes the participant as XML. AddPhone puts a phone
 * in the list, gives it a back pointer and registers it with the setup root, which GetPhone and
 * DeletePhone then search by ERID. WriteParticipantXML builds the nested elements and calls
 * WriteParticipantAttributes, an empty hook here, for what a subclass adds.
 */
#include "BDC/BDC_Participant.hpp"

#include <new>

#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "BDC/BDC_Phone.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"

BDC_Participant::BDC_Participant(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent)
    : BDC_EntityReplicationNamedStateType(name, erid, parent)
{
}

BDC_Participant::~BDC_Participant() { BDC_DestroyAll(m_phones); }

void BDC_Participant::RemovePhone(BDC_Phone* phone) { BDC_EraseFromList(m_phones, phone); }

OperationResult BDC_Participant::GetPhoneList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_phones);
    return BDC_SUCCESS;
}

OperationResult BDC_Participant::GetPhone(const BDC_ERID& erid, BDC_Phone*& phone)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    // The search covers the whole root and not just m_phones, so a phone of another participant is
    // found too.
    BDC_Phone* found = root != nullptr ? dynamic_cast<BDC_Phone*>(root->FindEntity(erid)) : nullptr;
    if (found == nullptr)
        return BDC_NO_DATA_FOUND;
    phone = found;
    return BDC_SUCCESS;
}

OperationResult BDC_Participant::AddPhone(BDC_Phone* phone)
{
    if (phone == nullptr)
        return BDC_SUCCESS;
    // The pointer is stored without a copy and destroyed with the participant, so the phone must
    // come from new and have no other owner. Duplicates are not checked: adding a phone twice
    // lists it twice.
    m_phones.push_back(phone);
    phone->SetParticipant(this);
    // Registration makes the phone findable by ERID. Without a root it is still listed, but
    // GetPhone and DeletePhone report no data.
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(phone);
    return BDC_SUCCESS;
}

OperationResult BDC_Participant::NewPhone(const std::string& name, BDC_ERID& erid)
{
    // Written before the allocation, so the caller's ERID changes even when a memory error is
    // returned.
    erid = BDC_UUID().Generate().GetERID();
    BDC_Phone* phone = new (std::nothrow) BDC_Phone(name, erid);
    if (phone == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddPhone(phone);
}

OperationResult BDC_Participant::DeletePhone(const BDC_ERID& erid)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    BDC_Phone* phone = root != nullptr ? dynamic_cast<BDC_Phone*>(root->FindEntity(erid)) : nullptr;
    // Being known to the root is not enough: the phone must also be in this participant's list, so
    // one that belongs to another participant is refused.
    if (phone == nullptr || std::find(m_phones.begin(), m_phones.end(), phone) == m_phones.end())
        return BDC_NO_DATA_FOUND;
    delete phone;
    return BDC_SUCCESS;
}

OperationResult BDC_Participant::GetAddressList(std::vector<BDC_NameIDPair>&) { return BDC_SUCCESS; }

OperationResult BDC_Participant::WriteParticipantXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list,
                                                     const char* elementName, bool prefix)
{
    // A null list admits every participant; otherwise this one must be in it. Being left out
    // counts as success, not as an error.
    if (parent == nullptr || (list != nullptr && !list->ContainsEntity(this)))
        return BDC_SUCCESS;
    const std::string participantName = MakeElementName("Participant", prefix);
    QBXMLWRTRElement participant;
    if (parent->AddChildElement(participantName.c_str(), &participant) != 0)
        return BDC_SUCCESS;
    const std::string name = MakeElementName(elementName, prefix);
    QBXMLWRTRElement element;
    // If the inner element is refused, the outer one is still closed below and stays in the output
    // without content.
    if (participant.AddChildElement(name.c_str(), &element) == 0) {
        WriteXMLAttributes(&element);
        WriteParticipantAttributes(&element);
        for (BDC_Phone* phone : m_phones)
            phone->WriteXML(&element, list, prefix);
        element.Close();
    }
    participant.Close();
    return BDC_SUCCESS;
}

void BDC_Participant::WriteParticipantAttributes(QBXMLWRTRElement*) {}
