#pragma once

#include <cstdint>

#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// The rate controller chosen for one documented operation.
struct FDSRControllerParameters {
    FDSRControllerParameters() = default;
    FDSRControllerParameters(std::uint32_t controllerType, std::uint32_t controllerModelType, std::uint32_t comPort,
                             std::uint32_t operationType, const VariableNumber& implementWidth, std::uint32_t stepSize,
                             std::uint32_t channel, const VariableNumber& midpoint, std::uint32_t materialType);

    std::uint32_t ControllerType = 0;
    std::uint32_t ControllerModelType = 0;
    std::uint32_t ComPort = 0;
    std::uint32_t OperationType = FDSR_OP_TASK_TYPE_NO_OPERATION;
    VariableNumber ImplementWidth;
    std::uint32_t StepSize = 0;
    std::uint32_t Channel = 0;
    VariableNumber Midpoint;
    // 1 liquid, 2 granular, 3 bulk granular.
    std::uint32_t MaterialType = 0;
};
