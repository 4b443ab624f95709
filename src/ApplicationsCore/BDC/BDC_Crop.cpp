#include "BDC/BDC_Crop.hpp"

#include <new>

#include "BDC/BDC_Brand.hpp"
#include "BDC/BDC_CropVariety.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"

BDC_Crop::BDC_Crop(const std::string& name, std::uint32_t id) : BDC_CropInterface(name, id) {}

BDC_Crop::~BDC_Crop()
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    // Varieties have no parent to unlink from: the crop takes each out.
    while (!m_varieties.empty()) {
        BDC_CropVariety* variety = m_varieties.front();
        m_varieties.erase(m_varieties.begin());
        if (root != nullptr)
            root->UnregisterEntity(variety);
        delete variety;
    }
    if (root != nullptr) {
        root->RemoveCrop(this);
        root->UnregisterCropId(Id(), this);
    }
}

OperationResult BDC_Crop::NewVariety(const std::string& name, BDC_ERID& erid)
{
    erid = BDC_UUID().Generate().GetERID();
    BDC_CropVariety* variety = new (std::nothrow) BDC_CropVariety(name, erid);
    if (variety == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddVariety(variety);
}

OperationResult BDC_Crop::AddVariety(BDC_CropVariety* variety)
{
    if (variety == nullptr)
        return BDC_INVALID_ARGS;
    variety->SetCropId(Id());
    m_varieties.push_back(variety);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(variety);
    return BDC_SUCCESS;
}

OperationResult BDC_Crop::DeleteVariety(const BDC_ERID& erid)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    auto* variety = root != nullptr ? dynamic_cast<BDC_CropVariety*>(root->FindEntity(erid)) : nullptr;
    if (variety == nullptr || !BDC_EraseFromList(m_varieties, variety))
        return BDC_NO_DATA_FOUND;
    root->UnregisterEntity(variety);
    delete variety;
    return BDC_SUCCESS;
}

OperationResult BDC_Crop::GetVarietyList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_varieties);
    return BDC_SUCCESS;
}

OperationResult BDC_Crop::GetVarietyBrandList(std::vector<BDC_NameIDPair>& list)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    OperationResult result = BDC_NO_DATA_FOUND;
    for (const BDC_CropVariety* variety : m_varieties) {
        BDC_EntityReplicationType* named = root != nullptr ? root->FindEntity(variety->BrandRef().ERID()) : nullptr;
        if (named == nullptr)
            continue;
        auto* brand = dynamic_cast<BDC_Brand*>(named);
        result = brand != nullptr ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
        if (brand == nullptr)
            continue;
        const bool present = std::any_of(list.begin(), list.end(),
                                         [&](const BDC_NameIDPair& pair) { return pair.GetName() == brand->Name(); });
        if (!present)
            list.emplace_back(brand->Name(), brand->ERID());
    }
    return result;
}

OperationResult BDC_Crop::GetVarietiesOfBrand(const BDC_ERID& brand, std::vector<BDC_NameIDPair>& list)
{
    if (m_varieties.empty())
        return BDC_NO_DATA_FOUND;
    for (const BDC_CropVariety* variety : m_varieties)
        if (variety->BrandRef().ERID() == brand)
            list.emplace_back(variety->Name(), variety->ERID());
    return BDC_SUCCESS;
}

void BDC_Crop::RemoveVariety(BDC_CropVariety* variety) { BDC_EraseFromList(m_varieties, variety); }
