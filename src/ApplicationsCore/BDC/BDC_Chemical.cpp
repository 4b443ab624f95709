/*
 * Implements a chemical as a product with a restricted-use flag and a list of product details
 * references. The list object does the adding, removing and resolving, and this class joins its
 * work with that of the BDC_Product base. Destruction detaches the chemical from both the setup
 * root and the chemical type that is its parent.
 */
#include "BDC/BDC_Chemical.hpp"

#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_Chemical::BDC_Chemical(const std::string& name, const BDC_ERID& erid, BDC_ChemicalType* type)
    : BDC_ChemicalInterface(name, erid, type)
{
}

BDC_Chemical::~BDC_Chemical()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    // The cast gives null for a missing parent or one of another kind, and the step is skipped. A
    // chemical deleted from within the type's destructor body still finds its type here, since the
    // type's list lives until that body has ended.
    if (auto* type = dynamic_cast<BDC_ChemicalType*>(GetParent()))
        type->RemoveChemical(this);
}

void BDC_Chemical::CollectReferences(BDC_InclusionList* list)
{
    BDC_Product::CollectReferences(list);
    m_productDetailsRefs.CollectReferences(list);
}

OperationResult BDC_Chemical::ResolveReferences()
{
    const OperationResult own = BDC_Product::ResolveReferences();
    // Both calls are made before either result is tested, so a failure in the base does not leave
    // the details unresolved. Whatever the failure code was, the caller gets BDC_NO_DATA_FOUND.
    const OperationResult details = m_productDetailsRefs.Resolve();
    return own != BDC_SUCCESS || details != BDC_SUCCESS ? BDC_NO_DATA_FOUND : BDC_SUCCESS;
}

OperationResult BDC_Chemical::GetRestrictedUse(bool& restrictedUse) const
{
    restrictedUse = m_restrictedUse;
    return BDC_SUCCESS;
}

OperationResult BDC_Chemical::SetRestrictedUse(bool restrictedUse)
{
    m_restrictedUse = restrictedUse;
    // The stamp is set on each call, even when the flag already had this value.
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_Chemical::AddProductDetailsRef(const BDC_ERID& erid) { return m_productDetailsRefs.Add(erid, *this); }

OperationResult BDC_Chemical::RemoveProductDetailsRef(const BDC_ERID& erid) { return m_productDetailsRefs.Remove(erid); }

OperationResult BDC_Chemical::GetProductDetailsRefs(std::vector<BDC_EntityReference*>& list) const
{
    return m_productDetailsRefs.Get(list);
}

OperationResult BDC_Chemical::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "Chemical", prefix))
        return BDC_SUCCESS;
    WriteProductAttributes(element.Get());
    element->AddAttribute("restrictedUse", m_restrictedUse ? "true" : "false");
    BDC_ERID type;
    GetProductTypeRef(type);
    WriteERIDAttribute(element.Get(), "chemicalTypeRef", type);
    m_productDetailsRefs.WriteXML(element.Get(), prefix);
    element->Close();
    return BDC_SUCCESS;
}
