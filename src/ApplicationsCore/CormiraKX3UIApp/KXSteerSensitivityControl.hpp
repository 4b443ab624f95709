#pragma once

#include <cstdint>

class UIHandlerRouter;

// The steer sensitivity value and its limits as the steering unit reports
// them. Not built yet: it keeps what it is told and shows nothing.
class KXSteerSensitivityControl {
public:
    explicit KXSteerSensitivityControl(UIHandlerRouter* router);
    virtual ~KXSteerSensitivityControl();
    KXSteerSensitivityControl(const KXSteerSensitivityControl&) = delete;
    KXSteerSensitivityControl& operator=(const KXSteerSensitivityControl&) = delete;

    void SetSteerValue(std::uint16_t value) { m_value = value; }
    std::uint16_t GetSteerValue() const { return m_value; }
    void SetLimits(std::uint16_t minimum, std::uint16_t maximum);
    std::uint16_t GetMinimum() const { return m_minimum; }
    std::uint16_t GetMaximum() const { return m_maximum; }
    void Reset();
    // The operator's step up (+1) or down (-1): the requested value moves
    // within the limits.
    void RequestValue(std::int32_t step);
    std::uint16_t GetRequestedValue() const { return m_requested; }

private:
    UIHandlerRouter* m_router;
    std::uint16_t m_value = 100;
    std::uint16_t m_minimum = 50;
    std::uint16_t m_maximum = 200;
    std::uint16_t m_requested = 100;
};
