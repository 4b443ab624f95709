#pragma once

#include "BDC/BDC_FunctionDefinition.hpp"

// One step of a sequence: a function and the distance or time after which it
// is played.
class BDC_SequenceFunction : public BDC_FunctionDefinition {
public:
    BDC_SequenceFunction() = default;

    // 4 unless the step is distance-activated with a valid activation.
    OperationResult GetActivationDistance(VariableNumber& distance) const;
    OperationResult SetActivationDistance(const VariableNumber& distance);
    // 4 unless the step is time-activated with a valid activation.
    OperationResult GetActivationTime(VariableNumber& time) const;
    OperationResult SetActivationTime(const VariableNumber& time);
    bool IsDistanceActivated() const { return m_distanceActivated; }
    bool IsTimeActivated() const { return !m_distanceActivated; }

protected:
    // The activation, when it is valid.
    void WriteMoreElements(QBXMLWRTRElement* element, bool prefix) const override;

private:
    VariableNumber m_activation;
    bool m_distanceActivated = true;
};
