#pragma once

#include <cstdint>

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"

class BDC_InclusionList;

// A maker's name for products and varieties.
class BDC_Brand : public BDC_EntityReplicationNamedStateType {
public:
    BDC_Brand(const std::string& name, const BDC_ERID& erid);
    ~BDC_Brand() override;

    OperationResult GetRefID(std::int32_t& refID) const;
    // Leaves the stamp alone.
    OperationResult SetRefID(std::int32_t refID);
    // "refID" only when there is one.
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    std::int32_t m_refID = -1;
};
