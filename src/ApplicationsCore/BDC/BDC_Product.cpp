/*
 * Keeps a product's type and brand as references by ERID, next to its registration number, refID
 * and auxiliary ERID. The two pointer getters work differently: GetProductType searches the root
 * on each call, while GetProductBrand asks the reference itself and so depends on an earlier
 * resolve. Setters stamp the product as modified, except SetRefID. WriteProductAttributes adds the
 * common attributes to an element that its caller has already opened.
 */
#include "BDC/BDC_Product.hpp"

#include "BDC/BDC_Brand.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_ProductType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_Product::BDC_Product(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* productType)
    : BDC_CropInputComponent(name, erid, productType)
{
    // The parent type also fills the type reference, entity included, so a product created under a
    // type needs no resolve for it. With null, the reference keeps its default state until
    // SetProductTypeRef is called.
    if (productType != nullptr) {
        m_productTypeRef.SetERID(productType->ERID());
        m_productTypeRef.SetEntity(productType);
    }
}

void BDC_Product::CollectReferences(BDC_InclusionList* list)
{
    if (list == nullptr)
        return;
    list->AddReference(m_productTypeRef);
    list->AddReference(m_productBrandRef);
}

OperationResult BDC_Product::ResolveReferences()
{
    bool failed = false;
    if (m_productTypeRef.Resolve() != BDC_SUCCESS) {
        DebugPrintf("Invalid Setup File - productType failed to resolve in product \n");
        // Only remembered, so that the brand is still tried and one pass logs both failures. If
        // the type fails and the brand resolves, this flag is what turns the final result into
        // BDC_NO_DATA_FOUND.
        failed = true;
    }
    if (m_productBrandRef.Resolve() != BDC_SUCCESS) {
        DebugPrintf("Invalid Setup File - brandRef failed to resolve in product \n");
        return BDC_NO_DATA_FOUND;
    }
    return failed ? BDC_NO_DATA_FOUND : BDC_SUCCESS;
}

OperationResult BDC_Product::GetEPARegistrationNumber(std::string* number) const
{
    // A null pointer is answered with this code before anything is copied.
    if (number == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    *number = m_epaRegistrationNumber;
    return BDC_SUCCESS;
}

OperationResult BDC_Product::SetEPARegistrationNumber(const std::string& number)
{
    m_epaRegistrationNumber = number;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_Product::GetAuxiliaryERID(BDC_ERID* erid) const
{
    if (erid == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    *erid = m_auxiliaryERID;
    return BDC_SUCCESS;
}

OperationResult BDC_Product::SetAuxiliaryERID(const BDC_ERID& erid)
{
    m_auxiliaryERID = erid;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_Product::GetProductTypeRef(BDC_ERID& erid) const { return m_productTypeRef.GetERID(erid); }

OperationResult BDC_Product::SetProductTypeRef(const BDC_ERID& erid)
{
    m_productTypeRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_Product::GetProductType(BDC_ProductType*& type) const
{
    // Looked up by ERID: a product whose type is gone answers 4 and leaves
    // the rest of the setup data alone.
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    // Having no root is treated like an ERID that is not registered.
    BDC_EntityReplicationType* found = root != nullptr ? root->FindEntity(m_productTypeRef.ERID()) : nullptr;
    if (found == nullptr) {
        DebugPrintf("BDC_Product: Invalid Product Type \n");
        return BDC_NO_DATA_FOUND;
    }
    // An entity of another kind gives null together with success, so callers must test the pointer
    // as well as the result. On the failure path above, the caller's pointer is left untouched.
    type = dynamic_cast<BDC_ProductType*>(found);
    return BDC_SUCCESS;
}

OperationResult BDC_Product::GetProductBrandRef(BDC_ERID& erid) const { return m_productBrandRef.GetERID(erid); }

OperationResult BDC_Product::SetProductBrandRef(const BDC_ERID& erid)
{
    m_productBrandRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_Product::GetProductBrand(BDC_Brand*& brand) const
{
    BDC_EntityReplicationType* entity = nullptr;
    const OperationResult result = m_productBrandRef.GetEntity(entity);
    // Assigned whatever the result is: if GetEntity stores nothing, the cast of null gives null.
    // The caller's old pointer therefore never survives this call.
    brand = dynamic_cast<BDC_Brand*>(entity);
    return result;
}

OperationResult BDC_Product::SetRefID(std::int32_t refID)
{
    m_refID = refID;
    return BDC_SUCCESS;
}

OperationResult BDC_Product::GetRefID(std::int32_t& refID) const
{
    refID = m_refID;
    return BDC_SUCCESS;
}

void BDC_Product::WriteProductAttributes(QBXMLWRTRElement* element)
{
    WriteXMLAttributes(element);
    WriteERIDAttribute(element, "brandRef", m_productBrandRef.ERID());
    // -1 is the initial value and stands for no number, so the attribute is left out; 0 counts as
    // a number and is written.
    if (m_refID != -1)
        WriteIntAttribute(element, "refID", m_refID);
    std::int32_t classification = 0;
    GetMaterialClassification(classification);
    // A classification that has no text gives null here, and the attribute is left out.
    if (const char* text = BDC_MaterialClassificationText(classification))
        WriteStringAttribute(element, "materialClassification", text);
    WriteNonEmptyStringAttribute(element, "epaRegistrationNumber", m_epaRegistrationNumber);
}
