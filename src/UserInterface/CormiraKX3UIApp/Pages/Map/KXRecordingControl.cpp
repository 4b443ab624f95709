#include "CormiraKX3UIApp/Pages/Map/KXRecordingControl.hpp"

#include <mutex>

#include "CormiraKX3UIApp/Coordinators/KXGuidanceCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSetupCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXUICoordinator.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXHomePageSoftKeyMask.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::uint16_t kAnyPage = 0xFFFF;
constexpr std::uint16_t kNoButton = 0xFFFF;

}  // namespace

DebugHistory& KXRecordingControl::GetHistory()
{
    static DebugHistory history("KXRecordingControl", 1024, false, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

KXRecordingControl::KXRecordingControl(UIHandlerRouter* router)
    : m_router(router), m_disabledPopup(router, "RecordingDisabledPopup", 5780, 5781, 1143, kNoButton, kNoButton)
{
    if (m_router != nullptr)
        m_buttonHandle = m_router->AddHandler(this, &KXRecordingControl::OnRecordButton, kRecordButton, kAnyPage);
}

KXRecordingControl::~KXRecordingControl()
{
    if (m_router != nullptr)
        m_router->RemoveHandler(m_buttonHandle);
}

std::uint16_t KXRecordingControl::GetIcon() const
{
    if (!m_recording)
        return kNotRecordingIcon;
    return m_blinkPhase ? kRecordingIconOn : kRecordingIconOff;
}

void KXRecordingControl::StartRecording()
{
    DebugHistory& log = GetHistory();
    DebugHistoryLog(log, ">>>IN KXMappingCoordinator::StartRecording\r\n");
    DebugHistoryLog(log, ">>>Enabled was %d\r\n", int(m_enabled));
    SetState(true, m_enabled, true);
    m_tickCount = 0;
    DebugHistoryLog(log, ">>>Enabled is now %d\r\n", int(m_enabled));
    DebugHistoryLog(log, ">>>IN KXMappingCoordinator::StartRecording\r\n");
}

void KXRecordingControl::StopRecording()
{
    DebugHistory& log = GetHistory();
    DebugHistoryLog(log, ">>>IN KXMappingCoordinator::StopRecording\r\n");
    DebugHistoryLog(log, ">>>Enabled was %d\r\n", int(m_enabled));
    SetState(false, m_enabled, false);
    DebugHistoryLog(log, ">>>Enabled is now %d\r\n", int(m_enabled));
    DebugHistoryLog(log, ">>>IN KXMappingCoordinator::StopRecording\r\n");
}

void KXRecordingControl::Tick()
{
    if (!m_recording)
        return;
    ++m_tickCount;
    if (m_tickCount % kBlinkTicks == 0)
        SetState(m_recording, m_enabled, !m_blinkPhase);
}

void KXRecordingControl::SetState(bool recording, bool enabled, bool blinkPhase)
{
    if (recording != m_recording || !m_initialised) {
        m_recording = recording;
        // The field page of the setup wizard shows whether recording runs.
        if (KXMainCoordinator* main = KXMainCoordinator::Instance())
            main->GetSetupCoordinator().GetFieldPage().Refresh();
    }
    m_enabled = enabled;
    m_blinkPhase = blinkPhase;
    // An object pointer is re-pointed by its value: the terminal refuses a
    // change of attribute 7, which an object pointer does not have, and the
    // icon would never change.
    UIManager::ChangeNumericValue(kIconPointer, GetIcon());
    m_initialised = true;
}

void KXRecordingControl::OnRecordButton(UIButtonActivationEvent* event)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (event->GetKeyActivationCode() != 0 || main == nullptr)
        return;
    if (m_enabled) {
        // The icon follows once the task reports the new state back.
        main->GetMappingCoordinator().RequestRecordingStateChange(!m_recording);
        return;
    }
    if (main->GetSetupCoordinator().GetRecordingSourceA() == kManualSource) {
        if (main->GetGuidanceCoordinator().GetGuidanceDataModel().GetGuidanceGPSState() == 0)
            main->GetGuidanceCoordinator().GetHomePageSoftKeyMask().ShowNoGPSNotice();
        return;
    }
    // The left region is hidden while the display's own working set is the
    // active one, as for the no-GPS notice.
    if (main->GetUICoordinator().IsOwnWorkingSetActive())
        MaskManagerShowPopup("RecordingDisabledPopup");
    else
        MaskManagerShowLeftRegionPage("LeftRecordingDisabledPopup");
}
