#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"

#include <algorithm>

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

constexpr const char* kSource = "FDSRConfigDataObjectReader";

template <typename T>
bool CopyOut(const T& from, T& to)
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

}  // namespace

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

template <typename T>
T* FDSRConfigDataObjectReader::ProductOf(const FDSRLogOperation* operation) const
{
    return operation != nullptr ? dynamic_cast<T*>(operation->GetProduct()) : nullptr;
}

// The writer asks for both kinds too: made here, where the template is
// defined, an optimised build keeps them for it.
template FDSRLogProductMix* FDSRConfigDataObjectReader::ProductOf<FDSRLogProductMix>(const FDSRLogOperation*) const;
template FDSRLogProductUse* FDSRConfigDataObjectReader::ProductOf<FDSRLogProductUse>(const FDSRLogOperation*) const;

FDSRHarvestLoad* FDSRConfigDataObjectReader::HarvestLoadOf(std::int32_t op) const
{
    const FDSRLogOperation* operation = DualAwareOperation(op);
    return operation != nullptr ? dynamic_cast<FDSRHarvestLoad*>(operation->GetLoad()) : nullptr;
}

FDSRLogOperationAttributes* FDSRConfigDataObjectReader::AttributesOf(std::int32_t op) const
{
    FDSRLogOperation* operation = DualAwareOperation(op);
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
    const FDSRLogTaskMeasurements* set =
        m_config != nullptr ? m_config->GetLogTask().GetLogTaskMeasurements(1) : nullptr;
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
    const IPCDataObjectAccessor runTimeHold(RunTime());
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

// --- helpers of the run-time queries ---

// The run-time copy changes under its own lock; a query that reads it holds
// that lock for the query, always after this object's.
FDSRRunTimeDataObject* FDSRConfigDataObjectReader::RunTime() const
{
    return m_config != nullptr ? m_config->GetRunTimeDataObject() : nullptr;
}

FDSREquipmentConfiguration* FDSRConfigDataObjectReader::VirtualEquipment() const
{
    return m_config != nullptr ? m_config->FindEquipment(FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_1) : nullptr;
}

FDSRElement* FDSRConfigDataObjectReader::MeterElement(const FDSRMeter& meter, std::uint32_t kind) const
{
    const FDSRRunTimeDataObject* runTime = RunTime();
    if (runTime == nullptr)
        return nullptr;
    switch (kind) {
    case 0:
    case 1:
    case 2:
        return runTime->FindTargetElement(meter.TargetElement);
    case 3:
        return runTime->FindMeasuredElement(meter.MeasuredElement);
    case 4:
        return runTime->FindMeteredElement(meter.MeteredElement);
    case 5:
        return runTime->FindControlElement(meter.ControlElement);
    case 6:
        return runTime->FindPresentationElement(meter.PresentationElement);
    default:
        return nullptr;
    }
}

namespace {

bool IsRecordingMember(const DefinedTypeValue* state)
{
    if (state == nullptr || state->GetDefinedRepresentation() == nullptr || state->GetEnumerationMember() == nullptr)
        return false;
    return state->GetRepresentation()->GetDomainTag() == FDSR_DT_WORK_STATE &&
           state->GetEnumerationMember()->GetDomainTag() == FDSR_MEMBER_WORKING;
}

void AppendSectionOnce(FDSRConfigDataObjectReader::SectionList& sections, FDSRSection* section)
{
    if (std::find(sections.begin(), sections.end(), section) == sections.end())
        sections.push_back(section);
}

// The value of `number` converted into the source unit of `first`.
bool ValueInUnitOf(const VariableNumber& number, const VariableNumber& first, double& value)
{
    const UnitOfMeasure* unit = first.GetSourceUnitOfMeasure();
    return unit != nullptr && number.GetValueInUnit(&value, unit->GetDomainId()) == SC_SUCCESS;
}

void SetZeroInOwnUnit(VariableNumber& value) { value.SetValueInUnit(value.GetSourceUnitOfMeasure(), 0.0); }

}  // namespace

// --- amounts of a tank mix ---

bool FDSRConfigDataObjectReader::ComponentAmount(std::int32_t op, const FDSRLogMixComponentBase* component, bool scaled,
                                                 VariableNumber& amount) const
{
    const auto* mix = ProductOf<FDSRLogProductMix>(DualAwareOperation(op));
    if (mix == nullptr || component == nullptr || !component->IsDefined())
        return false;
    double value = 0.0;
    VariableNumber base;
    if (mix->GetBaseSolutionRate(base) && base.GetSourceValue() != 0.0) {
        if (!scaled) {
            value = component->Rate.GetSourceValue();
        } else {
            const std::int32_t config = IsDualOperation(op) ? FDSR::FDSR_OP_CONFIG_DUAL : 0;
            VariableNumber actual;
            if (!GetOperationDisplayValue(op, config, actual))
                GetOperationTargetValue(op, config, actual);
            double actualInBase = 0.0;
            if (actual.IsValid() && ValueInUnitOf(actual, base, actualInBase))
                value = component->Rate.GetSourceValue() * (actualInBase / base.GetSourceValue());
        }
    }
    amount = component->Rate;
    amount.SetValueInUnit(amount.GetSourceUnitOfMeasure(), value);
    return true;
}

bool FDSRConfigDataObjectReader::GetIngredientAmount(std::int32_t op, std::uint32_t slot, bool scaled,
                                                     VariableNumber& amount) const
{
    const auto* mix = ProductOf<FDSRLogProductMix>(DualAwareOperation(op));
    return ComponentAmount(op, mix != nullptr ? mix->GetIngredient(slot) : nullptr, scaled, amount);
}

bool FDSRConfigDataObjectReader::GetCarrierAmount(std::int32_t op, bool scaled, VariableNumber& amount) const
{
    const auto* mix = ProductOf<FDSRLogProductMix>(DualAwareOperation(op));
    return ComponentAmount(op, mix != nullptr ? &mix->Carrier : nullptr, scaled, amount);
}

// --- operations and their equipment ---

bool FDSRConfigDataObjectReader::GetOperationLoggingFrequency(std::int32_t op, std::uint32_t& frequency) const
{
    FDSREquipmentConfiguration* equipment = nullptr;
    GetOperationEquipment(op, &equipment);
    frequency = equipment != nullptr ? equipment->Settings.LoggingFrequency : 0;
    return true;
}

bool FDSRConfigDataObjectReader::GetOperationControlFrequency(std::int32_t op, std::uint32_t& frequency) const
{
    FDSREquipmentConfiguration* equipment = nullptr;
    GetOperationEquipment(op, &equipment);
    frequency = equipment != nullptr ? equipment->Settings.ControlFrequency : 0;
    return true;
}

bool FDSRConfigDataObjectReader::GetOperationEquipment(std::int32_t op, FDSREquipmentConfiguration** equipment) const
{
    const FDSRLogOperationGroup* group = Group(op);
    if (group == nullptr)
        return false;
    FDSREquipmentConfiguration* found = nullptr;
    const std::vector<std::uint32_t> physical = group->GetNonVirtualMeterIds(0);
    FDSRMeter* meter = nullptr;
    if (!physical.empty() && GetMeter(physical.front(), meter))
        found = m_config->FindEquipment(meter->EquipmentId);
    else
        found = VirtualEquipment();
    if (equipment != nullptr)
        *equipment = found;
    return true;
}

bool FDSRConfigDataObjectReader::GetPrimaryEquipment(FDSREquipmentConfiguration*& equipment,
                                                     SectionList& sections) const
{
    sections.clear();
    equipment = nullptr;
    if (m_config == nullptr)
        return false;
    const FDSRConfigDataObject::EquipmentList& list = m_config->GetEquipmentList();
    auto firstOf = [&list](auto accepts) -> FDSREquipmentConfiguration* {
        for (FDSREquipmentConfiguration* candidate : list) {
            if (candidate->Virtual == 0 && accepts(candidate->ImplementType))
                return candidate;
        }
        return nullptr;
    };

    if ((equipment = firstOf([](std::int32_t type) { return type == 5; })) != nullptr) {
        sections = equipment->GetSectionList();
    } else if ((equipment = firstOf([](std::int32_t type) { return type >= 1 && type <= 16; })) != nullptr) {
        switch (equipment->ImplementType) {
        case 2:
        case 10:
        case 11:
            for (const FDSRMeter* meter : equipment->GetMeterList()) {
                if (meter->MeterType != 4)
                    continue;
                for (std::uint32_t sectionId : meter->SectionIds) {
                    FDSRSection* section = nullptr;
                    if (GetSection(sectionId, section))
                        sections.push_back(section);
                }
                break;
            }
            break;
        case 4:
            if (const FDSREquipmentConfiguration* first = VirtualEquipment();
                first != nullptr && !first->GetSectionList().empty())
                sections.push_back(first->GetSectionList().front());
            break;
        case 7:
            sections = equipment->Settings.GetLeadSectionList();
            break;
        default:
            sections = equipment->GetSectionList();
            break;
        }
    } else if ((equipment = firstOf([](std::int32_t type) { return type >= 18; })) != nullptr) {
        sections = equipment->GetSectionList();
    }

    if (equipment == nullptr || sections.empty()) {
        sections.clear();
        equipment = VirtualEquipment();
        const std::vector<std::int32_t>& order = m_config->GetLogTask().GetOperationGroupOrder();
        auto op = std::find_if(order.begin(), order.end(), [](std::int32_t id) {
            return FDSRGetOperationCategory(static_cast<std::uint32_t>(id)) == FDSR_OP_CATEGORY_SEEDING;
        });
        if (op == order.end())
            op = std::find_if(order.begin(), order.end(),
                              [](std::int32_t id) { return id != FDSR_OP_TASK_TYPE_NO_OPERATION; });
        if (op != order.end())
            GetOperationVirtualSections(*op, sections);
        if (sections.empty() && equipment != nullptr && !equipment->GetSectionList().empty())
            sections.push_back(equipment->GetSectionList().front());
    }
    // No implement with a section yet is a state of the data, not a fault.
    return equipment != nullptr && !sections.empty();
}

bool FDSRConfigDataObjectReader::GetPrimaryEquipmentWidth(VariableNumber& width) const
{
    FDSREquipmentConfiguration* equipment = nullptr;
    SectionList sections;
    if (!GetPrimaryEquipment(equipment, sections))
        return false;
    width = equipment->Settings.WorkingWidth;
    return width.IsValid();
}

bool FDSRConfigDataObjectReader::GetMaximumEquipmentWidth(VariableNumber& width) const
{
    if (m_config == nullptr || m_config->GetEquipmentList().empty())
        return false;
    const FDSRConfigDataObject::EquipmentList& list = m_config->GetEquipmentList();
    const bool anyPhysical =
        std::any_of(list.begin(), list.end(), [](const FDSREquipmentConfiguration* e) { return e->Virtual == 0; });
    double widest = 0.0;
    for (const FDSREquipmentConfiguration* equipment : list) {
        double millimetres = 0.0;
        if ((equipment->Virtual == 0) == anyPhysical &&
            equipment->Settings.WorkingWidth.GetValueInUnit(&millimetres, "mm") == SC_SUCCESS)
            widest = std::max(widest, millimetres);
    }
    width.SetValueWithUnitId(FDSR_REP_WORKING_WIDTH, "mm", widest);
    return true;
}

// --- the virtual equipment's placement ---

namespace {

template <typename T, typename Member>
bool CopyVirtual(const FDSREquipmentConfiguration* equipment, Member member, T& out)
{
    if (equipment == nullptr)
        return false;
    out = member(equipment->Settings);
    return true;
}

}  // namespace

bool FDSRConfigDataObjectReader::GetImplementLength(VariableNumber& length) const
{
    return CopyVirtual(
        VirtualEquipment(), [](const FDSREquipmentSettings& s) { return s.ImplementLength; }, length);
}

bool FDSRConfigDataObjectReader::GetImplementInlineOffset(VariableNumber& offset) const
{
    return CopyVirtual(
        VirtualEquipment(), [](const FDSREquipmentSettings& s) { return s.ImplementOffsets.InlineOffset; }, offset);
}

bool FDSRConfigDataObjectReader::GetImplementLateralOffset(VariableNumber& offset) const
{
    return CopyVirtual(
        VirtualEquipment(), [](const FDSREquipmentSettings& s) { return s.ImplementOffsets.LateralOffset; }, offset);
}

bool FDSRConfigDataObjectReader::GetImplementInlineOffsetType(DefinedTypeValue& type) const
{
    return CopyVirtual(
        VirtualEquipment(), [](const FDSREquipmentSettings& s) { return s.ImplementOffsets.InlineOffsetType; }, type);
}

bool FDSRConfigDataObjectReader::GetImplementLateralOffsetType(DefinedTypeValue& type) const
{
    return CopyVirtual(
        VirtualEquipment(), [](const FDSREquipmentSettings& s) { return s.ImplementOffsets.LateralOffsetType; }, type);
}

bool FDSRConfigDataObjectReader::GetConnectionType(DefinedTypeValue& type) const
{
    return CopyVirtual(
        VirtualEquipment(), [](const FDSREquipmentSettings& s) { return s.ConnectionType; }, type);
}

bool FDSRConfigDataObjectReader::GetFirstInlineDistance(VariableNumber& distance) const
{
    return CopyVirtual(
        VirtualEquipment(), [](const FDSREquipmentSettings& s) { return s.FirstInlineDistance; }, distance);
}

bool FDSRConfigDataObjectReader::GetFirstInlineDistanceType(DefinedTypeValue& type) const
{
    return CopyVirtual(
        VirtualEquipment(), [](const FDSREquipmentSettings& s) { return s.FirstInlineDistanceType; }, type);
}

bool FDSRConfigDataObjectReader::GetImplementInlineFrontOffset(VariableNumber& offset) const
{
    return CopyVirtual(
        VirtualEquipment(), [](const FDSREquipmentSettings& s) { return s.SecondInlineDistance; }, offset);
}

bool FDSRConfigDataObjectReader::GetImplementInlineFrontOffsetType(DefinedTypeValue& type) const
{
    return CopyVirtual(
        VirtualEquipment(), [](const FDSREquipmentSettings& s) { return s.SecondInlineDistanceType; }, type);
}

bool FDSRConfigDataObjectReader::GetLateralReceiverOffset(VariableNumber& offset) const
{
    return CopyVirtual(
        VirtualEquipment(), [](const FDSREquipmentSettings& s) { return s.LateralDistance; }, offset);
}

bool FDSRConfigDataObjectReader::GetLateralReceiverOffsetType(DefinedTypeValue& type) const
{
    return CopyVirtual(
        VirtualEquipment(), [](const FDSREquipmentSettings& s) { return s.LateralDistanceType; }, type);
}

// --- meters and sections of an operation ---

bool FDSRConfigDataObjectReader::OperationMeters(std::int32_t op, std::int32_t config, MeterList& meters,
                                                 bool (*keep)(const FDSRLogValue::Meter&, const FDSRMeter&)) const
{
    meters.clear();
    const FDSRLogOperation* operation = Operation(op, config);
    if (operation == nullptr)
        return false;
    // A copy: the caller may change the operation's list while it walks ours.
    const FDSRLogValue::MeterList entries = operation->Meters.GetMeters();
    for (const FDSRLogValue::Meter& entry : entries) {
        FDSRMeter* meter = nullptr;
        if (GetMeter(entry.MeterId, meter) && keep(entry, *meter))
            meters.push_back(meter);
    }
    return true;
}

bool FDSRConfigDataObjectReader::GetOperationMeters(std::int32_t op, MeterList& meters, std::int32_t config) const
{
    return OperationMeters(op, config, meters, [](const FDSRLogValue::Meter&, const FDSRMeter&) { return true; });
}

bool FDSRConfigDataObjectReader::GetOperationVirtualMeters(std::int32_t op, MeterList& meters,
                                                           std::int32_t config) const
{
    return OperationMeters(op, config, meters,
                           [](const FDSRLogValue::Meter& entry, const FDSRMeter&) { return entry.Virtual; });
}

bool FDSRConfigDataObjectReader::GetOperationPhysicalMeters(std::int32_t op, MeterList& meters,
                                                            std::int32_t config) const
{
    return OperationMeters(op, config, meters,
                           [](const FDSRLogValue::Meter& entry, const FDSRMeter&) { return !entry.Virtual; });
}

bool FDSRConfigDataObjectReader::GetOperationControlledMeters(std::int32_t op, MeterList& meters,
                                                              std::int32_t config) const
{
    return OperationMeters(op, config, meters, [](const FDSRLogValue::Meter& entry, const FDSRMeter& meter) {
        return !entry.Virtual && meter.ControlElement != 0;
    });
}

bool FDSRConfigDataObjectReader::GetOperationVirtualSections(std::int32_t op, SectionList& sections,
                                                             std::int32_t config) const
{
    sections.clear();
    MeterList meters;
    if (!GetOperationVirtualMeters(op, meters, config))
        return false;
    for (const FDSRMeter* meter : meters) {
        for (std::uint32_t sectionId : meter->SectionIds) {
            FDSRSection* section = nullptr;
            if (GetSection(sectionId, section))
                AppendSectionOnce(sections, section);
        }
    }
    return true;
}

bool FDSRConfigDataObjectReader::GetOperationPhysicalSections(std::int32_t op, SectionList& sections,
                                                              std::int32_t config) const
{
    sections.clear();
    MeterList meters;
    if (!GetOperationPhysicalMeters(op, meters, config))
        return false;
    for (const FDSRMeter* meter : meters) {
        for (std::uint32_t sectionId : meter->SectionIds) {
            FDSRSection* section = nullptr;
            if (GetSection(sectionId, section))
                sections.push_back(section);
        }
    }
    return true;
}

bool FDSRConfigDataObjectReader::GetOperationSections(std::int32_t op, SectionList& sections, std::int32_t config) const
{
    SectionList physical;
    if (!GetOperationVirtualSections(op, sections, config) || !GetOperationPhysicalSections(op, physical, config))
        return false;
    sections.insert(sections.end(), physical.begin(), physical.end());
    return true;
}

bool FDSRConfigDataObjectReader::GetSectionMeter(std::int32_t op, std::uint32_t sectionId, FDSRMeter*& meter) const
{
    meter = nullptr;
    FDSRSection* section = nullptr;
    if (!GetSection(sectionId, section) || section->MeterIds.empty())
        return false;
    const std::vector<std::uint32_t>& candidates = section->MeterIds;
    std::uint32_t chosen = 0;
    if (op == FDSR_OP_TASK_TYPE_NO_OPERATION) {
        chosen = candidates.front();
    } else if (const FDSRLogOperationGroup* group = Group(op)) {
        for (std::int32_t config : {0, FDSR::FDSR_OP_CONFIG_DUAL}) {
            for (std::uint32_t meterId : group->GetMeterIds(config)) {
                if (std::find(candidates.begin(), candidates.end(), meterId) != candidates.end()) {
                    chosen = meterId;
                    break;
                }
            }
            if (chosen != 0)
                break;
        }
    }
    return chosen != 0 && GetMeter(chosen, meter);
}

// --- values from the run-time object ---

bool FDSRConfigDataObjectReader::GetMeterElementValue(std::uint32_t meterId, std::uint32_t kind,
                                                      VariableNumber& value) const
{
    const IPCDataObjectAccessor runTimeHold(RunTime());
    if (kind < 2 || kind > 6) {
        AssertionFailed("false", kSource, __LINE__);
        return false;
    }
    FDSRMeter* meter = nullptr;
    if (!GetMeter(meterId, meter))
        return false;
    const FDSRElement* element = MeterElement(*meter, kind);
    const VariableNumber* number = element != nullptr ? element->GetNumber() : nullptr;
    if (number == nullptr)
        return false;
    value = *number;
    return value.IsValid();
}

bool FDSRConfigDataObjectReader::GetMeterTargetValue(std::uint32_t meterId, VariableNumber& value) const
{
    return GetMeterElementValue(meterId, 2, value);
}

bool FDSRConfigDataObjectReader::GetMeterMeasuredValue(std::uint32_t meterId, VariableNumber& value) const
{
    return GetMeterElementValue(meterId, 3, value);
}

bool FDSRConfigDataObjectReader::GetMeterMeteredValue(std::uint32_t meterId, VariableNumber& value) const
{
    return GetMeterElementValue(meterId, 4, value);
}

bool FDSRConfigDataObjectReader::GetMeterControlValue(std::uint32_t meterId, VariableNumber& value) const
{
    return GetMeterElementValue(meterId, 5, value);
}

bool FDSRConfigDataObjectReader::GetMeterPresentationValue(std::uint32_t meterId, VariableNumber& value) const
{
    return GetMeterElementValue(meterId, 6, value);
}

bool FDSRConfigDataObjectReader::GetOperationValue(std::int32_t op, std::int32_t config, std::uint32_t kind,
                                                   IRepresentationValue& value) const
{
    const IPCDataObjectAccessor runTimeHold(RunTime());
    if (RunTime() == nullptr || kind > 6)
        return false;
    const FDSRLogOperation* operation = Operation(op, config);
    if (operation == nullptr)
        return false;
    std::vector<std::uint32_t> meterIds;
    if (kind > 1) {
        for (const FDSRLogValue::Meter& entry : operation->Meters.GetMeters()) {
            if (!entry.Virtual)
                meterIds.push_back(entry.MeterId);
        }
    }
    if (meterIds.empty()) {
        const FDSRLogValue::Meter entry = operation->Meters.FindMeterByType(kind);
        if (entry.MeterId != 0)
            meterIds.push_back(entry.MeterId);
    }

    auto* numberOut = dynamic_cast<VariableNumber*>(&value);
    auto* definedOut = dynamic_cast<DefinedTypeValue*>(&value);
    VariableNumber first;
    double sum = 0.0;
    std::uint32_t count = 0;
    for (std::uint32_t meterId : meterIds) {
        FDSRMeter* meter = nullptr;
        const FDSRElement* element = GetMeter(meterId, meter) ? MeterElement(*meter, kind) : nullptr;
        if (element == nullptr)
            continue;
        if (const VariableNumber* number = element->GetNumber(); number != nullptr && numberOut != nullptr) {
            if (kind == 0) {
                *numberOut = *number;
                return true;
            }
            double converted = 0.0;
            if (count == 0) {
                first = *number;
                converted = number->GetSourceValue();
            } else if (!ValueInUnitOf(*number, first, converted)) {
                continue;
            }
            sum += converted;
            ++count;
        } else if (const DefinedTypeValue* defined = element->GetDefinedValue();
                   defined != nullptr && definedOut != nullptr) {
            *definedOut = *defined;
            return true;
        }
    }
    if (count == 0)
        return false;
    *numberOut = first;
    numberOut->SetValueInUnit(first.GetSourceUnitOfMeasure(), sum / count);
    return true;
}

bool FDSRConfigDataObjectReader::GetOperationTargetValue(std::int32_t op, std::int32_t config,
                                                         VariableNumber& value) const
{
    return GetOperationValue(op, config, 2, value);
}

bool FDSRConfigDataObjectReader::GetOperationMeasuredValue(std::int32_t op, std::int32_t config,
                                                           VariableNumber& value) const
{
    return GetOperationValue(op, config, 3, value);
}

bool FDSRConfigDataObjectReader::GetOperationMeteredValue(std::int32_t op, std::int32_t config,
                                                          VariableNumber& value) const
{
    return GetOperationValue(op, config, 4, value);
}

bool FDSRConfigDataObjectReader::GetOperationControlValue(std::int32_t op, std::int32_t config,
                                                          VariableNumber& value) const
{
    return GetOperationValue(op, config, 5, value);
}

bool FDSRConfigDataObjectReader::GetOperationPresentationValue(std::int32_t op, std::int32_t config,
                                                               VariableNumber& value) const
{
    return GetOperationValue(op, config, 6, value);
}

bool FDSRConfigDataObjectReader::GetOperationFirstValue(std::int32_t op, std::int32_t config,
                                                        VariableNumber& value) const
{
    return GetOperationValue(op, config, 0, value);
}

bool FDSRConfigDataObjectReader::GetOperationIndicatorValue(std::int32_t op, DefinedTypeValue& value) const
{
    return GetOperationValue(op, 0, 1, value);
}

bool FDSRConfigDataObjectReader::GetOperationDisplayValue(std::int32_t op, std::int32_t config,
                                                          VariableNumber& value) const
{
    FDSREquipmentConfiguration* equipment = nullptr;
    if (!GetOperationEquipment(op, &equipment) || equipment == nullptr)
        return false;
    std::uint32_t kind = 3;
    switch (equipment->ImplementType) {
    case 2:
    case 3:
    case 4:
    case 10:
    case 16:
        kind = 6;
        break;
    case 5:
    case 6:
    case 7:
        return false;
    case 11:
        kind = 4;
        break;
    default:
        break;
    }
    return GetOperationValue(op, config, kind, value);
}

bool FDSRConfigDataObjectReader::GetOperationMeteredAuxiliaryNumber(std::int32_t op, std::uint32_t kind,
                                                                    VariableNumber& value) const
{
    const IPCDataObjectAccessor runTimeHold(RunTime());
    FDSREquipmentConfiguration* equipment = nullptr;
    if (kind != 4 || !GetOperationEquipment(op, &equipment) || equipment == nullptr)
        return false;
    const std::int32_t type = equipment->ImplementType;
    if (type != 2 && type != 10 && type != 11)
        return false;
    bool found = false;
    for (const FDSRMeter* meter : equipment->GetMeterList()) {
        const FDSRElement* element = meter->MeterType == 4 ? MeterElement(*meter, 4) : nullptr;
        if (element != nullptr && element->GetAuxiliaryNumber().IsValid()) {
            value = element->GetAuxiliaryNumber();
            found = true;
        }
    }
    return found;
}

bool FDSRConfigDataObjectReader::GetOperationMaximumTime(std::int32_t op, double& seconds) const
{
    const IPCDataObjectAccessor runTimeHold(RunTime());
    seconds = 0.0;
    if (RunTime() == nullptr)
        return false;
    MeterList meters;
    GetOperationPhysicalMeters(op, meters);
    for (const FDSRMeter* meter : meters) {
        for (std::uint32_t kind : {3u, 4u}) {
            const FDSRElement* element = MeterElement(*meter, kind);
            double time = 0.0;
            if (element != nullptr && element->GetTimeValue().GetValueInUnit(&time, "sec") == SC_SUCCESS)
                seconds = std::max(seconds, time);
        }
    }
    return true;
}

bool FDSRConfigDataObjectReader::GetOperationTotalsIds(std::int32_t op, std::vector<std::uint32_t>& totalsIds,
                                                       std::int32_t config) const
{
    const IPCDataObjectAccessor runTimeHold(RunTime());
    totalsIds.clear();
    MeterList meters;
    const FDSRRunTimeDataObject* runTime = RunTime();
    if (runTime == nullptr || !GetOperationPhysicalMeters(op, meters, config) || meters.empty())
        return false;
    const FDSREquipmentConfiguration* equipment = m_config->FindEquipment(meters.front()->EquipmentId);
    if (equipment == nullptr)
        return false;
    for (const FDSRMeterTotalsLink* link : equipment->Settings.GetTotalsLinkList()) {
        const FDSRTotalRecord* record = runTime->FindTotalRecord(link->TotalsId);
        if (record != nullptr && std::any_of(meters.begin(), meters.end(), [record](const FDSRMeter* meter) {
                return meter->MeterId == static_cast<std::uint32_t>(record->MeterId);
            }))
            totalsIds.push_back(link->TotalsId);
    }
    return true;
}

bool FDSRConfigDataObjectReader::GetSectionValue(std::int32_t op, std::uint32_t sectionId, std::uint32_t kind,
                                                 VariableNumber& value, bool zeroWhenOff) const
{
    FDSRMeter* meter = nullptr;
    if (!GetSectionMeter(op, sectionId, meter))
        return false;
    const bool valid = GetMeterElementValue(meter->MeterId, kind, value);
    if (valid && zeroWhenOff && !IsSectionRecording(sectionId))
        SetZeroInOwnUnit(value);
    return valid;
}

bool FDSRConfigDataObjectReader::GetSectionTargetValue(std::int32_t op, std::uint32_t sectionId, VariableNumber& value,
                                                       bool zeroWhenOff) const
{
    return GetSectionValue(op, sectionId, 2, value, zeroWhenOff);
}

bool FDSRConfigDataObjectReader::GetSectionMeasuredValue(std::int32_t op, std::uint32_t sectionId,
                                                         VariableNumber& value, bool zeroWhenOff) const
{
    return GetSectionValue(op, sectionId, 3, value, zeroWhenOff);
}

bool FDSRConfigDataObjectReader::GetSectionMeteredValue(std::int32_t op, std::uint32_t sectionId, VariableNumber& value,
                                                        bool zeroWhenOff) const
{
    return GetSectionValue(op, sectionId, 4, value, zeroWhenOff);
}

bool FDSRConfigDataObjectReader::GetSectionControlValue(std::int32_t op, std::uint32_t sectionId, VariableNumber& value,
                                                        bool zeroWhenOff) const
{
    return GetSectionValue(op, sectionId, 5, value, zeroWhenOff);
}

bool FDSRConfigDataObjectReader::GetSectionPresentationValue(std::int32_t op, std::uint32_t sectionId,
                                                             VariableNumber& value, bool zeroWhenOff) const
{
    return GetSectionValue(op, sectionId, 6, value, zeroWhenOff);
}

bool FDSRConfigDataObjectReader::GetSectionRate(std::int32_t op, std::uint32_t sectionId, VariableNumber& rate) const
{
    const std::int32_t category = FDSRGetOperationCategory(static_cast<std::uint32_t>(op));
    if (category == FDSR_OP_CATEGORY_OTHER || op == 21) {
        rate.SetValueWithUnitId(FDSR_REP_TIME_VALUE, "sec", IsSectionRecording(sectionId) ? 1.0 : 0.0);
        return true;
    }
    if (category == FDSR_OP_CATEGORY_TILLAGE) {
        const bool found = GetOperationValue(op, 0, 0, rate);
        if (found && !IsSectionRecording(sectionId))
            SetZeroInOwnUnit(rate);
        return found;
    }
    FDSRMeter* meter = nullptr;
    if (!GetSectionMeter(op, sectionId, meter))
        return false;
    const FDSREquipmentConfiguration* equipment = m_config->FindEquipment(meter->EquipmentId);
    if (equipment == nullptr)
        return false;
    switch (equipment->ImplementType) {
    case 2:
    case 10:
        // These implements report per-section rates whether or not the
        // section records, so the value is kept as reported.
        GetSectionValue(op, sectionId, meter->MeterType == 4 ? 4 : 3, rate, false);
        break;
    case 5:
        GetSectionValue(op, sectionId, category == FDSR_OP_CATEGORY_SEEDING ? 3 : 4, rate, true);
        break;
    case 7:
    case 11:
        GetSectionValue(op, sectionId, 4, rate, true);
        break;
    default:
        if (!GetSectionValue(op, sectionId, 3, rate, true))
            GetSectionValue(op, sectionId, 2, rate, true);
        break;
    }
    return true;
}

bool FDSRConfigDataObjectReader::IsSectionRecording(std::uint32_t sectionId) const
{
    const IPCDataObjectAccessor runTimeHold(RunTime());
    FDSRSection* section = nullptr;
    if (!GetSection(sectionId, section))
        return false;
    const FDSRRecordingStateElement* element = RunTime()->FindRecordingStateElement(section->RecordingStateElement);
    return element != nullptr && IsRecordingMember(element->GetDefinedValue());
}

std::uint32_t FDSRConfigDataObjectReader::GetSectionArmedStatus(std::uint32_t sectionId, bool& armed) const
{
    armed = false;
    FDSRSection* section = nullptr;
    if (!GetSection(sectionId, section))
        return SC_FAIL;
    armed = section->Armed;
    return SC_SUCCESS;
}

std::uint32_t FDSRConfigDataObjectReader::GetSectionApplyingStatus(std::uint32_t sectionId, bool& applying) const
{
    applying = false;
    if (m_config == nullptr || !IsSectionRecording(sectionId))
        return SC_FAIL;
    VariableNumber value;
    if (GetSectionMeasuredValue(FDSR_OP_TASK_TYPE_NO_OPERATION, sectionId, value, false)) {
        VariableNumber metered;
        if (GetSectionMeteredValue(FDSR_OP_TASK_TYPE_NO_OPERATION, sectionId, metered, false))
            value = metered;
    }
    // A section whose implement reports no rate is taken as applying.
    applying = !value.IsValid() || value.GetValue() >= 0.00001;
    return SC_SUCCESS;
}

bool FDSRConfigDataObjectReader::IsSectionApplying(std::uint32_t sectionId) const
{
    auto applies = [this](std::uint32_t id) {
        bool applying = false;
        return GetSectionApplyingStatus(id, applying) == SC_SUCCESS && applying;
    };
    if (applies(sectionId))
        return true;
    FDSRSection* section = nullptr;
    if (!GetSection(sectionId, section))
        return false;
    const FDSREquipmentConfiguration* equipment =
        m_config->FindEquipment(static_cast<std::uint32_t>(section->EquipmentId));
    if (equipment == nullptr)
        return false;
    for (const auto& [lead, coinciding] : equipment->Settings.GetCoincidingSections()) {
        const bool inGroup =
            lead == sectionId || std::find(coinciding.begin(), coinciding.end(), sectionId) != coinciding.end();
        if (!inGroup)
            continue;
        if (lead != sectionId && applies(lead))
            return true;
        for (std::uint32_t other : coinciding) {
            if (other != sectionId && applies(other))
                return true;
        }
    }
    return false;
}

bool FDSRConfigDataObjectReader::GetPrescriptionOperation(std::uint32_t meterId, std::int32_t& op) const
{
    op = FDSR_OP_TASK_TYPE_NO_OPERATION;
    if (m_config == nullptr)
        return false;
    BDC_ERID rx;
    for (std::int32_t id : m_config->GetLogTask().GetOperationGroupOrder()) {
        const FDSRLogOperationGroup* group = Group(id);
        if (group == nullptr || !GetRxID(id, rx))
            continue;
        std::vector<std::uint32_t> meterIds = group->GetMeterIds(0);
        if (IsDualOperation(id)) {
            const std::vector<std::uint32_t> second = group->GetMeterIds(FDSR::FDSR_OP_CONFIG_DUAL);
            meterIds.insert(meterIds.end(), second.begin(), second.end());
        }
        if (std::find(meterIds.begin(), meterIds.end(), meterId) != meterIds.end()) {
            op = id;
            return true;
        }
    }
    return false;
}

namespace {

class LayerFiller {
public:
    LayerFiller(FDSRLayerData* records, std::size_t capacity) : m_records(records), m_capacity(capacity) {}

    void Add(std::uint32_t operationId, std::uint32_t kind, const BDC_ERID& rx,
             const std::vector<std::uint32_t>& sectionIds)
    {
        if (m_records == nullptr || m_count >= m_capacity)
            return;
        FDSRLayerData& record = m_records[m_count++];
        record.SetOperationId(operationId);
        record.SetLayerKind(kind);
        record.SectionCount = static_cast<std::uint32_t>(sectionIds.size());
        record.ClearSectionIds();
        const std::size_t kept = std::min<std::size_t>(sectionIds.size(), FDSR_LAYER_DATA_MAX_SECTION_COUNT);
        for (std::size_t i = 0; i < kept; ++i)
            record.SetSectionId(static_cast<std::uint32_t>(i), sectionIds[i]);
        record.PrescriptionId = rx;
    }
    std::uint32_t Count() const { return static_cast<std::uint32_t>(m_count); }

private:
    FDSRLayerData* m_records;
    std::size_t m_capacity;
    std::size_t m_count = 0;
};

std::vector<std::uint32_t> IdsOf(const FDSRConfigDataObjectReader::SectionList& sections)
{
    std::vector<std::uint32_t> ids;
    for (const FDSRSection* section : sections)
        ids.push_back(section->SectionId);
    return ids;
}

}  // namespace

std::uint32_t FDSRConfigDataObjectReader::GetLayerData(FDSRLayerData* records, std::size_t capacity) const
{
    if (m_config == nullptr)
        return 0;
    LayerFiller filler(records, capacity);
    for (std::int32_t op : m_config->GetLogTask().GetOperationGroupOrder()) {
        FDSREquipmentConfiguration* equipment = nullptr;
        if (!GetOperationEquipment(op, &equipment) || equipment == nullptr)
            continue;
        BDC_ERID rx;
        GetRxID(op, rx);
        const std::int32_t type = equipment->ImplementType;
        if (type == 0) {
            const SectionList& all = equipment->GetSectionList();
            SectionList sections;
            if (IsDualOperation(op)) {
                if (all.size() > 2)
                    sections = {all[1], all[2]};
            } else if (!all.empty()) {
                sections = {all[0]};
            }
            switch (FDSRGetOperationCategory(static_cast<std::uint32_t>(op))) {
            case FDSR_OP_CATEGORY_SEEDING:
                filler.Add(static_cast<std::uint32_t>(op), 1, rx, IdsOf(sections));
                break;
            case FDSR_OP_CATEGORY_PRODUCT_APPLICATION:
                filler.Add(static_cast<std::uint32_t>(op), 2, rx, IdsOf(sections));
                break;
            case FDSR_OP_CATEGORY_OTHER:
            case FDSR_OP_CATEGORY_TILLAGE:
                filler.Add(static_cast<std::uint32_t>(op), 0, rx, IdsOf(sections));
                break;
            default:
                break;
            }
        } else if (type == 2 || type == 4 || type == 7 || type == 10 || type == 11) {
            MeterList meters;
            GetOperationPhysicalMeters(op, meters);
            for (const FDSRMeter* meter : meters) {
                if (meter->SectionIds.empty() || (type == 11 && meter->MeterType == 5))
                    continue;
                filler.Add(static_cast<std::uint32_t>(op), meter->MeterType, rx, meter->SectionIds);
            }
        } else if (!equipment->GetMeterList().empty() && !equipment->GetSectionList().empty()) {
            filler.Add(static_cast<std::uint32_t>(op), equipment->GetMeterList().front()->MeterType, rx,
                       IdsOf(equipment->GetSectionList()));
        }
    }
    FDSREquipmentConfiguration* primary = nullptr;
    SectionList sections;
    if (GetPrimaryEquipment(primary, sections))
        filler.Add(21, 0, BDC_ERID(), IdsOf(sections));
    return filler.Count();
}

void FDSRConfigDataObjectReader::DumpOperation(std::int32_t op) const
{
    DebugPrintf("\n\n\\\\\\\\\\\\\\\\\\ FDSR DEBUG \\\\\\\\\\\\\\\\\\");
    const FDSRLogOperationGroup* group = Group(op);
    if (group == nullptr)
        return;
    for (std::int32_t config : {0, FDSR::FDSR_OP_CONFIG_DUAL}) {
        const FDSRLogOperation* operation = group->GetLogOperation(config);
        if (operation == nullptr)
            continue;
        const FDSRLogValue::MeterList& entries = operation->Meters.GetMeters();
        DebugPrintf("\nLog Operation - %u", static_cast<unsigned>(config));
        DebugPrintf("\nNum Meters  - %u", static_cast<unsigned>(entries.size()));
        for (const FDSRLogValue::Meter& entry : entries)
            DebugPrintf("\nMeter ID %u - Meter Type %u - Virtual %d", entry.MeterId, entry.MeterType,
                        entry.Virtual ? 1 : 0);
    }
    const FDSREquipmentConfiguration* equipment = VirtualEquipment();
    DebugPrintf("\n\nVirtual Equipment");
    DebugPrintf("\nNum Meters  - %u",
                equipment != nullptr ? static_cast<unsigned>(equipment->GetMeterList().size()) : 0u);
    if (equipment == nullptr)
        return;
    for (const FDSRMeter* meter : equipment->GetMeterList())
        DebugPrintf("\nMeter ID %u - Meter Type %u - Virtual %d", meter->MeterId, meter->MeterType,
                    static_cast<int>(meter->Virtual));
}
