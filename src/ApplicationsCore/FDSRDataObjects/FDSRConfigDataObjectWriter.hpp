#pragma once

#include <cstdint>
#include <string>

#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"

// Changes one documentation configuration, locked for the writer's whole
// life. Every setter marks the minor change code of the value it changes,
// so readers of the next publication see what changed; it returns false,
// changing and marking nothing, when the addressed record does not exist.
// The writer also keeps the virtual meters of the operations, their target
// elements in the run-time object and the virtual sections they cover.
//
// Meter types: 0 depth, 1 defined target value, 2 rate.
class FDSRConfigDataObjectWriter : public FDSRConfigDataObjectReader {
public:
    FDSRConfigDataObjectWriter() = default;
    explicit FDSRConfigDataObjectWriter(FDSRConfigDataObject* object) : FDSRConfigDataObjectReader(object) {}
    explicit FDSRConfigDataObjectWriter(const std::uint8_t* updateMessage) : FDSRConfigDataObjectReader(updateMessage)
    {
    }
    ~FDSRConfigDataObjectWriter() override = default;

    // --- the change code and the object ---
    void MarkChange(std::uint32_t code);
    void SetChangeCode(const FDSRConfigChangeCode& code);
    void MergeChangeCode(const FDSRConfigChangeCode& code);
    void IncrementConfigurationNumber();
    void SetImplementDataRevision(std::int32_t revision);
    bool SetRunTimeDataObject(FDSRRunTimeDataObject* runTime);

    // --- setup values ---
    bool SetClient(const BDC_ERID& id);
    bool SetFarm(const BDC_ERID& id);
    bool SetField(const BDC_ERID& id);
    bool SetTask(const BDC_ERID& id);
    bool SetOperator(const BDC_ERID& id);
    bool SetMachineName(const BDC_ERID& id);
    bool SetMachineTypeRefId(std::uint32_t reference);
    bool SetMachineDefinedValue(const DefinedTypeValue& value);
    bool SetImplementName(std::uint32_t index, const BDC_ERID& id);

    // --- the virtual equipment's placement (no change code) ---
    bool SetImplementLength(const VariableNumber& length);
    bool SetInlineFrontOffset(const VariableNumber& offset);
    bool SetInlineFrontOffsetType(const DefinedTypeValue& type);
    bool SetLateralReceiverOffset(const VariableNumber& offset);
    bool SetLateralReceiverOffsetType(const DefinedTypeValue& type);
    bool SetInlineConnectionPointOffset(const VariableNumber& offset);
    bool SetInlineConnectionPointOffsetType(const DefinedTypeValue& type);
    bool SetTotalInlineOffset(const VariableNumber& offset);
    bool SetTotalInlineOffsetType(const DefinedTypeValue& type);
    bool SetTotalLateralOffset(const VariableNumber& offset);
    bool SetTotalLateralOffsetType(const DefinedTypeValue& type);
    bool SetConnectionType(const DefinedTypeValue& type);

    // --- operation values ---
    bool SetSeedType(std::int32_t op, std::int32_t type);
    bool SetTillagePractice(std::int32_t op, const BDC_ERID& id);
    bool SetSeedBrand(std::int32_t op, std::int32_t config, const BDC_ERID& id);
    bool SetSeedVariety(std::int32_t op, std::int32_t config, const BDC_ERID& id);
    bool SetSeedLotNumber(std::int32_t op, std::int32_t config, const std::string& lot);
    bool SetProductType(std::int32_t op, std::uint32_t ingredient, const BDC_ERID& id);
    bool SetProductName(std::int32_t op, std::uint32_t ingredient, const BDC_ERID& id);
    bool SetTankMixName(std::int32_t op, const BDC_ERID& id);
    bool SetCarrierType(std::int32_t op, const BDC_ERID& id);
    // Volume or mass per area is kept under the mix's rate representations.
    bool SetIngredientRate(std::int32_t op, std::uint32_t ingredient, const VariableNumber& rate);
    // The carrier's rate follows the base solution rate.
    bool SetBaseSolutionRate(std::int32_t op, const VariableNumber& rate);
    bool SetTankMixLock(std::int32_t op, bool locked);
    bool SetLoadNumber(std::int32_t op, std::int32_t number);
    bool SetLoadCart(std::int32_t op, const BDC_ERID& id);
    bool SetLoadType(std::int32_t op, const DefinedTypeValue& type);
    bool SetLoadDestination(std::int32_t op, const BDC_ERID& id);
    bool SetResidueManagement(std::int32_t op, const BDC_ERID& id);
    bool SetTurnOut(std::int32_t op, float turnOut);
    bool SetHarvestControllerType(std::int32_t op, std::int32_t type);
    bool SetModuleId(std::int32_t op, const std::string& id);
    bool SetTillageType(std::int32_t op, const BDC_ERID& id);
    bool SetOtherName(std::int32_t op, const BDC_ERID& id);
    bool SetRxId(std::int32_t op, const BDC_ERID& id);
    bool SetRxMultiplier(std::int32_t op, double multiplier);
    bool SetRxOverrideFlag(std::int32_t op, bool flag);
    bool SetRxOverrideRate(std::int32_t op, const VariableNumber& rate);
    bool SetRxLookAheadTime(std::int32_t op, float seconds);
    bool SetControllerParameters(std::int32_t op, const FDSRControllerParameters& parameters);
    bool ResetControllerParameters(std::int32_t op);
    bool SetOperationRate(std::int32_t op, std::int32_t config, const VariableNumber& rate);
    bool SetTargetDepth(std::int32_t op, std::int32_t config, const VariableNumber& depth);
    bool SetTargetDefinedValue(std::int32_t op, const DefinedTypeValue& value);
    // 0 single, 1 dual.
    bool SetOperationConfiguration(std::int32_t op, std::int32_t configuration);
    bool AddOperation(std::int32_t op, std::uint32_t position);
    bool RemoveOperation(std::int32_t op);
    // Switching between the two harvest controller types 2 and 11 first
    // resets the crop and load data the other controller left.
    bool SetHarvestControllerTypeAndReset(std::int32_t op, std::int32_t type);

    // --- meters and equipment ---
    FDSRMeter* AddVirtualMeter(std::uint32_t equipmentId, std::uint32_t meterType, std::int32_t category);
    bool EnsureOperationMeters(std::int32_t op, std::int32_t config);
    bool RemoveOperationMeters(std::int32_t op, std::int32_t config);
    bool DestroyVirtualMeter(std::uint32_t meterId);
    bool ReplaceRateMeter(std::int32_t op, std::int32_t config, std::uint32_t meterId);
    bool AssignVirtualSections(std::int32_t op);
    bool RebuildOperationMeters(std::int32_t op);
    bool RebuildEquipment();

    // --- run-time values ---
    // Kinds 0, 1 and 2 write the target element of the operation's meter of
    // that type, 3 to 6 its measured, metered, control or presentation one.
    bool SetElementValue(std::int32_t op, std::int32_t config, std::uint32_t kind, const IRepresentationValue& value);
    bool SetMeasurementValue(const IRepresentationValue& value, std::int32_t measurementCode);

private:
    template <typename T>
    bool Assign(T* stored, const T& value, std::uint32_t code);
    bool AssignNumber(VariableNumber* stored, const VariableNumber& value, std::uint32_t code);
    std::int32_t CurrentConfig(std::int32_t op) const;
    FDSREquipmentSettings* VirtualSettings() const;
    FDSRLogProductMix* CurrentMix(std::int32_t op) const;
    FDSRLogProductUse* ProductUse(std::int32_t op, std::int32_t config) const;
    bool RemoveMeterEntry(FDSRLogOperation& operation, std::uint32_t meterType);
    void CoverSection(FDSRMeter& meter, FDSRSection& section, bool listMeter);
    void UncoverSection(FDSRMeter& meter, FDSRSection& section);
    void MirrorSection(const FDSRSection& section);
};
