#pragma once

#include <cstdint>

class VTUserSettingsBase;

// Turns the operator's volume setting (the metric Volume, 0 to 100) into the
// sound manager's user level, keeps its other levels above the configured
// minimum, and plays the Enter click and the terminal's alert tones on the
// terminal's own node. No lock of its own (the server's resource lock).
class VTVolumeBase {
public:
    VTVolumeBase() = default;
    virtual ~VTVolumeBase() = default;
    VTVolumeBase(const VTVolumeBase&) = delete;
    VTVolumeBase& operator=(const VTVolumeBase&) = delete;

    virtual bool OnButton(std::uint16_t objectId) = 0;
    virtual std::uint32_t Reserved() { return 0; }
    virtual void UpdateVolumeDisplay() = 0;

    void SetOwner(VTUserSettingsBase* owner) { m_owner = owner; }
    void ApplyVolume(bool updateDisplay);
    // "MinVolume" of VTData.sdm [VTMetrics], when below the maximum.
    void LoadMinVolume();
    void SetVolume(std::int32_t percent, bool click);
    void PlayEnterClick();
    // Level index 1 to 3 plays at that level of the sound manager; any other
    // at percent of the user level.
    void PlayTone(std::uint16_t count, std::uint32_t frequency, std::uint16_t onTimeMs, std::uint16_t offTimeMs,
                  std::int32_t levelIndex, std::int32_t priority, std::uint32_t percent);

    std::uint16_t GetMinimumLevel() const { return m_minimumLevel; }
    std::uint16_t GetMaximumLevel() const { return m_maximumLevel; }

protected:
    VTUserSettingsBase* m_owner = nullptr;
    std::uint16_t m_minimumLevel = 0;
    std::uint16_t m_maximumLevel = 80;
};

class VTVolumeKX3 : public VTVolumeBase {
public:
    static constexpr std::uint16_t kVolumeEditButton = 1459;
    static constexpr std::uint16_t kVolumeValue = 2667;
    static constexpr std::uint16_t kVolumeVariable = 2668;
    static constexpr std::uint16_t kVolumeBar = 2427;

    bool OnButton(std::uint16_t objectId) override;
    void UpdateVolumeDisplay() override;
};
