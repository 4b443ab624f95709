#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/HistoryText.hpp"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// A frame as the implement interfaces task records it: proprietary A from
// source to the display, with the given data bytes (more than 8 are counted
// in the length and cut, as an over-long record would be).
inline ImplementCANMessage Record(std::uint8_t source, std::initializer_list<std::uint8_t> bytes,
                                  std::uint8_t pf = 0xEF, std::uint8_t ps = CAN_ADDRESS_DISPLAY)
{
    ImplementCANMessage record{};
    record.Header.MessageType = MT_IMPLEMENT_CAN_MESSAGE;
    record.Header.MessageLength = sizeof(record);
    record.Priority = 6;
    record.PDUFormat = pf;
    record.PDUSpecific = ps;
    record.SourceAddress = source;
    record.PGN = static_cast<std::uint32_t>(pf) << 8;
    record.DataLength = static_cast<std::uint8_t>(bytes.size());
    std::size_t i = 0;
    for (std::uint8_t b : bytes) {
        if (i < sizeof(record.Data))
            record.Data[i] = b;
        ++i;
    }
    return record;
}

inline CAN_MessageBase Frame(std::uint8_t source, std::initializer_list<std::uint8_t> bytes)
{
    return CAN_MessageBase(Record(source, bytes));
}

inline std::vector<std::uint8_t> Bytes(const CAN_MessageBase& message)
{
    return {message.Payload.begin(), message.Payload.begin() + message.GetLength()};
}

inline std::string SevereText()
{
    return testsupport::HistoryText(DebugHistorySevereLog());
}
