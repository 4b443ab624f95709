#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/MsgQ.hpp"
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
    {0x02010001, {KXMember::Self}, false},  // MT_BDC_SETUP_DATA
    {0x02010009, {KXMember::Self}, false},  // the current setup data object
    {0x0201001F, {KXMember::Diagnostics, KXMember::Guidance}, true},  // guidance status: subtype and value
    {0x02010020, {KXMember::Diagnostics}, true},  // the current field's map coordinates
    {0x0201003D, {KXMember::Diagnostics}, true},  // recording-source status bits
    {0x02010040, {KXMember::Setup, KXMember::Mapping, KXMember::General}, false},  // recording on or off
    {0x02010041, {KXMember::Guidance}, false},  // recording-source state
    {0x02010042, {KXMember::Setup}, false},  // recording source
    {0x02010043, {KXMember::Mapping}, false},  // recording may be started
    {0x02010044, {KXMember::Setup}, false},
    {0x0201004A, {KXMember::Boundary}, false},  // boundary recording notices
    {0x0201004C, {KXMember::Boundary}, false},  // the boundary collection
    {0x0201005C, {KXMember::Guidance}, false},  // MT_ABLINE_LAYER_STATE
    {0x0201006D, {KXMember::Mapping}, false},  // coverage nearly full
    {0x0201006E, {KXMember::Mapping}, false},  // coverage full
    {0x02010071, {KXMember::Mapping}, false},  // coverage changed
    {0x020100AD, {KXMember::GPSDataModel}, true},  // GPS data object
    {0x020100B4, {KXMember::General}, false},  // serial port use
    {0x020100B5, {KXMember::SetupError}, false},  // setup persistence
    {0x020100B6, {KXMember::Setup, KXMember::General}, false},  // ISO task data active
    {0x020100B8, {KXMember::DataManager}, false},  // task data answer
    {0x020100B9, {KXMember::Setup}, false},  // ISO documentation state
    {0x020100BA, {KXMember::Setup}, false},  // implement documentation byte
    {0x020100BB, {KXMember::DataManager}, false},  // report generation answer
    {0x02020008, {KXMember::TaskController}, false},  // task controller device event
    {0x02020022, {KXMember::Setup}, false},  // current setup rules flags
    {0x02020035, {KXMember::Diagnostics}, true},  // section control diagnostics
    {0x02030004, {KXMember::Lightbar}, false},  // MT_ACCURACY_BAR_STEP_SIZE
    {0x02030008, {KXMember::Guidance}, false},  // MT_GDR_UI_UPDATE
    {0x0203000A, {KXMember::Guidance}, false},  // MT_GDR_UI_UPDATE_ROWFINDER_COMP
    {0x0203000B, {KXMember::Guidance}, false},  // MT_GDR_UI_UPDATE_STRAIGHT_COMP
    {0x0203000C, {KXMember::Guidance}, false},  // MT_GDR_UI_UPDATE_CIRCLE_COMP
    {0x0203000D, {KXMember::Guidance}, false},  // MT_GDR_UI_UPDATE_ABCURVE_COMP
    {0x0203000E, {KXMember::Guidance}, false},  // MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP
    {0x0203000F, {KXMember::Guidance}, false},  // MT_GDR_UI_UPDATE_HELMSURE_COMP
    {0x02030012, {KXMember::Guidance}, false},  // MT_GDR_UI_UPDATE_TURNPREDICTOR_COMP
    {0x0203003C, {KXMember::Lightbar}, false},  // MT_EXTERNAL_LIGHTBAR_STATUS
    {0x0203003D, {KXMember::Lightbar}, false},  // MT_EXTERNAL_LIGHTBAR_ENABLED
    {0x0203003F, {KXMember::Lightbar}, false},  // MT_EXTERNAL_LIGHTBAR_STEER_STYLE
    {0x02030040, {KXMember::Lightbar}, false},  // MT_EXTERNAL_LIGHTBAR_ORIENTATION
    {0x02030041, {KXMember::Lightbar}, false},  // MT_EXTERNAL_LIGHTBAR_DAY_MODE_BALANCE
    {0x02030042, {KXMember::Lightbar}, false},  // MT_EXTERNAL_LIGHTBAR_NIGHT_MODE_BALANCE
    {0x02030045, {KXMember::Guidance}, false},  // MT_UI_TURN_PREDICTOR_DISTANCE
    {0x02030046, {KXMember::Guidance}, false},  // MT_UI_TURN_PREDICTOR_TEN_SECS_REACHED
    {0x02030047, {KXMember::Guidance}, false},  // MT_UI_TURN_PREDICTOR_TURN_POINT_REACHED
    {0x02030048, {KXMember::Guidance}, false},  // MT_UI_TRACK_CHANGE
    {0x02030049, {KXMember::Guidance}, false},  // MT_UI_TURNING_VIEW_STATE
    {0x0203004C, {KXMember::Guidance}, false},  // MT_UI_TURNING_VIEW_ENABLE
    {0x0203004E, {KXMember::Guidance}, false},  // MT_UI_TURN_PREDICTOR_TURN_COMPLETED
    {0x02030055, {KXMember::Guidance}, false},  // MT_GUIDANCE_GPS_STATE
    {0x02030074, {KXMember::Guidance}, false},  // MT_GAIN_ADJUST_CAPABLE
    {0x02030077, {KXMember::GPSDataModel}, true},  // MT_GPS_TRACK_DATA_VALID
    {0x02030093, {KXMember::Guidance}, false},  // MT_QJU_STORED_DATA
    {0x02030097, {KXMember::Guidance}, false},  // MT_COMP_QJ_CALIBRATION_STATUS
    {0x02030099, {KXMember::Guidance}, false},  // MT_COMP_QJ_STORED_DATA
    {0x020300AD, {KXMember::Guidance}, false},  // MT_VIVI_STORED_DATA
    {0x020300D8, {KXMember::SwathControl}, false},  // MT_SWATH_CONTROL_BL_TO_UI
    {0x020300DA, {KXMember::Guidance}, false},  // MT_QJ_ADV_SETTINGS_STORED_DATA_AVAILABLE
    {0x020300DD, {KXMember::Guidance}, false},  // MT_QJ_ADV_SETTINGS_DATA_UPDATE
    {0x02040010, {KXMember::Guidance}, false},  // reprogramming state
    {0x02040027, {KXMember::DataManager}, false},  // MT_SYS_MGR_EXTMEDIA_STATUS
    {0x02040033, {KXMember::DataManager, KXMember::SetupError}, false},  // file-system transfer report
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
    case KXMember::Diagnostics: return m_diagnosticsCoordinator.ProcessMessage(message);
    case KXMember::Guidance: return m_guidanceCoordinator.ProcessMessage(message);
    case KXMember::Setup: return m_setupCoordinator.ProcessMessage(message);
    case KXMember::Mapping: return m_mappingCoordinator.ProcessMessage(message);
    case KXMember::General: return m_generalCoordinator.ProcessMessage(message);
    case KXMember::Boundary: return m_boundaryCoordinator.ProcessMessage(message);
    case KXMember::GPSDataModel: return m_gpsDataModel.ProcessMessage(message);
    case KXMember::SetupError: return m_bdcSetupErrorCoordinator.ProcessMessage(message);
    case KXMember::DataManager: return m_dataManagerCoordinator.ProcessMessage(message);
    case KXMember::TaskController: return m_taskControllerCoordinator.ProcessMessage(message);
    case KXMember::Lightbar: return m_lightbarCoordinator.ProcessMessage(message);
    case KXMember::SwathControl: return m_swathControlCoordinator.ProcessMessage(message);
    case KXMember::None: break;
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
