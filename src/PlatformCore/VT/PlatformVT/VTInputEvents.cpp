#include "PlatformVT/VTInputEvents.hpp"

#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTButtonEventManager.hpp"
#include "PlatformVT/VTInternalPools.hpp"

namespace {

constexpr std::uint8_t kDimModeRequest = 0xE3;

// Soft keys 1 to 10 are the letters 'A' to 'J' of the button event manager.
constexpr std::uint32_t kSoftKeyLetterOffset = 58;

// A dimmed or dark display takes the first input only to wake up: the
// operator cannot see what a press would hit.
bool DisplayShowsInput()
{
    const VTBrightnessKX3& brightness = TheVT().GetUserSettings().GetBrightness();
    return !brightness.IsDimActive() && !brightness.IsBacklightForcedOff();
}

void ButtonFeedback(std::uint32_t keyCode)
{
    switch (keyCode) {
    case VT_KEY_ESCAPE:
    case VT_KEY_HOME:
    case VT_KEY_SYSTEM:
        BEM_ReleaseHeldButton();
        break;
    case VT_KEY_ENTER:
        BEM_PressFocused();
        break;
    case VT_KEY_RELEASED:
        BEM_ReleaseKey();
        break;
    default:
        if (keyCode >= VT_KEY_F1 && keyCode < VT_KEY_F1 + 10)
            BEM_PressSoftKey(static_cast<std::uint8_t>(keyCode + kSoftKeyLetterOffset));
        break;
    }
}

void PostToFirstStage(VTSmallMessage& event)
{
    VT& vt = TheVT();
    event.SetSource(vt.GetActivePoolId());
    vt.GetHandConnection().PostCopy(&event);
}

}  // namespace

std::uint32_t VT::WakeFromDimOnInput(std::uint32_t inputKind)
{
    VTBrightnessKX3& brightness = m_userSettings.GetBrightness();
    if (brightness.IsDimLockout())
        return 1;
    if (inputKind == VT_KEY_RELEASED || !brightness.IsDimActive())
        return 0;
    DebugPrintf("VT: Exit dim mode (button pressed)\n");
    brightness.SetDimMode(false, false);
    return 1;
}

void VTBrightnessSetDimMode(bool on, bool immediate)
{
    VTConnection& pump = TheVT().GetConnection();
    if (!pump.IsInitialized())
        return;
    if (VTMessage* message = pump.NewMessage(3)) {
        const std::uint8_t bytes[3] = {kDimModeRequest, on ? std::uint8_t(1) : std::uint8_t(0),
                                       immediate ? std::uint8_t(1) : std::uint8_t(0)};
        message->SetData(bytes, sizeof bytes, VT_MSG_KIND_PROPRIETARY);
        message->SetSource(255);
        pump.PostCopy(message);
        pump.ReleaseMessage(message);
    }
}

void VTPostKeyEvent(std::uint32_t keyCode, std::uint8_t parameter)
{
    if (!TheVT().IsFirstRenderDone())
        return;
    if (DisplayShowsInput())
        ButtonFeedback(keyCode);
    VTSmallMessage event;
    event.SetKeyPressMessage(keyCode, parameter);
    PostToFirstStage(event);
}

void VTPostKeyEventFor(std::uint32_t keyCode, std::uint8_t bus, std::uint8_t sourceAddress)
{
    VTSmallMessage event;
    event.SetKeyPressMessage(keyCode, 0);
    event.SetKeyPressPrintScreenDest(bus, sourceAddress);
    PostToFirstStage(event);
}

void VTPostPointerEvent(std::uint8_t state, std::uint16_t x, std::uint16_t y)
{
    if (DisplayShowsInput()) {
        if (state == 1)
            BEM_TouchDown(x, y);
        else
            BEM_TouchUp(x, y);
    }
    if (VT::IsAutomatedTestMode())
        DebugPrintfAutomation("\"%s\",%d,%d\n", state == 1 ? "P" : "R", x, y);
    VTSmallMessage event;
    event.SetPointingMessage(x, y, state);
    PostToFirstStage(event);
}
