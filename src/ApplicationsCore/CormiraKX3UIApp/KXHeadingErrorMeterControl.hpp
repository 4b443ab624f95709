#pragma once

class UIHandlerRouter;

// The heading error meter and its two bar graphs. Not built yet: it keeps
// the last three values and shows nothing.
class KXHeadingErrorMeterControl {
public:
    explicit KXHeadingErrorMeterControl(UIHandlerRouter* router);
    virtual ~KXHeadingErrorMeterControl();
    KXHeadingErrorMeterControl(const KXHeadingErrorMeterControl&) = delete;
    KXHeadingErrorMeterControl& operator=(const KXHeadingErrorMeterControl&) = delete;

    void Update(double headingError, double firstBar, double secondBar);
    double GetHeadingError() const { return m_values[0]; }
    double GetFirstBar() const { return m_values[1]; }
    double GetSecondBar() const { return m_values[2]; }

private:
    UIHandlerRouter* m_router;
    double m_values[3] = {};
};
