#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "BDC/BDC_ERID.hpp"
#include "CSDR/Implement.hpp"
#include "CSDR/MachineOffsetSettings.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"

constexpr std::uint32_t CSDR_IMPLEMENT_COUNT = 3;

// The machine and its up to three implements. The implements live as long
// as the equipment and are reached by number, 1 to 3.
class Equipment {
public:
    Equipment();
    virtual ~Equipment();
    Equipment(const Equipment& other);
    Equipment& operator=(const Equipment& other);

    // Null for a number other than 1, 2 or 3.
    Implement* GetImplement(std::uint32_t number);
    const Implement* GetImplement(std::uint32_t number) const;

    BDC_ERID GetMachineTypeERID() const { return m_machineTypeERID; }
    std::uint32_t GetMachineTypeRefID() const { return m_machineTypeValue; }
    BDC_ERID GetMachineModelERID() const { return m_machineModelERID; }
    BDC_ERID GetMachineNameERID() const { return m_machineERID; }
    DefinedTypeValue GetConnectionType() const { return m_connectionType; }
    DefinedTypeValue GetNonSteeringAxleLocation() const { return m_nonSteeringAxle; }
    std::uint32_t GetIsHarvestingMachine() const { return m_isHarvestingMachine; }
    MachineOffsetSettings GetMachineOffsetSettings() const { return m_machineOffsets; }

    void SetMachineTypeERID(BDC_ERID erid) { m_machineTypeERID = erid; }
    void SetMachineTypeRefID(std::uint32_t value) { m_machineTypeValue = value; }
    void SetMachineModelERID(BDC_ERID erid) { m_machineModelERID = erid; }
    void SetMachineNameERID(BDC_ERID erid) { m_machineERID = erid; }
    void SetConnectionType(DefinedTypeValue value) { m_connectionType = value; }
    void SetNonSteeringAxleLocation(DefinedTypeValue value) { m_nonSteeringAxle = value; }
    void SetIsHarvestingMachine(std::uint32_t value) { m_isHarvestingMachine = value; }
    void SetMachineOffsetSettings(MachineOffsetSettings value) { m_machineOffsets = value; }

private:
    BDC_ERID m_machineTypeERID;
    std::uint32_t m_machineTypeValue = 0;
    BDC_ERID m_machineModelERID;
    BDC_ERID m_machineERID;
    DefinedTypeValue m_connectionType;
    DefinedTypeValue m_nonSteeringAxle;
    std::uint32_t m_isHarvestingMachine = 0;
    MachineOffsetSettings m_machineOffsets;
    std::array<std::unique_ptr<Implement>, CSDR_IMPLEMENT_COUNT> m_implements;
};
