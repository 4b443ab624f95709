#include "UISupport/UIDataMask.hpp"

#include "TimerService/NRVTimer.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr std::uint32_t kPeriodic = 2;

}  // namespace

UIDataMask::UIDataMask(UIHandlerRouter* router, std::uint16_t dataMaskId)
    : m_router(router), m_dataMaskId(dataMaskId), m_handle(MaskManagerNewHandle())
{
    if (m_router == nullptr)
        return;
    m_shownDelegate = m_router->AddPageEventHandler(this, &UIDataMask::OnShownEvent, UI_DATA_MASK_VISIBLE, dataMaskId);
    m_hiddenDelegate =
        m_router->AddPageEventHandler(this, &UIDataMask::OnHiddenEvent, UI_DATA_MASK_NOT_VISIBLE, dataMaskId);
}

UIDataMask::~UIDataMask()
{
    if (m_router == nullptr)
        return;
    m_router->RemoveHandler(m_shownDelegate);
    m_router->RemoveHandler(m_hiddenDelegate);
    m_router->RemoveHandler(m_timerDelegate);
}

void UIDataMask::ShowDataMask()
{
    if (m_needsInitialize)
        InitializeDataMask();
    m_shown = true;
    if (m_timer != nullptr)
        m_timer->Start(kPeriodic, m_timerPeriod, m_handle);
}

void UIDataMask::HideDataMask()
{
    m_shown = false;
    if (m_timer != nullptr)
        m_timer->Stop();
}

void UIDataMask::CreateTimer(std::uint32_t periodMs)
{
    if (m_router == nullptr)
        return;
    m_router->RemoveHandler(m_timerDelegate);
    m_timer = std::make_unique<NRVTimer>(m_router->GetQueue());
    m_timerPeriod = periodMs;
    m_timerDelegate = m_router->AddTimerHandler(this, &UIDataMask::OnTimerEvent, m_handle);
}

bool UIDataMask::IsTimerRunning() const { return m_timer != nullptr && m_timer->IsRunning(); }
