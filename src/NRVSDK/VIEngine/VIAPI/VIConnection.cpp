/*
 * Copies a decoded NAME into the connection through its setters and relays address, channel and
 * node between the application and the attached context.
 */
#include "VIAPI/VIConnection.hpp"

void VIConnection::SetName(const ISONameFields& fields)
{
    SetArbitraryAddressCapable(fields.selfConfigurable);
    SetIndustryGroup(fields.industryGroup);
    SetVehicleSystemInstance(fields.vehicleSystemInstance);
    SetVehicleSystem(fields.vehicleSystem);
    SetFunction(fields.function);
    SetFunctionInstance(fields.functionInstance);
    SetECUInstance(fields.ecuInstance);
    SetManufacturerCode(fields.manufacturerCode);
    SetIdentityNumber(fields.identityNumber);
}

// Without a context the address is dropped, not kept for later, so SetContext has to come first.
void VIConnection::SetPreferredAddress(std::uint8_t address)
{
    if (m_context != nullptr)
        m_context->ownAddress = address;
}

void VIConnection::SetCANChannel(std::uint8_t channel)
{
    if (m_context != nullptr)
        m_context->canChannel = channel;
}

std::uint8_t VIConnection::GetPreferredAddress() const
{
    return m_context != nullptr ? m_context->ownAddress.load() : VIAPI_NO_ADDRESS;
}

// Without a context the answer is 0, not the 255 a fresh context starts with.
std::uint8_t VIConnection::GetCANChannel() const { return m_context != nullptr ? m_context->canChannel : 0; }

std::uint32_t VIConnection::GetNodeHandle() const
{
    return m_context != nullptr ? m_context->node.load() : VIAPI_NO_NODE;
}
