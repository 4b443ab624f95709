// The operations of one field and task, kept between the configuration and
// the contexts saved in "CD_FDSR.BIN".

#include "FDSR/FDSRTask.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRHarvestContext.hpp"
#include "FDSRDataObjects/FDSROtherContext.hpp"
#include "FDSRDataObjects/FDSRProductAppContext.hpp"
#include "FDSRDataObjects/FDSRSeedingContext.hpp"
#include "FDSRDataObjects/FDSRTillageContext.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"

namespace {

constexpr std::uint32_t kIngredients = FDSRProductAppContext::INGREDIENT_COUNT;

template <typename Context> void ControllerFromConfig(const FDSRConfigDataObjectReader& reader, std::int32_t op,
                                                      Context& context)
{
    FDSRControllerParameters parameters;
    if (reader.GetControllerParameters(op, parameters)) {
        FDSRContextControllerSettings settings;
        settings.SetFrom(parameters);
        context.SetControllerSettings(settings);
    }
}

template <typename Context> void PrescriptionFromConfig(const FDSRConfigDataObjectReader& reader, std::int32_t op,
                                                        Context& context)
{
    FDSRContextPrescription prescription;
    context.GetPrescription(prescription);
    BDC_ERID id;
    double multiplier = 0.0;
    VariableNumber rate;
    bool flag = false;
    float lookAhead = 0.0f;
    if (reader.GetRxID(op, id))
        prescription.SetRxId(id);
    if (reader.GetRxMultiplier(op, multiplier))
        prescription.SetMultiplier(multiplier);
    if (reader.GetRxOverrideRate(op, rate) && rate.IsValid())
        prescription.SetOverrideRate(rate);
    if (reader.GetRxOverrideFlag(op, flag))
        prescription.SetOverrideFlag(flag);
    if (reader.GetRxLookAheadTime(op, lookAhead))
        prescription.SetLookAheadTime(lookAhead);
    context.SetPrescription(prescription);
}

// The controller's operation is the group's own, its width the equipment's.
template <typename Context> void ControllerToConfig(FDSRConfigDataObjectWriter& writer, std::int32_t op,
                                                    const Context& context)
{
    FDSRContextControllerSettings settings;
    if (!context.GetControllerSettings(settings))
        return;
    FDSRControllerParameters parameters;
    settings.CopyTo(parameters);
    parameters.OperationType = std::uint32_t(op);
    parameters.ImplementWidth = FDSRTask::GetCurrentEquipmentWidth();
    writer.SetControllerParameters(op, parameters);
}

template <typename Context> void PrescriptionToConfig(FDSRConfigDataObjectWriter& writer, std::int32_t op,
                                                      const Context& context)
{
    FDSRContextPrescription prescription;
    if (!context.GetPrescription(prescription))
        return;
    BDC_ERID id;
    double multiplier = 0.0;
    bool flag = false;
    float lookAhead = 0.0f;
    VariableNumber rate;
    if (prescription.GetRxId(id))
        writer.SetRxId(op, id);
    if (prescription.GetMultiplier(multiplier))
        writer.SetRxMultiplier(op, multiplier);
    if (prescription.GetOverrideFlag(flag))
        writer.SetRxOverrideFlag(op, flag);
    if (flag && prescription.GetOverrideRate(&rate) && rate.IsValid())
        writer.SetRxOverrideRate(op, rate);
    if (prescription.GetLookAheadTime(lookAhead))
        writer.SetRxLookAheadTime(op, lookAhead);
}

void SeedingSlotToConfig(FDSRConfigDataObjectWriter& writer, std::int32_t op, std::uint32_t slot,
                         const FDSRSeedingContext& context)
{
    BDC_ERID id;
    std::string lot;
    VariableNumber rate;
    const auto config = std::int32_t(slot);
    if (context.GetSeedBrand(slot, id))
        writer.SetSeedBrand(op, config, id);
    if (context.GetSeedVariety(slot, id))
        writer.SetSeedVariety(op, config, id);
    if (context.GetSeedingRate(slot, &rate) && rate.IsValid())
        writer.SetOperationRate(op, config, rate);
    if (context.GetLotNumber(slot, lot))
        writer.SetSeedLotNumber(op, config, lot);
}

void SeedingSlotFromConfig(const FDSRConfigDataObjectReader& reader, std::int32_t op, std::uint32_t slot,
                           FDSRSeedingContext& context)
{
    BDC_ERID id;
    std::string lot;
    VariableNumber rate;
    const auto config = std::int32_t(slot);
    if (reader.GetProductUseBrandERID(op, config, id))
        context.SetSeedBrand(slot, id);
    if (reader.GetProductUseVarietyERID(op, config, id))
        context.SetSeedVariety(slot, id);
    if (reader.GetOperationTargetValue(op, config, rate) && rate.IsValid())
        context.SetSeedingRate(slot, rate);
    if (reader.GetProductUseLotNumber(op, config, lot))
        context.SetLotNumber(slot, lot);
}

}  // namespace

void FDSRTask::SaveContextsFromConfiguration()
{
    m_contextRecord.Clear();
    std::vector<std::int32_t> ids;
    {
        FDSRConfigDataObjectReader reader(GetCurrentConfiguration());
        reader.GetOperationIds(ids);
    }
    for (std::int32_t id : ids) {
        if (id != FDSR_OP_TASK_TYPE_NO_OPERATION)
            CopyConfigurationToContext(id);
    }
}

void FDSRTask::CopyConfigurationToContext(std::int32_t op)
{
    FDSRConfigDataObjectReader reader(GetCurrentConfiguration());
    const auto id = std::uint32_t(op);
    BDC_ERID erid;
    switch (FDSRGetOperationCategory(id)) {
    case FDSR_OP_CATEGORY_TILLAGE:
        if (FDSRTillageContext* context = m_contextRecord.GetTillageContext(id)) {
            VariableNumber depth;
            if (reader.GetTillageTypeERID(op, erid))
                context->SetTillageType(erid);
            if (reader.GetOperationTargetValue(op, 0, depth) && depth.IsValid())
                context->SetDepth(depth);
        }
        break;
    case FDSR_OP_CATEGORY_OTHER:
        if (FDSROtherContext* context = m_contextRecord.GetOtherContext(id)) {
            if (reader.GetOtherNameERID(op, erid))
                context->SetOtherOperationName(erid);
        }
        break;
    case FDSR_OP_CATEGORY_SEEDING:
        if (FDSRSeedingContext* context = m_contextRecord.GetSeedingContext(id)) {
            const bool dual = reader.IsDualOperation(op);
            context->SetOperationConfiguration(dual ? 1 : 0);
            std::int32_t type = 0;
            if (reader.GetProductUseType(op, type))
                context->SetSeedType(std::uint32_t(type));
            if (reader.GetTillagePracticeERID(op, erid))
                context->SetTillagePractice(erid);
            SeedingSlotFromConfig(reader, op, 0, *context);
            if (dual)
                SeedingSlotFromConfig(reader, op, 1, *context);
            ControllerFromConfig(reader, op, *context);
            PrescriptionFromConfig(reader, op, *context);
        }
        break;
    case FDSR_OP_CATEGORY_PRODUCT_APPLICATION:
        if (FDSRProductAppContext* context = m_contextRecord.GetProductAppContext(id)) {
            VariableNumber rate;
            bool locked = false;
            for (std::uint32_t slot = 0; slot < kIngredients; ++slot) {
                if (reader.GetIngredientProductTypeERID(op, slot, erid))
                    context->SetProductType(slot, erid);
                if (reader.GetIngredientProductERID(op, slot, erid))
                    context->SetProductName(slot, erid);
                if (reader.GetIngredientRate(op, slot, rate) && rate.IsValid())
                    context->SetIngredientRate(slot, rate);
            }
            if (reader.GetTankMixERID(op, erid))
                context->SetTankMixName(erid);
            if (reader.GetCarrierTypeERID(op, erid))
                context->SetCarrier(erid);
            if (reader.GetBaseSolutionRate(op, rate) && rate.IsValid())
                context->SetBaseSolutionRate(rate);
            if (reader.GetTankMixLockFlag(op, locked))
                context->SetTankMixLock(locked);
            if (reader.GetOperationTargetValue(op, 0, rate) && rate.IsValid())
                context->SetApplicationRate(rate);
            ControllerFromConfig(reader, op, *context);
            PrescriptionFromConfig(reader, op, *context);
        }
        break;
    case FDSR_OP_CATEGORY_HARVEST:
        if (FDSRHarvestContext* context = m_contextRecord.GetHarvestContext(id)) {
            std::int32_t number = 0;
            DefinedTypeValue loadType;
            float turnOut = 0.0f;
            std::string module;
            if (reader.GetHarvestControllerType(op, number))
                context->SetHarvestControllerType(std::uint32_t(number));
            if (reader.GetLoadNumber(op, number))
                context->SetLoadNumber(std::uint32_t(number));
            if (reader.GetLoadCartERID(op, erid))
                context->SetLoadCart(erid);
            if (reader.GetLoadType(op, loadType))
                context->SetLoadType(loadType);
            if (reader.GetLoadDestinationERID(op, erid))
                context->SetLoadDestination(erid);
            if (reader.GetResidualManagementERID(op, erid))
                context->SetResidueManagement(erid);
            if (reader.GetTurnOut(op, turnOut))
                context->SetTurnOut(turnOut);
            if (reader.GetModuleID(op, module))
                context->SetModuleId(module);
            if (reader.GetProductUseType(op, number))
                context->SetCropType(std::uint32_t(number));
            if (reader.GetProductUseBrandERID(op, 0, erid))
                context->SetCropBrand(erid);
            if (reader.GetProductUseVarietyERID(op, 0, erid))
                context->SetCropVariety(erid);
            ControllerFromConfig(reader, op, *context);
        }
        break;
    default:
        break;
    }
}

void FDSRTask::ApplyContextsToConfiguration()
{
    std::uint32_t first[FDSRContextData::OPERATION_TYPE_SLOTS] = {};
    m_contextRecord.GetOperationTypes(first);
    std::vector<std::int32_t> ids;
    for (std::uint32_t id : first) {
        if (id != FDSR_OP_TASK_TYPE_NO_OPERATION)
            ids.push_back(std::int32_t(id));
    }
    UpdateOperations(ids);
    if (GetCurrentConfiguration() == nullptr)
        return;
    FDSRConfigDataObjectWriter writer(GetCurrentConfiguration());
    for (const auto& [id, context] : m_contextRecord.GetOperationsMap()) {
        if (context != nullptr)
            CopyContextToConfiguration(writer, id, *context);
    }
}

void FDSRTask::CopyContextToConfiguration(FDSRConfigDataObjectWriter& writer, std::uint32_t id,
                                          FDSRContextOperation& base)
{
    const auto op = std::int32_t(id);
    BDC_ERID erid;
    VariableNumber number;
    if (auto* harvest = dynamic_cast<FDSRHarvestContext*>(&base)) {
        std::uint32_t value = 0;
        DefinedTypeValue loadType;
        float turnOut = 0.0f;
        std::string module;
        if (harvest->GetHarvestControllerType(value))
            writer.SetHarvestControllerType(op, std::int32_t(value));
        if (harvest->GetLoadNumber(value))
            writer.SetLoadNumber(op, std::int32_t(value));
        if (harvest->GetLoadCart(erid))
            writer.SetLoadCart(op, erid);
        if (harvest->GetLoadType(&loadType))
            writer.SetLoadType(op, loadType);
        if (harvest->GetLoadDestination(erid))
            writer.SetLoadDestination(op, erid);
        if (harvest->GetResidueManagement(erid))
            writer.SetResidueManagement(op, erid);
        if (harvest->GetTurnOut(turnOut))
            writer.SetTurnOut(op, turnOut);
        if (harvest->GetModuleId(module))
            writer.SetModuleId(op, module);
        if (harvest->GetCropType(value))
            writer.SetSeedType(op, std::int32_t(value));
        if (harvest->GetCropBrand(erid))
            writer.SetSeedBrand(op, 0, erid);
        if (harvest->GetCropVariety(erid))
            writer.SetSeedVariety(op, 0, erid);
        ControllerToConfig(writer, op, *harvest);
    } else if (auto* seeding = dynamic_cast<FDSRSeedingContext*>(&base)) {
        std::uint32_t value = 0;
        DefinedTypeValue defined;
        seeding->GetOperationConfiguration(value);
        const bool dual = value == 1;
        writer.SetOperationConfiguration(op, dual ? 1 : 0);
        if (seeding->GetSeedType(value))
            writer.SetSeedType(op, std::int32_t(value));
        if (seeding->GetRateBasisValue(&defined) && defined.GetEnumerationMember() != nullptr)
            writer.SetTargetDefinedValue(op, defined);
        if (seeding->GetTillagePractice(erid))
            writer.SetTillagePractice(op, erid);
        SeedingSlotToConfig(writer, op, 0, *seeding);
        ControllerToConfig(writer, op, *seeding);
        PrescriptionToConfig(writer, op, *seeding);
        if (dual)
            SeedingSlotToConfig(writer, op, 1, *seeding);
    } else if (auto* application = dynamic_cast<FDSRProductAppContext*>(&base)) {
        bool locked = false;
        DefinedTypeValue defined;
        if (application->GetRateBasisValue(&defined) && defined.GetEnumerationMember() != nullptr)
            writer.SetTargetDefinedValue(op, defined);
        if (application->GetApplicationRate(&number) && number.IsValid())
            writer.SetOperationRate(op, 0, number);
        if (application->GetTankMixName(erid))
            writer.SetTankMixName(op, erid);
        if (application->GetTankMixLock(locked))
            writer.SetTankMixLock(op, locked);
        if (application->GetCarrier(erid))
            writer.SetCarrierType(op, erid);
        if (application->GetBaseSolutionRate(&number) && number.IsValid())
            writer.SetBaseSolutionRate(op, number);
        for (std::uint32_t slot = 0; slot < kIngredients; ++slot) {
            if (application->GetProductType(slot, erid))
                writer.SetProductType(op, slot, erid);
            if (application->GetProductName(slot, erid))
                writer.SetProductName(op, slot, erid);
            if (application->GetIngredientRate(slot, &number) && number.IsValid())
                writer.SetIngredientRate(op, slot, number);
        }
        ControllerToConfig(writer, op, *application);
        PrescriptionToConfig(writer, op, *application);
    } else if (auto* other = dynamic_cast<FDSROtherContext*>(&base)) {
        if (other->GetOtherOperationName(erid))
            writer.SetOtherName(op, erid);
    } else if (auto* tillage = dynamic_cast<FDSRTillageContext*>(&base)) {
        if (tillage->GetTillageType(erid))
            writer.SetTillageType(op, erid);
        if (tillage->GetDepth(&number) && number.IsValid())
            writer.SetTargetDepth(op, 0, number);
    }
}
