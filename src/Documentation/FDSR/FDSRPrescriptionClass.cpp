/*
 * Moves one operation's prescription settings between the configuration record and the members. A
 * load resets the members, reads the stored id and keeps it only if FindPrescriptionName accepts
 * it. Catalog searches try the field's own key, then the fixed one, and reach the item through
 * VisitPrescription. A save compares the stored values with the members and writes the members
 * back; when the id has changed, it also carries the prescription's product into the operation
 * through the same writer.
 */
#include "FDSR/FDSRPrescriptionClass.hpp"

#include <vector>

#include "BDC/BDC_ChemicalInterface.hpp"
#include "BDC/BDC_CropInterface.hpp"
#include "BDC/BDC_CropVarietyInterface.hpp"
#include "BDC/BDC_FertilizerInterface.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "BDC/BDC_ProductMixTemplateInterface.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "FDSR/FDSRControllerClass.hpp"
#include "FDSR/FDSRFixedIds.hpp"
#include "FDSR/FDSRMixRates.hpp"
#include "FDSR/FDSRMixTemplate.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/TabManagerClass.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRLogProductBase.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "SpatialCatalog/PrescriptionSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"

namespace {

constexpr const char* kNoName = "-----";
// A prescription's variety goes to both products of a seeding, whether or not the second is in
// use.
constexpr std::uint32_t kSeedProducts = 2;

BDC_ERID FieldOfConfiguration()
{
    BDC_ERID field;
    FDSRConfigDataObjectReader(FDSRTask::GetCurrentConfiguration()).GetFieldERID(field);
    return field;
}

bool CatalogLoaded() { return SpatialCatalogManager::GetInstance().IsCatalogLoaded(); }

// Visits the prescription of the id kept under the key while the collection
// is held: the collection's lock keeps other holders of the shared item (map
// based rate control) out while it is read or changed. False when the
// catalog keeps no such prescription there.
template <typename Visit> bool VisitPrescription(const BDC_ERID& key, const BDC_ERID& id, Visit visit)
{
    SpatialItemsCollection* collection = nullptr;
    if (SpatialCatalogManager::GetInstance().GetPrescriptionCollection(key, collection) != SC_SUCCESS ||
        collection == nullptr)
        return false;
    collection->Lock();
    // Null also for an item of another kind, which then counts as absent. A visitor should copy
    // out what it needs, because nothing guards the item after Release.
    auto* item = dynamic_cast<PrescriptionSpatialItem*>(collection->GetItem(id));
    if (item != nullptr)
        visit(*item);
    collection->Release();
    return item != nullptr;
}

// The product type of the bound tab that documents the operation; 0 (any)
// when no tab does or it is not bound to equipment.
std::uint32_t WantedRepresentation(std::uint32_t operationId)
{
    const TabManagerClass* tabs = TabManagerClass::GetInstance();
    if (tabs == nullptr)
        return 0;
    // The first tab with the operation's id decides, even when it is unbound.
    for (const FDSRTabRecord& tab : tabs->GetTabs())
        if (tab.operationId == operationId)
            return tab.unbound != 0 ? 0 : tab.productType;
    return 0;
}

// The chemical or fertilizer type of the product; undefined when the setup
// data hold it as neither.
BDC_ERID ProductTypeOf(BDC_SetupRoot& root, const BDC_ERID& productId)
{
    // Fertilizers are asked first, so the chemicals matter only for a product that is not found
    // there. The caller has to hold the setup root's lock, as ApplyProduct does.
    BDC_ERID type;
    BDC_FertilizerInterface* fertilizer = nullptr;
    BDC_ChemicalInterface* chemical = nullptr;
    if (root.GetFertilizer(productId, fertilizer) == BDC_SUCCESS && fertilizer != nullptr)
        fertilizer->GetProductTypeRef(type);
    else if (root.GetChemical(productId, chemical) == BDC_SUCCESS && chemical != nullptr)
        chemical->GetProductTypeRef(type);
    return type;
}

} // namespace

FDSRPrescriptionClass::FDSRPrescriptionClass() { Reset(); }

void FDSRPrescriptionClass::Reset()
{
    m_multiplier = 100.0;
    m_prescriptionName = kNoName;
    m_overrideFlag = 0;
    m_prescriptionId = BDC_ERID();
    m_lookAheadTime = 0.0f;
}

void FDSRPrescriptionClass::LoadFromConfigRecord(std::uint32_t operationId)
{
    Reset();
    const auto op = static_cast<std::int32_t>(operationId);
    BDC_ERID id;
    FDSRConfigDataObjectReader(FDSRTask::GetCurrentConfiguration()).GetRxID(op, id);
    // A refused id is dropped from the members only. The configuration keeps it until the next
    // save, which writes the undefined id and, for a held operation, counts as a change. An id
    // accepted while the catalog is not loaded keeps the dashes set by Reset as its name.
    if (!id.IsUndefined() && !FindPrescriptionName(operationId, id, m_prescriptionName))
        id = BDC_ERID();
    if (id.IsUndefined()) {
        Reset();
        return;
    }
    m_prescriptionId = id;
    FDSRConfigDataObjectReader reader(FDSRTask::GetCurrentConfiguration());
    reader.GetRxMultiplier(op, m_multiplier);
    reader.GetRxOverrideRate(op, m_overrideRate);
    bool flag = false;
    if (reader.GetRxOverrideFlag(op, flag))
        m_overrideFlag = flag ? 1 : 0;
    reader.GetRxLookAheadTime(op, m_lookAheadTime);
}

bool FDSRPrescriptionClass::FindPrescriptionName(std::uint32_t operationId, const BDC_ERID& prescriptionId,
                                                 std::string& name) const
{
    const BDC_ERID field = FieldOfConfiguration();
    const std::uint32_t wanted = WantedRepresentation(operationId);
    // A rate controller without prescription support refuses every id, the sensor's included,
    // before the catalog is asked.
    if (const TabManagerClass* tabs = TabManagerClass::GetInstance();
        tabs != nullptr && !tabs->GetController().SupportsPrescription())
        return false;
    for (const BDC_ERID& key : {field, FDSRFixedCatalogKey()}) {
        // Without a catalog there is nothing to check against; refusing here would make a load
        // that runs too early drop the selection.
        if (!CatalogLoaded())
            return true;
        bool usable = false;
        // With type 7 wanted, a prescription of tag 9 is refused under this key and the search
        // goes on. An item without a representation has tag 0, so it passes only when any type is
        // wanted.
        VisitPrescription(key, prescriptionId, [&](PrescriptionSpatialItem& item) {
            const Representation* representation = item.GetRepresentation();
            const std::uint32_t tag = representation != nullptr ? representation->GetDomainTag() : 0;
            if (wanted == 0 || tag == wanted) {
                name = item.GetName();
                usable = true;
            }
        });
        if (usable)
            return true;
        // No catalog holds the sensor's prescription; the rate comes from
        // the crop sensor the equipment brings.
        if (prescriptionId == FDSRSensorPrescriptionId()) {
            std::uint32_t type = 0;
            FDSROperationEquipmentType(FDSRConfigDataObjectReader(FDSRTask::GetCurrentConfiguration()),
                                       TabManagerClass::GetCurrentOperationId(), type);
            if (type == 0 || type == 3) {
                name = FDSR_SENSOR_PRESCRIPTION_NAME;
                return true;
            }
        }
    }
    return false;
}

// Unlike FindPrescriptionName, this does not check the product type. An item without a rate unit
// does not end the search: the name goes back to dashes and the next key is tried, so the name
// left at the end is that of the last key searched.
bool FDSRPrescriptionClass::LookUpPrescription()
{
    for (const BDC_ERID& key : {FieldOfConfiguration(), FDSRFixedCatalogKey()}) {
        m_prescriptionName = kNoName;
        bool withUnit = false;
        VisitPrescription(key, m_prescriptionId, [&](PrescriptionSpatialItem& item) {
            m_prescriptionName = item.GetName();
            if (UnitOfMeasure* unit = item.GetRateUnit()) {
                // This changes the shared catalog item itself, so it has to happen inside the
                // visit, while the collection is locked.
                item.ShowRatesIn(unit);
                withUnit = true;
            }
        });
        if (withUnit)
            return true;
    }
    return false;
}

bool FDSRPrescriptionClass::RefreshPrescription()
{
    LoadFromConfigRecord(TabManagerClass::GetCurrentOperationId());
    return LookUpPrescription();
}

bool FDSRPrescriptionClass::SaveToConfigRecord(std::uint32_t operationId, bool publish)
{
    const auto op = static_cast<std::int32_t>(operationId);
    bool changed = false;
    {
        // The block ends the writer's life before the summary is refreshed and published. Inside
        // it, a stored value has to be read before its setter overwrites it, or the comparison
        // would find no change.
        FDSRConfigDataObjectWriter writer(FDSRTask::GetCurrentConfiguration());
        double multiplier = 0.0;
        // Only an operation the configuration holds has settings to compare.
        const bool held = writer.GetRxMultiplier(op, multiplier);
        BDC_ERID stored;
        writer.GetRxID(op, stored);
        // Removing a prescription counts as a change too, but ApplyPrescriptionProduct then
        // returns at once and the operation keeps its product.
        if (held && stored != m_prescriptionId) {
            ApplyPrescriptionProduct(writer, operationId);
            changed = true;
        }
        writer.SetRxId(op, m_prescriptionId);

        // Once a change is known, later comparisons are skipped but the setters still run. With
        // 100 stored and 110 held, the multiplier marks the change; flag, rate and look-ahead time
        // are then written without being compared.
        if (!changed && held && multiplier != m_multiplier)
            changed = true;
        writer.SetRxMultiplier(op, m_multiplier);

        bool flag = false;
        if (!changed && writer.GetRxOverrideFlag(op, flag) && flag != (m_overrideFlag != 0))
            changed = true;
        writer.SetRxOverrideFlag(op, m_overrideFlag != 0);

        VariableNumber rate;
        if (!changed && writer.GetRxOverrideRate(op, rate)) {
            // Two rates without a value count as equal; Compare runs only when both are valid.
            if (rate.IsValid() != m_overrideRate.IsValid())
                changed = true;
            else if (rate.IsValid() && m_overrideRate.Compare(&rate) != 0)
                changed = true;
        }
        writer.SetRxOverrideRate(op, m_overrideRate);

        float lookAhead = 0.0f;
        if (!changed && writer.GetRxLookAheadTime(op, lookAhead) && lookAhead != m_lookAheadTime)
            changed = true;
        writer.SetRxLookAheadTime(op, m_lookAheadTime);
    }
    if (changed && publish)
        RefreshSummaryAndPublish();
    return changed;
}

// The product reference is copied out under the collection's lock and applied after its release.
// The first key that holds the prescription ends the search, even if the item refers to no
// product; the operation then keeps the one it has.
void FDSRPrescriptionClass::ApplyPrescriptionProduct(FDSRConfigDataObjectWriter& writer,
                                                     std::uint32_t operationId) const
{
    if (m_prescriptionId.IsUndefined() || !CatalogLoaded())
        return;
    for (const BDC_ERID& key : {FieldOfConfiguration(), FDSRFixedCatalogKey()}) {
        BDC_ERID product;
        const bool found =
            VisitPrescription(key, m_prescriptionId, [&](PrescriptionSpatialItem& item) { item.GetCropInputRef(product); });
        if (!product.IsUndefined()) {
            switch (FDSRGetOperationCategory(operationId)) {
            case FDSR_OP_CATEGORY_PRODUCT_APPLICATION: ApplyProduct(writer, operationId, product); break;
            case FDSR_OP_CATEGORY_SEEDING: ApplyVariety(writer, operationId, product); break;
            default: break;
            }
        }
        if (found)
            return;
    }
}

void FDSRPrescriptionClass::ApplyProduct(FDSRConfigDataObjectWriter& writer, std::uint32_t operationId,
                                         const BDC_ERID& productId) const
{
    const auto op = static_cast<std::int32_t>(operationId);
    // All slots are emptied first so that no ingredient of a former mix stays behind: when a
    // single product follows a mix of three, it fills slot 0, and slots 1 and 2 stay undefined.
    // ApplyProductMix relies on this, as it writes only the slots its template has.
    writer.SetCarrierType(op, BDC_ERID());
    for (std::uint32_t slot = 0; slot < FDSRLogProductMix::INGREDIENT_COUNT; ++slot) {
        writer.SetProductType(op, slot, BDC_ERID());
        writer.SetProductName(op, slot, BDC_ERID());
    }
    BDC_SetupRoot* root = FDSRTask::GetSetupRoot();
    if (root == nullptr)
        return;
    bool isTemplate = false;
    BDC_ERID type;
    {
        BDC_SetupRootLock lock(root);
        BDC_ProductMixTemplateInterface* mix = nullptr;
        isTemplate = root->GetProductMixTemplate(productId, mix) == BDC_SUCCESS && mix != nullptr;
        if (!isTemplate)
            type = ProductTypeOf(*root, productId);
    }
    if (isTemplate) {
        ApplyProductMix(writer, operationId, productId);
        writer.SetTankMixName(op, productId);
        return;
    }
    // A product of no known type is not written by name either, so type and name in slot 0 are
    // both undefined.
    const BDC_ERID product = type.IsUndefined() ? BDC_ERID() : productId;
    writer.SetProductType(op, 0, type);
    writer.SetProductName(op, 0, product);
    // An undefined mix makes FDSRProductApplicationClass load the operation as a single product.
    writer.SetTankMixName(op, BDC_ERID());
}

void FDSRPrescriptionClass::ApplyProductMix(FDSRConfigDataObjectWriter& writer, std::uint32_t operationId,
                                            const BDC_ERID& mixId) const
{
    const auto op = static_cast<std::int32_t>(operationId);
    FDSRMixTemplate mix;
    if (!FDSRReadMixTemplate(mixId, mix))
        return;
    // Without a carrier the type stays undefined, as ApplyProduct left it. A carrier without a
    // valid rate leaves the stored base solution rate alone.
    if (mix.hasCarrier) {
        writer.SetCarrierType(op, mix.carrier.product);
        if (mix.carrierRate.IsValid())
            writer.SetBaseSolutionRate(op, mix.carrierRate);
    }
    for (std::uint32_t slot = 0; slot < mix.ingredients.size(); ++slot) {
        const FDSRMixTemplate::Component& ingredient = mix.ingredients[slot];
        writer.SetProductType(op, slot, ingredient.type);
        writer.SetProductName(op, slot, ingredient.product);
        writer.SetIngredientRate(op, slot, ingredient.rate);
    }
}

// The variety names its crop but not its brand, so the brand is found by searching each brand's
// varieties of that crop. For a variety the setup data do not hold, crop 0 and an undefined brand
// are written along with the given id.
void FDSRPrescriptionClass::ApplyVariety(FDSRConfigDataObjectWriter& writer, std::uint32_t operationId,
                                         const BDC_ERID& varietyId) const
{
    const auto op = static_cast<std::int32_t>(operationId);
    std::uint32_t crop = 0;
    BDC_ERID brand;
    if (BDC_SetupRoot* root = FDSRTask::GetSetupRoot()) {
        BDC_SetupRootLock lock(root);
        BDC_CropVarietyInterface* variety = nullptr;
        if (root->GetCropVariety(varietyId, variety) == BDC_SUCCESS && variety != nullptr) {
            crop = variety->GetCropId();
            BDC_CropInterface* owner = nullptr;
            std::vector<BDC_NameIDPair> brands;
            if (root->GetCrop(crop, owner) == BDC_SUCCESS && owner != nullptr &&
                root->GetBrandList(brands) == BDC_SUCCESS) {
                // A variety two brands list is the later brand's.
                for (const BDC_NameIDPair& candidate : brands) {
                    std::vector<BDC_NameIDPair> varieties;
                    root->GetVarietiesOfCropAndBrand(crop, candidate.GetID(), varieties);
                    for (const BDC_NameIDPair& listed : varieties)
                        if (listed.GetID() == varietyId)
                            brand = candidate.GetID();
                }
            } else {
                crop = 0;
            }
        }
    }
    // A lot number is valid for one variety only, so it is emptied where the variety changes. This
    // has to run before SetSeedVariety overwrites the ids compared here. With A in product 0 and B
    // in product 1, applying B empties only product 0's lot.
    for (std::int32_t product = 0; product < static_cast<std::int32_t>(kSeedProducts); ++product) {
        BDC_ERID stored;
        if (writer.GetProductUseVarietyERID(op, product, stored) && stored != varietyId)
            writer.SetSeedLotNumber(op, product, std::string());
    }
    writer.SetSeedType(op, static_cast<std::int32_t>(crop));
    for (std::int32_t product = 0; product < static_cast<std::int32_t>(kSeedProducts); ++product) {
        writer.SetSeedBrand(op, product, brand);
        writer.SetSeedVariety(op, product, varietyId);
    }
}
