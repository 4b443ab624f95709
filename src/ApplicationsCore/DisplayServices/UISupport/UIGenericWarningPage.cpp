#include "UISupport/UIGenericWarningPage.hpp"

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UITerminalEpoch.hpp"

namespace {

namespace pool = kx3::cormira;

// What the generic warnings last sent, shared by all: the mask is one. The
// alarm attributes start at 4, a value neither attribute takes.
struct SentValues {
    std::uint16_t alarmPriority = 4;
    std::uint16_t acoustic = 4;
    std::uint16_t frame = 0xFFFF;
    std::uint16_t buttons[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    std::uint16_t title = 0xFFFF;
    std::uint16_t text = 0xFFFF;
    // Key letters A, F, J.
    std::uint16_t keys[3] = {0xFFFF, 0xFFFF, 0xFFFF};
};
UITerminalKept<SentValues> g_sent;

// Sends an alarm mask attribute when it differs from the cache.
template <class Send> void IfChanged(std::uint16_t& cache, std::uint16_t value, Send send)
{
    if (cache == value)
        return;
    cache = value;
    send(value);
}

}  // namespace

UIGenericWarningPage::Alarm UIGenericWarningPage::AlarmForPriority(std::uint8_t priority)
{
    if (priority == 0)
        return {2, 3, pool::LowFrame};
    if (priority <= 64)
        return {2, 2, pool::LowFrame};
    if (priority <= 128)
        return {1, 1, pool::MediumFrame};
    return {0, 0, pool::HighFrame};
}

UIGenericWarningPage::UIGenericWarningPage(UIHandlerRouter* router, const std::string& name,
                                           std::uint16_t titleVariable, std::uint16_t textVariable,
                                           std::uint8_t priority, std::uint16_t button1, std::uint16_t button2,
                                           std::uint16_t button3, std::uint16_t iconObject, std::uint16_t numberValue,
                                           std::uint16_t labelVariable, const std::string& text)
    : UIWarningPage(router, pool::GenericWarningMask, name, priority, button1, button2, button3, iconObject,
                    numberValue, labelVariable, text),
      m_titleVariable(titleVariable), m_textVariable(textVariable)
{
}

void UIGenericWarningPage::ShowPage()
{
    SentValues& sent = g_sent.Get();
    const Alarm alarm = AlarmForPriority(GetPriority());
    IfChanged(sent.alarmPriority, alarm.priority,
              [](std::uint16_t v) { UIManager::ChangeAlarmMaskPriority(pool::GenericWarningMask, v); });
    IfChanged(sent.acoustic, alarm.acoustic,
              [](std::uint16_t v) { UIManager::ChangeAlarmMaskAcousticSignal(pool::GenericWarningMask, v); });
    UIManager::ChangeNumericValueShortIfChanged(pool::WarningFrame, &sent.frame, alarm.frame);
    UIManager::ChangeNumericValueShortIfChanged(pool::WarningButton3, &sent.buttons[2], m_button3);
    UIManager::ChangeNumericValueShortIfChanged(pool::WarningButton2, &sent.buttons[1], m_button2);
    UIManager::ChangeNumericValueShortIfChanged(pool::WarningButton1, &sent.buttons[0], m_button1);
    using S = UIManager::StringVariable;
    UIManager::ChangeVariableReferenceIfChanged(pool::WarningTitle, &sent.title, S{m_titleVariable});
    UIManager::ChangeVariableReferenceIfChanged(pool::WarningText, &sent.text, S{m_textVariable});
    UIManager::ChangeMaskObjectAttributeIfChanged(pool::GenericWarningMask, 'A', &sent.keys[0], m_button3);
    UIManager::ChangeMaskObjectAttributeIfChanged(pool::GenericWarningMask, 'F', &sent.keys[1], m_button1);
    UIManager::ChangeMaskObjectAttributeIfChanged(pool::GenericWarningMask, 'J', &sent.keys[2], m_button2);
    UIWarningPage::ShowPage();
}
