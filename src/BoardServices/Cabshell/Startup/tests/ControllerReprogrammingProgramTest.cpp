// A controller reprogrammed by the running program, on the stepped clock: the
// card holds a prepped file for it and a target file; the controller is the
// pf_controller tool, a process of its own on bus 1 behind the UDP bridge,
// which a relay in this process joins to the program's in-process bus.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "CANController/UdpCanBackend.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "IPC/IPCMessage.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "Reprogramming/ReprogrammingPFDevices.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/LoopbackPorts.hpp"
#include "TestSupport/ReferenceCrc.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

#include "BackgroundProgram.hpp"
#include "InProcessProgram.hpp"
#include "UpdateCardText.hpp"
#include "UpdateMessageRecorder.hpp"
#include "Startup/CabshellPlatform.hpp"

namespace {

namespace fs = std::filesystem;

// Stands for the user interface: the reprogramming task's messages and the
// sessions' progress.
class Ui : public UpdateMessageRecorder {
public:
    Ui()
        : UpdateMessageRecorder("RpgCtlProgramUiQ",
                                {MT_RPG_SESSION_STATE, MT_RPG_PROGRESS, MT_RPG_LIST_ENTRY, MT_RPG_LIST_DEVICE,
                                 MT_RPG_DEVICE_STATUS, MT_RPG_ERROR, MT_RPG_AVAILABLE_VERSION},
                                true)
    {
    }
};

// Joins bus 1 of the in-process network to the tool's UDP ports.
class Relay {
public:
    explicit Relay(const std::vector<std::uint16_t>& tool)
        : m_udp({0, tool[0]}, {0, tool[1]}), m_peer(1)
    {
        m_open = m_udp.Open([this](std::uint8_t bus, const CanWireFrame& frame) {
                     if (bus == 1)
                         m_peer.Send(frame);
                 }) == 0;
        m_peer.SetResponder([this](VirtualCanPeer&, const CanWireFrame& heard) { m_udp.Send(1, heard); });
    }
    ~Relay()
    {
        m_peer.SetResponder(nullptr);
        m_udp.Close();
    }
    bool Open() const { return m_open; }
    std::uint16_t Port(std::uint8_t bus) const { return m_udp.LocalPort(bus); }

private:
    UdpCanBackend m_udp;
    VirtualCanPeer m_peer;
    bool m_open = false;
};

// The controller found, offered and programmed by the running program; how
// the operator starts it is the caller's.
void FindOfferAndProgram(const std::function<void(InProcessProgram&, Ui&)>& start)
{
    testsupport::TempDir root("ctlreprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    // The image: 5 KiB of random bytes as Intel HEX from objcopy.
    std::string binary(5 * 1024, '\0');
    std::mt19937 random(14);
    for (char& c : binary)
        c = static_cast<char>(random() & 0xFF);
    testsupport::WriteFileBytes(root.Path() / "source.bin", binary);
    const std::string objcopy = "objcopy -I binary -O ihex " + (root.Path() / "source.bin").string() + " " +
                                (root.Path() / "image.hex").string();
    ASSERT_EQ(std::system(objcopy.c_str()), 0);
    const std::string image = testsupport::ReadFileBytes(root.Path() / "image.hex");
    WriteControllerUpdateCard(root.Path() / "Hard Disk", image);

    const std::vector<std::uint16_t> tool = testsupport::FreeLoopbackPorts(2);
    ASSERT_EQ(tool.size(), 2u);
    Relay relay(tool);
    ASSERT_TRUE(relay.Open());
    const fs::path stored = root.Path() / "stored.hex";
    BackgroundProgram controller(
        root.Path() / "pf_controller.log",
        {PF_CONTROLLER_PROGRAM, "--udp", std::to_string(tool[0]), std::to_string(relay.Port(0)),
         std::to_string(tool[1]), std::to_string(relay.Port(1)), "--address", "0x1C", "--name", "A00A8200012C3A5",
         "--app-version", "02.00", "--boot-version", "01.50", "--part", "00042", "--kind", "8", "--store",
         stored.string()});
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return controller.Log().find("pf controller: started") != std::string::npos; },
        std::chrono::seconds(10)))
        << controller.Log();

    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_EQ(MfgInfoInit(), 0u);
    program.Platform().cardPresent = true;
    Ui ui;
    testsupport::TaskThread uiThread(ui);
    SysMgrSpawn();
    ASSERT_TRUE(program.DriveUntil([&] { return ui.HeardState(RPG_STATE_UPDATE_AVAILABLE, 0); }, 120000))
        << program.Output() << testsupport::HistoryText(RpgHistory()) << controller.Log();
    const std::string history = testsupport::HistoryText(RpgHistory());
    EXPECT_NE(history.find("Found a valid manifest file on external media"), std::string::npos) << history;
    EXPECT_NE(controller.Log().find("answered query"), std::string::npos) << controller.Log();
    // The list's rows follow the state, each in its own message.
    const std::vector<std::string> expected = {"device 2 Combine controller", "entry 1 Talvor Combine", "entry 2 ",
                                               "entry 3 02.00", "entry 5 02.10"};
    std::vector<std::string> rows;
    program.DriveUntil(
        [&] {
            rows.clear();
            for (const Ui::Heard& h : ui.All()) {
                if (h.type == MT_RPG_LIST_DEVICE)
                    rows.push_back("device " + std::to_string(h.bytes[20]) + " " +
                                   reinterpret_cast<const char*>(&h.bytes[21]));
                if (h.type == MT_RPG_LIST_ENTRY && h.Word(20) == 2)
                    rows.push_back("entry " + std::to_string(h.Word(24)) + " " +
                                   reinterpret_cast<const char*>(&h.bytes[28]));
            }
            return rows.size() >= expected.size();
        },
        20000);
    EXPECT_EQ(rows, expected);

    ASSERT_NO_FATAL_FAILURE(start(program, ui));
    // Session state 6: the update completed, for the one device.
    ASSERT_TRUE(program.DriveUntil([&] { return ui.HeardState(6, 2); }, 120000))
        << program.Output() << testsupport::HistoryText(RpgHistory()) << controller.Log();
    EXPECT_EQ(testsupport::ReadFileBytes(stored), image);
    std::vector<std::uint32_t> progress;
    for (const Ui::Heard& h : ui.All())
        if (h.type == MT_RPG_PROGRESS)
            progress.push_back(h.Word(20));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100u);
    for (const Ui::Heard& h : ui.All())
        EXPECT_NE(h.type, MT_RPG_ERROR) << h.Word(22);

    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
    EXPECT_EQ(controller.Stop(), 0) << controller.Log();
    const IPCMessageHeader quit{MT_TASK_QUIT_COMMAND, 20, 0, 0, 0};
    MsgQSend(ui.GetQueueId(), &quit, sizeof quit, MSGQ_WAIT_FOREVER);
    uiThread.Join();
    MfgInfoExit();
}

// The selection published as the user interface publishes it: the row id
// at 20 and the version text from 21, 52 bytes in all.
void PostVersionSelection(std::uint8_t row, const std::string& version)
{
    std::uint8_t bytes[52] = {};
    const IPCMessageHeader header{MT_RPG_VERSION_SELECTED, sizeof bytes, 0, 0, 0};
    std::memcpy(bytes, &header, sizeof header);
    bytes[20] = row;
    std::memcpy(bytes + 21, version.data(), std::min<std::size_t>(version.size(), 30));
    ASSERT_EQ(MsgQSend(MsgQFindByName(ReprogrammingTask::kQueueName), bytes, sizeof bytes, MSGQ_WAIT_FOREVER), 0);
}

}  // namespace

// The operator's start on the update notice.
TEST(ControllerReprogrammingProgram, AControllerOnTheBusIsFoundOfferedAndProgrammed)
{
    FindOfferAndProgram([](InProcessProgram&, Ui&) { UpdateCardPost(MT_RPG_USER_ACK, RPG_ACK_START); });
}

// The operator picks the controller's row, is offered the card's version
// and accepts it: the selection itself starts the controller's session.
TEST(ControllerReprogrammingProgram, TheVersionChosenForTheControllersRowIsProgrammed)
{
    FindOfferAndProgram([](InProcessProgram& program, Ui& ui) {
        UpdateCardPost(MT_RPG_ROW_SELECTED, 2);
        std::vector<std::string> offered;
        ASSERT_TRUE(program.DriveUntil(
            [&] {
                offered.clear();
                for (const Ui::Heard& h : ui.All())
                    if (h.type == MT_RPG_AVAILABLE_VERSION)
                        offered.push_back(reinterpret_cast<const char*>(&h.bytes[20]));
                return !offered.empty();
            },
            20000));
        EXPECT_EQ(offered, std::vector<std::string>{"02.10"});
        EXPECT_FALSE(ui.HeardState(RPG_STATE_CONTROLLER_PROGRAMMING, 0)) << "nothing starts on the row alone";
        PostVersionSelection(2, "02.10");
    });
}
