#pragma once

#include "BDC/BDC_CropInput.hpp"
#include "BDC/BDC_EntityReference.hpp"

// A crop input that can be a component of a product mix.
class BDC_CropInputComponent : public BDC_CropInput {
public:
    using BDC_CropInput::BDC_CropInput;

    OperationResult SetBrandRef(const BDC_ERID& erid);
    const BDC_EntityReference& BrandRef() const { return m_brandRef; }

private:
    BDC_EntityReference m_brandRef;
};
