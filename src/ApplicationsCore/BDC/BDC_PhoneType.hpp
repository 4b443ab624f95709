#pragma once

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"

class BDC_InclusionList;

// The kind of a phone number (office, mobile ...).
class BDC_PhoneType : public BDC_EntityReplicationNamedStateType {
public:
    BDC_PhoneType(const std::string& name, const BDC_ERID& erid);
    ~BDC_PhoneType() override;

    // Identity and name only: the active flag is neither written nor read.
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);
};
