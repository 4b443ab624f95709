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
