#pragma once

#include <atomic>
#include <cstdint>

class VTMessage;
class VTUserSettingsBase;

// The one controller of the backlight: the operator's day and night
// brightness, a level and day/night state from the cab (CCD or ISO 11783),
// dim mode for night work and a forced-off state that protects the display.
// It sends the resulting percentage to the LCD service and publishes the dim
// state as the runtime registry item "DimModeState". No lock of its own: its
// callers hold the server's resource lock. The flags are atomic only so that
// the input thread may look at them before it posts a key.
class VTBrightnessBase {
public:
    enum Flags : std::uint16_t {
        kNight = 0x01,
        kOtherSource = 0x02,
        kPrioritySource = 0x04,
        kEnteringDim = 0x10,
        kDim = 0x20,
        kLeavingDim = 0x40,
        kForcedOff = 0x80,
    };
    enum Mode : std::int32_t { kModeForcedOff = 0, kModeDim = 1, kModeNetwork = 2, kModeLocal = 3 };
    // A network source counts as gone after this long without a level.
    static constexpr std::uint32_t kPriorityLapseMs = 32001;
    static constexpr std::uint32_t kOtherLapseMs = 8001;
    // How long after the ramp back up keys stay swallowed.
    static constexpr std::uint32_t kLeaveLockoutMs = 2000;

    VTBrightnessBase() = default;
    virtual ~VTBrightnessBase() = default;
    VTBrightnessBase(const VTBrightnessBase&) = delete;
    VTBrightnessBase& operator=(const VTBrightnessBase&) = delete;

    virtual bool OnButton(std::uint16_t objectId) = 0;
    virtual std::uint32_t Reserved() { return 0; }
    virtual void BeginBrightnessEdit();
    virtual void EndBrightnessEdit(bool accept);
    virtual void UpdateDayNightDisplay() = 0;
    virtual void UpdateBrightnessDisplay() = 0;
    virtual void UpdateBalanceDisplay() = 0;
    virtual void UpdatePageState() = 0;

    void SetOwner(VTUserSettingsBase* owner) { m_owner = owner; }
    VTUserSettingsBase* GetOwner() const { return m_owner; }

    void RefreshBrightnessDisplays();
    void UpdateBrightnessMode();
    void SetLCDBrightness(bool immediate);
    // The percentage the backlight gets in the current state (0 to 100).
    std::uint32_t ComputeLCDPercent() const;
    void SetDimMode(bool on, bool immediate);
    bool IsDimActive() const { return (m_flags.load() & (kEnteringDim | kDim | kLeavingDim)) != 0; }
    bool IsDimLockout() const { return (m_flags.load() & (kEnteringDim | kLeavingDim)) != 0; }
    bool IsBacklightForcedOff() const { return (m_flags.load() & kForcedOff) != 0; }
    // The handler of the proprietary network brightness message (0x24): 0.
    std::uint32_t OnNetworkBrightnessData(const VTMessage& message);
    void SetNetworkBrightnessLevel(std::uint8_t source, std::int32_t level);
    void SetNetworkDayNight(bool day);
    // Every 200 ms from the server's tick.
    void ServiceBrightness();
    void SetBrightness(std::int32_t percent);
    void SetNetworkBalance(std::int32_t percent);
    void SetSyncBrightness(bool sync);
    void ToggleDayNight();
    void SetBacklightForcedOff(bool off);
    void ReapplyBacklight();
    void PublishDimModeState();
    void ResetBrightnessState(bool sleeping);
    std::int32_t GetEffectiveBrightness() const;

    std::int32_t GetMode() const { return m_mode; }
    std::uint16_t GetFlags() const { return m_flags.load(); }
    std::int16_t GetNetworkLevel() const { return m_networkLevel; }
    std::int16_t GetNetworkDay() const { return m_networkDay; }
    bool IsNight() const { return (m_flags.load() & kNight) != 0; }
    bool IsEditOpen() const { return m_editOpen != 0; }
    std::int32_t GetBalance() const;

protected:
    void SetFlags(std::uint16_t set, std::uint16_t clear);

    VTUserSettingsBase* m_owner = nullptr;
    std::int32_t m_mode = kModeLocal;
    std::atomic<std::uint16_t> m_flags{0};
    std::uint32_t m_transitionStart = 0;
    std::int16_t m_networkLevel = -1;
    std::int16_t m_networkDay = -1;
    std::uint32_t m_lastNetworkData = 0;
    std::uint8_t m_savedBalance = 0;
    std::uint8_t m_savedSync = 0;
    std::uint8_t m_externalMediaPresent = 0;
    std::uint8_t m_editOpen = 0;
};

// The brightness controller of this display's settings pages.
class VTBrightnessKX3 : public VTBrightnessBase {
public:
    static constexpr std::uint16_t kDimButton = 1078;
    static constexpr std::uint16_t kDayNightButton = 1456;
    static constexpr std::uint16_t kBrightnessEditButton = 1457;
    static constexpr std::uint16_t kSyncBoolean = 1580;
    static constexpr std::uint16_t kBalanceButton = 2081;
    static constexpr std::uint16_t kAcceptBalance = 2243;
    static constexpr std::uint16_t kCancelBalance = 2245;
    static constexpr std::uint16_t kBrightnessValue = 2666;
    static constexpr std::uint16_t kBrightnessVariable = 2664;
    static constexpr std::uint16_t kBalanceVariable = 2418;
    static constexpr std::uint16_t kBalancePage = 2108;
    static constexpr std::uint16_t kMainPage = 2325;
    static constexpr std::uint16_t kDayNightShown = 2326;
    static constexpr std::uint16_t kDayPicture = 2106;
    static constexpr std::uint16_t kNightPicture = 2107;
    static constexpr std::uint16_t kBrightnessBar = 2450;
    static constexpr std::uint16_t kBalanceBar = 2415;
    static constexpr std::uint16_t kBalanceGroup = 2464;
    static constexpr std::uint16_t kSourcePointer = 2098;
    static constexpr std::uint16_t kDayNightPlace = 2967;
    static constexpr std::uint16_t kNetworkSource = 2084;
    static constexpr std::uint16_t kNetworkPresent = 2152;
    static constexpr std::uint16_t kLocalSource = 2091;

    bool OnButton(std::uint16_t objectId) override;
    void BeginBrightnessEdit() override;
    void EndBrightnessEdit(bool accept) override;
    void UpdateDayNightDisplay() override;
    void UpdateBrightnessDisplay() override;
    void UpdateBalanceDisplay() override;
    void UpdatePageState() override;
};
