#pragma once

#include "UISupport/UISimpleNumericField.hpp"

// An Output Number without units.
class UISimpleNumberField : public UISimpleNumericField {
public:
    UISimpleNumberField(std::uint16_t objectId, std::uint8_t decimals, std::int32_t offset = 0);

    void SetValue(double value) { Show(value); }
    void Draw(const UINumericValue& value) override;
    int GetValue() const override { return GetRoundedValue(); }
};
