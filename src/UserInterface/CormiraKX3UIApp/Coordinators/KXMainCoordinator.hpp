#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CormiraKX3UIApp/Coordinators/KXBDCSetupErrorCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXBoundaryCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXDataManagerCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXDiagnosticsCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXDocumentationWarningCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGPSDataModel.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGeneralCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGuidanceCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGuidanceWarningCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXLeftRegionPageCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXLightbarCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXPageStateController.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXRunPageController.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSetupCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSwathControlCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXTaskControllerCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXUICoordinator.hpp"
#include "TimerService/NRVTimer.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"

// The members the dispatch hands messages to; Self is the main coordinator.
enum class KXMember : std::uint8_t {
    None,
    Self,
    Diagnostics,
    Guidance,
    Setup,
    Mapping,
    General,
    Boundary,
    GPSDataModel,
    SetupError,
    DataManager,
    TaskController,
    Lightbar,
    SwathControl,
};

class BDC_SetupRoot;
class CSDRDataObject;
class DebugHistory;
class IPCMessage;
class UIHandlerRouter;

// The root of the user interface application, made when the user interface
// task starts and deleted when it quits. It owns every coordinator, data
// model and controller in a fixed order, is the one way pages and
// coordinators reach each other, keeps the setup data root and the current
// setup data object the pages read, runs the application's two periodic
// timers and hands every message the handler router did not take to the
// members that own its subject. Used on the user interface task's thread
// only.
class KXMainCoordinator {
public:
    static constexpr std::uint16_t kFirstTimerId = 62000;
    static constexpr std::uint32_t kHousekeepingPeriodMs = 120000;
    static constexpr std::uint32_t kGpsPeriodMs = 500;

    virtual ~KXMainCoordinator();
    KXMainCoordinator(const KXMainCoordinator&) = delete;
    KXMainCoordinator& operator=(const KXMainCoordinator&) = delete;

    // Builds the instance on first use (and loads the application settings),
    // then initialises it.
    static void Create(UIHandlerRouter* router);
    static KXMainCoordinator* Instance();
    static void Delete();

    static std::uint16_t NextTimerId();
    static bool IsAdvancedDisplay();
    // "AppsDebugLog".
    static DebugHistory& GetDebugHistory();

    UIHandlerRouter* GetRouter() const { return m_router; }
    KXUICoordinator& GetUICoordinator() { return m_uiCoordinator; }
    KXMappingCoordinator& GetMappingCoordinator() { return m_mappingCoordinator; }
    KXGPSDataModel& GetGPSDataModel() { return m_gpsDataModel; }
    KXBoundaryCoordinator& GetBoundaryCoordinator() { return m_boundaryCoordinator; }
    KXDataManagerCoordinator& GetDataManagerCoordinator() { return m_dataManagerCoordinator; }
    KXSetupCoordinator& GetSetupCoordinator() { return m_setupCoordinator; }
    KXGeneralCoordinator& GetGeneralCoordinator() { return m_generalCoordinator; }
    KXGuidanceCoordinator& GetGuidanceCoordinator() { return m_guidanceCoordinator; }
    KXGuidanceWarningCoordinator& GetGuidanceWarningCoordinator() { return m_guidanceWarningCoordinator; }
    KXLightbarCoordinator& GetLightbarCoordinator() { return m_lightbarCoordinator; }
    KXSwathControlCoordinator& GetSwathControlCoordinator() { return m_swathControlCoordinator; }
    KXTaskControllerCoordinator& GetTaskControllerCoordinator() { return m_taskControllerCoordinator; }
    KXDocumentationWarningCoordinator& GetDocumentationWarningCoordinator()
    {
        return m_documentationWarningCoordinator;
    }
    KXBDCSetupErrorCoordinator& GetBDCSetupErrorCoordinator() { return m_bdcSetupErrorCoordinator; }
    KXDiagnosticsCoordinator& GetDiagnosticsCoordinator() { return m_diagnosticsCoordinator; }
    KXLeftRegionPageCoordinator& GetLeftRegionPageCoordinator() { return m_leftRegionPageCoordinator; }
    KXPageStateController& GetPageStateController() { return m_pageStateController; }
    KXRunPageController& GetRunPageController() { return m_runPageController; }

    // Null (logged) until the first update.
    BDC_SetupRoot* BDCSetupData() const;
    CSDRDataObject* CSDRSetupData() const;
    bool HasBDCSetupData() const { return m_setupData != nullptr; }
    bool HasCSDRSetupData() const { return m_currentSetupData != nullptr; }
    bool IsSetupDataValid() const { return m_setupDataValid; }
    void SetBDCSetupData(BDC_SetupRoot* root);
    void SetCSDRSetupData(CSDRDataObject* object);
    void RefreshAllPages();

    std::uint16_t GetHousekeepingTimerId() const { return m_housekeepingTimerId; }
    std::uint16_t GetGpsTimerId() const { return m_gpsTimerId; }

    // Non-zero when a member took the message.
    int ProcessMessage(const IPCMessage& message);
    // The members a message type goes to, in order.
    static std::vector<KXMember> MembersFor(std::uint32_t type);
    // Told of each member before it is offered a message.
    using DispatchObserver = std::function<void(KXMember, const IPCMessage&)>;
    void SetDispatchObserver(DispatchObserver observer) { m_observer = std::move(observer); }
    void Stop();
    void OnAppsDataNotSafe();

private:
    explicit KXMainCoordinator(UIHandlerRouter* router);
    void Initialize(bool existed);
    void OnTimer(UITimerEvent* event);
    int Offer(KXMember member, const IPCMessage& message);
    bool ReadSetupDataValid() const;

    UIHandlerRouter* m_router;
    bool m_setupDataValid = false;
    std::uint16_t m_housekeepingTimerId = 0;
    NRVTimer m_housekeepingTimer;
    std::uint32_t m_housekeepingHandle = UIHandlerKey::kNoHandle;
    std::uint16_t m_gpsTimerId = 0;
    NRVTimer m_gpsTimer;
    std::uint32_t m_gpsHandle = UIHandlerKey::kNoHandle;
    BDC_SetupRoot* m_setupData = nullptr;
    CSDRDataObject* m_currentSetupData = nullptr;
    KXUICoordinator m_uiCoordinator;
    KXMappingCoordinator m_mappingCoordinator;
    KXGPSDataModel m_gpsDataModel;
    KXBoundaryCoordinator m_boundaryCoordinator;
    KXDataManagerCoordinator m_dataManagerCoordinator;
    KXSetupCoordinator m_setupCoordinator;
    KXGeneralCoordinator m_generalCoordinator;
    KXGuidanceCoordinator m_guidanceCoordinator;
    KXGuidanceWarningCoordinator m_guidanceWarningCoordinator;
    KXLightbarCoordinator m_lightbarCoordinator;
    KXSwathControlCoordinator m_swathControlCoordinator;
    KXTaskControllerCoordinator m_taskControllerCoordinator;
    KXDocumentationWarningCoordinator m_documentationWarningCoordinator;
    KXBDCSetupErrorCoordinator m_bdcSetupErrorCoordinator;
    KXDiagnosticsCoordinator m_diagnosticsCoordinator;
    KXLeftRegionPageCoordinator m_leftRegionPageCoordinator;
    KXPageStateController m_pageStateController;
    KXRunPageController m_runPageController;
    DispatchObserver m_observer;
};
