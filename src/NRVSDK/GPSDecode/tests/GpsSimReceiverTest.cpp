// The simulated CAN receiver as a reader of the docs runs it: its own
// process on the UDP bridge, its bus ends given with --udp.
#include "BuildPaths.hpp"
#include "TestSupport/LoopbackPorts.hpp"
#include "TestSupport/WaitFor.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A UDP socket on 127.0.0.1, at port (0: one the kernel picks).
class LoopbackSocket {
public:
    explicit LoopbackSocket(std::uint16_t port = 0) : m_fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        m_bound = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        m_error = m_bound ? 0 : errno;
        socklen_t length = sizeof a;
        if (m_bound && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~LoopbackSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    bool Bound() const { return m_bound; }
    int Error() const { return m_error; }
    std::uint16_t Port() const { return m_port; }

    // The next datagram within the bound, or empty.
    std::vector<std::uint8_t> Receive(std::chrono::milliseconds bound)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(bound.count())) != 1)
            return {};
        std::vector<std::uint8_t> bytes(64);
        const ssize_t n = ::recv(m_fd, bytes.data(), bytes.size(), 0);
        bytes.resize(n > 0 ? std::size_t(n) : 0);
        return bytes;
    }

private:
    int m_fd;
    bool m_bound = false;
    int m_error = 0;
    std::uint16_t m_port = 0;
};

class Receiver {
public:
    explicit Receiver(const std::vector<std::string>& options)
    {
        std::vector<std::string> args = {GPS_SIM_RECEIVER_PROGRAM};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Receiver()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    bool Started() const { return m_pid > 0; }
    // Its exit status; -1 when it did not end within the bound.
    int Wait()
    {
        int status = 0;
        const bool ended = testsupport::WaitFor([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; });
        if (!ended)
            return -1;
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
};

std::uint32_t FrameId(const std::vector<std::uint8_t>& frame)
{
    return std::uint32_t(frame[0]) | std::uint32_t(frame[1]) << 8 | std::uint32_t(frame[2]) << 16 |
           std::uint32_t(frame[3]) << 24;
}

}  // namespace

// Every port of both buses is where --udp puts it: the receiver claims its
// address towards the display's implement-bus port from its own, and holds
// its vehicle-bus port.
TEST(GpsSimReceiver, ItsBusEndsAreTheUdpOptionsPorts)
{
    const std::vector<std::uint16_t> own = testsupport::FreeLoopbackPorts(3);
    ASSERT_EQ(own.size(), 3u);
    LoopbackSocket display;
    ASSERT_TRUE(display.Bound());
    Receiver receiver({"--udp", std::to_string(own[0]), std::to_string(own[1]), std::to_string(own[2]),
                       std::to_string(display.Port()), "--seconds", "30"});
    ASSERT_TRUE(receiver.Started());

    // An address claim (PGN 0xEE00 to all) of address 28, in the bridge's
    // can_frame layout: the identifier with the extended-frame bit.
    constexpr std::uint32_t kClaim = 0x80000000u | 0x18EEFF1Cu;
    bool claimed = false;
    for (int frames = 0; frames < 50 && !claimed; ++frames) {
        const std::vector<std::uint8_t> frame = display.Receive(testsupport::kWaitBound);
        ASSERT_EQ(frame.size(), 16u) << "no frame from the receiver";
        claimed = FrameId(frame) == kClaim && frame[4] == 8;
    }
    ASSERT_TRUE(claimed);

    LoopbackSocket vehicle(own[0]);
    EXPECT_FALSE(vehicle.Bound());
    EXPECT_EQ(vehicle.Error(), EADDRINUSE);
}

TEST(GpsSimReceiver, ABadCommandLineIsRefusedWithItsUsage)
{
    const std::vector<std::vector<std::string>> lines = {
        {"--udp", "47101", "47100", "47103"},    // a port short
        {"--udp", "47101", "47100", "47103", "x"},
        {"--udp", "47101", "47100", "47103", "65536"},
        {"--port", "47103"},                     // the old flag
        {"--seconds"},
        {"--seconds", "ten"},
        {"--socketcan", "vcan0"},
        {"extra"},
    };
    for (const std::vector<std::string>& line : lines) {
        SCOPED_TRACE(line.front() + (line.size() > 1 ? " " + line[1] : ""));
        Receiver receiver(line);
        ASSERT_TRUE(receiver.Started());
        EXPECT_EQ(receiver.Wait(), 2);
    }
}
