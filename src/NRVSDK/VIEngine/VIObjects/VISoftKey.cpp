#include "VIObjects/VISoftKey.hpp"

#include "VIAPI/VIAPI.hpp"
#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"

namespace {

using Self = VISoftKey;
const VIMessageRow<Self> kRows[] = {
    virows::Attribute<Self, &Self::OnChangeBackgroundColourResponse>(1),
    virows::Attribute<Self, &Self::OnChangeKeyCodeResponse>(2),
    virows::Background<Self, &Self::OnChangeBackgroundColourResponse>(),
    virows::Activation<Self, &Self::OnKeyActivation>(0x00),
    VI_KEY_ROWS(Self),
};

} // namespace

VISoftKey::VISoftKey(VIObjectPool* pool, std::uint16_t id, std::uint8_t backgroundColour, std::uint8_t keyCode,
                     const VIChildList& children, const std::vector<VIMacroRef>& macros)
    : VIKeyObject(pool, id)
{
    virecord::Append(pool, GetObjectId(), [&] {
        return vtpoolwriter::Bytes(vtpoolwriter::Key(GetObjectId())
                                       .Background(backgroundColour)
                                       .KeyCode(keyCode)
                                       .Children(virecord::Children(children, GetObjectId()))
                                       .Macros(virecord::Macros(macros, GetObjectId())));
    });
}

VISoftKey::VISoftKey(VIObjectPool* pool, std::uint16_t id) : VIKeyObject(pool, id) {}

std::uint32_t VISoftKey::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VISoftKey::ChangeBackgroundColour(std::uint8_t colour) { return SendBackgroundColour(colour); }
std::uint32_t VISoftKey::ChangeKeyCode(std::uint8_t keyCode) { return SendAttribute(2, keyCode); }
std::uint32_t VISoftKey::OnChangeBackgroundColourResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VISoftKey::OnChangeKeyCodeResponse(std::uint8_t, std::uint8_t) { return 0; }

std::uint32_t VISoftKey::OnKeyActivation(std::uint8_t code, std::uint16_t, std::uint16_t parentId,
                                         std::uint8_t keyCode)
{
    CallActivationHook(code, parentId, keyCode);
    return RespondKeyActivation(code, parentId, keyCode);
}

std::uint32_t VISoftKey::RespondKeyActivation(std::uint8_t code, std::uint16_t parentId, std::uint8_t keyCode)
{
    return VIAPI_SoftKeyActivationResponse(code, GetObjectId(), parentId, keyCode, Context());
}
