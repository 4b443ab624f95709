#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CANController/UdpCanBackend.hpp"
#include "TestSupport/LoopbackPorts.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "BuildPaths.hpp"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// diag_node as its own process on the UDP bridge, its standard input a pipe
// of the test's and its output a file.
class NodeProcess {
public:
    NodeProcess(const std::string& table, const std::string& out, const std::vector<std::uint16_t>& ports)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(fds[0], 0);
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(o, 1);
            dup2(o, 2);
            close(fds[1]);
            const std::string p[4] = {std::to_string(ports[0]), std::to_string(ports[1]), std::to_string(ports[2]),
                                      std::to_string(ports[3])};
            execl(DIAG_NODE_PROGRAM, "diag_node", "--udp", p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(),
                  "--table", table.c_str(), "--tla", "NOD", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[0]);
        m_in = fds[1];
    }
    ~NodeProcess() { Stop(); }
    void Say(const std::string& line)
    {
        const std::string l = line + "\n";
        EXPECT_EQ(write(m_in, l.data(), l.size()), ssize_t(l.size()));
    }
    int Stop()
    {
        if (m_pid <= 0)
            return -1;
        Say("quit");
        int status = 0;
        waitpid(m_pid, &status, 0);
        close(m_in);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
};

// The tool's run: its output and exit status.
std::pair<std::string, int> Tool(const std::vector<std::uint16_t>& ports, const std::string& command)
{
    const std::string line = std::string(DIAG_TOOL_PROGRAM) + " --udp " + std::to_string(ports[1]) + " " +
                             std::to_string(ports[0]) + " " + std::to_string(ports[3]) + " " +
                             std::to_string(ports[2]) + " " + command + " 2>/dev/null";
    FILE* p = popen(line.c_str(), "r");
    std::string out;
    char buffer[256];
    while (p && fgets(buffer, sizeof buffer, p))
        out += buffer;
    const int status = p ? pclose(p) : -1;
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(DiagProgram, ToolListsTheNodeWithItsThreeLettersOverTheUdpBridge)
{
    testsupport::TempDir dir;
    const std::string table = (dir.Path() / "table.txt").string();
    const std::string out = (dir.Path() / "node.txt").string();
    std::ofstream(table) << "0 0 - 0 0 0\n10 0 - 0 0 5 1234\nfault 520 4 3 1 0\n";
    const std::vector<std::uint16_t> ports = testsupport::FreeLoopbackPorts(4);
    ASSERT_EQ(ports.size(), 4u);
    NodeProcess node(table, out, ports);
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadAll(out).find("ready:") != std::string::npos; }))
        << ReadAll(out);

    auto [listed, status] = Tool(ports, "nodes");
    EXPECT_EQ(status, 0) << listed;
    EXPECT_NE(listed.find("node 0x30 NOD diagnostic addresses readable"), std::string::npos) << listed;
    EXPECT_EQ(node.Stop(), 0);
    const std::string printed = ReadAll(out);
    EXPECT_NE(printed.find("tx DM16 to F9: 06 00 0A 00 4E 4F 44"), std::string::npos) << printed;

    auto [alone, aloneStatus] = Tool(ports, "nodes");
    EXPECT_EQ(aloneStatus, 1) << "no controller answers: " << alone;
    EXPECT_EQ(Tool(ports, "fly").second, 2);
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The controller's input addresses written by the service tool: each write
// comes to the controller as a DM14 write with its value, which the next
// read gives back; an address offered only in engineering mode is not
// there for a normal session and is written in an engineering one.
TEST(DiagProgram, ToolWritesTheInputAddressesOfTheNodeTheEngineeringOnesInEngineeringMode)
{
    testsupport::TempDir dir;
    const std::string table = (dir.Path() / "table.txt").string();
    const std::string out = (dir.Path() / "node.txt").string();
    std::ofstream(table) << "0 0 - 0 0 0\n12 5 - 0 0 5 100\n14 5 2 0 0 5 300\n";
    const std::vector<std::uint16_t> ports = testsupport::FreeLoopbackPorts(4);
    ASSERT_EQ(ports.size(), 4u);
    NodeProcess node(table, out, ports);
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadAll(out).find("ready:") != std::string::npos; }))
        << ReadAll(out);

    auto [written, writtenStatus] = Tool(ports, "write 0x30 12 4711");
    EXPECT_EQ(writtenStatus, 0) << written;
    EXPECT_NE(written.find("write: address 12 = 4711"), std::string::npos) << written;
    EXPECT_EQ(Count(ReadAll(out), "write 12 = 4711"), 1u) << ReadAll(out);
    auto [read, readStatus] = Tool(ports, "read 0x30 12");
    EXPECT_EQ(readStatus, 0) << read;
    EXPECT_NE(read.find("address 12: 4711"), std::string::npos) << read;

    EXPECT_EQ(Tool(ports, "write 0x30 14 77").second, 1) << "not offered in a normal session";
    EXPECT_EQ(ReadAll(out).find("write 14"), std::string::npos) << ReadAll(out);
    auto [engineering, engineeringStatus] = Tool(ports, "--engineering write 0x30 14 77");
    EXPECT_EQ(engineeringStatus, 0) << engineering;
    const std::string printed = ReadAll(out);
    const std::size_t session = printed.find("session: engineering");
    ASSERT_NE(session, std::string::npos) << printed;
    EXPECT_NE(printed.find("write 14 = 77", session), std::string::npos) << printed;
    EXPECT_EQ(node.Stop(), 0);
}

// The service tool and the controller as two processes: the address table
// and values from the controller's file, a fault switched on at the
// controller and cleared by the tool, and a session whose tool is killed
// midway, which the controller drops after 1000 ms.
TEST(DiagProgram, ToolReadsTheAddressesAndTroubleCodesOfTheNode)
{
    testsupport::TempDir dir;
    const std::string table = (dir.Path() / "table.txt").string();
    const std::string out = (dir.Path() / "node.txt").string();
    std::ofstream(table) << "0 0 - 0 0 0\n1 0 - 0 0 0\n10 0 - 0 0 5 1234\n20 0 - 0 1 8 hello\n"
                            "fault 520 4 3 1 0\n";
    const std::vector<std::uint16_t> ports = testsupport::FreeLoopbackPorts(4);
    ASSERT_EQ(ports.size(), 4u);
    NodeProcess node(table, out, ports);
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadAll(out).find("ready:") != std::string::npos; }))
        << ReadAll(out);

    auto [addresses, addressesStatus] = Tool(ports, "addresses 0x30");
    EXPECT_EQ(addressesStatus, 0) << addresses;
    for (const char* line : {"address 1: trouble codes", "address 10: 1234", "address 20: hello", "addresses: 3"})
        EXPECT_NE(addresses.find(line), std::string::npos) << line << "\n" << addresses;
    auto [read, readStatus] = Tool(ports, "read 0x30 20");
    EXPECT_EQ(readStatus, 0) << read;
    EXPECT_NE(read.find("address 20: hello"), std::string::npos) << read;
    EXPECT_EQ(Tool(ports, "read 0x30 30").second, 1) << "not in the table";

    node.Say("on 520 4");
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadAll(out).find("fault 520/4 active") != std::string::npos; }));
    auto [dtcs, dtcsStatus] = Tool(ports, "dtcs 0x30");
    EXPECT_EQ(dtcsStatus, 0) << dtcs;
    EXPECT_NE(dtcs.find("dtc SPN 520 FMI 4 count 1 active"), std::string::npos) << dtcs;
    EXPECT_NE(dtcs.find("dtcs: 1"), std::string::npos) << dtcs;
    node.Say("off 520 4");
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadAll(out).find("fault 520/4 inactive") != std::string::npos; }));
    auto [clear, clearStatus] = Tool(ports, "clear 0x30");
    EXPECT_EQ(clearStatus, 0) << clear;
    EXPECT_NE(clear.find("clear: done"), std::string::npos) << clear;
    auto [after, afterStatus] = Tool(ports, "dtcs 0x30");
    EXPECT_EQ(afterStatus, 0) << after;
    EXPECT_NE(after.find("dtcs: 0"), std::string::npos) << after;

    // Killed midway: no end of session is written, the controller ends it.
    const std::size_t opened = Count(ReadAll(out), "session: normal");
    const std::size_t ended = Count(ReadAll(out), "session: none");
    const pid_t tool = fork();
    if (tool == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string p[4] = {std::to_string(ports[1]), std::to_string(ports[0]), std::to_string(ports[3]),
                                  std::to_string(ports[2])};
        execl(DIAG_TOOL_PROGRAM, "diag_tool", "--udp", p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(),
              "addresses", "0x30", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(tool, 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return Count(ReadAll(out), "session: normal") > opened; }));
    kill(tool, SIGKILL);
    const auto killed = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(tool, &status, 0);
    ASSERT_EQ(Count(ReadAll(out), "session: none"), ended) << "the tool ended the session before its kill\n"
                                                          << ReadAll(out).substr(ReadAll(out).size() > 1500 ? ReadAll(out).size() - 1500 : 0);
    ASSERT_TRUE(testsupport::WaitFor([&] { return Count(ReadAll(out), "session: none") > ended; },
                                     std::chrono::seconds(5), std::chrono::milliseconds(5)));
    const auto waited = std::chrono::steady_clock::now() - killed;
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_EQ(node.Stop(), 0);
}

// A tool of the test's own on diag_node's bus: frames sent and heard as
// they are over the UDP bridge.
class BridgePeer {
public:
    explicit BridgePeer(const std::vector<std::uint16_t>& ports) : m_backend({ports[1], ports[0]}, {ports[3], ports[2]})
    {
        m_open = m_backend.Open([this](std::uint8_t bus, const CanWireFrame& f) {
            if (bus != 0)
                return;
            std::lock_guard lock(m_lock);
            m_heard.push_back(f);
            m_changed.notify_all();
        }) == 0;
    }
    ~BridgePeer() { m_backend.Close(); }
    bool Open() const { return m_open; }
    void Send(std::uint32_t id, std::initializer_list<std::uint8_t> data)
    {
        CanWireFrame f;
        f.id = id;
        f.length = std::uint8_t(data.size());
        std::copy(data.begin(), data.end(), f.data.begin());
        EXPECT_EQ(m_backend.Send(0, f), 0);
    }
    // The next frame heard; false when none came within the guard.
    bool Next(CanWireFrame& out, std::chrono::milliseconds guard = std::chrono::seconds(5))
    {
        std::unique_lock lock(m_lock);
        if (!m_changed.wait_for(lock, guard, [this] { return !m_heard.empty(); }))
            return false;
        out = m_heard.front();
        m_heard.pop_front();
        return true;
    }

private:
    UdpCanBackend m_backend;
    bool m_open = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<CanWireFrame> m_heard;
};

constexpr std::uint32_t kNodeAddress = 0x30;
constexpr std::uint32_t kToolAddress = 0xF9;

std::uint32_t FormatOf(const CanWireFrame& f) { return f.id >> 16 & 0xFF; }
std::uint32_t SpecificOf(const CanWireFrame& f) { return f.id >> 8 & 0xFF; }
bool FromNode(const CanWireFrame& f) { return (f.id & 0xFF) == kNodeAddress; }
std::uint32_t PgnAt(const CanWireFrame& f, int at) { return f.data[at] | f.data[at + 1] << 8 | f.data[at + 2] << 16; }

// A tool asks the controller for DM1 and, 10 ms later, for DM2, while the
// DM1 answer is being broadcast: the DM2 answer, also a broadcast, lists the
// two previously active codes every time, never as eight 0xFF bytes, and no
// request is refused. Each try starts as a periodic DM1 has just ended, so
// that no other broadcast of the controller comes before the two answers.
TEST(DiagProgram, Dm2AskedForJustAfterDm1ListsBothPreviouslyActiveCodesInTenOfTenTries)
{
    testsupport::TempDir dir;
    const std::string table = (dir.Path() / "table.txt").string();
    const std::string out = (dir.Path() / "node.txt").string();
    std::ofstream(table) << "0 0 - 0 0 0\n1 0 - 0 0 0\n"
                            "fault 510 3 3 1 0\nfault 520 4 3 1 0\nfault 530 5 3 1 0\nfault 540 6 3 1 0\n";
    const std::vector<std::uint16_t> ports = testsupport::FreeLoopbackPorts(4);
    ASSERT_EQ(ports.size(), 4u);
    NodeProcess node(table, out, ports);
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadAll(out).find("ready:") != std::string::npos; }))
        << ReadAll(out);
    for (const char* line : {"on 510 3", "on 520 4", "on 530 5", "on 540 6"})
        node.Say(line);
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadAll(out).find("fault 540/6 active") != std::string::npos; }))
        << ReadAll(out);
    node.Say("off 530 5");
    node.Say("off 540 6");
    ASSERT_TRUE(testsupport::WaitFor([&] {
        const std::string printed = ReadAll(out);
        return printed.find("fault 530/5 inactive") != std::string::npos &&
               printed.find("fault 540/6 inactive") != std::string::npos;
    })) << ReadAll(out);

    BridgePeer tool(ports);
    ASSERT_TRUE(tool.Open());
    // The tool's address claim: a service tool's NAME.
    tool.Send(0x18EEFF00 | kToolAddress, {0x2A, 0x00, 0x20, 0x00, 0x00, 0x82, 0x00, 0xA0});
    const std::set<std::pair<std::uint32_t, std::uint32_t>> previous{{530, 5}, {540, 6}};
    for (int attempt = 0; attempt < 10; ++attempt) {
        SCOPED_TRACE(attempt);
        // The last data packet of a periodic DM1.
        CanWireFrame f;
        std::uint32_t packetsLeft = 0;
        bool inDm1 = false;
        for (;;) {
            ASSERT_TRUE(tool.Next(f)) << "no periodic DM1\n" << ReadAll(out);
            if (!FromNode(f) || SpecificOf(f) != 0xFF)
                continue;
            if (FormatOf(f) == 0xEC && f.data[0] == 32) {
                inDm1 = PgnAt(f, 5) == 0xFECA;
                packetsLeft = f.data[3];
            } else if (FormatOf(f) == 0xEB && inDm1 && packetsLeft > 0 && --packetsLeft == 0) {
                break;
            }
        }
        timespec at{};
        clock_gettime(CLOCK_MONOTONIC, &at);
        tool.Send(0x18EA0000 | kNodeAddress << 8 | kToolAddress, {0xCA, 0xFE, 0x00});
        // The second request 10 ms after the first, as the tool's timing says.
        at.tv_nsec += 10000000;
        if (at.tv_nsec >= 1000000000) {
            at.tv_nsec -= 1000000000;
            ++at.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
        }
        tool.Send(0x18EA0000 | kNodeAddress << 8 | kToolAddress, {0xCB, 0xFE, 0x00});

        // The node's frames until its DM2 answer is whole.
        std::vector<std::uint8_t> dm2;
        std::uint32_t dm2Size = 0;
        bool inDm2 = false;
        while (dm2Size == 0 || dm2.size() < dm2Size) {
            ASSERT_TRUE(tool.Next(f)) << "no DM2 answer\n" << ReadAll(out);
            if (!FromNode(f))
                continue;
            const std::uint32_t format = FormatOf(f);
            ASSERT_NE(format, 0xE8u) << "refused: " << std::hex << PgnAt(f, 5);
            ASSERT_FALSE(format == 0xFE && SpecificOf(f) == 0xCB) << "DM2 as a single frame, byte 0 " << int(f.data[0]);
            if (format == 0xEC && f.data[0] == 32) {
                inDm2 = PgnAt(f, 5) == 0xFECB;
                if (inDm2)
                    dm2Size = f.data[1] | f.data[2] << 8;
            } else if (format == 0xEB && inDm2) {
                dm2.insert(dm2.end(), f.data.begin() + 1, f.data.begin() + f.length);
            }
        }
        dm2.resize(dm2Size);
        ASSERT_EQ(dm2Size, 10u) << "lamps, reserved byte and two codes";
        EXPECT_NE(dm2[0], 0xFF);
        std::set<std::pair<std::uint32_t, std::uint32_t>> listed;
        for (std::size_t at2 = 2; at2 + 4 <= dm2.size(); at2 += 4)
            listed.insert({dm2[at2] | dm2[at2 + 1] << 8 | (dm2[at2 + 2] >> 5) << 16, dm2[at2 + 2] & 0x1Fu});
        EXPECT_EQ(listed, previous);
    }
    EXPECT_EQ(node.Stop(), 0);
}

}  // namespace
