#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "IPC/IClientAssociation.hpp"
#include "IPC/IPCMessage.hpp"
#include "TestSupport/MessageImage.hpp"
#include "TestSupport/TrackDataPublisher.hpp"
#include "TurnPredictor/TurnPredictorTask.hpp"

class SteppedClock;

namespace tptest {

using Bytes = std::vector<std::uint8_t>;
using Fix = testsupport::TrackDataPublisher::Fix;

// The timer service's clock of the test program.
SteppedClock& Clock();
std::uint32_t Now();
// The program's data root, a temporary folder.
const std::filesystem::path& DataRoot();

template <typename T>
Bytes Message(std::uint32_t type, std::uint32_t length, std::size_t offset, T value)
{
    return testsupport::MessageImage(type, length, offset, value);
}

struct Sent {
    const char* to;
    Bytes bytes;
    bool operator==(const Sent& other) const { return std::string(to) == other.to && bytes == other.bytes; }
};

// Keeps what the task sends, in order, with the destination's queue name.
class Journal {
public:
    class Client : public IClientAssociation {
    public:
        Client(Journal& journal, const char* name) : m_journal(journal), m_name(name) {}
        std::uint32_t SendMessage(const void* message, std::int32_t, std::uint32_t) override
        {
            std::uint32_t length = 0;
            std::memcpy(&length, static_cast<const std::uint8_t*>(message) + 4, 4);
            const auto* p = static_cast<const std::uint8_t*>(message);
            m_journal.sent.push_back({m_name, Bytes(p, p + length)});
            return 0;
        }
        std::uint32_t SendFloat64Message(const std::uint32_t&, const double&, DebugHistory*) override { return 0; }
        std::uint32_t SendFloat32Message(const std::uint32_t&, const float&, DebugHistory*) override { return 0; }
        std::uint32_t SendUInt32Message(const std::uint32_t&, const std::uint32_t&, DebugHistory*) override { return 0; }
        std::uint32_t SendUInt16Message(const std::uint32_t&, const std::uint16_t&, DebugHistory*) override { return 0; }
        std::uint32_t SendUInt8Message(const std::uint32_t&, const std::uint8_t&, DebugHistory*) override { return 0; }
        std::uint32_t SendBoolMessage(const std::uint32_t&, const bool&, DebugHistory*) override { return 0; }
        std::uint32_t SendEventMessage(const std::uint32_t&, DebugHistory*) override { return 0; }

    private:
        Journal& m_journal;
        const char* m_name;
    };

    std::vector<Sent> sent;
    Client ui{*this, "UIKX3Task"};
    Client tones{*this, "GdTrackTonesQ"};
};

// What the task sends, stamped with the clock's present time.
Sent Distance(double distance);
Sent UIEvent(std::uint32_t type);
Sent ToneEvent(std::int32_t event);

// A task with its journal and its track data producer; the prediction mode
// is made current on a straight track unless said otherwise.
struct Rig {
    explicit Rig(std::uint32_t trackingMode = 2, double spacing = 10000.0);

    void Send(const Bytes& m) { task.ProcessMessage(IPCMessage(m.data(), m.size())); }
    void Drive(const Fix& fix) { Send(data.Publish(fix)); }
    TPMode& Mode() { return task.GetPredictMode(); }

    Journal journal;
    TurnPredictorTask task;
    testsupport::TrackDataPublisher data;
};

}  // namespace tptest
