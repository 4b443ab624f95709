/*
 * Owns the chemicals of one type, from their creation under a fresh ERID to their destruction with
 * the type. Lookup and deletion by ERID use helpers inherited from BDC_ProductType, while the
 * type's own list serves the sorted names and the clean-up. The XML output covers the type alone
 * and does not write its chemicals.
 */
#include "BDC/BDC_ChemicalType.hpp"

#include <new>

#include "BDC/BDC_Chemical.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/Assert.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_ChemicalType::BDC_ChemicalType(const std::string& name, const BDC_ERID& erid) : BDC_ProductType(name, erid, nullptr) {}

BDC_ChemicalType::~BDC_ChemicalType()
{
    // The chemicals go first, while the type and its list are still intact, because each
    // chemical's destructor calls RemoveChemical on its parent.
    BDC_DestroyAll(m_products);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveChemicalType(this);
        root->UnregisterEntity(this);
    }
}

OperationResult BDC_ChemicalType::GetChemicalList(std::vector<BDC_NameIDPair>& list) const
{
    BDC_AppendSortedNames(list, m_products);
    return BDC_SUCCESS;
}

OperationResult BDC_ChemicalType::SetRefAttributeID(std::int32_t refID)
{
    // Stored without a modification stamp.
    m_refAttributeID = refID;
    return BDC_SUCCESS;
}

OperationResult BDC_ChemicalType::GetRefAttributeID(std::int32_t& refID) const
{
    refID = m_refAttributeID;
    return BDC_SUCCESS;
}

OperationResult BDC_ChemicalType::GetChemical(const BDC_ERID& erid, BDC_ChemicalInterface*& product) const
{
    return FindProduct(erid, product);
}

OperationResult BDC_ChemicalType::AddChemical(BDC_Chemical* product) { return AppendProduct(m_products, product); }

OperationResult BDC_ChemicalType::NewChemical(const std::string& name, BDC_ERID& erid)
{
    // The ERID is handed out before the allocation, so after BDC_MEMORY_ALLOCATION_ERROR the
    // caller holds an ERID that names no chemical.
    erid = BDC_UUID().Generate().GetERID();
    auto* product = new (std::nothrow) BDC_Chemical(name, erid, this);
    if (product == nullptr) {
        return BDC_MEMORY_ALLOCATION_ERROR;
    }
    return AddChemical(product);
}

// Only unlinks the pointer. It is called from the chemical's own destructor, so deleting here
// would destroy the object twice.
void BDC_ChemicalType::RemoveChemical(BDC_Chemical* product) { BDC_EraseFromList(m_products, product); }

OperationResult BDC_ChemicalType::DeleteChemical(const BDC_ERID& erid) { return DeleteProduct<BDC_Chemical>(erid); }

OperationResult BDC_ChemicalType::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "ChemicalType", prefix))
        return BDC_SUCCESS;
    // The qualified call selects exactly this base's attributes, whatever a class in between may
    // define.
    BDC_EntityReplicationNamedType::WriteXMLAttributes(element.Get());
    if (m_refAttributeID != -1)
        WriteIntAttribute(element.Get(), "refAttributeID", m_refAttributeID);
    element->Close();
    return BDC_SUCCESS;
}
