#pragma once

#include "BDC/BDC_LotBaseInterface.hpp"
#include "BDC/BDC_SeedWeight.hpp"

class BDC_InclusionList;
class QBXMLWRTRElement;

// A lot's content; a variety's default lot is only this.
class BDC_LotBase : public virtual BDC_LotBaseInterface {
public:
    ~BDC_LotBase() override = default;

    OperationResult GetSeedWeight(BDC_SeedWeight*& seedWeight) override
    {
        seedWeight = &m_seedWeight;
        return BDC_SUCCESS;
    }
    void WriteLotContent(QBXMLWRTRElement* element, const BDC_InclusionList*, bool prefix) const
    {
        m_seedWeight.WriteXML(element, prefix);
    }

private:
    BDC_SeedWeight m_seedWeight;
};
