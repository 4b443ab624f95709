#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTDebug.hpp"
#include "PlatformVT/VTHold.hpp"
#include "PlatformVT/VTResponseMaker.hpp"
#include "PlatformVT/VTServiceMessages.hpp"
#include "PlatformVT/VTTestAutomation.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTObjects/VTFields.hpp"

// The terminal's two message stages. The first (VTMsgRes) sees everything
// that arrives, answers what it can at once and keeps each implement's
// messages in order behind its busy pool; the second (VTMsgHnd) does the
// work that changes pools or the screen and releases the implement's held
// messages with the resume message 0xE1.

namespace {

constexpr std::uint8_t kResume = 0xE1;
constexpr std::uint8_t kWorkingSetMaintenance = 0xFF;
constexpr std::uint8_t kPointingEvent = 0x13;
constexpr std::uint8_t kKeyEvent = 0x14;
constexpr std::uint32_t kPrintScreenKey = 46;
constexpr std::uint8_t kUpdateAlarm = 0x62;
// The terminal's own: dim mode asked for from outside the message thread.
constexpr std::uint8_t kDimModeRequest = 0xE3;
// The terminal's own: a touch release's test report, made where the objects
// may be read.
constexpr std::uint8_t kSelectReport = VT_TEST_SELECT_REPORT;
constexpr std::uint32_t kEcuToVtPgn = 0xE700;
constexpr std::uint32_t kMessageCentreFunction = 3;
constexpr std::uint32_t kRebuildPending = 0x40;
constexpr std::uint32_t kLayoutPending = 0x04;
constexpr std::uint16_t kNoObject = 0xFFFF;
constexpr std::uint32_t kSmallMessage = VTSmallMessage::kCapacity;

constexpr std::uint32_t kForward = VT_RESULT_DEFER;
constexpr std::uint32_t kSecondStage = VT_RESULT_SECOND_STAGE;
constexpr std::uint32_t kAnswer = VT_RESULT_RESPOND;
constexpr std::uint32_t kNoAnswer = VT_RESULT_NO_RESPONSE;
constexpr std::uint32_t kNoPool = VT_RESULT_INVALID_OBJECT;
constexpr std::uint32_t kInvalidValue = VT_RESULT_INVALID_VALUE;

bool IsProprietary(const VTMessage& m) { return m.GetKind() == VT_MSG_KIND_PROPRIETARY; }

std::uint8_t ByteAt(const VTMessage& m, std::uint32_t pos, std::uint8_t absent = 0xFF)
{
    return pos < m.GetMessageLength() ? m.GetUCHAR(pos) : absent;
}

// Object ids beyond the message's end count as none.
std::uint16_t IdAt(const VTMessage& m, std::uint32_t pos)
{
    return pos + 1 < m.GetMessageLength() ? m.GetUSHRT(pos) : kNoObject;
}

// A zero-ended text from pos, never beyond the message.
std::string TextFrom(const VTMessage& m, std::uint32_t pos)
{
    std::string text;
    const std::uint8_t* bytes = m.GetBuffer();
    for (std::uint32_t i = pos; bytes != nullptr && i < m.GetMessageLength() && bytes[i] != 0; ++i)
        text.push_back(static_cast<char>(bytes[i]));
    return text;
}

// Byte 7 of an audio command carries what the sound manager said when the
// receive path played it: 0 done, 1 failed, 2 busy.
std::uint32_t AudioResultBits(const VTMessage& m)
{
    switch (ByteAt(m, 7, 0)) {
    case 0:
        return 0;
    case 2:
        return VTResponseMaker::kAudioBusy;
    default:
        return VTResponseMaker::kOtherError;
    }
}

std::uint32_t PoolCommand(VTObjectPool* pool, const VTMessage& m, bool firstStage)
{
    if (pool == nullptr)
        return kNoPool;
    std::uint32_t result = firstStage ? pool->PreProcessMessage(m) : pool->ProcessMessage(m);
    const std::uint8_t code = m.GetCommand();
    if (m.GetKind() == VT_MSG_KIND_ECU_TO_VT && (code == 0xA3 || code == 0xA4))
        result |= AudioResultBits(m);
    return result;
}

// The value of a string variable, cut at a zero byte; false without such an
// object.
bool StringVariableValue(VTObjectPool& pool, std::uint16_t id, std::string& value)
{
    const auto* variable = dynamic_cast<const VTStringVariable*>(pool.GetStringVariable(id));
    if (variable == nullptr)
        return false;
    const std::string& stored = variable->GetValue();
    value.assign(stored, 0, std::min(stored.size(), stored.find('\0')));
    return true;
}

VTObjectPool* MessageCentrePool(VT& vt)
{
    return vt.GetObjectPool(NetworkSettingsGetClaimedAddress(kMessageCentreFunction));
}

// A command is a frame of eight bytes, and one that names its texts carries
// their three ids through byte 9: a shorter one would be read as zeros.
constexpr std::uint32_t kAlarmLength = 8;
constexpr std::uint32_t kAlarmWithTextsLength = 10;

bool AlarmCutShort(const VTMessage& m)
{
    const bool texts = (ByteAt(m, 1, 0) & 0x08) != 0;
    return m.GetMessageLength() < (texts ? kAlarmWithTextsLength : kAlarmLength);
}

std::uint32_t CheckMessageCentreAlarm(VT& vt, const VTMessage& m)
{
    VTObjectPool* source = vt.GetObjectPool(static_cast<std::uint16_t>(m.GetSource()));
    if (MessageCentrePool(vt) == nullptr || source == nullptr)
        return 0;
    if (AlarmCutShort(m))
        return kInvalidValue;
    if ((ByteAt(m, 1, 0) & 0x08) == 0)
        return kSecondStage;
    for (std::uint32_t pos : {4u, 6u, 8u}) {
        const std::uint16_t id = IdAt(m, pos);
        if (id != kNoObject && source->GetStringVariable(id) == nullptr)
            return kInvalidValue;
    }
    return kSecondStage;
}

bool AlarmTextAllowed(const VTMessage& m)
{
    const std::uint8_t mode = ByteAt(m, 1, 0);
    const std::string text = TextFrom(m, 9);
    return text.empty() || (mode >= 8 && mode <= 10 && text.size() <= 10);
}

std::uint32_t CheckAlarmText(const VTMessage& m)
{
    if (ByteAt(m, 1, 0) < 3)
        return 0;
    return AlarmTextAllowed(m) ? kSecondStage : kInvalidValue;
}

// The alarm goes on to the display's message centre client as an update,
// with the source's texts when it names them.
std::uint32_t ForwardMessageCentreAlarm(VT& vt, const VTMessage& m)
{
    VTObjectPool* centre = MessageCentrePool(vt);
    VTObjectPool* source = vt.GetObjectPool(static_cast<std::uint16_t>(m.GetSource()));
    if (centre == nullptr || source == nullptr)
        return 0;
    if (AlarmCutShort(m))
        return kInvalidValue;
    const std::uint8_t flags = ByteAt(m, 1, 0);
    const std::uint8_t address =
        m.GetSource() < ISO_NODE_TABLE_SIZE ? ISOGetNodeAddress(static_cast<std::uint8_t>(m.GetSource())) : 0xFF;
    std::vector<std::uint8_t> bytes = {kUpdateAlarm, flags, ByteAt(m, 2), ByteAt(m, 3), address, 0xFF, 0xFF};
    if ((flags & 0x08) != 0) {
        std::string texts[3];
        std::size_t block = 3;
        for (int i = 0; i < 3; ++i) {
            const std::uint16_t id = IdAt(m, 4 + 2 * std::uint32_t(i));
            if (id != kNoObject && !StringVariableValue(*source, id, texts[i]))
                return kInvalidValue;
            block += texts[i].size();
        }
        if (block > 0xFFFF)
            return kInvalidValue;
        bytes.push_back(std::uint8_t(block));
        bytes.push_back(std::uint8_t(block >> 8));
        for (const std::string& text : texts) {
            bytes.insert(bytes.end(), text.begin(), text.end());
            bytes.push_back(0);
        }
    } else {
        bytes[1] = flags & 0x07;
        bytes.push_back(0xFF);
    }
    VTLargeMessage update;
    if (!update.SetData(bytes.data(), std::uint32_t(bytes.size()), VT_MSG_KIND_VT_TO_ECU))
        return VT_RESULT_NO_MEMORY;
    update.SetSource(centre->GetPoolIdValue());
    vt.SendMessage(update);
    return 0;
}

std::uint32_t UpdateAlarmText(VT& vt, const VTMessage& m)
{
    const std::uint8_t mode = ByteAt(m, 1, 0);
    if (mode <= 2)
        return 0;
    if (!AlarmTextAllowed(m))
        return kInvalidValue;
    vt.GetProprietaryRegions().ShowAlarmText(mode & 0x07, TextFrom(m, 9));
    return 0;
}

}  // namespace

// --- First stage ---

VTObjectPool* VT::GetMessagePool(const VTMessage& message)
{
    const std::uint8_t code = message.GetCommand();
    if (IsProprietary(message) && (code == kPointingEvent || code == kKeyEvent))
        return nullptr;
    return GetObjectPool(static_cast<std::uint16_t>(message.GetSource()));
}

std::uint32_t VT::HandleIncomingMessage(VTMessage& message)
{
    const std::uint8_t code = message.GetCommand();
    if (IsInternalSource(message.GetSource())) {
        if (code != kResume)
            m_con.PostCopy(&message);
        return 0;
    }
    m_resBusy.Take();
    VTObjectPool* pool = GetMessagePool(message);
    if (pool == nullptr || !pool->IsDeferring() || code == kWorkingSetMaintenance) {
        const std::uint32_t result = DispatchIncomingMessage(message);
        m_resBusy.Give();
        return FinishIncomingMessage(message, result);
    }
    // Only the second stage's own resume releases a pool: a node cannot jump
    // its own queue by sending the code.
    if (code == kResume && IsProprietary(message)) {
        pool->SetDeferring(false);
        m_resBusy.Give();
        return ReplayDeferred(message);
    }
    Defer(*pool, message);
    m_resBusy.Give();
    return 0;
}

void VT::Defer(VTObjectPool& pool, const VTMessage& message)
{
    auto& queue = pool.GetDeferredMessages();
    std::size_t& bytes = m_deferredBytes[pool.GetPoolIdValue()];
    if (queue.empty())
        bytes = 0;
    const std::uint32_t length = message.GetMessageLength();
    if (queue.size() >= kMaxDeferredMessages || bytes + length > kMaxDeferredBytes) {
        DebugPrintf("VT: WARNING - pool %u holds too many messages; 0x%02x dropped\n",
                    unsigned(pool.GetPoolIdValue()), unsigned(message.GetCommand()));
        return;
    }
    std::unique_ptr<VTMessage> copy;
    if (length <= kSmallMessage)
        copy.reset(new (std::nothrow) VTSmallMessage);
    else
        copy.reset(new (std::nothrow) VTLargeMessage);
    if (copy == nullptr || !copy->CopyFrom(message)) {
        DebugPrintf("VT: ERROR - no memory to hold message 0x%02x of pool %u; dropped\n",
                    unsigned(message.GetCommand()), unsigned(pool.GetPoolIdValue()));
        return;
    }
    queue.push_back(std::move(copy));
    bytes += length;
}

// Replays the pool's held messages through the same table until one of them
// makes the pool busy again; the rest wait for the next resume.
std::uint32_t VT::ReplayDeferred(const VTMessage& resume)
{
    std::uint32_t result = 0;
    m_resBusy.Take();
    VTObjectPool* pool = GetMessagePool(resume);
    while (pool != nullptr && !pool->IsDeferring() && !pool->GetDeferredMessages().empty()) {
        std::unique_ptr<VTMessage> next = std::move(pool->GetDeferredMessages().front());
        pool->GetDeferredMessages().pop_front();
        std::size_t& bytes = m_deferredBytes[pool->GetPoolIdValue()];
        bytes -= std::min<std::size_t>(bytes, next->GetMessageLength());
        result = DispatchIncomingMessage(*next);
        m_resBusy.Give();
        result = FinishIncomingMessage(*next, result);
        next.reset();
        m_resBusy.Take();
        pool = GetMessagePool(resume);
    }
    m_resBusy.Give();
    return result;
}

std::uint32_t VT::DispatchIncomingMessage(VTMessage& m)
{
    VTObjectPool* pool = GetMessagePool(m);
    const std::uint8_t code = m.GetCommand();
    std::uint32_t result = 0;
    switch (code) {
    case 0x11:  // Object Pool Transfer
    case 0x12:  // End of Object Pool
    case 0x20:  // Auxiliary Assignment Type 1
    case 0x24:  // Auxiliary Assignment Type 2
    case 0xB2:  // Delete Object Pool
    case 0xD0:  // Store Version
    case 0xD1:  // Load Version
    case 0xD2:  // Delete Version
    case 0xDF:  // Get Versions
        result = kForward;
        break;
    case 0x27:  // GPS data, time and date request, power state: the
    case 0x28:  // terminal's own handlers post them; from the bus they are
    case 0x29:  // ordinary object commands.
        result = IsProprietary(m) ? kForward : PoolCommand(pool, m, true);
        break;
    case kPointingEvent:
    case kKeyEvent:
        result = kSecondStage;
        break;
    case 0x22:  // Preferred Assignment
    case 0x25:  // Auxiliary Input Status Type 2 Enable
    case 0x26:  // Auxiliary Input Type 2 Status
        result = kForward;
        break;
    case 0x32:  // working set master
        // The pool registry changes only under both the message and the
        // resource lock, and this stage must never wait for the message lock
        // (the second stage holds it while it posts to this stage's queue):
        // the pool is made on the second stage, in turn with what follows.
        result = kForward;
        break;
    case 0x61:
        result = CheckMessageCentreAlarm(*this, m);
        break;
    case kUpdateAlarm:
        result = CheckAlarmText(m);
        break;
    case 0x64:
        result = m_proprietaryRegions.OnGetRegions(m);
        break;
    case 0x65:
        result = m_proprietaryRegions.CheckShowInRegion(m);
        if (IsAutomatedTestMode())
            VTTestReportLeftRegionChange();
        break;
    case 0x67:  // alarm suppression and parameter writes are the display's
    case 0xE0:  // own: from a bus node they do nothing and get no answer
        result = kNoAnswer;
        break;
    case 0xC0:  // the technical data, answered by the response maker
    case 0xC2:
    case 0xC3:
    case 0xC4:
    case 0xC7:
    case kResume:
        result = 0;
        break;
    case kWorkingSetMaintenance:
        // With no pool yet the master message ahead of it may still be on
        // its way to the second stage: that stage judges it after it.
        result = pool != nullptr ? OnWorkingSetMaintenance(m.GetSource()) : kForward;
        break;
    default:
        result = PoolCommand(pool, m, true);
        break;
    }
    if (pool != nullptr && (result & kForward) != 0)
        pool->SetDeferring(true);
    return result;
}

std::uint32_t VT::FinishIncomingMessage(VTMessage& m, std::uint32_t result)
{
    if ((result & (kSecondStage | kForward)) != 0)
        m_con.PostCopy(&m);
    result &= ~kSecondStage;
    if ((result & kForward) == 0 && m.GetCommand() != kResume && (result & kNoAnswer) == 0)
        if (TheVTResponseMaker().MakeResponse(&m, result) == 0)
            SendMessage(m);
    return result;
}

std::uint32_t VT::OnWorkingSetMaintenance(std::uint32_t source)
{
    if (VTObjectPool* pool = GetObjectPool(static_cast<std::uint16_t>(source)))
        pool->OnWorkingSetMaintenance(source);
    else if (source < 256)
        VTCanSendNack(kEcuToVtPgn, source);
    return 0;
}

// --- Second stage ---

std::uint32_t VT::SetAlarmSuppression(std::int16_t seconds)
{
    std::int16_t current = m_alarmSuppression.load();
    std::int16_t target;
    do {
        target = seconds == 0 && current >= 1 ? std::int16_t(1) : seconds;
    } while (!m_alarmSuppression.compare_exchange_weak(current, target));
    return 0;
}

bool VT::IsObjectShownAfterChanges(const VTPoolObjRef& object)
{
    // The requests are otherwise taken by the next pass: until then the
    // screen holds the mask shown before.
    if ((m_pendingInvalidation.load() & (kRebuildPending | kLayoutPending)) != 0) {
        TakeRedrawRequests(0x01);
        m_screenManager.BuildScreenItems();
    }
    return IsObjectShown(object);
}

VTObjectPool* VT::PreprocessInputEvent(const VTMessage& message)
{
    const std::uint8_t code = message.GetCommand();
    if (!IsProprietary(message) || (code != kPointingEvent && code != kKeyEvent))
        return GetObjectPool(static_cast<std::uint16_t>(message.GetSource()));
    if (code == kPointingEvent) {
        m_userActivityTime = TimerServiceGetTimestamp();
        if ((m_pendingInvalidation.load() & kRebuildPending) != 0) {
            TakeRedrawRequests(0x01);
            m_screenManager.BuildScreenItems();
        }
        // Byte 5 is the state as a signed byte: 1 pressed, -1 released.
        m_screenManager.OnTouch(message.GetSHRT(1), message.GetSHRT(3),
                                static_cast<std::int8_t>(ByteAt(message, 5, 0)));
        return nullptr;
    }
    std::uint32_t key = 0;
    message.GetKeyPressMessage(key);
    if (key == 47 || key == 48) {
        if (key == 47)
            m_userSettings.OnSlashKey();
        else
            m_userSettings.OnZeroKey();
        return nullptr;
    }
    if (key == kPrintScreenKey) {
        // A node's request, not the operator's: no user activity, no focus;
        // the key handler only forgets a pending Enter press.
        m_printScreen.PrintScreen(message, m_surface);
        m_screenManager.OnKey(message);
        return nullptr;
    }
    m_userActivityTime = TimerServiceGetTimestamp();
    bool dropped = false;
    if (!m_screenManager.IsDropDownOpen() && !m_screenManager.IsEditOpen() && (key == 1 || key == 2)) {
        // Arrow keys that come faster than the screen is redrawn would move
        // the focus past what the operator can see.
        dropped = (m_keyCount > 0 || m_screenManager.IsInputObjectSelected()) && VTMetricsGetDumpFastUIMMessages();
        ++m_keyCount;
    }
    if (!dropped) {
        if ((key == 4 || key == 6) && (m_pendingInvalidation.load() & kRebuildPending) != 0) {
            TakeRedrawRequests(0x01);
            m_screenManager.BuildScreenItems();
        }
        m_screenManager.OnKey(message);
    }
    return nullptr;
}

std::uint32_t VT::OnAuxiliaryMessage(const VTMessage& message)
{
    // The sender's own pool first; the payload names objects, not pools.
    if (VTObjectPool* pool = GetObjectPool(static_cast<std::uint16_t>(message.GetSource())))
        pool->ProcessMessage(message);
    m_auxControls.HandleMessage(message);
    return 0;
}

std::uint32_t VT::DispatchMessage(VTMessage& m, VTObjectPool*& pool, bool internal)
{
    const std::uint32_t source = m.GetSource();
    const bool proprietary = IsProprietary(m);
    switch (m.GetCommand()) {
    case 0x11: {  // Object Pool Transfer
        std::uint32_t result;
        {
            VTHold resources(m_resBusy);
            const std::uint32_t length = m.GetMessageLength();
            result = OnObjectPoolTransfer(source, length > 1 ? m.GetBuffer() + 1 : nullptr, length > 0 ? length - 1 : 0);
        }
        m.SetKind(VT_MSG_KIND_NONE);
        return result | kAnswer;
    }
    case 0x12: {  // End of Object Pool
        VTHold resources(m_resBusy);
        std::uint16_t faulty = 0xFFFF;
        const std::uint32_t result = OnEndOfObjectPool(source, &faulty);
        // The answer's faulty object id (bytes 4-5); its parent stays
        // unknown (0xFFFF).
        if (result != 0 && m.GetMessageLength() >= 8) {
            m.SetUCHAR(4, static_cast<std::uint8_t>(faulty));
            m.SetUCHAR(5, static_cast<std::uint8_t>(faulty >> 8));
        }
        return result | kAnswer;
    }
    case 0x22:
    case 0x25:
    case 0x26:
        return OnAuxiliaryMessage(m) | kAnswer;
    case 0x24:
        return (proprietary ? m_userSettings.GetBrightness().OnNetworkBrightnessData(m) : OnAuxiliaryMessage(m)) | kAnswer;
    case 0x27:
        return proprietary ? m_userSettings.OnGPSTimeUpdate(m) | kAnswer : PoolCommand(pool, m, false);
    case 0x28:
        return proprietary ? VTCanSendTimeDate(m) | kAnswer : PoolCommand(pool, m, false);
    case 0x29:
        if (proprietary) {
            VTHold resources(m_resBusy);
            return OnPowerStateChanged(ByteAt(m, 1, 0), ByteAt(m, 2, 0) != 0) | kAnswer;
        }
        return PoolCommand(pool, m, false);
    case 0x2A:
        if (proprietary) {
            pool = nullptr;
            return VTTestHandleCommand(m);
        }
        return 0;
    case 0x32: {
        // The pool registry changes under both locks: this stage and the
        // render read it under the message lock, the first stage and the
        // stack's claim callbacks under the resource lock.
        VTHold resources(m_resBusy);
        return OnWorkingSetMaster(static_cast<std::uint8_t>(source), ByteAt(m, 1, 0)) | kAnswer;
    }
    case 0x61:
        return ForwardMessageCentreAlarm(*this, m);
    case kUpdateAlarm:
        return UpdateAlarmText(*this, m);
    case 0x64:
        return m_proprietaryRegions.OnGetRegions(m);
    case 0x65: {
        const std::uint32_t shown = m_proprietaryRegions.OnShowInRegion(m);
        if (IsAutomatedTestMode())
            VTTestReportLeftRegionChange();
        return shown;
    }
    case 0x67:
        return internal ? SetAlarmSuppression(std::int16_t(ByteAt(m, 1, 0))) | kAnswer : kNoAnswer;
    case 0x68:
        return proprietary ? m_userSettings.OnTroubleCodeStatus(m) | kAnswer : 0;
    case kSelectReport:
        if (!proprietary || !internal)
            return PoolCommand(pool, m, false);
        VTTestReportOnSelectObject(static_cast<std::int16_t>(IdAt(m, 1)), static_cast<std::int16_t>(IdAt(m, 3)),
                                   IdAt(m, 5), IdAt(m, 7));
        return kNoAnswer;
    case kDimModeRequest:
        if (!proprietary)
            return PoolCommand(pool, m, false);
        m_userSettings.GetBrightness().SetDimMode(ByteAt(m, 1, 0) != 0, ByteAt(m, 2, 0) != 0);
        return kNoAnswer;
    case VTAuxControlLink::kScreenWorkCommand:
        if (!proprietary || !internal)
            return PoolCommand(pool, m, false);
        m_auxControls.ApplyScreenWork();
        return kNoAnswer;
    case 0xB2: {  // Delete Object Pool
        VTHold resources(m_resBusy);
        return OnDeleteObjectPool(source, true) | kAnswer;
    }
    case 0xC0:
    case 0xC2:
    case 0xC3:
    case 0xC4:
    case 0xC7:
        return kAnswer;
    case 0xD0:
        return OnStoreVersion(m) | kAnswer;
    case 0xD1: {
        VTHold resources(m_resBusy);
        return OnLoadVersion(m) | kAnswer;
    }
    case 0xD2:
        return OnDeleteVersion(m) | kAnswer;
    case 0xDF:
        return OnGetVersions(m) | kAnswer;
    case 0xE0:
        return internal ? m_obdNodeManager.OnSetParameter(&m) | kAnswer : kNoAnswer;
    case kWorkingSetMaintenance: {
        // The first stage counts a pool's maintenance under the resource
        // lock; one sent ahead of its pool is counted here.
        VTHold resources(m_resBusy);
        return OnWorkingSetMaintenance(source) | kAnswer;
    }
    default:
        return PoolCommand(pool, m, false);
    }
}

std::uint32_t VT::HandleMessage(VTMessage& message)
{
    const std::uint32_t source = message.GetSource();
    const bool internal = IsInternalSource(source);
    bool resume = false;
    std::uint32_t result = 0;
    VTTraceMessage(&message, false);
    {
        VTHold messages(m_msgBusy);
        VTObjectPool* pool = PreprocessInputEvent(message);
        result = DispatchMessage(message, pool, internal);
        if ((result & kNoAnswer) != 0)
            return result;
        if ((result & kAnswer) != 0 || internal) {
            result &= ~kAnswer;
            if (TheVTResponseMaker().MakeResponse(&message, result) == 0)
                SendMessage(message);
            resume = pool != nullptr && !internal;
        }
    }
    // Posted once the terminal's lock is let go: the post waits while the
    // first stage's pump has no free message.
    if (resume) {
        const std::uint8_t bytes[8] = {kResume, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        m_handCon.Post(source, bytes, sizeof bytes, VT_MSG_KIND_PROPRIETARY);
    }
    return result;
}
