#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRControllerParameters.hpp"
#include "FDSRDataObjects/FDSRElement.hpp"
#include "FDSRDataObjects/FDSRLayerData.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"

// Reads one documentation configuration, locked for the reader's whole life.
// Without an object every query answers false. An operation is addressed by
// its id; unless a query takes a configuration index it reads log operation
// 0, and the queries marked dual-aware read log operation 1 of a dual group.
// Pointers it hands out are valid only while it lives.
class FDSRConfigDataObjectReader : public IPCDataObjectAccessor {
public:
    using MeterList = FDSREquipmentSettings::MeterList;
    using SectionList = FDSREquipmentSettings::SectionList;

    FDSRConfigDataObjectReader() = default;
    explicit FDSRConfigDataObjectReader(FDSRConfigDataObject* object);
    // From an update message of type 0x02020015.
    explicit FDSRConfigDataObjectReader(const std::uint8_t* updateMessage);
    ~FDSRConfigDataObjectReader() override = default;

    // --- the configuration ---
    bool GetConfigurationNumber(std::uint32_t& number) const;
    std::int32_t GetImplementDataRevision() const;
    bool GetChangeCode(FDSRConfigChangeCode& code) const;
    bool GetOperationIds(std::vector<std::int32_t>& ids) const;
    // The first four operation ids, 20 where there are fewer; true always.
    bool GetFirstOperationIds(std::int32_t (&ids)[4]) const;
    bool HasOperations() const;
    bool HasPrescription() const;
    bool GetMeasurementText(std::string& text) const;
    bool GetMeasurementSets(std::vector<FDSRLogTaskMeasurements*>& sets) const;

    // --- setup ids ---
    bool GetClientERID(BDC_ERID& id) const;
    bool GetFarmERID(BDC_ERID& id) const;
    bool GetFieldERID(BDC_ERID& id) const;
    bool GetTaskERID(BDC_ERID& id) const;
    bool GetOperatorERID(BDC_ERID& id) const;
    bool GetMachineERID(BDC_ERID& id) const;
    bool GetImplementERID(std::uint32_t index, BDC_ERID& id) const;
    bool GetMachineTypeRefID(std::int32_t& id) const;
    bool GetMachineType(DefinedTypeValue& type) const;

    // --- products, mixes and prescriptions ---
    bool GetProductUseType(std::int32_t op, std::int32_t& type) const;
    bool GetProductUseBrandERID(std::int32_t op, std::int32_t config, BDC_ERID& id) const;
    bool GetProductUseVarietyERID(std::int32_t op, std::int32_t config, BDC_ERID& id) const;
    bool GetProductUseLotNumber(std::int32_t op, std::int32_t config, std::string& lot) const;
    bool GetTankMixERID(std::int32_t op, BDC_ERID& id) const;
    bool GetIngredientProductTypeERID(std::int32_t op, std::uint32_t slot, BDC_ERID& id) const;
    bool GetIngredientProductERID(std::int32_t op, std::uint32_t slot, BDC_ERID& id) const;
    bool GetIngredientRate(std::int32_t op, std::uint32_t slot, VariableNumber& rate) const;
    bool GetCarrierTypeERID(std::int32_t op, BDC_ERID& id) const;
    // The carrier's rate; false when it holds none.
    bool GetCarrierRate(std::int32_t op, VariableNumber& rate) const;
    bool GetBaseSolutionRate(std::int32_t op, VariableNumber& rate) const;
    bool GetTankMixLockFlag(std::int32_t op, bool& locked) const;
    bool HasProductMix(std::int32_t op) const;
    // In the component's rate unit; scaled by the operation's actual rate
    // over the base solution rate; 0 without a base solution rate.
    bool GetIngredientAmount(std::int32_t op, std::uint32_t slot, bool scaled, VariableNumber& amount) const;
    bool GetCarrierAmount(std::int32_t op, bool scaled, VariableNumber& amount) const;
    bool GetRxID(std::int32_t op, BDC_ERID& id) const;
    bool GetRxOverrideFlag(std::int32_t op, bool& flag) const;
    bool GetRxOverrideRate(std::int32_t op, VariableNumber& rate) const;
    bool GetRxMultiplier(std::int32_t op, double& multiplier) const;
    bool GetRxLookAheadTime(std::int32_t op, float& seconds) const;

    // --- rate controller ---
    bool GetControllerParameters(std::int32_t op, FDSRControllerParameters& parameters) const;
    std::uint32_t GetControllerType(std::int32_t op) const;
    std::uint32_t GetControllerModelType(std::int32_t op) const;
    std::uint32_t GetControllerComPort(std::int32_t op) const;
    // The operation id itself when found, 20 when not.
    std::uint32_t GetControllerOpType(std::int32_t op) const;
    bool GetControllerImplementWidth(std::int32_t op, VariableNumber& width) const;
    std::uint32_t GetControllerStepSize(std::int32_t op) const;
    std::uint32_t GetControllerChannel(std::int32_t op) const;
    bool GetControllerMidpoint(std::int32_t op, VariableNumber& midpoint) const;
    std::uint32_t GetControllerMaterialType(std::int32_t op) const;

    // --- loads and operation attributes (dual-aware) ---
    bool GetLoadNumber(std::int32_t op, std::int32_t& number) const;
    bool GetHarvestControllerType(std::int32_t op, std::int32_t& type) const;
    bool GetLoadType(std::int32_t op, DefinedTypeValue& type) const;
    bool GetTurnOut(std::int32_t op, float& turnOut) const;
    bool GetModuleID(std::int32_t op, std::string& id) const;
    bool GetTillageTypeERID(std::int32_t op, BDC_ERID& id) const;
    bool GetTillagePracticeERID(std::int32_t op, BDC_ERID& id) const;
    bool GetLoadCartERID(std::int32_t op, BDC_ERID& id) const;
    bool GetLoadDestinationERID(std::int32_t op, BDC_ERID& id) const;
    bool GetResidualManagementERID(std::int32_t op, BDC_ERID& id) const;
    bool GetOtherNameERID(std::int32_t op, BDC_ERID& id) const;
    bool IsDualOperation(std::int32_t op) const;

    // --- equipment ---
    bool GetEquipmentList(FDSRConfigDataObject::EquipmentList& list) const;
    bool GetEquipment(std::uint32_t equipmentId, FDSREquipmentConfiguration*& equipment) const;
    bool GetMeterList(std::uint32_t equipmentId, FDSREquipmentSettings::MeterList* meters) const;
    bool GetSectionList(std::uint32_t equipmentId, FDSREquipmentSettings::SectionList* sections) const;
    bool GetMeter(std::uint32_t meterId, FDSRMeter*& meter) const;
    // From the run-time object's own section copies.
    bool GetSection(std::uint32_t sectionId, FDSRSection*& section) const;
    // At least 1; true when there is equipment.
    bool GetMaximumLoggingFrequency(std::uint32_t& frequency) const;
    bool GetMaximumControlFrequency(std::uint32_t& frequency) const;
    // 0 when the operation has no equipment; true always.
    bool GetOperationLoggingFrequency(std::int32_t op, std::uint32_t& frequency) const;
    bool GetOperationControlFrequency(std::int32_t op, std::uint32_t& frequency) const;
    // The equipment of the operation's first physical meter, else equipment
    // 1; true when the operation exists, even when the output is null.
    bool GetOperationEquipment(std::int32_t op, FDSREquipmentConfiguration** equipment) const;
    // The implement that documents the work and its sections; falls back to
    // the virtual equipment. False (no implement yet) without any section.
    bool GetPrimaryEquipment(FDSREquipmentConfiguration*& equipment, SectionList& sections) const;
    bool GetPrimaryEquipmentWidth(VariableNumber& width) const;
    // In "mm"; from the virtual equipment when there is no other.
    bool GetMaximumEquipmentWidth(VariableNumber& width) const;

    // --- the virtual equipment's placement (false without equipment 1) ---
    bool GetImplementLength(VariableNumber& length) const;
    bool GetImplementInlineOffset(VariableNumber& offset) const;
    bool GetImplementLateralOffset(VariableNumber& offset) const;
    bool GetImplementInlineOffsetType(DefinedTypeValue& type) const;
    bool GetImplementLateralOffsetType(DefinedTypeValue& type) const;
    bool GetConnectionType(DefinedTypeValue& type) const;
    bool GetFirstInlineDistance(VariableNumber& distance) const;
    bool GetFirstInlineDistanceType(DefinedTypeValue& type) const;
    bool GetImplementInlineFrontOffset(VariableNumber& offset) const;
    bool GetImplementInlineFrontOffsetType(DefinedTypeValue& type) const;
    bool GetLateralReceiverOffset(VariableNumber& offset) const;
    bool GetLateralReceiverOffsetType(DefinedTypeValue& type) const;

    // --- meters and sections of an operation (lists cleared first) ---
    bool GetOperationMeters(std::int32_t op, MeterList& meters, std::int32_t config = 0) const;
    bool GetOperationVirtualMeters(std::int32_t op, MeterList& meters, std::int32_t config = 0) const;
    bool GetOperationPhysicalMeters(std::int32_t op, MeterList& meters, std::int32_t config = 0) const;
    // The physical meters with a control element.
    bool GetOperationControlledMeters(std::int32_t op, MeterList& meters, std::int32_t config = 0) const;
    // Each section once, in the virtual meters' order.
    bool GetOperationVirtualSections(std::int32_t op, SectionList& sections, std::int32_t config = 0) const;
    // Every section of every physical meter, as the meters list them.
    bool GetOperationPhysicalSections(std::int32_t op, SectionList& sections, std::int32_t config = 0) const;
    bool GetOperationSections(std::int32_t op, SectionList& sections, std::int32_t config = 0) const;
    // For operation 20 the section's first meter.
    bool GetSectionMeter(std::int32_t op, std::uint32_t sectionId, FDSRMeter*& meter) const;

    // --- values from the run-time object ---
    // Element kinds: 2 target, 3 measured, 4 metered, 5 control,
    // 6 presentation; operations also take 0 (first value) and 1 (indicator).
    // The result is the copied value's validity.
    bool GetMeterElementValue(std::uint32_t meterId, std::uint32_t kind, VariableNumber& value) const;
    bool GetMeterTargetValue(std::uint32_t meterId, VariableNumber& value) const;
    bool GetMeterMeasuredValue(std::uint32_t meterId, VariableNumber& value) const;
    bool GetMeterMeteredValue(std::uint32_t meterId, VariableNumber& value) const;
    bool GetMeterControlValue(std::uint32_t meterId, VariableNumber& value) const;
    bool GetMeterPresentationValue(std::uint32_t meterId, VariableNumber& value) const;
    // Numbers of the physical meters are averaged; a defined value is taken
    // as it stands. The output must be a VariableNumber or DefinedTypeValue.
    bool GetOperationValue(std::int32_t op, std::int32_t config, std::uint32_t kind, IRepresentationValue& value) const;
    bool GetOperationTargetValue(std::int32_t op, std::int32_t config, VariableNumber& value) const;
    bool GetOperationMeasuredValue(std::int32_t op, std::int32_t config, VariableNumber& value) const;
    bool GetOperationMeteredValue(std::int32_t op, std::int32_t config, VariableNumber& value) const;
    bool GetOperationControlValue(std::int32_t op, std::int32_t config, VariableNumber& value) const;
    bool GetOperationPresentationValue(std::int32_t op, std::int32_t config, VariableNumber& value) const;
    bool GetOperationFirstValue(std::int32_t op, std::int32_t config, VariableNumber& value) const;
    bool GetOperationIndicatorValue(std::int32_t op, DefinedTypeValue& value) const;
    // The value an operator sees for the operation's implement type.
    bool GetOperationDisplayValue(std::int32_t op, std::int32_t config, VariableNumber& value) const;
    bool GetOperationMeteredAuxiliaryNumber(std::int32_t op, std::uint32_t kind, VariableNumber& value) const;
    // In seconds; 0 when no element has a time.
    bool GetOperationMaximumTime(std::int32_t op, double& seconds) const;
    bool GetOperationTotalsIds(std::int32_t op, std::vector<std::uint32_t>& totalsIds, std::int32_t config = 0) const;
    // With the zeroing flag a section that is not recording reads 0.
    bool GetSectionValue(std::int32_t op, std::uint32_t sectionId, std::uint32_t kind, VariableNumber& value,
                         bool zeroWhenOff) const;
    bool GetSectionTargetValue(std::int32_t op, std::uint32_t sectionId, VariableNumber& value, bool zeroWhenOff) const;
    bool GetSectionMeasuredValue(std::int32_t op, std::uint32_t sectionId, VariableNumber& value,
                                 bool zeroWhenOff) const;
    bool GetSectionMeteredValue(std::int32_t op, std::uint32_t sectionId, VariableNumber& value,
                                bool zeroWhenOff) const;
    bool GetSectionControlValue(std::int32_t op, std::uint32_t sectionId, VariableNumber& value,
                                bool zeroWhenOff) const;
    bool GetSectionPresentationValue(std::int32_t op, std::uint32_t sectionId, VariableNumber& value,
                                     bool zeroWhenOff) const;
    bool GetSectionRate(std::int32_t op, std::uint32_t sectionId, VariableNumber& rate) const;
    bool IsSectionRecording(std::uint32_t sectionId) const;
    // SC_SUCCESS or SC_FAIL.
    std::uint32_t GetSectionArmedStatus(std::uint32_t sectionId, bool& armed) const;
    std::uint32_t GetSectionApplyingStatus(std::uint32_t sectionId, bool& applying) const;
    // This section or one that coincides with it.
    bool IsSectionApplying(std::uint32_t sectionId) const;
    bool GetPrescriptionOperation(std::uint32_t meterId, std::int32_t& op) const;
    // One record per documented layer, at most `capacity`; the number filled.
    // A layer with more sections than a record holds keeps the first ones
    // and its full count.
    std::uint32_t GetLayerData(FDSRLayerData* records, std::size_t capacity) const;
    template <std::size_t N>
    std::uint32_t GetLayerData(FDSRLayerData (&records)[N]) const
    {
        return GetLayerData(records, N);
    }

    // Lists the operation's meter entries and the virtual equipment's meters
    // on the debug console.
    void DumpOperation(std::int32_t op) const;

    FDSRConfigDataObject* GetConfigObject() const { return m_config; }

protected:
    FDSRLogOperationGroup* Group(std::int32_t op) const;
    FDSRLogOperation* Operation(std::int32_t op, std::int32_t config) const;
    // Log operation 1 of a dual group, else 0.
    FDSRLogOperation* DualAwareOperation(std::int32_t op) const;
    template <typename T>
    T* ProductOf(const FDSRLogOperation* operation) const;
    FDSRHarvestLoad* HarvestLoadOf(std::int32_t op) const;
    FDSRLogOperationAttributes* AttributesOf(std::int32_t op) const;
    bool ComponentAmount(std::int32_t op, const FDSRLogMixComponentBase* component, bool scaled,
                         VariableNumber& amount) const;
    FDSRRunTimeDataObject* RunTime() const;
    FDSREquipmentConfiguration* VirtualEquipment() const;
    // Kinds 0, 1 and 2 name the target element.
    FDSRElement* MeterElement(const FDSRMeter& meter, std::uint32_t kind) const;
    bool OperationMeters(std::int32_t op, std::int32_t config, MeterList& meters,
                         bool (*keep)(const FDSRLogValue::Meter&, const FDSRMeter&)) const;

    FDSRConfigDataObject* m_config = nullptr;
};
