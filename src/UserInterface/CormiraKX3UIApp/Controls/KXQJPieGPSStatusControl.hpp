#pragma once

#include <cstdint>

class UIHandlerRouter;

// The run page's steering pie with the GPS correction and fix labels and the
// signal level.
class KXQJPieGPSStatusControl {
public:
    static constexpr std::uint16_t kPieObject = 2726;
    static constexpr std::uint16_t kDifferentialLabel = 3797;
    static constexpr std::uint16_t kModeLabel = 3794;
    static constexpr std::uint16_t kNoSignalObject = 3810;
    static constexpr std::uint16_t kSignalObject = 3811;
    static constexpr std::uint16_t kNoPicture = 0xFFFF;
    static constexpr std::uint16_t kNoneLabel = 1247;
    static constexpr std::uint16_t kNoCorrectionLabel = 1691;

    struct GPSIcons {
        std::int32_t differentialType = 8;
        std::int32_t positionMode = 0;
        bool east = true;
    };

    explicit KXQJPieGPSStatusControl(UIHandlerRouter* router);
    virtual ~KXQJPieGPSStatusControl();
    KXQJPieGPSStatusControl(const KXQJPieGPSStatusControl&) = delete;
    KXQJPieGPSStatusControl& operator=(const KXQJPieGPSStatusControl&) = delete;

    void SetHelmsurePieState(std::int32_t state);
    void SetHelmsureState(std::int32_t state) { SetHelmsurePieState(state); }
    std::int32_t GetHelmsureState() const { return m_pieState; }
    void SetGPSIcons(std::int32_t differentialType, std::int32_t positionMode, bool east);
    const GPSIcons& GetGPSIcons() const { return m_icons; }
    void SetSignalLevel(std::int32_t level);
    std::int32_t GetSignalLevel() const { return m_signalLevel; }
    void Reset();
    void ResetGPSIcons() { Reset(); }

    // The string variables the labels show.
    static std::uint16_t DifferentialLabel(std::int32_t differentialType, bool east);
    static std::uint16_t ModeLabel(std::int32_t positionMode);
    static std::uint16_t PiePicture(std::int32_t state);

private:
    UIHandlerRouter* m_router;
    std::int32_t m_pieState = 0;
    GPSIcons m_icons;
    std::int32_t m_signalLevel = 1;
};
