#pragma once

#include <cstdint>
#include <vector>

#include "ISO11783/ISOClient.hpp"
#include "TimerService/SteppedClock.hpp"

class VI;
class VIObjectPool;

namespace testsupport {

// A terminal client whose terminal is a recorder: the program's stack on the
// default controller, on a hand-stepped clock, with a node on the bypass that
// keeps every command a client sends it (BypassInbox). A client attached with
// Attach sends there as one that found its terminal would; Inject hands the
// client a terminal message as its message thread would. One at a time.
class RecordingClient {
public:
    using Bytes = std::vector<std::uint8_t>;

    // dataRoot: the data root the program's files are read from.
    explicit RecordingClient(const char* dataRoot);
    ~RecordingClient();
    RecordingClient(const RecordingClient&) = delete;
    RecordingClient& operator=(const RecordingClient&) = delete;

    // False when the stack or the recorder could not be set up.
    bool Ready() const { return m_ready; }

    // Points the client's context at the recorder and joins client and pool.
    void Attach(VI& client, VIObjectPool& pool);
    // The commands recorded so far, oldest first, taken out of the recorder;
    // waits (a guard of seconds, not a timing) until count have come.
    std::vector<Bytes> Take(std::size_t count);
    // What came so far, left in the recorder.
    std::vector<Bytes> Peek() const;
    void Clear();
    // The client's own handling of one terminal message.
    void Inject(VI& client, const Bytes& bytes);

    SteppedClock& Clock() { return m_clock; }
    ISOReceiverHandle Receiver() const { return m_receiver; }

private:
    SteppedClock m_clock{1000};
    ISOReceiverHandle m_receiver = nullptr;
    std::uint8_t m_terminal;
    bool m_ready = false;
};

} // namespace testsupport
