#pragma once

#include <cstdint>

#include "BDC/BDC_DefinitionValues.hpp"

// What automated turns need of a machine.
class BDC_MachineAutomationSettings {
public:
    OperationResult GetTurnRadius(VariableNumber& radius) const { return BDC_GetValue(m_turnRadius, radius); }
    OperationResult SetTurnRadius(const VariableNumber& radius) { return BDC_SetValue(m_turnRadius, radius); }
    std::uint8_t GetTurnSensitivity() const { return m_turnSensitivity; }
    void SetTurnSensitivity(std::uint8_t sensitivity) { m_turnSensitivity = sensitivity; }
    // Turn radius 0 "ft" (representation 160), sensitivity 0.
    OperationResult Reset();

    // Attributes and content of "MachineAutomationSettings".
    void WriteXML(QBXMLWRTRElement* element, bool prefix) const;

private:
    VariableNumber m_turnRadius;
    std::uint8_t m_turnSensitivity = 0;
};
