#pragma once

#include <cstdint>
#include <string>

#include "VTLayoutManager/VTProprietaryRegionsBase.hpp"

class VTDisplayable;
class VTWorkingSet;

// This display's side panels, from KX3Controls.iop: the left column and the
// box under the soft keys with the home, menu, dim and day/night buttons, the
// clock, the home page indicator, the auxiliary status icon and, while an
// alarm is shown, the alarm box with its acknowledge key. The panels take the
// background colour of the implement's mask in front and never cover the
// main area.
class VTProprietaryRegionsKX3 final : public VTProprietaryRegionsBase {
public:
    static constexpr std::uint16_t kLeftBackground = 1008;
    static constexpr std::uint16_t kLeftPanel = 1047;
    static constexpr std::uint16_t kSoftKeyBox = 1066;
    static constexpr std::uint16_t kStatusLine = 1016;
    static constexpr std::uint16_t kAlarmBox = 1035;
    static constexpr std::uint16_t kStatusIcon = 1013;
    static constexpr std::uint16_t kPageIndicator = 1010;
    static constexpr std::uint16_t kPagePosition = 1028;
    static constexpr std::uint16_t kPageCount = 1033;
    static constexpr std::uint16_t kClockHours = 1039;
    static constexpr std::uint16_t kClockMinutes = 1041;
    static constexpr std::uint16_t kAmPmSign = 1043;
    static constexpr std::uint16_t kBeforeNoon = 1062;
    static constexpr std::uint16_t kAfterNoon = 1044;
    static constexpr std::uint16_t kAmPmGroup = 1056;
    static constexpr std::uint16_t kAcknowledgeKey = 1015;
    static constexpr std::uint16_t kHomeButton = 1017;
    static constexpr std::uint16_t kMenuButton = 1018;
    static constexpr std::uint16_t kDimButton = 1053;
    static constexpr std::uint16_t kDayNightButton = 1054;
    // The side panels' colour while no implement mask is in front.
    static constexpr std::uint8_t kDefaultColour = 230;

    VTProprietaryRegionsKX3() = default;
    ~VTProprietaryRegionsKX3() override;

    std::uint32_t OnEnterPress() override;
    std::uint32_t OnEnterRelease() override;
    std::uint32_t OnEsc() override;
    void Render(const VTRect& clip, VTScreenItemList& items, std::int32_t x, std::int32_t y,
                bool selectable) override;
    // The side panel's texts in the terminal's language.
    void Refresh() override;
    void OnSleep(bool sleeping) override;
    bool LoadPool() override;

    void CloseMenu() override;
    void ToggleMenu() override;
    bool IsAlarmLayoutShown() const override;
    void ShowAlarmLayout(bool flag) override;
    void HideAlarmLayout() override;
    void SetStatusIcon(bool shown, std::uint16_t poolId, std::uint16_t objectId) override;
    void UpdateStatusIcon() override;
    void EnableDayNightButton(bool enabled) override;
    void ShowAlarmText(std::uint8_t index, const std::string& text) override;
    void SetPageIndicator(std::uint8_t position, std::uint8_t count) override;
    void SetClock(std::uint8_t hour, std::uint8_t minute, std::int32_t timeFormat, bool testMode) override;

    // Once a second: the local time, the time format and the test mode, set
    // on the clock when they changed.
    void UpdateClock();
    void OnHomeKey();
    // The working-set menu: one for the whole program, read by the screen
    // manager and the working sets.
    static bool IsMenuOpen();
    std::uint8_t GetActiveBackgroundColour() const;

    std::uint16_t GetStatusIconValue() const { return m_statusIcon; }
    std::uint32_t GetAlarmTextCount() const { return m_alarmTexts; }
    const std::string& GetAlarmText() const { return m_alarmText; }
    std::uint8_t GetAlarmMode() const { return m_alarmIndex; }

private:
    struct ClockFace {
        std::uint8_t hour = 0;
        std::uint8_t minute = 0;
        std::int32_t timeFormat = 0;
        bool testMode = false;
    };

    void SendAlarmKey(bool pressed);
    void SetActiveMask(std::uint16_t maskId);
    void UpdateMenuButton(bool select);
    VTWorkingSet* GetOwnWorkingSet() const;
    // A fixed mask in the colour of the implement's mask in front.
    void RenderMask(std::uint16_t maskId, const VTRect& clip, VTScreenItemList& items, std::int32_t x, std::int32_t y,
                    bool selectable, std::uint8_t colour);

    std::uint8_t m_position = 0;
    std::uint8_t m_count = 0;
    bool m_clockSet = false;
    ClockFace m_clock;
    std::uint16_t m_statusIcon = 0xFFFF;
    std::uint32_t m_alarmTexts = 0;
    std::uint8_t m_alarmIndex = 0;
    std::string m_alarmText;
};
