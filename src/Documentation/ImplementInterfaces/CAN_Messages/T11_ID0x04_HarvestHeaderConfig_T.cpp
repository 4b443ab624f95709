#include "CAN_Messages/T11_ID0x04_HarvestHeaderConfig_T.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\T11_ID0x04_HarvestHeaderConfig_T";
} // namespace

T11_ID0x04_HarvestHeaderConfig_T::T11_ID0x04_HarvestHeaderConfig_T(std::uint8_t destination)
    : T11_HarvestStructure_T(destination, CAN_61_ID, FRAME_COUNT, CAN61_TYPE11_HARVEST_MONITOR_HEADER_CONFIG,
                             VERSION)
{
}

T11_ID0x04_HarvestHeaderConfig_T::T11_ID0x04_HarvestHeaderConfig_T(const Type11Sequence_T& sequence)
    : T11_HarvestStructure_T(sequence, CAN61_TYPE11_HARVEST_MONITOR_HEADER_CONFIG,
                             "CAN61_TYPE11_HARVEST_MONITOR_HEADER_CONFIG == sequence->GetStructId()", kSource,
                             __LINE__)
{
}
