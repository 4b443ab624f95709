// The server's side of the number pad and the on-screen keyboard: what the
// fields and the screen manager ask of them through the services.
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTButtonEventManager.hpp"
#include "PlatformVT/VTTestAutomation.hpp"
#include "VTObjects/VTInputNumber.hpp"

void VT::ClosePad()
{
    if (VTNumberPad::IsOpen())
        m_numberPad.ClosePad();
}

void VT::OpenNumberPad(const VTPoolObjRef& object)
{
    VTObjectPool* pool = GetObjectPool(object.GetPoolId());
    if (auto* number = pool != nullptr ? dynamic_cast<VTInputNumber*>(pool->GetInputNumber(object.GetObjectId()))
                                       : nullptr)
        m_numberPad.OpenPad(*number);
}

bool VT::OnNumberPadKey(std::uint32_t /*code*/, std::uint8_t character)
{
    return VTNumberPad::IsOpen() && m_numberPad.OnCharacterKey(character);
}

void VT::ReleaseHeldButton() { BEM_ReleaseHeldButton(); }

void VT::RequestFocus(const VTPoolObjRef& object)
{
    m_screenManager.RequestFocus(object.GetPoolId(), object.GetObjectId());
}

void VT::ReportNumberPadOpened(std::uint8_t decimals, bool decimalKey, bool signKey)
{
    if (IsAutomatedTestMode())
        VTTestReportNumberPad(decimals, decimalKey, signKey);
}

void VT::HideKeyboard()
{
    if (VTKeyboardKX3::IsShown())
        m_keyboard.HideKeyboard();
}

bool VT::IsKeyboardEditing(const VTPoolObjRef& object)
{
    return VTKeyboardKX3::IsShown() && m_keyboard.GetTarget() == object;
}

void VT::OpenKeyboard(const VTPoolObjRef& object)
{
    m_keyboard.OpenKeyboard(object.GetPoolId(), object.GetObjectId());
}

VTPoolObjRef VT::GetFocusObject()
{
    const VTScreenItem* focus = m_screenManager.GetFocusItem();
    return focus != nullptr ? focus->GetPoolObjRef() : VTPoolObjRef();
}

void VT::ReportKeyboardLayout(std::int32_t layout, std::int32_t shift)
{
    if (IsAutomatedTestMode())
        VTTestReportKeyboard(layout, shift);
}
