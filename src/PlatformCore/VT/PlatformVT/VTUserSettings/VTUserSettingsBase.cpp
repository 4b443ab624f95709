/*
 * Runs the part of the terminal's settings pool that does not depend on a page layout: notices,
 * the displayed clock, own trouble codes and loading. Queue changes from QueueNotice, CloseNotice
 * and RemoveNotice end in ShowTopNotice, which shows the front notice or goes back to the
 * remembered data mask. The clock functions take "sUsrRTC" through ClockHold, and the clock is
 * redrawn through the virtual ShowDateTime. Status messages update the trouble code table, and
 * PollOwnTroubleCodes acts on it later. Initialize has to run before any clock function can
 * succeed, because it creates the mutex.
 */
#include "VTUserSettings/VTUserSettingsBase.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SystemState/SysLED.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTObjectTypes.hpp"
#include "VTObjects/VTOutputString.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTKeyboard/VTPoolCommands.hpp"

namespace {

// The constructor copies this list into m_codes, and lookups go by value, so the order is free.
// The list must fill all kTroubleCodeCount places: a missing entry would become 0 and make
// FindCode(0) succeed.
constexpr std::uint32_t kSpns[VTUserSettingsBase::kTroubleCodeCount] = {
    158,    168,    1386,   609,    3597,   3598,   3599,   521780, 523304, 523310, 523525,
    523526, 523527, 523528, 523529, 523530, 523531, 523532, 523533, 523534, 523535, 523536,
    523537, 523538, 523771, 523772, 523773, 523774, 524050, 524215, 524217,
};

constexpr std::uint8_t kSoftKeyActivation = 0x00;
constexpr std::uint8_t kButtonActivation = 0x01;
// Attribute number of an output string's variable reference, as SelectStringVariable passes it to
// VTPoolChangeAttribute.
constexpr std::uint8_t kOutputStringVariable = 6;

// Kinds of the trouble code status message.
constexpr std::uint8_t kReportStart = 0;
constexpr std::uint8_t kReportEnd = 1;
constexpr std::uint8_t kActiveCode = 2;

constexpr std::uint8_t kLedSteady = LED_COLOR_A;
constexpr std::uint8_t kLedWarning = LED_COLOR_BOTH;
constexpr std::uint32_t kLedBlinkMs = 200;

// "sUsrRTC": the clock's display against its setting, program-wide. It is
// created by the first settings pool that initialises and closed when the
// pool empties.
std::mutex g_clockMutexLock;
// Shared, because a ClockHold keeps its own reference: emptying the pool while a thread holds or
// awaits the semaphore does not destroy it under that thread.
std::shared_ptr<BinarySemaphore> g_clockMutex;

std::shared_ptr<BinarySemaphore> ClockMutex()
{
    // The lock covers only the copying of the pointer. It is not kept while waiting for the
    // semaphore itself.
    std::lock_guard<std::mutex> guard(g_clockMutexLock);
    return g_clockMutex;
}

// Holds "sUsrRTC" for a scope once it could be taken within the bound,
// measured on the program's time base.
class ClockHold {
public:
    ClockHold() : m_mutex(ClockMutex())
    {
        // Before Initialize or after DeleteAllObjects there is no mutex. The hold then stays not
        // held, and callers must check Held() before they touch the clock.
        if (!m_mutex)
            return;
        const std::uint32_t start = TimerServiceGetTimestamp();
        for (;;) {
            // The time left is worked out anew on each pass, so several short takes together stay
            // within kClockWaitMs.
            const std::int32_t left = TimeBaseLeft(VTUserSettingsBase::kClockWaitMs, start);
            if (left <= 0)
                break;
            // A take that fails ends only this slice; the loop tries again until the whole bound
            // is used up.
            if (m_mutex->Take(TimeBaseHostSlice(static_cast<std::uint32_t>(left))) == SC_SUCCESS) {
                m_held = true;
                break;
            }
        }
    }
    ~ClockHold()
    {
        // Gives back only what was taken. Giving after a timed-out wait would release the
        // semaphore while another thread holds it.
        if (m_held)
            m_mutex->Give();
    }
    ClockHold(const ClockHold&) = delete;
    ClockHold& operator=(const ClockHold&) = delete;
    bool Held() const { return m_held; }

private:
    std::shared_ptr<BinarySemaphore> m_mutex;
    bool m_held = false;
};

void ApplyTimeZone()
{
    // Passes the stored hour and minute offsets to DateTime, whose local values depend on them. It
    // must run again after either offset changes, which RequestGPSTime does.
    DateTime::SetTimeZoneBias(VTMetricsGetGPSHourOffset(), VTMetricsGetGPSMinuteOffset());
}

}  // namespace

VTUserSettingsBase::VTUserSettingsBase() : VTInternalPool(VT_POOL_USER_SETTINGS)
{
    // Each code starts inactive and unhandled. The all-ones fmi stands until SetCodeActive records
    // a reported one.
    for (std::uint32_t i = 0; i < kTroubleCodeCount; ++i)
        m_codes[i] = TroubleCode{kSpns[i], 0xFFFFFFFFu, 0, 0, 0};
}

VTUserSettingsBase::~VTUserSettingsBase() { m_notices.clear(); }

// --- Operations of the pool ---

std::uint32_t VTUserSettingsBase::ProcessMessage(const VTMessage& message)
{
    // An empty message gets 0xFF, which matches neither activation, so GetCommand is not called on
    // it. The key number is byte 6, hence the need for at least seven bytes.
    const std::uint8_t function = message.GetMessageLength() > 0 ? message.GetCommand() : 0xFF;
    // Key number 0 of any activation closes the notice shown.
    if ((function == kSoftKeyActivation || function == kButtonActivation) && message.GetMessageLength() > 6 &&
        message.GetUCHAR(6) == 0)
        CloseNotice();
    // The base pool gets the message in every case, also after it has closed a notice.
    return VTInternalPool::ProcessMessage(message);
}

void VTUserSettingsBase::Initialize()
{
    VTInternalPool::Initialize();
    m_brightness.SetOwner(this);
    m_volume.SetOwner(this);
    m_readings.SetOwner(this);
    {
        // Check and creation happen under one lock, so two pools initialising together cannot make
        // two semaphores. The time zone is applied only by the one that creates it.
        std::lock_guard<std::mutex> guard(g_clockMutexLock);
        if (!g_clockMutex) {
            g_clockMutex = std::make_shared<BinarySemaphore>(true, "sUsrRTC");
            ApplyTimeZone();
        }
    }
    VTMetricsSetLanguageCheck(&VTUserSettingsIsLanguageKnown);
    VTMetricsSetCountryCheck(&VTUserSettingsIsCountryKnown);
    PollSystemState(true);
}

void VTUserSettingsBase::DeleteAllObjects()
{
    {
        // Drops only the program's reference. From here on a new ClockHold finds no mutex and its
        // caller leaves the clock alone.
        std::lock_guard<std::mutex> guard(g_clockMutexLock);
        g_clockMutex.reset();
    }
    // The checks installed by Initialize are withdrawn before the objects go.
    VTMetricsSetLanguageCheck(nullptr);
    VTMetricsSetCountryCheck(nullptr);
    VTInternalPool::DeleteAllObjects();
}

void VTUserSettingsBase::Activate(std::uint32_t reason)
{
    // The pages are set up on the first activation only. The flag is set before the call, so an
    // activation arriving from within InitializePages would not start it again.
    if (!m_pagesInitialized) {
        m_pagesInitialized = true;
        InitializePages();
    } else if (GetShownDataMask() != 0xFFFF) {
        // Remembered by the server as the settings pool last shown.
        if (VTObjectServices* services = VTGetObjectServices())
            services->SetShownSettingsPool(VT_POOL_USER_SETTINGS);
    }
    VTInternalPool::Activate(reason);
}

void VTUserSettingsBase::Refresh() { LoadLanguageFile(VTMetricsGetActiveLanguage().c_str()); }

void VTUserSettingsBase::OnTick()
{
    // Acts on every fifth call, the first time on the fifth. The readings and the device list are
    // therefore refreshed at a fifth of the tick rate.
    if (++m_tickCount % 5 != 0)
        return;
    m_readings.ReadReadings(false);
    RefreshDeviceList();
}

void VTUserSettingsBase::OnSleep(bool sleeping)
{
    m_sleeping = sleeping ? 1 : 0;
    // Waking also forgets the trouble code flags, so a code that is still reported afterwards
    // counts as newly active and is handled again.
    m_brightness.ResetBrightnessState(sleeping);
    if (!sleeping)
        ClearCodeFlags();
}

// --- Loading ---

bool VTUserSettingsBase::LoadPool()
{
    // The transfer flag is up for the whole load, including the VT Plus records, and comes down on
    // success and failure alike. Failing to load those records only logs a warning; the result
    // tells of the main pool file alone.
    SetTransferFlag(true);
    const std::string folder = "PlatformVT\\" + GetPoolFolderName();
    const bool loaded = LoadFromFileSys(FS_PATH_VERSIONED, folder.c_str(), GetPoolFileName().c_str());
    if (loaded && HasVTPlusRecords() && LoadVTPlusFile() == 0)
        DebugPrintf("VTUserSettingsKX3: Warning - LoadVTPlusFile() failed\n");
    SetTransferFlag(false);
    return loaded;
}

void VTUserSettingsBase::InitializePages()
{
    // m_poolLoaded gates later work such as the subclass's language list and enter handling.
    // Set-up goes on without a working set, so the steps below must cope with missing objects.
    if (GetWorkingSet() != nullptr)
        m_poolLoaded = 1;
    else
        DebugPrintf("\nUnable to get WorkingSet for UserSettings; UserSettings.iop may not have loaded");
    m_brightness.PublishDimModeState();
    m_volume.LoadMinVolume();
    // The highlight is loaded before AfterHighlightLoaded and RefreshAll, so both hooks can rely
    // on it.
    LoadHighlightId();
    AfterHighlightLoaded();
    RefreshAll();
}

// --- The clock ---

bool VTUserSettingsBase::IsEditingShownValue() const
{
    VTObjectServices* services = VTGetObjectServices();
    // An open number pad counts as editing whatever object has the focus.
    if (services != nullptr && services->IsNumberPadOpen())
        return true;
    VTObject* focus = FindObject(GetFocusObjectId());
    if (focus == nullptr)
        return false;
    if (focus->GetType() == VT_TYPE_INPUT_NUMBER)
        return static_cast<const VTInputOutputField*>(static_cast<VTDisplayable*>(focus))->IsEditing();
    // A focused list counts as being edited only while its drop-down is open.
    if (focus->GetType() == VT_TYPE_INPUT_LIST)
        return !IsListClosed(focus->GetObjectId());
    return false;
}

void VTUserSettingsBase::UpdateDisplayedDateTime(bool force)
{
    // The hold lasts to the end of the function, so the clock cannot be set between reading the
    // time and drawing it.
    ClockHold hold;
    if (!hold.Held() || IsEditingShownValue())
        return;
    const DateTime now = DateTime::Now();
    // Compares down to the minute and ignores seconds. After 10:05:10 was shown, a call at
    // 10:05:40 draws nothing and one at 10:06:00 does. m_clockShown forces the first drawing, when
    // m_lastShown holds nothing shown yet.
    if (!force && m_clockShown && now.GetLocalMinute() == m_lastShown.GetLocalMinute() &&
        now.GetLocalHour() == m_lastShown.GetLocalHour() && now.GetLocalDay() == m_lastShown.GetLocalDay() &&
        now.GetLocalMonth() == m_lastShown.GetLocalMonth() && now.GetLocalYear() == m_lastShown.GetLocalYear())
        return;
    m_clockShown = true;
    m_lastShown = now;
    ShowDateTime(now);
}

std::uint32_t VTUserSettingsBase::OnGPSTimeUpdate(const VTMessage& message)
{
    // Records that GPS time exists on the network even when it is not wanted or turns out invalid.
    m_gpsTimeSeen = 1;
    // GPS time is taken once per request: m_gpsTimeWanted is raised by RequestGPSTime or by
    // enabling GPS, and cleared below after a successful set.
    if (m_gpsTimeWanted == 0 || VTMetricsGetGPSEnabled() == 0)
        return 0;
    // A message cut short is read only as far as it goes: what is missing
    // reads as an invalid field, and a missing rounding flag as clear.
    const std::uint32_t length = message.GetMessageLength();
    auto byteAt = [&](std::uint32_t pos, std::uint8_t missing) { return pos < length ? message.GetUCHAR(pos) : missing; };
    const std::uint8_t seconds = byteAt(1, 0xFF);
    const std::uint8_t minutes = byteAt(2, 0xFF);
    const std::uint8_t hours = byteAt(3, 0xFF);
    const std::uint8_t month = byteAt(4, 0xFF);
    const std::uint8_t day = byteAt(5, 0xFF);
    const std::uint8_t year = byteAt(6, 0xFF);
    const std::uint8_t rounding = byteAt(9, 0);
    // The year counts from 1985, so 23 to 84 means 2008 to 2069, the range the year input allows.
    // Only the raw day byte is bounded here; whether the day exists in the month is left to
    // SetDate.
    if (year < 23 || year > 84 || day >= 251 || month < 1 || month > 12 || hours >= 24 || minutes >= 60 ||
        seconds >= 251) {
        DebugPrintf("WARNING: Invalid GPS data in VTUserSettingsBase::OnGPSTimeUpdate: Yr:0x%2X Mon:0x%2X Day:0x%2X "
                    "Hr:0x%2X Min:0x%2X Sec:0x%2X\r\n",
                    year, month, day, hours, minutes, seconds);
        return 0;
    }
    // The day comes in quarters. With the rounding flag a started day counts as whole: raw 57
    // gives 15 with it and 14 without, while 60 gives 15 either way.
    const std::uint32_t dayOfMonth = rounding != 0 ? (day + 3u) / 4u : day / 4u;
    DateTime utc;
    bool set = false;
    {
        // The inner scope releases the clock before UpdateDisplayedDateTime takes it again. The
        // date and time are filled in only once the hold succeeded, and the system clock is set
        // only when both were accepted.
        ClockHold hold;
        if (hold.Held() && utc.SetDate(1985u + year, month, dayOfMonth) &&
            utc.SetTime(hours, minutes, static_cast<float>(seconds / 4u)))
            set = utc.SetSystemClock(2);
    }
    // A failed set leaves the request standing, so the next time message tries again.
    if (set)
        m_gpsTimeWanted = 0;
    UpdateDisplayedDateTime(true);
    if (VTObjectServices* services = VTGetObjectServices())
        services->SendLanguageCommand();
    return 0;
}

void VTUserSettingsBase::RequestGPSTime()
{
    // The zone comes first, so the redraw already shows local time with the new offsets.
    ApplyTimeZone();
    UpdateDisplayedDateTime(true);
    m_gpsTimeWanted = 1;
}

void VTUserSettingsBase::LoadDefaultDateTime(DateTime& value)
{
    std::uint32_t seconds = 0;
    {
        ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm", 0, 0));
        // Seconds are used only when the read succeeds; otherwise the value stays as the caller
        // passed it and is judged below.
        if (file && SDGetValue(file.Get(), "VTUserSettings", "DefaultDateTime", SD_TYPE_UNSIGNED, &seconds,
                               sizeof seconds) != 0)
            value.SetFromSeconds(seconds);
    }
    // With no usable value the clock falls back to noon on 1 January 2008, local time.
    if (!value.IsValid() || !value.IsTimeValid()) {
        value.SetLocalDate(2008, 1, 1);
        value.SetLocalTime(12, 0, 0.0f);
    }
    {
        ClockHold hold;
        if (hold.Held())
            value.SetSystemClock(0);
    }
    m_clockDefaulted = 1;
}

bool VTUserSettingsBase::SetLocalClock(const DateTime& value)
{
    ClockHold hold;
    return hold.Held() && value.SetSystemClock(0);
}

// --- Notices ---

std::uint16_t VTUserSettingsBase::GetShownDataMask() const
{
    const auto* workingSet = dynamic_cast<const VTWorkingSet*>(GetWorkingSet());
    if (workingSet == nullptr)
        return 0xFFFF;
    // An alarm mask on display also yields 0xFFFF, which lets callers tell a page from a notice.
    const std::uint16_t shown = workingSet->GetActiveMaskId();
    return GetObject(shown, VT_TYPE_DATA_MASK) != nullptr ? shown : 0xFFFF;
}

void VTUserSettingsBase::QueueNotice(const VTAlarmItem& entry)
{
    // A notice with a key replaces the queued one with the same key; one without a key replaces
    // the one with the same mask. The replacement goes to the end, so it counts as the newest.
    const auto same = std::find_if(m_notices.begin(), m_notices.end(), [&](const VTAlarmItem& queued) {
        return entry.GetKey() != 0 ? queued.GetKey() == entry.GetKey() : queued.GetMaskId() == entry.GetMaskId();
    });
    if (same != m_notices.end())
        m_notices.erase(same);
    // The return mask is taken only while a page is shown. A second notice arriving over a first
    // one therefore keeps the page that was remembered.
    if (const std::uint16_t shown = GetShownDataMask(); shown != 0xFFFF)
        m_returnMask = shown;
    m_notices.push_back(entry);
    ShowTopNotice();
}

void VTUserSettingsBase::ShowTopNotice()
{
    // The stable sort keeps notices that Precedes ranks equal in the order they were queued.
    std::stable_sort(m_notices.begin(), m_notices.end(), &VTAlarmItem::Precedes);
    if (!m_notices.empty()) {
        m_notices.front().ShowAlarmMask();
        return;
    }
    // With the queue empty the remembered page comes back; if none was ever remembered, the mask
    // stays as it is.
    if (auto* workingSet = dynamic_cast<VTWorkingSet*>(GetWorkingSet()); workingSet != nullptr && m_returnMask != 0xFFFF)
        workingSet->OnChangeActiveMask(m_returnMask);
}

void VTUserSettingsBase::CloseNotice()
{
    if (m_notices.empty())
        return;
    // A copy, because erasing the front element would leave a reference dangling. The notice is
    // already out of the queue when OnNoticeClosed runs, so that hook may queue another.
    const VTAlarmItem closed = m_notices.front();
    m_notices.erase(m_notices.begin());
    if (closed.GetPoolId() == VT_POOL_USER_SETTINGS)
        OnNoticeClosed(closed.GetMaskId());
    ShowTopNotice();
}

void VTUserSettingsBase::RemoveNotice(std::uint16_t maskId, std::uint16_t poolId)
{
    // Mask ids are unique only within a pool, so both ids must match. Unlike CloseNotice, this
    // does not call OnNoticeClosed.
    const auto found = std::find_if(m_notices.begin(), m_notices.end(), [&](const VTAlarmItem& queued) {
        return queued.GetMaskId() == maskId && queued.GetPoolId() == poolId;
    });
    if (found == m_notices.end())
        return;
    m_notices.erase(found);
    ShowTopNotice();
}

void VTUserSettingsBase::GoToMask(std::uint16_t maskId)
{
    // While notices are queued the page is only remembered, and ShowTopNotice brings it up once
    // the last one is gone.
    if (!m_notices.empty()) {
        m_returnMask = maskId;
        return;
    }
    if (auto* workingSet = dynamic_cast<VTWorkingSet*>(GetWorkingSet()))
        workingSet->OnChangeActiveMask(maskId);
}

// --- Objects of the pages ---

void VTUserSettingsBase::SetStringText(std::uint16_t objectId, const std::string& text)
{
    if (GetOutputString(objectId) != nullptr || GetStringVariable(objectId) != nullptr)
        VTPoolSetText(*this, objectId, text);
}

void VTUserSettingsBase::SelectStringVariable(std::uint16_t outputStringId, std::uint16_t variableId)
{
    if (GetOutputString(outputStringId) == nullptr)
        return;
    // A variable that does not exist is replaced by 0xFFFF, so the output string refers to no
    // variable instead of a bad id.
    const std::uint16_t shown = GetStringVariable(variableId) != nullptr ? variableId : 0xFFFF;
    VTPoolChangeAttribute(*this, outputStringId, kOutputStringVariable, shown);
}

bool VTUserSettingsBase::IsListClosed(std::uint16_t objectId) const
{
    if (GetInputList(objectId) == nullptr)
        return false;
    // The record of the open drop-down is shared between pools, so the pool id is compared as
    // well. An id that is no list reports false, as an open one does.
    const VTPoolObjRef& open = VTOpenDropDownRecord();
    return !(open.GetPoolId() == GetObjectId() && open.GetObjectId() == objectId);
}

void VTUserSettingsBase::BroadcastLanguage()
{
    if (VTObjectServices* services = VTGetObjectServices())
        services->BroadcastLanguage();
}

// --- Own trouble codes ---

VTUserSettingsBase::TroubleCode* VTUserSettingsBase::FindCode(std::uint32_t spn)
{
    for (TroubleCode& code : m_codes)
        if (code.spn == spn)
            return &code;
    return nullptr;
}

const VTUserSettingsBase::TroubleCode* VTUserSettingsBase::FindCode(std::uint32_t spn) const
{
    for (const TroubleCode& code : m_codes)
        if (code.spn == spn)
            return &code;
    return nullptr;
}

std::uint32_t VTUserSettingsBase::OnTroubleCodeStatus(const VTMessage& message)
{
    const std::uint32_t length = message.GetMessageLength();
    // Byte 1 tells the kind. A start clears the seen marks, each active code sets its own, and the
    // end drops what was not seen: with 168 and 609 active, a report naming only 168 leaves 609
    // inactive.
    if (length < 2)
        return 0;
    switch (message.GetUCHAR(1)) {
    case kReportStart:
        MarkCodesUnseen();
        break;
    case kActiveCode:
        // Two four-byte values at 2 and 6 need ten bytes; a shorter message is ignored.
        if (length >= 10)
            SetCodeActive(message.GetULONG(2), message.GetULONG(6), true);
        break;
    case kReportEnd:
        DropUnseenCodes();
        break;
    default:
        break;
    }
    return 0;
}

bool VTUserSettingsBase::IsCodeActive(std::uint32_t spn) const
{
    const TroubleCode* code = FindCode(spn);
    return code != nullptr && code->active != 0;
}

bool VTUserSettingsBase::IsCodeHandled(std::uint32_t spn) const
{
    const TroubleCode* code = FindCode(spn);
    return code != nullptr && code->handled != 0;
}

void VTUserSettingsBase::SetCodeHandled(std::uint32_t spn, bool handled)
{
    if (TroubleCode* code = FindCode(spn))
        code->handled = handled ? 1 : 0;
}

void VTUserSettingsBase::ClearCodeFlags()
{
    for (TroubleCode& code : m_codes)
        code.active = code.handled = code.seen = 0;
}

void VTUserSettingsBase::MarkCodesUnseen()
{
    for (TroubleCode& code : m_codes)
        code.seen = 0;
}

void VTUserSettingsBase::DropUnseenCodes()
{
    for (TroubleCode& code : m_codes) {
        if (code.active != 0 && code.seen == 0) {
            // handled is left set on purpose of PollOwnTroubleCodes, which needs inactive and
            // handled together to undo its reaction.
            code.active = 0;
            DebugPrintf("VT: DTC %u.%d INACTIVE\n", code.spn, static_cast<int>(code.fmi));
        }
    }
}

void VTUserSettingsBase::SetCodeActive(std::uint32_t spn, std::uint32_t fmi, bool active)
{
    TroubleCode* code = FindCode(spn);
    if (code == nullptr)
        return;
    if (!active) {
        code->active = 0;
        return;
    }
    // Only the change from inactive to active clears handled and records the fmi. Repeated reports
    // of a code just refresh its seen mark, so the reaction does not start over.
    if (code->active == 0) {
        DebugPrintf("VT: DTC %u.%d ACTIVE\n", spn, static_cast<int>(fmi));
        code->handled = 0;
        code->fmi = fmi;
    }
    code->seen = 1;
    code->active = 1;
}

void VTUserSettingsBase::PollOwnTroubleCodes()
{
    // Reacts to changes only: active and not yet handled starts the warning and forces the
    // backlight off, inactive but still handled reverses both. The other two combinations leave
    // LED and backlight untouched.
    const bool active = IsCodeActive(kBacklightSpn);
    const bool handled = IsCodeHandled(kBacklightSpn);
    if (active && !handled) {
        SysLED_SetColor(kLedWarning);
        SysLED_SetBlink(kLedBlinkMs);
        SysLED_SetOnOff(true);
        m_brightness.SetBacklightForcedOff(true);
        SetCodeHandled(kBacklightSpn, true);
    } else if (!active && handled) {
        SysLED_SetColor(kLedSteady);
        SysLED_SetBlink(0);
        SysLED_SetOnOff(true);
        m_brightness.SetBacklightForcedOff(false);
        SetCodeHandled(kBacklightSpn, false);
    }
}

SettingsFile* VTUserSettingsBase::OpenSettingsForWriting(std::int32_t kind, const char* folder, const char* file)
{
    // Opening comes first, so that an existing file keeps its other values; creation is the
    // fallback.
    if (SettingsFile* opened = SDOpenSharedData(FS_MEDIUM_SYS_FLASH, kind, folder, file, 1, 0))
        return opened;
    return SDCreateSharedData(FS_MEDIUM_SYS_FLASH, kind, folder, file, 0);
}

const char* VTUserSettingsBase::GetDisplayPartNumber()
{
    // The result points to a static buffer that the next call rewrites, so callers should copy the
    // text if they keep it.
    static char text[40];
    char partNumber[24] = {};
    std::uint32_t hardware = 0;
    MfgInfoGetPartNumber(partNumber);
    MfgInfoGetHWVersion(&hardware);
    // The words' bytes: compatibility LSB and MSB, minor, major revision.
    std::snprintf(text, sizeof text, "%s.%u", partNumber, static_cast<unsigned>((hardware >> 16) & 0xFF));
    return text;
}
