#include "UISupport/UISimpleNumberField.hpp"

#include "UISupport/UINumberDraw.hpp"

UISimpleNumberField::UISimpleNumberField(std::uint16_t objectId, std::uint8_t decimals, std::int32_t offset)
    : UISimpleNumericField(objectId, decimals, offset)
{
}

void UISimpleNumberField::Draw(const UINumericValue& value)
{
    UIDrawNumber(GetObjectId(), UINumberAttributes::OutputNumber(), IsDrawn(), LastSent(), value);
}
