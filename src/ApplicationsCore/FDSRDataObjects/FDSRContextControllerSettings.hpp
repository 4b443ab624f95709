#pragma once

#include <cstdint>

#include "RepresentationSystem/VariableNumber.hpp"

#include "FDSRDataObjects/FDSRContextFields.hpp"

struct FDSRControllerParameters;

// The rate controller of an operation as a documentation context remembers
// it. The operation type and the implement width are not kept: applying takes
// them from the context's entry and the task's current width.
class FDSRContextControllerSettings {
public:
    // Largest stored form: six words and a number.
    static constexpr std::uint32_t RESERVED_SIZE = 248;

    FDSRContextControllerSettings() = default;

    void SetFrom(const FDSRControllerParameters& parameters);
    // Fills the kept fields and leaves the operation type and width as they are.
    void CopyTo(FDSRControllerParameters& parameters) const;

    std::uint32_t GetControllerType() const { return m_controllerType; }
    void SetControllerType(std::uint32_t type) { m_controllerType = type; }
    std::uint32_t GetModelType() const { return m_modelType; }
    void SetModelType(std::uint32_t type) { m_modelType = type; }
    std::uint32_t GetComPort() const { return m_comPort; }
    void SetComPort(std::uint32_t port) { m_comPort = port; }
    std::uint32_t GetChannel() const { return m_channel; }
    void SetChannel(std::uint32_t channel) { m_channel = channel; }
    std::uint32_t GetStepSize() const { return m_stepSize; }
    void SetStepSize(std::uint32_t size) { m_stepSize = size; }
    std::uint32_t GetMaterialType() const { return m_materialType; }
    void SetMaterialType(std::uint32_t type) { m_materialType = type; }
    // False without destination.
    bool GetMidpoint(VariableNumber* midpoint) const;
    // Refuses a number that is not valid.
    bool SetMidpoint(const VariableNumber& midpoint);

    void Serialize(FDSRContextFields::Writer& out) const;
    // Unlike the other numbers of a context, the midpoint takes the stored
    // state, valid or not.
    void Deserialize(FDSRContextFields::Reader& in);

private:
    std::uint32_t m_controllerType = 0;
    std::uint32_t m_modelType = 0;
    std::uint32_t m_comPort = 0;
    std::uint32_t m_channel = 0;
    VariableNumber m_midpoint;
    std::uint32_t m_stepSize = 0;
    std::uint32_t m_materialType = 0;
};
