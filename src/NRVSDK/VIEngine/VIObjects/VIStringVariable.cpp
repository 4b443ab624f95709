#include "VIObjects/VIStringVariable.hpp"

#include <algorithm>

#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"

namespace {

using Self = VIStringVariable;

std::uint32_t StringValue(Self& s, const VTMessage& m)
{
    const std::uint32_t present = m.GetMessageLength() - 4;
    const auto length = static_cast<std::uint8_t>(std::min<std::uint32_t>(m.GetUCHAR(3), present));
    return s.OnStringValue(length != 0 ? m.GetDataAt(4) : nullptr, length);
}

const VIMessageRow<Self> kRows[] = {
    {0x08, kVIAnyAttribute, &StringValue},
    virows::Error<Self, &Self::OnChangeStringValueResponse, 5>(0xB3),
};

} // namespace

VIStringVariable::VIStringVariable(VIObjectPool* pool, std::uint16_t id, std::uint32_t length, const char* text)
    : VIObject(pool, id)
{
    virecord::Append(pool, GetObjectId(), [&] {
        return vtpoolwriter::StringVariable(GetObjectId(), virecord::Text(text, length, GetObjectId()));
    });
}

VIStringVariable::VIStringVariable(VIObjectPool* pool, std::uint16_t id) : VIObject(pool, id) {}

std::uint32_t VIStringVariable::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VIStringVariable::ChangeStringValue(const char* text, std::uint32_t length)
{
    return SendStringValue(text, length);
}

std::uint32_t VIStringVariable::OnStringValue(const std::uint8_t*, std::uint8_t) { return 0; }
std::uint32_t VIStringVariable::OnChangeStringValueResponse(std::uint8_t) { return 0; }
