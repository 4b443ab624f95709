/*
 * Writes a button's record to the object pool, sends changes of its attributes to the terminal and
 * routes incoming messages to virtual hooks. Commands and responses meet in kRows, whose attribute
 * numbers must match those given to SendAttribute. The result of a change comes later, through a
 * response hook that by default ignores it and returns 0. A press by the operator takes another
 * path: the hook runs first, then the terminal gets its answer.
 */
#include "VIObjects/VIInputButton.hpp"

#include "VIAPI/VIAPI.hpp"
#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"

namespace {

using Self = VIInputButton;
// Attribute 4, for example, is sent by ChangeBorderColour and answered in
// OnChangeBorderColourResponse. The background hook stands in two rows, because
// ChangeBackgroundColour goes through SendBackgroundColour and not through attribute 3. The hooks
// are virtual, so an override in a derived class is reached without a table of its own.
const VIMessageRow<Self> kRows[] = {
    virows::Attribute<Self, &Self::OnChangeWidthResponse>(1),
    virows::Attribute<Self, &Self::OnChangeHeightResponse>(2),
    virows::Attribute<Self, &Self::OnChangeBackgroundColourResponse>(3),
    virows::Attribute<Self, &Self::OnChangeBorderColourResponse>(4),
    virows::Attribute<Self, &Self::OnChangeKeyCodeResponse>(5),
    virows::Attribute<Self, &Self::OnChangeLatchableResponse>(6),
    virows::Background<Self, &Self::OnChangeBackgroundColourResponse>(),
    virows::Size<Self, &Self::OnChangeSizeResponse>(),
    virows::Activation<Self, &Self::OnButtonActivation>(0x01),
    VI_KEY_ROWS(Self),
};

} // namespace

VIInputButton::VIInputButton(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t height,
                             std::uint8_t backgroundColour, std::uint8_t borderColour, std::uint8_t keyCode,
                             std::uint8_t options, const VIChildList& children, const std::vector<VIMacroRef>& macros)
    : VIKeyObject(pool, id)
{
    // The lambda captures the constructor's arguments by reference, so it may run only while the
    // constructor does and must not be kept for later.
    virecord::Append(pool, GetObjectId(), [&] {
        return vtpoolwriter::Bytes(vtpoolwriter::Button(GetObjectId())
                                       .Size(width, height)
                                       .Background(backgroundColour)
                                       .Border(borderColour)
                                       .KeyCode(keyCode)
                                       .Options(options)
                                       .Children(virecord::Children(children, GetObjectId()))
                                       .Macros(virecord::Macros(macros, GetObjectId())));
    });
}

// Adds no record to the pool. The instance is only tied to the id, whose definition has to come
// from elsewhere.
VIInputButton::VIInputButton(VIObjectPool* pool, std::uint16_t id) : VIKeyObject(pool, id) {}

std::uint32_t VIInputButton::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VIInputButton::ChangeBackgroundColour(std::uint8_t colour) { return SendBackgroundColour(colour); }
std::uint32_t VIInputButton::ChangeBorderColour(std::uint8_t colour) { return SendAttribute(4, colour); }
std::uint32_t VIInputButton::ChangeHeight(std::uint16_t height) { return SendAttribute(2, height); }
std::uint32_t VIInputButton::ChangeKeyCode(std::uint8_t keyCode) { return SendAttribute(5, keyCode); }
// The attribute is sent whole as 1 or 0, so no other option bit can be set this way.
std::uint32_t VIInputButton::ChangeLatchable(bool flag) { return SendAttribute(6, flag ? 1 : 0); }
std::uint32_t VIInputButton::ChangeSize(std::uint16_t width, std::uint16_t height) { return SendSize(width, height); }
std::uint32_t VIInputButton::ChangeWidth(std::uint16_t width) { return SendAttribute(1, width); }
std::uint32_t VIInputButton::OnChangeBackgroundColourResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIInputButton::OnChangeBorderColourResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIInputButton::OnChangeHeightResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIInputButton::OnChangeKeyCodeResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIInputButton::OnChangeLatchableResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIInputButton::OnChangeSizeResponse(std::uint16_t, std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIInputButton::OnChangeWidthResponse(std::uint16_t, std::uint8_t) { return 0; }

// The hook runs before the answer goes out, so a slow hook delays the reply. The id in the message
// is ignored in favour of the button's own. Code 3 calls no hook but is still answered. An
// override that does not call this method has to call RespondButtonActivation itself.
std::uint32_t VIInputButton::OnButtonActivation(std::uint8_t code, std::uint16_t, std::uint16_t parentId,
                                                std::uint8_t keyCode)
{
    CallActivationHook(code, parentId, keyCode);
    return RespondButtonActivation(code, parentId, keyCode);
}

std::uint32_t VIInputButton::RespondButtonActivation(std::uint8_t code, std::uint16_t parentId, std::uint8_t keyCode)
{
    return VIAPI_ButtonActivationResponse(code, GetObjectId(), parentId, keyCode, Context());
}
