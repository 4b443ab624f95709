#include "CormiraKX3UIApp/Pages/Map/KXMapControl.hpp"

#include <algorithm>

#include "CormiraKX3UIApp/Coordinators/KXGuidanceCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXHomePageSoftKeyMask.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXPageStateController.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXRunPageController.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIManager.hpp"

namespace {

enum : std::uint16_t {
    kZoomInButton = 1469,
    kZoomOutButton = 1468,
    kFitButton = 2100,
    kToggleButton = 2104,
    kFullButton = 1483,
    kFullButton2 = 5948,
    kExitTurningButton = 1481,
    kPanUpButton = 2095,
    kPanDownButton = 2083,
    kPanRightButton = 2087,
    kPanLeftButton = 2091,
    kZoomInKey = 5672,
    kZoomOutKey = 5669,
    kFitKey = 5690,
    kToggleKey = 5687,
    kFullKey = 5663,
    kExitTurningKey = 6208,
    kPanUpKey = 5678,
    kPanDownKey = 5684,
    kPanRightKey = 5681,
    kPanLeftKey = 5666,
    kMode0Key = 5675,
    kMode1Key = 5705,
    kMode2Key = 5702,
    kMode3Key = 7693,
};

constexpr std::uint16_t kAnyPage = 0xFFFF;

template <std::size_t N>
bool Among(std::uint16_t id, const std::uint16_t (&ids)[N])
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

}  // namespace

KXMapControl::KXMapControl(UIHandlerRouter* router, std::uint16_t pageHandle, const std::string& mapName,
                           MapViewState& state, std::uint16_t picture, std::uint16_t width, std::uint16_t height,
                           std::int32_t viewMode, const std::string& togglePage, const std::string& fullPage)
    : m_router(router),
      m_picture(picture),
      m_proxy(MappingEngineProxyAPI::GetInstance()),
      m_aspect(static_cast<float>(width) / static_cast<float>(height)),
      m_viewMode(viewMode),
      m_state(&state),
      m_togglePage(togglePage),
      m_fullPage(fullPage)
{
    m_handles.fill(UIHandlerKey::kNoHandle);
    if (m_router != nullptr && pageHandle != kNoPage) {
        for (std::uint16_t id :
             {kZoomInButton, kZoomOutButton, kPanUpButton, kPanDownButton, kPanRightButton, kPanLeftButton, kZoomInKey,
              kZoomOutKey, kPanUpKey, kPanDownKey, kPanRightKey, kPanLeftKey})
            Add(&KXMapControl::OnPress, id, pageHandle);
        for (std::uint16_t id : {kFitButton, kToggleButton, kFullButton, kFullButton2, kExitTurningButton, kFitKey,
                                 kToggleKey, kFullKey, kExitTurningKey})
            Add(&KXMapControl::OnRelease, id, pageHandle);
        for (std::uint16_t id : {kMode0Key, kMode1Key, kMode2Key, kMode3Key})
            Add(&KXMapControl::OnSoftKeyMode, id, kAnyPage);
    }
    if (m_proxy != nullptr)
        m_map = m_proxy->FindMapByName(mapName.c_str());
    if (m_map != nullptr)
        m_mapId = m_map->GetMapId();
}

KXMapControl::~KXMapControl()
{
    if (m_router == nullptr)
        return;
    for (std::uint32_t handle : m_handles)
        if (handle != UIHandlerKey::kNoHandle)
            m_router->RemoveHandler(handle);
}

void KXMapControl::Add(void (KXMapControl::*member)(UIButtonActivationEvent*), std::uint16_t object, std::uint16_t page)
{
    if (m_handleCount < m_handles.size())
        m_handles[m_handleCount++] = m_router->AddHandler(this, member, object, page);
}

void KXMapControl::ApplyView()
{
    if (m_map == nullptr)
        return;
    m_map->SetViewMode(m_viewMode);
    if (m_state->FitPending != 0 || m_viewMode == kFitView) {
        m_state->FitPending = 0;
        FitToExtents();
    } else {
        m_map->SetZoom(m_state->ZoomLevel);
    }
    m_map->SetOffsets(m_state->LeftRight, m_state->UpDown);
    m_map->SetScreenWidth(m_state->VisibleWidth);
}

void KXMapControl::Redraw()
{
    if (m_state->FitPending != 0)
        ApplyView();
    // The view requests carry no answer and the engine applies them on its
    // own thread, while the terminal draws the picture on its thread: without
    // the wait the map could be drawn with the view before the change.
    if (m_map != nullptr)
        if (MappingEngineProxyAPI* proxy = MappingEngineProxyAPI::GetInstance())
            proxy->Synchronize();
    UIManager::ChangePictureGraphicAttribute201(UIManager::PictureGraphic{m_picture},
                                                static_cast<std::uint32_t>(m_mapId));
}

void KXMapControl::SetZoom(float zoom)
{
    if (m_map != nullptr)
        m_map->SetZoom(zoom);
    const float old = m_state->ZoomLevel;
    if (old > 0.0f) {
        m_state->LeftRight *= zoom / old;
        m_state->UpDown *= zoom / old;
    }
    m_state->ZoomLevel = zoom;
}

void KXMapControl::ZoomIn() { SetZoom(std::min(m_state->ZoomLevel * 1.1f, kMaxZoom)); }

void KXMapControl::ZoomOut() { SetZoom(std::max(m_state->ZoomLevel * 0.9f, kMinZoom)); }

void KXMapControl::FitToExtents()
{
    if (m_map == nullptr)
        return;
    m_map->SetOffsets(0.0f, 0.0f);
    m_state->LeftRight = 0.0f;
    m_state->UpDown = 0.0f;
    float zoom = 1.0f;
    if (m_viewMode == kFitView || m_viewMode == kFixedView) {
        const MEPExtent extent = m_map->GetMapExtent();
        const float w = extent.maxX - extent.minX;
        const float h = (extent.maxY - extent.minY) * m_aspect;
        const float m = w > h ? w : h;
        if (m > m_state->VisibleWidth)
            zoom = m_state->VisibleWidth / (m * 1.5f);
    }
    SetZoom(zoom);
    m_map->CenterOnMapExtent();
}

void KXMapControl::SetPan(float leftRight, float upDown)
{
    if (m_map != nullptr)
        m_map->SetOffsets(leftRight, upDown);
    m_state->LeftRight = leftRight;
    m_state->UpDown = upDown;
}

void KXMapControl::OnPress(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        return;
    const std::uint16_t id = event->GetObjectId();
    const float x = m_state->LeftRight;
    const float y = m_state->UpDown;
    if (id == kZoomInButton || id == kZoomInKey)
        ZoomIn();
    else if (id == kZoomOutButton || id == kZoomOutKey)
        ZoomOut();
    else if (id == kPanUpButton || id == kPanUpKey)
        SetPan(x, y + kPanStep);
    else if (id == kPanDownButton || id == kPanDownKey)
        SetPan(x, y - kPanStep);
    else if (id == kPanRightButton || id == kPanRightKey)
        SetPan(x + kPanStep, y);
    else if (id == kPanLeftButton || id == kPanLeftKey)
        SetPan(x - kPanStep, y);
}

void KXMapControl::OnRelease(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    const std::uint16_t id = event->GetObjectId();
    if (id == kFitButton || id == kFitKey) {
        FitToExtents();
    } else if (id == kToggleButton || id == kToggleKey) {
        // A turning page has no view to toggle to.
        if (!m_togglePage.empty())
            MaskManagerShowPage(m_togglePage);
        if (m_viewMode == kFixedView)
            m_state->FitPending = 1;
    } else if (id == kFullButton || id == kFullButton2 || id == kFullKey) {
        if (m_viewMode == kFixedView)
            m_state->FitPending = 1;
        MaskManagerShowPage(m_fullPage);
    } else if (id == kExitTurningButton || id == kExitTurningKey) {
        if (KXMainCoordinator* main = KXMainCoordinator::Instance())
            main->GetMappingCoordinator().ExitTurningView();
    }
}

void KXMapControl::OnSoftKeyMode(UIButtonActivationEvent* event)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (event->GetKeyActivationCode() != 0 || main == nullptr)
        return;
    KXPageStateController& states = main->GetPageStateController();
    switch (event->GetObjectId()) {
    case kMode0Key:
        states.SetMode(0);
        break;
    case kMode1Key:
        states.SetMode(1);
        break;
    case kMode2Key:
        // The check explains a refusal itself.
        if (main->GetGuidanceCoordinator().GetHomePageSoftKeyMask().IsShiftAllowed())
            states.SetMode(2);
        break;
    case kMode3Key:
        states.SetMode(3);
        main->GetRunPageController().UpdateShortcutDispositions();
        main->GetMappingCoordinator().GetLeftMapMask().UpdateIndicators();
        main->GetMappingCoordinator().GetLeftMapMask().UpdateModeIndicator();
        break;
    default:
        break;
    }
}
