#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRControllerParameters.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"

// Reads one documentation configuration, locked for the reader's whole life.
// Without an object every query answers false. An operation is addressed by
// its id; unless a query takes a configuration index it reads log operation
// 0, and the queries marked dual-aware read log operation 1 of a dual group.
// Pointers it hands out are valid only while it lives.
class FDSRConfigDataObjectReader : public IPCDataObjectAccessor {
public:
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

    FDSRConfigDataObject* GetConfigObject() const { return m_config; }

protected:
    FDSRLogOperationGroup* Group(std::int32_t op) const;
    FDSRLogOperation* Operation(std::int32_t op, std::int32_t config) const;
    // Log operation 1 of a dual group, else 0.
    FDSRLogOperation* DualAwareOperation(std::int32_t op) const;
    template <typename T> T* ProductOf(const FDSRLogOperation* operation) const;
    FDSRHarvestLoad* HarvestLoadOf(std::int32_t op) const;
    const FDSRLogOperationAttributes* AttributesOf(std::int32_t op) const;

    FDSRConfigDataObject* m_config = nullptr;
};
