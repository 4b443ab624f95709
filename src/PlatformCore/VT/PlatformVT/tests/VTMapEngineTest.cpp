#include <gtest/gtest.h>

#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "MappingEngine/MEMap.hpp"
#include "MappingEngine/MEMapEngine.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PlatformVT/VT.hpp"
#include "TestSupport/DisplayUnit.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

bool TaskRuns(const char* name)
{
    testsupport::OutputCapture output;
    TaskDBShow();
    return output.Contains(std::string(" ") + name + " ");
}

// The terminal brings the map engine up with its resources and takes it
// down in its destroy step; in between its pictures draw the engine's maps.
TEST(VTMapEngineTest, TheTerminalOwnsTheEngineAndDrawsItsMaps)
{
    testsupport::OutputCapture quiet;
    testsupport::DisplayUnit unit(false);
    testsupport::TempDir root("vtmapengine");
    FSSetDataRoot(root.Str());
    GetSyncComponent();
    VT vt;
    vt.Initialize();
    MEMapEngine* engine = MEMapEngine::GetEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(TaskRuns("MapMsgHnd"));
    EXPECT_TRUE(TaskRuns("MapDelete"));

    MapEngineRequest create;
    create.command = ME_CMD_CREATE_MAP;
    MapEngineReply reply;
    engine->DispatchRequest(create, reply);
    ASSERT_EQ(reply.status, 0u);
    VTGALWin32 picture;
    ASSERT_TRUE(picture.Create(16, 12));
    picture.FillRect(3, 0, 0, 16, 12);
    vt.RenderMap(static_cast<std::uint16_t>(reply.result), picture);
    EXPECT_EQ(picture.GetPixel(0, 0), MEMap::kBackgroundColour);

    vt.Destroy();
    EXPECT_EQ(MEMapEngine::GetEngine(), nullptr);
    EXPECT_FALSE(TaskRuns("MapMsgHnd"));
    EXPECT_FALSE(TaskRuns("MapDelete"));
    picture.FillRect(3, 0, 0, 16, 12);
    vt.RenderMap(static_cast<std::uint16_t>(reply.result), picture);
    EXPECT_EQ(picture.GetPixel(0, 0), 3);
}

}  // namespace
