#pragma once

#include "CAN_Messages/T11_Structure_T.hpp"

#include <cstdint>

// The boom section command sent to a sprayer (structure 3, version 1): data
// bytes 2-3 the section count S (high byte first), then one data frame per
// section whose first byte is 1 when the section is commanded on. S + 3
// frames, so at most 32 sections fit a sequence; a larger command is refused
// (the structure stays invalid and is not sent).
class T11_ID0x03_Sprayer_BSC_T : public T11_Structure_T {
public:
    static constexpr std::uint8_t MAX_SECTIONS = Type11Sequence_T::MAX_FRAMES - 3;

    T11_ID0x03_Sprayer_BSC_T(std::uint8_t destination, std::uint32_t sectionCount);

    // states[s - 1] is section s; only exactly 1 counts as on. False when
    // count is not the count the structure was built for.
    bool SetSections(const std::uint8_t* states, std::uint32_t count);
    std::uint16_t GetSectionCount() const;
    std::uint8_t GetSectionState(std::uint32_t section) const { return Sequence.GetDataByte(4 * section); }
    std::uint32_t GetRequiredLength() const override { return 4u * (m_sectionCount + 1u); }

private:
    std::uint32_t m_sectionCount;
};
