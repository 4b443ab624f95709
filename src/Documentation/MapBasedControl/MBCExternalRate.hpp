#pragma once

#include "IPC/IPCIds.hpp"

#include <cstddef>
#include <cstdint>

class VariableNumber;

// The crop sensor's commanded rate, which map-based control takes as an
// external prescription: simple data of "FdImplementInterfacesQ", 80 bytes,
// the rate from byte 24 in the portable (id) form of a VariableNumber, so
// the message holds no addresses.
constexpr IPCId_T MT_GREENSEEKER_RX_RATE = 0x02020036;
constexpr std::uint32_t MBC_EXTERNAL_RATE_MESSAGE_SIZE = 80;
constexpr std::size_t MBC_EXTERNAL_RATE_OFFSET = 24;

// The whole message but for the sender and time stamp, which the publication
// stamps; false when the rate does not fit.
bool MBCWriteExternalRateMessage(std::uint8_t (&message)[MBC_EXTERNAL_RATE_MESSAGE_SIZE], const VariableNumber& rate);
// False for a message too short or whose rate does not read back.
bool MBCReadExternalRate(const std::uint8_t* message, std::size_t length, VariableNumber& rate);
