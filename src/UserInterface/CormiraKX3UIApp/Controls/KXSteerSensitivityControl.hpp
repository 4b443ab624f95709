#pragma once

#include <cstdint>

#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UISimpleNumberField.hpp"
#include "UISupport/UISimpleNumberInputField.hpp"

class UIHandlerRouter;
class UINumberChangeEvent;

// The steer sensitivity, asked of the steering unit one request at a time:
// while a request waits for the unit's confirmation, further steps only move
// the value shown, and the latest goes out when the unit confirmed the last.
class KXSteerSensitivityControl {
public:
    static constexpr std::uint16_t kInput = 3749;
    static constexpr std::uint16_t kOutput = 5891;

    explicit KXSteerSensitivityControl(UIHandlerRouter* router);
    virtual ~KXSteerSensitivityControl();
    KXSteerSensitivityControl(const KXSteerSensitivityControl&) = delete;
    KXSteerSensitivityControl& operator=(const KXSteerSensitivityControl&) = delete;

    // The unit's report of its value; values outside the limits are ignored.
    void SetConfirmedValue(std::uint16_t value);
    void SetLimits(std::uint16_t minimum, std::uint16_t maximum);
    void Reset();
    void Increment() { RequestValue(m_requested + 1); }
    void Decrement() { RequestValue(m_requested - 1); }
    void RequestValue(std::int32_t value);

    std::uint16_t GetConfirmedValue() const { return m_confirmed; }
    std::uint16_t GetRequestedValue() const { return m_requested; }
    std::uint16_t GetMinimum() const { return m_minimum; }
    std::uint16_t GetMaximum() const { return m_maximum; }
    bool IsAwaitingConfirmation() const { return m_awaiting; }

private:
    void OnInputChanged(UINumberChangeEvent* event);
    void Send(std::uint16_t value);
    void Redraw();

    UIHandlerRouter* m_router;
    bool m_awaiting = false;
    std::uint16_t m_minimum = 50;
    std::uint16_t m_maximum = 200;
    std::uint16_t m_confirmed = 100;
    std::uint16_t m_requested = 100;
    UISimpleNumberInputField m_input;
    UISimpleNumberField m_output;
    std::uint32_t m_inputHandle = UIHandlerKey::kNoHandle;
};
