#pragma once

#include <cstdint>

#include "UISupport/UIAppField.hpp"
#include "UISupport/UINumericValue.hpp"

// A plain number with fixed decimals and offset, without units.
class UISimpleNumericField : public UIAppField {
public:
    UISimpleNumericField(std::uint16_t objectId, std::uint8_t decimals, std::int32_t offset);
    UISimpleNumericField(const UISimpleNumericField&) = default;
    UISimpleNumericField& operator=(const UISimpleNumericField&) = default;
    ~UISimpleNumericField() override = default;

    virtual void Draw(const UINumericValue& value) = 0;
    virtual int GetValue() const = 0;

    // Half away from zero; beyond the int range it stops at its ends (NaN
    // gives 0) instead of converting out of range.
    int GetRoundedValue() const;
    double GetValueAsDouble() const { return m_value; }
    const UINumericValue& GetNumericValue() const { return m_numeric; }
    void SetNumericValue(const UINumericValue& value) { m_numeric = value; }
    bool IsDrawn() const { return m_drawn; }
    void SetDrawn(bool drawn) { m_drawn = drawn; }
    std::uint8_t GetDecimals() const { return m_numeric.GetDecimals(); }
    std::int32_t GetOffset() const { return m_numeric.GetOffset(); }

protected:
    // Stores value and draws it with the field's decimals and offset.
    void Show(double value);
    UINumericValue& LastSent() { return m_numeric; }

private:
    UINumericValue m_numeric;
    double m_value = 0.0;
    bool m_drawn = false;
};
