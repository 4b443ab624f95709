/*
 * Keeps the crop, rate basis, tillage practice and up to two products of a seeding operation, and
 * moves them between the configuration and the screen. A load resets the state, reads the
 * configuration, then checks crop, brands and varieties against the setup data. A save compares
 * and writes each item and publishes after the writer is gone. The summary screen builds on a load
 * and adds placeholders for missing names, while the periodic update touches the seeding rates
 * only. The configuration and the setup root are accessed in separate scopes, one after the other.
 */
#include "FDSR/FDSRPlantingSeedingClass.hpp"

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "FDSR/FDSRControllerClass.hpp"
#include "FDSR/FDSRMixRates.hpp"
#include "FDSR/FDSRPrescriptionClass.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/TabManagerClass.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "OSWrapper/Assert.hpp"

namespace {

constexpr char kSource[] = "Documentation\\FDSR\\FDSRPlantingSeedingClass";
constexpr const char* kNoName = "-----";
constexpr std::uint32_t kSeedingRateRepresentation = 61;
constexpr std::uint32_t kPlantingDepthRepresentation = 62;
constexpr std::uint32_t kRateBasisRepresentation = 1011;
constexpr std::uint32_t kKindDepth = 0;
constexpr std::uint32_t kKindRateBasis = 1;
// The ingredient slots read the operation's rate through this same kind, written there as a
// literal 2.
constexpr std::uint32_t kKindTarget = 2;
constexpr std::uint32_t kKindMeasured = 3;

// The entity's name, or none when the setup data do not hold it.
bool NameOf(BDC_SetupRoot& root, const BDC_ERID& id, std::string& name)
{
    return root.GetName(id, name) == BDC_SUCCESS;
}

} // namespace

FDSRPlantingSeedingClass::FDSRPlantingSeedingClass(FDSRPrescriptionClass* prescription,
                                                   FDSRControllerClass* controller)
    : FDSROperationClass(FDSR_OP_CATEGORY_SEEDING, controller, prescription), m_cropName(kNoName)
{
    m_rateUnitId = "seeds1ac-1";
    m_rateRepresentation = 60;
    // Reset() leaves the names alone, so their placeholders are set here.
    for (Product& product : m_products)
        product.brandName = product.varietyName = kNoName;
    Reset();
}

void FDSRPlantingSeedingClass::Reset()
{
    m_crop = 0;
    for (std::size_t i = 0; i < PRODUCTS; ++i) {
        Product& product = m_products[i];
        product.brand = BDC_ERID();
        product.variety = BDC_ERID();
        if (i < 2)
            product.seedLot.clear();
        // A number without value keeps a rate that was not read distinct from a rate of 0, while
        // it already carries a unit.
        product.seedingRate = FDSRNoValueNumber(kSeedingRateRepresentation, "seeds1ac-1", kSource);
        product.plantingDepth = FDSRNoValueNumber(kPlantingDepthRepresentation, "in", kSource);
    }
    const StatusCode status = m_rateBasis.SetRepresentation(kRateBasisRepresentation);
    NRV_ASSERT(SC_SUCCESS == status, kSource);
}

// Reads one product on top of the state Reset() leaves, which therefore has to run first: a rate
// or depth that cannot be read keeps its number without value. The index picks both the entry in
// m_products and the configuration within the operation, 0 for the first product and 1 for the
// second of a dual operation.
void FDSRPlantingSeedingClass::LoadProduct(const FDSRConfigDataObjectReader& reader, std::uint32_t operationId,
                                           std::uint32_t index)
{
    const auto op = static_cast<std::int32_t>(operationId);
    const auto config = static_cast<std::int32_t>(index);
    Product& product = m_products[index];
    reader.GetProductUseBrandERID(op, config, product.brand);
    reader.GetProductUseVarietyERID(op, config, product.variety);
    VariableNumber value;
    if (reader.GetOperationValue(op, config, kKindTarget, value))
        product.seedingRate = value;
    if (reader.GetOperationValue(op, config, kKindDepth, value))
        product.plantingDepth = value;
    reader.GetProductUseLotNumber(op, config, product.seedLot);
}

// A brand or variety the setup data no longer hold is dropped.
void FDSRPlantingSeedingClass::CheckProductNames(std::uint32_t index)
{
    BDC_SetupRoot* root = FDSRTask::GetSetupRoot();
    // Without setup data nothing can be checked, so the ids are kept.
    if (root == nullptr)
        return;
    BDC_SetupRootLock lock(root);
    Product& product = m_products[index];
    // Brand and variety are checked independently, so losing one does not drop the other.
    if (!NameOf(*root, product.brand, product.brandName))
        product.brand = BDC_ERID();
    if (!NameOf(*root, product.variety, product.varietyName))
        product.variety = BDC_ERID();
}

void FDSRPlantingSeedingClass::LoadFromConfigRecord(std::uint32_t operationId)
{
    Reset();
    const auto op = static_cast<std::int32_t>(operationId);
    {
        FDSRConfigDataObjectReader reader(FDSRTask::GetCurrentConfiguration());
        // Has to be known before the products are read, as it decides whether the second one is
        // loaded.
        m_dual = reader.IsDualOperation(op) ? 1 : 0;
        std::int32_t crop = 0;
        if (reader.GetProductUseType(op, crop))
            m_crop = static_cast<std::uint32_t>(crop);
        reader.GetOperationValue(op, 0, kKindRateBasis, m_rateBasis);
        reader.GetTillagePracticeERID(op, m_tillagePractice);
        LoadProduct(reader, operationId, 0);
        if (m_dual != 0)
            LoadProduct(reader, operationId, 1);
    }
    // The reader's scope has ended by now, and this lock is released before CheckProductNames()
    // takes its own for each product.
    if (BDC_SetupRoot* root = FDSRTask::GetSetupRoot()) {
        BDC_SetupRootLock lock(root);
        // A crop the setup data cannot name becomes 0, the crop type that LacksData() treats as
        // missing.
        if (root->GetCropName(m_crop, &m_cropName) != BDC_SUCCESS)
            m_crop = 0;
    }
    for (std::uint32_t i = 0; i < ProductsInUse(); ++i)
        CheckProductNames(i);
}

// Writes one product and returns true when changed came in true or a compared item differs. Each
// comparison precedes its setter, which would otherwise overwrite the stored value, and is skipped
// once changed is true. The setters run in either case, so false does not mean that nothing was
// written.
bool FDSRPlantingSeedingClass::SaveProduct(FDSRConfigDataObjectWriter& writer, std::uint32_t operationId,
                                           std::uint32_t index, bool changed)
{
    const auto op = static_cast<std::int32_t>(operationId);
    const auto config = static_cast<std::int32_t>(index);
    const Product& product = m_products[index];
    BDC_ERID stored;
    if (!changed && writer.GetProductUseBrandERID(op, config, stored))
        changed = stored != product.brand;
    writer.SetSeedBrand(op, config, product.brand);
    if (!changed && writer.GetProductUseVarietyERID(op, config, stored))
        changed = stored != product.variety;
    writer.SetSeedVariety(op, config, product.variety);
    VariableNumber rate;
    // The rate is compared by its target unit, not by its amount: going from 30000 to 32000 in the
    // same unit leaves changed as it was, while a new unit sets it.
    if (!changed && writer.GetOperationValue(op, config, kKindTarget, rate))
        changed = rate.GetTargetUnitOfMeasure() != product.seedingRate.GetTargetUnitOfMeasure();
    writer.SetOperationRate(op, config, product.seedingRate);
    writer.SetElementValue(op, config, kKindDepth, product.plantingDepth);
    std::string lot;
    if (!changed && writer.GetProductUseLotNumber(op, config, lot))
        changed = lot != product.seedLot;
    writer.SetSeedLotNumber(op, config, product.seedLot);
    return changed;
}

bool FDSRPlantingSeedingClass::SaveToConfigRecord(std::uint32_t operationId, bool publish)
{
    const auto op = static_cast<std::int32_t>(operationId);
    bool changed = false;
    {
        FDSRConfigDataObjectWriter writer(FDSRTask::GetCurrentConfiguration());
        std::int32_t storedCrop = 0;
        // Evaluated here because SetSeedType() on the next line replaces the stored crop.
        const bool cropDiffers = writer.GetProductUseType(op, storedCrop) && static_cast<std::uint32_t>(storedCrop) != m_crop;
        writer.SetSeedType(op, static_cast<std::int32_t>(m_crop));

        if (writer.IsDualOperation(op) == (m_dual != 0)) {
            changed = cropDiffers;
        } else {
            // The operation is switched before the products are saved, so the loop below writes
            // them to its new form. A switch counts as a change whatever the crop comparison gave.
            writer.SetOperationConfiguration(op, m_dual != 0 ? FDSR::FDSR_OP_CONFIG_DUAL : 0);
            // The meters are shared out anew between one and two products.
            if (TabManagerClass* tabs = TabManagerClass::GetInstance())
                tabs->PushMetersToConfiguration();
            changed = true;
        }
        writer.SetElementValue(op, 0, kKindRateBasis, m_rateBasis);

        BDC_ERID practice;
        if (!changed && writer.GetTillagePracticeERID(op, practice))
            changed = practice != m_tillagePractice;
        writer.SetTillagePractice(op, m_tillagePractice);

        // Passing changed in and taking it back keeps a difference found in an earlier product.
        // The call must not be short-circuited once changed is true, since it also does the
        // writing.
        for (std::uint32_t i = 0; i < ProductsInUse(); ++i)
            changed = SaveProduct(writer, operationId, i, changed);
    }
    // Publishing waits until the writer's scope has ended.
    if (changed && publish)
        Publish();
    return changed;
}

void FDSRPlantingSeedingClass::UpdateSummaryScreen(std::uint32_t, const FDSRTabRecord&)
{
    const std::uint32_t operationId = TabManagerClass::GetCurrentOperationId();
    if (m_prescription != nullptr)
        m_prescription->LoadFromConfigRecord(operationId);
    // This load drops ids the setup data cannot name, so the steps below start from checked ids
    // and only refine what is shown.
    LoadFromConfigRecord(operationId);
    const auto op = static_cast<std::int32_t>(operationId);
    {
        FDSRConfigDataObjectReader reader(FDSRTask::GetCurrentConfiguration());
        for (std::uint32_t i = 0; i < ProductsInUse(); ++i) {
            Product& product = m_products[i];
            const auto config = static_cast<std::int32_t>(i);
            VariableNumber value;
            if (reader.GetOperationValue(op, config, kKindTarget, value))
                product.seedingRate = value;
            if (reader.GetOperationValue(op, config, kKindDepth, value))
                product.plantingDepth = value;
            // The placeholder goes in first and gives way to a lot number the reader supplies.
            product.seedLot = kNoName;
            reader.GetProductUseLotNumber(op, config, product.seedLot);
        }
    }
    // The configuration's lock is never held while the setup root's is
    // taken the other way round.
    if (BDC_SetupRoot* root = FDSRTask::GetSetupRoot()) {
        BDC_SetupRootLock lock(root);
        // Unlike in the load, a failed lookup here also replaces the text, so the screen shows the
        // placeholder and not a name left from another operation.
        if (root->GetCropName(m_crop, &m_cropName) != BDC_SUCCESS)
            m_cropName = kNoName;
        for (std::uint32_t i = 0; i < ProductsInUse(); ++i) {
            Product& product = m_products[i];
            if (!NameOf(*root, product.brand, product.brandName))
                product.brandName = kNoName;
            if (!NameOf(*root, product.variety, product.varietyName))
                product.varietyName = kNoName;
        }
    }
    if (m_dual == 0) {
        // A single operation shows no second rate, but in the first's unit.
        m_products[1].seedingRate = m_products[0].seedingRate;
        m_products[1].seedingRate.ClearValue();
    }
}

void FDSRPlantingSeedingClass::UpdatePeriodicValues(std::uint32_t operationId, std::uint32_t controllerType)
{
    // A tab bound to no controller keeps the rates it has.
    if (controllerType == 0)
        return;
    const auto op = static_cast<std::int32_t>(operationId);
    FDSRConfigDataObjectReader reader(FDSRTask::GetCurrentConfiguration());
    for (std::uint32_t i = 0; i < ProductsInUse(); ++i) {
        const auto config = static_cast<std::int32_t>(i);
        VariableNumber rate;
        // The fallback applies only when the target cannot be read; one that is read but invalid
        // does not lead to the measured rate.
        if (!reader.GetOperationValue(op, config, kKindTarget, rate)) {
            // Without a target the controller's measured rate gives the unit.
            VariableNumber measured;
            if (reader.GetOperationValue(op, config, kKindMeasured, measured) && measured.IsValid())
                rate.SetValueLike(0.0, measured);
        }
        // The rate is still invalid when neither reading helped, and the previous one then stays.
        // With no target and a valid measured rate of 31000 seeds/ac, the product gets 0 in
        // seeds/ac.
        if (rate.IsValid())
            m_products[i].seedingRate = rate;
    }
}

void FDSRPlantingSeedingClass::RefreshScreen(const IPCMessage&)
{
    // An empty tab record is enough because the summary uses neither argument. This call also
    // loads the prescription, so its refresh below starts from the current operation's record.
    UpdateSummaryScreen(0, FDSRTabRecord{});
    if (m_prescription != nullptr)
        m_prescription->RefreshPrescription();
    if (m_controller != nullptr) {
        m_controller->RefreshLists();
        m_controller->ApplyCatalogueDefaults();
    }
}
