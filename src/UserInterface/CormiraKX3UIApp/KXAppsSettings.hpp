#pragma once

#include <cstdint>

// The operator's choices of the user interface that survive a power cycle,
// in section "QXAApps" of "GlobalSettings.sdm" ("KX3Applications"), and the
// agreement flags of the current power cycle. Other owners keep their own
// keys in the same file; only these three are read or written here.
class KXAppsSettings {
public:
    KXAppsSettings() = default;
    virtual ~KXAppsSettings() = default;
    KXAppsSettings(const KXAppsSettings&) = delete;
    KXAppsSettings& operator=(const KXAppsSettings&) = delete;

    void Load();

    bool GetSelectAFieldState() const { return m_selectAFieldState != 0; }
    void SetSelectAFieldState(bool state);
    bool GetStandardModeState() const { return m_standardModeState != 0; }
    void SetStandardModeState(bool state);

    void StoreAgreementAccepted();
    // Only a stored 1 is an acceptance: anything else the file may hold is
    // none, and the agreement is asked for.
    bool IsAgreementStored() const { return m_agreementStored == 1; }
    bool IsAgreementAccepted() const { return IsAgreementStored() || m_agreementAccepted; }
    void SetAgreementAccepted(bool accepted) { m_agreementAccepted = accepted; }
    bool IsAgreementAcceptedForThisPowerCycle() const { return m_agreementAccepted; }
    void SetAgreementDeclined() { m_agreementDeclined = true; }
    void ClearAgreementDeclined() { m_agreementDeclined = false; }
    bool IsAgreementDeclined() const { return m_agreementDeclined; }

    // Writes one key of "QXAApps" into the existing file; 0 when the file
    // cannot be opened.
    int WriteSetting(const char* key, std::uint32_t value);

private:
    std::uint32_t m_selectAFieldState = 1;
    std::uint32_t m_standardModeState = 0;
    std::uint32_t m_agreementStored = 0;
    bool m_agreementAccepted = false;
    bool m_agreementDeclined = false;
};
