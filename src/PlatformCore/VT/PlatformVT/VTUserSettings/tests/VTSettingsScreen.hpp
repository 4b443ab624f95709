#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "VTGAL/VTGALWin32.hpp"
#include "VTLayoutManager/VTProprietaryRegionsKX3.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTScreens/VTRegion.hpp"
#include "VTScreens/VTScreenManager.hpp"
#include "VTSettingsServices.hpp"

namespace usersettings_test {

// The display's screen with the settings pool in front, as the terminal's
// render thread draws it: the page between the side panels and, beside a
// page without soft keys of its own, the settings pool's default soft keys.
// The pool files are read from the data root, which the owner has filled
// with the shipped and the generated content.
class SettingsScreen : public SettingsServices {
public:
    // Both pools loaded, the pages set up as at the terminal's start and the
    // settings pool in front; false when a pool file could not be loaded.
    bool Load()
    {
        regions = VTCreateRegions(false);
        for (auto& region : regions)
            screenRegions.push_back(region.get());
        pools[VT_POOL_USER_SETTINGS] = &settings;
        pools[VT_POOL_PROPRIETARY_REGIONS] = &sides;
        settings.Initialize();
        sides.Initialize();
        if (!settings.LoadPool() || !sides.LoadPool())
            return false;
        settings.Activate(15);
        activePool = VT_POOL_USER_SETTINGS;
        surface.Create(VTScreenManager::kScreenWidth, VTScreenManager::kScreenHeight);
        screen.EnableFocusFrame();
        return true;
    }
    void Unload()
    {
        pools.clear();
        screenRegions.clear();
        settings.DeleteAllObjects();
        sides.DeleteAllObjects();
    }

    // A whole render pass: layout, every item painted, the screen copied.
    void Draw()
    {
        screen.RequestFullRedraw();
        screen.RenderPass(surface);
    }

    // The left side panel (x 0 to 160), as a surface of its own.
    VTGALWin32 LeftPanel() const { return Cut(0, 160); }
    // The page between the side panels (x 160 to 640), as a surface of its own.
    VTGALWin32 Page() const { return Cut(160, 480); }
    // The screen's full height from x left, width pixels wide.
    VTGALWin32 Cut(int left, int width) const
    {
        constexpr int kHeight = 480;
        VTGALWin32 part;
        part.Create(width, kHeight);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(part.GetPixels() + y * part.GetStride(), surface.GetPixels() + y * surface.GetStride() + left,
                        static_cast<std::size_t>(width));
        return part;
    }

    void Invalidate(std::uint32_t flags) override { screen.OnInvalidate(flags); }
    std::uint16_t GetActiveMaskId() override
    {
        auto* workingSet = dynamic_cast<VTWorkingSet*>(settings.GetWorkingSet());
        return workingSet != nullptr ? workingSet->GetActiveMaskId() : 0xFFFF;
    }
    VTDisplayable* GetDefaultSoftKeyMask() override { return settings.GetDefaultSoftKeyMask(); }
    VTRect GetFocusRect() override { return screen.GetFocusRect(); }
    void ReleaseFocusItem() override { screen.ReleaseFocusItem(); }
    bool IsTouchMode() override { return screen.IsTouchMode(); }
    bool AddDirtyRect(const VTRect& rect) override { return screen.AddDirtyRect(rect); }
    bool GetItemRect(const VTPoolObjRef& object, VTRect& rect) override
    {
        return screen.GetItemRect(object.GetPoolId(), object.GetObjectId(), rect);
    }
    void PaintItems(VTGALWin32& target, VTScreenItemList& items) override { screen.PaintItemList(target, items); }
    bool InvalidateUsersOf(const VTPoolObjRef& object) override
    {
        return screen.InvalidateDependants(object.GetPoolId(), object.GetObjectId());
    }
    bool IsObjectShown(const VTPoolObjRef& object) override
    {
        return screen.IsObjectShown(object.GetPoolId(), object.GetObjectId());
    }
    bool InvalidateItemsOf(const VTPoolObjRef& object) override
    {
        return screen.InvalidateObject(object.GetPoolId(), object.GetObjectId());
    }
    void InvalidateNewItemsOf(const VTPoolObjRef& object) override
    {
        screen.QueueObjectRedraw(object.GetPoolId(), object.GetObjectId());
    }
    bool InvalidateChildArea(const VTPoolObjRef& parent, const VTRect& area) override
    {
        return screen.InvalidateObjectArea(parent.GetPoolId(), parent.GetObjectId(), area);
    }

    std::vector<std::unique_ptr<VTRegion>> regions;
    VTUserSettingsKX3 settings;
    VTProprietaryRegionsKX3 sides;
    VTScreenManager screen;
    VTGALWin32 surface;
};

}  // namespace usersettings_test
