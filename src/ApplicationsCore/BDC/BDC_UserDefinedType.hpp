#pragma once

#include "BDC/BDC_UserDefinedTypeBase.hpp"

class BDC_InclusionList;
class QBXMLWRTRElement;

// A list of values (top-level, in the root's list) or a sub-type of the
// built-in "OtherType" list. Owns its children.
class BDC_UserDefinedType : public BDC_UserDefinedTypeBase {
public:
    BDC_UserDefinedType(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* owner);
    ~BDC_UserDefinedType() override;

    // The type's element below "Setup" holding its own instances, then one
    // sibling "UserDefinedType" element per sub-type, carrying "parent".
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    void WriteSubTypeXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);
};
