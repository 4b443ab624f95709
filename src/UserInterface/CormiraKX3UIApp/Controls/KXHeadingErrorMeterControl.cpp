#include "CormiraKX3UIApp/Controls/KXHeadingErrorMeterControl.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr std::uint16_t kGreen = 2;
constexpr std::uint16_t kRed = 12;
constexpr double kGreenWithin = 0.5;

}  // namespace

KXHeadingErrorMeterControl::KXHeadingErrorMeterControl(UIHandlerRouter* router)
    : m_first(*router, kFirstBar, 0, 60, 30, 30),
      m_second(*router, kSecondBar, 0, 60, 30, 30),
      m_meter(*router, kMeter, 0, 60, 30, kRed),
      m_needleColour(kRed)
{
}

KXHeadingErrorMeterControl::~KXHeadingErrorMeterControl() = default;

std::uint16_t KXHeadingErrorMeterControl::Scale(double value)
{
    // NaN would clamp to itself; it shows as the middle.
    if (std::isnan(value))
        value = 0.0;
    const double x = std::clamp(value, -3.0, 3.0);
    return static_cast<std::uint16_t>(std::round((x + 3.0) / 6.0 * 60.0));
}

void KXHeadingErrorMeterControl::Update(double headingError, double firstBar, double secondBar)
{
    m_headingError = headingError;
    m_firstBar = firstBar;
    m_secondBar = secondBar;
    Redraw();
}

void KXHeadingErrorMeterControl::Redraw()
{
    m_meter.SetValue(Scale(m_headingError));
    const bool onLine = m_headingError >= -kGreenWithin && m_headingError <= kGreenWithin;
    m_needleColour = onLine ? kGreen : kRed;
    m_meter.SetNeedleColour(m_needleColour);
    for (auto [bar, value] : {std::pair{&m_first, m_firstBar}, std::pair{&m_second, m_secondBar}}) {
        const std::uint16_t scaled = Scale(value);
        bar->SetValue(scaled);
        bar->SetTargetValue(scaled);
    }
}
