/*
 * Packs one rate into the fixed 80-byte message and unpacks it again, so that sender and receiver
 * share one layout.
 */
#include "MapBasedControl/MBCExternalRate.hpp"

#include "IPC/IPCMessage.hpp"
#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"

#include <cstring>

bool MBCWriteExternalRateMessage(std::uint8_t (&message)[MBC_EXTERNAL_RATE_MESSAGE_SIZE], const VariableNumber& rate)
{
    std::memset(message, 0, sizeof(message));
    IPCMessageHeader header{};
    header.MessageType = MT_GREENSEEKER_RX_RATE;
    header.MessageLength = MBC_EXTERNAL_RATE_MESSAGE_SIZE;
    std::memcpy(message, &header, sizeof(header));
    // The stream gets only the 80 - 24 = 56 bytes behind the offset, so a longer serialized rate
    // cannot run past the message.
    IPCSerialize out(message + MBC_EXTERNAL_RATE_OFFSET, sizeof(message) - MBC_EXTERNAL_RATE_OFFSET);
    return VariableNumberIPCHelper::SerializeById(&out, rate) == SC_SUCCESS;
}

bool MBCReadExternalRate(const std::uint8_t* message, std::size_t length, VariableNumber& rate)
{
    if (message == nullptr || length < MBC_EXTERNAL_RATE_MESSAGE_SIZE)
        return false;
    std::uint8_t body[MBC_EXTERNAL_RATE_MESSAGE_SIZE - MBC_EXTERNAL_RATE_OFFSET];
    std::memcpy(body, message + MBC_EXTERNAL_RATE_OFFSET, sizeof(body));
    IPCSerialize in(body, sizeof(body));
    VariableNumber read;
    if (VariableNumberIPCHelper::DeserializeStoredById(&in, &read) != SC_SUCCESS)
        return false;
    // Assigned only after the whole number was read, so a failed read leaves the caller's rate as
    // it was.
    rate = read;
    return true;
}
