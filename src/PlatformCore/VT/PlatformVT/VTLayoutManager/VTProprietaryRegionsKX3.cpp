#include "VTLayoutManager/VTProprietaryRegionsKX3.hpp"

#include <atomic>

#include "FileSystem/FSPaths.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTKeyboard/VTPoolCommands.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTObjectTypes.hpp"
#include "VTObjects/VTPointer.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTScreens/VTRegion.hpp"

namespace {

std::atomic<std::uint8_t> g_menuOpen{0};

constexpr std::uint8_t kOptionsAttribute = 6;
constexpr std::uint8_t kLatchable = 1;
constexpr std::uint8_t kLatched = 3;
constexpr std::uint8_t kSoftKeyActivation = 0x00;
constexpr std::uint8_t kReasonHomePage = 4;
constexpr std::uint8_t kTwelveHour = 1;
constexpr std::uint32_t kTestModeFigure = 88;

// Where the fixed masks stand on the screen, the pool's own size being 160 x
// 80: the pool format gives a data mask no size of its own.
struct FixedMask {
    std::uint16_t id;
    std::uint16_t width;
    std::uint16_t height;
};
constexpr FixedMask kFixedMasks[] = {
    {VTProprietaryRegionsKX3::kLeftBackground, 160, 480}, {VTProprietaryRegionsKX3::kLeftPanel, 160, 480},
    {VTProprietaryRegionsKX3::kSoftKeyBox, 160, 80},      {VTProprietaryRegionsKX3::kStatusLine, 160, 40},
    {VTProprietaryRegionsKX3::kAlarmBox, 160, 80},
};

const VTRect kLeftArea{0, 0, 160, 480};
const VTRect kAlarmBoxArea{640, 400, 160, 80};
const VTRect kStatusLineArea{640, 440, 160, 40};
const VTRect kSoftKeyBoxUpperRows{640, 400, 160, 40};
const VTRect kStatusIconArea{768, 403, 24, 34};

VTObjectServices* Services() { return VTGetObjectServices(); }

} // namespace

VTProprietaryRegionsKX3::~VTProprietaryRegionsKX3() { g_menuOpen = 0; }

bool VTProprietaryRegionsKX3::IsMenuOpen() { return g_menuOpen.load() != 0; }

VTWorkingSet* VTProprietaryRegionsKX3::GetOwnWorkingSet() const { return dynamic_cast<VTWorkingSet*>(GetWorkingSet()); }

void VTProprietaryRegionsKX3::Refresh()
{
    LoadLanguageFile(VTMetricsGetActiveLanguage().c_str());
}

bool VTProprietaryRegionsKX3::LoadPool()
{
    SetTransferFlag(true);
    const bool loaded = LoadFromFileSys(FS_PATH_VERSIONED, "PlatformVT\\KX3Controls", "KX3Controls.iop");
    if (loaded) {
        for (const FixedMask& fixed : kFixedMasks)
            if (auto* mask = dynamic_cast<VTDisplayable*>(GetMaskObject(fixed.id)))
                mask->SetRenderSize(fixed.width, fixed.height);
        if (HasVTPlusRecords() && LoadVTPlusFile() == 0)
            DebugPrintf("VTProprietaryRegions: Warning - LoadVTPlusFile() failed\n");
        const std::uint16_t self = GetPoolIdValue();
        // The clock has its face from the first frame on.
        UpdateClock();
        for (VTRegion* region : GetSideRegions()) {
            if (region->GetId() == VTRegion::kLeftRegion) {
                region->SetDefaultObject(VTPoolObjRef(self, kLeftPanel));
                region->SetBackgroundMask(VTPoolObjRef(self, kLeftBackground));
            } else if (region->GetId() == VTRegion::kSoftKeyBox) {
                region->SetDefaultObject(VTPoolObjRef(self, kSoftKeyBox));
            }
        }
    }
    SetTransferFlag(false);
    return loaded;
}

std::uint8_t VTProprietaryRegionsKX3::GetActiveBackgroundColour() const
{
    VTObjectServices* services = Services();
    VTObjectPool* active = services != nullptr ? services->GetObjectPool(services->GetActivePoolId()) : nullptr;
    auto* workingSet = active != nullptr ? dynamic_cast<VTWorkingSet*>(active->GetWorkingSet()) : nullptr;
    auto* mask = workingSet != nullptr ? dynamic_cast<VTDisplayable*>(active->GetMaskObject(workingSet->GetActiveMaskId()))
                                       : nullptr;
    return mask != nullptr ? mask->GetBackgroundColour() : kDefaultColour;
}

void VTProprietaryRegionsKX3::RenderMask(std::uint16_t maskId, const VTRect& clip, VTScreenItemList& items,
                                         std::int32_t x, std::int32_t y, bool selectable, std::uint8_t colour)
{
    auto* mask = dynamic_cast<VTDisplayable*>(GetMaskObject(maskId));
    if (mask == nullptr)
        return;
    mask->StoreBackgroundColour(colour);
    mask->Render(clip, items, x, y, selectable);
}

void VTProprietaryRegionsKX3::Render(const VTRect& /*clip*/, VTScreenItemList& items, std::int32_t x, std::int32_t y,
                                     bool selectable)
{
    const std::uint8_t colour = GetActiveBackgroundColour();
    if (IsAlarmLayoutShown()) {
        RenderMask(kLeftBackground, kLeftArea, items, 0, 0, selectable, colour);
        RenderMask(kAlarmBox, kAlarmBoxArea, items, kAlarmBoxArea.GetX(), kAlarmBoxArea.GetY(), selectable, colour);
        return;
    }
    VTObjectServices* services = Services();
    const bool keyboard = services != nullptr && services->IsKeyboardOpen();
    if (!keyboard)
        RenderMask(kStatusLine, kStatusLineArea, items, kStatusLineArea.GetX(), kStatusLineArea.GetY(), selectable,
                   colour);
    for (VTRegion* region : GetSideRegions()) {
        const bool softKeyBox = region->GetId() == VTRegion::kSoftKeyBox;
        if (keyboard && !softKeyBox)
            continue;
        // The terminal's own panels follow the implement's colour too.
        const VTPoolObjRef shown = region->GetShownObject();
        if (shown.GetPoolId() == GetPoolIdValue())
            if (auto* mask = dynamic_cast<VTDisplayable*>(GetMaskObject(shown.GetObjectId())))
                mask->StoreBackgroundColour(colour);
        region->Render(softKeyBox ? kSoftKeyBoxUpperRows : region->GetRect(), items, x, y, selectable);
    }
    if (auto* icon = GetObjectPointer(kStatusIcon))
        icon->Render(kStatusIconArea, items, kStatusIconArea.GetX(), kStatusIconArea.GetY(), selectable);
}

std::uint32_t VTProprietaryRegionsKX3::OnEnterPress()
{
    const std::uint32_t result = VTInternalPool::OnEnterPress();
    if (GetFocusObjectId() == kAcknowledgeKey)
        SendAlarmKey(true);
    return result;
}

std::uint32_t VTProprietaryRegionsKX3::OnEnterRelease()
{
    const std::uint32_t result = VTInternalPool::OnEnterRelease();
    VTObjectServices* services = Services();
    switch (GetFocusObjectId()) {
    case kAcknowledgeKey:
        SendAlarmKey(false);
        break;
    case kHomeButton:
        OnHomeKey();
        break;
    case kMenuButton:
        ToggleMenu();
        break;
    case kDimButton:
        DebugPrintf("ProprietaryRegions: Enter dim mode (dim button pressed)\n");
        if (services != nullptr)
            services->SetDimMode(true, false);
        break;
    case kDayNightButton:
        if (services != nullptr)
            services->ToggleDayNight();
        break;
    default:
        break;
    }
    if (services != nullptr)
        services->Invalidate(VT_CHANGE_FULL_REDRAW);
    return result;
}

std::uint32_t VTProprietaryRegionsKX3::OnEsc()
{
    if (IsMenuOpen()) {
        g_menuOpen = 0;
        UpdateMenuButton(true);
    }
    return VTInternalPool::OnEsc();
}

void VTProprietaryRegionsKX3::OnSleep(bool sleeping)
{
    if (!sleeping && IsMenuOpen())
        ToggleMenu();
}

void VTProprietaryRegionsKX3::CloseMenu()
{
    g_menuOpen = 0;
    UpdateMenuButton(false);
}

void VTProprietaryRegionsKX3::ToggleMenu()
{
    if (IsMenuOpen()) {
        g_menuOpen = 0;
    } else {
        // The menu is an operator input of its own: whatever was open ends.
        if (VTObjectServices* services = Services())
            services->EndOperatorInput(0);
        g_menuOpen = 1;
    }
    UpdateMenuButton(true);
}

void VTProprietaryRegionsKX3::UpdateMenuButton(bool select)
{
    if (GetButton(kMenuButton) != nullptr)
        VTPoolChangeAttribute(*this, kMenuButton, kOptionsAttribute, IsMenuOpen() ? kLatched : kLatchable);
    VTObjectServices* services = Services();
    if (services == nullptr)
        return;
    if (select)
        services->ForceFocus(VTPoolObjRef(GetPoolIdValue(), kMenuButton));
    services->Invalidate(VT_CHANGE_FULL_REDRAW);
}

void VTProprietaryRegionsKX3::OnHomeKey()
{
    VTObjectServices* services = Services();
    if (services != nullptr) {
        if (services->IsLayoutManagerActive()) {
            services->ShowNextHomePage();
        } else {
            services->ShowSettingsMainPage();
            services->ChangeActivePool(kReasonHomePage, VT_POOL_USER_SETTINGS, kNoId);
        }
    }
    if (IsMenuOpen())
        ToggleMenu();
}

void VTProprietaryRegionsKX3::SendAlarmKey(bool pressed)
{
    VTObjectServices* services = Services();
    if (services == nullptr)
        return;
    const std::uint16_t activeId = services->GetActivePoolId();
    VTObjectPool* active = services->GetObjectPool(activeId);
    auto* workingSet = active != nullptr ? dynamic_cast<VTWorkingSet*>(active->GetWorkingSet()) : nullptr;
    if (workingSet == nullptr)
        return;
    const std::uint16_t maskId = workingSet->GetActiveMaskId();
    if (active->GetAlarmMask(maskId) == nullptr)
        return;
    const std::uint8_t bytes[8] = {kSoftKeyActivation, static_cast<std::uint8_t>(pressed ? 1 : 0), 0xFF, 0xFF,
                                   static_cast<std::uint8_t>(maskId), static_cast<std::uint8_t>(maskId >> 8), 0, 0xFF};
    VTSmallMessage message;
    message.SetData(bytes, sizeof bytes, VT_MSG_KIND_VT_TO_ECU);
    message.SetSource(activeId);
    SendMessage(message);
    if (!pressed)
        active->CloseNotice();
}

bool VTProprietaryRegionsKX3::IsAlarmLayoutShown() const
{
    const VTWorkingSet* workingSet = GetOwnWorkingSet();
    return workingSet != nullptr && workingSet->GetActiveMaskId() == kAlarmBox;
}

void VTProprietaryRegionsKX3::SetActiveMask(std::uint16_t maskId)
{
    VTWorkingSet* workingSet = GetOwnWorkingSet();
    if (workingSet == nullptr || workingSet->GetActiveMaskId() == maskId)
        return;
    workingSet->SetActiveMaskId(maskId);
    if (VTObjectServices* services = Services())
        services->Invalidate(VT_CHANGE_FULL_REDRAW);
}

void VTProprietaryRegionsKX3::ShowAlarmLayout(bool /*flag*/) { SetActiveMask(kAlarmBox); }

void VTProprietaryRegionsKX3::HideAlarmLayout() { SetActiveMask(kNoId); }

void VTProprietaryRegionsKX3::SetStatusIcon(bool shown, std::uint16_t poolId, std::uint16_t objectId)
{
    VTPointer* pointer = GetObjectPointer(kStatusIcon);
    if (pointer == nullptr)
        return;
    if (!shown) {
        pointer->SetValue(kNoId);
        return;
    }
    pointer->SetValuePoolId(poolId);
    pointer->SetValue(objectId);
}

void VTProprietaryRegionsKX3::UpdateStatusIcon()
{
    VTObjectServices* services = Services();
    m_statusIcon = services != nullptr ? services->GetAuxStatusIcon() : kNoId;
    if (VTPointer* pointer = GetObjectPointer(kStatusIcon)) {
        pointer->SetValuePoolId(VT_POOL_AUX_CONTROLS);
        pointer->SetValue(m_statusIcon);
    }
}

void VTProprietaryRegionsKX3::EnableDayNightButton(bool enabled)
{
    if (GetButton(kDayNightButton) != nullptr)
        VTPoolEnableObject(*this, kDayNightButton, enabled);
}

void VTProprietaryRegionsKX3::ShowAlarmText(std::uint8_t index, const std::string& text)
{
    // Kept as given: this display draws no message centre line.
    m_alarmIndex = index;
    m_alarmText = text;
    ++m_alarmTexts;
}

void VTProprietaryRegionsKX3::SetPageIndicator(std::uint8_t position, std::uint8_t count)
{
    if (position == m_position && count == m_count)
        return;
    VTPoolShowContainer(*this, kPageIndicator, position != 0 && count != 0);
    if (position != m_position)
        VTPoolSetNumberValue(*this, kPagePosition, position);
    if (count != m_count)
        VTPoolSetNumberValue(*this, kPageCount, count);
    m_position = position;
    m_count = count;
}

void VTProprietaryRegionsKX3::UpdateClock()
{
    VTObjectServices* services = Services();
    const DateTime now = DateTime::Now();
    ClockFace face;
    face.hour = now.GetHour() < 24 ? now.GetHour() : 0;
    face.minute = now.GetMinute() < 60 ? now.GetMinute() : 0;
    face.timeFormat = VTMetricsGetTimeFormat();
    face.testMode = services != nullptr && services->IsInAutomatedTestMode();
    // In test mode the face stays as it is until the mode ends.
    const bool changed = !m_clockSet || face.testMode != m_clock.testMode ||
                         (!face.testMode && (face.hour != m_clock.hour || face.minute != m_clock.minute ||
                                             face.timeFormat != m_clock.timeFormat));
    if (!changed)
        return;
    m_clockSet = true;
    m_clock = face;
    SetClock(face.hour, face.minute, face.timeFormat, face.testMode);
}

void VTProprietaryRegionsKX3::SetClock(std::uint8_t hour, std::uint8_t minute, std::int32_t timeFormat, bool testMode)
{
    VTPointer* sign = GetObjectPointer(kAmPmSign);
    if (GetOutputNumber(kClockHours) == nullptr || GetOutputNumber(kClockMinutes) == nullptr || sign == nullptr ||
        GetContainer(kAmPmGroup) == nullptr)
        return;
    const bool twelveHour = timeFormat == kTwelveHour;
    std::uint32_t hours = hour;
    std::uint32_t minutes = minute;
    if (testMode) {
        hours = kTestModeFigure;
        minutes = kTestModeFigure;
    } else if (twelveHour) {
        sign->SetValue(hour < 12 ? kBeforeNoon : kAfterNoon);
        hours = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
    }
    VTPoolSetNumberValue(*this, kClockHours, hours);
    VTPoolSetNumberValue(*this, kClockMinutes, minutes);
    // The test face is the same whatever the format, so that screens
    // compared with their golden images do not depend on when it changed.
    VTPoolShowContainer(*this, kAmPmGroup, twelveHour && !testMode);
}
