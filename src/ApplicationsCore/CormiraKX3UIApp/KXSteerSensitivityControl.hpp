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

private:
    UIHandlerRouter* m_router;
    std::uint16_t m_value = 100;
    std::uint16_t m_minimum = 50;
    std::uint16_t m_maximum = 200;
};
