#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"

#include <algorithm>

#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "OSWrapper/Assert.hpp"

namespace {

constexpr const char* kSource = "FDSRConfigDataObjectReader";

template <typename T> bool CopyOut(const T& from, T& to)
{
    to = from;
    return true;
}

bool CopyERID(const BDC_ERID* from, BDC_ERID& to)
{
    if (from == nullptr)
        return false;
    to = *from;
    return true;
}

} // namespace

FDSRConfigDataObjectReader::FDSRConfigDataObjectReader(FDSRConfigDataObject* object)
    : IPCDataObjectAccessor(object), m_config(object)
{
    if (m_config == nullptr)
        AssertionFailed("ConfigDataObject != NULL", kSource, __LINE__);
}

FDSRConfigDataObjectReader::FDSRConfigDataObjectReader(const std::uint8_t* updateMessage)
    : IPCDataObjectAccessor(updateMessage), m_config(static_cast<FDSRConfigDataObject*>(m_object))
{
    if (m_config == nullptr)
        AssertionFailed("ConfigDataObject != NULL", kSource, __LINE__);
}

FDSRLogOperationGroup* FDSRConfigDataObjectReader::Group(std::int32_t op) const
{
    return m_config != nullptr ? m_config->GetLogTask().GetLogOperationGroup(op) : nullptr;
}

FDSRLogOperation* FDSRConfigDataObjectReader::Operation(std::int32_t op, std::int32_t config) const
{
    const FDSRLogOperationGroup* group = Group(op);
    return group != nullptr ? group->GetLogOperation(config) : nullptr;
}

FDSRLogOperation* FDSRConfigDataObjectReader::DualAwareOperation(std::int32_t op) const
{
    return Operation(op, IsDualOperation(op) ? FDSR::FDSR_OP_CONFIG_DUAL : 0);
}

template <typename T> T* FDSRConfigDataObjectReader::ProductOf(const FDSRLogOperation* operation) const
{
    return operation != nullptr ? dynamic_cast<T*>(operation->GetProduct()) : nullptr;
}

FDSRHarvestLoad* FDSRConfigDataObjectReader::HarvestLoadOf(std::int32_t op) const
{
    const FDSRLogOperation* operation = DualAwareOperation(op);
    return operation != nullptr ? dynamic_cast<FDSRHarvestLoad*>(operation->GetLoad()) : nullptr;
}

const FDSRLogOperationAttributes* FDSRConfigDataObjectReader::AttributesOf(std::int32_t op) const
{
    const FDSRLogOperation* operation = DualAwareOperation(op);
    return operation != nullptr ? &operation->Attributes : nullptr;
}

// --- the configuration ---

bool FDSRConfigDataObjectReader::GetConfigurationNumber(std::uint32_t& number) const
{
    return m_config != nullptr && m_config->GetConfigurationNumber(number);
}

std::int32_t FDSRConfigDataObjectReader::GetImplementDataRevision() const
{
    return m_config != nullptr ? m_config->GetImplementDataRevision() : 0;
}

bool FDSRConfigDataObjectReader::GetChangeCode(FDSRConfigChangeCode& code) const
{
    if (m_config == nullptr) {
        code.Clear();
        return false;
    }
    return CopyOut(m_config->GetChangeCode(), code);
}

bool FDSRConfigDataObjectReader::GetOperationIds(std::vector<std::int32_t>& ids) const
{
    return m_config != nullptr && CopyOut(m_config->GetLogTask().GetOperationGroupOrder(), ids);
}

bool FDSRConfigDataObjectReader::GetFirstOperationIds(std::int32_t (&ids)[4]) const
{
    std::fill(std::begin(ids), std::end(ids), static_cast<std::int32_t>(FDSR_OP_TASK_TYPE_NO_OPERATION));
    if (m_config == nullptr)
        return true;
    const std::vector<std::int32_t>& order = m_config->GetLogTask().GetOperationGroupOrder();
    for (std::size_t i = 0; i < order.size() && i < 4; ++i)
        ids[i] = order[i];
    return true;
}

bool FDSRConfigDataObjectReader::HasOperations() const
{
    return m_config != nullptr && !m_config->GetLogTask().GetOperationGroupOrder().empty();
}

bool FDSRConfigDataObjectReader::HasPrescription() const
{
    if (m_config == nullptr)
        return false;
    BDC_ERID id;
    for (std::int32_t op : m_config->GetLogTask().GetOperationGroupOrder()) {
        if (GetRxID(op, id))
            return true;
    }
    return false;
}

bool FDSRConfigDataObjectReader::GetMeasurementText(std::string& text) const
{
    const FDSRLogTaskMeasurements* set = m_config != nullptr ? m_config->GetLogTask().GetLogTaskMeasurements(1) : nullptr;
    return set != nullptr && CopyOut(set->Text, text);
}

bool FDSRConfigDataObjectReader::GetMeasurementSets(std::vector<FDSRLogTaskMeasurements*>& sets) const
{
    if (m_config == nullptr)
        return false;
    m_config->GetLogTask().GetLogTaskMeasurementsList(sets);
    return true;
}

// --- setup ids ---

bool FDSRConfigDataObjectReader::GetClientERID(BDC_ERID& id) const
{
    return m_config != nullptr && m_config->GetClientAssociation().GetERID(id);
}

bool FDSRConfigDataObjectReader::GetFarmERID(BDC_ERID& id) const
{
    return m_config != nullptr && m_config->GetFarmAssociation().GetERID(id);
}

bool FDSRConfigDataObjectReader::GetFieldERID(BDC_ERID& id) const
{
    return m_config != nullptr && m_config->GetFieldAssociation().GetERID(id);
}

bool FDSRConfigDataObjectReader::GetTaskERID(BDC_ERID& id) const
{
    return m_config != nullptr && m_config->GetLogTask().GetTaskERID(id);
}

bool FDSRConfigDataObjectReader::GetOperatorERID(BDC_ERID& id) const
{
    return m_config != nullptr && m_config->GetLogTask().GetOperatorERID(id);
}

bool FDSRConfigDataObjectReader::GetMachineERID(BDC_ERID& id) const
{
    return m_config != nullptr && m_config->GetLogTask().GetMachineERID(id);
}

bool FDSRConfigDataObjectReader::GetImplementERID(std::uint32_t index, BDC_ERID& id) const
{
    return m_config != nullptr && m_config->GetLogTask().GetImplementERID(index, id);
}

bool FDSRConfigDataObjectReader::GetMachineTypeRefID(std::int32_t& id) const
{
    std::uint32_t reference = 0;
    if (m_config == nullptr || !m_config->GetLogTask().GetMachineTypeReferenceId(reference))
        return false;
    id = static_cast<std::int32_t>(reference);
    return true;
}

bool FDSRConfigDataObjectReader::GetMachineType(DefinedTypeValue& type) const
{
    return m_config != nullptr && m_config->GetLogTask().GetMachineType(type);
}

// --- products, mixes and prescriptions ---

bool FDSRConfigDataObjectReader::GetProductUseType(std::int32_t op, std::int32_t& type) const
{
    const auto* use = ProductOf<FDSRLogProductUse>(Operation(op, 0));
    return use != nullptr && CopyOut(use->Type, type);
}

bool FDSRConfigDataObjectReader::GetProductUseBrandERID(std::int32_t op, std::int32_t config, BDC_ERID& id) const
{
    const auto* use = ProductOf<FDSRLogProductUse>(Operation(op, config));
    return CopyERID(use != nullptr ? &use->BrandId : nullptr, id);
}

bool FDSRConfigDataObjectReader::GetProductUseVarietyERID(std::int32_t op, std::int32_t config, BDC_ERID& id) const
{
    const auto* use = ProductOf<FDSRLogProductUse>(Operation(op, config));
    return CopyERID(use != nullptr ? &use->VarietyId : nullptr, id);
}

bool FDSRConfigDataObjectReader::GetProductUseLotNumber(std::int32_t op, std::int32_t config, std::string& lot) const
{
    const auto* use = ProductOf<FDSRLogProductUse>(Operation(op, config));
    return use != nullptr && CopyOut(use->LotNumber, lot);
}

bool FDSRConfigDataObjectReader::GetTankMixERID(std::int32_t op, BDC_ERID& id) const
{
    const auto* mix = ProductOf<FDSRLogProductMix>(DualAwareOperation(op));
    return CopyERID(mix != nullptr ? &mix->TankMixId : nullptr, id);
}

bool FDSRConfigDataObjectReader::GetIngredientProductTypeERID(std::int32_t op, std::uint32_t slot, BDC_ERID& id) const
{
    const auto* mix = ProductOf<FDSRLogProductMix>(DualAwareOperation(op));
    const FDSRLogProductMixIngredient* ingredient = mix != nullptr ? mix->GetIngredient(slot) : nullptr;
    return CopyERID(ingredient != nullptr ? &ingredient->ProductTypeId : nullptr, id);
}

bool FDSRConfigDataObjectReader::GetIngredientProductERID(std::int32_t op, std::uint32_t slot, BDC_ERID& id) const
{
    const auto* mix = ProductOf<FDSRLogProductMix>(DualAwareOperation(op));
    const FDSRLogProductMixIngredient* ingredient = mix != nullptr ? mix->GetIngredient(slot) : nullptr;
    return CopyERID(ingredient != nullptr ? &ingredient->ProductId : nullptr, id);
}

bool FDSRConfigDataObjectReader::GetIngredientRate(std::int32_t op, std::uint32_t slot, VariableNumber& rate) const
{
    const auto* mix = ProductOf<FDSRLogProductMix>(DualAwareOperation(op));
    const FDSRLogProductMixIngredient* ingredient = mix != nullptr ? mix->GetIngredient(slot) : nullptr;
    return ingredient != nullptr && CopyOut(ingredient->Rate, rate);
}

bool FDSRConfigDataObjectReader::GetCarrierTypeERID(std::int32_t op, BDC_ERID& id) const
{
    const auto* mix = ProductOf<FDSRLogProductMix>(DualAwareOperation(op));
    return CopyERID(mix != nullptr ? &mix->Carrier.CarrierTypeId : nullptr, id);
}

bool FDSRConfigDataObjectReader::GetCarrierRate(std::int32_t op, VariableNumber& rate) const
{
    const auto* mix = ProductOf<FDSRLogProductMix>(DualAwareOperation(op));
    if (mix == nullptr)
        return false;
    rate = mix->Carrier.Rate;
    return rate.IsValid();
}

bool FDSRConfigDataObjectReader::GetBaseSolutionRate(std::int32_t op, VariableNumber& rate) const
{
    const auto* mix = ProductOf<FDSRLogProductMix>(DualAwareOperation(op));
    return mix != nullptr && mix->GetBaseSolutionRate(rate);
}

bool FDSRConfigDataObjectReader::GetTankMixLockFlag(std::int32_t op, bool& locked) const
{
    const auto* mix = ProductOf<FDSRLogProductMix>(DualAwareOperation(op));
    return mix != nullptr && CopyOut(mix->LockFlag, locked);
}

bool FDSRConfigDataObjectReader::HasProductMix(std::int32_t op) const
{
    return ProductOf<FDSRLogProductMix>(DualAwareOperation(op)) != nullptr;
}

bool FDSRConfigDataObjectReader::GetRxID(std::int32_t op, BDC_ERID& id) const
{
    const FDSRLogOperation* operation = Operation(op, 0);
    return operation != nullptr && operation->Prescription.GetRxID(id);
}

bool FDSRConfigDataObjectReader::GetRxOverrideFlag(std::int32_t op, bool& flag) const
{
    const FDSRLogOperation* operation = Operation(op, 0);
    return operation != nullptr && CopyOut(operation->Prescription.OverrideFlag, flag);
}

bool FDSRConfigDataObjectReader::GetRxOverrideRate(std::int32_t op, VariableNumber& rate) const
{
    const FDSRLogOperation* operation = Operation(op, 0);
    return operation != nullptr && operation->Prescription.GetRxOverrideRate(rate);
}

bool FDSRConfigDataObjectReader::GetRxMultiplier(std::int32_t op, double& multiplier) const
{
    const FDSRLogOperation* operation = Operation(op, 0);
    return operation != nullptr && operation->Prescription.GetRxMultiplier(multiplier);
}

bool FDSRConfigDataObjectReader::GetRxLookAheadTime(std::int32_t op, float& seconds) const
{
    const FDSRLogOperation* operation = Operation(op, 0);
    return operation != nullptr && CopyOut(operation->Prescription.LookAheadTime, seconds);
}

// --- rate controller ---

bool FDSRConfigDataObjectReader::GetControllerParameters(std::int32_t op, FDSRControllerParameters& parameters) const
{
    parameters.ControllerType = 0;
    parameters.OperationType = static_cast<std::uint32_t>(op);
    const FDSRLogOperation* operation = Operation(op, 0);
    if (operation == nullptr)
        return false;
    parameters = operation->ControllerParameters;
    parameters.OperationType = static_cast<std::uint32_t>(op);
    return true;
}

std::uint32_t FDSRConfigDataObjectReader::GetControllerType(std::int32_t op) const
{
    FDSRControllerParameters parameters;
    return GetControllerParameters(op, parameters) ? parameters.ControllerType : 0;
}

std::uint32_t FDSRConfigDataObjectReader::GetControllerModelType(std::int32_t op) const
{
    FDSRControllerParameters parameters;
    return GetControllerParameters(op, parameters) ? parameters.ControllerModelType : 0;
}

std::uint32_t FDSRConfigDataObjectReader::GetControllerComPort(std::int32_t op) const
{
    FDSRControllerParameters parameters;
    return GetControllerParameters(op, parameters) ? parameters.ComPort : 0;
}

std::uint32_t FDSRConfigDataObjectReader::GetControllerOpType(std::int32_t op) const
{
    FDSRControllerParameters parameters;
    return GetControllerParameters(op, parameters) ? parameters.OperationType
                                                   : static_cast<std::uint32_t>(FDSR_OP_TASK_TYPE_NO_OPERATION);
}

bool FDSRConfigDataObjectReader::GetControllerImplementWidth(std::int32_t op, VariableNumber& width) const
{
    FDSRControllerParameters parameters;
    return GetControllerParameters(op, parameters) && CopyOut(parameters.ImplementWidth, width);
}

std::uint32_t FDSRConfigDataObjectReader::GetControllerStepSize(std::int32_t op) const
{
    FDSRControllerParameters parameters;
    return GetControllerParameters(op, parameters) ? parameters.StepSize : 0;
}

std::uint32_t FDSRConfigDataObjectReader::GetControllerChannel(std::int32_t op) const
{
    FDSRControllerParameters parameters;
    return GetControllerParameters(op, parameters) ? parameters.Channel : 0;
}

bool FDSRConfigDataObjectReader::GetControllerMidpoint(std::int32_t op, VariableNumber& midpoint) const
{
    FDSRControllerParameters parameters;
    return GetControllerParameters(op, parameters) && CopyOut(parameters.Midpoint, midpoint);
}

std::uint32_t FDSRConfigDataObjectReader::GetControllerMaterialType(std::int32_t op) const
{
    FDSRControllerParameters parameters;
    return GetControllerParameters(op, parameters) ? parameters.MaterialType : 0;
}

// --- loads and operation attributes ---

bool FDSRConfigDataObjectReader::GetLoadNumber(std::int32_t op, std::int32_t& number) const
{
    const FDSRHarvestLoad* load = HarvestLoadOf(op);
    return load != nullptr && load->GetLoadNumber(number);
}

bool FDSRConfigDataObjectReader::GetHarvestControllerType(std::int32_t op, std::int32_t& type) const
{
    const FDSRHarvestLoad* load = HarvestLoadOf(op);
    return load != nullptr && load->GetControllerType(type);
}

bool FDSRConfigDataObjectReader::GetLoadType(std::int32_t op, DefinedTypeValue& type) const
{
    const FDSRHarvestLoad* load = HarvestLoadOf(op);
    return load != nullptr && load->GetLoadType(type);
}

bool FDSRConfigDataObjectReader::GetTurnOut(std::int32_t op, float& turnOut) const
{
    const FDSRHarvestLoad* load = HarvestLoadOf(op);
    return load != nullptr && load->GetTurnOut(turnOut);
}

bool FDSRConfigDataObjectReader::GetModuleID(std::int32_t op, std::string& id) const
{
    const FDSRHarvestLoad* load = HarvestLoadOf(op);
    return load != nullptr && load->GetModuleId(id);
}

bool FDSRConfigDataObjectReader::GetTillageTypeERID(std::int32_t op, BDC_ERID& id) const
{
    const FDSRLogOperationAttributes* attributes = AttributesOf(op);
    return CopyERID(attributes != nullptr ? &attributes->TillageType : nullptr, id);
}

bool FDSRConfigDataObjectReader::GetTillagePracticeERID(std::int32_t op, BDC_ERID& id) const
{
    const FDSRLogOperationAttributes* attributes = AttributesOf(op);
    return CopyERID(attributes != nullptr ? &attributes->TillagePractice : nullptr, id);
}

bool FDSRConfigDataObjectReader::GetLoadCartERID(std::int32_t op, BDC_ERID& id) const
{
    const FDSRLogOperationAttributes* attributes = AttributesOf(op);
    return CopyERID(attributes != nullptr ? &attributes->LoadCart : nullptr, id);
}

bool FDSRConfigDataObjectReader::GetLoadDestinationERID(std::int32_t op, BDC_ERID& id) const
{
    const FDSRLogOperationAttributes* attributes = AttributesOf(op);
    return CopyERID(attributes != nullptr ? &attributes->LoadDestination : nullptr, id);
}

bool FDSRConfigDataObjectReader::GetResidualManagementERID(std::int32_t op, BDC_ERID& id) const
{
    const FDSRLogOperationAttributes* attributes = AttributesOf(op);
    return CopyERID(attributes != nullptr ? &attributes->ResidualManagement : nullptr, id);
}

bool FDSRConfigDataObjectReader::GetOtherNameERID(std::int32_t op, BDC_ERID& id) const
{
    const FDSRLogOperationAttributes* attributes = AttributesOf(op);
    return CopyERID(attributes != nullptr ? &attributes->OtherName : nullptr, id);
}

bool FDSRConfigDataObjectReader::IsDualOperation(std::int32_t op) const
{
    const FDSRLogOperationGroup* group = Group(op);
    return group != nullptr && group->GetLogOperations().size() > 1;
}

// --- equipment ---

bool FDSRConfigDataObjectReader::GetEquipmentList(FDSRConfigDataObject::EquipmentList& list) const
{
    return m_config != nullptr && CopyOut(m_config->GetEquipmentList(), list);
}

bool FDSRConfigDataObjectReader::GetEquipment(std::uint32_t equipmentId, FDSREquipmentConfiguration*& equipment) const
{
    equipment = m_config != nullptr ? m_config->FindEquipment(equipmentId) : nullptr;
    return equipment != nullptr;
}

bool FDSRConfigDataObjectReader::GetMeterList(std::uint32_t equipmentId, FDSREquipmentSettings::MeterList* meters) const
{
    FDSREquipmentConfiguration* equipment = nullptr;
    if (meters == nullptr || !GetEquipment(equipmentId, equipment))
        return false;
    *meters = equipment->GetMeterList();
    return true;
}

bool FDSRConfigDataObjectReader::GetSectionList(std::uint32_t equipmentId,
                                                FDSREquipmentSettings::SectionList* sections) const
{
    FDSREquipmentConfiguration* equipment = nullptr;
    if (sections == nullptr || !GetEquipment(equipmentId, equipment))
        return false;
    *sections = equipment->GetSectionList();
    return true;
}

bool FDSRConfigDataObjectReader::GetMeter(std::uint32_t meterId, FDSRMeter*& meter) const
{
    meter = nullptr;
    if (m_config == nullptr)
        return false;
    for (const FDSREquipmentConfiguration* equipment : m_config->GetEquipmentList()) {
        meter = equipment->Settings.FindMeter(meterId);
        if (meter != nullptr)
            return true;
    }
    return false;
}

bool FDSRConfigDataObjectReader::GetSection(std::uint32_t sectionId, FDSRSection*& section) const
{
    section = nullptr;
    const FDSRRunTimeDataObject* runTime = m_config != nullptr ? m_config->GetRunTimeDataObject() : nullptr;
    return runTime != nullptr && runTime->GetSection(sectionId, section);
}

bool FDSRConfigDataObjectReader::GetMaximumLoggingFrequency(std::uint32_t& frequency) const
{
    frequency = 1;
    if (m_config == nullptr || m_config->GetEquipmentList().empty())
        return false;
    for (const FDSREquipmentConfiguration* equipment : m_config->GetEquipmentList())
        frequency = std::max(frequency, equipment->Settings.LoggingFrequency);
    return true;
}

bool FDSRConfigDataObjectReader::GetMaximumControlFrequency(std::uint32_t& frequency) const
{
    frequency = 1;
    if (m_config == nullptr || m_config->GetEquipmentList().empty())
        return false;
    for (const FDSREquipmentConfiguration* equipment : m_config->GetEquipmentList())
        frequency = std::max(frequency, equipment->Settings.ControlFrequency);
    return true;
}
