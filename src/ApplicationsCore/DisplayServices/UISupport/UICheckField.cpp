#include "UISupport/UICheckField.hpp"

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

UICheckField::UICheckField(UIHandlerRouter& router, std::uint16_t objectId) : UIAppField(objectId), m_router(&router)
{
    Register();
}

UICheckField::UICheckField(const UICheckField& other)
    : UIAppField(other), m_router(other.m_router), m_sent(other.m_sent), m_checked(other.m_checked)
{
    Register();
}

UICheckField& UICheckField::operator=(const UICheckField& other)
{
    if (this == &other)
        return *this;
    m_router->RemoveHandler(m_changeDelegate);
    UIAppField::operator=(other);
    m_router = other.m_router;
    m_sent = other.m_sent;
    m_checked = other.m_checked;
    Register();
    return *this;
}

UICheckField::~UICheckField() { m_router->RemoveHandler(m_changeDelegate); }

void UICheckField::Register()
{
    m_changeDelegate = m_router->AddHandler(this, &UICheckField::OnNumberChange, GetObjectId(), UI_ANY_ID);
}

void UICheckField::OnNumberChange(UINumberChangeEvent* event) { m_checked = event->GetValue() != 0; }

void UICheckField::SetChecked(bool checked)
{
    if (m_sent && checked == m_checked)
        return;
    m_sent = true;
    m_checked = checked;
    UIManager::ChangeInputBooleanValue(GetObjectId(), checked);
}

void UICheckField::SetEnabled(bool enabled) { UIManager::EnableDisableObject(GetObjectId(), enabled); }
