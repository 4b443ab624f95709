/*
 * Keeps a crop input's material classification and its reference to a brand, and maps the
 * classification to and from the words of the setup file. The classification setter stamps the
 * entity as modified, while reads and writes of the brand go straight to the reference object.
 */
#include "BDC/BDC_CropInputComponent.hpp"

#include <cstring>

#include "BDC/BDC_Brand.hpp"
#include "BDC/BDC_InclusionList.hpp"

void BDC_CropInputComponent::CollectReferences(BDC_InclusionList* list)
{
    if (list != nullptr)
        list->AddReference(m_brandRef);
}

OperationResult BDC_CropInputComponent::GetMaterialClassification(std::int32_t& classification) const
{
    classification = m_materialClassification;
    return BDC_SUCCESS;
}

OperationResult BDC_CropInputComponent::SetMaterialClassification(std::int32_t classification)
{
    m_materialClassification = classification;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_CropInputComponent::GetBrandRef(BDC_ERID& erid) const { return m_brandRef.GetERID(erid); }

OperationResult BDC_CropInputComponent::SetBrandRef(const BDC_ERID& erid) { return m_brandRef.SetERID(erid); }

OperationResult BDC_CropInputComponent::GetBrand(BDC_Brand*& brand) const
{
    BDC_EntityReplicationType* entity = nullptr;
    // The result is that of the reference alone and the cast decides the pointer, so success can
    // come with a null brand.
    const OperationResult result = m_brandRef.GetEntity(entity);
    brand = dynamic_cast<BDC_Brand*>(entity);
    return result;
}

const char* BDC_MaterialClassificationText(std::int32_t classification)
{
    switch (classification) {
    case BDC_CropInputComponent::kLiquid:
        return "Liquid";
    case BDC_CropInputComponent::kDry:
        return "Dry";
    case BDC_CropInputComponent::kGas:
        return "Gas";
    default:
        return nullptr;
    }
}

std::int32_t BDC_ParseMaterialClassification(const char* text)
{
    // Tested first because strcmp must not be given null. "Gas" gives 3, which
    // BDC_MaterialClassificationText turns back into "Gas".
    if (text == nullptr)
        return 0;
    if (std::strcmp(text, "Gas") == 0)
        return BDC_CropInputComponent::kGas;
    if (std::strcmp(text, "Dry") == 0)
        return BDC_CropInputComponent::kDry;
    if (std::strcmp(text, "Liquid") == 0)
        return BDC_CropInputComponent::kLiquid;
    return 0;
}
