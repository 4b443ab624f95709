#pragma once

#include <cstdint>

class CSDRBusinessLogic;
class CSDRContextData;
class CSDRDataStorage;
class CSDR_BDCInterface;

// Moves the selections between the current setup storage and the record kept
// across power cycles: into the record before it is saved, back from it when
// the setup data arrive after a start, after checking what was saved against
// those setup data. Runs on the current setup data task's thread.
class CSDRContextTransfer {
public:
    CSDRContextTransfer(CSDRDataStorage& storage, CSDRBusinessLogic& logic, CSDR_BDCInterface& setupData,
                        CSDRContextData& record);

    // Every field to its default (the widths and the machine's connection
    // direction follow the unit system and the stored machine type value)
    // and the record marked as holding defaults.
    void ResetContextToDefaults();
    void SaveCurrentSetupToContext();
    // Clears what the setup data no longer have, or what no longer fits its
    // parent or type.
    void ValidateContextAgainstSetupData();
    // owner 3 for a record from the file, 2 for defaults (which then do not
    // take what the operator set since).
    void RestoreCurrentSetupFromContext(std::uint32_t owner);

private:
    void SaveResourcesToContext();
    void SaveConditionsToContext();
    void SaveEquipmentToContext();
    void RestoreResourcesFromContext(std::uint32_t owner);
    void RestoreConditionsFromContext(std::uint32_t owner);
    void RestoreEquipmentFromContext(std::uint32_t owner);
    void ValidateFields();
    void ValidateMachine();
    void ValidateImplements();

    CSDRDataStorage& m_storage;
    CSDRBusinessLogic& m_logic;
    CSDR_BDCInterface& m_setupData;
    CSDRContextData& m_record;
};
