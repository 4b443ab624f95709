#pragma once

#include "UISupport/UINumericField.hpp"

// An Output Number showing a number with a unit.
class UINumberField : public UINumericField {
public:
    UINumberField(std::uint16_t objectId, std::uint16_t unitLabelId, std::int32_t offset = 0);

    using UINumericField::SetValue;
    void SetValue(const VariableNumber& number) override;
    void Draw(const UINumericValue& value) override;
    void Refresh() override;
};
