/*
 * Picks UDP ports by binding them on loopback, then claiming each under a name that other
 * processes running this code also try to take. FreeLoopbackPorts keeps a port only when both
 * steps succeed. Its UDP sockets are closed before it returns but the claims stay open, so a later
 * call in the same process skips ports already given out.
 */
#include "TestSupport/LoopbackPorts.hpp"

#include <arpa/inet.h>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

bool ClaimForThisTest(std::uint16_t port)
{
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un name{};
    name.sun_family = AF_UNIX;
    const std::string claim = "cabshell-test-udp-" + std::to_string(port);
    std::memcpy(name.sun_path + 1, claim.data(), claim.size());  // sun_path[0] = 0: abstract
    // Abstract names are compared over their whole length, so only the bytes in use count: port
    // 10000 gives 1 + 23 after the family field.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + claim.size());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&name), length) != 0) {
        ::close(fd);
        return false;
    }
    return true;  // the socket stays open, and with it the claim
}

std::vector<std::uint16_t> FreeLoopbackPorts(std::size_t count)
{
    constexpr unsigned kFirst = 10000;
    unsigned ephemeral = 32768;
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    if (!(range >> ephemeral) || ephemeral <= kFirst + 1000)
        ephemeral = 32768;
    const unsigned span = ephemeral - kFirst;
    const unsigned start = std::random_device{}() % span;
    std::vector<int> sockets;
    std::vector<std::uint16_t> ports;
    for (unsigned k = 0; k < span && ports.size() < count; ++k) {
        // Wraps round inside the range: with a span of 22768 and start 22767, port 32767 is
        // followed by 10000.
        const auto port = static_cast<std::uint16_t>(kFirst + (start + k) % span);
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || !ClaimForThisTest(port)) {
            ::close(s);
            continue;
        }
        sockets.push_back(s);
        ports.push_back(port);
    }
    for (int s : sockets)
        ::close(s);
    // Holds fewer than count ports when the whole range was tried without finding enough.
    return ports;
}

}  // namespace testsupport
