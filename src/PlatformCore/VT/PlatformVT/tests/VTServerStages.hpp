#pragma once

#include <thread>

#include "MessageLibrary/VTMessagePump.hpp"
#include "PlatformVT/VT.hpp"

namespace vtserver_test {

// The terminal's two stages on threads of their own, as its message threads
// run them; a message of no kind ends each. Tests and benchmarks share it.
class VTServerStages {
public:
    VTServerStages()
        : m_first([] { Run(TheVT().GetHandConnection(), true); }),
          m_second([] { Run(TheVT().GetConnection(), false); })
    {
    }
    ~VTServerStages()
    {
        const std::uint8_t stop[8] = {};
        TheVT().GetHandConnection().Post(VTMessage::kNoSource, stop, sizeof stop, VT_MSG_KIND_NONE);
        TheVT().GetConnection().Post(VTMessage::kNoSource, stop, sizeof stop, VT_MSG_KIND_NONE);
        m_first.join();
        m_second.join();
    }

private:
    static void Run(VTMessagePump& pump, bool first)
    {
        for (;;) {
            VTMessage* message = pump.Receive();
            if (message == nullptr)
                return;
            const bool stop = message->GetKind() == VT_MSG_KIND_NONE;
            if (!stop)
                first ? TheVT().HandleIncomingMessage(*message) : TheVT().HandleMessage(*message);
            pump.ReleaseMessage(message);
            if (stop)
                return;
        }
    }
    std::thread m_first;
    std::thread m_second;
};

} // namespace vtserver_test
