#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialLibrary/LayerMoniker.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryTask.hpp"
#include "SpatialTestSupport.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

using testsupport::WaitFor;

class SpatialLibraryTaskTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        DebugHistoryInit();
        GetSyncComponent();
    }
    void SetUp() override
    {
        char root[kFSMaxPath] = {};
        FSGetMediaRootPath(FS_MEDIUM_APPS_FLASH, root, sizeof root, false);
        m_folder = std::string(root) + "\\Background\\";
        std::filesystem::create_directories(FSHostPath(m_folder));
        ASSERT_EQ(SpatialLibraryManager::GetInstance()->CreateLineShapeLayer(&spatialtest::Mm(), m_layer), 0u);
        SpatialShape* shape = nullptr;
        SpatialPart* part = nullptr;
        IPoint* point = nullptr;
        m_layer->AddShape(shape);
        shape->AddPart(part);
        part->AddPoint(point);
        point->SetXY(1.0, 2.0);

        m_managerThread = std::make_unique<testsupport::TaskThread>(m_manager);
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetState() >= IPC_TASK_INITIALIZED; }));
        m_task = std::make_unique<SpatialLibraryTask>();
        m_taskThread = std::make_unique<testsupport::TaskThread>(*m_task);
        ASSERT_TRUE(WaitFor([this] { return m_task->GetState() == IPC_TASK_INITIALIZED; }));
    }
    void TearDown() override
    {
        SpatialLayerSetWriteHook({});
        if (m_taskThread) {
            m_manager.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
            m_taskThread->Join();
        }
        m_manager.End();
        m_managerThread->Join();
        SpatialLibraryManager::GetInstance()->DeleteLayer(m_layer);
    }
    void Command(std::uint32_t command, std::int32_t state)
    {
        m_manager.SendSimpleMessage(command);
        ASSERT_TRUE(WaitFor([&] { return m_task->GetState() == state; }));
    }

    std::string m_folder;
    SpatialShapeLayer* m_layer = nullptr;
    testsupport::SystemManagerStandIn m_manager;
    std::unique_ptr<testsupport::TaskThread> m_managerThread;
    std::unique_ptr<SpatialLibraryTask> m_task;
    std::unique_ptr<testsupport::TaskThread> m_taskThread;
};

TEST_F(SpatialLibraryTaskTest, TheLayerIsUnavailableUntilTheTaskHasSavedIt)
{
    Command(MT_TASK_START_COMMAND, IPC_TASK_RUNNING);
    // The hook runs inside the save, on the task's thread.
    std::atomic<int> seenUnavailable{-1};
    SpatialLayerSetWriteHook([this, &seenUnavailable](FSSafeWriteStep step) {
        if (step == FSSafeWriteStep::TempCreated)
            seenUnavailable = m_layer->GetLayerAvailable() ? 0 : 1;
        return false;
    });
    LayerMoniker moniker(m_folder, "Track", 1);
    ASSERT_EQ(SaveLayerInBackground(m_layer, &moniker, 0), 0u);
    // A second request for a layer being saved is refused.
    EXPECT_EQ(SaveLayerInBackground(m_layer, &moniker, 0), std::uint32_t(SC_FAIL));
    ASSERT_TRUE(WaitFor([this] { return m_layer->GetLayerAvailable(); }));
    EXPECT_EQ(seenUnavailable, 1);
    EXPECT_EQ(moniker.GetModified(), 1);
    EXPECT_EQ(m_layer->GetLastSaveStatus(), 0u);
    SpatialShapeLayer* loaded = nullptr;
    ASSERT_EQ(SpatialLibraryManager::GetInstance()->CreateLineShapeLayer(&spatialtest::Mm(), loaded), 0u);
    EXPECT_EQ(loaded->LoadLayer(LayerMoniker(m_folder, "Track", 1)), 0u);
    EXPECT_EQ(loaded->GetShapeCount(), 1u);
    SpatialLibraryManager::GetInstance()->DeleteLayer(loaded);
}

TEST_F(SpatialLibraryTaskTest, AFailedSaveIsLoggedAndTheLayerComesBack)
{
    Command(MT_TASK_START_COMMAND, IPC_TASK_RUNNING);
    testsupport::OutputCapture output;
    LayerMoniker moniker(m_folder + "Missing\\", "Track", 1);
    ASSERT_EQ(SaveLayerInBackground(m_layer, &moniker, 0), 0u);
    ASSERT_TRUE(WaitFor([this] { return m_layer->GetLayerAvailable(); }));
    EXPECT_TRUE(output.Contains("ERROR - SaveSpatialLayer() -> Failed to save away layer!!\n"));
    // The owner learns it: the points it asked to save were not.
    EXPECT_NE(m_layer->GetLastSaveStatus(), 0u);
    // A later save that succeeds says so again.
    LayerMoniker good(m_folder, "Track", 1);
    ASSERT_EQ(SaveLayerInBackground(m_layer, &good, 0), 0u);
    ASSERT_TRUE(WaitFor([this] { return m_layer->GetLayerAvailable(); }));
    EXPECT_EQ(m_layer->GetLastSaveStatus(), 0u);
}

TEST_F(SpatialLibraryTaskTest, RequestsAreServedWhileStoppedAndTheTaskQuits)
{
    Command(MT_TASK_START_COMMAND, IPC_TASK_RUNNING);
    Command(MT_TASK_STOP_COMMAND, IPC_TASK_STOPPED);
    LayerMoniker moniker(m_folder, "Stopped", 1);
    ASSERT_EQ(SaveLayerInBackground(m_layer, &moniker, 0), 0u);
    ASSERT_TRUE(WaitFor([this] { return m_layer->GetLayerAvailable(); }));
    EXPECT_TRUE(FSPathExists((m_folder + "Stopped.fdShape").c_str()));
    Command(MT_TASK_START_COMMAND, IPC_TASK_RUNNING);
    m_manager.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
    m_taskThread->Join();
    m_taskThread.reset();
    // With the task gone the request cannot be posted and the layer stays usable.
    EXPECT_EQ(SaveLayerInBackground(m_layer, &moniker, 0), std::uint32_t(SC_FAIL));
    EXPECT_TRUE(m_layer->GetLayerAvailable());
}

}  // namespace
