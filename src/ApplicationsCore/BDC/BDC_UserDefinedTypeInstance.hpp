#pragma once

#include "BDC/BDC_UserDefinedTypeBase.hpp"

class BDC_InclusionList;
class QBXMLWRTRElement;

// One value of a user-defined type; owned by the type.
class BDC_UserDefinedTypeInstance : public BDC_UserDefinedTypeBase {
public:
    BDC_UserDefinedTypeInstance(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* owner);
    ~BDC_UserDefinedTypeInstance() override;

    // An empty "UserDefinedTypeInstance" element; "refID" unless -1.
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);
};
