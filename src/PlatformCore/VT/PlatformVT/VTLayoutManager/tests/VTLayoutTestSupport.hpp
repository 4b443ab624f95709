#pragma once

#include <memory>
#include <vector>

#include "VTKeyboardTestSupport.hpp"
#include "VTLayoutManager/VTProprietaryRegionsKX3.hpp"
#include "VTObjects/VTObjectTypes.hpp"
#include "VTScreens/VTRegion.hpp"

namespace vtlayout_test {

// The terminal's regions of one display model, handed to the pools through
// the server stand-in, and the side panels' pool loaded from its shipped
// file.
class RegionsTest : public vtkeyboard_test::InternalPoolTest {
protected:
    void MakeRegions(bool advanced)
    {
        regions = VTCreateRegions(advanced);
        services.screenRegions.clear();
        for (auto& region : regions)
            services.screenRegions.push_back(region.get());
    }
    void LoadControls(bool advanced)
    {
        MakeRegions(advanced);
        services.pools[VT_POOL_PROPRIETARY_REGIONS] = &controls;
        controls.Initialize();
        ASSERT_TRUE(controls.LoadPool());
    }
    VTRegion* Region(std::int32_t id) const
    {
        for (const auto& region : regions)
            if (region->GetId() == id)
                return region.get();
        return nullptr;
    }

    std::vector<std::unique_ptr<VTRegion>> regions;
    VTProprietaryRegionsKX3 controls;
};

} // namespace vtlayout_test
