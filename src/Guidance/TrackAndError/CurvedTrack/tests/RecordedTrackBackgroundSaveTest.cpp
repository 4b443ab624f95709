// A field's curved track saved in the background by the real spatial
// library task on its own thread, while the guidance thread goes on
// appending and reading: what a fresh storage finds afterwards is every
// point, in order, bit for bit.
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "CurvedTrack/CurvedTrackSpatialInterface.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "IPC/SyncComponent.hpp"
#include "SpatialLibrary/SpatialLibraryTask.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

using testsupport::WaitFor;

class RecordedTrackBackgroundSaveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GetSyncComponent(); }
    void SetUp() override
    {
        m_managerThread = std::make_unique<testsupport::TaskThread>(m_manager);
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetState() >= IPC_TASK_INITIALIZED; }));
        m_task = std::make_unique<SpatialLibraryTask>();
        m_taskThread = std::make_unique<testsupport::TaskThread>(*m_task);
        // Waits for exactly the initialized state, where the wait for the manager also accepts any
        // later one.
        ASSERT_TRUE(WaitFor([this] { return m_task->GetState() == IPC_TASK_INITIALIZED; }));
        CTSpatialInterfaceLog().ResetAndStart();
    }
    void TearDown() override
    {
        // TearDown also runs when an assertion in SetUp failed. If the manager never came up,
        // there is no library task thread to stop.
        if (m_taskThread) {
            // The quit command has to go out before Join, which waits for the thread to finish.
            // The manager sends it, so the manager ends last.
            m_manager.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
            m_taskThread->Join();
        }
        m_manager.End();
        m_managerThread->Join();
        FSSetDataRoot(m_previousRoot);
    }

    std::string m_previousRoot = FSGetDataRoot();
    testsupport::CatalogRoot m_catalog{true};
    const BDC_ERID field = m_catalog.Field();
    testsupport::SystemManagerStandIn m_manager;
    std::unique_ptr<testsupport::TaskThread> m_managerThread;
    std::unique_ptr<SpatialLibraryTask> m_task;
    std::unique_ptr<testsupport::TaskThread> m_taskThread;
};

// Sevenths have no exact binary form, so a coordinate that lost precision on its way through the
// files would show in the bit comparison.
double X(std::uint32_t i) { return 1000.0 / 7.0 * double(i); }
double Y(std::uint32_t i) { return 500.0 * std::sin(double(i) / 40.0); }
float Roll(std::uint32_t i) { return float(std::cos(double(i) / 90.0)); }

TEST_F(RecordedTrackBackgroundSaveTest, EveryPointReachesTheFilesWhileTheTaskSaves)
{
    constexpr std::uint32_t kPoints = 1000;
    {
        CurvedTrackSpatialInterface storage;
        ASSERT_TRUE(storage.Initialize(field, 45.0, -93.0));
        // No pause between points: the append and the read that follows it may fall before, during
        // or after a save on the task's thread, and must succeed in all three cases.
        for (std::uint32_t i = 0; i < kPoints; ++i) {
            ASSERT_TRUE(storage.AppendPoint(X(i), Y(i), Roll(i))) << i;
            double x = 0.0, y = 0.0;
            float roll = 0.0f;
            ASSERT_TRUE(storage.GetPoint(i, x, y, roll)) << i;
            ASSERT_EQ(x, X(i));
        }
        // The 1000th point asked for the last save; giving the track back
        // waits for it.
        storage.Release();
    }
    CurvedTrackSpatialInterface reloaded;
    ASSERT_TRUE(reloaded.Initialize(field, 45.0, -93.0));
    ASSERT_EQ(reloaded.GetPointCount(), kPoints) << testsupport::HistoryText(CTSpatialInterfaceLog());
    for (std::uint32_t i = 0; i < kPoints; ++i) {
        double x = 0.0, y = 0.0;
        float roll = 0.0f;
        ASSERT_TRUE(reloaded.GetPoint(i, x, y, roll)) << i;
        // Comparing bits is stricter than comparing values, since 0.0 and -0.0 are equal as
        // doubles but differ here.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(X(i))) << i;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(y), std::bit_cast<std::uint64_t>(Y(i))) << i;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(roll), std::bit_cast<std::uint32_t>(Roll(i))) << i;
    }
    reloaded.Release();
}

}  // namespace
