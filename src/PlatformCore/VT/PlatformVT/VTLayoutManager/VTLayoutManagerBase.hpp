#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VTCommon/VTPoolObjRef.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTInternalPool.hpp"

struct SettingsFile;
class VTDataMask;
class VTSoftKey;

// The terminal's layout manager (pool 3206), shown first: it runs the home
// pages, a fixed cycle of main-area regions that the home key steps
// through, and keeps the operator's choices of what the configurable
// regions show in LayoutManager.sdm by pool name. The regions, pages and
// candidates of a display are its variant's (VTLayoutManagerKX3).
class VTLayoutManagerBase : public VTInternalPool {
public:
    static constexpr std::uint8_t kMaxHomePages = 6;
    static constexpr std::uint8_t kMaxConfigurableRegions = 9;
    static constexpr std::uint8_t kNoIndex = 255;

    VTLayoutManagerBase();
    ~VTLayoutManagerBase() override = default;

    void Initialize() override;
    void Refresh() override;
    // The enable switch of VTData.sdm, read once; on when it is not set.
    virtual bool IsEnabled();
    // The pool file, the settings and the controls. The pool file's result.
    bool LoadPool() override;
    // Once start-up has ended: the first home page with content.
    virtual void ShowFirstHomePage();
    virtual void ShowNextHomePage();
    virtual void AddStatusObjects(std::vector<VTPoolObjRef>& /*list*/) {}
    virtual std::uint16_t GetLayoutMaskId() const { return 0xFFFF; }
    virtual void OnClientObjectChanged(std::int32_t /*regionId*/) {}
    virtual void OnActivePoolChanged(std::uint16_t /*poolId*/) {}
    virtual void OnPaneChanged(VTDataMask& /*mask*/) {}
    virtual void OnKeyPaneChanged(VTSoftKey& /*key*/) {}
    virtual void OnPoolLoaded(VTObjectPool& /*pool*/) {}
    virtual void OnShortcutChanged() {}
    virtual void SelectConfigurableRegion(std::uint8_t /*index*/) {}
    // Brings the first page from start on whose content is not in front;
    // with no content anywhere, the layout page.
    virtual void ShowHomePage(std::uint8_t start);
    virtual void ReadSettings();
    virtual void WriteSettings();
    virtual std::uint8_t NextHomePageIndex(std::uint8_t index) const;
    virtual void CreateControls() {}
    virtual void UpdateControls() {}

    virtual const char* GetPoolName() const = 0;
    virtual const char* GetPoolFileName() const = 0;
    virtual void ReadSettingsFrom(SettingsFile* file) = 0;
    virtual void WriteSettingsTo(SettingsFile* file) = 0;
    virtual std::uint8_t GetStartHomePageIndex() const = 0;
    // What a home page brings to the front: the pool and the mask it shows.
    virtual bool GetHomePageObject(std::uint8_t index, VTPoolObjRef& object) = 0;
    virtual std::uint16_t ShowCurrentHomePage() = 0;
    virtual void ShowConfigurableRegion(std::uint8_t index) = 0;
    virtual void ShowLayoutPage() = 0;

    bool IsStartupPending() const { return m_startupPending != 0; }
    bool HasHomeContent() const { return m_homeContentFound != 0; }
    std::uint8_t GetCurrentHomePage() const { return m_currentHomePage; }
    std::uint8_t GetCurrentConfigurableRegion() const { return m_currentConfigurableRegion; }
    std::uint8_t GetNumberOfHomePages() const { return m_numberOfHomePages; }
    std::uint8_t GetNumberOfConfigurableRegions() const { return m_numberOfConfigurableRegions; }
    VTGALWin32& GetSurface() { return m_surface; }

protected:
    std::uint8_t m_currentConfigurableRegion = 0;
    std::uint8_t m_numberOfConfigurableRegions = 0;
    std::uint8_t m_currentHomePage = 0;
    std::uint8_t m_numberOfHomePages = 0;
    VTGALWin32 m_surface;
    std::uint8_t m_enabled = 1;
    bool m_enabledRead = false;
    std::uint8_t m_startupPending = 1;
    std::uint8_t m_homeContentFound = 0;

private:
    // IsEnabled() is whether the layout manager runs at all; the object's
    // per-region overload means nothing for it.
    using VTInternalPool::IsEnabled;
};
