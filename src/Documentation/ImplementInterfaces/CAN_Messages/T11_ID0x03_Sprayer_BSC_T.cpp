#include "CAN_Messages/T11_ID0x03_Sprayer_BSC_T.hpp"

namespace {
constexpr std::uint8_t kVersion = 1;
} // namespace

T11_ID0x03_Sprayer_BSC_T::T11_ID0x03_Sprayer_BSC_T(std::uint8_t destination, std::uint32_t sectionCount)
    : m_sectionCount(sectionCount)
{
    if (sectionCount <= MAX_SECTIONS)
        Sequence.Build(destination, CAN_60_ID, static_cast<std::uint8_t>(sectionCount + 3),
                       CAN60_TYPE11_SECTION_COMMAND, kVersion);
}

bool T11_ID0x03_Sprayer_BSC_T::SetSections(const std::uint8_t* states, std::uint32_t count)
{
    if (!IsValid() || count != m_sectionCount || (states == nullptr && count != 0))
        return false;
    Sequence.SetDataByte(2, static_cast<std::uint8_t>(count >> 8));
    Sequence.SetDataByte(3, static_cast<std::uint8_t>(count));
    for (std::uint32_t s = 1; s <= count; ++s) {
        Sequence.SetDataByte(4 * s, states[s - 1] == 1 ? 1 : 0);
        for (std::uint32_t b = 1; b < 4; ++b)
            Sequence.SetDataByte(4 * s + b, 0);
    }
    return true;
}

std::uint16_t T11_ID0x03_Sprayer_BSC_T::GetSectionCount() const
{
    return static_cast<std::uint16_t>((Sequence.GetDataByte(2) << 8) | Sequence.GetDataByte(3));
}
