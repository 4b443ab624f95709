#pragma once

#include "BDC/BDC_LotBase.hpp"

// The lot a variety has without a lot of its own; it lives inside the variety.
class BDC_DefaultLot : public BDC_LotBase {
public:
    // "DefaultLot" with its seed weight.
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix) const;
};
