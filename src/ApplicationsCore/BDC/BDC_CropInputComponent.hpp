#pragma once

#include <cstdint>

#include "BDC/BDC_CropInput.hpp"
#include "BDC/BDC_EntityReference.hpp"

class BDC_Brand;

// A crop input that can be a component of a product mix.
class BDC_CropInputComponent : public BDC_CropInput {
public:
    // 1 liquid, 2 dry, 3 gas; anything else is none.
    static constexpr std::int32_t kLiquid = 1;
    static constexpr std::int32_t kDry = 2;
    static constexpr std::int32_t kGas = 3;

    using BDC_CropInput::BDC_CropInput;

    void CollectReferences(BDC_InclusionList* list) override;

    OperationResult GetMaterialClassification(std::int32_t& classification) const;
    OperationResult SetMaterialClassification(std::int32_t classification);
    OperationResult GetBrandRef(BDC_ERID& erid) const;
    // The resolved brand stays until the next resolution; no stamp.
    OperationResult SetBrandRef(const BDC_ERID& erid);
    // Null when the brand is of another kind; 4 while unresolved.
    OperationResult GetBrand(BDC_Brand*& brand) const;
    const BDC_EntityReference& BrandRef() const { return m_brandRef; }

protected:
    BDC_EntityReference& MutableBrandRef() { return m_brandRef; }

private:
    // Starts as none: the file says nothing of a component it never classified.
    std::int32_t m_materialClassification = 0;
    BDC_EntityReference m_brandRef;
};

// The setup file's words for a material classification: "Liquid", "Dry",
// "Gas", null for none; and back (any other text, other letter case
// included, is none).
const char* BDC_MaterialClassificationText(std::int32_t classification);
std::int32_t BDC_ParseMaterialClassification(const char* text);
