#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIPage.hpp"

// A warning, stacked by its priority above every popup. Its icon follows the
// priority unless given; only the shared accept button 1143 (not 4046)
// enables accept, and the alarm key (117) always acknowledges it.
class UIWarningPage : public UIPage {
public:
    UIWarningPage(UIHandlerRouter* router, std::uint16_t dataMaskId, const std::string& name, std::uint8_t priority,
                  std::uint16_t button1, std::uint16_t button2, std::uint16_t button3, std::uint16_t iconObject,
                  std::uint16_t numberValue, std::uint16_t labelVariable, const std::string& text);
    ~UIWarningPage() override;

    void Show() override;
    void Close() override;
    void ShowPage() override;
    // Derived warnings do their work, then call these, which close the warning.
    virtual void AcceptEvent();
    virtual void ACKEvent();

    std::uint16_t GetIconObject() const { return m_icon; }
    // What the warning says below its text, and the code it shows: set
    // before it is shown, for what only the moment knows (a reason).
    void SetText(const std::string& text) { m_text = text; }
    const std::string& GetText() const { return m_text; }
    std::uint16_t GetNumberValue() const { return m_numberValue; }

    // The icon of a warning given none: information for the lowest
    // priorities, hazard for the highest, a warning sign between.
    static std::uint16_t IconForPriority(std::uint8_t priority);

protected:
    std::uint16_t m_button1;
    std::uint16_t m_button2;
    std::uint16_t m_button3;

private:
    void OnAccept(UIPageEvent*);
    void OnAcknowledge(UIPageEvent*);

    std::uint16_t m_icon;
    std::uint16_t m_numberValue;
    std::uint16_t m_labelVariable;
    std::string m_text;
    std::uint32_t m_acceptDelegate = UIHandlerKey::kNoHandle;
    std::uint32_t m_acknowledgeDelegate = UIHandlerKey::kNoHandle;
};
