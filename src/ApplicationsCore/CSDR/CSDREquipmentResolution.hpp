#pragma once

#include "BDC/BDC_ERID.hpp"
#include "CSDR/ImplementOffsetSettings.hpp"
#include "CSDR/ImplementReceiverPointSettings.hpp"
#include "CSDR/ImplementWidthSettings.hpp"
#include "CSDR/MachineOffsetSettings.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"

#include <cstdint>

class CSDRBusinessLogic;
class CSDRDataStorage;
class CSDRTaskHooks;
class CSDR_BDCInterface;
class ModelOffsetTable;

// Keeps machine and implements agreeing with the setup data. The machine and
// each implement are chosen in three levels (type, model, entity); when one
// level changes, the lower ones are checked against it, settings are taken
// from the setup data where it has them and written into it where it has
// none, zero offsets get a canonical side, and the rules that tie offsets to
// the connection type, the non-steering axle and the implement types are
// applied. Runs on the current setup data task's thread.
class CSDREquipmentResolution {
public:
    CSDREquipmentResolution(CSDRDataStorage& storage, CSDRBusinessLogic& logic, CSDR_BDCInterface& setupData,
                            const ModelOffsetTable& modelOffsets, CSDRTaskHooks& task);

    void MachineChanged(bool typeChanged);
    void MachineTypeChanged(bool resetOffsets);
    // n is 1 to 3.
    void ImplementChanged(std::uint32_t n, bool typeChanged);
    void RefreshFromSetupData();
    // owner 4 publishes; owner 8 leaves the publish to its caller.
    void UpdateImplementWidths(bool useRowsChanged, std::uint32_t owner);

    void NormaliseMachineOffsetDirections(MachineOffsetSettings& record) const;
    void NormaliseImplementOffsetDirections(ImplementOffsetSettings& record) const;
    void NormaliseReceiverPointDirections(ImplementReceiverPointSettings& record) const;
    // The published form: a distance of exactly 0 on the zero member.
    static void SetZeroOffsetDirections(MachineOffsetSettings& machine, ImplementOffsetSettings& implement,
                                        ImplementReceiverPointSettings& receiver);
    void ReadImplementSettingsOrStorage(const BDC_ERID& implement, ImplementOffsetSettings& offsets,
                                        ImplementReceiverPointSettings& receiver, bool& offsetsMissing,
                                        bool& receiverMissing) const;

    static bool IsImplementClassA(std::uint32_t implementType);
    static bool IsRowImplementType(std::uint32_t implementType);

    // Write-back of the first implement's and the machine's settings.
    void StoreImplementSettingsToBDC();
    void StoreMachineSettingsToBDC();
    void ApplyNonSteeringAxleDirection();
    void ApplyConnectionType();
    void ApplyImplementTypeChange(std::uint32_t n);

private:
    BDC_ERID Id(std::uint32_t target) const;
    std::uint32_t Value(std::uint32_t target) const;
    DefinedTypeValue Defined(std::uint32_t target) const;
    bool Store(std::uint32_t target, const BDC_ERID& value, std::uint32_t owner);
    bool Store(std::uint32_t target, std::uint32_t value, std::uint32_t owner);
    void LockTargets(std::initializer_list<std::uint32_t> targets, std::uint32_t lockOwner);
    void UnlockTargets(std::initializer_list<std::uint32_t> targets, std::uint32_t lockOwner);
    // Connection type, axle and the normalised offsets of a machine or model.
    void StoreMachineSettings(MachineOffsetSettings& record, const DefinedTypeValue& hitchType,
                              const DefinedTypeValue& axleLocation);
    // The controller model's offsets from the model file into record.
    bool LoadControllerModelOffsets(MachineOffsetSettings& record) const;
    void ApplyFirstImplementSettings(const BDC_ERID& model, const BDC_ERID& implement);
    void LockFirstImplementSettings();
    void UnlockFirstImplementSettings();
    void ClearImplementType(std::uint32_t n);

    CSDRDataStorage& m_storage;
    CSDRBusinessLogic& m_logic;
    CSDR_BDCInterface& m_setupData;
    const ModelOffsetTable& m_modelOffsets;
    CSDRTaskHooks& m_task;
};
