/*
 * Manages the fertilizers of one type: it creates them, lists them by name and destroys them with
 * itself. A type has no parent entity; the root keeps it in a list of types and in the registry,
 * and the destructor leaves both. Writing covers the type's own attributes, not its fertilizers,
 * which have their own WriteXML.
 */
#include "BDC/BDC_FertilizerType.hpp"

#include <new>

#include "BDC/BDC_Fertilizer.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/Assert.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_FertilizerType::BDC_FertilizerType(const std::string& name, const BDC_ERID& erid) : BDC_ProductType(name, erid, nullptr) {}

BDC_FertilizerType::~BDC_FertilizerType()
{
    // Comes first, while this object is still a BDC_FertilizerType: each fertilizer's destructor
    // casts its parent to that class and calls RemoveFertilizer on it.
    BDC_DestroyAll(m_products);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveFertilizerType(this);
        root->UnregisterEntity(this);
    }
}

OperationResult BDC_FertilizerType::GetFertilizerList(std::vector<BDC_NameIDPair>& list) const
{
    BDC_AppendSortedNames(list, m_products);
    return BDC_SUCCESS;
}

OperationResult BDC_FertilizerType::SetRefAttributeID(std::int32_t refID)
{
    m_refAttributeID = refID;
    return BDC_SUCCESS;
}

OperationResult BDC_FertilizerType::GetRefAttributeID(std::int32_t& refID) const
{
    refID = m_refAttributeID;
    return BDC_SUCCESS;
}

OperationResult BDC_FertilizerType::GetFertilizer(const BDC_ERID& erid, BDC_FertilizerInterface*& product) const
{
    return FindProduct(erid, product);
}

OperationResult BDC_FertilizerType::AddFertilizer(BDC_Fertilizer* product) { return AppendProduct(m_products, product); }

OperationResult BDC_FertilizerType::NewFertilizer(const std::string& name, BDC_ERID& erid)
{
    // Set before the allocation, so it changes even when 1 is returned.
    erid = BDC_UUID().Generate().GetERID();
    auto* product = new (std::nothrow) BDC_Fertilizer(name, erid, this);
    if (product == nullptr) {
        AssertionFailed("NULL != fertilizerPtr", "applicationscore\\bdc\\BDC_FertilizerType", __LINE__);
        return BDC_MEMORY_ALLOCATION_ERROR;
    }
    return AddFertilizer(product);
}

void BDC_FertilizerType::RemoveFertilizer(BDC_Fertilizer* product) { BDC_EraseFromList(m_products, product); }

OperationResult BDC_FertilizerType::DeleteFertilizer(const BDC_ERID& erid) { return DeleteProduct<BDC_Fertilizer>(erid); }

OperationResult BDC_FertilizerType::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "FertilizerType", prefix))
        return BDC_SUCCESS;
    // Naming the class bypasses virtual dispatch, so exactly this version of the attributes is
    // written, whatever a class in between overrides.
    BDC_EntityReplicationNamedType::WriteXMLAttributes(element.Get());
    // -1 means no ID is set. With 7 the attribute refAttributeID is written as 7; with -1 it is
    // left out.
    if (m_refAttributeID != -1)
        WriteIntAttribute(element.Get(), "refAttributeID", m_refAttributeID);
    element->Close();
    return BDC_SUCCESS;
}
