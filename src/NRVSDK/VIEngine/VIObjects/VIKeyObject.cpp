/*
 * Sends the enable and select commands shared by keys and turns an activation code into a call of
 * the matching hook. The default hooks do nothing.
 */
#include "VIObjects/VIKeyObject.hpp"

#include "VIAPI/VIAPI.hpp"

std::uint32_t VIKeyObject::EnableDisable(bool enable)
{
    return enable ? VIAPI_EnableObject(GetObjectId(), Context()) : VIAPI_DisableObject(GetObjectId(), Context());
}

std::uint32_t VIKeyObject::ActivateInputObject() { return VIAPI_SelectInputObject(GetObjectId(), Context()); }
std::uint32_t VIKeyObject::OnEnableDisableResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIKeyObject::OnActivateInputObjectResponse(std::uint8_t) { return 0; }
std::uint32_t VIKeyObject::OnKeyPressed(std::uint16_t, std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIKeyObject::OnKeyReleased(std::uint16_t, std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIKeyObject::OnKeyHeld(std::uint16_t, std::uint16_t, std::uint8_t) { return 0; }

// The hooks are virtual and their results are dropped, so a hook cannot change what is answered to
// the terminal.
void VIKeyObject::CallActivationHook(std::uint8_t code, std::uint16_t parentId, std::uint8_t keyCode)
{
    switch (code) {
    case 0:
        OnKeyReleased(GetObjectId(), parentId, keyCode);
        break;
    case 1:
        OnKeyPressed(GetObjectId(), parentId, keyCode);
        break;
    case 2:
        OnKeyHeld(GetObjectId(), parentId, keyCode);
        break;
    // Other codes pass quietly; the caller goes on as usual.
    default:
        break;
    }
}
