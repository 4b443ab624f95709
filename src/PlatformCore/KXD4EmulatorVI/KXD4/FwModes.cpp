#include "KXD4/FwModes.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwGuidanceView.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwShare.hpp"
#include "KXD4/IO_NRV.hpp"
#include "KXD4/FwSteps.hpp"

#include <initializer_list>

namespace {

ModeState g_modes;

constexpr char kKeyCharacters[24] = {0,   'P', 'S', 'I', 'R', 'A', 'B', 'C', 'D', 'E', 'F', 'G',
                                     '.', 'X', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
constexpr std::uint8_t kClickPattern = 4;
constexpr std::size_t EE_GUIDANCE_VIEW = 484;
constexpr std::size_t EE_GUIDANCE_CONFIG = 468;
constexpr std::uint8_t kOwnWindows = 128;
constexpr std::uint8_t kOwnGuidanceText = 145;

void Click() { SndPlay(kClickPattern, 0); }

void Send(std::uint8_t destination, std::initializer_list<std::uint8_t> bytes)
{
    std::uint8_t msg[9] = {};
    std::size_t at = 0;
    for (std::uint8_t byte : bytes)
        msg[at++] = byte;
    CanQueueMessage(5, destination == 255 ? 0xFF : 0xEF, FwOwnAddress(), destination, msg);
}

void SendOwnership(std::uint8_t destination, std::uint8_t x) { Send(destination, {2, 0x05, x}); }

void SendKey(std::uint8_t destination, std::uint8_t key) { Send(destination, {2, 0x03, static_cast<std::uint8_t>(KeyCharacter(key))}); }

bool FramePassed(std::uint16_t deadline)
{
    return static_cast<std::int16_t>(NRV().frameCounter - deadline) >= 0;
}

void AskRelease(std::uint8_t key)
{
    SendOwnership(Nodes().pageOwner, 2);
    g_modes.waiting = true;
    g_modes.answer = 0;
    g_modes.deadline = static_cast<std::uint16_t>(NRV().frameCounter + kReleaseFrames);
    g_modes.pendingKey = key;
    g_modes.keysEnabled = false;
}

bool IsSoftRow(std::uint8_t key) { return key >= kKeyA && key <= kKeyF; }

std::uint8_t RowRouting(std::uint8_t key)
{
    const NodeState& nodes = Nodes();
    const std::uint8_t page = nodes.runPage == 2 ? 2 : 1;
    return Areas().routing[page - 1u][key - kKeyA + 1u];
}

void ShowRunPage()
{
    HalShowPage(Nodes().runPage);
}

// The guidance view's own setting is forgotten on entering RUN, so a restart
// comes up on the run page.
void ForgetGuidanceView()
{
    std::uint32_t view = 0;
    for (unsigned i = 0; i < 4; ++i)
        view |= std::uint32_t(eeImage[EE_GUIDANCE_VIEW + i]) << (8 * i);
    const std::uint8_t previous = Fw().modePrevious;
    if ((view != 0 && (previous == 3 || previous == 4)) || g_modes.forcedRefresh) {
        NodeState& nodes = Nodes();
        nodes.viewOpen = false;
        nodes.viewMarker = 0;
        g_modes.forcedRefresh = false;
        for (unsigned i = 0; i < 4; ++i)
            eeImage[EE_GUIDANCE_VIEW + i] = 0;
        EeMarkDirty(EE_GUIDANCE_VIEW, 4);
    }
    view = 0;
    for (unsigned i = 0; i < 4; ++i)
        view |= std::uint32_t(eeImage[EE_GUIDANCE_VIEW + i]) << (8 * i);
    if ((eeImage[EE_GUIDANCE_CONFIG] & 0x10) != 0 && view != 0 && (SteerState() & 0x02) == 0) {
        GuidancePageChainPost();
        GuidanceMarkChanged();
    }
}

bool Shared() { return (Nodes().shareState & 0x10) != 0; }

} // namespace

ModeState& Modes() { return g_modes; }

void ModesResetAll() { g_modes = ModeState{}; }

void ModeHandshakeReset()
{
    g_modes.waiting = false;
    g_modes.answer = 0;
    g_modes.pendingKey = 0;
    g_modes.keysEnabled = true;
}

std::uint8_t KeyIndexOf(char character)
{
    for (std::uint8_t i = 1; i < 24; ++i)
        if (kKeyCharacters[i] == character)
            return i;
    return 0;
}

char KeyCharacter(std::uint8_t index) { return index < 24 ? kKeyCharacters[index] : 0; }

void ModeStatusBroadcast(std::uint8_t a, std::uint8_t b) { Send(255, {3, 0x04, a, b}); }

void ModeStatusSend(std::uint8_t destination, std::uint8_t a, std::uint8_t b) { Send(destination, {3, 0x04, a, b}); }

void ModeAskRelease(std::uint8_t key) { AskRelease(key); }

void ModeSendKey(std::uint8_t destination, std::uint8_t key) { SendKey(destination, key); }

void ForceRelease()
{
    NodeState& nodes = Nodes();
    if (nodes.pageOwner == kNoAddress)
        return;
    SendOwnership(nodes.pageOwner, 3);
    g_modes.ownerKey = 0;
    ModeHandshakeReset();
    nodes.pageOwner = kNoAddress;
}

void LocalKeyAction(std::uint8_t key)
{
    NodeState& nodes = Nodes();
    FwState& fw = Fw();
    switch (key) {
    case kKeyP:
        Click();
        nodes.runPage = nodes.runPage == 1 ? 2 : 1;
        // The full-page guidance form stands in for run page 1.
        if (nodes.runPage == 1 && (eeImage[EE_GUIDANCE_CONFIG] & 0x13) == 0x13) {
            GuidancePageChainPost();
            GuidanceMarkChanged();
        } else {
            ShowRunPage();
        }
        ModeStatusBroadcast(0, static_cast<std::uint8_t>(0x20 + nodes.runPage));
        return;
    case kKeyS:
        Click();
        fw.modeRequest = 2;
        return;
    case kKeyI:
        Click();
        fw.modeRequest = 1;
        return;
    case kKeyR:
        Click();
        nodes.runPage = 1;
        ShowRunPage();
        ModeStatusBroadcast(0, 0x21);
        return;
    default:
        break;
    }
    if (!IsSoftRow(key))
        return;
    const std::uint8_t route = RowRouting(key);
    // The display's own windows and guidance texts take their keys in their
    // own modules; nobody's row does nothing.
    if (route == kOwnGuidanceText) {
        GuidanceKeyPost(key);
        return;
    }
    if (route == kNoAddress || route == kOwnWindows)
        return;
    SendKey(route, key);
}

void ModeKeyAction()
{
    FwState& fw = Fw();
    const std::uint8_t key = fw.keyIndex;
    if (key != kKeyS && key != kKeyI && key != kKeyR)
        return;
    Click();
    fw.modeRequest = key == kKeyS ? 2 : key == kKeyI ? 1 : 3;
}

void RunModeStep()
{
    FwState& fw = Fw();
    NodeState& nodes = Nodes();
    if (fw.modePrevious != 3 || g_modes.forcedRefresh) {
        if (!(fw.modePrevious == 4 && nodes.runPage == 2))
            nodes.runPage = 1;
        ShowRunPage();
        fw.setupState = 0;
        nodes.infoState = 0;
        ModeStatusBroadcast(0, static_cast<std::uint8_t>(0x20 + nodes.runPage));
        ModeHandshakeReset();
        ForgetGuidanceView();
    }
    if (Shared() || Rings().pagePending)
        return;
    if (g_modes.waiting) {
        if ((g_modes.answer == 1 || FramePassed(g_modes.deadline)) && !g_modes.guidanceHold) {
            const std::uint8_t key = g_modes.pendingKey;
            ForceRelease();
            LocalKeyAction(key);
        } else if (g_modes.answer == 2) {
            ModeHandshakeReset();
        }
    } else if (g_modes.answer == 1) {
        ForceRelease();
        g_modes.answer = 0;
    }
    if (!g_modes.keysEnabled)
        return;
    const std::uint8_t key = fw.keyIndex;
    const std::uint8_t owner = nodes.pageOwner;
    if (owner == kNoAddress) {
        LocalKeyAction(key);
        return;
    }
    if (key == 0 || key == kKeyG)
        return;
    if (key > kKeyG || key == g_modes.ownerKey) {
        SendKey(owner, key);
        return;
    }
    if (IsSoftRow(key) && RowRouting(key) == kNoAddress)
        return;
    AskRelease(key);
}

void ClientPageModeStep()
{
    FwState& fw = Fw();
    NodeState& nodes = Nodes();
    if (fw.modePrevious != 4) {
        if (!g_modes.steeringEngaged)
            HalClearPage(8, false);
        HalShowPage(8);
        if (nodes.pageOwner == kOwnSource)
            GuidanceOwnPageEntered();
        fw.setupState = 0;
        nodes.infoState = 0;
        if (nodes.pageOwner != kNoAddress && nodes.pageOwner != kOwnSource)
            ModeStatusSend(nodes.pageOwner, 8, 0);
        ModeHandshakeReset();
        g_modes.endSeen = false;
    }
    if (g_modes.endSeen && g_modes.endParameter == 0) {
        g_modes.endSeen = false;
        fw.modeRequest = 3;
        if (g_modes.endSender == nodes.pageOwner)
            nodes.pageOwner = kNoAddress;
        return;
    }
    if (Shared())
        return;
    if (Rings().pagePending) {
        if (fw.keyIndex != 0)
            fw.postedKey = fw.keyIndex;
        return;
    }
    if (g_modes.waiting && !g_modes.guidanceHold) {
        if (g_modes.answer == 1 || FramePassed(g_modes.deadline)) {
            SendOwnership(nodes.pageOwner, 3);
            nodes.pageOwner = kNoAddress;
            fw.keyIndex = g_modes.pendingKey;
            g_modes.ownerKey = 0;
            ModeHandshakeReset();
            ModeKeyAction();
        } else if (g_modes.answer == 2) {
            ModeHandshakeReset();
        }
        return;
    }
    const std::uint8_t key = fw.keyIndex;
    const bool modeKey = key == kKeyS || key == kKeyI || key == kKeyR;
    // The display's own pages take the other keys (and their periodic
    // steps) in their own modules.
    if (nodes.pageOwner == kOwnSource && g_modes.keysEnabled && !modeKey)
        GuidanceOwnPageStep(key);
    if (!g_modes.keysEnabled || key == 0)
        return;
    if (nodes.pageOwner == kOwnSource) {
        if (!modeKey)
            return;
        GuidanceOwnPageEnded();
        nodes.pageOwner = kNoAddress;
        nodes.viewOpen = false;
        nodes.viewMarker = 0;
        if (g_modes.steeringEngaged) {
            g_modes.steeringEngaged = false;
            GuidanceStatusBroadcast();
        }
        ModeKeyAction();
    } else if (nodes.pageOwner != kNoAddress) {
        if (modeKey)
            AskRelease(key);
        else
            SendKey(nodes.pageOwner, key);
    } else {
        ModeKeyAction();
    }
}

void HandleKey()
{
    Fw().postedKey = KeyIndexOf(static_cast<char>(CmdByte(3)));
}

void HandleModeRequest()
{
    FwState& fw = Fw();
    const std::uint8_t request = CmdByte(3);
    if (FwOwnAddress() != kOwnSource || (fw.mode != 3 && fw.mode != 4) || (request != 12 && request != 13))
        return;
    g_modes.listRequester = gCurMsg[0];
    fw.modeRequest = request == 12 ? 2 : 1;
}

void HandlePageRequest()
{
    NodeState& nodes = Nodes();
    const std::uint8_t sender = gCurMsg[0];
    const std::uint8_t length = gCurMsg[1];
    const std::uint8_t sub = CmdByte(3);
    if (length == 2 && (sub == 1 || sub == 2)) {
        g_modes.answer = sub;
        return;
    }
    if (length != 4 || sub != 0) {
        AlarmRaise(22, sender, sub);
        return;
    }
    const std::uint8_t key = KeyIndexOf(static_cast<char>(CmdByte(4)));
    const bool free = nodes.pageOwner == kNoAddress || (nodes.pageOwner == sender && g_modes.ownerKey == key);
    if (Fw().mode == 3 && CmdByte(5) == nodes.runPage && free) {
        nodes.pageOwner = sender;
        g_modes.ownerKey = key;
        SendOwnership(sender, 0);
    } else {
        SendOwnership(sender, 1);
    }
}

void HandlePageEnd()
{
    g_modes.endSeen = true;
    g_modes.endSender = gCurMsg[0];
    g_modes.endParameter = CmdByte(3);
    ShareCloseRequest(gCurMsg[0], g_modes.endParameter);
}

void HandleSetupPageReady()
{
    FwState& fw = Fw();
    const std::uint8_t parameter = CmdByte(3);
    if (fw.mode == 2 && fw.setupState == 3 && gCurMsg[0] == Nodes().pageOwner && gCurMsg[1] == 2 && parameter <= 2) {
        fw.setupState = 5;
        g_modes.setupContinuation = parameter == 1 ? 3 : 7;
    } else {
        AlarmRaise(1, gCurMsg[0], parameter);
    }
}
