#pragma once

// A task controller engine with a recording stand-in for the system around
// it: every message sent is kept as the 8 bytes that would go on the bus,
// timers are fired by hand, and the working sets' messages are written as a
// client puts them on the bus (ISO 11783-10 byte layouts).
#include "TaskController/TaskControllerEngine.hpp"
#include "TaskController/TCE_DeviceConfigDescriptionStorageInterface.hpp"
#include "TaskController/TCE_SystemInterface.hpp"
#include "TaskController/TCE_WorkingSet.hpp"
#include "TaskController/TCE_WorkingSetConnectionUpdateInterface.hpp"
#include "TaskController/TCE_WorkingSetDataUpdateInterface.hpp"

#include "TestSupport/DdopWriter.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tcetest {

using Bytes = std::vector<std::uint8_t>;
using Name = testsupport::DdopWriter::Name;

struct Sent {
    std::uint8_t destination;
    Bytes bytes;
};

struct TimerCall {
    bool start;
    std::uint8_t id;
    std::uint16_t durationMs;
    bool periodic;
    bool operator==(const TimerCall&) const = default;
};

struct ActivationFailure {
    std::uint8_t nodeIndex;
    std::uint32_t objectPoolError;
    std::uint16_t parentId;
    std::uint16_t faultingId;
    bool operator==(const ActivationFailure&) const = default;
};

class FakeSystem : public TCE_SystemInterface {
public:
    std::uint8_t FindNodeByName(const TCE_NameFields& name, std::uint8_t nodeIndex) override;
    void SendMessage(TCE_ProcessDataMessageBase* message) override;
    bool ControlTimer(bool start, std::uint8_t timerId, std::uint16_t durationMs, bool periodic) override;
    // Recorded; the test runs the engine's OnTimer for it by hand.
    bool WakeEngine(std::uint8_t id) override;
    void PublishEngine() override;
    void ReportDebugCode(int code, void* engine) override;
    void GetNameFields(std::uint8_t nodeIndex, TCE_NameFields* name) override;
    std::uint8_t GetAddress(std::uint8_t nodeIndex) override;
    void ReportActivationFailure(std::uint8_t nodeIndex, std::uint32_t objectPoolError, std::uint16_t parentObjectId,
                                 std::uint16_t faultingObjectId) override;

    // A node on the bus whose NAME the stack knows.
    void AddNode(std::uint8_t nodeIndex, const Name& name);

    std::vector<Sent> TakeSent();
    std::vector<int> TakeDebugCodes();
    std::vector<TimerCall> TakeTimerCalls();
    std::vector<std::uint8_t> TakeWakes();
    std::vector<ActivationFailure> TakeFailures();
    int PublishCount() const;

    // Timer ids whose start is refused.
    std::vector<std::uint8_t> refusedTimers;

private:
    mutable std::mutex m_mutex;
    std::vector<Sent> m_sent;
    std::vector<int> m_debugCodes;
    std::vector<TimerCall> m_timerCalls;
    std::vector<std::uint8_t> m_wakes;
    std::vector<ActivationFailure> m_failures;
    std::map<std::uint8_t, Name> m_nodes;
    int m_published = 0;
};

// Every call any handler hears, in order, named by the handler.
class CallLog {
public:
    void Add(const std::string& entry);
    std::vector<std::string> Take();

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

class RecordingDataHandler : public TCE_WorkingSetDataUpdateInterface {
public:
    RecordingDataHandler(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnDesignatorChanged(std::uint16_t objectId, std::string designator) override;
    void OnValue(std::uint16_t elementNumber, std::uint16_t ddi, std::int32_t value) override;
    void OnPDNACK(std::uint16_t elementNumber, std::uint16_t ddi, std::uint32_t errorCodes) override;
    void OnTaskStateChanged(std::uint32_t taskState) override;

private:
    CallLog& m_log;
    std::string m_name;
};

class RecordingConnectionHandler : public TCE_WorkingSetConnectionUpdateInterface {
public:
    RecordingConnectionHandler(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnPoolActivated(std::uint8_t nodeIndex, std::shared_ptr<const TCE_DeviceConfigurationDescription> pool,
                         std::uint32_t* taskState) override;
    void OnWorkingSetLost(std::uint8_t nodeIndex) override;
    void OnPoolDeactivated(std::uint8_t nodeIndex) override;

    std::shared_ptr<const TCE_DeviceConfigurationDescription> lastPool;
    std::function<void()> duringActivated;

private:
    CallLog& m_log;
    std::string m_name;
};

class RecordingStorage : public TCE_DeviceConfigDescriptionStorageInterface {
public:
    explicit RecordingStorage(CallLog& log) : m_log(log) {}
    void GetStoredStructureLabel(std::uint8_t* label, const TCE_NameFields* nameFields,
                                 TCE_DeviceConfigurationDescription* pool) override;
    void StorePool(std::shared_ptr<const TCE_DeviceConfigurationDescription> pool) override;

    // Run inside the calls, while the engine shows what it is busy with.
    std::function<void()> duringRead;
    std::function<void()> duringStore;
    TCE_NameFields lastName;

private:
    CallLog& m_log;
};

// The engine with working-set creation that can be made to fail, and that
// records the member count each working set was made with.
class TestEngine : public TaskControllerEngine {
public:
    bool failCreation = false;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> created;

protected:
    std::unique_ptr<TCE_WorkingSet> CreateWorkingSet(std::uint8_t nodeIndex, std::uint8_t memberCount) override;
};

// The structure label an upload of the minimal pool is answered with.
extern const Bytes kMinimalStructureLabel;

class Session {
public:
    Session();

    // SetSystemInterface, Start and the start-up timer: the engine runs and
    // its first status and timer calls are taken away.
    void Boot();

    void ProcessData(std::uint8_t node, const Bytes& bytes);
    void Master(std::uint8_t node, std::uint8_t byte0);
    void Member(std::uint8_t node, const Name& name);
    void Task(std::uint8_t node, bool active);
    // Announces, transfers and activates a pool; the answers are taken away.
    void UploadAndActivate(std::uint8_t node, const Bytes& pool);
    void Upload(std::uint8_t node, const Bytes& pool);
    // A working set with the minimal pool active, its task state 1 and its
    // status answers taken away.
    void Connect(std::uint8_t node);

    // Fires the status tick and returns byte 4 of the status sent, -1 when none.
    int StatusByte4();

    FakeSystem system;
    TestEngine engine;
    CallLog log;
};

Bytes Bytes8(std::initializer_list<std::uint8_t> bytes);
std::string Hex(const Bytes& bytes);

} // namespace tcetest
