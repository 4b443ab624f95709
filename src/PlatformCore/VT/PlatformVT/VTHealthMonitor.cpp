#include <cstdint>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTHistories.hpp"
#include "SystemManager/HealthMonitor.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "VTCommon/VTMetrics.hpp"

namespace {

constexpr const char* kFolder = "PlatformVT";
constexpr const char* kFile = "FatalErrorTime.sdm";
constexpr const char* kSection = "VT";

bool IsFatal(std::uint32_t status) { return (status & 0xFFFFu) != 0; }
bool IsWarning(std::uint32_t status) { return (status >> 16) != 0; }

// The device stops its kernel event log and writes it out here; this host
// has none, so the history says why nothing was written.
void FlushEventLog()
{
    DebugHistoryLog(VTTickLog(), "VT::UpdateHealthMonitor -> event logging is not available on this platform\n");
}

}  // namespace

std::uint32_t VT::UpdateHealthMonitor()
{
    const std::uint32_t status = HealthMonGetErrors();
    if (IsFatal(status)) {
        if (m_rebootCountdown == kRebootTicks) {
            DebugHistoryLog(VTTickLog(), "VT::UpdateHealthMonitor -> Fatal Error!\n");
            int line = 0;
            const std::uint32_t task = HealthMonGetTaskFailure(&line);
            const bool consecutive = RecordFatalErrorTime();
            m_userSettings.ShowFatalError(consecutive ? 1 : 0, task, static_cast<std::uint32_t>(line));
            if (VTMetricsGetWindViewEnabled() != 0)
                FlushEventLog();
        }
        if (m_rebootCountdown != 0) {
            --m_rebootCountdown;
            if (m_rebootCountdown == 0 || !m_userSettings.IsFatalErrorShown()) {
                m_rebootCountdown = 0;
                RestartAfterFatalError();
            }
        }
    } else if (IsWarning(status)) {
        DebugHistoryLog(VTTickLog(), "VT::UpdateHealthMonitor -> Warning!\n");
        if (VTMetricsGetWindViewEnabled() == 1 && VTMetricsGetWindViewStopOnHealthWarn() == 1 && !m_warningFlushed) {
            m_warningFlushed = true;
            FlushEventLog();
        }
    }
    return status;
}

void VT::RestartAfterFatalError()
{
    m_userSettings.SaveHighlightId();
    m_userSettings.SaveDefaultDateTime();
    VTMetricsSaveAll();
    HistoryDumpAllToDefaultFile();
    SysMgrRequestReboot();
}

bool VT::RecordFatalErrorTime()
{
    const std::int64_t now = DateTime::SystemLocalMilliseconds() / 1000;
    bool consecutive = false;
    SettingsFile* file = SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kFolder, kFile, 1, 1);
    if (file != nullptr) {
        std::uint32_t last = 0;
        if (SDGetValue(file, kSection, "FatalErrorTime", SD_TYPE_UNSIGNED, &last, sizeof last) != sizeof last) {
            DebugHistoryLog(VTTickLog(), "VT::UpdateHealthMonitor -> Failed to read last fatal error time\n");
        } else if (now - std::int64_t{last} <= kConsecutiveFatalSeconds) {
            DebugHistoryLog(VTTickLog(), "VT::UpdateHealthMonitor -> Consecutive Fatal Errors!\n");
            consecutive = true;
        }
    } else {
        file = SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kFolder, kFile, 1);
        if (file == nullptr) {
            DebugHistoryLog(VTTickLog(), "VT::UpdateHealthMonitor -> Failed to create FatalErrorTime file\n");
            return false;
        }
    }
    ScopedSettingsFile closing(file);
    const auto time = static_cast<std::uint32_t>(now);
    if (SDSetValue(file, kSection, "FatalErrorTime", SD_TYPE_UNSIGNED, &time, sizeof time) == 0)
        DebugHistoryLog(VTTickLog(),
                        "VT::UpdateHealthMonitor -> Failed to write current time to FatalErrorTime file\n");
    const std::uint32_t flag = consecutive ? 1 : 0;
    if (SDSetValue(file, kSection, "MultipleFatalErrorFlag", SD_TYPE_UNSIGNED, &flag, sizeof flag) == 0)
        DebugHistoryLog(VTTickLog(),
                        "VT::UpdateHealthMonitor -> Failed to write error flag to FatalErrorTime file\n");
    return consecutive;
}
