#include "UISupport/UINumberField.hpp"

#include "UISupport/UINumberDraw.hpp"

UINumberField::UINumberField(std::uint16_t objectId, std::uint16_t unitLabelId, std::int32_t offset)
    : UINumericField(objectId, unitLabelId, offset)
{
}

void UINumberField::SetValue(const VariableNumber& number)
{
    UINumericField::SetValue(number);
    // A value set before the language or the unit system was known is not
    // shown: remembering the system then would keep its unit and label from
    // ever being looked up.
    if (IsFollowingUnits() && UnitsChanged())
        RememberUnitSystem();
    SetDrawn(true);
}

void UINumberField::Draw(const UINumericValue& value)
{
    UIDrawNumber(GetObjectId(), UINumberAttributes::OutputNumber(), IsDrawn(), LastSent(), value);
}

void UINumberField::Refresh()
{
    if (!IsDrawn())
        return;
    const VariableNumber current = Value();
    SetValue(current);
}
