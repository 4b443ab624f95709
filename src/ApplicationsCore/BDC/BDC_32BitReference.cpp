#include "BDC/BDC_32BitReference.hpp"

#include "BDC/BDC_Crop.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "OSWrapper/DebugPrint.hpp"

OperationResult BDC_32BitReference::GetID(std::uint32_t& id) const
{
    id = m_id;
    return BDC_SUCCESS;
}

OperationResult BDC_32BitReference::SetID(std::uint32_t id)
{
    m_id = id;
    return BDC_SUCCESS;
}

BDC_Crop* BDC_32BitReference::Entity() const
{
    if (m_entity == nullptr)
        return nullptr;
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    // Compares the stored address without reading through it.
    if (root == nullptr || root->FindCropById(m_resolvedId) != m_entity)
        return nullptr;
    return m_entity;
}

OperationResult BDC_32BitReference::GetEntity(BDC_Crop*& crop) const
{
    BDC_Crop* entity = Entity();
    if (entity == nullptr)
        return BDC_NO_DATA_FOUND;
    crop = entity;
    return BDC_SUCCESS;
}

OperationResult BDC_32BitReference::SetEntity(BDC_Crop* crop)
{
    if (crop == nullptr)
        return BDC_INVALID_ARGS;
    m_entity = crop;
    m_resolvedId = crop->Id();
    return BDC_SUCCESS;
}

OperationResult BDC_32BitReference::Resolve()
{
    if (m_id == 0)
        return BDC_SUCCESS;
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    m_entity = root != nullptr ? root->FindCropById(m_id) : nullptr;
    m_resolvedId = m_id;
    if (m_entity == nullptr)
        DebugPrintf("Assertion Failed.  NULL != EntityTypeFor32Bit  File: ApplicationsCore\\BDC\\BDC_32BitReference, "
                    "Line  50\n");
    return BDC_SUCCESS;
}
