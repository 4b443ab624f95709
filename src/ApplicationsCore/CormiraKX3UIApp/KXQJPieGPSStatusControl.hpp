#pragma once

#include <cstdint>

class UIHandlerRouter;

// The run page's steering pie with the GPS icons and the signal level. Not
// built yet: it keeps what it is told and shows nothing.
class KXQJPieGPSStatusControl {
public:
    struct GPSIcons {
        std::int32_t differentialType = 8;
        std::int32_t positionMode = 0;
        bool east = true;
    };

    explicit KXQJPieGPSStatusControl(UIHandlerRouter* router);
    virtual ~KXQJPieGPSStatusControl();
    KXQJPieGPSStatusControl(const KXQJPieGPSStatusControl&) = delete;
    KXQJPieGPSStatusControl& operator=(const KXQJPieGPSStatusControl&) = delete;

    void SetHelmsureState(std::int32_t state) { m_helmsureState = state; }
    std::int32_t GetHelmsureState() const { return m_helmsureState; }
    void SetGPSIcons(std::int32_t differentialType, std::int32_t positionMode, bool east);
    const GPSIcons& GetGPSIcons() const { return m_icons; }
    void ResetGPSIcons() { m_icons = GPSIcons{}; }
    void SetSignalLevel(std::int32_t level) { m_signalLevel = level; }
    std::int32_t GetSignalLevel() const { return m_signalLevel; }

private:
    UIHandlerRouter* m_router;
    std::int32_t m_helmsureState = 0;
    GPSIcons m_icons;
    std::int32_t m_signalLevel = 1;
};
