/*
 * Implements a crop with its moisture, yield and weight values and the varieties it owns. A
 * variety is held in the crop's vector and registered with the setup root; adding one enters it in
 * both places, and deleting one has to clear both. Lookup by ERID goes through the root and fails
 * without one, while the name lists start from the vector. The VariableNumber setters share one
 * helper, so they treat the modification stamp alike.
 */
#include "BDC/BDC_Crop.hpp"

#include <new>
#include <string>

#include "BDC/BDC_Brand.hpp"
#include "BDC/BDC_CropVariety.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_Crop::BDC_Crop(const std::string& name, std::uint32_t id) : BDC_CropInterface(name, id) {}

BDC_Crop::~BDC_Crop()
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    // Varieties have no parent to unlink from: the crop takes each out.
    while (!m_varieties.empty()) {
        BDC_CropVariety* variety = m_varieties.front();
        // The pointer leaves the vector before the variety is deleted, so the list never holds a
        // destroyed variety. Each pass shortens the vector by one, which ends the loop.
        m_varieties.erase(m_varieties.begin());
        if (root != nullptr)
            root->UnregisterEntity(variety);
        delete variety;
    }
    // The crop detaches itself last, after its varieties have been unregistered. It is known to
    // the root by its id, so that registration is undone instead of an ERID one.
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
    // The crop id is set before the variety is registered, so whoever finds it through the root
    // already sees which crop it belongs to.
    variety->SetCropId(Id());
    m_varieties.push_back(variety);
    // Without a root the variety is still owned and listed, but GetVariety and DeleteVariety
    // cannot find it.
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(variety);
    return BDC_SUCCESS;
}

OperationResult BDC_Crop::DeleteVariety(const BDC_ERID& erid)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    auto* variety = root != nullptr ? dynamic_cast<BDC_CropVariety*>(root->FindEntity(erid)) : nullptr;
    // The erase is part of the test. A variety of another crop is found by the root but is not in
    // this vector, so nothing is erased and BDC_NO_DATA_FOUND is returned. When the test passes,
    // the variety has already left the list.
    if (variety == nullptr || !BDC_EraseFromList(m_varieties, variety))
        return BDC_NO_DATA_FOUND;
    std::vector<BDC_SeedLotIDS> lots;
    variety->GetSeedLotIDs(lots);
    // The loop runs over a local list of lot IDs, so deleting lots from the variety does not
    // disturb the iteration.
    for (const BDC_SeedLotIDS& lot : lots) {
        BDC_ERID lotERID;
        lot.GetERID(lotERID);
        variety->DeleteSeedLot(lotERID);
    }
    // The root is known to exist, since the variety was found through it. Unregistering comes
    // before the delete so that the root is not left with a pointer to a destroyed variety.
    root->UnregisterEntity(variety);
    delete variety;
    return BDC_SUCCESS;
}

// Shared by the setters of the VariableNumber members; field must be a member of this crop, as it
// is this crop that gets stamped. The value is neither checked nor compared with the old one, so a
// minimum above the maximum is stored as given.
OperationResult BDC_Crop::SetStamped(VariableNumber& field, const VariableNumber& value)
{
    field = value;
    StampUnlessLoading();
    return BDC_SUCCESS;
}

OperationResult BDC_Crop::GetMinimumMoisture(VariableNumber& value) const
{
    value = m_minimumMoisture;
    return BDC_SUCCESS;
}

OperationResult BDC_Crop::SetMinimumMoisture(const VariableNumber& value) { return SetStamped(m_minimumMoisture, value); }

OperationResult BDC_Crop::GetMaximumMoisture(VariableNumber& value) const
{
    value = m_maximumMoisture;
    return BDC_SUCCESS;
}

OperationResult BDC_Crop::SetMaximumMoisture(const VariableNumber& value) { return SetStamped(m_maximumMoisture, value); }

OperationResult BDC_Crop::GetMinimumYield(VariableNumber& value) const
{
    value = m_minimumYield;
    return BDC_SUCCESS;
}

OperationResult BDC_Crop::SetMinimumYield(const VariableNumber& value) { return SetStamped(m_minimumYield, value); }

OperationResult BDC_Crop::GetMaximumYield(VariableNumber& value) const
{
    value = m_maximumYield;
    return BDC_SUCCESS;
}

OperationResult BDC_Crop::SetMaximumYield(const VariableNumber& value) { return SetStamped(m_maximumYield, value); }

OperationResult BDC_Crop::SetAuxiliaryFlag(bool flag)
{
    m_auxiliaryFlag = flag;
    StampUnlessLoading();
    return BDC_SUCCESS;
}

OperationResult BDC_Crop::GetCropWeight(VariableNumber& value) const
{
    value = m_cropWeight;
    return BDC_SUCCESS;
}

OperationResult BDC_Crop::SetCropWeight(const VariableNumber& value) { return SetStamped(m_cropWeight, value); }

OperationResult BDC_Crop::GetStandardPayableMoisture(VariableNumber& value) const
{
    value = m_standardPayableMoisture;
    return BDC_SUCCESS;
}

OperationResult BDC_Crop::SetStandardPayableMoisture(const VariableNumber& value)
{
    return SetStamped(m_standardPayableMoisture, value);
}

OperationResult BDC_Crop::GetLegacyId(std::int32_t& legacyId) const
{
    // -1 marks a missing legacy id, and the caller's variable is then left unchanged. An id of 0
    // is a normal value and is returned.
    if (m_legacyId == -1)
        return BDC_NO_DATA_FOUND;
    legacyId = m_legacyId;
    return BDC_SUCCESS;
}

OperationResult BDC_Crop::GetVariety(const BDC_ERID& erid, BDC_CropVarietyInterface*& variety) const
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    BDC_EntityReplicationType* entity = root != nullptr ? root->FindEntity(erid) : nullptr;
    if (entity == nullptr)
        return BDC_NO_DATA_FOUND;
    // The search covers the whole root, so a variety of another crop is returned as well. An
    // entity of another kind gives BDC_SUCCESS with a null variety, so callers have to test the
    // pointer as well as the result.
    variety = dynamic_cast<BDC_CropVarietyInterface*>(entity);
    return BDC_SUCCESS;
}

OperationResult BDC_Crop::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    const std::string name = MakeElementName("Crop", prefix);
    QBXMLWRTRElement element;
    // A missing parent or a child that cannot be added gives success with nothing written, so the
    // result does not tell whether the crop was output.
    if (parent == nullptr || parent->AddChildElement(name.c_str(), &element) != 0)
        return BDC_SUCCESS;
    WriteVersionAttributes(&element);
    element.AddAttribute("id", std::to_string(Id()).c_str());
    WriteStringAttribute(&element, "name", Name());
    element.AddAttribute("active", GetActive() ? "true" : "false");
    if (m_legacyId != -1)
        WriteIntAttribute(&element, "legacyId", m_legacyId);
    // Child elements start here, after the last attribute, because in XML the start tag that
    // carries the attributes ends before any content.
    WriteVariableNumberElement(&element, "CropWeight", m_cropWeight, prefix);
    WriteVariableNumberElement(&element, "StandardPayableMoisture", m_standardPayableMoisture, prefix);
    // The inclusion list is passed on for the varieties only; the crop itself does not consult it.
    // Varieties are written in the order they were added, not sorted by name.
    for (BDC_CropVariety* variety : m_varieties)
        variety->WriteXML(&element, list, prefix);
    WriteVariableNumberElement(&element, "MinimumMoisture", m_minimumMoisture, prefix);
    WriteVariableNumberElement(&element, "MaximumMoisture", m_maximumMoisture, prefix);
    WriteVariableNumberElement(&element, "MinimumYield", m_minimumYield, prefix);
    WriteVariableNumberElement(&element, "MaximumYield", m_maximumYield, prefix);
    element.Close();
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
        // Each variety whose brand reference finds an entity overwrites the result. With a first
        // variety naming a brand and a second naming an entity of another kind, the list gains one
        // pair, yet the result is BDC_NO_DATA_FOUND. A reference that finds nothing leaves the
        // result alone.
        result = brand != nullptr ? BDC_SUCCESS : BDC_NO_DATA_FOUND;
        if (brand == nullptr)
            continue;
        // Duplicates are judged by name, not by ERID. Two brands of the same name yield one pair,
        // with the ERID of the one met first. The list is not cleared, so pairs the caller left in
        // it count too.
        const bool present = std::any_of(list.begin(), list.end(),
                                         [&](const BDC_NameIDPair& pair) { return pair.GetName() == brand->Name(); });
        if (!present)
            list.emplace_back(brand->Name(), brand->ERID());
    }
    return result;
}

OperationResult BDC_Crop::GetVarietiesOfBrand(const BDC_ERID& brand, std::vector<BDC_NameIDPair>& list)
{
    // Only a crop without varieties reports BDC_NO_DATA_FOUND. If there are varieties but none has
    // the brand, the result is BDC_SUCCESS and the list is unchanged.
    if (m_varieties.empty())
        return BDC_NO_DATA_FOUND;
    for (const BDC_CropVariety* variety : m_varieties)
        if (variety->BrandRef().ERID() == brand)
            list.emplace_back(variety->Name(), variety->ERID());
    return BDC_SUCCESS;
}

// The variety stays registered with the root, and the crop's destructor no longer deletes it, so
// the caller has to take care of both.
void BDC_Crop::RemoveVariety(BDC_CropVariety* variety) { BDC_EraseFromList(m_varieties, variety); }
