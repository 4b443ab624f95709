// A coverage record of any content, loaded into the grid shape the stored
// path files are made for (four sections over 12 m). Whatever loads must
// store again to the same bytes and load once more, and must draw without
// reading outside its arrays.
#include "FuzzSupport.hpp"
#include "MECoverageRecords.hpp"
#include "MappingEngine/MEView.hpp"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::Prepare();
        return true;
    }();
    (void)ready;

    auto grid = metest::MakeGrid(4, 300);
    MEByteSource source(data, size);
    if (!grid->Load(source))
        return 0;
    const std::vector<std::uint8_t> stored = metest::StoreBytes(*grid);
    auto again = metest::MakeGrid(4, 300);
    MEByteSource second(stored.data(), stored.size());
    if (!again->Load(second))
        fuzzsupport::Fail("a stored record does not load again");
    if (metest::StoreBytes(*again) != stored)
        fuzzsupport::Fail("a loaded record stores differently");

    VTGALWin32 surface;
    surface.Create(64, 64);
    MEView view;
    view.SetScreenWidth(200.0f);
    view.SetSurfaceSize(64, 64);
    view.Update();
    grid->SetSingleColourMode(false);
    grid->Draw(view, surface);
    grid->DrawLiveStep(view, surface);
    grid->DrawRange(view, surface, 0, grid->GetSteps());
    return 0;
}
