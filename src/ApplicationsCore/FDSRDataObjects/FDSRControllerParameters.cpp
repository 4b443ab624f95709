#include "FDSRDataObjects/FDSRControllerParameters.hpp"

FDSRControllerParameters::FDSRControllerParameters(std::uint32_t controllerType, std::uint32_t controllerModelType,
                                                   std::uint32_t comPort, std::uint32_t operationType,
                                                   const VariableNumber& implementWidth, std::uint32_t stepSize,
                                                   std::uint32_t channel, const VariableNumber& midpoint,
                                                   std::uint32_t materialType)
    : ControllerType(controllerType),
      ControllerModelType(controllerModelType),
      ComPort(comPort),
      OperationType(operationType),
      ImplementWidth(implementWidth),
      StepSize(stepSize),
      Channel(channel),
      Midpoint(midpoint),
      MaterialType(materialType)
{
}
