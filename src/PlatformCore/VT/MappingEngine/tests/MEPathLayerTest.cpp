#include <gtest/gtest.h>

#include "MEEngineTestSupport.hpp"
#include "MappingEngine/MEPathLayer.hpp"
#include "FileSystem/FSPaths.hpp"
#include "TestSupport/TempDir.hpp"
#include "VTGAL/VTGALWin32.hpp"

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using metest::Dispatch;
using metest::Request;

void NoPause(std::uint32_t) {}

// An engine with a data root of its own; file work does not pause.
class PathLayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(root.Str());
        MEPathLayer::SetFileWorkPause(&NoPause);
        ASSERT_NE(MEMapEngine::CreateEngine(), nullptr);
    }
    void TearDown() override
    {
        MEPathLayer::SetWriteHook({});
        MEMapEngine::DeleteEngine();
        MEPathLayer::SetFileWorkPause(nullptr);
    }

    // Sections of equal width across the swath.
    std::int32_t Sectional(const char* name, std::int32_t sections, float width = 12.0f,
                           std::int32_t points = 5000)
    {
        MapEngineRequest request = Request(ME_CMD_CREATE_SECTIONAL_PATH_LAYER);
        request.SetF32(16, width);
        request.SetI32(20, sections);
        for (std::int32_t j = 0; j < sections; ++j) {
            request.SetF32(24 + 8 * j, width * j / sections);
            request.SetF32(28 + 8 * j, width * (j + 1) / sections);
        }
        request.SetU8(152, 9);
        request.SetF32(156, 50.0f);
        request.SetI32(160, 1000);
        request.SetI32(164, 20000);
        request.SetI32(168, points);
        const MapEngineReply reply = Dispatch(request);
        EXPECT_EQ(reply.status, 0u);
        Name(reply.result, name);
        return reply.result;
    }
    void Name(std::int32_t layer, const char* name)
    {
        MapEngineRequest request = Request(ME_CMD_SET_LAYER_NAME, 0, layer);
        for (std::size_t i = 0; i < std::strlen(name); ++i)
            request.SetU8(16 + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(name[i]));
        Dispatch(request);
    }
    // One point as a series over all sections, every section on.
    std::uint32_t Point(std::int32_t layer, std::int32_t sections, float x, float y)
    {
        std::uint32_t status = 0;
        for (std::int32_t i = 0; i < sections; ++i) {
            MapEngineRequest request = Request(ME_CMD_ADD_POINT, 0, layer);
            request.SetF32(16, x);
            request.SetF32(20, y);
            request.SetF32(40, 1.0f);
            request.SetI32(44, sections);
            request.SetI32(48, i);
            status |= Dispatch(request).status;
        }
        return status;
    }
    void Drive(std::int32_t layer, std::int32_t sections, float fromY, float toY, float x = 0.0f)
    {
        for (float y = fromY; y <= toY; y += 10.0f)
            EXPECT_EQ(Point(layer, sections, x, y), 0u);
        Dispatch(Request(ME_CMD_END_LINE, 0, layer));
    }
    MapEngineReply Tagged(std::uint32_t command, std::int32_t layer, const char* farm = "FarmA",
                          const char* field = "North")
    {
        MapEngineRequest request = Request(command, 0, layer);
        for (std::size_t i = 0; i < std::strlen(farm); ++i)
            request.SetU8(16 + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(farm[i]));
        for (std::size_t i = 0; i < std::strlen(field); ++i)
            request.SetU8(80 + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>(field[i]));
        return Dispatch(request);
    }
    MEPathLayer& Layer(std::int32_t id) { return *static_cast<MEPathLayer*>(MEMapEngine::GetEngine()->FindLayer(id)); }
    fs::path Folder() const { return root.Path() / "NAND Flash/apps/NRV/StoredMaps/FarmA/North"; }

    testsupport::TempDir root{"pathlayer"};
};

TEST_F(PathLayerTest, AStoredLayerLoadsWithItsCoverageThumbnailAndExtent)
{
    const std::int32_t stored = Sectional("Coverage", 4);
    Drive(stored, 4, 0.0f, 200.0f);
    Drive(stored, 4, 0.0f, 200.0f, 12.0f);
    ASSERT_EQ(Tagged(ME_CMD_STORE_LAYER, stored).status, 0u);

    const std::string bytes = testsupport::ReadFileBytes(Folder() / "Coverage_Sec4.pth");
    MEMemorySink record;
    ASSERT_TRUE(Layer(stored).GetGrid()->Store(record));
    ASSERT_EQ(bytes.size(), record.Bytes().size() + 48);
    EXPECT_EQ(std::memcmp(bytes.data(), record.Bytes().data(), record.Bytes().size()), 0);
    float thumbnail[12];
    std::memcpy(thumbnail, bytes.data() + record.Bytes().size(), 48);
    const METhumbnail& own = Layer(stored).GetThumbnail();
    EXPECT_EQ(thumbnail[0], own.GetLocation().x);
    EXPECT_EQ(thumbnail[3], own.GetOrigin().y);
    EXPECT_EQ(thumbnail[4], own.GetSurfaceSize());
    EXPECT_EQ(thumbnail[9], own.GetMax().y);

    const std::int32_t loaded = Sectional("Coverage", 4);
    const MapEngineReply reply = Tagged(ME_CMD_LOAD_LAYER, loaded);
    ASSERT_EQ(reply.status, 0u);
    EXPECT_EQ(Layer(loaded).GetGrid()->GetSteps(), Layer(stored).GetGrid()->GetSteps());
    EXPECT_EQ(Layer(loaded).GetExtent().minX, Layer(stored).GetGrid()->GetExtent().minX);
    EXPECT_EQ(Layer(loaded).GetExtent().maxY, Layer(stored).GetGrid()->GetExtent().maxY);
    EXPECT_EQ(Layer(loaded).GetThumbnail().GetLocation().x, own.GetLocation().x);
    EXPECT_EQ(Layer(loaded).GetThumbnail().GetMin().y, own.GetMin().y);
    MEMemorySink again;
    ASSERT_TRUE(Layer(loaded).GetGrid()->Store(again));
    EXPECT_EQ(again.Bytes(), record.Bytes());
}

// Whether the busy indicator showed at each pause of the file work.
std::vector<bool> g_busyAtPause;
void RecordingPause(std::uint32_t) { g_busyAtPause.push_back(VTGALWin32::IsBusyCursorShown()); }

// Loading switches the busy indicator on after the first pause and off
// before the last, found or not; the render loop then hides it.
TEST_F(PathLayerTest, LoadingShowsTheBusyIndicatorWhetherTheFileIsThereOrNot)
{
    const std::int32_t stored = Sectional("Busy", 2);
    Drive(stored, 2, 0.0f, 100.0f);
    ASSERT_EQ(Tagged(ME_CMD_STORE_LAYER, stored).status, 0u);
    VTGALWin32::SetBusyCursorEnabled(true);
    MEPathLayer::SetFileWorkPause(&RecordingPause);
    for (const char* field : {"North", "Nowhere"}) {
        SCOPED_TRACE(field);
        g_busyAtPause.clear();
        const std::int32_t loaded = Sectional("Busy", 2);
        const MapEngineReply reply = Tagged(ME_CMD_LOAD_LAYER, loaded, "FarmA", field);
        EXPECT_EQ(reply.status == 0, std::string(field) == "North");
        EXPECT_EQ(g_busyAtPause, (std::vector<bool>{false, true}));
        VTGALWin32::UpdateBusyCursor();
        EXPECT_FALSE(VTGALWin32::IsBusyCursorShown()) << "no request left open";
    }
    MEPathLayer::SetFileWorkPause(&NoPause);
    VTGALWin32::SetBusyCursorEnabled(false);
}

TEST_F(PathLayerTest, FilesAreFoundByNameAndSectionCount)
{
    const std::int32_t cov = Sectional("Cov", 1);
    EXPECT_EQ(Tagged(ME_CMD_STORED_LAYER_EXISTS, cov).result, 0);
    EXPECT_TRUE(fs::is_directory(Folder())) << "the check makes the folders";
    testsupport::WriteFileBytes(Folder() / "Cov_Sec1.pth.bad-20261218-070000", "x");
    testsupport::WriteFileBytes(Folder() / "Cov_Sec1.pth.tmp", "x");
    EXPECT_EQ(Tagged(ME_CMD_STORED_LAYER_EXISTS, cov).result, 0) << "set-aside and temporary files are not maps";
    testsupport::WriteFileBytes(Folder() / "Cov2_Sec1.pth", "x");
    const MapEngineReply found = Tagged(ME_CMD_STORED_LAYER_EXISTS, cov);
    EXPECT_EQ(found.result, 1);
    EXPECT_EQ(found.status, 0u);

    // The section count is part of the name: after a change from 8 to 6 the
    // 8-section file is not the layer's.
    const std::int32_t eight = Sectional("Wide", 8);
    Drive(eight, 8, 0.0f, 50.0f);
    ASSERT_EQ(Tagged(ME_CMD_STORE_LAYER, eight).status, 0u);
    EXPECT_TRUE(fs::exists(Folder() / "Wide_Sec8.pth"));
    MapEngineRequest change = Request(ME_CMD_CHANGE_SECTIONS, 0, eight);
    change.SetF32(16, 12.0f);
    change.SetI32(20, 6);
    for (int j = 0; j < 6; ++j) {
        change.SetF32(24 + 8 * j, 2.0f * j);
        change.SetF32(28 + 8 * j, 2.0f * (j + 1));
    }
    EXPECT_EQ(Dispatch(change).status, 0u);
    EXPECT_EQ(Layer(eight).GetGrid()->GetSteps(), 0) << "a new count clears the coverage";
    EXPECT_EQ(Tagged(ME_CMD_LOAD_LAYER, eight).status, MEP_EC_FAILED) << "no Wide_Sec6.pth";
    testsupport::WriteFileBytes(Folder() / "Wide_Sec6.pth", "not a coverage record");
    EXPECT_EQ(Tagged(ME_CMD_LOAD_LAYER, eight).status, MEP_EC_FAILED | MEP_EC_INCOMPATIBLE_FILE);
}

TEST_F(PathLayerTest, SeriesCollectOneValuePerSectionAndRefuseBadCounts)
{
    const std::int32_t layer = Sectional("Cov", 4);
    Drive(layer, 4, 0.0f, 20.0f);
    const std::int32_t before = Layer(layer).GetGrid()->GetSteps();
    for (int i = 0; i < 4; ++i) {
        MapEngineRequest request = Request(ME_CMD_ADD_POINT, 0, layer);
        request.SetF32(16, 0.0f);
        request.SetF32(20, 30.0f + i);  // the extent takes in every request
        request.SetF32(40, 1.0f);
        request.SetI32(44, 4);
        request.SetI32(48, i);
        EXPECT_EQ(Dispatch(request).status, 0u);
        if (i < 3)
            EXPECT_EQ(Layer(layer).GetGrid()->GetSteps(), before) << i;
        else
            EXPECT_GT(Layer(layer).GetGrid()->GetSteps(), before);
    }
    EXPECT_EQ(Layer(layer).GetExtent().maxY, 33.0f);

    struct Case {
        const char* what;
        std::uint32_t command;
        std::int32_t count;
        std::int32_t index;
    } cases[] = {
        {"17 sections", ME_CMD_ADD_POINT, 17, 16},
        {"index past the count", ME_CMD_ADD_POINT, 4, 4},
        {"negative index", ME_CMD_ADD_POINT, 4, -1},
        {"17 legend entries", ME_CMD_SET_LEGEND, 17, 0},
        {"legend index past the count", ME_CMD_SET_LEGEND, 2, 2},
    };
    for (const Case& c : cases) {
        MapEngineRequest request = Request(c.command, 0, layer);
        const std::uint32_t at = c.command == ME_CMD_ADD_POINT ? 44 : 20;
        request.SetF32(16, 5.0f);
        request.SetF32(20, 500.0f);
        request.SetI32(at, c.count);
        request.SetI32(at + 4, c.index);
        const std::int32_t steps = Layer(layer).GetGrid()->GetSteps();
        EXPECT_EQ(Dispatch(request).status, MEP_EC_FAILED) << c.what;
        EXPECT_EQ(Layer(layer).GetGrid()->GetSteps(), steps) << c.what;
    }
    EXPECT_EQ(Dispatch(metest::WithFloats(Request(ME_CMD_SET_PATH_WIDTH, 0, layer), {20.0f})).status, MEP_EC_FAILED);
    EXPECT_EQ(Layer(layer).GetGrid()->GetSwathWidth(), 12.0f);
}

TEST_F(PathLayerTest, AFileOfAnotherWidthIsIncompatibleAndSetAsideBeforeTheNextStore)
{
    const std::int32_t wide = Sectional("Cov", 2, 12.0f);
    Drive(wide, 2, 0.0f, 100.0f);
    ASSERT_EQ(Tagged(ME_CMD_STORE_LAYER, wide).status, 0u);
    const std::string original = testsupport::ReadFileBytes(Folder() / "Cov_Sec2.pth");

    const std::int32_t narrow = Sectional("Cov", 2, 10.0f);
    EXPECT_EQ(Tagged(ME_CMD_LOAD_LAYER, narrow).status, MEP_EC_FAILED | MEP_EC_INCOMPATIBLE_FILE);
    EXPECT_EQ(Layer(narrow).GetGrid()->GetSteps(), 0);
    Drive(narrow, 2, 0.0f, 30.0f);
    ASSERT_EQ(Tagged(ME_CMD_STORE_LAYER, narrow).status, 0u);

    int setAside = 0;
    const std::regex name(R"(Cov_Sec2\.pth\.bad-\d{8}-\d{6})");
    for (const auto& entry : fs::directory_iterator(Folder())) {
        if (!std::regex_match(entry.path().filename().string(), name))
            continue;
        ++setAside;
        EXPECT_EQ(testsupport::ReadFileBytes(entry.path()), original);
    }
    EXPECT_EQ(setAside, 1);
    EXPECT_NE(testsupport::ReadFileBytes(Folder() / "Cov_Sec2.pth"), original);
    EXPECT_EQ(Tagged(ME_CMD_LOAD_LAYER, narrow).status, 0u);
}

TEST_F(PathLayerTest, EveryStepOfAnInterruptedStoreLeavesTheOldOrTheNewFile)
{
    const std::int32_t layer = Sectional("Cov", 4);
    Drive(layer, 4, 0.0f, 100.0f);
    ASSERT_EQ(Tagged(ME_CMD_STORE_LAYER, layer).status, 0u);
    const std::string before = testsupport::ReadFileBytes(Folder() / "Cov_Sec4.pth");
    Drive(layer, 4, 0.0f, 100.0f, 12.0f);
    ASSERT_EQ(Tagged(ME_CMD_STORE_LAYER, layer).status, 0u);
    const std::string newer = testsupport::ReadFileBytes(Folder() / "Cov_Sec4.pth");
    ASSERT_NE(newer, before);
    for (FSSafeWriteStep stop : {FSSafeWriteStep::TempCreated, FSSafeWriteStep::TempHalfWritten,
                                 FSSafeWriteStep::TempWritten, FSSafeWriteStep::TempSynced,
                                 FSSafeWriteStep::Replaced}) {
        testsupport::WriteFileBytes(Folder() / "Cov_Sec4.pth", before);
        MEPathLayer::SetWriteHook([stop](FSSafeWriteStep step) { return step == stop; });
        Tagged(ME_CMD_STORE_LAYER, layer);
        MEPathLayer::SetWriteHook({});
        const std::string after = testsupport::ReadFileBytes(Folder() / "Cov_Sec4.pth");
        EXPECT_TRUE(after == before || after == newer) << static_cast<int>(stop);
        const std::int32_t check = Sectional("Cov", 4);
        EXPECT_EQ(Tagged(ME_CMD_LOAD_LAYER, check).status, 0u) << static_cast<int>(stop);
    }
}

TEST_F(PathLayerTest, NamesAndTagsThatCannotNameAFileAreRefused)
{
    struct Case {
        const char* name;
        const char* farm;
        const char* field;
    } cases[] = {
        {"", "FarmA", "North"},      {"a\\b", "FarmA", "North"}, {"a/b", "FarmA", "North"},
        {"a:b", "FarmA", "North"},   {"..x", "FarmA", "North"},  {"Cov*", "FarmA", "North"},
        {"Co?", "FarmA", "North"},   {"Cov", "", "North"},       {"Cov", "..", "North"},
        {"Cov", "FarmA", "a\\..\\b"}, {"Cov", "FarmA", "."},
    };
    for (const Case& c : cases) {
        const std::int32_t layer = Sectional(c.name, 1);
        for (std::uint32_t command : {ME_CMD_STORE_LAYER, ME_CMD_STORED_LAYER_EXISTS, ME_CMD_LOAD_LAYER}) {
            const MapEngineReply reply = Tagged(command, layer, c.farm, c.field);
            EXPECT_EQ(reply.status, MEP_EC_FAILED) << c.name << " " << c.farm << " " << c.field << " " << command;
            if (command == ME_CMD_STORED_LAYER_EXISTS) {
                EXPECT_EQ(reply.result, 0);
            }
        }
    }
    EXPECT_FALSE(fs::exists(root.Path() / "NAND Flash/apps/NRV/StoredMaps")) << "no file or folder was touched";
}

TEST_F(PathLayerTest, ALayerWithoutItsGridFailsEveryCommandButTheCheck)
{
    MapEngineRequest refused = Request(ME_CMD_CREATE_SECTIONAL_PATH_LAYER);
    refused.SetF32(16, 12.0f);
    refused.SetI32(20, 17);
    const MapEngineReply made = Dispatch(refused);
    EXPECT_EQ(made.status, MEP_EC_FAILED);
    for (std::uint32_t command : {ME_CMD_END_LINE, ME_CMD_ADD_POINT, ME_CMD_SET_LEGEND, ME_CMD_STORE_LAYER,
                                  ME_CMD_LOAD_LAYER, ME_CMD_CLEAR_LAYER, ME_CMD_CHANGE_SECTIONS,
                                  ME_CMD_GET_FILL_PERCENTAGE})
        EXPECT_EQ(Dispatch(Request(command, 0, made.result)).status, MEP_EC_FAILED) << command;
    const MapEngineReply check = Tagged(ME_CMD_STORED_LAYER_EXISTS, made.result);
    EXPECT_EQ(check.status, 0u);
    EXPECT_EQ(check.result, 0);
}

TEST_F(PathLayerTest, TheFillPercentageIsTheFullestPool)
{
    const std::int32_t layer = Sectional("Cov", 1, 12.0f, 40);
    Drive(layer, 1, 0.0f, 190.0f);
    const MapEngineReply reply = Dispatch(Request(ME_CMD_GET_FILL_PERCENTAGE, 0, layer));
    const MESectionCellGrid& grid = *Layer(layer).GetGrid();
    EXPECT_EQ(reply.result, std::max({grid.GetSteps() * 100 / 40, grid.GetCellsUsed() * 100 / grid.GetCellCapacity(),
                                      grid.GetIntervalsUsed() * 100 / grid.GetIntervalCapacity()}));
    EXPECT_GE(reply.result, 40);
}

}  // namespace
