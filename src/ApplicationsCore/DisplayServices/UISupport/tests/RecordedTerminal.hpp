#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "TestSupport/RecordingClient.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "UISupport/UICommandRouter.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UITerminalEpoch.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIObjectPool.hpp"

namespace uisupport_test {

// The user interface's commands recorded as the terminal receives them:
// a client with its pool on a recording terminal, registered as the pool
// the user interface sends through. One at a time, each a fresh terminal:
// the ids of run-time objects start again and nothing counts as sent.
class RecordedTerminal {
public:
    using Bytes = std::vector<std::uint8_t>;

    RecordedTerminal()
    {
        UIStartFreshTerminal();
        // The recorder released every queue, whose ids the next queues take:
        // page events must not reach one of them for a queue gone.
        CommandRouterClearSubscribers();
        s_pool = &m_pool;
        if (!m_recorder.Ready())
            return;
        m_recorder.Attach(m_client, m_pool);
        UIManagerSetPoolAccess(
            [] {
                if (s_beforeSend)
                    std::exchange(s_beforeSend, nullptr)();
                return s_pool;
            },
            [] {});
    }
    ~RecordedTerminal()
    {
        UIManagerSetPoolAccess(nullptr, nullptr);
        s_pool = nullptr;
        s_beforeSend = nullptr;
    }
    RecordedTerminal(const RecordedTerminal&) = delete;
    RecordedTerminal& operator=(const RecordedTerminal&) = delete;

    bool Ready() const { return m_recorder.Ready(); }
    // Everything sent so far, taken out of the recorder. A command sent
    // after it marks the end, so nothing still on its way is missed: a
    // number for an object no pool has, which no field sends (fields do
    // send ESC, so an ESC would mark the end too early).
    std::vector<Bytes> Sent()
    {
        const Bytes marker = {0xA8, 0xFE, 0xFF, 0xFF, 0x4D, 0x41, 0x52, 0x4B};
        UIManager::ChangeNumericValue(0xFFFE, 0x4B52414D);
        std::vector<Bytes> sent;
        testsupport::WaitFor([&] {
            sent = m_recorder.Peek();
            return !sent.empty() && sent.back() == marker;
        });
        m_recorder.Clear();
        if (!sent.empty() && sent.back() == marker)
            sent.pop_back();
        return sent;
    }
    // Runs once, in the sending thread, as the next command is about to go:
    // another task's write lands exactly between a field's reads.
    void BeforeNextSend(std::function<void()> action) { s_beforeSend = std::move(action); }
    VI& Client() { return m_client; }
    SteppedClock& Clock() { return m_recorder.Clock(); }

private:
    static inline VIObjectPool* s_pool = nullptr;
    static inline std::function<void()> s_beforeSend;
    testsupport::TempDir m_root{"uisupport"};
    testsupport::RecordingClient m_recorder{m_root.Str().c_str()};
    VI m_client;
    VIObjectPool m_pool;
};

// The last object pool transfer among the commands, as the terminal gathers
// it (0x11 and the records): a long one comes over the bypass as chunks
// whose first data chunk stands for the function code. announced: the
// length the long transfer announced, or the short one's.
inline std::vector<std::uint8_t> Reassemble(const std::vector<std::vector<std::uint8_t>>& sent,
                                            std::size_t& announced)
{
    std::vector<std::uint8_t> transfer;
    announced = 0;
    for (const std::vector<std::uint8_t>& m : sent) {
        if (m.empty())
            continue;
        if (m[0] == 0x5E && m.size() >= 6 && m[1] == 0x00) {
            announced = m[2] | m[3] << 8 | m[4] << 16 | std::size_t(m[5]) << 24;
            transfer = {0x11};
        } else if (m[0] == 0x5F) {
            transfer.insert(transfer.end(), m.begin() + 1, m.end());
        } else if (m[0] == 0x11) {
            transfer = m;
            announced = m.size();
        }
    }
    return transfer;
}

} // namespace uisupport_test
