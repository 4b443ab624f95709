/*
 * Implements a crop variety, which owns its seed lots, holds one default lot as a member and
 * refers to its crop by number and to its brand and product details by ERID. Adding a lot puts it
 * in the list, links it back to the variety and registers it with the setup root; deleting undoes
 * this. References are only stored at first and looked up when ResolveReferences runs. WriteXML
 * produces the element that BDC_ReadCropVariety and the handlers below it read.
 */
#include "BDC/BDC_CropVariety.hpp"

#include <new>

#include "BDC/BDC_Crop.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SeedLot.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_CropVariety::BDC_CropVariety(const std::string& name, const BDC_ERID& erid)
    : BDC_CropVarietyInterface(name, erid, nullptr)
{
}

BDC_CropVariety::~BDC_CropVariety()
{
    // Each lot takes itself out of the registration and of this list.
    BDC_DestroyAll(m_seedLots);
    // There may be no root any more, and then there is nothing to be removed from.
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->UnregisterEntity(this);
        if (BDC_Crop* crop = root->FindCropById(m_cropId))
            crop->RemoveVariety(this);
    }
}

void BDC_CropVariety::CollectReferences(BDC_InclusionList* list)
{
    if (list == nullptr)
        return;
    // The crop goes in by number, 0 standing for no crop, and the test keeps several varieties of
    // one crop from listing it again.
    if (m_cropId != 0 && !list->ContainsNumber(m_cropId, 0))
        list->AddNumber(m_cropId, 0);
    BDC_CropInputComponent::CollectReferences(list);
    m_productDetailsRefs.CollectReferences(list);
}

OperationResult BDC_CropVariety::ResolveReferences()
{
    // Both kinds of reference are tried even if the first fails, so a missing brand does not leave
    // the product details unresolved.
    bool failed = false;
    if (MutableBrandRef().Resolve() != BDC_SUCCESS) {
        DebugPrintf("Invalid Setup File - BrandRef failed to resolve in crop variety \n");
        failed = true;
    }
    if (m_productDetailsRefs.Resolve() != BDC_SUCCESS)
        failed = true;
    return failed ? BDC_NO_DATA_FOUND : BDC_SUCCESS;
}

OperationResult BDC_CropVariety::GetSeedLotIDs(std::vector<BDC_SeedLotIDS>& list) const
{
    if (m_seedLots.empty())
        return BDC_NO_DATA_FOUND;
    // Appends to what the caller's list already holds.
    for (const BDC_SeedLot* lot : m_seedLots)
        list.emplace_back(lot->ERID());
    return BDC_SUCCESS;
}

OperationResult BDC_CropVariety::GetSeedLot(const BDC_ERID& erid, BDC_SeedLotInterface*& lot) const
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    BDC_EntityReplicationType* entity = root != nullptr ? root->FindEntity(erid) : nullptr;
    if (entity == nullptr)
        return BDC_NO_DATA_FOUND;
    lot = dynamic_cast<BDC_SeedLotInterface*>(entity);
    return BDC_SUCCESS;
}

OperationResult BDC_CropVariety::NewSeedLot(BDC_ERID& erid)
{
    // The caller gets the new ERID through the parameter and can use it to find the lot.
    erid = BDC_UUID().Generate().GetERID();
    auto* lot = new (std::nothrow) BDC_SeedLot(erid);
    if (lot == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddSeedLot(lot);
}

OperationResult BDC_CropVariety::GetDefaultLot(BDC_LotBaseInterface*& lot)
{
    if (!m_defaultLotPresent)
        return BDC_NO_DATA_FOUND;
    // Points into this variety: the caller must not delete it, nor keep it longer than the variety
    // lives.
    lot = &m_defaultLot;
    return BDC_SUCCESS;
}

OperationResult BDC_CropVariety::GetTreated(bool& treated) const
{
    treated = m_treated;
    return BDC_SUCCESS;
}

OperationResult BDC_CropVariety::SetTreated(bool treated)
{
    m_treated = treated;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_CropVariety::GetGMO(bool& gmo) const
{
    gmo = m_gmo;
    return BDC_SUCCESS;
}

OperationResult BDC_CropVariety::SetGMO(bool gmo)
{
    m_gmo = gmo;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_CropVariety::GetTreatmentComment(std::string* comment) const
{
    if (comment == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    *comment = m_treatmentComment;
    return BDC_SUCCESS;
}

OperationResult BDC_CropVariety::SetTreatmentComment(const std::string& comment)
{
    m_treatmentComment = comment;
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_CropVariety::DeleteSeedLot(const BDC_ERID& erid)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    auto* lot = root != nullptr ? dynamic_cast<BDC_SeedLot*>(root->FindEntity(erid)) : nullptr;
    // A lot of another variety stays where it is.
    if (lot == nullptr || !BDC_EraseFromList(m_seedLots, lot))
        return BDC_NO_DATA_FOUND;
    // Unregistered while the lot still exists, so the root never holds a pointer to a deleted one.
    root->UnregisterEntity(lot);
    delete lot;
    return BDC_SUCCESS;
}

OperationResult BDC_CropVariety::AddProductDetailsRef(const BDC_ERID& erid)
{
    return m_productDetailsRefs.Add(erid, *this);
}

OperationResult BDC_CropVariety::RemoveProductDetailsRef(const BDC_ERID& erid)
{
    return m_productDetailsRefs.Remove(erid);
}

OperationResult BDC_CropVariety::GetProductDetailsRefs(std::vector<BDC_EntityReference*>& list) const
{
    return m_productDetailsRefs.Get(list);
}

OperationResult BDC_CropVariety::SetRefID(std::int32_t refID)
{
    // Unlike the treated and GMO setters, this leaves the modification stamp alone.
    m_refID = refID;
    return BDC_SUCCESS;
}

OperationResult BDC_CropVariety::GetRefID(std::int32_t& refID) const
{
    refID = m_refID;
    return BDC_SUCCESS;
}

OperationResult BDC_CropVariety::AddSeedLot(BDC_SeedLot* lot)
{
    if (lot == nullptr)
        return BDC_INVALID_ARGS;
    // From here the variety owns the lot and deletes it in DeleteSeedLot or in its destructor.
    m_seedLots.push_back(lot);
    lot->SetVariety(this);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(lot);
    return BDC_SUCCESS;
}

void BDC_CropVariety::RemoveSeedLot(BDC_SeedLot* lot) { BDC_EraseFromList(m_seedLots, lot); }

OperationResult BDC_CropVariety::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    // Nothing opened means nothing to write, which counts as success.
    if (!element.Open(parent, list, this, "CropVariety", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    WriteERIDAttribute(element.Get(), "brandRef", BrandRef().ERID());
    // -1 means no refID; leaving it out lets the reader keep that value.
    if (m_refID != -1)
        WriteIntAttribute(element.Get(), "refID", m_refID);
    element->AddAttribute("treated", m_treated ? "true" : "false");
    element->AddAttribute("GMO", m_gmo ? "true" : "false");
    if (m_defaultLotPresent)
        m_defaultLot.WriteXML(element.Get(), list, prefix);
    for (BDC_SeedLot* lot : m_seedLots)
        lot->WriteXML(element.Get(), list, prefix);
    if (!m_treatmentComment.empty()) {
        const std::string name = MakeElementName("TreatmentComment", prefix);
        QBXMLWRTRElement comment;
        // Zero means the child was opened; otherwise the comment is skipped and the rest is still
        // written.
        if (element->AddChildElement(name.c_str(), &comment) == 0) {
            comment.AddText(m_treatmentComment.c_str());
            comment.Close();
        }
    }
    m_productDetailsRefs.WriteXML(element.Get(), prefix);
    // Comes last because the lots, comment and references are children of this element.
    element->Close();
    return BDC_SUCCESS;
}
