#pragma once

#include <cstdint>

#include "UISupport/UIAppField.hpp"

class UIHandlerRouter;
class UINumberChangeEvent;

// An Input Boolean: follows the operator's touches and sends the program's
// state only when it changed.
class UICheckField : public UIAppField {
public:
    UICheckField(UIHandlerRouter& router, std::uint16_t objectId);
    UICheckField(const UICheckField& other);
    // Registers a delegate of its own: the one of other stays with other.
    UICheckField& operator=(const UICheckField& other);
    ~UICheckField() override;

    void OnNumberChange(UINumberChangeEvent* event);
    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }
    // Sent on every call: the terminal's enabled state is not mirrored here.
    void SetEnabled(bool enabled);
    UIHandlerRouter* GetRouter() const { return m_router; }

private:
    void Register();

    UIHandlerRouter* m_router;
    bool m_sent = false;
    bool m_checked = false;
    std::uint32_t m_changeDelegate = 0x0FFFFFFF;
};
