#include "CAN_Messages/T11_ID0x01_SprayerStructuredData_T.hpp"

#include "OSWrapper/Assert.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\T11_ID0x01_SprayerStructuredData_T";
} // namespace

T11_ID0x01_SprayerStructuredData_T::T11_ID0x01_SprayerStructuredData_T(const Type11Sequence_T& sequence)
    : T11_Structure_T(sequence)
{
    if (sequence.GetStructId() != CAN60_TYPE11_SPRAYER_TOTALS)
        AssertionFailed("CAN60_TYPE11_SPRAYER_TOTALS == sequence->GetStructId()", kSource, __LINE__);
}

std::uint16_t T11_ID0x01_SprayerStructuredData_T::GetConfigurationWord(std::uint16_t record) const
{
    return record < GetRecordCount() ? Sequence.GetDataU16(RecordOffset(record)) : 0;
}

std::uint16_t T11_ID0x01_SprayerStructuredData_T::GetStateWord(std::uint16_t record) const
{
    return record < GetRecordCount() ? Sequence.GetDataU16(RecordOffset(record) + 8) : 0;
}
