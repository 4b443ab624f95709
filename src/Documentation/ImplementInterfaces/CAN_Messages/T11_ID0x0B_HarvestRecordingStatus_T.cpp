#include "CAN_Messages/T11_ID0x0B_HarvestRecordingStatus_T.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\T11_ID0x0B_HarvestRecordingStatus_T";
} // namespace

T11_ID0x0B_HarvestRecordingStatus_T::T11_ID0x0B_HarvestRecordingStatus_T(std::uint8_t destination)
    : T11_HarvestStructure_T(destination, CAN_61_ID, FRAME_COUNT, CAN61_TYPE11_HARVEST_MONITOR_RECORD_STATUS,
                             VERSION)
{
}

T11_ID0x0B_HarvestRecordingStatus_T::T11_ID0x0B_HarvestRecordingStatus_T(const Type11Sequence_T& sequence)
    : T11_HarvestStructure_T(sequence, CAN61_TYPE11_HARVEST_MONITOR_RECORD_STATUS,
                             "CAN61_TYPE11_HARVEST_MONITOR_RECORD_STATUS == sequence->GetStructId()", kSource,
                             __LINE__)
{
}
