#include "VIObjects/VINumberVariable.hpp"

#include "VIAPI/VIAPI.hpp"
#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"

namespace {

using Self = VINumberVariable;
const VIMessageRow<Self> kRows[] = {
    virows::Sent<Self, &Self::OnChangeValueResponse, 3>(0xA8),
    {0x05, kVIAnyAttribute, [](Self& s, const VTMessage& m) { return s.OnValueChanged(m.GetULONG(4)); }},
};

} // namespace

VINumberVariable::VINumberVariable(VIObjectPool* pool, std::uint16_t id, std::uint32_t value) : VIObject(pool, id)
{
    virecord::Append(pool, GetObjectId(), [&] { return vtpoolwriter::NumberVariable(GetObjectId(), value); });
}

VINumberVariable::VINumberVariable(VIObjectPool* pool, std::uint16_t id) : VIObject(pool, id) {}

std::uint32_t VINumberVariable::HandleMessage(VTMessage* message)
{
    return VIDispatch(*this, message, kRows, VIOtherMessages::Ignored);
}

std::uint32_t VINumberVariable::ChangeValue(std::uint32_t value)
{
    SetLastSent(value);
    return VIAPI_ChangeNumericValue(GetObjectId(), value, Context());
}

std::uint32_t VINumberVariable::OnChangeValueResponse(std::uint32_t, std::uint8_t) { return 0; }
std::uint32_t VINumberVariable::OnValueChanged(std::uint32_t) { return 0; }
