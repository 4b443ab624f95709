#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../../../KXD4/tests/CurvePasses.hpp"
#include "BuildPaths.hpp"
#include "Cabshell/Palette.hpp"
#include "KXD4/Eeprom.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwCommands.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwCurveMap.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwRaster.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/IO_NRV.hpp"
#include "TestSupport/PalettePng.hpp"
#include "TestSupport/RecordingClient.hpp"
#include "TestSupport/TempDir.hpp"
#include "VI/CKXD4EVI.hpp"

namespace {

class KXD4ECurveMapPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(recorder.Ready());
        recorder.Attach(client, client.Pool());
        client.GetContext().runFlag = 1;
    }
    void TearDown() override
    {
        client.GetContext().runFlag = 0;
        PathReset();
        CurveStateReset();
        CurveMapReset();
        NRVReset();
    }

    testsupport::TempDir root{"kxd4e-curvemap"};
    testsupport::RecordingClient recorder{root.Str().c_str()};
    CKXD4EVI client;
};

// The curve map of the run page drawn from a recorded S-curve by the
// firmware's own records, through the raster and the picture the terminal
// shows, against the committed image (looked at by eye when it was made).
TEST_F(KXD4ECurveMapPictureTest, TheSCurveMapShowsAsItsGoldenPicture)
{
    ASSERT_EQ(client.Pool().CreatePageAndButtons(), 0u);
    CKXD4EDisplayPage* page = client.Pool().DisplayPage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->Buffer(), nullptr);

    NRVReset();
    FwReset();
    RingsResetAll();
    eeImage.fill(0);
    eeImage[EE_LANGUAGE] = 1;
    NRV().video = std::make_unique<std::uint8_t[]>(kKXD4VideoBytes);
    GfxReset();
    gGfxMargin = true;
    NodesResetAll();
    AreasResetAll();
    CommandsResetAll();
    Rings().addressClaimed = true;
    NodeInitOwn();
    CmdLocalReset();
    CmdReset();
    RunQueueReset();
    Fw().mode = 4;
    Nodes().pageOwner = kOwnSource;

    // The S-curve with points 100 inches apart, followed from its start.
    PathReset();
    CurveStateReset();
    CurveMapReset();
    const curvepasses::SCurve s;
    curvepasses::Load(s.Points(100.0));
    gTrackSpacing = gSpacingCopy = 480;
    const double at = 0.3 * s.Length();
    for (double d = 300.0; d <= at; d += 50.0) {
        const curvepasses::Point p = s.At(d);
        gCtrlNorth = gAntNorth = static_cast<std::int32_t>(std::lround(p.north));
        gCtrlEast = gAntEast = static_cast<std::int32_t>(std::lround(p.east));
        gVehHeading = static_cast<std::int32_t>(std::lround(s.HeadingAt(d)));
        gVehHeadingTenths = static_cast<std::int16_t>(std::lround(s.HeadingAt(d) / 12.8));
        ASSERT_NE(CurveGuidanceStep(), 0) << d;
    }
    ASSERT_NE(gMapSegIndex, 0);
    CurveMapInit();
    // Digit 3: 24 inches a pixel.
    CurveMapRefresh(17);
    ASSERT_EQ(gMapScale, 24);
    for (int i = 0; i < 4000 && CmdLocalPeek() != nullptr; ++i)
        LocalCmdPoll();
    ASSERT_EQ(CmdLocalPeek(), nullptr);
    ASSERT_GT(CurveMap().lineCount, 4);

    const std::uint32_t offset = HalPageOffset(8);
    client.Render(NRVVideoMemory(), offset, offset);
    testsupport::PaletteImage actual;
    actual.width = 200;
    actual.height = 320;
    actual.pixels.assign(page->Buffer(), page->Buffer() + CKXD4EDisplayPage::kBufferBytes);

    const std::string name = "kxd4_curve_map_s_curve.png";
    testsupport::PaletteImage golden;
    const bool read = testsupport::ReadPalettePng(std::string(KXD4E_GOLDEN_DIR) + "/" + name, golden);
    if (read && golden.width == actual.width && golden.height == actual.height && golden.pixels == actual.pixels)
        return;
    testsupport::PngPalette palette{};
    for (int i = 0; i < 256; ++i)
        palette[i] = {DisplayPalette()[i].red, DisplayPalette()[i].green, DisplayPalette()[i].blue};
    const std::string out = std::string(NRV_BINARY_DIR) + "/kxd4e-actual-" + name;
    testsupport::WritePalettePng(out, actual, palette);
    ADD_FAILURE() << name << (read ? " differs from its golden image" : " has no golden image")
                  << "; the drawn image is " << out;
}

}  // namespace
