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
#include "OSWrapper/FileDescriptor.hpp"

namespace {

constexpr const char* kSocketName = "KX3 Display";
// The sender's reads of an answer that has begun, and the window's writes of it.
constexpr int kIoTimeoutMs = 2000;


bool WaitFor(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    int n;
    do {
        n = ::poll(&p, 1, timeoutMs);
    } while (n < 0 && errno == EINTR);
    return n > 0;
}

bool ReadAll(int fd, void* buffer, std::size_t size)
{
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        if (!WaitFor(fd, POLLIN, kIoTimeoutMs))
            return false;
        ssize_t n = ::recv(fd, p, size, 0);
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

// A peer that stops reading must not hold the writer: each chunk has to find
// room within the time-out.
bool WriteAll(int fd, const void* buffer, std::size_t size)
{
    auto* p = static_cast<const char*>(buffer);
    while (size > 0) {
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(fd, POLLOUT, kIoTimeoutMs))
                return false;
            continue;
        }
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

// The run folder must be a real folder of ours that nobody else can write:
// whoever can replace the socket can pose as the program. A folder we did not
// create is used as it is or refused; changing its mode could lock other users
// out of a shared folder such as /tmp.
bool PrepareRunFolder(const std::string& folder, std::string& error)
{
    if (::mkdir(folder.c_str(), 0700) == 0)
        return true;
    if (errno != EEXIST) {
        error = "cannot create run folder '" + folder + "': " + std::strerror(errno);
        return false;
    }
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        error = "run folder '" + folder + "' is not a folder of this user";
        return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error = "run folder '" + folder +
                "' can be written by other users; set KX3_RUN_DIR to a folder only you can write";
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

bool CopyDataServer::Open(const std::string& socketPath, std::string* error)
{
    Close();
    std::string reason;
    if (!Listen(socketPath, reason)) {
        m_lock.Release();
        if (error != nullptr)
            *error = reason;
        else
            DebugPrintf("CopyDataServer: ERROR - %s\n", reason.c_str());
        return false;
    }
    return true;
}

bool CopyDataServer::Listen(const std::string& socketPath, std::string& error)
{
    sockaddr_un addr;
    if (!FillAddress(socketPath, addr)) {
        error = "socket path too long '" + socketPath + "'";
        return false;
    }
    if (!PrepareRunFolder(ParentOf(socketPath), error))
        return false;
    // Every server holds the socket's lock while it listens, so a socket whose
    // lock is free was left by a run that ended abruptly and is ours to
    // replace; one whose lock is held belongs to a live program.
    std::string lockError;
    if (!m_lock.Acquire(socketPath + ".lock", lockError)) {
        error = "the debug-command socket '" + socketPath + "' is " + lockError;
        return false;
    }
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.Valid()) {
        error = std::string("cannot create a socket: ") + std::strerror(errno);
        return false;
    }
    ::unlink(socketPath.c_str());
    if (::bind(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd.Get(), 8) != 0) {
        error = "cannot listen on '" + socketPath + "': " + std::strerror(errno);
        return false;
    }
    m_fd = fd.Release();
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
    m_lock.Release();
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
            std::string output;
            int result;
            {
                DebugOutputCopy copy(output);
                result = handler(command);
            }
            if (output.size() > kCopyDataMaxReplyText)
                output.resize(kCopyDataMaxReplyText);
            unsigned char reply[8];
            PutU32(reply, static_cast<std::uint32_t>(result));
            PutU32(reply + 4, static_cast<std::uint32_t>(output.size()));
            if (WriteAll(p.fd, reply, sizeof reply))
                WriteAll(p.fd, output.data(), output.size());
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

bool CopyDataServer::ServeOne(const Handler& handler, int timeoutMs, int wakeFd)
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
        if (wakeFd >= 0)
            fds.push_back({wakeFd, POLLIN, 0});
        for (const Pending& p : m_pending) {
            fds.push_back({p.fd, POLLIN, 0});
            wake = std::min(wake, p.deadline);
        }
        const auto waitMs = std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - now, std::chrono::steady_clock::duration::zero())).count();
        int n;
        do {
            n = ::poll(fds.data(), fds.size(), static_cast<int>(waitMs));
        } while (n < 0 && errno == EINTR);
        if (wakeFd >= 0 && (fds[1].revents & POLLIN) != 0)
            return false;
    }
}

CopyDataSendStatus CopyDataSend(std::uint32_t id, const std::u16string* argument, CopyDataReply* reply,
                                const std::string& socketPath, int timeoutMs)
{
    sockaddr_un addr;
    if (!FillAddress(socketPath, addr))
        return CopyDataSendStatus::NotFound;
    FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid())
        return CopyDataSendStatus::Failed;
    if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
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
    if (!WriteAll(fd.Get(), message.data(), message.size()))
        return CopyDataSendStatus::Failed;
    // The window runs the command before it answers; listings take a while.
    // A peer that closes without answering refused us (or died).
    if (!WaitFor(fd.Get(), POLLIN, timeoutMs))
        return CopyDataSendStatus::TimedOut;
    unsigned char header[8];
    if (!ReadAll(fd.Get(), header, sizeof header))
        return CopyDataSendStatus::Failed;
    const std::uint32_t length = GetU32(header + 4);
    if (length > kCopyDataMaxReplyText)
        return CopyDataSendStatus::Failed;
    std::string output(length, '\0');
    if (length > 0 && !ReadAll(fd.Get(), output.data(), length))
        return CopyDataSendStatus::Failed;
    if (reply != nullptr) {
        reply->result = static_cast<int>(GetU32(header));
        reply->output = std::move(output);
    }
    return CopyDataSendStatus::Sent;
}

CopyDataSendStatus CopyDataSend(std::uint32_t id, const std::u16string* argument, int* result,
                                const std::string& socketPath)
{
    CopyDataReply reply;
    const CopyDataSendStatus status = CopyDataSend(id, argument, &reply, socketPath);
    if (status == CopyDataSendStatus::Sent && result != nullptr)
        *result = reply.result;
    return status;
}
