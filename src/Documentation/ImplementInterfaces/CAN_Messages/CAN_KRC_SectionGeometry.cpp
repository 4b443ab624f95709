#include "CAN_Messages/CAN_KRC_SectionGeometry.hpp"

#include <algorithm>

std::uint32_t CAN_KRC_SectionGeometry::GetPresentSectionCount() const
{
    const std::uint32_t length = Sequence.GetDataLength();
    // A section counts once its width is there.
    const std::uint32_t held = length >= 6 ? (length - 6) / BYTES_PER_SECTION + 1 : 0;
    return std::min<std::uint32_t>(GetSectionCount(), held);
}
