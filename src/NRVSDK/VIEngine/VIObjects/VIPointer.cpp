#include "VIObjects/VIPointer.hpp"

#include "VIAPI/VIAPI.hpp"
#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"

namespace {

using Self = VIPointer;
const VIMessageRow<Self> kRows[] = {
    virows::Sent<Self, &Self::OnChangeValueResponse, 3>(0xA8),
};

} // namespace

VIPointer::VIPointer(VIObjectPool* pool, std::uint16_t id, std::uint16_t value) : VIObject(pool, id)
{
    virecord::Append(pool, GetObjectId(), [&] { return vtpoolwriter::ObjectPointer(GetObjectId(), value); });
}

VIPointer::VIPointer(VIObjectPool* pool, std::uint16_t id) : VIObject(pool, id) {}

std::uint32_t VIPointer::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VIPointer::ChangeValue(std::uint16_t objectId)
{
    SetLastSent(objectId);
    return VIAPI_ChangeNumericValueShort(GetObjectId(), objectId, Context());
}

std::uint32_t VIPointer::OnChangeValueResponse(std::uint16_t, std::uint8_t) { return 0; }
