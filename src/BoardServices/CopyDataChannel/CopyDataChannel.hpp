#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "OSWrapper/HostLockFile.hpp"

// Stand-in for the window's WM_COPYDATA debug commands: the program's window
// listens on a UNIX-domain socket in a private run folder, and the
// debug-command extension connects to it instead of finding the window.
//
// One request per connection, little-endian: u32 command id, u32 data size in
// bytes, then the data (the UTF-16 argument with its terminator, or nothing).
// The answer is the command's i32 result, then u32 text size and the text the
// command printed (8-bit, as the console got it), so the sender sees the
// command's output where it typed the command.

struct CopyDataCommand {
    std::uint32_t id = 0;
    std::u16string argument;  // without the terminator; empty when no data came
    bool hasData = false;
};

// Folder of the socket: $KX3_RUN_DIR when set, else /tmp/kx3-display-<uid>.
std::string CopyDataRunFolder();
// The socket's path inside the run folder; named after the window.
std::string CopyDataSocketPath();

// Largest data part accepted; the window keeps only 200 characters anyway.
constexpr std::uint32_t kCopyDataMaxBytes = 64 * 1024;
// Time a peer has for its whole request, counted from the connection.
constexpr int kCopyDataRequestTimeoutMs = 2000;
// Connections whose request is still coming in; beyond this the oldest one is
// dropped.
constexpr std::size_t kCopyDataMaxPending = 64;
// Longest output text returned; the console still gets all of it.
constexpr std::uint32_t kCopyDataMaxReplyText = 1024 * 1024;
// How long a sender waits for the answer: long listings take a moment, but a
// program that no longer serves its socket must not hold the shell for ever.
constexpr int kCopyDataReplyTimeoutMs = 15000;

class CopyDataServer {
public:
    using Handler = std::function<int(const CopyDataCommand&)>;

    CopyDataServer() = default;
    ~CopyDataServer();
    CopyDataServer(const CopyDataServer&) = delete;
    CopyDataServer& operator=(const CopyDataServer&) = delete;

    // Creates the run folder (mode 0700) unless it exists, takes the socket's
    // lock file and listens. An existing folder must be ours and writable by
    // nobody else; its mode is never changed. False, with the reason in
    // `error` (or logged when error is null), when the folder cannot be used
    // or another live program serves the socket (its socket is left alone).
    bool Open(const std::string& socketPath = CopyDataSocketPath(), std::string* error = nullptr);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Serves at most one connection within timeoutMs (0 = don't wait). It
    // never waits on a single peer: requests are read as their bytes arrive,
    // across calls, each within kCopyDataRequestTimeoutMs of its connection, so
    // a slow or silent peer cannot hold the window loop or the other senders.
    // A peer of another user is refused without running anything. What the
    // handler prints on this thread goes back with its result. Returns true
    // when a command was run, false when the time ran out or a connection
    // ended without one. A readable wakeFd (when given) also ends the wait
    // with false; reading it is the caller's business.
    bool ServeOne(const Handler& handler, int timeoutMs = 0, int wakeFd = -1);

private:
    struct Pending {
        int fd = -1;
        std::chrono::steady_clock::time_point deadline;
        std::string bytes;
    };
    enum class Outcome { None, Ran, Ended };

    bool Listen(const std::string& socketPath, std::string& error);
    void AcceptWaiting();
    Outcome Progress(const Handler& handler);
    void Drop(std::size_t index);

    int m_fd = -1;
    std::string m_path;
    std::deque<Pending> m_pending;
    HostLockFile m_lock;
};

enum class CopyDataSendStatus { Sent, NotFound, Failed, TimedOut };

struct CopyDataReply {
    int result = 0;
    std::string output;  // what the command printed
};

// Sends one command and waits (at most timeoutMs) for its answer.
CopyDataSendStatus CopyDataSend(std::uint32_t id, const std::u16string* argument, CopyDataReply* reply,
                                const std::string& socketPath = CopyDataSocketPath(),
                                int timeoutMs = kCopyDataReplyTimeoutMs);
// The same, keeping only the result.
CopyDataSendStatus CopyDataSend(std::uint32_t id, const std::u16string* argument, int* result,
                                const std::string& socketPath = CopyDataSocketPath());
