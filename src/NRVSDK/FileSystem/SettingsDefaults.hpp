#pragma once

#include <cstdint>

// What an absent key reads as, for the keys that the platform settings page
// shows and a component reads to decide whether it runs: both read it with
// the same value, so the page shows what the component does.
namespace settings_default {

// "ComponentSettings.sdm"
constexpr std::uint32_t kControllerReprogEnabled = 1;  // [ControllerReprog] Enabled: on
constexpr std::uint32_t kBasicPerfMonEnabled = 2;      // [BasicPerfMon] BPMEnabled: automatic
constexpr std::uint32_t kEmulatorEnabled = 2;          // [KXD4Emulator] Enabled: detect
constexpr std::uint32_t kApplicationsEnabled = 1;      // [QXAApps] Enabled: on
// "VTData.sdm"
constexpr std::uint32_t kLayoutManagerEnabled = 1;     // [LayoutManager] Enabled: on

}  // namespace settings_default
