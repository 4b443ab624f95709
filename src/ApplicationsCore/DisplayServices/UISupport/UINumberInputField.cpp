/*
 * Shows a number with a unit in an Input Number and takes the operator's entries back. Values from
 * the program and entries from the terminal both end in SetValue, which has the base class convert
 * and draw the number and then renews the limits if the unit system changed. Terminal responses
 * are passed on to a UIRefusalRetry. The three handlers live as long as the field does.
 */
#include "UISupport/UINumberInputField.hpp"

#include "OSWrapper/Assert.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UINumberDraw.hpp"

UINumberInputField::UINumberInputField(UIHandlerRouter& router, std::uint16_t objectId, std::uint16_t unitLabelId)
    : UINumericField(objectId, unitLabelId, 0),
      m_router(router),
      m_delegates{router.AddHandler(this, &UINumberInputField::OnNumberChange, objectId, UI_ANY_ID),
                  router.AddHandler(this, &UINumberInputField::OnNumberChangeResponse, objectId, UI_ANY_ID),
                  router.AddHandler(this, &UINumberInputField::OnEnableDisableResponse, objectId, UI_ANY_ID)}
{
}

UINumberInputField::~UINumberInputField()
{
    for (std::uint32_t handle : m_delegates)
        m_router.RemoveHandler(handle);
}

void UINumberInputField::SetValue(const VariableNumber& number)
{
    if (!number.IsValid()) {
        AssertionFailed("value.IsValid()", "ApplicationsCore\\DisplayServices\\UISupport\\UINumberInputField",
                        __LINE__);
        return;
    }
    UINumericField::SetValue(number);
    // The limits must follow the base call: its Draw stores the new scale in LastSent, and
    // SetLimits turns the limits into raw values with that scale. RememberUnitSystem comes last,
    // since UnitsChanged compares against what it stores.
    if (IsFollowingUnits() && UnitsChanged()) {
        double minimum = 0.0;
        double maximum = 0.0;
        if (Value().GetPresentationRange(GetDisplayedUnitOfMeasure(), minimum, maximum))
            SetLimits(minimum, maximum);
        RememberUnitSystem();
    }
    SetDrawn(true);
}

void UINumberInputField::Draw(const UINumericValue& value)
{
    UIDrawNumber(GetObjectId(), UINumberAttributes::InputNumber(), IsDrawn(), LastSent(), value);
}

void UINumberInputField::Refresh()
{
    if (!IsDrawn())
        return;
    // A copy, because SetValue writes the member that Value() refers to.
    const VariableNumber current = Value();
    SetValue(current);
}

void UINumberInputField::SetLimits(double minimum, double maximum)
{
    UISendNumberLimits(GetObjectId(), GetNumericValue(), minimum, maximum, IsDrawn(), m_lastMinimum, m_lastMaximum);
}

void UINumberInputField::OnNumberChange(UINumberChangeEvent* event)
{
    // The terminal shows the operator's entry already: with the raw value
    // stored first, drawing it sends nothing unless units or decimals moved.
    LastSent().SetRawValue(event->GetValue());
    // The entry is read in the unit and scale now shown: raw 125 with scale 0.1 and offset 0 is
    // 12.5.
    VariableNumber number;
    number.SetValueWithUnit(GetDomainTag(), GetDisplayedUnitOfMeasure(),
                            GetNumericValue().FromRawValue(event->GetValue()));
    SetValue(number);
}

void UINumberInputField::OnNumberChangeResponse(UINumberChangeResponseEvent* event)
{
    m_retry.OnValueResponse(GetObjectId(), *event, false);
}

void UINumberInputField::OnEnableDisableResponse(UIEnableDisableResponseEvent* event)
{
    m_retry.OnEnableDisableResponse(GetObjectId(), *event);
}
