#pragma once

#include "DebugHistory/DebugHistory.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gpstest {

// The OS wrapper, the platform rows and the timer service on a hand-stepped
// clock, brought up for each run of the test program's tests (a repeated run
// sets them up again).
class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        OSWrapperInit();
        DebugHistoryInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        Clock() = new SteppedClock(10000);
        TimerServiceSetClock(Clock());
        ASSERT_EQ(TimerServiceInit(), 0u);
    }
    void TearDown() override
    {
        TimerServiceExit();
        TimerServiceSetClock(nullptr);
        delete Clock();
        Clock() = nullptr;
        // Queue ids are never reused while the queue set is up, and every
        // test spawns the task, its CAN receiver and its consumers afresh:
        // a repeated run starts with a fresh set, as a new start of the
        // program would, or it runs out of queues after a few rounds. Every
        // thread that held a queue has ended by now.
        MsgQReleaseAll();
    }
    static SteppedClock*& Clock()
    {
        static SteppedClock* clock = nullptr;
        return clock;
    }
};

inline SteppedClock& Clock()
{
    return *Environment::Clock();
}

// MT_RS232_DATA messages carrying text, cut into chunks of the given sizes
// (the rest in chunks of the last size).
inline std::vector<RS232DataMessage> DataMessages(std::uint32_t port, const std::string& text,
                                                  std::vector<std::size_t> sizes = {256})
{
    std::vector<RS232DataMessage> out;
    std::size_t at = 0;
    std::size_t k = 0;
    while (at < text.size()) {
        std::size_t n = sizes[k < sizes.size() ? k : sizes.size() - 1];
        ++k;
        if (n > MAX_SIZE_OF_RS232PORT_BUFFER)
            n = MAX_SIZE_OF_RS232PORT_BUFFER;
        n = std::min(n, text.size() - at);
        RS232DataMessage m = IPCMakeMessage<RS232DataMessage>(MT_RS232_DATA);
        m.PortNumber = port;
        m.ByteCount = std::uint16_t(n);
        std::memcpy(m.Data, text.data() + at, n);
        out.push_back(m);
        at += n;
    }
    return out;
}

// A consumer's queue.
class Consumer {
public:
    explicit Consumer(std::uint32_t depth = 200) : m_queue(MsgQCreate(depth, 64)) {}
    ~Consumer() { MsgQDelete(m_queue); }
    Consumer(const Consumer&) = delete;
    Consumer& operator=(const Consumer&) = delete;

    std::uint32_t Queue() const { return m_queue; }
    IPCCommonDataRegistrationMessage
    Registration(std::uint32_t type, std::uint32_t messageType = MT_REGISTER_FOR_COMMON_DATA_UPDATES) const
    {
        auto r = IPCMakeMessage<IPCCommonDataRegistrationMessage>(messageType);
        r.ConsumerQueueId = m_queue;
        r.SubscribedType = type;
        r.DomainId = std::int32_t(SELF_DOMAIN_ID);
        return r;
    }
    // The next update, or an empty vector after the guard.
    std::vector<std::uint8_t> Next(std::uint32_t guardMs = 10000)
    {
        std::vector<std::uint8_t> m(64);
        const int n = MsgQReceive(m_queue, m.data(), 64, guardMs);
        m.resize(n < 0 ? 0 : std::size_t(n));
        return m;
    }
    bool Empty()
    {
        std::uint8_t m[64];
        return MsgQReceive(m_queue, m, sizeof(m), 0) < 0;
    }

private:
    std::uint32_t m_queue;
};

inline bool HistoryHas(DebugHistory& history, const std::string& line)
{
    return testsupport::HistoryText(history).find(line) != std::string::npos;
}

} // namespace gpstest
