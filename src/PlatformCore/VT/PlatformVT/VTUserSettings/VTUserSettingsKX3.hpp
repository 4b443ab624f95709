#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VTUserSettings/VTUserSettingsBase.hpp"

// This display's settings pool. Its pages come with the settings pages; until
// then the operations the pages fill keep what they were asked, so that the
// server's side of each can be seen.
class VTUserSettingsKX3 final : public VTUserSettingsBase {
public:
    // What a page operation was asked, in order.
    struct RecordedCall {
        std::string name;
        std::vector<std::uint32_t> arguments;
    };
    // Node notices (0 connection lost, 1 pool error) and the pool error
    // notice's fields.
    struct NodeAlarm {
        std::uint32_t kind;
        std::uint64_t name;
        std::uint8_t address;
        std::string errorCode;
    };

    std::string GetPoolFolderName() const override { return "KX3UserSettings"; }
    std::string GetPoolFileName() const override { return "KX3UserSettings.iop"; }

    void ShowWorkingSetNotice(std::uint32_t nameLow, std::uint32_t nameHigh, std::uint8_t address,
                              std::uint32_t kind) override;
    void ShowPoolDetails(std::uint16_t poolId) override { Record("ShowPoolDetails", {poolId}); }
    void ShowFatalError(std::uint32_t kind, std::uint32_t code, std::uint32_t detail) override
    {
        Record("ShowFatalError", {kind, code, detail});
    }
    void ShowImplementDetected(bool flag, const std::string& text) override;
    void ShowMainPage() override;
    void PollSystemState(bool reset) override { Record("PollSystemState", {reset ? 1u : 0u}); }
    void PollConnectionWarnings() override { ++m_connectionPolls; }
    void SaveHighlightId() override { Record("SaveHighlightId", {}); }
    void SaveDefaultDateTime() override { Record("SaveDefaultDateTime", {}); }
    void RefreshAll() override { Record("RefreshAll", {}); }
    void ShowDateTime(const DateTime& shown) override
    {
        Record("ShowDateTime", {shown.GetLocalYear(), shown.GetLocalMonth(), shown.GetLocalDay(),
                                shown.GetLocalHour(), shown.GetLocalMinute()});
    }
    // The date and time page's own operation: nothing until the page lands.
    void ApplyDateTime() {}

    // --- What the server asks on the pages' behalf ---
    void ShowNodeAlarm(std::uint32_t kind, std::uint64_t name, std::uint8_t address);
    void SetPoolErrorFields(std::string errorCode) { m_errorCode = std::move(errorCode); }
    void ShowImplementWarning() { ShowImplementDetected(true, std::string()); }
    // The lists the settings pages show of the network.
    void RefreshLists() { ++m_listRefreshes; }
    // Chooses a language in the page's list as the operator would; false when
    // the terminal knows no such language.
    bool SelectLanguage(const std::string& code);
    // Before the display sleeps: what the pages keep over a power loss.
    void PrepareForSleep();

    const std::vector<RecordedCall>& GetCalls() const { return m_calls; }
    std::uint32_t CountCalls(const std::string& name) const;
    std::uint32_t GetMainPageShown() const { return CountCalls("ShowMainPage"); }
    const std::vector<NodeAlarm>& GetNodeAlarms() const { return m_alarms; }
    std::uint32_t GetImplementWarnings() const { return CountCalls("ShowImplementDetected"); }
    std::uint32_t GetListRefreshes() const { return m_listRefreshes; }
    std::uint32_t GetConnectionPolls() const { return m_connectionPolls; }
    const std::string& GetSelectedLanguage() const { return m_selectedLanguage; }

private:
    void Record(const char* name, std::vector<std::uint32_t> arguments);

    std::vector<RecordedCall> m_calls;
    std::vector<NodeAlarm> m_alarms;
    std::string m_errorCode;
    std::string m_selectedLanguage;
    std::uint32_t m_listRefreshes = 0;
    std::uint32_t m_connectionPolls = 0;
};
