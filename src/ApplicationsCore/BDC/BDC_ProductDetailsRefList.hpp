#pragma once

#include <memory>
#include <vector>

#include "BDC/BDC_EntityReference.hpp"

class BDC_InclusionList;
class QBXMLWRTRElement;
class BDC_EntityVersion;

// The product-details references a product or a variety holds, at most 25.
class BDC_ProductDetailsRefList {
public:
    static constexpr std::size_t kMaximum = 25;

    // 6 when full (the holder is left unstamped); else appends, stamps the
    // holder, 0.
    OperationResult Add(const BDC_ERID& erid, BDC_EntityVersion& holder);
    // The first reference with the ERID; 4 when none has it.
    OperationResult Remove(const BDC_ERID& erid);
    // 4 when none; else the references themselves (still owned here).
    OperationResult Get(std::vector<BDC_EntityReference*>& list) const;
    void CollectReferences(BDC_InclusionList* list) const;
    // In list order, stopping at the first that fails: 0 or 4.
    OperationResult Resolve();
    // One "productDetailsRef" element per defined ERID, the ERID as its text.
    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;
    std::size_t Size() const { return m_refs.size(); }

private:
    std::vector<std::unique_ptr<BDC_EntityReference>> m_refs;
};
