#include "CormiraKX3UIApp/KXAppsSettings.hpp"

#include "FileSystem/SettingsFile.hpp"

namespace {

constexpr std::int32_t kMedium = 1;
constexpr std::int32_t kPathKind = 0;
constexpr const char* kFolder = "KX3Applications";
constexpr const char* kFile = "GlobalSettings.sdm";
constexpr const char* kSection = "QXAApps";
constexpr const char* kSelectAFieldState = "SelectAFieldState";
constexpr const char* kStandardModeState = "StandardModeState";
constexpr const char* kLicenseAccepted = "LicenseAccepted";

void ReadKey(SettingsFile* file, const char* key, std::uint32_t& member)
{
    std::uint32_t value = 0;
    if (SDGetValue(file, kSection, key, SD_TYPE_UNSIGNED, &value, sizeof value) != 0)
        member = value;
}

}  // namespace

void KXAppsSettings::Load()
{
    m_agreementStored = 0;
    // An unreadable or non-numeric value is the basic setup's.
    m_standardModeState = 0;
    SettingsFile* file = SDOpenSharedData(kMedium, kPathKind, kFolder, kFile, 1, 0);
    if (file == nullptr)
        file = SDCreateSharedData(kMedium, kPathKind, kFolder, kFile, 0);
    if (file == nullptr)
        return;
    ReadKey(file, kSelectAFieldState, m_selectAFieldState);
    ReadKey(file, kStandardModeState, m_standardModeState);
    ReadKey(file, kLicenseAccepted, m_agreementStored);
    SDCloseSharedData(file);
}

void KXAppsSettings::SetSelectAFieldState(bool state)
{
    m_selectAFieldState = state ? 1 : 0;
    WriteSetting(kSelectAFieldState, m_selectAFieldState);
}

void KXAppsSettings::SetStandardModeState(bool state)
{
    m_standardModeState = state ? 1 : 0;
    WriteSetting(kStandardModeState, m_standardModeState);
}

void KXAppsSettings::StoreAgreementAccepted()
{
    m_agreementStored = 1;
    WriteSetting(kLicenseAccepted, 1);
}

int KXAppsSettings::WriteSetting(const char* key, std::uint32_t value)
{
    SettingsFile* file = SDOpenSharedData(kMedium, kPathKind, kFolder, kFile, 1, 0);
    if (file == nullptr)
        return 0;
    SDSetValue(file, kSection, key, SD_TYPE_UNSIGNED, &value, sizeof value);
    return SDCloseSharedData(file);
}
