#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VTCommon/VTPoolObjRef.hpp"
#include "VTKeyboard/VTKeyboardKX3.hpp"
#include "VTKeyboard/VTNumberPad.hpp"
#include "VTLayoutManager/VTProprietaryRegionsKX3.hpp"
#include "VTObjects/VTInternalPool.hpp"

// The terminal's internal pools as the server holds them. Those not built yet
// are pools under their fixed id whose loading succeeds and whose hooks do
// nothing; the pools proper replace these classes one by one.
class VTAuxControls final : public VTInternalPool {
public:
    VTAuxControls() : VTInternalPool(VT_POOL_AUX_CONTROLS) {}
    std::uint32_t OnAuxiliaryMessage(const VTMessage& /*message*/) { return 0; }
    void RebuildView() {}
    void NotifyPoolIsDeleting(bool /*starting*/) {}
};

class VTUserSettingsKX3 final : public VTInternalPool {
public:
    VTUserSettingsKX3() : VTInternalPool(VT_POOL_USER_SETTINGS) {}
    std::uint32_t OnBrightnessData(const VTMessage& /*message*/) { return 0; }
    std::uint32_t OnGpsTime(const VTMessage& /*message*/) { return 0; }
    std::uint32_t OnDtcStatus(const VTMessage& /*message*/) { return 0; }
    // The two key hooks of keys 47 and 48; this display's pool has none.
    void OnKeyHook(std::uint32_t /*keyCode*/) {}
    void OnPoolAdded(std::uint16_t /*poolId*/) {}
    void OnPoolLoaded(std::uint16_t /*poolId*/) {}
    void PrepareForSleep() {}
    // The home key while the layout manager is off: counted until the main
    // page lands.
    void ShowMainPage() { ++m_mainPageShown; }
    std::uint32_t GetMainPageShown() const { return m_mainPageShown; }

    // Node alarms (0 connection lost, 1 pool error) and the pool error
    // alarm's fields: kept as asked until the alarm pages land.
    struct NodeAlarm {
        std::uint32_t kind;
        std::uint64_t name;
        std::uint8_t address;
        std::string errorCode;
    };
    void SetPoolErrorFields(std::string errorCode) { m_errorCode = std::move(errorCode); }
    void ShowNodeAlarm(std::uint32_t kind, std::uint64_t name, std::uint8_t address)
    {
        m_alarms.push_back({kind, name, address, kind == 1 ? m_errorCode : std::string()});
    }
    void ShowImplementWarning() { ++m_implementWarnings; }

    // The settings pages' brightness and volume objects and lists: counted
    // until the pages land.
    void ReapplyBrightness() { ++m_brightnessApplied; }
    void ApplyVolume() { ++m_volumeApplied; }
    void RefreshLists() { ++m_listRefreshes; }
    // Chooses a language in the page's list as the operator would; false
    // when the page offers none such. Until the pages land any two letters
    // are offered, as the settings take any.
    bool SelectLanguage(const std::string& code)
    {
        m_selectedLanguage = code;
        return true;
    }
    std::uint32_t GetBrightnessApplied() const { return m_brightnessApplied; }
    std::uint32_t GetVolumeApplied() const { return m_volumeApplied; }
    std::uint32_t GetListRefreshes() const { return m_listRefreshes; }
    const std::string& GetSelectedLanguage() const { return m_selectedLanguage; }
    const std::vector<NodeAlarm>& GetNodeAlarms() const { return m_alarms; }
    std::uint32_t GetImplementWarnings() const { return m_implementWarnings; }

private:
    std::uint32_t m_mainPageShown = 0;
    std::string m_errorCode;
    std::vector<NodeAlarm> m_alarms;
    std::uint32_t m_implementWarnings = 0;
    std::uint32_t m_brightnessApplied = 0;
    std::uint32_t m_volumeApplied = 0;
    std::uint32_t m_listRefreshes = 0;
    std::string m_selectedLanguage;
};

// Brightness: the dim mode the key monitor asks for. Only the state is kept
// until the brightness control lands.
void VTBrightnessSetDimMode(std::uint32_t on, std::uint32_t graceful);
std::uint32_t VTBrightnessGetDimModeState();
// The day/night button: counted until the brightness control lands.
void VTBrightnessToggleDayNight();
std::uint32_t VTBrightnessGetDayNightToggles();
// Other tasks read the state (1 = dimmed) as the runtime registry item
// "DimModeState": written at the terminal's start and on each change.
void VTBrightnessShareDimModeState();
