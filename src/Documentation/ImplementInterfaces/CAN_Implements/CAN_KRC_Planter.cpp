#include "CAN_Implements/CAN_KRC_Planter.hpp"

#include <cstring>

bool CAN_KRC_Planter::SectionCommandBuffer::Append(std::uint8_t state)
{
    if (Count >= MAX_BUFFERED_STATES)
        return false;
    States[Count++] = state;
    return true;
}

std::array<std::uint8_t, 76> CAN_KRC_Planter::SectionCommandBuffer::AsRecord() const
{
    std::array<std::uint8_t, 76> record{};
    std::memcpy(record.data(), &ControlElementId, 4);
    std::memcpy(record.data() + 4, &MeterId, 4);
    record[8] = Count;
    record[9] = Active;
    std::memcpy(record.data() + 10, States.data(), Count);
    return record;
}
