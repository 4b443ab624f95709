#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BSCMessages/BSCMessages.hpp"
#include "CSDR/CSDRDataObjectReader.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCMessageSender.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingSupport/MappingSupportMessages.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {


constexpr const char* kMapSupportQueue = "GdMapSupportQ";
constexpr const char* kRecordingSourceQueue = "AcRcSQ";
constexpr std::int32_t kWaitForever = -1;
constexpr std::uint32_t kNoFlags = 0;
constexpr std::size_t kBodyAt = 20;
constexpr std::uint32_t kIdTextLength = 40;

constexpr std::int32_t kMedium = 1;
constexpr const char* kFolder = "KX3Applications";
constexpr const char* kGlobalSettings = "GlobalSettings.sdm";
constexpr std::int32_t kGlobalPathKind = 0;
constexpr const char* kGeneralSettings = "GeneralAppSettings.sdm";
constexpr std::int32_t kGeneralPathKind = 1;
constexpr const char* kSettingsSections[4] = {"Perspective", "Fixed", "Moving", "Turning"};

// The turning view shows this far before and behind the machine's turning
// point, in metres.
constexpr double kTurningMarginM = 4.5;

const char* const kMapName = "GuidanceMap";
constexpr std::uint32_t kVisibleLayers = 0x320F;
constexpr std::uint32_t kWantedLayers = 0x7FFF;

DebugHistory& Log() { return KXMainCoordinator::GetDebugHistory(); }

std::uint8_t ByteAt(const IPCMessage& message, std::size_t at) { return at < message.Size() ? message.Bytes()[at] : 0; }

// A stored value replaces the default only when a view can use it: the file
// is outside input, and a zoom or width of 0, below 0 or NaN would leave the
// map blank or the scale undefined.
void ReadFloat(SettingsFile* file, const char* section, const char* key, float& member, bool positive)
{
    float value = 0.0f;
    if (SDGetValue(file, section, key, SD_TYPE_FLOAT, &value, sizeof value) != sizeof value)
        return;
    if (!std::isfinite(value) || (positive && !(value > 0.0f)))
        return;
    member = value;
}

void WriteFloat(SettingsFile* file, const char* section, const char* key, float value)
{
    SDSetValue(file, section, key, SD_TYPE_FLOAT, &value, sizeof value);
}

SettingsFile* OpenOrCreate(std::int32_t kind, const char* name)
{
    SettingsFile* file = SDOpenSharedData(kMedium, kind, kFolder, name, 1, 0);
    return file != nullptr ? file : SDCreateSharedData(kMedium, kind, kFolder, name, 0);
}

bool ReadMetres(bool found, VariableNumber& number, double& metres)
{
    return found && number.GetValueInUnit(&metres, "m") == SC_SUCCESS && std::isfinite(metres);
}

}  // namespace

KXMappingCoordinator::KXMappingCoordinator(UIHandlerRouter* router)
    : m_router(router),
      m_mapView(kMapName, kVisibleLayers, kWantedLayers),
      m_recordingControl(router),
      m_clearFieldMapPage(router),
      m_mapSettingsPage(router),
      m_gpsAccuracyPage(router),
      m_almostFullAlarm(router, "FieldCoverageMapAlmostFullAlarm", 1396, 2606),
      m_fullAlarm(router, "FieldCoverageMapFullAlarm", 3702, 3728),
      m_clearCoveragePopup(router),
      m_leftMapMask(router)
{
    struct PageRow {
        std::uint16_t mask;
        const char* name;
        Settings settings;
        std::int32_t kind;
        std::uint16_t picture;
        std::uint16_t width;
        const char* next;
        const char* other;
    };
    static const PageRow rows[kPageCount] = {
        {1338, "PerspectiveHomePage", kPerspectiveSettings, 2, 1433, 472, "FixedHomePage", "PerspectiveHomePageFull"},
        {4234, "PerspectiveHomePageFull", kPerspectiveSettings, 2, 4190, 472, "FixedHomePageFull",
         "PerspectiveHomePage"},
        {4103, "FixedHomePage", kFixedSettings, 3, 1433, 472, "MovingHomePage", "FixedHomePageFull"},
        {4123, "FixedHomePageFull", kFixedSettings, 3, 4190, 472, "MovingHomePageFull", "FixedHomePage"},
        {2077, "MovingHomePage", kMovingSettings, 1, 1433, 472, "PerspectiveHomePage", "MovingHomePageFull"},
        {4231, "MovingHomePageFull", kMovingSettings, 1, 4190, 472, "PerspectiveHomePageFull", "MovingHomePage"},
        {4240, "TurningViewPage", kTurningSettings, 1, 1433, 472, "", "TurningViewPageFull"},
        {4237, "TurningViewPageFull", kTurningSettings, 1, 4190, 472, "", "TurningViewPage"},
    };
    for (std::size_t i = 0; i < kPageCount; ++i) {
        const PageRow& r = rows[i];
        m_mapPages[i] = std::make_unique<KXMapPage>(router, r.mask, r.name, kMapName, m_viewSettings[r.settings],
                                                    r.kind, r.picture, r.width, KXMapPage::kMapHeight, r.next, r.other);
    }
    if (m_router != nullptr)
        m_pageShownDelegate =
            m_router->AddPageEventHandler(this, &KXMappingCoordinator::OnPageShown, UI_PAGE_SHOWN, UI_ANY_ID);
}

KXMappingCoordinator::~KXMappingCoordinator()
{
    if (m_router != nullptr)
        m_router->RemoveHandler(m_pageShownDelegate);
}

DebugHistory& KXMappingCoordinator::GetRecordingHistory()
{
    static DebugHistory history("KXMappingCoordinator", 1024, false, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

std::string KXMappingCoordinator::IdText(const BDC_ERID& id) { return BDC_UUID(id).ToString(false); }

std::uint32_t KXMappingCoordinator::MapSupportQueue()
{
    if (m_mapSupportQueue == 0)
        m_mapSupportQueue = MsgQFindByName(kMapSupportQueue);
    return m_mapSupportQueue;
}

std::uint32_t KXMappingCoordinator::RecordingSourceQueue()
{
    if (m_recordingSourceQueue == 0)
        m_recordingSourceQueue = MsgQFindByName(kRecordingSourceQueue);
    return m_recordingSourceQueue;
}

int KXMappingCoordinator::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_RECORD_STATE:
        OnRecordingStateChange(ByteAt(message, kBodyAt) != 0);
        return 1;
    case MT_MANUAL_BUTTON_ENABLED:
        m_recordingControl.SetEnabled(ByteAt(message, kBodyAt) != 0);
        return 1;
    case MT_COVERAGE_LAYER_NEARLY_FULL:
        MaskManagerShowWarning("FieldCoverageMapAlmostFullAlarm");
        return 1;
    case MT_COVERAGE_LAYER_FULL:
        MaskManagerShowWarning("FieldCoverageMapFullAlarm");
        return 1;
    case MT_OSM_LAYER_STATUS: {
        m_viewSettings[kFixedSettings].FitPending = 1;
        KXMainCoordinator* main = KXMainCoordinator::Instance();
        const bool easyStart = main != nullptr && main->GetUICoordinator().IsEasyStartActive();
        if (!(m_leftMapPageShown != 0 && easyStart))
            m_leftMapMask.RefreshView();
        return 1;
    }
    default:
        return 0;
    }
}

void KXMappingCoordinator::OnRecordingStateChange(bool on)
{
    if (std::uint8_t(on ? 1 : 0) == m_coverageRecording)
        return;
    DebugHistory& log = GetRecordingHistory();
    DebugHistoryLog(log, ">>>IN KXMappingCoordinator::OnRecordingStateChange\r\n");
    m_coverageRecording = on ? 1 : 0;
    if (on) {
        DebugHistoryLog(log, ">>>CoverageRecordingControl.StartRecording\r\n");
        m_recordingControl.StartRecording();
    } else {
        DebugHistoryLog(log, ">>>CoverageRecordingControl.StopRecording\r\n");
        m_recordingControl.StopRecording();
    }
    DebugHistoryLog(log, ">>>OUT KXMappingCoordinator::OnRecordingStateChange\r\n");
}

void KXMappingCoordinator::RequestRecordingStateChange(bool on)
{
    DebugHistory& log = GetRecordingHistory();
    DebugHistoryLog(log, ">>>IN  KXMappingCoordinator::RequestRecordingStateChange\r\n");
    const std::uint32_t queue = RecordingSourceQueue();
    if (queue == 0 || !IPCMessageSender::SendUInt8Message(queue, MT_WORK_STATUS, on ? 1 : 0, kWaitForever, kNoFlags))
        DebugHistoryLog(Log(), "KXMappingCoordinator::RequestRecordingStateChange ERROR!");
    DebugHistoryLog(log, ">>>OUT  KXMappingCoordinator::RequestRecordingStateChange\r\n");
}

void KXMappingCoordinator::LoadViewSettings()
{
    if (SettingsFile* file = SDOpenSharedData(kMedium, kGlobalPathKind, kFolder, kGlobalSettings, 0, 0)) {
        ScopedSettingsFile closer(file);
        for (std::size_t i = 0; i < m_viewSettings.size(); ++i) {
            MapViewState& s = m_viewSettings[i];
            ReadFloat(file, kSettingsSections[i], "LeftRight", s.LeftRight, false);
            ReadFloat(file, kSettingsSections[i], "UpDown", s.UpDown, false);
            ReadFloat(file, kSettingsSections[i], "VisibleWidth", s.VisibleWidth, true);
            ReadFloat(file, kSettingsSections[i], "ZoomLevel", s.ZoomLevel, true);
        }
        std::uint32_t view = 0;
        // A view that is none of the three would leave no page to show.
        if (SDGetValue(file, "View", "View", SD_TYPE_UNSIGNED, &view, sizeof view) != 0 && view <= kPerspective)
            m_currentView = static_cast<std::int32_t>(view);
    }
    if (SettingsFile* file = SDOpenSharedData(kMedium, kGeneralPathKind, kFolder, kGeneralSettings, 0, 0)) {
        std::uint8_t gai = 0;
        {
            ScopedSettingsFile closer(file);
            if (SDGetValue(file, "GAI", "GAI", SD_TYPE_UNSIGNED, &gai, sizeof gai) == 0)
                gai = 0;
        }
        SetGaiEffect(gai);
    }
    m_leftMapMask.LoadSettings();
}

void KXMappingCoordinator::SaveViewSettings()
{
    if (SettingsFile* file = OpenOrCreate(kGlobalPathKind, kGlobalSettings)) {
        ScopedSettingsFile closer(file);
        for (std::size_t i = 0; i < m_viewSettings.size(); ++i) {
            const MapViewState& s = m_viewSettings[i];
            WriteFloat(file, kSettingsSections[i], "LeftRight", s.LeftRight);
            WriteFloat(file, kSettingsSections[i], "UpDown", s.UpDown);
            WriteFloat(file, kSettingsSections[i], "VisibleWidth", s.VisibleWidth);
            WriteFloat(file, kSettingsSections[i], "ZoomLevel", s.ZoomLevel);
        }
        const std::uint32_t view = static_cast<std::uint32_t>(m_currentView);
        SDSetValue(file, "View", "View", SD_TYPE_UNSIGNED, &view, sizeof view);
    }
    if (SettingsFile* file = OpenOrCreate(kGeneralPathKind, kGeneralSettings)) {
        ScopedSettingsFile closer(file);
        SDSetValue(file, "GAI", "GAI", SD_TYPE_UNSIGNED, &m_gaiEffect, sizeof m_gaiEffect);
    }
    m_leftMapMask.SaveSettings();
}

KXMapPage& KXMappingCoordinator::CurrentMapPage()
{
    const bool full = m_fullPage != 0;
    switch (m_currentView) {
    case kFixed:
        return *m_mapPages[full ? kFixedPageFull : kFixedPage];
    case kMoving:
        return *m_mapPages[full ? kMovingPageFull : kMovingPage];
    default:
        if (m_turningViewActive != 0)
            return *m_mapPages[full ? kTurningPageFull : kTurningPage];
        return *m_mapPages[full ? kPerspectivePageFull : kPerspectivePage];
    }
}

void KXMappingCoordinator::ShowCurrentMapPage()
{
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetUICoordinator().LeaveEasyStart();
    MaskManagerShowPage(CurrentMapPage().GetName());
}

bool KXMappingCoordinator::IsMapPage(std::uint16_t pageHandle, Page* which) const
{
    for (std::size_t i = 0; i < kPageCount; ++i)
        if (m_mapPages[i]->GetPageHandle() == pageHandle) {
            if (which != nullptr)
                *which = static_cast<Page>(i);
            return true;
        }
    return false;
}

void KXMappingCoordinator::NoteMapPageShown(std::uint16_t pageHandle)
{
    Page page = kPerspectivePage;
    if (!IsMapPage(pageHandle, &page))
        return;
    const bool full =
        page == kPerspectivePageFull || page == kFixedPageFull || page == kMovingPageFull || page == kTurningPageFull;
    m_fullPage = full ? 1 : 0;
    switch (page) {
    case kPerspectivePage:
    case kPerspectivePageFull:
        m_currentView = kPerspective;
        break;
    case kFixedPage:
    case kFixedPageFull:
        m_currentView = kFixed;
        break;
    case kMovingPage:
    case kMovingPageFull:
        m_currentView = kMoving;
        break;
    default:
        break;
    }
}

void KXMappingCoordinator::OnPageShown(UIPageEvent* event)
{
    m_shownPage = event->GetId();
    m_leftMapPageShown = IsMapPage(m_shownPage) ? 1 : 0;
    UpdateLeftMapMode();
}

bool KXMappingCoordinator::ReadTurningViewWidth(float& width) const
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    CSDRDataObject* setup = main != nullptr && main->HasCSDRSetupData() ? main->CSDRSetupData() : nullptr;
    if (setup == nullptr)
        return false;
    VariableNumber implementWidth;
    double w = 0.0;
    if (!ReadMetres(main->GetSetupCoordinator().GetImplementWidth(implementWidth), implementWidth, w))
        return false;
    CSDRDataObjectReader reader(setup);
    VariableNumber frontOffset;
    VariableNumber length;
    double front = 0.0;
    double l = 0.0;
    if (!ReadMetres(reader.GetImplementInlineFrontOffset(frontOffset, 1), frontOffset, front) ||
        !ReadMetres(reader.GetImplementLength(length, 1), length, l))
        return false;
    const double turningOffset = front + l;
    width = static_cast<float>(3.0 * std::fmax(2.0 * kLargeMapAspect * (turningOffset + kTurningMarginM), w));
    return true;
}

void KXMappingCoordinator::EnableTurningView()
{
    if (m_turningViewActive != 0)
        return;
    float width = 0.0f;
    if (ReadTurningViewWidth(width)) {
        m_viewSettings[kTurningSettings].VisibleWidth = width;
        m_viewSettings[kTurningSettings].ZoomLevel = 1.0f;
    } else {
        DebugHistoryLog(Log(), "KXMappingCoordinator::GetTurningViewOffset ERROR!");
    }
    m_turningViewActive = 1;
    Page page = kPerspectivePage;
    if (IsMapPage(m_shownPage, &page) && (page == kPerspectivePage || page == kPerspectivePageFull))
        ShowCurrentMapPage();
    m_leftMapMask.SetTurningView(true);
}

void KXMappingCoordinator::ExitTurningView()
{
    m_turningViewActive = 0;
    Page page = kPerspectivePage;
    if (IsMapPage(m_shownPage, &page) && (page == kTurningPage || page == kTurningPageFull))
        ShowCurrentMapPage();
    m_leftMapMask.SetTurningView(false);
}

void KXMappingCoordinator::HideGuidanceLineLayers()
{
    m_mapView.HideLayers(kGuidanceLineLayers);
    m_leftMapMask.HideGuidanceLineLayers();
}

void KXMappingCoordinator::ShowStraightLineLayers()
{
    m_mapView.HideLayers(kGuidanceLineLayers);
    m_mapView.ShowLayers(kStraightLineLayer);
    m_leftMapMask.ShowStraightLineLayers();
}

void KXMappingCoordinator::ShowCurveLineLayers()
{
    m_mapView.HideLayers(kGuidanceLineLayers);
    m_mapView.ShowLayers(kCurveLayers);
    m_leftMapMask.ShowCurveLineLayers();
}

void KXMappingCoordinator::ShowCircleLayers()
{
    m_mapView.HideLayers(kGuidanceLineLayers);
    m_mapView.ShowLayers(kCircleLayer);
    m_leftMapMask.ShowCircleLayers();
}

void KXMappingCoordinator::UpdateLeftMapMode()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr)
        return;
    std::int32_t mode = 2;
    if (!main->GetGeneralCoordinator().GetAppsSettings().IsAgreementAccepted())
        mode = 3;
    else if (main->GetDataManagerCoordinator().IsManagementOpen())
        mode = 3;
    else if (main->GetUICoordinator().IsEasyStartActive())
        mode = m_leftMapPageShown != 0 ? 3 : 1;
    else if (main->GetDataManagerCoordinator().AreApplicationsDisabled())
        mode = 1;
    else if (main->GetSetupCoordinator().IsSetupComplete())
        mode = 0;
    m_leftMapMask.SetShortcutState(mode);
}

void KXMappingCoordinator::SetGaiEffect(std::uint8_t value)
{
    m_gaiEffect = value;
    const std::uint32_t queue = MapSupportQueue();
    if (queue == 0 ||
        !IPCMessageSender::SendUInt32Message(queue, MT_MAPPING_SET_GAI_EFFECT, value, kWaitForever, kNoFlags))
        DebugHistoryLog(Log(), "KXMappingCoordinator::SetGaiEffect ERROR!");
}

bool KXMappingCoordinator::SendClear(std::int32_t kind)
{
    const std::uint32_t queue = MapSupportQueue();
    const bool sent = queue != 0 && IPCMessageSender::SendUInt32Message(queue, MT_MAPPING_CLEAR_DATA,
                                                                        std::uint32_t(kind), kWaitForever, kNoFlags);
    if (!sent)
        DebugHistoryLog(Log(), "KXMappingCoordinator::SendClear ERROR!");
    return sent;
}

void KXMappingCoordinator::ClearThisFieldMap(const BDC_ERID& field)
{
    DebugHistoryLog(Log(), "KXMappingCoordinator::ClearThisFieldMap");
    const std::string text = IdText(field);
    char payload[kIdTextLength] = {};
    std::memcpy(payload, text.data(), std::min<std::size_t>(text.size(), sizeof payload));
    const std::uint32_t queue = MapSupportQueue();
    if (queue == 0 || !IPCMessageSender::SendDataMessage(MT_MAPPING_CLEAR_SPECIFIC_DATA, queue, payload, kIdTextLength,
                                                         kWaitForever, kNoFlags))
        DebugHistoryLog(Log(), "KXMappingCoordinator::ClearThisFieldMap ERROR!");
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetSwathControlCoordinator().ClearMap(kClearOne, field);
}

void KXMappingCoordinator::ClearCurrentFieldMap()
{
    DebugHistoryLog(Log(), "KXMappingCoordinator::ClearCurrentFieldMap");
    SendClear(kClearCurrent);
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetSwathControlCoordinator().ClearMap(kClearCurrent, BDC_ERID());
}

void KXMappingCoordinator::ClearAllFieldMaps()
{
    DebugHistoryLog(Log(), "KXMappingCoordinator::ClearAllFieldMaps");
    SendClear(kClearAll);
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetSwathControlCoordinator().ClearMap(kClearAll, BDC_ERID());
}

void KXMappingCoordinator::ClearAllMapsExceptCurrent()
{
    DebugHistoryLog(Log(), "KXMappingCoordinator::ClearAllMapsExceptCurrent");
    SendClear(kClearAllButCurrent);
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr)
        return;
    main->GetSwathControlCoordinator().ClearMap(kClearAllButCurrent, BDC_ERID());
    KXSetupCoordinator& setup = main->GetSetupCoordinator();
    BDC_ERID currentField;
    if (!setup.GetCurrentFieldERID(currentField))
        return;
    std::vector<BDC_NameIDPair> clients;
    setup.GetClients(clients);
    for (const BDC_NameIDPair& client : clients) {
        std::vector<BDC_NameIDPair> farms;
        setup.GetFarms(client.GetID(), farms);
        for (const BDC_NameIDPair& farm : farms) {
            std::vector<BDC_NameIDPair> fields;
            setup.GetFields(farm.GetID(), fields);
            for (const BDC_NameIDPair& field : fields)
                if (field.GetID() != currentField)
                    ClearMapDataForField(field.GetID());
        }
    }
    // What was worked with no field selected is kept under the undefined id.
    if (!currentField.IsUndefined())
        ClearMapDataForField(BDC_ERID());
}

void KXMappingCoordinator::ClearMapDataForField(const BDC_ERID& field)
{
    MappingEngineProxyAPI* proxy = MappingEngineProxyAPI::GetInstance();
    if (proxy == nullptr)
        return;
    proxy->DeleteAllStoredLayers(IdText(BDC_ERID()).c_str(), IdText(field).c_str());
    DebugHistoryLog(Log(), "KXMappingCoordinator::ClearMapDataForField: Deleted all stored layers.");
}

void KXMappingCoordinator::ClearViewFlag()
{
    for (MapViewState& s : m_viewSettings)
        s.FitPending = 0;
}

void KXMappingCoordinator::RefreshMap()
{
    m_redrawPending = false;
    m_leftMapMask.RefreshView();
}
