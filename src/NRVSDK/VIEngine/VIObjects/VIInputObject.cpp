/*
 * Sends the commands shared by the input fields and gives their hooks empty defaults that return
 * 0, so derived classes override only what they need.
 */
#include "VIObjects/VIInputObject.hpp"

#include "VIAPI/VIAPI.hpp"

std::uint32_t VIInputObject::EnableDisable(bool enable)
{
    return enable ? VIAPI_EnableObject(GetObjectId(), Context()) : VIAPI_DisableObject(GetObjectId(), Context());
}

// Takes no object id, unlike the other commands here, so the escape is not tied to this field.
std::uint32_t VIInputObject::Escape() { return VIAPI_ESC(Context()); }
std::uint32_t VIInputObject::OnEnableDisableResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIInputObject::OnEscapeResponse(std::uint8_t) { return 0; }
std::uint32_t VIInputObject::OnEsc(std::uint8_t) { return 0; }
std::uint32_t VIInputObject::OnActivateInputObjectResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIInputObject::OnSelect(bool) { return 0; }
std::uint32_t VIInputObject::ActivateInputObject() { return VIAPI_SelectInputObject(GetObjectId(), Context()); }
std::uint32_t VIInputObject::FocusInputObject() { return VIAPI_FocusInputObject(GetObjectId(), Context()); }
