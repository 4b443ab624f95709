/*
 * Runs the port task on a thread of its own, with a driver in the system manager's role on a
 * second thread, and checks what the task puts on two queues and in the settings file. A test
 * writes any settings first, calls StartTask, then reads Reports before Requests: the reports end
 * each application of the uses, so once both are in, the serial requests are already queued.
 * StopTask makes the task write its uses back, and TearDown ends the task before the driver.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <chrono>
#include <filesystem>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "AppsPortControlUI/AppsPortControlTask.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

// Sets the sync flags of components that no thread runs here, so a wait on one of these bits finds
// it already set. This happens once for the whole program, and no test clears the flags again.
class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        OSWrapperInit();
        DebugHistoryInit();
        GetSyncComponent();
        for (CompMask_T c : {COMP_GPS_DECODE_MAIN, COMP_DISPLAY_SERVICES, COMP_PRINTER, COMP_IMPLEMENT_INTERFACES_MAIN})
            SyncComponent::SetSyncFlag(CompMaskLow(c), CompMaskHigh(c), SYNC_FLAG_INITIALIZED);
        SyncComponent::SetSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES),
                                   SYNC_FLAG_RUNNING);
    }
};
// googletest takes ownership of the object and calls its SetUp before the first test. The constant
// exists so that the registration runs during static initialization, before the tests are started.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

using testsupport::WaitFor;

// The queues the task talks to, created once under their names (queue ids are
// never reused, so every test finds the same ones).
std::uint32_t NamedQueue(const char* name)
{
    std::uint32_t q = MsgQFindByName(name);
    // The fixture asks for the same five names before every test, so from the second test on the
    // queue already exists and may still hold messages of the test before.
    if (q == 0) {
        q = MsgQCreate(50, 316);
        MsgQSetName(q, name);
    }
    return q;
}

// One message to the serial control in a form that can be compared. The client is the queue id of
// the port's user, 0 for none. The port counts from 1, while the index given to Choose counts from
// 0: Choose(1, ...) leads to requests for port 2.
struct PortRequest {
    std::uint32_t type;
    std::uint32_t client;
    std::uint32_t port;
    bool operator==(const PortRequest&) const = default;
};
std::ostream& operator<<(std::ostream& os, const PortRequest& r)
{
    return os << (r.type == MT_RS232_REQUEST_PORT ? "request" : "release") << "(" << r.client << ", " << r.port << ")";
}

class AppsPortControlTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test has its own directory, and this comes before any settings file or task is
        // made, so no test reads the uses another one stored.
        FSSetDataRoot(m_root.Str());
        m_serial = NamedQueue("AcRS232ControlQ");
        m_ui = NamedQueue("UIKX3Task");
        m_gps = NamedQueue("AcGpsDecodeQ");
        m_implement = NamedQueue("FdImplementInterfacesQ");
        m_printer = NamedQueue("AcPrinterQ");
        // Only these two queues are read by the tests, and messages left by the previous test
        // would be taken for results of this one. The other three serve just as ids to compare
        // with.
        Drain(m_serial);
        Drain(m_ui);
        m_driverThread = std::thread([this] {
            // The rounding mode belongs to the thread that sets it, so it is set inside the new
            // thread and the test's own thread keeps its mode.
            std::fesetround(FE_TOWARDZERO);
            m_driver.Run();
        });
        ASSERT_TRUE(WaitFor([this] { return m_driver.GetState() >= IPC_TASK_INITIALIZED; }));
    }
    void TearDown() override
    {
        // A test that failed before StartTask made the thread has nothing to quit or join.
        if (m_taskThread.joinable()) {
            m_driver.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
            m_taskThread.join();
        }
        // The driver must still be running to handle the task's unregistering, so it is ended once
        // its consumer list is empty. The task object goes last, when no thread uses it any more.
        WaitFor([this] { return m_driver.GetSimpleDataConsumerListSize() == 0; });
        m_driver.End();
        m_driverThread.join();
        m_task.reset();
    }
    void StartTask()
    {
        m_task = std::make_unique<AppsPortControlTask>();
        m_taskThread = std::thread([this] {
            std::fesetround(FE_TOWARDZERO);
            m_task->Run();
        });
        ASSERT_TRUE(WaitFor([this] { return m_task->GetState() == IPC_TASK_INITIALIZED; }));
        // The start command is held back until the driver counts three registrations; sent
        // earlier, it could go out before the task is on the list.
        ASSERT_TRUE(WaitFor([this] { return m_driver.GetSimpleDataConsumerListSize() == 3; }));
        m_driver.SendSimpleMessage(MT_TASK_START_COMMAND);
        ASSERT_TRUE(WaitFor([this] { return m_task->GetState() == IPC_TASK_RUNNING; }));
    }
    void StopTask()
    {
        m_driver.SendSimpleMessage(MT_TASK_STOP_COMMAND);
        ASSERT_TRUE(WaitFor([this] { return m_task->GetState() == IPC_TASK_STOPPED; }));
    }
    // The reports of both ports that end every application of the uses.
    std::pair<std::uint32_t, std::uint32_t> Reports()
    {
        std::uint32_t uses[2] = {99, 99};
        for (int i = 0; i < 2; ++i) {
            std::uint8_t buf[64];
            const int n = MsgQReceive(m_ui, buf, sizeof buf, 10000);
            EXPECT_EQ(n, 28);
            // A failed receive gives a negative count, which would turn into a huge length as a
            // size_t, so the message is then built empty.
            IPCMessage m(buf, n < 0 ? 0 : std::size_t(n));
            EXPECT_EQ(m.Type(), MT_APPS_PORT_USE_REPORT);
            EXPECT_EQ(m.Word(20), std::uint32_t(i));
            uses[i] = m.Word(24);
        }
        return {uses[0], uses[1]};
    }
    std::vector<PortRequest> Requests()
    {
        std::vector<PortRequest> out;
        std::uint8_t buf[64];
        int n;
        // A timeout of 0 takes what is queued and returns at once. The list is complete only when
        // Reports has been read first, and it holds just what was sent since the last call.
        while ((n = MsgQReceive(m_serial, buf, sizeof buf, 0)) > 0) {
            IPCMessage m(buf, std::size_t(n));
            EXPECT_EQ(n, 28);
            out.push_back({m.Type(), m.Word(20), m.Word(24)});
        }
        return out;
    }
    void Choose(std::uint8_t portIndex, std::uint32_t use)
    {
        std::uint8_t m[28] = {};
        const IPCMessageHeader h{MT_APPS_PORT_SET_USE, 28, 0, 0, 0};
        std::memcpy(m, &h, sizeof h);
        m[20] = portIndex;
        std::memcpy(m + 24, &use, 4);
        ASSERT_EQ(MsgQSend(m_task->GetQueueId(), m, sizeof m, MSGQ_WAIT_FOREVER), 0);
    }
    // The documentation settings, where the documentation task keeps its
    // keys too; medium 0 is where this task kept them before.
    void WriteFile(std::uint32_t one, std::uint32_t two, std::int32_t medium = FS_MEDIUM_SYS_FLASH)
    {
        ScopedSettingsFile f(SDCreateSharedData(medium, FS_PATH_PERSISTENT, "KX3Applications",
                                                "Documentation.sdm", 0));
        ASSERT_TRUE(f);
        SDSetValue(f.Get(), "PortControl", "PortOne", SD_TYPE_UNSIGNED, &one, 4);
        SDSetValue(f.Get(), "PortControl", "PortTwo", SD_TYPE_UNSIGNED, &two, 4);
    }
    std::uint32_t FileValue(const char* key)
    {
        ScopedSettingsFile f(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "KX3Applications",
                                              "Documentation.sdm", 0, 0));
        // 99 lies outside the uses 0 to 3, so a file that cannot be opened is not mistaken for a
        // stored PORT_USE_NONE.
        std::uint32_t v = 99;
        if (f)
            SDGetValue(f.Get(), "PortControl", key, SD_TYPE_UNSIGNED, &v, 4);
        return v;
    }
    static void Drain(std::uint32_t q)
    {
        std::uint8_t buf[512];
        while (MsgQReceive(q, buf, sizeof buf, 0) > 0) {
        }
    }

    // Declared first and so destroyed last: the directory outlives the driver and the task that
    // work in it.
    testsupport::TempDir m_root;
    std::uint32_t m_serial = 0, m_ui = 0, m_gps = 0, m_implement = 0, m_printer = 0;
    testsupport::SystemManagerStandIn m_driver;
    std::thread m_driverThread;
    std::unique_ptr<AppsPortControlTask> m_task;
    std::thread m_taskThread;
};

}  // namespace

TEST_F(AppsPortControlTaskTest, WithoutSettingsBothPortsGoToTheImplementInterfaces)
{
    StartTask();
    EXPECT_EQ(Reports(), std::make_pair(PORT_USE_IMPLEMENT, PORT_USE_IMPLEMENT));
    EXPECT_EQ(Requests(), (std::vector<PortRequest>{{MT_RS232_REQUEST_PORT, m_implement, 1},
                                                    {MT_RS232_REQUEST_PORT, m_implement, 2}}));
    // Stopping writes the uses back, creating the file.
    StopTask();
    EXPECT_EQ(FileValue("PortOne"), PORT_USE_IMPLEMENT);
    EXPECT_EQ(FileValue("PortTwo"), PORT_USE_IMPLEMENT);
}

TEST_F(AppsPortControlTaskTest, TheFileChoosesAndABadValueKeepsTheDefault)
{
    // Uses must be below PORT_USE_COUNT, which is 4, so 7 is refused and port two falls back to
    // the default. Port one's value from the same file still counts, as each port is judged
    // separately.
    WriteFile(PORT_USE_GPS, 7);
    StartTask();
    EXPECT_EQ(Reports(), std::make_pair(PORT_USE_GPS, PORT_USE_IMPLEMENT));
    EXPECT_EQ(Requests(), (std::vector<PortRequest>{{MT_RS232_REQUEST_PORT, m_gps, 1},
                                                    {MT_RS232_REQUEST_PORT, m_implement, 2}}));
}

TEST_F(AppsPortControlTaskTest, ChoicesFromThePageMoveThePortsAndAreWrittenBackOnStop)
{
    WriteFile(PORT_USE_GPS, PORT_USE_IMPLEMENT);
    StartTask();
    // Takes away the messages of the start, so the checks below see only what each choice causes.
    Reports();
    Requests();

    Choose(1, PORT_USE_PRINTER);
    EXPECT_EQ(Reports(), std::make_pair(PORT_USE_GPS, PORT_USE_PRINTER));
    EXPECT_EQ(Requests(), (std::vector<PortRequest>{{MT_RS232_RELEASE_PORT, m_implement, 2},
                                                    {MT_RS232_REQUEST_PORT, m_printer, 2}}));

    // The use a port already has: no request, both ports reported all the same.
    Choose(0, PORT_USE_GPS);
    EXPECT_EQ(Reports(), std::make_pair(PORT_USE_GPS, PORT_USE_PRINTER));
    EXPECT_TRUE(Requests().empty());

    // A use above 3 and a third port are ignored.
    Choose(0, 4);
    Choose(2, PORT_USE_NONE);
    // "None" requests the port for no queue, which leaves it unowned.
    Choose(0, PORT_USE_NONE);
    EXPECT_EQ(Reports(), std::make_pair(PORT_USE_NONE, PORT_USE_PRINTER));
    EXPECT_EQ(Requests(), (std::vector<PortRequest>{{MT_RS232_RELEASE_PORT, m_gps, 1},
                                                    {MT_RS232_REQUEST_PORT, 0u, 1}}));

    StopTask();
    EXPECT_EQ(FileValue("PortOne"), PORT_USE_NONE);
    EXPECT_EQ(FileValue("PortTwo"), PORT_USE_PRINTER);
}

// A copy of the file where this task kept it before is taken in once: its
// keys join those of the documentation task in the one file (whose own keys
// win), and the copy is set aside under a ".bad-" name where no one reads it.
TEST_F(AppsPortControlTaskTest, AnEarlierCopyOfTheSettingsIsTakenInOnce)
{
    // The earlier copy says GPS and printer, the current file has only port two, as none. The
    // merged result is GPS from the copy and none from the current file.
    WriteFile(PORT_USE_GPS, PORT_USE_PRINTER, FS_MEDIUM_APPS_FLASH);
    {
        ScopedSettingsFile f(SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "KX3Applications",
                                                "Documentation.sdm", 0));
        ASSERT_TRUE(f);
        const std::uint32_t load = 4, none = PORT_USE_NONE;
        SDSetValue(f.Get(), "Harvest", "ActiveLoad", SD_TYPE_UNSIGNED, &load, 4);
        SDSetValue(f.Get(), "PortControl", "PortTwo", SD_TYPE_UNSIGNED, &none, 4);
    }
    StartTask();
    EXPECT_EQ(Reports(), std::make_pair(PORT_USE_GPS, PORT_USE_NONE));

    // The file is read while the task still runs, so the merged keys must have been stored at the
    // start and not by the write-back on stop.
    ScopedSettingsFile f(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "KX3Applications",
                                          "Documentation.sdm", 0, 0));
    ASSERT_TRUE(f);
    std::uint32_t load = 0;
    EXPECT_EQ(SDGetValue(f.Get(), "Harvest", "ActiveLoad", SD_TYPE_UNSIGNED, &load, 4), 4u);
    EXPECT_EQ(load, 4u);
    EXPECT_EQ(FileValue("PortOne"), PORT_USE_GPS);
    EXPECT_EQ(FileValue("PortTwo"), PORT_USE_NONE);

    const std::filesystem::path earlier = m_root.Path() / "NAND Flash/apps/NRV/KX3Applications";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(earlier))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    // Searching backwards from position 0 can match only at the start of the name, which makes
    // this a prefix test.
    EXPECT_EQ(names[0].rfind("Documentation.sdm.bad-", 0), 0u) << names[0];
}
