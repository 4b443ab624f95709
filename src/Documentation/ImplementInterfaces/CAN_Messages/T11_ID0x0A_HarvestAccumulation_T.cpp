#include "CAN_Messages/T11_ID0x0A_HarvestAccumulation_T.hpp"

#include "OSWrapper/Assert.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\T11_ID0x0A_HarvestAccumulation_T";

bool KnownVersion(std::uint8_t version)
{
    return version == T11_ID0x0A_HarvestAccumulation_T::VERSION_1 ||
           version == T11_ID0x0A_HarvestAccumulation_T::VERSION_131;
}
} // namespace

T11_ID0x0A_HarvestAccumulation_T::T11_ID0x0A_HarvestAccumulation_T(std::uint8_t destination, std::uint8_t version)
{
    if (!KnownVersion(version)) {
        AssertionFailed("false", kSource, __LINE__);
        return;
    }
    Sequence.Build(destination, CAN_60_ID, FrameCountOf(version), CAN60_TYPE11_HARVEST_MONITOR_ACCUMULATION,
                   version);
}

T11_ID0x0A_HarvestAccumulation_T::T11_ID0x0A_HarvestAccumulation_T(const Type11Sequence_T& sequence)
    : T11_HarvestStructure_T(sequence, CAN60_TYPE11_HARVEST_MONITOR_ACCUMULATION,
                             "CAN60_TYPE11_HARVEST_MONITOR_ACCUMULATION == sequence->GetStructId()", kSource,
                             __LINE__)
{
}

std::uint32_t T11_ID0x0A_HarvestAccumulation_T::CheckedDataByte(std::uint32_t code, std::uint32_t accumulator) const
{
    if (accumulator < 1 || accumulator > 4)
        AssertionFailed("0", kSource, __LINE__);
    if (Position(code, VERSION_131) < 0)
        AssertionFailed("0", kSource, __LINE__);
    if (Position(code, GetVersion()) < 0)
        AssertionFailed("-1 != retVal", kSource, __LINE__);
    return DataByteOf(code, accumulator, GetVersion());
}

std::uint32_t T11_ID0x0A_HarvestAccumulation_T::GetAccumulatedValue(std::uint32_t code,
                                                                    std::uint32_t accumulator) const
{
    const std::uint32_t k = CheckedDataByte(code, accumulator);
    return k == NOWHERE ? 0 : Sequence.GetDataU32(k);
}

void T11_ID0x0A_HarvestAccumulation_T::SetAccumulatedValue(std::uint32_t code, std::uint32_t accumulator,
                                                           std::uint32_t value)
{
    const std::uint32_t k = CheckedDataByte(code, accumulator);
    if (k != NOWHERE)
        Sequence.SetDataU32(k, value);
}
