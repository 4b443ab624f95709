// Peers on the program's buses and ports: receivers, implements, working sets, the file server and the task controller.
#include "CabshellProgramFixture.hpp"

using namespace programtest;

namespace {

// Dumps every history into dump, once the program has stopped writing the
// lines asked for: a dump taken while a history is written loses its lines.
bool DumpTheHistories(const testsupport::TempDir& dir, const std::filesystem::path& debugFiles, std::string& dump)
{
    return testsupport::WaitFor(
        [&] {
            if (RunShellbridge(dir, "HistoryDumpAllToFile").status != 0)
                return false;
            dump = AllDebugFiles(debugFiles);
            return dump.find("Implement Interfaces *") != std::string::npos;
        },
        30s, kDumpPause);
}

// A GPS receiver (function 23) on the far end of the program's implement bus,
// with this process's own CAN stack behind the UDP bridge.
class GpsReceiverPeer {
public:
    static constexpr std::uint8_t kAddress = 28;

    GpsReceiverPeer(const std::vector<std::uint16_t>& local, const std::vector<std::uint16_t>& program)
    {
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        CANControllerConfig config;
        config.backend = CanBackendKind::UdpBridge;
        config.udp[0] = {local[0], program[0]};
        config.udp[1] = {local[1], program[1]};
        m_started = TimerServiceInit() == 0 && CANControllerStart(config) == 0 && ISOInitStack() == 0;
        if (!m_started)
            return;
        ISO_NAME name;
        ISOBuildNAME(1, 2, 0, 0, 23, 0, 0, 33, 4711, &name);
        m_node = ISOAddInternalNode(kAddress, &name, 1, nullptr, 0);
    }
    ~GpsReceiverPeer()
    {
        ISOShutdownStack();
        CANControllerStop();
        TimerServiceExit();
    }

    bool Claimed() const
    {
        return m_started && m_node != ISO_NO_NODE && ISOGetAddressClaimStatus(m_node) == ISO_AC_SUCCESS;
    }

    // One fix: 48.1173 N 11.5166667 E, 1994-03-23 12:35:19, heading north at
    // 10 km/h, 545 m.
    void SendFix()
    {
        const std::uint8_t position[8] = {0x08, 0x93, 0xD9, 0x99, 0xCB, 0xC2, 0x08, 0x84};
        const std::uint8_t timeDate[8] = {76, 35, 12, 3, 92, 9, 0, 24};
        const std::uint8_t direction[8] = {0x00, 0x00, 0x00, 0x0A, 0xFF, 0xFF, 0x28, 0x5F};
        ISOSendPGN(6, 65267, ISO_GLOBAL_ADDRESS, position, 8, m_node);
        ISOSendPGN(6, 65254, ISO_GLOBAL_ADDRESS, timeDate, 8, m_node);
        ISOSendPGN(6, 65256, ISO_GLOBAL_ADDRESS, direction, 8, m_node);
    }

private:
    bool m_started = false;
    std::uint8_t m_node = ISO_NO_NODE;
};

}  // namespace

// A receiver on the implement bus reaches the GPS decode task through the
// terminal's implement-bus node, as soon as that node has claimed its address.
TEST(CabshellProgram, CanGpsReceiverOnTheImplementBusDrivesTheDecodeTask)
{
    testsupport::TempDir dir("cabshell");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> peerPorts{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, peerPorts)));

    GpsReceiverPeer peer(peerPorts, program);
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_TRUE(testsupport::WaitFor([&] { return peer.Claimed(); }, 10s));

    // The task looks for the terminal's node once a second; each round sends a
    // fix and dumps the histories until the fix shows in the periodic log.
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    const std::string fix = "GPS: LAT=48.11";
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            peer.SendFix();
            return RunShellbridge(dir, "HistoryDumpAllToFile").status == 0 &&
                   AllDebugFiles(debugFiles).find(fix) != std::string::npos;
        },
        15s))
        << cabshell.Log();
    EXPECT_NE(AllDebugFiles(debugFiles).find("CAN function 1 on node"), std::string::npos);
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The first equipment list the program printed whole (its start and end
// lines both there) that `complete` accepts; nothing while none is.
std::optional<std::string> PrintedEquipmentList(const std::string& log,
                                                const std::function<bool(const std::string&)>& complete)
{
    for (std::size_t at = log.find("EQUIPMENT CONFIG START"); at != std::string::npos;
         at = log.find("EQUIPMENT CONFIG START", at + 1)) {
        const std::size_t end = log.find("EQUIPMENT CONFIG END", at);
        if (end == std::string::npos)
            return std::nullopt;
        std::string list = log.substr(at, end - at);
        if (complete(list))
            return list;
    }
    return std::nullopt;
}

}  // namespace

// The maker's sprayer on the implement bus, simulated in another process:
// after the detection delay the implement interfaces publish it as
// documentation equipment with its meter and five sections; a controller that
// sends malformed frames first adds only "ERROR - " lines.
TEST(CabshellProgram, ASimulatedSprayerOnTheImplementBusBecomesDocumentationEquipment)
{
    struct Entry {
        const char* name;
        std::vector<std::string> flags;
        std::vector<const char*> errors;
    };
    const Entry entries[] = {
        {"answering", {}, {}},
        {"malformed frames first",
         {"--bad-frames"},
         {"ERROR - HANDLER_CAN60Type1 - meter number 0 dropped", "ERROR - HANDLER_CAN60Type5 - meter number 0 dropped",
          "ERROR - HandleType11Structure() - section structure shorter than its unit count, dropped"}},
    };
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.name);
        testsupport::TempDir dir("cabshell");
        const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
        const std::vector<std::uint16_t> program{ports[0], ports[1]};
        const std::vector<std::uint16_t> sim{ports[2], ports[3]};
        ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
        RunningCabshell cabshell(dir, dir.Str() + "/root");
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        std::vector<std::string> options = {"--family", "sprayer", "--sections", "5", "--width", "3000"};
        options.insert(options.end(), entry.flags.begin(), entry.flags.end());
        const std::vector<std::string> args = ImplementSimArgs(sim, program, options);
        BackgroundProgram sprayer(dir.Path() / "implement_sim.log", args);

        // The task prints each publication as it logs it: the histories are
        // dumped once the printed ones list the five sections, since a dump
        // taken while the task logs a publication would lose part of it.
        EXPECT_TRUE(testsupport::WaitFor(
            [&] {
                return PrintedEquipmentList(cabshell.Log(), [](const std::string& list) {
                    return Occurrences(list, "---Section ID") >= 5;
                }).has_value();
            },
            60s, 100ms))
            << sprayer.Log() << cabshell.Log();
        const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
        std::string dump;
        EXPECT_TRUE(DumpTheHistories(dir, debugFiles, dump)) << cabshell.Log();
        EXPECT_NE(dump.find("QB 1 - RS232 - 0"), std::string::npos);
        EXPECT_NE(dump.find(", Type 3 (Swath Capable)"), std::string::npos) << dump;
        // Each publication of the sprayer: its equipment, its one meter, and
        // five sections each with its recording element.
        EXPECT_EQ(Occurrences(dump, "--Meter ID "), Occurrences(dump, "-Equipment ID "));
        EXPECT_EQ(Occurrences(dump, "---Section ID"), 5 * Occurrences(dump, "--Meter ID "));
        EXPECT_EQ(Occurrences(dump, "---Recording Element ID"), Occurrences(dump, "---Section ID"));
        for (const char* error : entry.errors)
            EXPECT_NE(dump.find(error), std::string::npos) << error << "\n" << dump;
        // The implement interfaces' own lines: nothing but the expected errors.
        std::size_t errors = 0;
        for (const char* error : entry.errors)
            errors += Occurrences(dump, error);
        EXPECT_EQ(Occurrences(dump, "ERROR - "), errors) << dump;
        cabshell.Signal(SIGTERM);
        EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    }
}

// Section control on the maker's simulated sprayer: "tBSCMain" initialises,
// takes the apps data, models the sprayer's five sections, and at the stop
// writes its settings file.
TEST(CabshellProgram, SectionControlModelsTheSimulatedSprayerAndKeepsItsSettings)
{
    testsupport::TempDir dir("cabshell");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    BackgroundProgram sprayer(dir.Path() / "implement_sim.log",
                              ImplementSimArgs(sim, program, {"--family", "sprayer", "--sections", "5", "--width", "3000"}));

    // The task's own history in each dump taken.
    auto sectionControlHistory = [](const std::string& dump) {
        std::string history;
        const std::string title = ": Boom Section Control *";
        for (auto at = dump.find(title); at != std::string::npos; at = dump.find(title, at + 1)) {
            const auto end = dump.find("\n\n\nHistory ", at);
            history += dump.substr(at, end == std::string::npos ? std::string::npos : end - at);
        }
        return history;
    };
    const char* const lines[] = {"STATUS - Initialize() - Boom Section Control Initialization Complete!",
                                 "RegisterForPeriodicMsg()", " BSC: Implement info: num of section 5\n"};
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    std::string history;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            if (RunShellbridge(dir, "HistoryDumpAllToFile").status != 0)
                return false;
            history = sectionControlHistory(AllDebugFiles(debugFiles));
            return std::all_of(std::begin(lines), std::end(lines),
                               [&](const char* line) { return history.find(line) != std::string::npos; });
        },
        90s, kDumpPause))
        << history << sprayer.Log() << cabshell.Log();

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    std::string settings;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path() / "root"))
        if (entry.path().filename() == "BoomSectionControl.sdm")
            settings = testsupport::ReadFileBytes(entry.path());
    for (const char* key : {"[BscSettings]", "LookAheadOnTime=1.0", "LookAheadOffTime=0.6", "ControlMode=0",
                            "ExteriorBoundaryPercentOverlap=100", "InteriorBoundaryPercentOverlap=0",
                            "CoveragePercentOverlap=100"})
        EXPECT_NE(settings.find(key), std::string::npos) << key << " in\n" << settings;
    EXPECT_EQ(sprayer.Stop(), 0) << sprayer.Log();
}

// A boom sprayer of another maker on the implement bus, simulated in another
// process, speaking ISO 11783-10 to the display's task controller: once its
// description is activated and the device has settled, the implement
// interfaces publish it as documentation equipment with its one meter and
// five sections; it hears the measurement commands (its work state every
// 200 ms among them) and sees the task controller's task bit set. When it
// quits, its working set ages out and the equipment is gone.
TEST(CabshellProgram, AnIsoSprayerOnTheTaskControllerBecomesDocumentationEquipment)
{
    testsupport::TempDir dir("cabshell");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    BackgroundProgram sprayer(
        dir.Path() / "implement_sim.log",
        ImplementSimArgs(sim, program, {"--family", "iso-sprayer", "--sections", "5", "--width", "3000"}));

    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    // The equipment of the latest publication in the implement interfaces'
    // history, from a dump of its own: the folder lists older dumps in no
    // particular order. The dumps are a pause apart: a publication logged
    // while one is written loses lines for good (sections went missing).
    const auto latestPublication = [&] {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(debugFiles, ec))
            std::filesystem::remove(entry.path(), ec);
        if (RunShellbridge(dir, "HistoryDumpAllToFile").status != 0)
            return std::string();
        const std::string dump = AllDebugFiles(debugFiles);
        const std::size_t start = dump.rfind("*** EQUIPMENT CONFIG START ***");
        const std::size_t end = dump.find("**** EQUIPMENT CONFIG END ****", start);
        if (start == std::string::npos || end == std::string::npos)
            return std::string();
        return dump.substr(start, end - start);
    };
    std::string equipment;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            equipment = latestPublication();
            return Occurrences(equipment, "---Section ID") == 5;
        },
        90s, kDumpPause))
        << equipment << sprayer.Log() << cabshell.Log();
    EXPECT_EQ(Occurrences(equipment, "-Equipment ID "), 1u) << equipment;
    EXPECT_EQ(Occurrences(equipment, "--Meter ID "), 1u) << equipment;

    const std::string interval = "received command 4 element 0 DDI 141 value 200 [04 00 8D 00 C8 00 00 00]";
    const std::string taskActive = "task controller status byte 4 = 01";
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const std::string log = sprayer.Log();
            return log.find(interval) != std::string::npos && log.find(taskActive) != std::string::npos;
        },
        30s))
        << sprayer.Log();
    EXPECT_EQ(sprayer.Stop(), 0) << sprayer.Log();

    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            equipment = latestPublication();
            return !equipment.empty() && equipment.find("-Equipment ID ") == std::string::npos;
        },
        60s, kDumpPause))
        << equipment << cabshell.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The "ERROR - " lines of the implement interfaces' own history in a dump of
// every history (-1 when the dump holds no such history).
std::size_t ImplementInterfacesErrors(const std::string& dump)
{
    const std::string history = "Implement Interfaces *";
    if (dump.find(history) == std::string::npos)
        return std::size_t(-1);
    std::size_t errors = 0;
    for (std::size_t at = dump.find(history); at != std::string::npos; at = dump.find(history, at + 1)) {
        const std::size_t end = dump.find("\nHistory ", at);
        errors += Occurrences(dump.substr(at, end == std::string::npos ? std::string::npos : end - at), "ERROR - ");
    }
    return errors;
}

}  // namespace

// The maker's seeding controller and a multi-section air cart on the
// implement bus, simulated in one other process: after the detection delay
// both are published as documentation equipment, the air cart through the
// model its master registered for the variant the cart reported.
TEST(CabshellProgram, ASimulatedSeedingControllerAndAirCartBecomeDocumentationEquipment)
{
    testsupport::TempDir dir("cabshell");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    BackgroundProgram controllers(dir.Path() / "implement_sim.log",
                                  ImplementSimArgs(sim, program, {"--family", "seeding", "--family", "aircart-multi"}));

    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    // The equipment as the program's debug output lists it, both controllers
    // whole (a list may catch the equipment while its later meters are still
    // being announced): a history dump taken while the task lists it would
    // lose the lines logged meanwhile, and each list comes once.
    std::string block;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const auto list = PrintedEquipmentList(cabshell.Log(), [](const std::string& l) {
                return l.find(", Type 5 (") != std::string::npos && l.find(", Type 7 (") != std::string::npos &&
                       Occurrences(l, "--Meter ID ") >= 6 && Occurrences(l, "---Section ID") >= 12;
            });
            block = list.value_or(block);
            return list.has_value();
        },
        60s, 100ms))
        << controllers.Log() << cabshell.Log();
    // The seeding controller's two seed meters and fertilizer meter; the
    // cart's three meters of four sections each.
    EXPECT_NE(block.find(", Type 5 (Swath Incapable)"), std::string::npos) << block;
    EXPECT_NE(block.find(", Type 7 (Swath Capable)"), std::string::npos) << block;
    EXPECT_GE(Occurrences(block, "--Meter ID "), 6u) << block;
    EXPECT_GE(Occurrences(block, "---Section ID"), 12u) << block;
    // The master's line (seconds before the detection) and the controller
    // types line are logged before the equipment is listed: the history is
    // dumped only now, when nothing writes them any more. The simulated cart
    // reports machine type 7, model 1 and variant 2.
    std::string dump;
    EXPECT_TRUE(DumpTheHistories(dir, debugFiles, dump)) << cabshell.Log();
    EXPECT_NE(dump.find("CAN_AirCart_Master - Add Implement Type:7 Model:1 SW:2"), std::string::npos) << dump;
    EXPECT_NE(dump.find("QB 1 - RS232 - 0"), std::string::npos) << dump;
    // The implement interfaces' own history has no error line.
    EXPECT_EQ(ImplementInterfacesErrors(dump), 0u) << dump;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// The rate-controller family in its first sprayer mode on the implement bus,
// simulated in another process: its master registers the mode, which builds
// the meter its controller wants from the configuration the controller
// sends, lays it out in five 3000 mm sections and is published as
// documentation equipment.
TEST(CabshellProgram, ASimulatedRateControllerFamilySprayerBecomesDocumentationEquipment)
{
    testsupport::TempDir dir("cabshell");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    BackgroundProgram controller(
        dir.Path() / "implement_sim.log",
        ImplementSimArgs(sim, program, {"--family", "krc", "--mode", "0", "--sections", "5", "--width", "3000"}));

    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    const std::string added = " KRC_Master - Add model 0\n";
    const std::string capability = "CAN_KRC_Sprayer:: Meter Number = 1, Rx capability = 1\n";
    const std::string equipment = ", Type 16 (Swath Capable)";
    // The equipment as the program's debug output lists it, whole: a
    // history dump taken while the task lists it would lose the lines
    // logged meanwhile, and the list comes once.
    std::string block;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const std::string log = cabshell.Log();
            const std::size_t at = log.rfind(equipment);
            const std::size_t end = at == std::string::npos ? at : log.find("EQUIPMENT CONFIG END", at);
            if (end == std::string::npos)
                return false;
            block = log.substr(at, end - at);
            return Occurrences(block, "---Section ID") >= 5;
        },
        60s, 100ms))
        << controller.Log() << cabshell.Log();
    EXPECT_EQ(Occurrences(block, "--Meter ID "), 1u) << block;
    EXPECT_EQ(Occurrences(block, ", Type 2\n"), 1u) << block;
    EXPECT_EQ(Occurrences(block, "---Section ID"), 5u) << block;
    // Both lines are logged once, before the equipment is listed: the
    // history is dumped only now, when nothing writes them any more.
    std::string dump;
    EXPECT_TRUE(DumpTheHistories(dir, debugFiles, dump)) << cabshell.Log();
    EXPECT_NE(dump.find(added), std::string::npos) << dump;
    EXPECT_NE(dump.find(capability), std::string::npos) << dump;
    EXPECT_EQ(ImplementInterfacesErrors(dump), 0u) << dump;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// A combine's harvest monitor on the implement bus, simulated in another
// process: the display configures it in its nine steps, sends it the crop
// setup it takes before a crop is chosen, and documents the combine with its
// moisture and mass-flow meters.
TEST(CabshellProgram, ASimulatedCombineHarvestMonitorIsConfiguredAndBecomesDocumentationEquipment)
{
    testsupport::TempDir dir("cabshell");
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> sim{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, sim)));
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    BackgroundProgram controller(dir.Path() / "implement_sim.log",
                                 ImplementSimArgs(sim, program, {"--family", "harvest-combine", "--latency", "3"}));

    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    const char* const steps[] = {
        "Complete:REQUEST_MACHINE_INFO\n",     "Complete:REQUEST_IMPLEMENT_CONFIG\n",
        "Complete:REQUEST_METER_CONFIG\n",     "Complete:REQUEST_POSSIBLE_CROPS\n",
        "Complete:SEND_SETUP_STATE\n",         "Complete:REQUEST_UNITS_STATE\n",
        "Complete:REQUEST_DISABLE_STATE\n",    "Complete:REQUEST_CALIBRATION_STATE\n",
        "Complete:REQUEST_PERIODIC_UPDATES\n",
    };
    // The steps of one configuration in order in one dump.
    const auto stepsInOrder = [&](const std::string& dump) {
        std::size_t at = dump.find("Implement Interfaces *");
        for (const char* step : steps) {
            if (at == std::string::npos)
                return false;
            at = dump.find(step, at);
        }
        return at != std::string::npos;
    };
    const std::string equipment = ", Type 2 (";
    // The last listing, whole, as the program's debug output has it: a
    // history dump taken while the task lists it would lose the lines
    // logged meanwhile, and the list comes once.
    std::string block;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            const std::string log = cabshell.Log();
            const std::size_t at = log.rfind(equipment);
            const std::size_t end = at == std::string::npos ? at : log.find("EQUIPMENT CONFIG END", at);
            if (end == std::string::npos)
                return false;
            block = log.substr(at, end - at);
            return Occurrences(block, "--Meter ID ") == 2 && Occurrences(block, "---Section ID") >= 2 &&
                   controller.Log().find("setup crop 4 weight 560 moisture 150") != std::string::npos;
        },
        60s, 100ms))
        << controller.Log() << cabshell.Log();
    // The steps are logged before the equipment is listed: the history is
    // dumped only now, when nothing writes them any more.
    std::string dump;
    EXPECT_TRUE(DumpTheHistories(dir, debugFiles, dump)) << cabshell.Log();
    const bool sawSteps = stepsInOrder(dump);
    EXPECT_TRUE(sawSteps) << dump;
    // Meter 1 the moisture (kind 5), meter 2 the mass flow (kind 4), one
    // section each.
    EXPECT_EQ(Occurrences(block, "--Meter ID "), 2u) << block;
    EXPECT_EQ(Occurrences(block, ", Type 5\n"), 1u) << block;
    EXPECT_EQ(Occurrences(block, ", Type 4\n"), 1u) << block;
    EXPECT_EQ(Occurrences(block, "---Section ID"), 2u) << block;
    EXPECT_NE(controller.Log().find("implement_sim: harvest-combine setup crop 4 weight 560 moisture 150"),
              std::string::npos)
        << controller.Log();
    EXPECT_EQ(ImplementInterfacesErrors(dump), 0u) << dump;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// A GPS receiver on the first serial port, played from a real capture through
// a pseudo-terminal: its fixes reach track-and-error, and a normal run with
// fixes prints no ERROR line either (the terminal shares its dim state).
TEST(CabshellProgram, ARecordedReceiverOnTheFirstPortRunsWithoutErrors)
{
    testsupport::TempDir dir("cabshell");
    testsupport::PtyPair receiver;
    ASSERT_TRUE(receiver.Ok());
    ASSERT_NO_FATAL_FAILURE(PlaceTheReceiverOnTheFirstPort(dir, receiver));
    std::filesystem::create_directories(dir.Path() / "root/Hard Disk");

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    // The port may open only after the boot: the capture goes again each
    // round until its fixes show in track-and-error's history.
    const std::string capture = NmeaCapture("garmin15x.log");
    ASSERT_FALSE(capture.empty());
    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            receiver.SendAll(capture, 5s);
            return RunShellbridge(dir, "HistoryDumpAllToFile").status == 0 &&
                   Occurrences(AllDebugFiles(debugFiles), "Lat/Lon, 32.648") >= 3;
        },
        60s))
        << cabshell.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    const std::string log = cabshell.Log();
    EXPECT_EQ(WithoutTheReadingsComplaint(log).find("ERROR"), std::string::npos) << log;
}

namespace {

// A headless program on the UDP bridge with a card in: the ports of both
// sides, the card's folder and the program.
struct ProgramWithACard {
    testsupport::TempDir dir{"cabshell"};
    std::vector<std::uint16_t> program;
    std::vector<std::uint16_t> peer;
    std::filesystem::path card = dir.Path() / "root/Hard Disk";
    std::unique_ptr<RunningCabshell> cabshell;

    // False when the settings could not be written or the program did not
    // boot.
    bool Boot()
    {
        const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
        program = {ports[0], ports[1]};
        peer = {ports[2], ports[3]};
        if (!WriteBusSettings(dir, UdpBridgeSettings(program, peer)))
            return false;
        std::filesystem::create_directories(card);
        cabshell = std::make_unique<RunningCabshell>(dir, dir.Str() + "/root");
        return cabshell->WaitFor("SystemManager: Boot completed");
    }
    std::string Log() const { return cabshell ? cabshell->Log() : std::string(); }
};

const std::string kRunPageHomeFocused = kRunPage[1];

// The scripted working set's steps against the running program: it claims an
// address beside the terminal, finds it, gets its technical data answered,
// has its pool accepted, finds the basic board's regions, brings its mask to
// the front through the first home page and changes its mask, and the VT
// status follows. broughtHomeHomeFocused: its mask brought home as the
// terminal draws it with the focus kept on the side panel's Home, when the
// run page came with it there and the mask has something to focus.
void RunWorkingSetAgainstTheProgram(const std::string& backendLines, const std::string& toolArgs,
                                    bool askForTheScreen = false,
                                    const std::string& broughtHome = "working_set_brought_home.png",
                                    const std::string& broughtHomeHomeFocused = {})
{
    testsupport::TempDir dir("cabshell");
    // On a complete setup the start brings the run page, with the focus on
    // its map's buttons or the side panel's Home (kRunPage) rather than in a
    // popup of the display's pool.
    ASSERT_NO_FATAL_FAILURE(PrepareCompleteSetup(dir.Path() / "root"));
    ASSERT_TRUE(WriteBusSettings(dir, backendLines));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    AcceptTheAgreement(dir);
    // The emulator, finding no older display, claims 128 itself a few
    // seconds after the boot; under load that lands before the tool's claim
    // of the same address and the tool, not self-configurable, loses it.
    DisableTheEmulator(dir);
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitForDataNoticeGone()) << cabshell.Log();
    const std::filesystem::path start = dir.Path() / "start.bmp";
    const std::filesystem::path screen = dir.Path() / "screen.bmp";
    // The clock's fixed face of the automated test mode, for the goldens:
    // the device's own snapshot is taken until it shows it. The display's
    // run page is the first home page; a pool accepted later leaves that
    // screen as it is.
    const std::vector<std::string>& accepted = kRunPage;
    // Where the terminal put the first focus it keeps until the working set
    // is brought home: the tool's screens show the same.
    std::string runPage = accepted.front();
    if (askForTheScreen && testsupport::PillowAvailable()) {
        EXPECT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);
        testsupport::PaletteImage before;
        testsupport::WaitFor([&] {
            return SnapshotScreen(dir, &before) && MatchesGolden(before, MatchedGolden(before, accepted));
        }, 60s);
        runPage = MatchedGolden(before, accepted);
        ExpectScreenMatchesGolden(before, runPage);
    }
    const std::string screenArgs =
        askForTheScreen ? " --start-screen '" + start.string() + "' --screen '" + screen.string() + "'" : "";
    const ShellRun run = RunCommand("'" + std::string(VT_WORKING_SET_PROGRAM) + "' " + toolArgs + screenArgs + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.out << cabshell.Log();
    for (const char* step : {"start: ok", "claim: ok 0x8C", "terminal: ok 0x", "working set master: ok",
                             "maintenance: ok", "Get Memory: ok C0 ", "Get Number of Soft Keys: ok C2 FF FF FF ",
                             "Get Text Font Data: ok C3 FF FF FF FF ", "Get Hardware: ok C7 FF 02 ",
                             "Object Pool Transfer: ok", "End of Object Pool: ok 12 00 FF FF FF FF 00 FF",
                             "Get Regions: ok 64 04 12 13 81 84 FF FF", "Bring Home: ok 65 E8 03 12 12 00 FF FF",
                             "VT status: ok FE 8C E8 03 B8 0B ", "Change Active Mask: ok AD E9 03 00 FF FF FF FF",
                             "VT status after the change: ok FE 8C E9 03 B8 0B "})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    // The screens it asked for: once its pool was accepted, the display's
    // run page, for its pool waits behind until brought forward; at the end
    // its black data mask between the side panels in the first home page in
    // place of the display's. Around it the focus and the proprietary
    // regions follow when the display's working set took its regions.
    if (askForTheScreen && testsupport::PillowAvailable()) {
        EXPECT_NE(run.out.find("Start screen: Print Screen: ok "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Screen: Print Screen: ok "), std::string::npos) << run.out;
        ExpectScreenFileMatchesGolden(start, dir, {runPage});
        const bool homeFocused = runPage == kRunPageHomeFocused && !broughtHomeHomeFocused.empty();
        ExpectScreenFileMatchesGolden(screen, dir, {homeFocused ? broughtHomeHomeFocused : broughtHome}, true);
    }
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

}  // namespace

TEST(CabshellProgram, ScriptedWorkingSetOverTheUdpBridge)
{
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> tool{ports[2], ports[3]};
    RunWorkingSetAgainstTheProgram(UdpBridgeSettings(program, tool),
                                   "--udp " + std::to_string(tool[0]) + " " + std::to_string(program[0]) + " " +
                                       std::to_string(tool[1]) + " " + std::to_string(program[1]),
                                   true);
}

// The same working set with a type 31 function, a type 32 input and, on its
// data masks, a designator pointer to the function: the mask shows the
// 72 x 72 designator the pointer names.
TEST(CabshellProgram, AWorkingSetsAuxiliaryObjectsAreShownThroughTheirDesignatorPointer)
{
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> tool{ports[2], ports[3]};
    RunWorkingSetAgainstTheProgram(UdpBridgeSettings(program, tool),
                                   "--aux --udp " + std::to_string(tool[0]) + " " + std::to_string(program[0]) + " " +
                                       std::to_string(tool[1]) + " " + std::to_string(program[1]),
                                   true, "working_set_aux_designator.png",
                                   "working_set_aux_designator_home_focused.png");
}

namespace {

// A bus tool of the build run once against the program booted on a fresh
// root with the buses on the UDP bridge; the tool's bus arguments follow the
// given ones. Its output, and the program's log.
struct ToolRun {
    ShellRun run;
    std::string log;
};

ToolRun RunToolAgainstTheProgram(const std::string& program, const std::string& args)
{
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> own{ports[0], ports[1]};
    const std::vector<std::uint16_t> tool{ports[2], ports[3]};
    testsupport::TempDir dir("cabshell");
    EXPECT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(own, tool)));
    EXPECT_TRUE(WithoutImplementNotice(dir));
    AcceptTheAgreement(dir);
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    EXPECT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ToolRun result;
    result.run = RunCommand("'" + program + "' " + args + " --udp " + std::to_string(tool[0]) + " " +
                            std::to_string(own[0]) + " " + std::to_string(tool[1]) + " " + std::to_string(own[1]) +
                            " 2>&1");
    EXPECT_EQ(result.run.status, 0) << result.run.out << cabshell.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    result.log = cabshell.Log();
    return result;
}

}  // namespace

// An auxiliary input of type 2 with attribute bit 6 set is refused at End of
// Object Pool, and the answer names the input (3200) as the faulty object.
TEST(CabshellProgram, AnAuxiliaryInputWithBitSixIsRefusedAtEndOfObjectPool)
{
    const ShellRun run = RunToolAgainstTheProgram(VT_WORKING_SET_PROGRAM, "--aux-faulty").run;
    EXPECT_NE(run.out.find("Object Pool Transfer: ok"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("End of Object Pool: ok 12 01 FF FF 80 0C 0F FF"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Bring Home"), std::string::npos) << run.out;
}

// Both sides of auxiliary control on the implement bus, played by aux_peer:
// the implement's Preferred Assignment is answered without error, and while
// auxiliary control is disabled, as it is at start, neither the unit nor the
// implement is sent anything.
TEST(CabshellProgram, AnAuxiliaryPeersPreferredAssignmentIsAnsweredAndNothingIsSentWhileDisabled)
{
    const ShellRun run = RunToolAgainstTheProgram(AUX_PEER_PROGRAM, "--hold-ms 3000").run;
    for (const char* step : {"claim: ok implement 0x81 unit 0x82", "unit End of Object Pool: ok 12 00 FF FF FF FF 00 FF",
                             "implement End of Object Pool: ok 12 00 FF FF FF FF 00 FF",
                             "Preferred Assignment: ok 22 00 FF FF FF FF FF FF"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    EXPECT_EQ(run.out.find("received:"), std::string::npos) << run.out;
}

// A file server client on the implement bus, as a user runs it against the
// program: it lists the card's volume, makes a folder, writes a file in three
// pieces and reads it back; its ways out of the volume are refused, a link
// and a FIFO planted in the folder are neither served nor listed, and the
// file it holds is closed once its maintenance stops.
TEST(CabshellProgram, FileServerClientOverTheUdpBridge)
{
    ProgramWithACard p;
    ASSERT_TRUE(p.Boot()) << p.Log();
    const testsupport::TempDir& dir = p.dir;
    const std::vector<std::uint16_t>& program = p.program;
    const std::vector<std::uint16_t>& tool = p.peer;
    const std::filesystem::path& card = p.card;
    RunningCabshell& cabshell = *p.cabshell;
    const std::string bus = "--udp " + std::to_string(tool[0]) + " " + std::to_string(program[0]) + " " +
                            std::to_string(tool[1]) + " " + std::to_string(program[1]);
    auto fsClient = [&](const std::string& args) {
        return RunCommand("'" + std::string(FS_CLIENT_PROGRAM) + "' " + bus + " " + args + " 2>&1");
    };

    // The server answers once the file task has taken the card.
    ShellRun run;
    EXPECT_TRUE(testsupport::WaitFor([&] { return (run = fsClient("props")).status == 0; }, 60s)) << run.out;
    EXPECT_NE(run.out.find("props: ok [01 01 14 00 FF FF FF FF]"), std::string::npos) << run.out;

    std::string data(5000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);
    const std::filesystem::path local = dir.Path() / "data.bin";
    const std::filesystem::path back = dir.Path() / "back.bin";
    testsupport::WriteFileBytes(local, data);
    run = fsClient("mkdir LOG");
    EXPECT_EQ(run.status, 0) << run.out;
    run = fsClient("put '" + local.string() + "' 'LOG\\DATA.TXT'");
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* step : {"write 1780: ok", "write 1440: ok", "close: ok"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    EXPECT_EQ(testsupport::ReadFileBytes(card / "FileServer/LOG/DATA.TXT"), data);
    run = fsClient("get 'LOG\\DATA.TXT' '" + back.string() + "'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(testsupport::ReadFileBytes(back), data);
    // Reads of 4000 bytes: the answers are longer than one transport
    // session carries and go by the extended protocol.
    std::filesystem::remove(back);
    run = fsClient("get 'LOG\\DATA.TXT' '" + back.string() + "' 4000");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(testsupport::ReadFileBytes(back), data);

    // A read reaching past the end gives what is left; the end itself is
    // told after the last byte. A folder listed in reads of any count gives
    // every entry, then the end.
    const std::string three(data, 0, 3000);
    testsupport::WriteFileBytes(card / "FileServer/LOG/T3000.BIN", three);
    std::filesystem::remove(back);
    run = fsClient("get 'LOG\\T3000.BIN' '" + back.string() + "' 1780");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("3000 bytes in 2 reads of 1780"), std::string::npos) << run.out;
    EXPECT_EQ(testsupport::ReadFileBytes(back), three);
    const std::vector<std::string> six = {"A.TXT", "B.TXT", "C.TXT", "D", "E.BIN", "F.BIN"};
    for (const std::string& name : six)
        if (name == "D")
            std::filesystem::create_directories(card / "FileServer/SIX" / name);
        else
            testsupport::WriteFileBytes(card / "FileServer/SIX" / name, name);
    for (const auto& [count, reads] : std::vector<std::pair<int, int>>{{1, 6}, {5, 2}, {6, 1}, {255, 1}}) {
        run = fsClient("ls SIX " + std::to_string(count));
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("ls SIX: ok [] 6 entries in " + std::to_string(reads) + " reads of " +
                               std::to_string(count) + ", then the end"),
                  std::string::npos)
            << run.out;
        for (const std::string& name : six)
            EXPECT_NE(run.out.find("  " + name + " "), std::string::npos) << name << "\n" << run.out;
    }

    std::filesystem::create_symlink("/etc/passwd", card / "FileServer/LINK");
    ASSERT_EQ(::mkfifo((card / "FileServer/FIFO").c_str(), 0600), 0);
    run = fsClient("probe LINK FIFO");
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* step : {"cd ..\\..\\x: ok [11 00 07", "cd \\\\CFCARD\\: ok [11 01 07", "open LINK: ok [20 02 04",
                             "open FIFO: ok [20 03 04"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    run = fsClient("ls '\\\\CFCARD'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("LOG "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("LINK"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("FIFO"), std::string::npos) << run.out;

    run = fsClient("hold 'LOG\\DATA.TXT' 30");
    EXPECT_EQ(run.status, 0) << run.out;

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// An implement's working set connects to the task controller as an outside
// client would: status from 0xF7 every 2 s, version and structure label,
// a device description above one transport session by the extended protocol,
// its activation, and the pool in the task controller's history.
TEST(CabshellProgram, TaskControllerClientOverTheUdpBridge)
{
    ProgramWithACard p;
    ASSERT_TRUE(p.Boot()) << p.Log();
    RunningCabshell& cabshell = *p.cabshell;
    const std::string bus = "--udp " + std::to_string(p.peer[0]) + " " + std::to_string(p.program[0]) + " " +
                            std::to_string(p.peer[1]) + " " + std::to_string(p.program[1]);
    auto client = [&](const std::string& args) {
        return RunCommand("'" + std::string(TC_WORKING_SET_PROGRAM) + "' " + bus + " " + args + " 2>&1");
    };

    ShellRun run = client("--sections 16");
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* step : {"claim: ok", "status: ok [FE FF FF FF", "] from 0xF7, again after ",
                             "version: ok [10 02 FF FF FF FF FF FF]", "structure label: ok [11 FF FF FF FF FF FF FF]",
                             "by ETP", "transfer request: ok [51 00", "transfer: ok [71 00",
                             "activate: ok [91 00 FF FF FF FF 00 FF]", "value: ok"})
        EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;
    // The status period as the client heard it: 2 s, give or take how late
    // a loaded machine hands either status to the client.
    const std::string again = "] from 0xF7, again after ";
    if (const std::size_t at = run.out.find(again); at != std::string::npos) {
        EXPECT_NEAR(std::stod(run.out.substr(at + again.size(), 8)), 2.0, 0.25) << run.out;
    }

    const std::filesystem::path debugFiles = p.dir.Path() / "root/NAND Flash/apps/DebugFiles";
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            return RunShellbridge(p.dir, "HistoryDumpAllToFile").status == 0 &&
                   AllDebugFiles(debugFiles).find("ISO Task Controller Debug Info") != std::string::npos;
        },
        30s));
    const std::string dumps = AllDebugFiles(debugFiles);
    EXPECT_NE(dumps.find(" Type=DVC, ID=0, Designator=Boom sprayer"), std::string::npos) << dumps;
    EXPECT_NE(dumps.find(std::string(65, '-')), std::string::npos);

    // A pool whose two elements are each other's parent is refused with the
    // looping element and its parent.
    run = client("--bad-pool 13");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("activate: ok [91 01 04 00 03 00 04 FF] refused: object-pool error 4, parent 4, object 3"),
              std::string::npos)
        << run.out;

    // A working set that falls silent is forgotten once 6 s have passed.
    run = client("--silent-after 0");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("silent: ok no answer"), std::string::npos) << run.out;

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

// The task data task stores the description of a pool the task controller
// activates, in the database Python's sqlite3 reads; the same working set
// coming again adds nothing, and the stop on SIGTERM leaves the file sound.
TEST(CabshellProgram, AnActivatedTaskControllerPoolIsStoredInTheTaskDataOnce)
{
    ProgramWithACard p;
    ASSERT_TRUE(p.Boot()) << p.Log();
    RunningCabshell& cabshell = *p.cabshell;
    const std::filesystem::path database = TaskDataDatabaseFile(p.dir.Path() / "root");
    const auto stored = [&] {
        return QueryDatabase(database, "SELECT (SELECT count(*) FROM TASKDATA_DVC_ELEMENT_TABLE), "
                                       "(SELECT count(*) FROM TASKDATA_DET_ELEMENT_TABLE)");
    };
    // A device activated before the task data task has opened its database
    // is stored only with the next setup data.
    ASSERT_TRUE(testsupport::WaitFor([&] { return stored() == "(0, 0)\n"; }, 60s)) << stored() << p.Log();
    const std::string bus = "--udp " + std::to_string(p.peer[0]) + " " + std::to_string(p.program[0]) + " " +
                            std::to_string(p.peer[1]) + " " + std::to_string(p.program[1]);
    const auto client = [&](const std::string& args) {
        const ShellRun run = RunCommand("'" + std::string(TC_WORKING_SET_PROGRAM) + "' " + bus + " " + args + " 2>&1");
        EXPECT_EQ(run.status, 0) << run.out;
        return run.out;
    };
    std::string out = client("--sections 16");
    EXPECT_NE(out.find("activate: ok [91 00"), std::string::npos) << out;
    ASSERT_TRUE(testsupport::WaitFor([&] { return stored() == "(1, 17)\n"; }, 60s)) << stored() << p.Log();
    EXPECT_EQ(QueryDatabase(database, "SELECT Designator FROM TASKDATA_DVC_ELEMENT_TABLE"), "('Boom sprayer',)\n");

    out = client("--sections 16");
    EXPECT_NE(out.find("activate: ok [91 00"), std::string::npos) << out;
    // The controller stores a pool on its one thread before it takes the
    // next message: once a third working set, whose pool it refuses, has its
    // answers, the second activation is done with.
    out = client("--bad-pool 13");
    EXPECT_NE(out.find("refused: object-pool error 4"), std::string::npos) << out;
    EXPECT_EQ(stored(), "(1, 17)\n");

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    EXPECT_EQ(stored(), "(1, 17)\n");
    EXPECT_EQ(QueryDatabase(database, "PRAGMA integrity_check"), "('ok',)\n");
}

namespace {

// The NAME an ISO implement of implement_sim printed, byte 0 first.
bool PrintedName(const std::string& log, std::uint8_t (&name)[8])
{
    const std::size_t at = log.find(", NAME ");
    unsigned b[8];
    if (at == std::string::npos || std::sscanf(log.c_str() + at, ", NAME %x %x %x %x %x %x %x %x", &b[0], &b[1],
                                               &b[2], &b[3], &b[4], &b[5], &b[6], &b[7]) != 8)
        return false;
    for (int i = 0; i < 8; ++i)
        name[i] = static_cast<std::uint8_t>(b[i]);
    return true;
}

// The final totals it printed: area, effective time and volume.
bool PrintedTotals(const std::string& log, int (&totals)[3])
{
    const std::size_t at = log.find("final totals: ");
    return at != std::string::npos && std::sscanf(log.c_str() + at, "final totals: DDI 116 = %d, DDI 119 = %d, DDI 80 = %d",
                                                  &totals[0], &totals[1], &totals[2]) == 3;
}

// A row of DocumentedTotals.
std::string TotalsRow(const int (&totals)[3])
{
    return "(" + std::to_string(totals[0]) + ", " + std::to_string(totals[1]) + ", " + std::to_string(totals[2]) +
           ")\n";
}

// The program on the UDP bridge with the choices of an operator who
// documents "Spraying" with a note, and an ISO sprayer of implement_sim
// beside it.
struct DocumentingProgram {
    testsupport::TempDir dir{"cabshell"};
    std::filesystem::path root = dir.Path() / "root";
    std::filesystem::path database = TaskDataDatabaseFile(root);
    std::vector<std::uint16_t> program;
    std::vector<std::uint16_t> sim;
    std::int32_t task = 0;
    std::unique_ptr<RunningCabshell> cabshell;

    bool Boot()
    {
        const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
        program = {ports[0], ports[1]};
        sim = {ports[2], ports[3]};
        if (!WriteBusSettings(dir, UdpBridgeSettings(program, sim)))
            return false;
        task = PrepareDocumentedTask(root, "Spraying", "O'Brien");
        if (task == 0)
            return false;
        cabshell = std::make_unique<RunningCabshell>(dir, root.string());
        return cabshell->WaitFor("SystemManager: Boot completed");
    }
    std::unique_ptr<BackgroundProgram> Sprayer(const char* workSeconds) const
    {
        return std::make_unique<BackgroundProgram>(
            dir.Path() / "implement_sim.log",
            ImplementSimArgs(sim, program,
                             {"--family", "iso-sprayer", "--sections", "5", "--width", "3000", "--work-seconds",
                              workSeconds}));
    }
    std::string Log() const { return cabshell ? cabshell->Log() : std::string(); }
};

}  // namespace

// A boom sprayer of another maker works 5 s beside the running program on
// the task the operator chose before the last power-down: once its working
// set has gone, the task data hold the task documented with the sprayer's
// device and allocation, a time log holding the totals it ended with, and
// the operator's note; the choice is still there after the stop.
TEST(CabshellProgram, AnIsoSprayerWorkingBesideTheProgramIsDocumentedInTheChosenTask)
{
    DocumentingProgram p;
    ASSERT_TRUE(p.Boot()) << p.Log();
    auto sprayer = p.Sprayer("5");
    ASSERT_EQ(sprayer->WaitExit(120s), 0) << sprayer->Log() << p.Log();
    const std::string log = sprayer->Log();
    std::uint8_t name[8];
    int totals[3];
    ASSERT_TRUE(PrintedName(log, name)) << log;
    ASSERT_TRUE(PrintedTotals(log, totals)) << log;
    // It worked its 5 s with its sections on.
    EXPECT_EQ(totals[1], 5) << log;
    EXPECT_GT(totals[0], 0) << log;

    // Its totals are written once the task controller has let the silent
    // working set go, 6 s after it quit.
    std::string documented;
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            documented = DocumentedTotals(p.database, "Spraying", true);
            return documented.find(TotalsRow(totals)) != std::string::npos;
        },
        60s, 200ms))
        << TotalsRow(totals) << documented << p.Log();
    ExpectTheImplementDocumented(p.database, "Spraying", name, "O'Brien");

    p.cabshell->Signal(SIGTERM);
    EXPECT_EQ(p.cabshell->WaitExit(), 0) << p.Log();
    EXPECT_EQ(DocumentedTaskInContext(p.root), p.task);
}

// Power lost while the sprayer works: the task data left pass SQLite's own
// check and hold the totals of the last 30 s flush before it: at least those
// a flush was seen to write, at most what the sprayer can have worked.
TEST(CabshellProgram, APowerLossWhileAnIsoSprayerWorksLeavesTheTotalsOfTheLastFlush)
{
    DocumentingProgram p;
    ASSERT_TRUE(p.Boot()) << p.Log();
    const auto started = std::chrono::steady_clock::now();
    auto sprayer = p.Sprayer("600");
    // The totals of the time log with the most time: it starts with those
    // stored before (none), and a flush brings the time worked since.
    struct Totals {
        int area = 0;
        int time = -1;
        int volume = 0;
    };
    const auto mostTime = [](const std::string& rows) {
        Totals most;
        std::istringstream lines(rows);
        for (std::string line; std::getline(lines, line);) {
            Totals row;
            if (std::sscanf(line.c_str(), "(%d, %d, %d)", &row.area, &row.time, &row.volume) == 3 &&
                row.time > most.time)
                most = row;
        }
        return most;
    };
    Totals seen;
    std::string rows;
    // A look without a lock may find the pages of a flush still being
    // written, which a kill before its end rolls back: its totals count only
    // once the flush's rollback journal has gone after the look.
    const std::filesystem::path journal = p.database.string() + "-journal";
    ASSERT_TRUE(testsupport::WaitFor(
        [&] {
            rows = DocumentedTotals(p.database, "Spraying", true);
            seen = mostTime(rows);
            return seen.time > 0 && !std::filesystem::exists(journal);
        },
        120s, 200ms))
        << rows << sprayer->Log() << p.Log();
    p.cabshell->Signal(SIGKILL);
    EXPECT_EQ(p.cabshell->WaitExit(), 128 + SIGKILL);
    const auto worked = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    EXPECT_EQ(QueryDatabase(p.database, "PRAGMA integrity_check"), "('ok',)\n");
    rows = DocumentedTotals(p.database, "Spraying");
    const Totals left = mostTime(rows);
    EXPECT_GE(left.time, seen.time) << rows;
    EXPECT_GE(left.area, seen.area) << rows;
    EXPECT_GE(left.volume, seen.volume) << rows;
    EXPECT_LE(left.time, worked.count()) << rows;
}

// The card goes while a client is connected: the file server falls silent,
// neither status nor answers, until the card is back; its first status then
// comes once the server has waited its 6 s for the card.
TEST(CabshellProgram, TheFileServerIsSilentWhileTheCardIsOut)
{
    ProgramWithACard p;
    ASSERT_TRUE(p.Boot()) << p.Log();
    const std::filesystem::path& card = p.card;
    RunningCabshell& cabshell = *p.cabshell;

    UdpBusPeer<testsupport::ScriptedFileServerClient> peer(p.peer, p.program, "FS");
    ASSERT_TRUE(peer.Started());
    testsupport::ScriptedFileServerClient& client = peer.Peer();
    ASSERT_TRUE(client.Await([&] { return client.IsClaimed(); }, 5s));
    client.KeepMaintained();
    // Get Current Directory, with a transaction number of its own each time.
    std::uint8_t tan = 0;
    auto answered = [&](std::chrono::milliseconds bound) {
        ++tan;
        testsupport::ScriptedFileServerClient::Bytes answer;
        return client.Send({0x10, tan, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) == 0 &&
               client.WaitForAnswer(0x10, tan, &answer, bound);
    };
    ASSERT_TRUE(testsupport::WaitFor([&] { return answered(1s); }, 60s)) << cabshell.Log();
    ASSERT_TRUE(client.Await([&] { return !client.Statuses().empty(); }, 30s));

    // Silence: requests go unanswered and no status has come for more than
    // two of its periods.
    std::filesystem::remove_all(card);
    std::size_t statuses = client.Statuses().size();
    auto lastStatus = std::chrono::steady_clock::now();
    EXPECT_TRUE(testsupport::WaitFor(
        [&] {
            if (client.Statuses().size() != statuses) {
                statuses = client.Statuses().size();
                lastStatus = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - lastStatus > 5s && !answered(1s);
        },
        60s))
        << cabshell.Log();

    // Back: the first status after the server's wait, then answers again.
    statuses = client.Statuses().size();
    const auto back = std::chrono::steady_clock::now();
    std::filesystem::create_directories(card);
    ASSERT_TRUE(client.Await([&] { return client.Statuses().size() > statuses; }, 60s)) << cabshell.Log();
    EXPECT_GE(std::chrono::steady_clock::now() - back, 5900ms);
    EXPECT_EQ(client.Statuses()[statuses], (testsupport::ScriptedFileServerClient::Bytes{0x00, 0x00, 0x00, 0xFF,
                                                                                         0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(answered(5s));

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

TEST(CabshellProgram, ScriptedWorkingSetOverSocketCan)
{
    if (!SocketCanBackend::InterfaceExists("vcan0") || !SocketCanBackend::InterfaceExists("vcan1"))
        GTEST_SKIP() << "needs vcan0 and vcan1 (modprobe vcan; ip link add vcan0 type vcan; ... vcan1)";
    RunWorkingSetAgainstTheProgram("Backend = 2\nBus0Interface = \"vcan0\"\nBus1Interface = \"vcan1\"\n",
                                   "--socketcan vcan0 vcan1");
}

// A working set's Control Audio Signal is heard: the program writes its sound
// device's stream to a file (SDL's disk driver, in real time) and the tones
// stand in it where the request put them.
TEST(CabshellProgram, ControlAudioSignalIsHeardOnTheSoundDevice)
{
    testsupport::TempDir dir("cabshell");
    const std::filesystem::path audio = dir.Path() / "audio.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
    const std::vector<std::uint16_t> program{ports[0], ports[1]};
    const std::vector<std::uint16_t> tool{ports[2], ports[3]};
    ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, tool)));
    ASSERT_TRUE(WithoutImplementNotice(dir));
    AcceptTheAgreement(dir);
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitForDataNoticeGone()) << cabshell.Log();

    // Three activations of 1000 Hz, 200 ms on and 300 ms off.
    const ShellRun run = RunCommand("'" + std::string(VT_WORKING_SET_PROGRAM) + "' --udp " + std::to_string(tool[0]) +
                                    " " + std::to_string(program[0]) + " " + std::to_string(tool[1]) + " " +
                                    std::to_string(program[1]) + " --send A303E803C8002C01 2>&1");
    EXPECT_EQ(run.status, 0) << run.out << cabshell.Log();
    EXPECT_NE(run.out.find("send A3 03 E8 03 C8 00 2C 01: ok A3 "), std::string::npos) << run.out;

    // The file grows with the device's stream; the tones are in it once the
    // stream has gone well past the third.
    auto tones = [&] { return TonesInAudioFile(audio, 350, 450); };
    std::vector<testsupport::AudioBurst> found;
    EXPECT_TRUE(testsupport::WaitFor([&] { return (found = tones()).size() >= 3; }, 30s)) << cabshell.Log();
    ASSERT_EQ(found.size(), 3u);
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(double(found[i].length), 4410, 2);      // 200 ms
        EXPECT_NEAR(double(found[i].crossings), 400, 2);    // of 1000 Hz
        // Node volume 100 at the user level, which the volume setting (50)
        // puts at 40 of the range 0 to 80.
        EXPECT_NEAR(found[i].peak, 32767 * 40 / 100, 2);
        if (i > 0) {
            // 500 ms apart: the device's clock and the program's time base are
            // both real time, a little jitter of the disk writer apart.
            const double apartMs = double(found[i].start - found[i - 1].start) * 1000.0 / 22050.0;
            EXPECT_NEAR(apartMs, 500, 100);
        }
    }

    const std::filesystem::path debugFiles = dir.Path() / "root/NAND Flash/apps/DebugFiles";
    ASSERT_EQ(RunShellbridge(dir, "HistoryDumpAllToFile").status, 0);
    const std::string histories = AllDebugFiles(debugFiles);
    EXPECT_NE(histories.find("SoundManager Debug Log"), std::string::npos);
    EXPECT_NE(histories.find("PlayTone: cnt=3 frq=1000 onT=200 ofT=300 pri=8 hdl=0"), std::string::npos) << histories;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

namespace {

// The pitches of an audio file the disk driver writes at 22050 samples a
// second, as runs of 20 ms windows of one pitch: tones that follow each other
// without a pause still come apart, and a pause parts two tones of one pitch.
struct PitchRun {
    double hz = 0.0;
    int windows = 0;
    bool afterSilence = false;
};

std::vector<PitchRun> PitchRunsInAudioFile(const std::filesystem::path& audio)
{
    constexpr std::size_t kWindow = 441;
    const std::string bytes = testsupport::ReadFileBytes(audio);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    std::vector<PitchRun> runs;
    bool silent = true;
    for (std::size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
        std::size_t crossings = 0;
        for (const auto& burst : testsupport::FindBursts(samples.data() + at, kWindow, 22050))
            crossings += burst.crossings;
        if (crossings < 4) {
            silent = true;
            continue;
        }
        const double hz = double(crossings) * 50.0 / 2.0;
        if (!silent && !runs.empty() && std::abs(hz - runs.back().hz) < 0.15 * runs.back().hz) {
            PitchRun& run = runs.back();
            run.hz = (run.hz * run.windows + hz) / (run.windows + 1);
            ++run.windows;
        } else {
            runs.push_back({hz, 1, silent});
        }
        silent = false;
    }
    // A window across the change from one tone to the next, or across a
    // tone's end, reads neither pitch: it is left out, and the runs it
    // parted join again.
    std::vector<PitchRun> joined;
    bool parted = false;
    for (const PitchRun& run : runs) {
        if (run.windows < 2) {
            parted = parted || run.afterSilence;
            continue;
        }
        parted = parted || run.afterSilence;
        if (!joined.empty() && !parted && std::abs(run.hz - joined.back().hz) < 0.15 * joined.back().hz) {
            PitchRun& last = joined.back();
            last.hz = (last.hz * last.windows + run.hz * run.windows) / (last.windows + run.windows);
            last.windows += run.windows;
        } else {
            joined.push_back(run);
        }
        parted = false;
    }
    return joined;
}

}  // namespace

// The older-display emulator's tones are heard: a sequence asked of its tone
// task, as the firmware asks for one, reaches the terminal as Control Audio
// Signals and stands in the stream of the sound device (SDL's disk driver):
// its second sequence, low, long high, three times, then nothing.
TEST(CabshellProgram, TheOlderDisplayEmulatorsTonesAreHeardOnTheSoundDevice)
{
    testsupport::TempDir dir("kxd4tones");
    ASSERT_TRUE(SetTheEmulatorMode(dir, '1'));
    const std::filesystem::path audio = dir.Path() / "audio.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    // The sound device opens at the first sound, in this process: the driver
    // stays chosen while the program runs.
    struct Unset {
        ~Unset()
        {
            ::unsetenv("SDL_AUDIODRIVER");
            ::unsetenv("SDL_DISKAUDIOFILE");
        }
    } unset;
    ProgramInThisProcess program(dir);
    ASSERT_TRUE(program.WaitForBoot()) << program.Output();
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return program.Output().find("KXD4E: pool transfer completed") != std::string::npos; }, 60s))
        << program.Output();
    const std::uint32_t tones = MsgQFindByName("KXD4EAudioQ");
    ASSERT_NE(tones, 0u);
    const std::uint8_t sequence = 2;
    ASSERT_EQ(MsgQSend(tones, &sequence, 1, 1000), 0);

    // Pitches of 523 and 784 Hz, as heard: a window is 20 ms, so a pitch reads
    // within about 25 Hz.
    const auto low = [](const PitchRun& r) { return std::abs(r.hz - 523.0) < 40.0; };
    const auto high = [](const PitchRun& r) { return std::abs(r.hz - 784.0) < 40.0; };
    std::vector<PitchRun> runs;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        runs = PitchRunsInAudioFile(audio);
        return std::count_if(runs.begin(), runs.end(), high) >= 3;
    }, 60s)) << [&] {
        std::string text;
        for (const PitchRun& r : runs)
            text += std::to_string(int(r.hz)) + " Hz x " + std::to_string(r.windows) + "; ";
        return text;
    }() << "\n" << program.Output();
    // A second more of stream: nothing follows the third high tone.
    const std::size_t heard = testsupport::ReadFileBytes(audio).size();
    ASSERT_TRUE(testsupport::WaitFor([&] { return testsupport::ReadFileBytes(audio).size() > heard + 44100; }, 30s));
    runs = PitchRunsInAudioFile(audio);
    std::string shown;
    for (const PitchRun& r : runs)
        shown += std::to_string(int(r.hz)) + " Hz x " + std::to_string(r.windows) + "; ";
    ASSERT_EQ(runs.size(), 6u) << shown;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(shown);
        EXPECT_TRUE(i % 2 == 0 ? low(runs[i]) : high(runs[i])) << i;
        // 150 ms and 600 ms: 7 or 8 and 30 windows, a window's edge apart.
        EXPECT_NEAR(runs[i].windows, i % 2 == 0 ? 7.5 : 30.0, 2.0) << i;
    }
    EXPECT_EQ(program.Stop(), 0) << program.Output();
}

// A working set keeps its pool as a version on the card, loses the pool and
// loads the version back in place of a transfer, all in the running program:
// the card counts as in while its folder exists in the data root. Without it
// Store Version answers with its error bit 1 (ISO 11783-6: the label or the
// storage could not be used) and nothing is written.
TEST(CabshellProgram, AWorkingSetStoresAndLoadsAVersionOnTheCard)
{
    struct Case {
        const char* name;
        bool card;
        std::vector<const char*> steps;
        int status;
    };
    const Case cases[] = {
        {"card in",
         true,
         {"Store Version: ok D0 FF FF FF FF 00 FF FF", "Delete Object Pool: ok B2 00 ",
          "VT status after the delete: ok FE ", "Load Version: ok D1 FF FF FF FF 00 FF FF",
          "Get Versions: ok E0 01 76 31 20 20 20 20 20", "Bring Home after the load: ok 65 E9 03 12 12 00 FF FF",
          "VT status after the load: ok FE 8C E9 03 "},
         0},
        {"no card", false, {"Store Version: FAILED D0 FF FF FF FF 02 FF FF"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir("cabshell");
        const std::vector<std::uint16_t> ports = FreeLoopbackPorts(4);
        const std::vector<std::uint16_t> program{ports[0], ports[1]};
        const std::vector<std::uint16_t> tool{ports[2], ports[3]};
        ASSERT_TRUE(WriteBusSettings(dir, UdpBridgeSettings(program, tool)));
        AcceptTheAgreement(dir);
        const std::filesystem::path card = dir.Path() / "root/Hard Disk";
        if (c.card)
            std::filesystem::create_directories(card);
        ASSERT_TRUE(WithoutImplementNotice(dir));
        RunningCabshell cabshell(dir, dir.Str() + "/root");
        ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
        ASSERT_TRUE(cabshell.WaitForDataNoticeGone()) << cabshell.Log();
        const ShellRun run =
            RunCommand("'" + std::string(VT_WORKING_SET_PROGRAM) + "' --udp " + std::to_string(tool[0]) + " " +
                       std::to_string(program[0]) + " " + std::to_string(tool[1]) + " " + std::to_string(program[1]) +
                       " --version v1 2>&1");
        EXPECT_EQ(run.status, c.status) << run.out << cabshell.Log();
        for (const char* step : c.steps)
            EXPECT_NE(run.out.find(step), std::string::npos) << step << "\n" << run.out;

        // Another NAME then claims the address the first one left: it is a new
        // working set, with no pool, and the first one's version is not its own.
        if (c.card) {
            const ShellRun newcomer =
                RunCommand("'" + std::string(VT_WORKING_SET_PROGRAM) + "' --udp " + std::to_string(tool[0]) + " " +
                           std::to_string(program[0]) + " " + std::to_string(tool[1]) + " " +
                           std::to_string(program[1]) + " --identity 0x5A5B --newcomer --version v1 2>&1");
            EXPECT_EQ(newcomer.status, 0) << newcomer.out << cabshell.Log();
            for (const char* step : {"End of Object Pool with nothing uploaded: ok",
                                     "Change Active Mask with nothing uploaded: ok", "Load Version of another NAME: ok"})
                EXPECT_NE(newcomer.out.find(step), std::string::npos) << step << "\n" << newcomer.out;
        }

        // The version's files lie in the working set's folder on the card:
        // its bus and NAME, then the label's bytes in hexadecimal.
        std::vector<std::string> stored;
        std::error_code ec;
        for (const auto& folder : std::filesystem::directory_iterator(card / "NRV/Versions", ec))
            for (const auto& file : std::filesystem::directory_iterator(folder.path(), ec))
                stored.push_back(folder.path().filename().string() + "/" + file.path().filename().string() + " " +
                                 std::to_string(file.file_size()));
        if (c.card) {
            ASSERT_EQ(stored.size(), 2u) << run.out;
            std::sort(stored.begin(), stored.end());
            EXPECT_EQ(stored[0].substr(0, 2), "1_");
            EXPECT_EQ(stored[0].find('/'), 18u) << stored[0];
            EXPECT_EQ(stored[0].substr(18, 20), "/76312020202020.iop ") << stored[0];
            EXPECT_NE(stored[0].substr(38), "0");
            EXPECT_EQ(stored[1].substr(18), "/76312020202020.vtp 0") << "a bus pool has no VT+ records";
        } else {
            EXPECT_TRUE(stored.empty());
            EXPECT_EQ(cabshell.Log().find("VT: ERROR - VTCardAccessAllowed FALSE\n"), std::string::npos)
                << "no card, so no access to ask for";
        }
        cabshell.Signal(SIGTERM);
        EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    }
}

namespace {

bool KeyboardShown(const testsupport::PaletteImage& s) { return s.At(700, 440) == kSilver; }

bool PadKeysShown(const testsupport::PaletteImage& s)
{
    return s.At(700, 440) == kBlack && s.At(300, 60) == kWhite && s.At(535, 225) == kSilver;
}

bool RangeShown(const testsupport::PaletteImage& s) { return s.At(300, 60) == kWhite && s.At(535, 225) == kWhite; }

bool WorkingSetShown(const testsupport::PaletteImage& s) { return s.At(700, 440) == kBlack && s.At(300, 60) == kBlack; }

}  // namespace

// A working set's input fields edited the way an operator edits them on the
// display: its touches (as the external input module sends them in the
// terminal's automated test mode) open the on-screen keyboard on its input
// string and the number pad on its input number, and what is accepted comes
// back to it as the change messages of ISO 11783-6.
TEST(CabshellProgram, OnScreenKeyboardAndNumberPadEditAWorkingSetsFields)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "needs Pillow (python3-pil) to read the screen";
    testsupport::TempDir dir("cabshell");
    BridgedRoot bridged;
    ASSERT_TRUE(PrepareBridgedRoot(dir, &bridged));
    const std::vector<std::uint16_t>& program = bridged.program;
    const std::vector<std::uint16_t>& peerPorts = bridged.peer;
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    ASSERT_TRUE(cabshell.WaitForDataNoticeGone()) << cabshell.Log();
    ASSERT_EQ(RunShellbridge(dir, "VTSetAutomatedTestMode 1").status, 0);

    UdpBusPeer<testsupport::ScriptedWorkingSet> peer(peerPorts, program, "WS", AtTheTestAddress);
    ASSERT_TRUE(peer.Started());
    testsupport::ScriptedWorkingSet& ws = peer.Peer();
    ASSERT_TRUE(JoinTheTerminal(ws));

    // Its first data mask (1000, 160 pixels right of the screen's edge)
    // holds the two fields.
    constexpr std::uint16_t kString = 2000;
    constexpr std::uint16_t kNumber = 2001;
    std::vector<Bytes> records = vtpoolwriter::ImplementPool({{kString, 20, 100}, {kNumber, 20, 200}});
    records.push_back(vtpoolwriter::InputString(kString).Size(200, 40).Font(998).Background(1).Text("        "));
    records.push_back(
        vtpoolwriter::InputNumber(kNumber).Size(200, 40).Font(998).Background(1).Limits(0, 1000).Scale(0.1f).Decimals(1));
    const Bytes pool = vtpoolwriter::Join(records);
    Bytes transfer = {0x11};
    transfer.insert(transfer.end(), pool.begin(), pool.end());
    const std::uint32_t before = ws.SessionsDone();
    ASSERT_EQ(ws.Send(transfer), 0u);
    ASSERT_TRUE(ws.Await([&] { return ws.SessionsDone() + ws.SessionsFailed() > before; }, 10s));
    ASSERT_EQ(ws.SessionsFailed(), 0u);
    Bytes response;
    ASSERT_EQ(ws.Send({0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    ASSERT_TRUE(ws.Await([&] { return ws.WaitForResponse(0x12, &response, 0ms); }, 10s));
    ASSERT_EQ(response, (Bytes{0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}));
    ASSERT_TRUE(ws.BringHome(1000, 18, &response)) << ::testing::PrintToString(response);
    ASSERT_TRUE(ws.Await([&] {
        const Bytes last = ws.LastStatus();
        return last.size() == 8 && last[1] == ws.Address() && last[2] == 0xE8 && last[3] == 0x03;
    }, 10s));

    auto touch = [&](std::uint16_t x, std::uint16_t y) {
        EXPECT_EQ(ws.SendPointer(true, x, y), 0u);
        EXPECT_EQ(ws.SendPointer(false, x, y), 0u);
    };
    testsupport::PaletteImage screen;
    ASSERT_TRUE(AwaitScreen(ws, dir, WorkingSetShown, &screen));

    // The string: the keyboard opens over the whole screen, "a" and "b" are
    // typed on its keys and Accept sends the text padded to the string's 8.
    touch(280, 120);
    ASSERT_TRUE(AwaitScreen(ws, dir, KeyboardShown, &screen)) << cabshell.Log();
    touch(56, 255);
    touch(260, 305);
    // The keys are drawn as they are pressed and released: the screen is
    // taken again until it settles on the golden image, with "ab" typed and
    // the focus on "b".
    const std::string golden = "keyboard_over_a_working_set.png";
    AwaitScreen(ws, dir, [&](const testsupport::PaletteImage& s) { return MatchesGolden(s, golden); }, &screen);
    ExpectScreenMatchesGolden(screen, golden);
    touch(760, 40);
    ASSERT_TRUE(ws.Await([&] { return ws.WaitForResponse(0x08, &response, 0ms); }, 10s)) << cabshell.Log();
    EXPECT_EQ(response, (Bytes{0x08, 0xD0, 0x07, 0x08, 'a', 'b', ' ', ' ', ' ', ' ', ' ', ' '}));

    // The number (0 to 1000 shown with scale 0.1 and one decimal): the pad
    // opens on it, 12.5 Enter sends the raw 125.
    ASSERT_TRUE(AwaitScreen(ws, dir, WorkingSetShown, &screen));
    touch(280, 220);
    ASSERT_TRUE(AwaitScreen(ws, dir, PadKeysShown, &screen)) << cabshell.Log();
    const std::pair<std::uint16_t, std::uint16_t> k1{292, 267}, k2{366, 267}, k5{366, 201}, k0{329, 333},
        point{440, 333}, enter{513, 333};
    for (const auto& key : {k1, k2, point, k5, enter})
        touch(key.first, key.second);
    ASSERT_TRUE(ws.Await([&] { return ws.WaitForResponse(0x05, &response, 0ms); }, 10s)) << cabshell.Log();
    EXPECT_EQ(response, (Bytes{0x05, 0xD1, 0x07, 0xFF, 0x7D, 0x00, 0x00, 0x00}));

    // 200 lies above the 100.0 shown as the maximum: the pad shows the range
    // instead and the working set hears nothing.
    ASSERT_TRUE(AwaitScreen(ws, dir, WorkingSetShown, &screen));
    touch(280, 220);
    ASSERT_TRUE(AwaitScreen(ws, dir, PadKeysShown, &screen));
    for (const auto& key : {k2, k0, k0, enter})
        touch(key.first, key.second);
    EXPECT_TRUE(AwaitScreen(ws, dir, RangeShown, &screen));

    // The module's keys sent to the terminal: Enter (scan code 0x5A, then
    // its release) acknowledges the message on its focused OK and the pad's
    // keys come back; Escape (0x76) cancels the pad.
    ASSERT_EQ(ws.SendKeys({0x5A}), 0u);
    ASSERT_EQ(ws.SendKeys({0xF0, 0x5A}), 0u);
    EXPECT_TRUE(AwaitScreen(ws, dir, PadKeysShown, &screen)) << cabshell.Log();
    ASSERT_EQ(ws.SendKeys({0x76}), 0u);
    ASSERT_EQ(ws.SendKeys({0xF0, 0x76}), 0u);
    EXPECT_TRUE(AwaitScreen(ws, dir, WorkingSetShown, &screen)) << cabshell.Log();
    for (const Bytes& heard : ws.TakeResponses())
        EXPECT_NE(heard.at(0), 0x05) << "a value out of range reached the working set";

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}
