/*
 * Drives a task controller engine in tests without a bus or a clock. FakeSystem answers the
 * engine's questions about nodes and keeps what it sends, its timer calls, wake-ups and reported
 * failures; the Take methods hand these lists out and empty them. The recording handlers and the
 * storage write their calls as text, and those sharing one CallLog show their order relative to
 * each other. Session builds client messages as bytes, feeds them to OnISOMessage and fires timers
 * by calling OnTimer, so the test decides when time passes. Boot comes first, since it connects
 * the system and starts the engine.
 */
#include "EngineSession.hpp"

#include "TaskController/TCE_NameFields.hpp"
#include "TaskController/TCE_ProcessDataMessageBase.hpp"

#include "TestSupport/HexText.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tcetest {

namespace {

// All nine fields must agree, so two NAMEs that differ only in the identity number are different
// nodes.
bool SameName(const TCE_NameFields& a, const TCE_NameFields& b)
{
    return a.selfConfigurable == b.selfConfigurable && a.industryGroup == b.industryGroup &&
           a.deviceClassInstance == b.deviceClassInstance && a.deviceClass == b.deviceClass &&
           a.function == b.function && a.functionInstance == b.functionInstance && a.ecuInstance == b.ecuInstance &&
           a.manufacturerCode == b.manufacturerCode && a.identityNumber == b.identityNumber;
}

TCE_NameFields Decode(const Name& name)
{
    std::uint8_t bytes[8];
    std::copy(name.begin(), name.end(), bytes);
    return TCE_DecodeNameFields(bytes);
}

// Swaps under the lock, so an entry added from another thread lands either in the returned list or
// in the next one, not in both and not in neither.
template <typename T>
std::vector<T> TakeAll(std::mutex& mutex, std::vector<T>& from)
{
    std::lock_guard<std::mutex> guard(mutex);
    std::vector<T> taken;
    taken.swap(from);
    return taken;
}

// The label has no terminator; exactly 7 bytes are read.
std::string Label(const std::uint8_t* label)
{
    return Hex(Bytes(label, label + 7));
}

} // namespace

// Has to match the structure label that DdopWriter::Minimal writes.
const Bytes kMinimalStructureLabel = {'S', 'T', 'R', 'U', 'C', 'T', '1'};

// The second argument is ignored and the NAME alone decides. The map is walked in index order, so
// of two nodes with one NAME the lower index is found.
std::uint8_t FakeSystem::FindNodeByName(const TCE_NameFields& name, std::uint8_t)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    for (const auto& [index, known] : m_nodes) {
        if (SameName(Decode(known), name))
            return index;
    }
    return TCE_NODE_NONE;
}

void FakeSystem::SendMessage(TCE_ProcessDataMessageBase* message)
{
    // The message is turned into bytes during the call; its pointer is not kept.
    Bytes bytes(static_cast<std::size_t>(message->GetDataLength()));
    EXPECT_EQ(message->Build(bytes.data()), 0);
    // Holds for every message the engine sends: a wrong parameter group or priority fails the test
    // here, even if the test does not look at that message.
    EXPECT_EQ(message->GetParameterGroup(), 0xCB00u);
    EXPECT_EQ(message->GetPriority(), 3);
    // Taken only after the message has been built, so none of its methods run under the lock.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_sent.push_back(Sent{message->GetDestination(), std::move(bytes)});
}

bool FakeSystem::ControlTimer(bool start, std::uint8_t timerId, std::uint16_t durationMs, bool periodic)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_timerCalls.push_back(TimerCall{start, timerId, durationMs, periodic});
    // A stop succeeds whatever the id; a start fails only for a listed id. With refusedTimers {1},
    // starting timer 1 gives false and stopping it gives true. The call is recorded in each case.
    return !start || std::find(refusedTimers.begin(), refusedTimers.end(), timerId) == refusedTimers.end();
}

bool FakeSystem::WakeEngine(std::uint8_t id)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_wakes.push_back(id);
    return true;
}

void FakeSystem::PublishEngine()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    ++m_published;
}

void FakeSystem::ReportDebugCode(int code, void*)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_debugCodes.push_back(code);
}

void FakeSystem::GetNameFields(std::uint8_t nodeIndex, TCE_NameFields* name)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // An unknown node yields default fields, not a failure.
    const auto it = m_nodes.find(nodeIndex);
    *name = it != m_nodes.end() ? Decode(it->second) : TCE_NameFields{};
}

// Node 3 has address 0x83. The cast wraps, so indices from 0x80 on would start again at 0x00.
std::uint8_t FakeSystem::GetAddress(std::uint8_t nodeIndex)
{
    // Addresses differ from node indices, so a mix-up shows.
    return static_cast<std::uint8_t>(0x80 + nodeIndex);
}

void FakeSystem::ReportActivationFailure(std::uint8_t nodeIndex, std::uint32_t objectPoolError,
                                         std::uint16_t parentObjectId, std::uint16_t faultingObjectId)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_failures.push_back(ActivationFailure{nodeIndex, objectPoolError, parentObjectId, faultingObjectId});
}

void FakeSystem::AddNode(std::uint8_t nodeIndex, const Name& name)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Adding an index again replaces its NAME.
    m_nodes[nodeIndex] = name;
}

std::vector<Sent> FakeSystem::TakeSent()
{
    return TakeAll(m_mutex, m_sent);
}

std::vector<int> FakeSystem::TakeDebugCodes()
{
    return TakeAll(m_mutex, m_debugCodes);
}

std::vector<TimerCall> FakeSystem::TakeTimerCalls()
{
    return TakeAll(m_mutex, m_timerCalls);
}

std::vector<std::uint8_t> FakeSystem::TakeWakes()
{
    return TakeAll(m_mutex, m_wakes);
}

std::vector<ActivationFailure> FakeSystem::TakeFailures()
{
    return TakeAll(m_mutex, m_failures);
}

int FakeSystem::PublishCount() const
{
    // Unlike the Take methods this resets nothing; the count grows over the whole life of the
    // object.
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_published;
}

void CallLog::Add(const std::string& entry)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_entries.push_back(entry);
}

std::vector<std::string> CallLog::Take()
{
    return TakeAll(m_mutex, m_entries);
}

void RecordingDataHandler::OnDesignatorChanged(std::uint16_t objectId, std::string designator)
{
    // With the name "h1", object 2 and the text "Work" the entry reads "h1 designator 2 Work".
    m_log.Add(m_name + " designator " + std::to_string(objectId) + " " + designator);
}

void RecordingDataHandler::OnValue(std::uint16_t elementNumber, std::uint16_t ddi, std::int32_t value)
{
    // Numbers are decimal and the value keeps its sign: element 3, DDI 0x0074 and -5 give "h1
    // value 3 116 -5".
    m_log.Add(m_name + " value " + std::to_string(elementNumber) + " " + std::to_string(ddi) + " " +
              std::to_string(value));
}

void RecordingDataHandler::OnPDNACK(std::uint16_t elementNumber, std::uint16_t ddi, std::uint32_t errorCodes)
{
    m_log.Add(m_name + " nack " + std::to_string(elementNumber) + " " + std::to_string(ddi) + " " +
              std::to_string(errorCodes));
}

void RecordingDataHandler::OnTaskStateChanged(std::uint32_t taskState)
{
    m_log.Add(m_name + " task " + std::to_string(taskState));
}

void RecordingConnectionHandler::OnPoolActivated(std::uint8_t nodeIndex,
                                                 std::shared_ptr<const TCE_DeviceConfigurationDescription> pool,
                                                 std::uint32_t* taskState)
{
    // The task state is read before the hook runs, so a change made by the hook does not show in
    // this entry.
    m_log.Add(m_name + " activated " + std::to_string(nodeIndex) + " task " + std::to_string(*taskState));
    lastPool = std::move(pool);
    // Runs last, so the hook already finds the entry in the log and lastPool set.
    if (duringActivated)
        duringActivated();
}

void RecordingConnectionHandler::OnWorkingSetLost(std::uint8_t nodeIndex)
{
    m_log.Add(m_name + " lost " + std::to_string(nodeIndex));
}

void RecordingConnectionHandler::OnPoolDeactivated(std::uint8_t nodeIndex)
{
    m_log.Add(m_name + " deactivated " + std::to_string(nodeIndex));
}

void RecordingStorage::GetStoredStructureLabel(std::uint8_t* label, const TCE_NameFields* nameFields,
                                               TCE_DeviceConfigurationDescription*)
{
    // The label is logged as it was passed in and left unchanged.
    m_log.Add("storage read " + Label(label));
    lastName = *nameFields;
    if (duringRead)
        duringRead();
}

void RecordingStorage::StorePool(std::shared_ptr<const TCE_DeviceConfigurationDescription> pool)
{
    // A null pool and a pool without a device object both give "none".
    m_log.Add(std::string("storage store ") + (pool && pool->GetDeviceObject() != nullptr ? "DVC" : "none"));
    if (duringStore)
        duringStore();
}

std::unique_ptr<TCE_WorkingSet> TestEngine::CreateWorkingSet(std::uint8_t nodeIndex, std::uint8_t memberCount)
{
    // Returns before the record is made, so created lists only the calls that went on to the real
    // engine.
    if (failCreation)
        return nullptr;
    created.emplace_back(nodeIndex, memberCount);
    return TaskControllerEngine::CreateWorkingSet(nodeIndex, memberCount);
}

Session::Session() = default;

void Session::Boot()
{
    engine.SetSystemInterface(&system);
    EXPECT_TRUE(engine.Start());
    engine.OnTimer(TaskControllerEngine::kStartupTimer);
    // Drops the messages and timer calls of the start, so the first Take in a test shows only its
    // own effects. Debug codes, wake-ups and the publish count are kept.
    system.TakeSent();
    system.TakeTimerCalls();
}

void Session::ProcessData(std::uint8_t node, const Bytes& bytes)
{
    engine.OnISOMessage(0xCB00, node, static_cast<std::uint32_t>(bytes.size()), bytes.data());
}

void Session::Master(std::uint8_t node, std::uint8_t byte0)
{
    // Only byte 0 carries data, the number of members; the rest is 0xFF filler. Any value can be
    // sent, including ones a real client would not use.
    const Bytes bytes = {byte0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    engine.OnISOMessage(TaskControllerEngine::kWorkingSetMasterPGN, node, 8, bytes.data());
}

void Session::Member(std::uint8_t node, const Name& name)
{
    // The payload is the member's 8-byte NAME, while node is the sender.
    engine.OnISOMessage(TaskControllerEngine::kWorkingSetMemberPGN, node, 8, name.data());
}

void Session::Task(std::uint8_t node, bool active)
{
    // Command nibble 0xF in byte 0 marks the client's task message, and bit 0 of byte 4 is its
    // task state.
    ProcessData(node, {0xFF, 0xFF, 0xFF, 0xFF, static_cast<std::uint8_t>(active ? 0x01 : 0x00), 0xFF, 0xFF, 0xFF});
}

void Session::Upload(std::uint8_t node, const Bytes& pool)
{
    const auto size = static_cast<std::uint32_t>(pool.size());
    // 0x41 asks to transfer a pool and announces its size, lowest byte first: 300 bytes give 0x2C,
    // 0x01, 0x00, 0x00.
    ProcessData(node, {0x41, static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                       static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24), 0xFF, 0xFF,
                       0xFF});
    // 0x61 is the transfer itself, one command byte followed by the whole pool. It is handed over
    // as one reassembled message of pool size plus 1.
    Bytes transfer = {0x61};
    transfer.insert(transfer.end(), pool.begin(), pool.end());
    ProcessData(node, transfer);
}

void Session::UploadAndActivate(std::uint8_t node, const Bytes& pool)
{
    Upload(node, pool);
    // 0x81 with 0xFF in byte 1 activates the pool. The answers to all three messages are dropped
    // after it.
    ProcessData(node, Bytes8({0x81, 0xFF}));
    system.TakeSent();
}

void Session::Connect(std::uint8_t node)
{
    Master(node, 1);
    Task(node, true);
    UploadAndActivate(node, testsupport::DdopWriter::Minimal().GetBytes());
    // One status tick runs here, so that the status following the activation is dropped now and
    // not met by the test.
    engine.OnTimer(TaskControllerEngine::kStatusTimer);
    system.TakeSent();
}

int Session::StatusByte4()
{
    engine.OnTimer(TaskControllerEngine::kStatusTimer);
    const std::vector<Sent> sent = system.TakeSent();
    // The status is the 8-byte message that starts with 0xFE. Everything else sent so far is taken
    // and lost with it, so a test must take its answers before calling this.
    for (const Sent& s : sent) {
        if (s.bytes.size() == 8 && s.bytes[0] == 0xFE)
            return s.bytes[4];
    }
    return -1;
}

Bytes Bytes8(std::initializer_list<std::uint8_t> bytes)
{
    Bytes out(bytes);
    // Pads with 0xFF: {0x81, 0xFF} becomes 0x81 and seven times 0xFF. A list longer than 8 is cut.
    out.resize(8, 0xFF);
    return out;
}

std::string Hex(const Bytes& bytes)
{
    return testsupport::HexText(bytes);
}

} // namespace tcetest
