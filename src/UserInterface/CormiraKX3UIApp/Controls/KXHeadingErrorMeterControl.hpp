#pragma once

#include <cstdint>

#include "UISupport/UIArchedBarGraph.hpp"
#include "UISupport/UIMeter.hpp"

class UIHandlerRouter;

// The heading error on a meter whose needle turns red beyond half a unit
// either way, with two arched bar graphs beside it; all three show -3 to 3
// as 0 to 60.
class KXHeadingErrorMeterControl {
public:
    static constexpr std::uint16_t kFirstBar = 6410;
    static constexpr std::uint16_t kSecondBar = 6414;
    static constexpr std::uint16_t kMeter = 6416;

    explicit KXHeadingErrorMeterControl(UIHandlerRouter* router);
    virtual ~KXHeadingErrorMeterControl();
    KXHeadingErrorMeterControl(const KXHeadingErrorMeterControl&) = delete;
    KXHeadingErrorMeterControl& operator=(const KXHeadingErrorMeterControl&) = delete;

    void Update(double headingError, double firstBar, double secondBar);
    void Redraw();
    double GetHeadingError() const { return m_headingError; }
    double GetFirstBar() const { return m_firstBar; }
    double GetSecondBar() const { return m_secondBar; }
    std::uint16_t GetMeterValue() const { return m_meter.GetValue(); }
    std::uint16_t GetNeedleColour() const { return m_needleColour; }
    // -3 to 3 onto 0 to 60, half away from zero.
    static std::uint16_t Scale(double value);

private:
    UIArchedBarGraph m_first;
    UIArchedBarGraph m_second;
    UIMeter m_meter;
    double m_headingError = 0.0;
    double m_firstBar = 0.0;
    double m_secondBar = 0.0;
    std::uint16_t m_needleColour;
};
