#pragma once

#include <cstdint>

#include "UISupport/UIRefusalRetry.hpp"
#include "UISupport/UISimpleNumericField.hpp"

class UIEnableDisableResponseEvent;
class UIHandlerRouter;
class UINumberChangeEvent;
class UINumberChangeResponseEvent;

// An Input Number without units whose limits go to the terminal at
// construction, before any value.
class UISimpleNumberInputField : public UISimpleNumericField {
public:
    // minimum and maximum in shown units.
    UISimpleNumberInputField(UIHandlerRouter& router, std::uint16_t objectId, float minimum, float maximum,
                             std::uint8_t decimals, std::int32_t offset = 0);
    ~UISimpleNumberInputField() override;
    UISimpleNumberInputField(const UISimpleNumberInputField&) = delete;
    UISimpleNumberInputField& operator=(const UISimpleNumberInputField&) = delete;

    void SetValue(double value) { Show(value); }
    void Draw(const UINumericValue& value) override;
    int GetValue() const override { return GetRoundedValue(); }
    void SetLimits(float minimum, float maximum);
    void SendLimits(float minimum, float maximum);
    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }

    void OnNumberChange(UINumberChangeEvent* event);
    void OnNumberChangeResponse(UINumberChangeResponseEvent* event);
    void OnEnableDisableResponse(UIEnableDisableResponseEvent* event);

private:
    UIHandlerRouter& m_router;
    UIRefusalRetry m_retry;
    std::int32_t m_lastMinimum = 0;
    std::int32_t m_lastMaximum = 0;
    float m_minimum;
    float m_maximum;
    std::uint32_t m_delegates[3];
};
