#pragma once

#include <cstdint>

#include "UISupport/UIIntegerDisposition.hpp"

class UIHandlerRouter;

// What the run page's shortcuts depend on in the steering hardware.
struct KXSteeringAvailability {
    bool qju = false;     // the retrofit steering kit
    bool compQJ = false;  // a compensation unit
    bool qji = false;     // integrated steering that can adjust its gain
    bool vivi = false;    // the compensation unit's steering-controller type
    bool qjuAllowsToggle = false;
    bool compQJAllowsToggle = false;
    bool helmsureEngaged = false;
    std::int32_t trackingMode = 0;
    std::int32_t navigationDirection = 3;  // 0 forward, 1 reverse: the GPS knows
    std::int32_t vehicleDirection = 3;
    std::int32_t internalDirection = 3;  // the course-based direction the GPS assumes

    bool NoSteeringUnit() const { return !qju && !compQJ && !qji && !vivi; }
};

// The run page's shortcut buttons: one disposition per shortcut, each
// pointing its button at an icon (or at nothing) as the steering state asks.
class KXRunPageController {
public:
    explicit KXRunPageController(UIHandlerRouter* router);
    virtual ~KXRunPageController();
    KXRunPageController(const KXRunPageController&) = delete;
    KXRunPageController& operator=(const KXRunPageController&) = delete;

    void UpdateShortcutDispositions();
    void UpdateShortcutsAndMap();
    void UpdateShortcuts() { UpdateShortcutsAndMap(); }
    bool IsTrackingModeThree() const;
    bool IsTrackingModeOne() const;

    // The steering state as the guidance, steering and GPS models report it.
    static KXSteeringAvailability ReadSteeringAvailability();
    // The steering-sensitivity shortcuts are offered.
    static bool ShowsSteeringSensitivity(const KXSteeringAvailability& steering);
    // 11000 hidden; else 11001 or 11002 by the vehicle's direction, 11003
    // when the toggle is not allowed.
    static std::int32_t ToggleDirectionValue(const KXSteeringAvailability& steering);

    // The value applied last; false while none.
    bool GetShortcut(std::int32_t shortcut, std::int32_t& value) const;

private:
    void UpdateModeZero();
    void UpdateModeThree();

    UIHandlerRouter* m_router;
    UIIntegerDisposition m_shortcut1;
    UIIntegerDisposition m_shortcut2;
    UIIntegerDisposition m_shortcut3;
    UIIntegerDisposition m_shortcut4;
    UIIntegerDisposition m_shortcut6;
    UIIntegerDisposition m_shortcut7;
    UIIntegerDisposition m_shortcut9;
    UIIntegerDisposition m_shortcut11;
    UIIntegerDisposition m_shortcut13;
};
