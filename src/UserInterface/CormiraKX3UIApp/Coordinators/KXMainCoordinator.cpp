#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>

#include "AppsPortControlUI/AppsPortControlTask.hpp"
#include "BDC/BDCMain.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BSCMessages/BSCMessages.hpp"
#include "BoundaryRecording/BR_Messages.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRIds.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystemService/FileSystemServiceMessages.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "ISODocumentation/ISODocTask.hpp"
#include "ISOTaskData/ISOTaskDataTask.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "MappingSupport/MappingSupportMessages.hpp"
#include "MappingUtilities/MapCoordinates.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr IPCId_T kOwnQueue = 0x0401002C;  // "UIKX3Task"
// The terminal's translated name of unassigned entries, asked for with every
// setup data root.
constexpr std::uint16_t kDefaultNameString = 7531;
constexpr std::uint32_t kPeriodic = 2;

KXMainCoordinator* g_instance = nullptr;
bool g_advancedDisplay = false;
std::uint16_t g_nextTimerId = KXMainCoordinator::kFirstTimerId;

std::uint32_t OwnQueue() { return MsgQFindByName(IPCGetObjectName(kOwnQueue)); }

// Who takes each message type, in the order the members are asked. A row
// whose result is the members' answers returns whether one of them took it;
// the others count as taken.
struct Route {
    std::uint32_t type;
    std::array<KXMember, 3> members;
    bool membersAnswer;
};

// Sorted by type.
constexpr Route kRoutes[] = {
    {MT_BDC_SETUP_DATA, {KXMember::Self}, false},
    {MT_COMMON_SETUP_DATA_OBJECT, {KXMember::Self}, false},                   // the current setup data object
    {MT_GUIDANCE_STATUS, {KXMember::Diagnostics, KXMember::Guidance}, true},  // guidance status: subtype and value
    {MT_MAP_REFERENCE, {KXMember::Diagnostics}, true},                        // the current field's map coordinates
    {MT_RECORD_BLOCK_STATUS, {KXMember::Diagnostics}, true},                  // recording-source status bits
    {MT_RECORD_STATE, {KXMember::Setup, KXMember::Mapping, KXMember::General}, false},  // recording on or off
    {MT_WORK_STATUS, {KXMember::Guidance}, false},                                      // recording-source state
    {MT_RECORDING_SOURCE_SELECTION, {KXMember::Setup}, false},                          // recording source
    {MT_MANUAL_BUTTON_ENABLED, {KXMember::Mapping}, false},                             // recording may be started
    {MT_RECORDING_SOURCE_AVAILABILITY, {KXMember::Setup}, false},
    {MT_BR_UI_NOTIFICATION, {KXMember::Boundary}, false},     // boundary recording notices
    {MT_BOUNDARY_DATA_CHANGED, {KXMember::Boundary}, false},  // the boundary collection
    {MT_ABLINE_LAYER_STATE, {KXMember::Guidance}, false},
    {MT_COVERAGE_LAYER_NEARLY_FULL, {KXMember::Mapping}, false},               // coverage nearly full
    {MT_COVERAGE_LAYER_FULL, {KXMember::Mapping}, false},                      // coverage full
    {MT_OSM_LAYER_STATUS, {KXMember::Mapping}, false},                         // coverage changed
    {MT_SYSTEM_GPS_DATA, {KXMember::GPSDataModel}, true},                      // GPS data object
    {MT_APPS_PORT_USE_REPORT, {KXMember::General}, false},                     // serial port use
    {MT_BDC_SETUP_FILE_STATUS, {KXMember::SetupError}, false},                 // setup persistence
    {MT_ISO_TASKDATA_DB_STATUS, {KXMember::Setup, KXMember::General}, false},  // ISO task data active
    {MT_ISO_TASKDATA_COMMAND, {KXMember::DataManager}, false},                 // task data answer
    {MT_ISODOC_SETUP_STATUS, {KXMember::Setup}, false},                        // ISO documentation state
    {MT_ISO_DEVICE_STATUS, {KXMember::Setup}, false},                          // implement documentation byte
    {MT_ISODOC_REPORTS, {KXMember::DataManager}, false},                       // report generation answer
    {MT_ISO_IMPLEMENT_NOTICE, {KXMember::TaskController}, false},              // task controller device event
    {MT_IMPLEMENT_STATE, {KXMember::Setup}, false},                            // current setup rules flags
    {MT_BSC_DIAGNOSTICS, {KXMember::Diagnostics}, true},                       // section control diagnostics
    {MT_ACCURACY_BAR_STEP_SIZE, {KXMember::Lightbar}, false},
    {MT_GDR_UI_UPDATE, {KXMember::Guidance}, false},
    {MT_GDR_UI_UPDATE_ROWFINDER_COMP, {KXMember::Guidance}, false},
    {MT_GDR_UI_UPDATE_STRAIGHT_COMP, {KXMember::Guidance}, false},
    {MT_GDR_UI_UPDATE_CIRCLE_COMP, {KXMember::Guidance}, false},
    {MT_GDR_UI_UPDATE_ABCURVE_COMP, {KXMember::Guidance}, false},
    {MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, {KXMember::Guidance}, false},
    {MT_GDR_UI_UPDATE_HELMSURE_COMP, {KXMember::Guidance}, false},
    {MT_GDR_UI_UPDATE_TURNPREDICTOR_COMP, {KXMember::Guidance}, false},
    {MT_EXTERNAL_LIGHTBAR_STATUS, {KXMember::Lightbar}, false},
    {MT_EXTERNAL_LIGHTBAR_ENABLED, {KXMember::Lightbar}, false},
    {MT_EXTERNAL_LIGHTBAR_STEER_STYLE, {KXMember::Lightbar}, false},
    {MT_EXTERNAL_LIGHTBAR_ORIENTATION, {KXMember::Lightbar}, false},
    {MT_EXTERNAL_LIGHTBAR_DAY_MODE_BALANCE, {KXMember::Lightbar}, false},
    {MT_EXTERNAL_LIGHTBAR_NIGHT_MODE_BALANCE, {KXMember::Lightbar}, false},
    {MT_UI_TURN_PREDICTOR_DISTANCE, {KXMember::Guidance}, false},
    {MT_UI_TURN_PREDICTOR_TEN_SECS_REACHED, {KXMember::Guidance}, false},
    {MT_UI_TURN_PREDICTOR_TURN_POINT_REACHED, {KXMember::Guidance}, false},
    {MT_UI_TRACK_CHANGE, {KXMember::Guidance}, false},
    {MT_UI_TURNING_VIEW_STATE, {KXMember::Guidance}, false},
    {MT_UI_TURNING_VIEW_ENABLE, {KXMember::Guidance}, false},
    {MT_UI_TURN_PREDICTOR_TURN_COMPLETED, {KXMember::Guidance}, false},
    {MT_GUIDANCE_GPS_STATE, {KXMember::Guidance}, false},
    {MT_GAIN_ADJUST_CAPABLE, {KXMember::Guidance}, false},
    {MT_GPS_TRACK_DATA_VALID, {KXMember::GPSDataModel}, true},
    {MT_QJU_STORED_DATA, {KXMember::Guidance}, false},
    {MT_COMP_QJ_CALIBRATION_STATUS, {KXMember::Guidance}, false},
    {MT_COMP_QJ_STORED_DATA, {KXMember::Guidance}, false},
    {MT_VIVI_STORED_DATA, {KXMember::Guidance}, false},
    {MT_BSC_UI_UPDATE, {KXMember::SwathControl}, false},
    {MT_QJ_ADV_SETTINGS_STORED_DATA_AVAILABLE, {KXMember::Guidance}, false},
    {MT_QJ_ADV_SETTINGS_DATA_UPDATE, {KXMember::Guidance}, false},
    {MT_RPG_SESSION_STATE, {KXMember::Guidance}, false},  // reprogramming state
    {MT_SYS_MGR_EXTMEDIA_STATUS, {KXMember::DataManager}, false},
    {MT_FILE_SYSTEM_STATUS, {KXMember::DataManager, KXMember::SetupError}, false},  // file-system transfer report
};
static_assert(std::is_sorted(std::begin(kRoutes), std::end(kRoutes),
                             [](const Route& a, const Route& b) { return a.type < b.type; }));

const Route* FindRoute(std::uint32_t type)
{
    const auto route = std::lower_bound(std::begin(kRoutes), std::end(kRoutes), type,
                                        [](const Route& r, std::uint32_t t) { return r.type < t; });
    return route == std::end(kRoutes) || route->type != type ? nullptr : &*route;
}

}  // namespace

KXMainCoordinator::KXMainCoordinator(UIHandlerRouter* router)
    : m_router(router),
      m_housekeepingTimer(OwnQueue()),
      m_gpsTimer(OwnQueue()),
      m_uiCoordinator(router),
      m_mappingCoordinator(router),
      m_gpsDataModel(router),
      m_boundaryCoordinator(router),
      m_dataManagerCoordinator(router),
      m_setupCoordinator(router),
      m_generalCoordinator(router),
      m_guidanceCoordinator(router),
      m_guidanceWarningCoordinator(router),
      m_lightbarCoordinator(router),
      m_swathControlCoordinator(router),
      m_taskControllerCoordinator(router),
      m_documentationWarningCoordinator(router),
      m_bdcSetupErrorCoordinator(router),
      m_diagnosticsCoordinator(router),
      m_leftRegionPageCoordinator(router),
      m_pageStateController(router),
      m_runPageController(router)
{
    m_uiCoordinator.InitializeHandlers();
    m_housekeepingTimerId = NextTimerId();
    m_housekeepingHandle = m_router->AddTimerHandler(this, &KXMainCoordinator::OnTimer, m_housekeepingTimerId);
    m_housekeepingTimer.Start(kPeriodic, kHousekeepingPeriodMs, m_housekeepingTimerId);
    m_gpsTimerId = NextTimerId();
    m_gpsHandle = m_router->AddTimerHandler(this, &KXMainCoordinator::OnTimer, m_gpsTimerId);
    m_gpsTimer.Start(kPeriodic, kGpsPeriodMs, m_gpsTimerId);
    GetDebugHistory();
}

KXMainCoordinator::~KXMainCoordinator()
{
    m_router->RemoveHandler(m_housekeepingHandle);
    m_router->RemoveHandler(m_gpsHandle);
}

void KXMainCoordinator::Create(UIHandlerRouter* router)
{
    const bool existed = g_instance != nullptr;
    if (!existed) {
        g_advancedDisplay = MfgInfoIsAdvancedPersonality();
        g_instance = new KXMainCoordinator(router);
        g_instance->m_generalCoordinator.GetAppsSettings().Load();
    }
    g_instance->Initialize(existed);
}

KXMainCoordinator* KXMainCoordinator::Instance() { return g_instance; }

void KXMainCoordinator::Delete()
{
    delete g_instance;
    g_instance = nullptr;
    // Every taker of a coordinator id went with the instance: a task started
    // again counts from the first id, and many restarts never wrap the
    // counter into the page handles' range.
    g_nextTimerId = kFirstTimerId;
}

std::uint16_t KXMainCoordinator::NextTimerId() { return g_nextTimerId++; }
bool KXMainCoordinator::IsAdvancedDisplay() { return g_advancedDisplay; }

DebugHistory& KXMainCoordinator::GetDebugHistory()
{
    static DebugHistory history("AppsDebugLog", 2048, false, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

void KXMainCoordinator::Initialize(bool existed)
{
    if (!existed)
        m_mappingCoordinator.LoadMapViewSettings();
    m_guidanceCoordinator.Initialize();
    m_gpsDataModel.Initialize();
    m_uiCoordinator.Initialize();
    m_generalCoordinator.ResetOnTaskStart();
    m_dataManagerCoordinator.ResetOnTaskStart();
    m_bdcSetupErrorCoordinator.ResetOnTaskStart();
    m_pageStateController.Reset();
    m_diagnosticsCoordinator.ResetOnTaskStart();
    m_setupCoordinator.SetShowRunPageOnNextUpdate(true);
}

void KXMainCoordinator::OnTimer(UITimerEvent* event)
{
    if (event->GetTimerId() == m_housekeepingTimerId)
        m_generalCoordinator.CheckFlashMemory();
    else if (event->GetTimerId() == m_gpsTimerId)
        m_gpsDataModel.PeriodicUpdate();
}

BDC_SetupRoot* KXMainCoordinator::BDCSetupData() const
{
    if (m_setupData == nullptr)
        DebugHistoryLog(GetDebugHistory(), "KXMainCoordinator::BDCSetupData is NULL!\n");
    return m_setupData;
}

CSDRDataObject* KXMainCoordinator::CSDRSetupData() const
{
    if (m_currentSetupData == nullptr)
        DebugHistoryLog(GetDebugHistory(), "KXMainCoordinator::CSDRSetupData is NULL!\n");
    return m_currentSetupData;
}

bool KXMainCoordinator::ReadSetupDataValid() const
{
    if (m_setupData == nullptr)
        return false;
    BDC_SetupRootLock lock(m_setupData);
    return m_setupData->IsLoaded();
}

void KXMainCoordinator::SetBDCSetupData(BDC_SetupRoot* root)
{
    m_setupData = root;
    m_setupDataValid = ReadSetupDataValid();
    UIManager::RequestStringValue(kDefaultNameString);
}

void KXMainCoordinator::SetCSDRSetupData(CSDRDataObject* object)
{
    m_currentSetupData = object;
    m_setupDataValid = ReadSetupDataValid();
    m_setupCoordinator.OnCurrentSetupChanged();
}

void KXMainCoordinator::RefreshAllPages()
{
    m_boundaryCoordinator.RefreshPage();
    m_dataManagerCoordinator.RefreshPages();
    m_setupCoordinator.RefreshWizardPages();
    m_guidanceCoordinator.Refresh();
    m_mappingCoordinator.SetRedrawPending();
    m_lightbarCoordinator.Refresh();
    m_swathControlCoordinator.RefreshPages();
}

std::vector<KXMember> KXMainCoordinator::MembersFor(std::uint32_t type)
{
    std::vector<KXMember> members;
    if (const Route* route = FindRoute(type))
        for (KXMember member : route->members)
            if (member != KXMember::None)
                members.push_back(member);
    return members;
}

int KXMainCoordinator::Offer(KXMember member, const IPCMessage& message)
{
    switch (member) {
    case KXMember::Self: {
        void* object = message.As<IPCDataObjectUpdateMessage>().DataObject;
        if (message.Type() == MT_BDC_SETUP_DATA)
            SetBDCSetupData(static_cast<BDC_SetupRoot*>(object));
        else
            SetCSDRSetupData(static_cast<CSDRDataObject*>(object));
        return 1;
    }
    case KXMember::Diagnostics:
        return m_diagnosticsCoordinator.ProcessMessage(message);
    case KXMember::Guidance:
        return m_guidanceCoordinator.ProcessMessage(message);
    case KXMember::Setup:
        return m_setupCoordinator.ProcessMessage(message);
    case KXMember::Mapping:
        return m_mappingCoordinator.ProcessMessage(message);
    case KXMember::General:
        return m_generalCoordinator.ProcessMessage(message);
    case KXMember::Boundary:
        return m_boundaryCoordinator.ProcessMessage(message);
    case KXMember::GPSDataModel:
        return m_gpsDataModel.ProcessMessage(message);
    case KXMember::SetupError:
        return m_bdcSetupErrorCoordinator.ProcessMessage(message);
    case KXMember::DataManager:
        return m_dataManagerCoordinator.ProcessMessage(message);
    case KXMember::TaskController:
        return m_taskControllerCoordinator.ProcessMessage(message);
    case KXMember::Lightbar:
        return m_lightbarCoordinator.ProcessMessage(message);
    case KXMember::SwathControl:
        return m_swathControlCoordinator.ProcessMessage(message);
    case KXMember::None:
        break;
    }
    return 0;
}

int KXMainCoordinator::ProcessMessage(const IPCMessage& message)
{
    const Route* route = FindRoute(message.Type());
    if (route == nullptr)
        return 0;
    int taken = 0;
    for (KXMember member : route->members) {
        if (member == KXMember::None)
            continue;
        if (m_observer)
            m_observer(member, message);
        if (Offer(member, message) != 0)
            taken = 1;
    }
    return route->membersAnswer ? taken : 1;
}

void KXMainCoordinator::Stop()
{
    m_mappingCoordinator.SaveMapViewSettings();
    MaskManagerEndWizard();
    MaskManagerCloseAllPopupsAndWarnings();
    m_guidanceCoordinator.StopMessageTimers();
}

void KXMainCoordinator::OnAppsDataNotSafe()
{
    m_setupCoordinator.ClearTaskDataFlags();
    m_generalCoordinator.GetMainPage().DropTaskData();
}
