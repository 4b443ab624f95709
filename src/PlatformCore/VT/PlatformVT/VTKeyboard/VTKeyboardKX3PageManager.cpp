#include "VTKeyboard/VTKeyboardKX3PageManager.hpp"

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "MfgInfo/MfgInfo.hpp"

namespace {

constexpr const char* kSection = "VTKeyboard";
constexpr std::uint32_t kNoLayout = 7;
constexpr std::uint32_t kNoPreference = 2;
constexpr std::uint32_t kLastStoredLayout = 4;
constexpr std::uint32_t kLastLayout = 6;

bool ReadValue(SettingsFile* file, const char* key, std::uint32_t& value)
{
    std::uint32_t read = 0;
    if (file == nullptr || SDGetValue(file, kSection, key, SD_TYPE_UNSIGNED, &read, sizeof read) == 0)
        return false;
    value = read;
    return true;
}

// A touch screen suits the 47-key page in typewriter order.
std::uint32_t TouchScreenLayout()
{
    std::int32_t touch = 0;
    MfgInfoGetTouchScreenPresentFlag(&touch);
    return touch != 0 ? 1 : 0;
}

} // namespace

VTKeyboardKX3PageManager::VTKeyboardKX3PageManager()
{
    m_keys36.Build();
    m_keys47.Build();
}

void VTKeyboardKX3PageManager::LoadSettings()
{
    std::uint32_t layout = kNoLayout;
    std::uint32_t preference = kNoPreference;
    {
        ScopedSettingsFile file(
            SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm", 0, 0));
        if (!ReadValue(file.Get(), "KeyboardLayout", layout) &&
            !ReadValue(file.Get(), "KeyboardPagePreference", layout))
            layout = kNoLayout;
        ReadValue(file.Get(), "KeyboardPreference", preference);
    }
    m_preference = preference;
    if (layout > kLastLayout) {
        SetLayout(TouchScreenLayout());
    } else if (preference <= 1) {
        m_layout = layout;
        UpdatePageChoice();
    } else {
        SetLayout(layout);
    }
}

void VTKeyboardKX3PageManager::SetLayout(std::uint32_t layout)
{
    if (layout > kLastStoredLayout)
        return;
    if (layout == 1)
        m_preference = 0;
    else if (layout == 2)
        m_preference = 1;
    m_layout = layout;
    UpdatePageChoice();
    StoreSettings();
}

void VTKeyboardKX3PageManager::StoreSettings() const
{
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm", 1, 0));
    if (!file)
        return;
    SDSetValue(file.Get(), kSection, "KeyboardLayout", SD_TYPE_UNSIGNED, &m_layout, sizeof m_layout);
    SDSetValue(file.Get(), kSection, "KeyboardPreference", SD_TYPE_UNSIGNED, &m_preference, sizeof m_preference);
}

void VTKeyboardKX3PageManager::UpdatePageChoice()
{
    m_useWidePage = m_layout == 1 || m_layout == 2 || m_layout == 3 || m_layout == 5 ? 1 : 0;
}

std::int32_t VTKeyboardKX3PageManager::ChooseLayout(bool numericOnly, bool restricted) const
{
    if (numericOnly)
        return UsesWidePage() ? 5 : 6;
    if (!restricted)
        return static_cast<std::int32_t>(m_layout);
    if (UsesWidePage())
        return m_preference == 1 ? 2 : 1;
    return 0;
}

VTKeyboardKX3Page& VTKeyboardKX3PageManager::GetCurrentPage()
{
    return UsesWidePage() ? static_cast<VTKeyboardKX3Page&>(m_keys47) : m_keys36;
}

const VTKeyboardKX3Page& VTKeyboardKX3PageManager::GetPage(bool wide) const
{
    return wide ? static_cast<const VTKeyboardKX3Page&>(m_keys47) : m_keys36;
}

void VTKeyboardKX3PageManager::GetMaskIds(std::uint16_t& keys36, std::uint16_t& keys47) const
{
    keys36 = m_keys36.GetMaskId();
    keys47 = m_keys47.GetMaskId();
}
