/*
 * Adds a list of product details references to the common product behaviour and links the
 * fertilizer to its type, which is its parent. Collecting and resolving references handle the
 * product part first and then the details list. On destruction the fertilizer leaves the root's
 * registry and its type's list.
 */
#include "BDC/BDC_Fertilizer.hpp"

#include "BDC/BDC_FertilizerType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_Fertilizer::BDC_Fertilizer(const std::string& name, const BDC_ERID& erid, BDC_FertilizerType* type)
    : BDC_FertilizerInterface(name, erid, type)
{
}

BDC_Fertilizer::~BDC_Fertilizer()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    // Keeps the type from holding a dangling pointer, also when the fertilizer is deleted directly
    // and not through its type.
    if (auto* type = dynamic_cast<BDC_FertilizerType*>(GetParent()))
        type->RemoveFertilizer(this);
}

void BDC_Fertilizer::CollectReferences(BDC_InclusionList* list)
{
    BDC_Product::CollectReferences(list);
    m_productDetailsRefs.CollectReferences(list);
}

OperationResult BDC_Fertilizer::ResolveReferences()
{
    const OperationResult own = BDC_Product::ResolveReferences();
    // Runs even when the product part has failed, so one broken reference does not keep the
    // details from being resolved. Either failure gives 4.
    const OperationResult details = m_productDetailsRefs.Resolve();
    return own != BDC_SUCCESS || details != BDC_SUCCESS ? BDC_NO_DATA_FOUND : BDC_SUCCESS;
}

OperationResult BDC_Fertilizer::AddProductDetailsRef(const BDC_ERID& erid) { return m_productDetailsRefs.Add(erid, *this); }

OperationResult BDC_Fertilizer::RemoveProductDetailsRef(const BDC_ERID& erid) { return m_productDetailsRefs.Remove(erid); }

OperationResult BDC_Fertilizer::GetProductDetailsRefs(std::vector<BDC_EntityReference*>& list) const
{
    return m_productDetailsRefs.Get(list);
}

OperationResult BDC_Fertilizer::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "Fertilizer", prefix))
        return BDC_SUCCESS;
    WriteProductAttributes(element.Get());
    BDC_ERID type;
    GetProductTypeRef(type);
    WriteERIDAttribute(element.Get(), "fertilizerTypeRef", type);
    // Written before Close, while the element can still take content.
    m_productDetailsRefs.WriteXML(element.Get(), prefix);
    element->Close();
    return BDC_SUCCESS;
}
