#pragma once

#include <cstdint>

// Decides whether the user interface should show the turning view: it comes
// on when the heading error passes the tracking mode's activation angle and
// goes off only below 13 degrees, so that it does not flicker at the angle.
class TurningViewCheck {
public:
    static constexpr double kDeactivationAngle = 13.0;

    virtual ~TurningViewCheck() = default;

    // False (and the mode logged) for a mode without an activation angle.
    bool SetTrackingMode(std::int32_t mode);
    bool Check(double headingErrorDegrees);
    void Reset();

    void SetCancelled(bool on) { m_cancelled = on; }
    void SetEnabled(bool on) { m_enabled = on; }
    void SetForced(bool on) { m_forced = on; }
    void SetNoLine(bool on) { m_noLine = on; }
    void SetActive(bool on) { m_active = on; }

    double GetActivationAngle() const { return m_activationAngle; }
    bool IsActive() const { return m_active; }
    bool IsCancelled() const { return m_cancelled; }
    bool IsForced() const { return m_forced; }

private:
    double m_activationAngle = 45.0;
    bool m_cancelled = false;
    bool m_enabled = false;
    bool m_active = false;
    bool m_forced = false;
    bool m_noLine = false;
    bool m_modeHasAngle = false;
};
