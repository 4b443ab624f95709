#pragma once

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_EntityReplicationNamedType.hpp"

class BDC_InclusionList;
class BDC_Participant;
class QBXMLWRTRElement;

// A participant's phone number; owned by its participant, which registers it.
// It has no parent but knows its participant, so that a phone deleted on its
// own (by its ERID) leaves the participant's list and the ERID map.
class BDC_Phone : public BDC_EntityReplicationNamedType {
public:
    BDC_Phone(const std::string& name, const BDC_ERID& erid);
    ~BDC_Phone() override;

    void SetParticipant(BDC_Participant* participant) { m_participant = participant; }

    OperationResult ResolveReferences() override;

    OperationResult GetNumber(std::string& number) const;
    OperationResult SetNumber(const std::string& number);
    OperationResult GetExtension(std::string& extension) const;
    OperationResult SetExtension(const std::string& extension);
    OperationResult SetPhoneTypeRef(const BDC_ERID& erid);
    const BDC_EntityReference& PhoneTypeRef() const { return m_phoneTypeRef; }
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    std::string m_number;
    std::string m_extension;
    BDC_EntityReference m_phoneTypeRef;
    BDC_Participant* m_participant = nullptr;
};
