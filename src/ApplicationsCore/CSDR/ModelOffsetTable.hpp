#pragma once

#include "CSDR/MachineOffsetSettings.hpp"

#include <cstdint>
#include <map>
#include <string>

// Machines whose rate controller model is known by a code of the
// documentation configuration take their inline offsets from the shipped
// "CSDRModelOffsets.sdm" (folder "KX3Applications"), one section per model.
class ModelOffsetTable {
public:
    // The eleven controller models and their sections.
    void InitModelOffsetTable();
    bool HasModelOffsetSettings(std::uint32_t controllerModel) const;
    // Reads the code's section into the two inline offsets of record and
    // their directions; SC_SUCCESS or SC_FAIL (logged, but not for a
    // missing file or a code without a section). Values set before a
    // failure stay set. appsDataState is the task's; with no apps data
    // loaded the file is not opened.
    std::uint32_t LoadSettingsForMachineModel(std::uint32_t controllerModel, MachineOffsetSettings& record,
                                              std::int32_t appsDataState) const;

private:
    std::map<std::uint32_t, std::string> m_sections;
};
