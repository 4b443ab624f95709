#include "UISupport/UISimpleNumberInputField.hpp"

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UINumberDraw.hpp"

UISimpleNumberInputField::UISimpleNumberInputField(UIHandlerRouter& router, std::uint16_t objectId, float minimum,
                                                   float maximum, std::uint8_t decimals, std::int32_t offset)
    : UISimpleNumericField(objectId, decimals, offset),
      m_router(router),
      m_minimum(minimum),
      m_maximum(maximum),
      m_delegates{router.AddHandler(this, &UISimpleNumberInputField::OnNumberChange, objectId, UI_ANY_ID),
                  router.AddHandler(this, &UISimpleNumberInputField::OnNumberChangeResponse, objectId, UI_ANY_ID),
                  router.AddHandler(this, &UISimpleNumberInputField::OnEnableDisableResponse, objectId, UI_ANY_ID)}
{
    SendLimits(minimum, maximum);
}

UISimpleNumberInputField::~UISimpleNumberInputField()
{
    for (std::uint32_t handle : m_delegates)
        m_router.RemoveHandler(handle);
}

void UISimpleNumberInputField::Draw(const UINumericValue& value)
{
    UIDrawNumber(GetObjectId(), UINumberAttributes::InputNumber(), IsDrawn(), LastSent(), value);
}

void UISimpleNumberInputField::SetLimits(float minimum, float maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    SendLimits(minimum, maximum);
}

void UISimpleNumberInputField::SendLimits(float minimum, float maximum)
{
    UISendNumberLimits(GetObjectId(), GetNumericValue(), minimum, maximum, IsDrawn(), m_lastMinimum, m_lastMaximum);
}

void UISimpleNumberInputField::OnNumberChange(UINumberChangeEvent* event)
{
    LastSent().SetRawValue(event->GetValue());
    SetValue(GetNumericValue().FromRawValue(event->GetValue()));
}

void UISimpleNumberInputField::OnNumberChangeResponse(UINumberChangeResponseEvent* event)
{
    m_retry.OnValueResponse(GetObjectId(), *event, false);
}

void UISimpleNumberInputField::OnEnableDisableResponse(UIEnableDisableResponseEvent* event)
{
    m_retry.OnEnableDisableResponse(GetObjectId(), *event);
}
