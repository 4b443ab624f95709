#include "CAN_Messages/T11_ID0x01_SectionConfig_T.hpp"

#include "OSWrapper/Assert.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\T11_ID0x01_SectionConfig_T";
} // namespace

T11_ID0x01_SectionConfig_T::T11_ID0x01_SectionConfig_T(const Type11Sequence_T& sequence)
    : T11_Structure_T(sequence)
{
    if (sequence.GetStructId() != CAN61_TYPE11_SECTION_CONFIG)
        AssertionFailed("CAN61_TYPE11_SECTION_CONFIG == sequence->GetStructId()", kSource, __LINE__);
}

std::uint16_t T11_ID0x01_SectionConfig_T::GetSectionValue(std::uint32_t section, std::uint32_t value) const
{
    if (section >= GetSectionCount() || value >= VALUES_PER_SECTION)
        return 0;
    return Sequence.GetDataU16(8 * section + 4 + 2 * value);
}
