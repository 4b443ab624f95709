#include <array>
#include <vector>

#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTTestAutomation.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTHistories.hpp"
#include "VTObjects/VTDataMask.hpp"
#include "VTObjects/VTWorkingSet.hpp"

// The VT Status Message (0xFE) that tells every working set what is shown
// and whether the terminal is busy, the extended status (0x68) for the
// display's own clients, one status per working set shown in a layout
// region, and the alarm suppression broadcast (0x67); and the end of open
// operator input when the shown pool changes.

namespace {

constexpr std::uint8_t kStatus = 0xFE;
constexpr std::uint8_t kExtendedStatus = 0x68;
constexpr std::uint8_t kSuppressAlarms = 0x67;
constexpr std::uint8_t kChangeActiveMaskNotice = 0x06;  // VT Change Active Mask (VT-to-ECU)
constexpr std::uint8_t kEsc = 0x04;                     // VT ESC (VT-to-ECU)
constexpr std::uint16_t kNone = 0xFFFF;

// Both statuses: address, mask, soft key mask, one byte of their own, 0.
std::array<std::uint8_t, 8> StatusBytes(std::uint8_t code, const VTActivePoolInfo& info, std::uint8_t byte6)
{
    return {code,
            info.address,
            std::uint8_t(info.maskId),
            std::uint8_t(info.maskId >> 8),
            std::uint8_t(info.softKeyMaskId),
            std::uint8_t(info.softKeyMaskId >> 8),
            byte6,
            0};
}

// Closes a drop-down list or an in-place edit through the field itself, so
// that its own state (open flag, value at opening) closes with the record.
void CloseFieldInput(VT& vt, VTPoolObjRef& record)
{
    const VTPoolObjRef open = record;
    if (open.IsNull())
        return;
    if (VTDisplayable* field = vt.FindPoolObject(open))
        field->OnEsc();
    // A field whose pool went takes its record with it.
    if (record == open)
        record = VTPoolObjRef();
}

}  // namespace

void VT::CloseActiveInput(bool includeRegions)
{
    m_screenManager.ClearPendingInput();
    if (m_keyboard.IsShown() || m_numberPad.IsOpen() || !VTNumberEditRecord().IsNull() || VTIsDropDownOpen() ||
        (includeRegions && VTProprietaryRegionsKX3::IsMenuOpen()))
        SendInputEsc();
    // The string on the keyboard and the number on the pad stay as they
    // were and leave their edits.
    if (VTKeyboardKX3::IsShown())
        m_keyboard.CancelKeyboard();
    if (VTNumberPad::IsOpen())
        m_numberPad.CancelPad();
    ClosePad();
    if (includeRegions)
        m_proprietaryRegions.CloseMenu();
    CloseFieldInput(*this, VTOpenDropDownRecord());
    CloseFieldInput(*this, VTNumberEditRecord());
}

void VT::SendInputEsc()
{
    if (GetActivePool() == nullptr)
        return;
    VTPoolObjRef open = VTOpenDropDownRecord();
    for (const VTPoolObjRef& next : {VTNumberEditRecord(), m_numberPad.GetTarget(), m_keyboard.GetTarget()})
        if (open.IsNull())
            open = next;
    const bool none = open.IsNull();
    const std::uint16_t objectId = none ? kNone : open.GetObjectId();
    const std::uint8_t bytes[8] = {kEsc, std::uint8_t(objectId), std::uint8_t(objectId >> 8), std::uint8_t(none ? 1 : 0),
                                   0xFF, 0xFF, 0xFF, 0xFF};
    VTSmallMessage esc;
    esc.SetData(bytes, sizeof bytes, VT_MSG_KIND_VT_TO_ECU);
    esc.SetSource(none ? m_activePoolId.load() : open.GetPoolId());
    SendMessage(esc);
}

void VT::UpdateActivePoolInfo()
{
    VTActivePoolInfo info;
    const std::uint16_t id = m_activePoolId;
    if (id < ISO_NODE_TABLE_SIZE) {
        info.address = ISOGetNodeAddress(static_cast<std::uint8_t>(id));
        info.bus = ISOGetNodeBus(static_cast<std::uint8_t>(id));
    }
    if (VTObjectPool* pool = GetObjectPool(id)) {
        if (auto* workingSet = dynamic_cast<VTWorkingSet*>(pool->GetWorkingSet())) {
            info.changeKind = workingSet->GetActiveAlarmMaskId() != kNone ? 1 : 0;
            const std::uint16_t maskId = workingSet->GetActiveMaskId();
            if (maskId != kNone) {
                info.maskId = maskId;
                if (auto* mask = dynamic_cast<VTDataMask*>(pool->GetMaskObject(maskId))) {
                    info.maskPriority = mask->GetType() == VT_TYPE_ALARM_MASK ? mask->GetPriority() : 3;
                    info.softKeyMaskId = mask->GetSoftKeyMaskId();
                }
            }
        }
    }
    // What the next mask change report tells of the data mask.
    if (IsAutomatedTestMode())
        VTTestRecordDataMask(id, info.maskId, info.softKeyMaskId);
    SetActivePoolInfo(info);
}

int VT::SetActivePoolInfo(const VTActivePoolInfo& info)
{
    if (m_actPol.Take(0) != 0) {
        DebugPrintf("VT::SetActivePoolInfo(): failed to take mutex \n");
        return 0;
    }
    const bool moved = info.maskId != m_activePoolInfo.maskId || info.address != m_activePoolInfo.address ||
                       info.bus != m_activePoolInfo.bus;
    m_activePoolInfo = info;
    m_actPol.Give();
    if (moved)
        m_layoutManager.OnActivePoolChanged(m_activePoolId);
    return 1;
}

int VT::GetActivePoolInfo(VTActivePoolInfo& info)
{
    if (m_actPol.Take(0) != 0)
        return 0;
    info = m_activePoolInfo;
    m_actPol.Give();
    return 1;
}

void VT::PublishActivePoolInfo()
{
    MarkProprietaryStatusChanged();
    UpdateActivePoolInfo();
}

void VT::SendStatusMessage(bool periodic)
{
    if (!m_statusActive.load()) {
        if (periodic)
            DebugHistoryLog(VTStatusTaskLog(), "VT::SendStatusMessage(): status message not active !!!!!!\n");
        return;
    }
    VTActivePoolInfo info = m_lastSentInfo;
    if (GetActivePoolInfo(info) != 0) {
        const VTActivePoolInfo& last = m_lastSentInfo;
        const bool moved = info.address != last.address || info.bus != last.bus;
        if (moved || info.maskId != last.maskId || info.softKeyMaskId != last.softKeyMaskId ||
            info.maskPriority != last.maskPriority) {
            m_statusChanged = true;
            m_proprietaryStatusChanged = true;
        }
    }
    if (m_proprietaryStatusChanged.exchange(false)) {
        std::array<std::uint8_t, 8> extended =
            StatusBytes(kExtendedStatus, info, std::uint8_t(info.changeKind + 16 * info.maskPriority));
        VTCanSendStatusMessage(extended.data(), info.bus, true);
    }
    if (periodic || m_statusChanged.exchange(false)) {
        m_lastSentInfo = info;
        m_statusChanged = false;
        std::array<std::uint8_t, 8> status = StatusBytes(kStatus, info, m_busyFlags.load());
        VTCanSendStatusMessage(status.data(), info.bus, false);
        SendRegionStatusMessages();
    }
    if (periodic)
        DebugHistoryLog(VTStatusTaskLog(), "VT::SendStatusMessage(): status message active \n");
}

void VT::SendChangeActiveMask(std::uint16_t poolId)
{
    VTObjectPool* pool = GetObjectPool(poolId);
    if (pool == nullptr || poolId >= 256 || !pool->IsProprietaryPool())
        return;
    auto* workingSet = dynamic_cast<VTWorkingSet*>(pool->GetWorkingSet());
    const std::uint16_t maskId = workingSet != nullptr ? workingSet->GetActiveMaskId() : kNone;
    if (maskId == kNone)
        return;
    const std::uint8_t bytes[8] = {kChangeActiveMaskNotice, std::uint8_t(maskId), std::uint8_t(maskId >> 8), 0, 0xFF, 0xFF,
                                   0xFF, 0xFF};
    VTSmallMessage notice;
    notice.SetData(bytes, sizeof bytes, VT_MSG_KIND_VT_TO_ECU);
    notice.SetSource(poolId);
    SendMessage(notice);
}

void VT::SendRegionStatusMessages()
{
    // The message handler places and clears the regions' objects under the
    // message lock, as the render pass reads them. The status never waits
    // for that lock (a store holds it for its whole write, and the status
    // must go on telling the terminal busy meanwhile): while another thread
    // holds it, the copy read last is sent again.
    if (m_msgBusy.Take(0) == SC_SUCCESS) {
        std::vector<VTPoolObjRef> shown;
        m_layoutManager.AddStatusObjects(shown);
        m_proprietaryRegions.AddStatusObjects(shown);
        m_msgBusy.Give();
        m_lastShownInRegions = std::move(shown);
    }
    const std::vector<VTPoolObjRef>& shown = m_lastShownInRegions;
    for (const VTPoolObjRef& reference : shown) {
        const std::uint16_t poolId = reference.GetPoolId();
        if (poolId == kNone || reference.GetObjectId() == kNone || poolId >= 256)
            continue;
        std::uint8_t count = 0;
        std::uint8_t position = 0;
        for (const VTPoolObjRef& other : shown) {
            if (other.GetPoolId() != poolId || other.GetObjectId() == kNone)
                continue;
            ++count;
            if (&other == &reference)
                position = count;
        }
        const std::uint16_t objectId = reference.GetObjectId();
        const std::uint8_t bytes[8] = {kStatus, 0xFF, std::uint8_t(objectId), std::uint8_t(objectId >> 8), 0xFF, 0xFF,
                                       m_busyFlags.load(), std::uint8_t(count + 16 * position)};
        VTSmallMessage status;
        status.SetData(bytes, sizeof bytes, VT_MSG_KIND_VT_TO_ECU);
        status.SetSource(poolId);
        SendMessageOnCAN(status);
    }
}

void VT::SendSuppressAlarms()
{
    const std::int16_t left = m_alarmSuppression.load();
    if (left < 0)
        return;
    DebugHistoryLog(VTStatusTaskLog(), "VT::SendSuppressAlarms(): timer=%d\n", int(left));
    const std::uint8_t bytes[8] = {kSuppressAlarms, std::uint8_t(left > 0 ? 1 : 0), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    VTSmallMessage suppress;
    suppress.SetData(bytes, sizeof bytes, VT_MSG_KIND_VT_TO_ECU);
    suppress.SetSource(ISO_GLOBAL_ADDRESS);
    SendMessage(suppress);
}

void VT::StopStatusMessage()
{
    m_statusActive = false;
    DebugHistoryLog(VTTaskLog(), "VT::StopStatusMessage()\n");
}

void VT::ResumeStatusMessage()
{
    m_statusActive = true;
    DebugHistoryLog(VTTaskLog(), "Resume Status Message\n");
}
