#include "UISupport/UIWarningPage.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UITerminalEpoch.hpp"
#include "UISupport/UISharedButtons.hpp"

namespace {

namespace pool = kx3::cormira;

// What the warnings last sent, shared by all: they draw shared objects.
struct SentValues {
    std::uint16_t icon = 0xFFFF;
    std::uint16_t number = 0xFFFF;
    std::uint16_t label = 0xFFFF;
    std::string text;
};
UITerminalKept<SentValues> g_sent;

}  // namespace

std::uint16_t UIWarningPage::IconForPriority(std::uint8_t priority)
{
    if (priority == 0 || priority == 64)
        return pool::InfoIcon;
    if (priority >= 254)
        return pool::HazardIcon;
    return pool::WarningIcon;
}

UIWarningPage::UIWarningPage(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name,
                             std::uint8_t priority, std::uint16_t button1, std::uint16_t button2,
                             std::uint16_t button3, std::uint16_t iconObject, std::uint16_t numberValue,
                             std::uint16_t labelVariable, const std::string& text)
    : UIPage(router, dataMaskId, name, UIPageKind::Warning, priority), m_button1(button1), m_button2(button2),
      m_button3(button3), m_icon(iconObject == 0xFFFF ? IconForPriority(priority) : iconObject),
      m_numberValue(numberValue), m_labelVariable(labelVariable), m_text(text)
{
    if (!IsRegistered() || GetRouter() == nullptr)
        return;
    const std::uint16_t buttons[] = {button1, button2, button3};
    if (UIAnyOf(buttons, {pool::OkButton}))
        m_acceptDelegate =
            GetRouter()->AddPageEventHandler(this, &UIWarningPage::OnAccept, UI_PAGE_ACCEPT, GetPageHandle());
    m_acknowledgeDelegate =
        GetRouter()->AddPageEventHandler(this, &UIWarningPage::OnAcknowledge, UI_PAGE_ALARM_KEY, GetPageHandle());
}

UIWarningPage::~UIWarningPage()
{
    if (GetRouter() == nullptr)
        return;
    GetRouter()->RemoveHandler(m_acceptDelegate);
    GetRouter()->RemoveHandler(m_acknowledgeDelegate);
}

void UIWarningPage::Show() { MaskManagerShowWarningById(GetPageHandle()); }

void UIWarningPage::Close() { MaskManagerCloseWarningById(GetPageHandle()); }

void UIWarningPage::ShowPage()
{
    SentValues& sent = g_sent.Get();
    UIManager::ChangeNumericValueShortIfChanged(pool::WarningIconPointer, &sent.icon, m_icon);
    UIManager::ChangeNumericValueShortIfChanged(pool::WarningNumber, &sent.number, m_numberValue);
    UIManager::ChangeVariableReferenceIfChanged(pool::WarningNumberLabel, &sent.label,
                                                UIManager::StringVariable{m_labelVariable});
    if (m_text != sent.text) {
        sent.text = m_text;
        UIManager::ChangeStringValue(pool::WarningDetail, m_text);
    }
    UIPage::ShowPage();
}

void UIWarningPage::AcceptEvent()
{
    DebugHistoryLog(DisplayServicesHistory(), "UIWarningPage::AcceptEvent() - DataMaskId: %d", GetDataMaskId());
    Close();
    OnHide();
}

void UIWarningPage::ACKEvent()
{
    DebugHistoryLog(DisplayServicesHistory(), "UIWarningPage::ACKEvent() - DataMaskId: %d", GetDataMaskId());
    Close();
    OnHide();
}

void UIWarningPage::OnAccept(UIPageEvent*)
{
    if (IsShown())
        AcceptEvent();
}

void UIWarningPage::OnAcknowledge(UIPageEvent*)
{
    if (IsShown())
        ACKEvent();
}
