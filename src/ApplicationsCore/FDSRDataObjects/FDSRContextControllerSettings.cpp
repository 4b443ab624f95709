#include "FDSRDataObjects/FDSRContextControllerSettings.hpp"

#include "FDSRDataObjects/FDSRContextFields.hpp"
#include "FDSRDataObjects/FDSRControllerParameters.hpp"

using namespace FDSRContextFields;

static_assert(FDSRContextControllerSettings::RESERVED_SIZE == 6 * 4 + NUMBER_MAX_SIZE);

void FDSRContextControllerSettings::SetFrom(const FDSRControllerParameters& parameters)
{
    m_controllerType = parameters.ControllerType;
    m_modelType = parameters.ControllerModelType;
    m_comPort = parameters.ComPort;
    m_channel = parameters.Channel;
    m_midpoint = parameters.Midpoint;
    m_stepSize = parameters.StepSize;
    m_materialType = parameters.MaterialType;
}

void FDSRContextControllerSettings::CopyTo(FDSRControllerParameters& parameters) const
{
    parameters.ControllerType = m_controllerType;
    parameters.ControllerModelType = m_modelType;
    parameters.ComPort = m_comPort;
    parameters.Channel = m_channel;
    parameters.Midpoint = m_midpoint;
    parameters.StepSize = m_stepSize;
    parameters.MaterialType = m_materialType;
}

bool FDSRContextControllerSettings::GetMidpoint(VariableNumber* midpoint) const
{
    return CopyNumber(m_midpoint, midpoint, false);
}

bool FDSRContextControllerSettings::SetMidpoint(const VariableNumber& midpoint)
{
    return StoreValidNumber(m_midpoint, midpoint);
}

void FDSRContextControllerSettings::Serialize(Writer& out) const
{
    out.Word(m_controllerType);
    out.Word(m_modelType);
    out.Word(m_comPort);
    out.Word(m_channel);
    out.Word(m_stepSize);
    out.Word(m_materialType);
    out.Number(m_midpoint);
}

void FDSRContextControllerSettings::Deserialize(Reader& in)
{
    in.Word(m_controllerType);
    in.Word(m_modelType);
    in.Word(m_comPort);
    in.Word(m_channel);
    in.Word(m_stepSize);
    in.Word(m_materialType);
    in.Number(m_midpoint);
}
