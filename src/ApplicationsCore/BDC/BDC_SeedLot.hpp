#pragma once

#include "BDC/BDC_LotBase.hpp"
#include "BDC/BDC_SeedLotInterface.hpp"

class BDC_CropVariety;

// A lot of seed of one variety, with an identity of its own (no parent). It
// knows the variety that holds it, so that a lot deleted on its own (by its
// ERID) leaves the variety's list; the variety outlives its lots.
class BDC_SeedLot : public BDC_LotBase, public BDC_SeedLotInterface {
public:
    explicit BDC_SeedLot(const BDC_ERID& erid);
    ~BDC_SeedLot() override;

    void SetVariety(BDC_CropVariety* variety) { m_variety = variety; }
    // "SeedLot" with "lastModified", "sourceNode", "erid" and its seed weight.
    OperationResult WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix);

private:
    BDC_CropVariety* m_variety = nullptr;
};
