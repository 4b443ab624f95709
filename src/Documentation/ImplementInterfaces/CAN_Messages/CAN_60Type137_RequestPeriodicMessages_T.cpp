/*
 * Builds the periodic request and appends its entries. Both public adders pack their bytes into a
 * small array for AddEntry, which uses the frame's Length as write position, so entries stand in
 * call order.
 */
#include "CAN_Messages/CAN_60Type137_RequestPeriodicMessages_T.hpp"

namespace {
constexpr const char* kSource =
    "Documentation\\ImplementInterfaces\\CAN_Messages\\CAN_60Type137_RequestPeriodicMessages_T";
// The offset of the first entry is also the length of a frame without entries, since bytes 0 to 2
// come before it.
constexpr std::uint8_t kEmptyLength = CAN_DATA_3;
} // namespace

CAN_60Type137_RequestPeriodicMessages_T::CAN_60Type137_RequestPeriodicMessages_T(
    const CAN_MessageBase& message)
    : CAN_MessageBase(message)
{
    CAN_CHECK_IDS(CAN_60_ID, CAN_60_REQUEST_PERIODIC_MESSAGES, kSource);
}

CAN_60Type137_RequestPeriodicMessages_T::CAN_60Type137_RequestPeriodicMessages_T()
    : CAN_MessageBase(CAN_MessageDirection::Outgoing)
{
    PrepareOutgoing(CAN_60_ID, CAN_60_REQUEST_PERIODIC_MESSAGES, kEmptyLength);
}

// Each entry starts right after the last one. Looking for zero bytes instead
// would let an entry with period 0 be overwritten by the next one.
bool CAN_60Type137_RequestPeriodicMessages_T::AddEntry(const std::uint8_t* bytes, std::uint8_t count)
{
    const std::uint8_t start = Length < kEmptyLength ? kEmptyLength : Length;
    // Tested before any write, so a refused entry leaves the frame unchanged. Pairs take length 3
    // to 5, then 7; a third would need 9 and is refused.
    if (start + count > CAN_PAYLOAD_SIZE)
        return false;
    for (std::uint8_t i = 0; i < count; ++i)
        SetByte(static_cast<std::uint8_t>(start + i), bytes[i]);
    SetLength(static_cast<std::uint8_t>(start + count));
    return true;
}

bool CAN_60Type137_RequestPeriodicMessages_T::AddPeriodicRequest(std::uint8_t type, std::uint8_t period)
{
    const std::uint8_t entry[] = {type, period};
    return AddEntry(entry, 2);
}

bool CAN_60Type137_RequestPeriodicMessages_T::AddPeriodicStructureRequest(std::uint8_t structureId,
                                                                          std::uint8_t period)
{
    const std::uint8_t entry[] = {CAN_60_STRUCTURE_DATA, structureId, period};
    return AddEntry(entry, 3);
}
