/*
 * Handles what the terminal and the system tell the message center: proprietary messages, mask and
 * status reports, language changes and power states. Each handler updates the message list or the
 * object pool, then passes the event on to the tool tasks, the companions or the base class. The
 * list is guarded by m_listLock and the language code by its own lock, while the last status and
 * the active mask are atomic. The list lock is released before tool tasks or companions are
 * called.
 */
#include "PlatformVI/PlatformVIBase.hpp"

#include <atomic>
#include <cstring>
#include <mutex>

#include "ISO11783/ISOStack.hpp"
#include "IPC/SyncComponent.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVI/CToolTask.hpp"
#include "PlatformVI/PlatformVIApp.hpp"
#include "PlatformVI/PlatformVISettings.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"
#include "VIAPI/VIAPI.hpp"

namespace {

// Has the form of a packed status, master 0xFF with mask 0xFFFF, and stands for none received yet.
constexpr std::uint32_t kNoStatus = 0x00FFFFFF;
// Above this the transfer goes through the transport protocol, whose end
// the stack reports.
constexpr std::uint32_t kSinglePacketSessionLimit = 1785;
constexpr std::uint32_t kPoolTransportLimitMs = 60000;
constexpr std::uint8_t kProprietaryShowMessageList = 0x60;
constexpr std::uint8_t kProprietaryUpdateAlarm = 0x62;
// Looked at in the second byte of an alarm update: 0x0A has it set and adds the message, 0x02 does
// not and removes it.
constexpr std::uint8_t kQueueBit = 0x08;

std::atomic<std::uint32_t> g_lastStatus{kNoStatus};
std::mutex g_languageLock;
// Two letters and the terminator; empty until a language has been taken over.
char g_language[3] = {};

bool ClientRunning(const VIAPIContext& context)
{
    return VIAPI_IsEngineActive() && context.runFlag.load() != 0;
}

}  // namespace

std::uint32_t PlatformVILastVTStatus() { return g_lastStatus.load(); }

void PlatformVIResetState()
{
    g_lastStatus = kNoStatus;
    MessageCenterResetIndicator();
    std::lock_guard guard(g_languageLock);
    g_language[0] = g_language[1] = g_language[2] = '\0';
}

PlatformVIBase::PlatformVIBase()
{
    // The pool learns its owner before it is handed to the client, so it is complete when the
    // client starts to use it.
    m_pool.SetVI(this);
    SetObjectPool(&m_pool);
}

PlatformVIBase::~PlatformVIBase()
{
    // The client's threads call into the pool: they end before it goes.
    EndClientThreads();
    m_pool.SetVI(nullptr);
}

// Copies the code out under the lock, so a caller never sees one letter of the old language and
// one of the new. The buffer needs room for three characters.
void PlatformVIBase::CurrentLanguage(char code[3]) const
{
    std::lock_guard guard(g_languageLock);
    std::memcpy(code, g_language, 3);
}

// Sends the loaded pool and, if asked to, the end-of-pool message. False means that the client
// stopped or a large transfer ran out of time; the end is then not sent.
bool PlatformVIBase::TransferPool(bool sendEnd)
{
    VIAPIContext& context = GetContext();
    const std::uint32_t size = m_pool.GetPoolDataSize();
    m_pool.TransferPool();
    if (size > kSinglePacketSessionLimit) {
        const std::uint32_t start = TimerServiceGetTimestamp();
        std::unique_lock lock(context.changeLock);
        // Wakes when the transfer is done or the client stops, and gives up after 60 s. A pool at
        // or below the size limit skips this wait.
        if (!TimeBaseWaitUntil(context.changed, lock, kPoolTransportLimitMs, start, [&] {
                return context.poolTransferPending.load() == 0 || !ClientRunning(context);
            })) {
            DebugPrintf("PlatformVI: ERROR - the pool's transport did not end within %u ms\n", kPoolTransportLimitMs);
            return false;
        }
    }
    // The wait also ends when the client stops, so success is not certain until this check.
    if (!ClientRunning(context))
        return false;
    if (sendEnd)
        VIAPI_EndOfObjectPool(&context);
    return true;
}

void PlatformVIBase::OnListButton(std::uint16_t buttonId)
{
    std::lock_guard guard(m_listLock);
    m_messages.GetLister().OnButton(buttonId);
}

void PlatformVIBase::ShowMessageList()
{
    VIAPI_ChangeActiveMask(kWorkingSetId, kMessageListMask, &GetContext());
}

// Takes the two proprietary commands and returns 1 for them; the rest, a null or empty message
// included, goes to the base class.
std::uint32_t PlatformVIBase::HandleMessage(VTMessage* message)
{
    if (message != nullptr && message->GetMessageLength() >= 1) {
        switch (message->GetCommand()) {
        case kProprietaryShowMessageList: {
            {
                std::lock_guard guard(m_listLock);
                m_messages.SetViewed(true);
            }
            OnSoftKeyReleased(kMessageListKey);
            return 1;
        }
        case kProprietaryUpdateAlarm: {
            std::lock_guard guard(m_listLock);
            // The length is checked before the flag byte is read, so an update of one byte counts
            // as a removal.
            if (message->GetMessageLength() >= 2 && (message->GetUCHAR(1) & kQueueBit) != 0)
                m_messages.AddMessage(*message);
            else
                m_messages.RemoveMessage(message);
            return 1;
        }
        default:
            break;
        }
    }
    return VI::HandleMessage(message);
}

std::uint32_t PlatformVIBase::OnVTChangeActiveMask(std::uint16_t maskId, std::uint8_t errorCode,
                                                   std::uint16_t objectId, std::uint16_t parentId)
{
    // The exchange stores the new mask and yields the previous one in a single step, so two
    // reports cannot both name the same predecessor.
    PlatformVINotifyActiveMask(maskId, m_activeMask.exchange(maskId));
    return VI::OnVTChangeActiveMask(maskId, errorCode, objectId, parentId);
}

std::uint32_t PlatformVIBase::OnVTStatusMessage(std::uint8_t master, std::uint16_t maskId,
                                                std::uint16_t softKeyMaskId, std::uint8_t busyCodes,
                                                std::uint8_t functionCode)
{
    // Both values pack the address above the 16-bit mask id: master 0x2A showing mask 1000
    // (0x03E8) gives 0x2A03E8. They are equal when this client's message list is on display.
    const std::uint32_t own = (std::uint32_t{GetContext().ownAddress.load()} << 16) + kMessageListMask;
    const std::uint32_t status = (std::uint32_t{master} << 16) | maskId;
    {
        std::lock_guard guard(m_listLock);
        const std::uint32_t last = g_lastStatus.load();
        // Repeated reports of the same status change nothing. Leaving the list drops the marked
        // messages, entering it marks them as viewed.
        if (status != last) {
            if (last == own)
                m_messages.DropMarked();
            if (status == own)
                m_messages.SetViewed(true);
        }
    }
    ToolTasksCall(TOOL_CMD_VT_STATUS, master, maskId);
    {
        std::lock_guard guard(m_listLock);
        m_messages.ShowClock();
    }
    // Stored last, so PlatformVILastVTStatus() still gives the previous status while the tools
    // handle this one.
    g_lastStatus = status;
    return VI::OnVTStatusMessage(master, maskId, softKeyMaskId, busyCodes, functionCode);
}

std::uint32_t PlatformVIBase::OnLanguageChange(const char* code, bool sendEndOfPool, bool force)
{
    // Before the terminal has accepted the pool, a change goes through only when forced.
    if (GetContext().state.load() != VIAPIState::PoolAccepted && !force)
        return 0;
    char current[3];
    CurrentLanguage(current);
    // A null code or one shorter than two letters changes nothing and leads straight to the
    // notification with the present language.
    if (code != nullptr && code[0] != '\0' && code[1] != '\0') {
        {
            std::lock_guard guard(m_listLock);
            m_messages.Notify();
        }
        if (std::strncmp(code, current, 2) != 0) {
            char wanted[3] = {code[0], code[1], '\0'};
            {
                std::lock_guard guard(g_languageLock);
                std::memcpy(g_language, wanted, 3);
            }
            std::memcpy(current, wanted, 3);
            // The old pool data is cleared first, so the transfer carries only what the new
            // language file loads.
            m_pool.ClearPoolData();
            if (m_pool.LoadLanguageFile(wanted) != 0 && TransferPool(sendEndOfPool)) {
                m_languageSent = true;
                RefreshList();
                ToolTasksCall(TOOL_CMD_LANGUAGE_CHANGED, current[0], current[1]);
                // After a successful change the companions are told twice, here with changed true
                // and at the end with false: going from "en" to "de" reports "de" both times.
                PlatformVINotifyLanguage(current, true);
            }
        } else {
            RefreshList();
        }
    }
    PlatformVINotifyLanguage(current, false);
    return 0;
}

std::uint32_t PlatformVIBase::OnPowerChange(std::uint8_t powerState)
{
    switch (powerState) {
    case POWER_STATE_NORMAL:
        // Reading and clearing the mark in one step makes the wake-up run once per sleep. Without
        // a sleep before it, this state just sets RUNNING.
        if (m_asleep.exchange(0) != 0) {
            PlatformVIReclaimVehicleNode();
            const std::uint32_t node = GetContext().node.load();
            // A node that shares its address does not reconnect, as the address is not its own to
            // claim.
            if (node < VIAPI_NO_NODE && ISONodeSharesAddress(static_cast<std::uint8_t>(node)) == 0)
                Reconnect(false);
            ToolTasksCall(TOOL_CMD_RESUME, 0, 0);
        }
        SyncComponent::SetSyncFlag(CompMaskLow(COMP_MESSAGE_CENTER), CompMaskHigh(COMP_MESSAGE_CENTER),
                                   SYNC_FLAG_RUNNING);
        break;
    case POWER_STATE_SLEEP_PEND:
        // The tools are suspended before the message center handles its own key and gives up
        // RUNNING.
        ToolTasksCall(TOOL_CMD_SUSPEND, 0, 0);
        OnSoftKeyReleased(kMessageListKey);
        SyncComponent::ResetSyncFlag(CompMaskLow(COMP_MESSAGE_CENTER), CompMaskHigh(COMP_MESSAGE_CENTER),
                                     SYNC_FLAG_RUNNING);
        break;
    case POWER_STATE_SLEEP_IMMINENT: {
        std::lock_guard guard(m_listLock);
        m_messages.Clear();
        // Tells the next normal state that the nodes must claim their addresses again.
        m_asleep = 1;
        break;
    }
    case POWER_STATE_SHUTDOWN:
        // Asks the tools to close; the wait for their tasks to end is made by
        // PlatformVITaskEntry().
        ToolTasksCall(TOOL_CMD_CLOSE, 0, 0);
        break;
    default:
        break;
    }
    PlatformVINotifyPower(powerState);
    return 0;
}

std::uint32_t PlatformVIBase::OnSoftKeyPress(std::uint16_t, bool) { return 0; }

// Takes the list lock itself, so it is called with the lock released.
void PlatformVIBase::RefreshList()
{
    std::lock_guard guard(m_listLock);
    m_messages.Refresh();
}
