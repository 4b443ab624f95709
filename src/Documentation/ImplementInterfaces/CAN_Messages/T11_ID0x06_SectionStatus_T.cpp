#include "CAN_Messages/T11_ID0x06_SectionStatus_T.hpp"

#include "OSWrapper/Assert.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\T11_ID0x06_SectionStatus_T";
} // namespace

T11_ID0x06_SectionStatus_T::T11_ID0x06_SectionStatus_T(const Type11Sequence_T& sequence)
    : T11_Structure_T(sequence)
{
    if (sequence.GetStructId() != CAN60_TYPE11_SECTION_STATUS)
        AssertionFailed("CAN60_TYPE11_SECTION_STATUS == sequence->GetStructId()", kSource, __LINE__);
}

std::uint8_t T11_ID0x06_SectionStatus_T::GetSectionStatus(std::uint32_t section) const
{
    if (section == 0 || section > GetSectionCount() || DataByteOfSection(section) >= Sequence.GetDataLength())
        return STATUS_NONE;
    return (Sequence.GetDataByte(DataByteOfSection(section)) >> BitOfSection(section)) & 0x03;
}
