/*
 * Keeps the bytes of one serial message in a fixed array with a count; the constructor and Append
 * both stop at the array's size.
 */
#include "RS232_Implements/RS232_MessageBase.hpp"

#include "DebugHistory/DebugHistory.hpp"

#include <algorithm>

RS232_MessageBase::RS232_MessageBase(const RS232DataMessage& message)
    : Port(message.PortNumber), Length(static_cast<std::uint16_t>(
                                    std::min<std::uint32_t>(message.ByteCount, MAX_SIZE_OF_RS232PORT_BUFFER)))
{
    std::copy_n(message.Data, Length, Data.begin());
}

// A stored byte can also be 0xFF, so the result alone does not tell a caller that the index was
// out of range.
std::uint8_t RS232_MessageBase::GetByte(std::uint32_t index) const
{
    if (index < Length)
        return Data[index];
    DebugHistoryLog(
        DebugHistorySevereLog(),
        "RS232_MessageBase attempt to access byte index (%u) which exceeds the message length (%u)\n", index,
        static_cast<std::uint32_t>(Length));
    return 0xFF;
}

bool RS232_MessageBase::Append(std::uint8_t byte)
{
    if (Length >= MAX_SIZE_OF_RS232PORT_BUFFER)
        return false;
    Data[Length++] = byte;
    return true;
}

// Leaves Port as it was.
void RS232_MessageBase::Clear()
{
    Data.fill(0);
    Length = 0;
}
