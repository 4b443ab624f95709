#include "CopyDataChannel/CopyDataChannel.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "OSWrapper/DebugPrint.hpp"

namespace {

constexpr const char* kSocketName = "KX3 Display";

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool WriteAll(int fd, const void* buffer, std::size_t size)
{
    auto* p = static_cast<const char*>(buffer);
    while (size > 0) {
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void PutU32(unsigned char* out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t GetU32(const unsigned char* in)
{
    return static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
           static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24;
}

bool FillAddress(const std::string& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

std::string ParentOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The run folder must be a real folder of ours that nobody else can enter:
// whoever can reach the socket can run any debug command.
bool PrepareRunFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        DebugPrintf("CopyDataServer: ERROR - cannot create run folder '%s' (%s)\n", folder.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        DebugPrintf("CopyDataServer: ERROR - run folder '%s' is not a folder of this user\n", folder.c_str());
        return false;
    }
    if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        DebugPrintf("CopyDataServer: ERROR - cannot restrict run folder '%s'\n", folder.c_str());
        return false;
    }
    return true;
}

}  // namespace

std::string CopyDataRunFolder()
{
    if (const char* dir = std::getenv("KX3_RUN_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    return "/tmp/kx3-display-" + std::to_string(::geteuid());
}

std::string CopyDataSocketPath() { return CopyDataRunFolder() + "/" + kSocketName; }

CopyDataServer::~CopyDataServer() { Close(); }

bool CopyDataServer::Open(const std::string& socketPath)
{
    Close();
    sockaddr_un addr;
    if (!FillAddress(socketPath, addr)) {
        DebugPrintf("CopyDataServer: ERROR - socket path too long '%s'\n", socketPath.c_str());
        return false;
    }
    if (!PrepareRunFolder(ParentOf(socketPath)))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // A socket left by an earlier run that ended abruptly is ours to replace.
    ::unlink(socketPath.c_str());
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        DebugPrintf("CopyDataServer: ERROR - cannot listen on '%s' (%s)\n", socketPath.c_str(), std::strerror(errno));
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = socketPath;
    return true;
}

void CopyDataServer::Close()
{
    while (!m_pending.empty())
        Drop(m_pending.size() - 1);
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(m_path.c_str());
    m_fd = -1;
}

void CopyDataServer::Drop(std::size_t index)
{
    ::close(m_pending[index].fd);
    m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(index));
}

void CopyDataServer::AcceptWaiting()
{
    while (true) {
        int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        ucred cred{};
        socklen_t len = sizeof cred;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::geteuid()) {
            DebugPrintf("CopyDataServer: WARNING - debug command from uid %u refused\n",
                        static_cast<unsigned>(cred.uid));
            ::close(fd);
            continue;
        }
        if (m_pending.size() == kCopyDataMaxPending) {
            DebugPrintf("CopyDataServer: WARNING - too many unfinished debug commands, the oldest is dropped\n");
            Drop(0);
        }
        m_pending.push_back(
            {fd, std::chrono::steady_clock::now() + std::chrono::milliseconds(kCopyDataRequestTimeoutMs), {}});
    }
}

// Reads what has arrived on every unfinished connection and runs the first
// request that is complete.
CopyDataServer::Outcome CopyDataServer::Progress(const Handler& handler)
{
    Outcome outcome = Outcome::None;
    const auto now = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < m_pending.size();) {
        Pending& p = m_pending[i];
        bool ended = false;
        while (!ended) {
            std::size_t wanted = 8;
            if (p.bytes.size() >= 8) {
                const std::uint32_t size = GetU32(reinterpret_cast<const unsigned char*>(p.bytes.data()) + 4);
                if (size > kCopyDataMaxBytes || size % 2 != 0) {
                    DebugPrintf("CopyDataServer: WARNING - debug command %u with bad data size %u refused\n",
                                GetU32(reinterpret_cast<const unsigned char*>(p.bytes.data())), size);
                    ended = true;
                    break;
                }
                wanted = 8 + size;
            }
            if (p.bytes.size() == wanted)
                break;
            char buffer[4096];
            const std::size_t ask = std::min(sizeof buffer, wanted - p.bytes.size());
            const ssize_t n = ::recv(p.fd, buffer, ask, MSG_DONTWAIT);
            if (n > 0) {
                p.bytes.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // Nothing more for now, or the peer gave up.
            ended = !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
            break;
        }
        const bool complete = !ended && p.bytes.size() >= 8 &&
                              p.bytes.size() == 8 + GetU32(reinterpret_cast<const unsigned char*>(p.bytes.data()) + 4);
        if (complete && outcome != Outcome::Ran) {
            const auto* data = reinterpret_cast<const unsigned char*>(p.bytes.data());
            CopyDataCommand command;
            command.id = GetU32(data);
            const std::uint32_t size = GetU32(data + 4);
            if (size > 0) {
                command.hasData = true;
                for (std::uint32_t k = 8; k + 1 < 8 + size; k += 2) {
                    const char16_t c = static_cast<char16_t>(data[k] | data[k + 1] << 8);
                    if (c == u'\0')
                        break;  // the terminator ends the text, whatever follows
                    command.argument.push_back(c);
                }
            }
            const int result = handler(command);
            unsigned char reply[4];
            PutU32(reply, static_cast<std::uint32_t>(result));
            WriteAll(p.fd, reply, sizeof reply);
            Drop(i);
            outcome = Outcome::Ran;
            continue;
        }
        if (ended || (!complete && now >= p.deadline)) {
            if (!ended)
                DebugPrintf("CopyDataServer: WARNING - debug command not complete within %d ms, dropped\n",
                            kCopyDataRequestTimeoutMs);
            Drop(i);
            if (outcome == Outcome::None)
                outcome = Outcome::Ended;
            continue;
        }
        ++i;
    }
    return outcome;
}

bool CopyDataServer::ServeOne(const Handler& handler, int timeoutMs)
{
    if (m_fd < 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        AcceptWaiting();
        const Outcome outcome = Progress(handler);
        if (outcome != Outcome::None)
            return outcome == Outcome::Ran;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return false;
        // Sleep until a peer sends, connects, or the nearest deadline passes.
        auto wake = end;
        std::vector<pollfd> fds;
        fds.push_back({m_fd, POLLIN, 0});
        for (const Pending& p : m_pending) {
            fds.push_back({p.fd, POLLIN, 0});
            wake = std::min(wake, p.deadline);
        }
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - now, std::chrono::steady_clock::duration::zero())).count();
        int n;
        do {
            n = ::poll(fds.data(), fds.size(), static_cast<int>(waitMs));
        } while (n < 0 && errno == EINTR);
    }
}

CopyDataSendStatus CopyDataSend(std::uint32_t id, const std::u16string* argument, int* result,
                                const std::string& socketPath)
{
    sockaddr_un addr;
    if (!FillAddress(socketPath, addr))
        return CopyDataSendStatus::NotFound;
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return CopyDataSendStatus::Failed;
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return CopyDataSendStatus::NotFound;

    std::string message(8, '\0');
    const bool withData = argument != nullptr && !argument->empty();
    std::uint32_t size = withData ? static_cast<std::uint32_t>((argument->size() + 1) * 2) : 0;
    PutU32(reinterpret_cast<unsigned char*>(message.data()), id);
    PutU32(reinterpret_cast<unsigned char*>(message.data()) + 4, size);
    if (withData) {
        for (char16_t c : *argument) {
            message.push_back(static_cast<char>(c & 0xFF));
            message.push_back(static_cast<char>(c >> 8));
        }
        message.push_back('\0');
        message.push_back('\0');
    }
    if (!WriteAll(fd.get(), message.data(), message.size()))
        return CopyDataSendStatus::Failed;
    // The window runs the command before it answers; listings can take a while.
    unsigned char reply[4];
    std::size_t got = 0;
    while (got < sizeof reply) {
        ssize_t n = ::recv(fd.get(), reply + got, sizeof reply - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return CopyDataSendStatus::Failed;
        got += static_cast<std::size_t>(n);
    }
    if (result != nullptr)
        *result = static_cast<int>(GetU32(reply));
    return CopyDataSendStatus::Sent;
}
