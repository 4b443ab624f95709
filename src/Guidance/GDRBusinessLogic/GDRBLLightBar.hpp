#pragma once

#include <cstdint>

class GDRBusinessLogicTask;
class GuidanceContextData;
class IPCMessage;

// The business logic's side of the external lightbar and of the on-screen
// accuracy bar: keeps the lightbar settings the operator chose and the
// vehicle gateway reported, decides how the bar is driven, smooths the
// cross-track error shown at low speed, and on every track data tells the
// lightbar driver which pattern to show. Runs on the business logic task's
// thread.
class GDRBLLightBar {
public:
    // How the external lightbar is driven.
    enum DisplayMode : std::uint32_t {
        DISPLAY_NONE = 0,               // no lightbar: nothing is sent
        DISPLAY_ALL_OFF = 1,            // present, not enabled
        DISPLAY_ERROR = 2,              // the filtered error
        DISPLAY_ORIENTATION_CHECK = 3,  // the operator checks how the bar is mounted
    };
    // The reported orientation of a bar mounted back to front.
    static constexpr std::uint32_t ORIENTATION_REVERSED = 5;
    // At and above this speed (mm/s, 9 mph) the shown error is the raw error.
    static constexpr double UNFILTERED_SPEED = 4023.3599999999997;

    explicit GDRBLLightBar(GDRBusinessLogicTask* task);
    virtual ~GDRBLLightBar() = default;
    GDRBLLightBar(const GDRBLLightBar&) = delete;
    GDRBLLightBar& operator=(const GDRBLLightBar&) = delete;

    // True when the message is one of the lightbar's.
    bool ProcessMessage(const IPCMessage& message);
    // Once per track data: the error of the guided track, whether the
    // track data could be read and whether there is a guided track whose
    // error it is; without one the display is told NaN, no error known.
    void HandleTrackData(double error, bool valid, bool errorKnown = true);
    // The next error is taken unfiltered.
    void ResetFilter() { m_filterReset = 1; }
    bool IsFilterResetPending() const { return m_filterReset != 0; }
    // The guidance line moved by delta: the shown error moves with it.
    void ShiftFilteredError(double delta) { m_filteredError += delta; }
    void SendAllSettings();

    void SetDefaults();
    void LoadContext(const GuidanceContextData& context);
    void SaveContext(GuidanceContextData& context) const;

    DisplayMode GetDisplayMode() const { return m_displayMode; }
    double GetFilteredError() const { return m_filteredError; }

private:
    void UpdateDisplayMode();
    void ApplyBalances() const;

    GDRBusinessLogicTask* m_task;
    std::uint8_t m_present = 0;
    std::uint8_t m_enabled = 0;
    std::uint8_t m_orientationCheck = 0;
    double m_accuracyBarStepSize = 101.6;
    std::uint32_t m_steerStyle = 1;
    std::uint8_t m_dayModeBalance = 0;
    std::uint8_t m_nightModeBalance = 0;
    std::uint32_t m_orientation = 0;
    DisplayMode m_displayMode = DISPLAY_NONE;
    double m_filteredError = 0.0;
    std::uint8_t m_filterReset = 0;
};
