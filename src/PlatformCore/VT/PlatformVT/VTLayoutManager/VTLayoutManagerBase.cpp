#include "VTLayoutManager/VTLayoutManagerBase.hpp"

#include <string>

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsDefaults.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTObjectTypes.hpp"

namespace {

constexpr const char* kSettingsFolder = "LayoutManager";
constexpr const char* kSettingsFile = "LayoutManager.sdm";
constexpr std::int32_t kPreviewWidth = 640;
constexpr std::int32_t kPreviewHeight = 480;

} // namespace

VTLayoutManagerBase::VTLayoutManagerBase() : VTInternalPool(VT_POOL_LAYOUT_MANAGER) {}

void VTLayoutManagerBase::Initialize()
{
    VTInternalPool::Initialize();
    m_currentConfigurableRegion = 0;
    m_currentHomePage = 0;
    m_surface.Create(kPreviewWidth, kPreviewHeight);
    m_enabled = 1;
    m_startupPending = 1;
}

bool VTLayoutManagerBase::IsEnabled()
{
    if (!m_enabledRead) {
        m_enabledRead = true;
        ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm", 0, 0));
        std::uint8_t enabled = settings_default::kLayoutManagerEnabled;
        if (file && SDGetValue(file.Get(), "LayoutManager", "Enabled", SD_TYPE_UNSIGNED, &enabled, sizeof enabled) != 0)
            m_enabled = enabled;
    }
    return m_enabled != 0;
}

void VTLayoutManagerBase::Refresh()
{
    const std::string language = VTMetricsGetActiveLanguage();
    LoadLanguageFile(language.c_str());
}

bool VTLayoutManagerBase::LoadPool()
{
    SetTransferFlag(true);
    const std::string folder = std::string("PlatformVT\\") + GetPoolName();
    const bool loaded = LoadFromFileSys(FS_PATH_VERSIONED, folder.c_str(), GetPoolFileName());
    ReadSettings();
    if (HasVTPlusRecords() && LoadVTPlusFile() == 0)
        DebugPrintf("VTLayoutManagerBase: Warning - LoadVTPlusFile() failed\n");
    CreateControls();
    SetTransferFlag(false);
    return loaded;
}

void VTLayoutManagerBase::ShowFirstHomePage()
{
    m_startupPending = 0;
    ShowHomePage(0);
}

void VTLayoutManagerBase::ShowNextHomePage() { ShowHomePage(GetStartHomePageIndex()); }

std::uint8_t VTLayoutManagerBase::NextHomePageIndex(std::uint8_t index) const
{
    const std::uint8_t next = static_cast<std::uint8_t>(index + 1);
    return next >= m_numberOfHomePages ? 0 : next;
}

void VTLayoutManagerBase::ShowHomePage(std::uint8_t start)
{
    VTObjectServices* services = VTGetObjectServices();
    std::uint8_t index = start < m_numberOfHomePages ? start : 0;
    bool content = false;
    bool chosen = false;
    for (std::uint8_t tries = 0; tries < m_numberOfHomePages; ++tries) {
        VTPoolObjRef object;
        if (GetHomePageObject(index, object)) {
            content = true;
            // A page whose content is in front already is passed over.
            const bool inFront = services != nullptr && object.GetPoolId() == services->GetActivePoolId() &&
                                 object.GetObjectId() == services->GetActiveMaskId();
            if (!inFront) {
                m_currentHomePage = index;
                chosen = true;
                break;
            }
        }
        index = NextHomePageIndex(index);
    }
    m_homeContentFound = content ? 1 : 0;
    if (chosen) {
        const std::uint16_t shown = ShowCurrentHomePage();
        if (services != nullptr && services->HasAlarms())
            services->RememberReturnPool(shown);
    } else if (!content) {
        ShowLayoutPage();
        UpdateControls();
    }
}

void VTLayoutManagerBase::ReadSettings()
{
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, kSettingsFolder, kSettingsFile, 0, 0));
    ReadSettingsFrom(file.Get());
}

void VTLayoutManagerBase::WriteSettings()
{
    SettingsFile* handle = SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, kSettingsFolder, kSettingsFile, 1, 0);
    if (handle == nullptr)
        handle = SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, kSettingsFolder, kSettingsFile, 0);
    ScopedSettingsFile file(handle);
    if (file)
        WriteSettingsTo(file.Get());
}
