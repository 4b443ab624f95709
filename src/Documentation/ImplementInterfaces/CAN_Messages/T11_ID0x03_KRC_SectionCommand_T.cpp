#include "CAN_Messages/T11_ID0x03_KRC_SectionCommand_T.hpp"

namespace {
constexpr std::uint8_t kVersion = 2;
} // namespace

T11_ID0x03_KRC_SectionCommand_T::T11_ID0x03_KRC_SectionCommand_T(std::uint8_t destination,
                                                                 std::uint8_t meterNumber,
                                                                 const std::uint8_t* states,
                                                                 std::uint8_t count)
{
    Sequence.Build(destination, CAN_60_ID, FRAME_COUNT, CAN60_TYPE11_SECTION_COMMAND, kVersion);
    std::uint16_t mask = 0;
    for (std::uint32_t i = 0; states != nullptr && i < count && i < MASK_SECTIONS; ++i) {
        if (states[i] == 1)
            mask = static_cast<std::uint16_t>(mask | (1u << i));
    }
    Sequence.SetDataByte(2, meterNumber);
    Sequence.SetDataByte(3, count);
    Sequence.SetDataU16(4, mask);
    Sequence.SetDataByte(6, 0);
    Sequence.SetDataByte(7, 0);
}
