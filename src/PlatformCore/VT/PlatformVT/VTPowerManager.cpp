/*
 * Runs a small state machine over the polled power state, keyed on the state the previous step
 * saw. Step picks the action for the transition, then posts a notice when the state moved or a
 * power reset was first seen. While sleep stays pending each step also adds one poll period to the
 * quiet time, so that time is right only if Step comes at its fixed rate.
 */
#include "PlatformVT/VTPowerManager.hpp"

#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTServiceMessages.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SysMgrStates.hpp"

namespace {

constexpr std::uint8_t kPowerNotice = 0x29;

}  // namespace

VTPowerManager::VTPowerManager() : m_system{&SysMgrGetPowerState, &SysMgrIsSleepRequestActive, &SysMgrIsStoppingApps}
{
}

void VTPowerManager::Step()
{
    // Read once, so that the transition chosen below and the posted notice agree on one state.
    const std::uint32_t state = m_system.powerState();
    bool powerReset = false;
    switch (m_previousState) {
    case POWER_STATE_NORMAL:
    case POWER_STATE_WAKEUP:
        if (state == POWER_STATE_SLEEP_PEND)
            powerReset = OnSleepPending();
        break;
    case POWER_STATE_SLEEP_PEND:
        if (state == POWER_STATE_SLEEP_PEND)
            powerReset = WhileSleepPending();
        else if (state == POWER_STATE_NORMAL)
            VTSetStatusRunning(true);
        break;
    case POWER_STATE_SLEEP_IMMINENT:
    case POWER_STATE_SLEEP:
        if (state == POWER_STATE_WAKEUP) {
            VTSetStatusRunning(true);
            m_powerResetSeen = false;
        }
        break;
    default:
        break;
    }
    // A power reset found while sleep is already pending is posted although the state has not
    // moved.
    if (state != m_previousState || powerReset) {
        PostPowerState(state, powerReset);
        m_previousState = state;
    }
}

void VTPowerManager::StepIfStateChanged()
{
    if (m_system.powerState() != m_previousState)
        Step();
}

bool VTPowerManager::OnSleepPending()
{
    m_countSeen = 0;
    m_quietMs = 0;
    VTCanSendMaintainPower();
    const bool powerReset = CheckPowerReset();
    DebugPrintf("VT: Sleep pending\n");
    return powerReset;
}

bool VTPowerManager::WhileSleepPending()
{
    if (m_system.windingDown())
        VTCanSendMaintainPower();
    if (PowerRequestsQuiet())
        VTSetStatusRunning(false);
    return CheckPowerReset();
}

bool VTPowerManager::PowerRequestsQuiet()
{
    const std::uint32_t count = VTCanGetMaintainPowerCount();
    if (count != m_countSeen) {
        m_countSeen = count;
        m_quietMs = 0;
        return false;
    }
    // With an unchanged count, ten polls of 200 ms reach 2000. The equality holds for that one
    // poll; later ones go past it and answer false until a new request restarts the time.
    m_quietMs += kPollMs;
    return m_quietMs == kQuietMs;
}

bool VTPowerManager::CheckPowerReset()
{
    // Latched, so that one request is reported once; Step clears it on wake-up.
    if (m_powerResetSeen)
        return false;
    m_powerResetSeen = m_system.sleepRequestActive();
    return m_powerResetSeen;
}

void VTPowerManager::PostPowerState(std::uint32_t state, bool powerReset)
{
    const std::uint8_t bytes[8] = {kPowerNotice, std::uint8_t(state), std::uint8_t(powerReset ? 1 : 0), 0xFF, 0xFF,
                                   0xFF, 0xFF, 0xFF};
    TheVT().GetHandConnection().Post(VTMessage::kNoSource, bytes, sizeof bytes, VT_MSG_KIND_PROPRIETARY);
}
