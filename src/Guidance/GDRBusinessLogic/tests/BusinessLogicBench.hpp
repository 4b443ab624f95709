#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "ContextData/ComponentContextData.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "IPC/IClientAssociation.hpp"
#include "TestSupport/TempDir.hpp"

namespace gdrbltest {

// The task keeps its context store: the context files need a data root. A
// test that builds a task holds one of these first.
struct ContextRoot {
    ContextRoot()
    {
        FSSetDataRoot(dir.Str());
        ContextDataInitialize();
    }
    ~ContextRoot() { ContextDataShutdown(); }
    testsupport::TempDir dir{"gdrbench"};
};

// One message as a destination received it.
struct SentRecord {
    std::uint32_t client = 0;  // entry of the task's association table
    std::uint32_t type = 0;
    std::uint32_t length = 0;
    std::vector<std::uint8_t> bytes;
    std::int32_t timeout = 0;
    bool accepted = true;  // false when the destination answered a failure
};

// The value of type T at a byte offset of a journalled message; zero past its end.
template <typename T>
T ValueAt(const SentRecord& r, std::size_t offset)
{
    T value{};
    if (offset + sizeof(T) <= r.bytes.size())
        std::memcpy(&value, r.bytes.data() + offset, sizeof(T));
    return value;
}

// Puts a recording association in every entry of a business logic task's
// table (the empty one stays empty) and gives the task's own back at the end.
// All destinations write into one journal, so the order across destinations
// shows. A destination can be told to answer like a full queue (22) or a
// missing one (32): the attempt is journalled as not accepted.
class BusinessLogicBench {
public:
    explicit BusinessLogicBench(GDRBusinessLogicTask& task);
    ~BusinessLogicBench();
    BusinessLogicBench(const BusinessLogicBench&) = delete;
    BusinessLogicBench& operator=(const BusinessLogicBench&) = delete;

    std::vector<SentRecord> Sent() const;
    // Only the accepted messages to one destination.
    std::vector<SentRecord> SentTo(std::uint32_t client) const;
    void Clear();
    void Answer(std::uint32_t client, std::uint32_t status);

private:
    class Recorder;
    GDRBusinessLogicTask& m_task;
    mutable std::mutex m_lock;
    std::vector<SentRecord> m_sent;
    std::array<std::unique_ptr<Recorder>, GDRBusinessLogicTask::CLIENT_COUNT> m_recorders;
};

}  // namespace gdrbltest
