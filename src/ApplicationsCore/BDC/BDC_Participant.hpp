#pragma once

#include <vector>

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"
#include "BDC/BDC_NameIDPair.hpp"

class BDC_InclusionList;
class BDC_Phone;
class QBXMLWRTRElement;

// A person or customer with phone numbers: the common part of clients and
// operators.
class BDC_Participant : public BDC_EntityReplicationNamedStateType {
public:
    BDC_Participant(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* parent);
    // Destroys the phones (each unregisters itself).
    ~BDC_Participant() override;

    virtual OperationResult GetPhoneList(std::vector<BDC_NameIDPair>& list);
    virtual OperationResult GetPhone(const BDC_ERID& erid, BDC_Phone*& phone);
    virtual OperationResult AddPhone(BDC_Phone* phone);
    virtual OperationResult NewPhone(const std::string& name, BDC_ERID& erid);
    virtual OperationResult DeletePhone(const BDC_ERID& erid);
    // Nothing in the system fills the address list.
    virtual OperationResult GetAddressList(std::vector<BDC_NameIDPair>& list);
    // A "Participant" element holding the named element with the identity,
    // the subclass's attributes and the phones the list admits.
    virtual OperationResult WriteParticipantXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list,
                                                const char* elementName, bool prefix);
    virtual void WriteParticipantAttributes(QBXMLWRTRElement* element);

    // Takes the phone out of the list without destroying it.
    void RemovePhone(BDC_Phone* phone);
    const std::vector<BDC_Phone*>& Phones() const { return m_phones; }

private:
    std::vector<BDC_Phone*> m_phones;
};
