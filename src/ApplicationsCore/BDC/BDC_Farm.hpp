#pragma once

#include "BDC/BDC_EntityReference.hpp"
#include "BDC/BDC_FarmInterface.hpp"

class BDC_Client;
class BDC_Field;

// A client's farm; owns its fields.
class BDC_Farm : public BDC_FarmInterface {
public:
    // The client, when given, is the parent and the resolved client reference.
    BDC_Farm(const std::string& name, const BDC_ERID& erid, BDC_Client* client);
    ~BDC_Farm() override;

    void CollectReferences(BDC_InclusionList* list) override;
    OperationResult ResolveReferences() override;
    OperationResult GetFieldList(std::vector<BDC_NameIDPair>& list) override;
    OperationResult GetField(const BDC_ERID& erid, BDC_FieldInterface*& field) override;
    OperationResult NewField(const std::string& name, BDC_ERID& erid) override;
    // 4 (with a console line) when the client is not in the setup data.
    OperationResult GetClient(BDC_ClientInterface*& client) override;

    OperationResult AddField(BDC_Field* field);
    void RemoveField(BDC_Field* field);
    OperationResult SetClientRef(const BDC_ERID& erid);
    const BDC_EntityReference& ClientRef() const { return m_clientRef; }
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);
    const std::vector<BDC_Field*>& Fields() const { return m_fields; }

private:
    std::vector<BDC_Field*> m_fields;
    BDC_EntityReference m_clientRef;
};
