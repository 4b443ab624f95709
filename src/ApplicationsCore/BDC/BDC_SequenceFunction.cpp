/*
 * Keeps one activation value and a flag that says whether it is a distance or a time. Setting
 * either kind replaces the other, and a getter of the kind not set answers 4.
 */
#include "BDC/BDC_SequenceFunction.hpp"

#include "BDC/BDC_XMLWriterUtility.hpp"

OperationResult BDC_SequenceFunction::GetActivationDistance(VariableNumber& distance) const
{
    if (!m_distanceActivated || !m_activation.IsValid())
        return BDC_NO_DATA_FOUND;
    distance = m_activation;
    return BDC_SUCCESS;
}

OperationResult BDC_SequenceFunction::SetActivationDistance(const VariableNumber& distance)
{
    // Checked before anything is stored, so a refused value leaves the earlier activation and its
    // kind as they were.
    if (!distance.IsValid())
        return BDC_INVALID_ARGS;
    m_activation = distance;
    m_distanceActivated = true;
    return BDC_SUCCESS;
}

OperationResult BDC_SequenceFunction::GetActivationTime(VariableNumber& time) const
{
    if (m_distanceActivated || !m_activation.IsValid())
        return BDC_NO_DATA_FOUND;
    time = m_activation;
    return BDC_SUCCESS;
}

OperationResult BDC_SequenceFunction::SetActivationTime(const VariableNumber& time)
{
    if (!time.IsValid())
        return BDC_INVALID_ARGS;
    m_activation = time;
    m_distanceActivated = false;
    return BDC_SUCCESS;
}

void BDC_SequenceFunction::WriteMoreElements(QBXMLWRTRElement* element, bool prefix) const
{
    // The element name is the only thing in the output that tells a distance from a time.
    WriteVariableNumberElement(element, m_distanceActivated ? "vrFunctionActivationDistance" : "vrFunctionActivationTime",
                               m_activation, prefix);
}
