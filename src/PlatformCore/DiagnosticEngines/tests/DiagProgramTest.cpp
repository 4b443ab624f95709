#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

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
    NodeProcess(const std::string& table, const std::string& out, int port)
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
            const std::string p[4] = {std::to_string(port), std::to_string(port + 1), std::to_string(port + 2),
                                      std::to_string(port + 3)};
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
std::pair<std::string, int> Tool(int port, const std::string& command)
{
    const std::string line = std::string(DIAG_TOOL_PROGRAM) + " --udp " + std::to_string(port + 1) + " " +
                             std::to_string(port) + " " + std::to_string(port + 3) + " " + std::to_string(port + 2) +
                             " " + command + " 2>/dev/null";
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
    const int port = 41000 + int(getpid() % 4000) * 4;
    NodeProcess node(table, out, port);
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadAll(out).find("ready:") != std::string::npos; }))
        << ReadAll(out);

    auto [listed, status] = Tool(port, "nodes");
    EXPECT_EQ(status, 0) << listed;
    EXPECT_NE(listed.find("node 0x30 NOD diagnostic addresses readable"), std::string::npos) << listed;
    EXPECT_EQ(node.Stop(), 0);
    const std::string printed = ReadAll(out);
    EXPECT_NE(printed.find("tx DM16 to F9: 06 00 0A 00 4E 4F 44"), std::string::npos) << printed;

    auto [alone, aloneStatus] = Tool(port, "nodes");
    EXPECT_EQ(aloneStatus, 1) << "no controller answers: " << alone;
    EXPECT_EQ(Tool(port, "fly").second, 2);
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
    const int port = 36000 + int(getpid() % 1200) * 4;  // apart from the other checks' ports
    NodeProcess node(table, out, port);
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadAll(out).find("ready:") != std::string::npos; }))
        << ReadAll(out);

    auto [written, writtenStatus] = Tool(port, "write 0x30 12 4711");
    EXPECT_EQ(writtenStatus, 0) << written;
    EXPECT_NE(written.find("write: address 12 = 4711"), std::string::npos) << written;
    EXPECT_EQ(Count(ReadAll(out), "write 12 = 4711"), 1u) << ReadAll(out);
    auto [read, readStatus] = Tool(port, "read 0x30 12");
    EXPECT_EQ(readStatus, 0) << read;
    EXPECT_NE(read.find("address 12: 4711"), std::string::npos) << read;

    EXPECT_EQ(Tool(port, "write 0x30 14 77").second, 1) << "not offered in a normal session";
    EXPECT_EQ(ReadAll(out).find("write 14"), std::string::npos) << ReadAll(out);
    auto [engineering, engineeringStatus] = Tool(port, "--engineering write 0x30 14 77");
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
    const int port = 20000 + int(getpid() % 4000) * 4;  // apart from the other check's ports
    NodeProcess node(table, out, port);
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadAll(out).find("ready:") != std::string::npos; }))
        << ReadAll(out);

    auto [addresses, addressesStatus] = Tool(port, "addresses 0x30");
    EXPECT_EQ(addressesStatus, 0) << addresses;
    for (const char* line : {"address 1: trouble codes", "address 10: 1234", "address 20: hello", "addresses: 3"})
        EXPECT_NE(addresses.find(line), std::string::npos) << line << "\n" << addresses;
    auto [read, readStatus] = Tool(port, "read 0x30 20");
    EXPECT_EQ(readStatus, 0) << read;
    EXPECT_NE(read.find("address 20: hello"), std::string::npos) << read;
    EXPECT_EQ(Tool(port, "read 0x30 30").second, 1) << "not in the table";

    node.Say("on 520 4");
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadAll(out).find("fault 520/4 active") != std::string::npos; }));
    auto [dtcs, dtcsStatus] = Tool(port, "dtcs 0x30");
    EXPECT_EQ(dtcsStatus, 0) << dtcs;
    EXPECT_NE(dtcs.find("dtc SPN 520 FMI 4 count 1 active"), std::string::npos) << dtcs;
    EXPECT_NE(dtcs.find("dtcs: 1"), std::string::npos) << dtcs;
    node.Say("off 520 4");
    ASSERT_TRUE(testsupport::WaitFor([&] { return ReadAll(out).find("fault 520/4 inactive") != std::string::npos; }));
    auto [clear, clearStatus] = Tool(port, "clear 0x30");
    EXPECT_EQ(clearStatus, 0) << clear;
    EXPECT_NE(clear.find("clear: done"), std::string::npos) << clear;
    auto [after, afterStatus] = Tool(port, "dtcs 0x30");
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
        const std::string p[4] = {std::to_string(port + 1), std::to_string(port), std::to_string(port + 3),
                                  std::to_string(port + 2)};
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

}  // namespace
