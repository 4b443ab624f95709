#pragma once

#include <cstdint>

#include "UISupport/UINumericField.hpp"
#include "UISupport/UIRefusalRetry.hpp"

class UIEnableDisableResponseEvent;
class UIHandlerRouter;
class UINumberChangeEvent;
class UINumberChangeResponseEvent;

// An Input Number taking a number with a unit from the operator, limited to
// its representation's range in the shown unit.
class UINumberInputField : public UINumericField {
public:
    UINumberInputField(UIHandlerRouter& router, std::uint16_t objectId, std::uint16_t unitLabelId);
    ~UINumberInputField() override;
    UINumberInputField(const UINumberInputField&) = delete;
    UINumberInputField& operator=(const UINumberInputField&) = delete;

    using UINumericField::SetValue;
    void SetValue(const VariableNumber& number) override;
    void Draw(const UINumericValue& value) override;
    void Refresh() override;
    // In the shown unit.
    void SetLimits(double minimum, double maximum);

    void OnNumberChange(UINumberChangeEvent* event);
    void OnNumberChangeResponse(UINumberChangeResponseEvent* event);
    void OnEnableDisableResponse(UIEnableDisableResponseEvent* event);

private:
    UIHandlerRouter& m_router;
    UIRefusalRetry m_retry;
    std::int32_t m_lastMinimum = 0;
    std::int32_t m_lastMaximum = 0;
    std::uint32_t m_delegates[3];
};
