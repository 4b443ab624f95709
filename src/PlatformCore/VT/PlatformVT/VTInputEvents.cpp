#include "PlatformVT/VTInputEvents.hpp"

#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTButtonEventManager.hpp"
#include "PlatformVT/VTInternalPools.hpp"

namespace {

// Soft keys 1 to 10 are the letters 'A' to 'J' of the button event manager.
constexpr std::uint32_t kSoftKeyLetterOffset = 58;

// A dimmed or dark display takes the first input only to wake up: the
// operator cannot see what a press would hit.
bool DisplayShowsInput() { return VTBrightnessGetDimModeState() == 0; }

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
    if (inputKind == VT_KEY_RELEASED || VTBrightnessGetDimModeState() == 0)
        return 0;
    DebugPrintf("VT: Exit dim mode (button pressed)\n");
    VTBrightnessSetDimMode(0, 0);
    return 1;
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
