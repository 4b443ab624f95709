// The contexts a task of the setup data brings with its own operations.

#include <cstdio>

#include "BDC/BDC_BuiltInTypes.hpp"
#include "BDC/BDC_CropInputComponent.hpp"
#include "BDC/BDC_Operation.hpp"
#include "BDC/BDC_OperationProductMix.hpp"
#include "BDC/BDC_OperationProductMixComponent.hpp"
#include "BDC/BDC_Product.hpp"
#include "BDC/BDC_ProductType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_TaskBaseInterface.hpp"
#include "FDSR/FDSRFixedIds.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSRDataObjects/FDSRHarvestContext.hpp"
#include "FDSRDataObjects/FDSRProductAppContext.hpp"
#include "FDSRDataObjects/FDSRSeedingContext.hpp"
#include "FDSRDataObjects/FDSRTillageContext.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"

namespace {

constexpr std::uint32_t kTillage = 5070;
constexpr std::uint32_t kHarvest = 5071;
constexpr std::uint32_t kSeeding = 5072;
constexpr std::uint32_t kApplication = 5073;
constexpr std::uint32_t kIngredientSlots = FDSRProductAppContext::INGREDIENT_COUNT;

std::uint32_t KindOf(const BDC_OperationInterface& operation)
{
    DefinedTypeValue type;
    if (operation.GetOperationClass(type) != 0 || type.GetEnumerationMember() == nullptr)
        return 0;
    return type.GetEnumerationMember()->GetDomainTag();
}

const VariableNumber* ValidNumber(const BDC_OperationInterface& operation, std::uint32_t tag)
{
    const VariableNumber* number = operation.FindVariableValue(tag);
    return number != nullptr && number->IsValid() ? number : nullptr;
}

// The product of a crop input and its type, when it is a product.
bool ProductOf(BDC_CropInputComponent* input, BDC_ERID& product, BDC_ERID& type)
{
    auto* asProduct = dynamic_cast<BDC_Product*>(input);
    if (asProduct == nullptr)
        return false;
    product = asProduct->ERID();
    type = BDC_ERID();
    asProduct->GetProductTypeRef(type);
    return true;
}

bool GroupOf(const BDC_OperationInterface& operation, std::int32_t& group)
{
    return operation.GetOperationGroupID(group) == 0;
}

}  // namespace

bool FDSRTask::TaskHasDocumentationSetup(const BDC_ERID& task)
{
    BDC_SetupRoot* root = GetSetupRoot();
    if (root == nullptr)
        return false;
    BDC_SetupRootLock lock(root);
    BDC_TaskBaseInterface* found = nullptr;
    if (root->GetTask(task, found) != 0 || found == nullptr)
        return false;
    // A task documents its own work when it lists operations.
    std::vector<BDC_OperationInterface*> operations;
    return found->GetOperations(operations) == 0 && !operations.empty();
}

void FDSRTask::UpdateContextsFromTask(const BDC_ERID& task)
{
    BDC_SetupRoot* root = GetSetupRoot();
    if (root != nullptr) {
        BDC_SetupRootLock lock(root);
        BDC_TaskBaseInterface* found = nullptr;
        std::vector<BDC_OperationInterface*> operations;
        if (root->GetTask(task, found) == 0 && found != nullptr && found->GetOperations(operations) == 0) {
            std::uint32_t tillage = FDSR_OP_TASK_TYPE_TILLAGE_1;
            std::uint32_t seeding = FDSR_OP_TASK_TYPE_SEEDING_1;
            std::uint32_t application = FDSR_OP_TASK_TYPE_APPLICATION_1;
            bool harvested = false;
            for (std::size_t i = 0; i < operations.size(); ++i) {
                BDC_OperationInterface& operation = *operations[i];
                switch (KindOf(operation)) {
                case kTillage:
                    UpdateContextTillageOperationFromBDC(operation, tillage++);
                    break;
                case kHarvest:
                    if (!harvested)
                        UpdateContextHarvestOperationFromBDC(operation, FDSR_OP_TASK_TYPE_HARVEST_1);
                    harvested = true;
                    break;
                case kSeeding: {
                    std::int32_t group = 0;
                    if (!GroupOf(operation, group))
                        break;
                    UpdateContextSeedingOperationFromBDC(operation, seeding, 0);
                    std::int32_t nextGroup = 0;
                    if (i + 1 < operations.size() && GroupOf(*operations[i + 1], nextGroup) && nextGroup == group) {
                        UpdateContextSeedingOperationFromBDC(*operations[i + 1], seeding, 1);
                        ++i;
                    }
                    ++seeding;
                    break;
                }
                case kApplication:
                    UpdateContextProductAppOperationFromBDC(operation, application++);
                    break;
                default:
                    break;
                }
            }
        }
    }
    m_pendingPrescriptionReference = 0;
    m_pendingPrescription = BDC_ERID();
}

void FDSRTask::ApplyPendingPrescription(const BDC_OperationInterface& operation, FDSRContextPrescription& prescription)
{
    std::int32_t reference = 0;
    if (m_pendingPrescription.IsEqualToNumber(0) || operation.GetID(reference) != 0 ||
        std::uint32_t(reference) != m_pendingPrescriptionReference)
        return;
    prescription = FDSRContextPrescription();
    prescription.SetRxId(m_pendingPrescription);
}

void FDSRTask::UpdateContextTillageOperationFromBDC(const BDC_OperationInterface& operation, std::uint32_t id)
{
    FDSRTillageContext* context = m_contextRecord.GetTillageContext(id);
    if (context == nullptr)
        return;
    std::vector<BDC_ERID> references;
    if (BDC_SetupRoot* root = GetSetupRoot(); root != nullptr && operation.GetUserDefinedTypeInstanceRefs(references) == 0) {
        BDC_SetupRootLock lock(root);
        for (const BDC_ERID& reference : references) {
            if (root->IsTillageType(reference))
                context->SetTillageType(reference);
        }
    }
    if (const VariableNumber* depth = ValidNumber(operation, 53))
        context->SetDepth(*depth);
}

void FDSRTask::UpdateContextSeedingOperationFromBDC(const BDC_OperationInterface& operation, std::uint32_t id,
                                                    std::uint32_t configuration)
{
    FDSRSeedingContext* context = m_contextRecord.GetSeedingContext(id);
    if (context == nullptr)
        return;
    context->SetOperationConfiguration(configuration);
    if (const DefinedTypeValue* target = operation.FindDefinedTypeValue(1011))
        context->SetRateBasisValue(*target);
    std::vector<BDC_ERID> references;
    if (BDC_SetupRoot* root = GetSetupRoot(); root != nullptr && operation.GetUserDefinedTypeInstanceRefs(references) == 0) {
        BDC_SetupRootLock lock(root);
        for (const BDC_ERID& reference : references) {
            if (root->IsTillagePractice(reference))
                context->SetTillagePractice(reference);
        }
    }
    std::uint32_t crop = 0;
    BDC_ERID variety;
    BDC_ERID brand;
    if (operation.GetCropVarietyInfo(crop, variety, brand) != 0)
        crop = 0;
    context->SetSeedVariety(configuration, variety);
    context->SetSeedBrand(configuration, brand);
    context->SetSeedType(crop);
    if (const VariableNumber* rate = ValidNumber(operation, 61))
        context->SetSeedingRate(configuration, *rate);
    else if (const VariableNumber* granular = ValidNumber(operation, 57))
        context->SetSeedingRate(configuration, *granular);
    if (const VariableNumber* depth = ValidNumber(operation, 62))
        context->SetDepth(configuration, *depth);
    FDSRContextPrescription prescription;
    context->GetPrescription(prescription);
    ApplyPendingPrescription(operation, prescription);
    context->SetPrescription(prescription);
}

void FDSRTask::UpdateContextProductAppOperationFromBDC(const BDC_OperationInterface& operation, std::uint32_t id)
{
    FDSRProductAppContext* context = m_contextRecord.GetProductAppContext(id);
    if (context == nullptr)
        return;
    if (const DefinedTypeValue* target = operation.FindDefinedTypeValue(1001))
        context->SetRateBasisValue(*target);
    if (const VariableNumber* depth = ValidNumber(operation, 52))
        context->SetDepth(*depth);
    BDC_OperationProductMix* mix = nullptr;
    if (operation.GetProductMix(mix) != 0 || mix == nullptr) {
        BDC_CropInput* input = nullptr;
        BDC_ERID product;
        BDC_ERID type;
        if (operation.GetProductCropInput(input) == 0 &&
            ProductOf(dynamic_cast<BDC_CropInputComponent*>(input), product, type)) {
            context->SetProductName(0, product);
            if (!type.IsEqualToNumber(0))
                context->SetProductType(0, type);
        }
        if (const VariableNumber* mass = ValidNumber(operation, 47))
            context->SetApplicationRate(*mass);
        else if (const VariableNumber* liquid = ValidNumber(operation, 51))
            context->SetApplicationRate(*liquid);
    } else {
        const BDC_ERID& named = mix->ProductMixTemplateERID();
        bool locked = false;
        if (!named.IsEqualToNumber(0)) {
            context->SetTankMixName(named);
            mix->IsLocked(locked);
        } else {
            context->SetTankMixName(FDSRFixedProductMixId());
        }
        context->SetTankMixLock(locked);
        VariableNumber total;
        if (mix->GetSolutionRate(total) == 0 && total.IsValid()) {
            context->SetBaseSolutionRate(total);
            context->SetApplicationRate(total);
        }
        std::vector<BDC_OperationProductMixComponent*> components;
        if (mix->GetComponents(components) == 0) {
            std::uint32_t slot = 0;
            for (const BDC_OperationProductMixComponent* component : components) {
                BDC_CropInputComponent* input = nullptr;
                component->GetCropInputComponent(input);
                VariableNumber rate;
                const bool hasRate = component->GetSolutionRate(rate) == 0 && rate.IsValid();
                BDC_ERID product;
                BDC_ERID type;
                const bool isProduct = ProductOf(input, product, type);
                if (component->IsCarrier()) {
                    if (isProduct)
                        context->SetCarrier(product);
                    if (hasRate)
                        context->SetCarrierRate(rate);
                    continue;
                }
                // Six ingredients are documented, in the mix's order; one of
                // the built-in type "Carrier" is a carrier wherever the mix
                // lists it. An ingredient without a product keeps its place
                // in the order, its slot left undefined, and a rate is kept
                // only with the product type it is a rate of.
                if ((isProduct && type == CarrierERID) || slot >= kIngredientSlots)
                    continue;
                if (!isProduct) {
                    context->SetProductName(slot, BDC_ERID());
                    context->SetProductType(slot, BDC_ERID());
                    ++slot;
                    continue;
                }
                context->SetProductName(slot, product);
                if (!type.IsEqualToNumber(0)) {
                    context->SetProductType(slot, type);
                    if (hasRate)
                        context->SetIngredientRate(slot, rate);
                }
                ++slot;
            }
        }
    }
    FDSRContextPrescription prescription;
    context->GetPrescription(prescription);
    ApplyPendingPrescription(operation, prescription);
    context->SetPrescription(prescription);
}

void FDSRTask::UpdateContextHarvestOperationFromBDC(const BDC_OperationInterface& operation, std::uint32_t id)
{
    FDSRHarvestContext* context = m_contextRecord.GetHarvestContext(id);
    if (context == nullptr)
        return;
    std::uint32_t crop = 0;
    BDC_ERID variety;
    BDC_ERID brand;
    if (operation.GetCropVarietyInfo(crop, variety, brand) == 0) {
        context->SetCropType(crop);
        context->SetCropBrand(brand);
        context->SetCropVariety(variety);
    }
    for (std::uint32_t tag : {1015u, 1016u, 1032u}) {
        if (const DefinedTypeValue* load = operation.FindDefinedTypeValue(tag)) {
            context->SetLoadType(*load);
            break;
        }
    }
    if (operation.HasProduct())
        DebugPrintf("FDSRTask::UpdateContextHarvestOperationFromBDC - Not Implemented!\n");
    if (const VariableNumber* turnOut = operation.FindVariableValue(129))
        context->SetTurnOut(static_cast<float>(turnOut->GetSourceValue()));
}
