#include "CAN_Messages/T11_ID0x08_HarvestMinMax_T.hpp"

#include "OSWrapper/Assert.hpp"

namespace {
constexpr const char* kSource = "Documentation\\ImplementInterfaces\\CAN_Messages\\T11_ID0x08_HarvestMinMax_T";
} // namespace

T11_ID0x08_HarvestMinMax_T::T11_ID0x08_HarvestMinMax_T(std::uint8_t destination)
    : T11_HarvestStructure_T(destination, CAN_60_ID, FRAME_COUNT, CAN60_TYPE11_HARVEST_MONITOR_MIN_MAX, VERSION)
{
}

T11_ID0x08_HarvestMinMax_T::T11_ID0x08_HarvestMinMax_T(const Type11Sequence_T& sequence)
    : T11_HarvestStructure_T(sequence, CAN60_TYPE11_HARVEST_MONITOR_MIN_MAX,
                             "CAN60_TYPE11_HARVEST_MONITOR_MIN_MAX == sequence->GetStructId()", kSource, __LINE__)
{
}

const T11_ID0x08_HarvestMinMax_T::Place* T11_ID0x08_HarvestMinMax_T::Find(std::uint32_t code)
{
    for (const Place& place : PLACES) {
        if (place.code == code)
            return &place;
    }
    AssertionFailed("0", kSource, __LINE__);
    return nullptr;
}

std::uint32_t T11_ID0x08_HarvestMinMax_T::GetMinMaxValue(std::uint32_t code) const
{
    const Place* place = Find(code);
    if (place == nullptr)
        return 0;
    return place->width == 2 ? Sequence.GetDataU16(place->dataByte) : Sequence.GetDataU32(place->dataByte);
}

void T11_ID0x08_HarvestMinMax_T::SetMinMaxValue(std::uint32_t code, std::uint32_t value)
{
    const Place* place = Find(code);
    if (place == nullptr)
        return;
    if (place->width == 2)
        Sequence.SetDataU16(place->dataByte, static_cast<std::uint16_t>(value));
    else
        Sequence.SetDataU32(place->dataByte, value);
}
