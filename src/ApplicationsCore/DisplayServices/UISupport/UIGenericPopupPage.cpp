#include "UISupport/UIGenericPopupPage.hpp"

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UITerminalEpoch.hpp"

namespace {

namespace pool = kx3::cormira;

// What the generic popups last sent, per object, shared by all of them:
// the terminal's mask is one. Before any popup was sent the mask holds what
// the pool starts it with, so a popup that leaves out a button the pool puts
// there (its Ok or Cancel) takes that button away instead of leaving one
// nobody answers.
struct SentValues {
    std::uint16_t title = 0xFFFF;
    std::uint16_t text = 0xFFFF;
    std::uint16_t extraText = 0xFFFF;
    std::uint16_t layout = pool::PopupTextLayout;
    std::uint16_t extraButtons[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    std::uint16_t extraLabels[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    std::uint16_t buttons[3] = {pool::OkButton, pool::CancelButton, 0xFFFF};
    // Key letters A, B, C, D, F, J.
    std::uint16_t keys[6] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
};
UITerminalKept<SentValues> g_sent;

constexpr UIManager::OutputString kExtraLabels[3] = {pool::PopupExtraLabel1, pool::PopupExtraLabel2,
                                                     pool::PopupExtraLabel3};
constexpr std::uint16_t kExtraButtonPointers[3] = {pool::PopupExtraButton1, pool::PopupExtraButton2,
                                                   pool::PopupExtraButton3};

}  // namespace

UIGenericPopupPage::UIGenericPopupPage(UIHandlerRouter* router, const std::string& name, std::uint16_t titleVariable,
                                       std::uint16_t textVariable, std::uint16_t button1, std::uint16_t button2,
                                       std::uint16_t button3, std::uint16_t extraButton1, std::uint16_t extraLabel1,
                                       std::uint16_t extraButton2, std::uint16_t extraLabel2,
                                       std::uint16_t extraButton3, std::uint16_t extraLabel3)
    : UIPopupPage(router, pool::GenericPopupMask, name, button1, button2, button3), m_titleVariable(titleVariable),
      m_textVariable(textVariable),
      m_extra{{extraButton1, extraLabel1}, {extraButton2, extraLabel2}, {extraButton3, extraLabel3}}
{
}

void UIGenericPopupPage::ShowPage()
{
    SentValues& sent = g_sent.Get();
    using S = UIManager::StringVariable;
    UIManager::ChangeVariableReferenceIfChanged(pool::PopupTitle, &sent.title, S{m_titleVariable});
    const bool extras = m_extra[0].button != 0xFFFF || m_extra[1].button != 0xFFFF || m_extra[2].button != 0xFFFF;
    if (extras) {
        for (int i = 0; i < 3; ++i)
            UIManager::ChangeNumericValueShortIfChanged(kExtraButtonPointers[i], &sent.extraButtons[i],
                                                        m_extra[i].button);
        for (int i = 0; i < 3; ++i)
            UIManager::ChangeVariableReferenceIfChanged(kExtraLabels[i], &sent.extraLabels[i], S{m_extra[i].label});
        UIManager::ChangeVariableReferenceIfChanged(pool::PopupExtraText, &sent.extraText, S{m_textVariable});
        UIManager::ChangeNumericValueShortIfChanged(pool::PopupLayout, &sent.layout, pool::PopupExtraButtonsLayout);
    } else {
        UIManager::ChangeVariableReferenceIfChanged(pool::PopupText, &sent.text, S{m_textVariable});
        UIManager::ChangeNumericValueShortIfChanged(pool::PopupLayout, &sent.layout, pool::PopupTextLayout);
    }
    UIManager::ChangeNumericValueShortIfChanged(pool::PopupButton3, &sent.buttons[2], m_button3);
    UIManager::ChangeNumericValueShortIfChanged(pool::PopupButton2, &sent.buttons[1], m_button2);
    UIManager::ChangeNumericValueShortIfChanged(pool::PopupButton1, &sent.buttons[0], m_button1);
    const std::pair<char, std::uint16_t> keys[6] = {{'A', m_button3},        {'B', m_extra[0].button},
                                                    {'C', m_extra[1].button}, {'D', m_extra[2].button},
                                                    {'F', m_button1},        {'J', m_button2}};
    for (int i = 0; i < 6; ++i)
        UIManager::ChangeMaskObjectAttributeIfChanged(pool::GenericPopupMask, keys[i].first, &sent.keys[i],
                                                      keys[i].second);
    UIPage::ShowPage();
}
