#pragma once

#include <cstdint>
#include <vector>

#include "TestSupport/RecordingClient.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "UISupport/UIManager.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIObjectPool.hpp"

namespace uisupport_test {

// The user interface's commands recorded as the terminal receives them:
// a client with its pool on a recording terminal, registered as the pool
// the user interface sends through. One at a time.
class RecordedTerminal {
public:
    using Bytes = std::vector<std::uint8_t>;

    RecordedTerminal()
    {
        s_pool = &m_pool;
        if (!m_recorder.Ready())
            return;
        m_recorder.Attach(m_client, m_pool);
        UIManagerSetPoolAccess([] { return s_pool; }, [] {});
    }
    ~RecordedTerminal()
    {
        UIManagerSetPoolAccess(nullptr, nullptr);
        s_pool = nullptr;
    }
    RecordedTerminal(const RecordedTerminal&) = delete;
    RecordedTerminal& operator=(const RecordedTerminal&) = delete;

    bool Ready() const { return m_recorder.Ready(); }
    // Everything sent so far, taken out of the recorder. An ESC sent after
    // it marks the end, so nothing still on its way is missed.
    std::vector<Bytes> Sent()
    {
        const Bytes marker = {0x92, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        UIManager::SendEscape();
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
    VI& Client() { return m_client; }
    SteppedClock& Clock() { return m_recorder.Clock(); }

private:
    static inline VIObjectPool* s_pool = nullptr;
    testsupport::TempDir m_root{"uisupport"};
    testsupport::RecordingClient m_recorder{m_root.Str().c_str()};
    VI m_client;
    VIObjectPool m_pool;
};

} // namespace uisupport_test
