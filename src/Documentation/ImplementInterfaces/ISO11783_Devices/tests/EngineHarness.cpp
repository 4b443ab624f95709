/*
 * Runs a real TaskControllerEngine between recording ends, so that tests can play the working set
 * and read back what the engine sends. The constructor takes one working set from startup through
 * pool upload to a running task. After that WorkingSetValue feeds in values, Drain ticks the send
 * timer and collects the messages from RecordingSystem, and RecordingDevice notes the calls that
 * reach a device. Both recorders swap their list out under a mutex, so a Take returns what has
 * arrived since the one before.
 */
#include "EngineHarness.hpp"

#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TaskController/TCE_ProcessDataMessageBase.hpp"
#include "TestSupport/DdopWriter.hpp"
#include "TestSupport/HexText.hpp"

#include <gtest/gtest.h>

namespace isodevtest {

std::uint8_t RecordingSystem::FindNodeByName(const TCE_NameFields&, std::uint8_t)
{
    return 254;
}

void RecordingSystem::SendMessage(TCE_ProcessDataMessageBase* message)
{
    // The message states its length first and then writes itself into the buffer. This happens
    // before the destination is looked at, so a broadcast that fails to build fails the test as
    // well.
    Bytes bytes(static_cast<std::size_t>(message->GetDataLength()));
    EXPECT_EQ(message->Build(bytes.data()), 0);
    // The status the engine broadcasts is not what the device asked for.
    if (message->GetDestination() != EngineHarness::kNode)
        return;
    std::lock_guard<std::mutex> guard(m_mutex);
    m_sent.push_back(std::move(bytes));
}

bool RecordingSystem::ControlTimer(bool, std::uint8_t, std::uint16_t, bool)
{
    // Reports success without starting a timer; time passes when a test or the harness calls
    // OnTimer.
    return true;
}

std::vector<Bytes> RecordingSystem::Take()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    std::vector<Bytes> taken;
    taken.swap(m_sent);
    return taken;
}

namespace {

void ProcessData(TaskControllerEngine& engine, const Bytes& bytes)
{
    engine.OnISOMessage(0xCB00, EngineHarness::kNode, static_cast<std::uint32_t>(bytes.size()), bytes.data());
}

} // namespace

EngineHarness::EngineHarness()
{
    // Set before the start, so that whatever the engine sends from then on goes to the recorder.
    engine.SetSystemInterface(&system);
    EXPECT_TRUE(engine.Start());
    // Fired by hand, because ControlTimer starts nothing that could expire.
    engine.OnTimer(TaskControllerEngine::kStartupTimer);
    const Bytes master = {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    engine.OnISOMessage(TaskControllerEngine::kWorkingSetMasterPGN, kNode, 8, master.data());
    const Bytes pool = testsupport::DdopWriter::Sprayer().GetBytes();
    const auto size = static_cast<std::uint32_t>(pool.size());
    // Announces the pool's size with the low byte first: 300 bytes (0x012C) would be sent as 2C 01
    // 00 00.
    ProcessData(engine, {0x41, static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                         static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24), 0xFF,
                         0xFF, 0xFF});
    // The whole pool follows the lead byte in one message, without being split up.
    Bytes transfer = {0x61};
    transfer.insert(transfer.end(), pool.begin(), pool.end());
    ProcessData(engine, transfer);
    ProcessData(engine, {0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    WorkingSetTask(true);
    // Clears what upload and activation have queued, so that a test's first Drain holds what the
    // test itself caused.
    Drain();
    system.Take();
    EXPECT_EQ(engine.CheckPoolActive(kNode), 0);
}

std::vector<std::string> EngineHarness::Drain()
{
    std::vector<std::string> sent;
    // Ends with the first tick that brings nothing for the working set. As a tick sends one
    // command, three queued commands take four ticks.
    for (;;) {
        engine.OnTimer(TaskControllerEngine::kSendTimer);
        const std::vector<Bytes> now = system.Take();
        if (now.empty())
            return sent;
        for (const Bytes& b : now)
            sent.push_back(Hex(b));
    }
}

void EngineHarness::WorkingSetValue(std::uint16_t element, std::uint16_t ddi, std::int32_t value)
{
    // Converted to unsigned so that the shifts below give plain two's complement bytes; -1 becomes
    // FF FF FF FF.
    const auto v = static_cast<std::uint32_t>(value);
    // The first byte holds the command in its low half and the element's low four bits in its high
    // half, and the second byte holds the rest of the element. Element 18 (0x12) gives 23 01.
    ProcessData(engine, {static_cast<std::uint8_t>(0x03 | ((element & 0x0F) << 4)),
                         static_cast<std::uint8_t>(element >> 4), static_cast<std::uint8_t>(ddi),
                         static_cast<std::uint8_t>(ddi >> 8), static_cast<std::uint8_t>(v),
                         static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
                         static_cast<std::uint8_t>(v >> 24)});
}

void EngineHarness::WorkingSetTask(bool active)
{
    ProcessData(engine,
                {0xFF, 0xFF, 0xFF, 0xFF, static_cast<std::uint8_t>(active ? 0x01 : 0x00), 0xFF, 0xFF, 0xFF});
}

void RecordingDevice::Add(const std::string& entry)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_calls.push_back(entry);
}

// The entry names kind and value but not the section, so it does not tell which section was meant.
void RecordingDevice::OnSectionValue(ISO_DeviceSection&, BindingKind kind, std::int32_t value)
{
    Add("section value kind " + std::to_string(kind) + " " + std::to_string(value));
}

void RecordingDevice::SetDeviceWorkState(std::int32_t value)
{
    Add("device work state " + std::to_string(value));
}

void RecordingDevice::SetDeviceValue(std::int32_t value)
{
    Add("device value " + std::to_string(value));
}

void RecordingDevice::OnFunctionWorkState(ISO_DeviceFunction&, std::int32_t value)
{
    Add("function work state " + std::to_string(value));
}

void RecordingDevice::SetSectionWorkState(ISO_DeviceSection&, std::int32_t value)
{
    Add("section work state " + std::to_string(value));
}

bool RecordingDevice::IsWorking() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_working;
}

void RecordingDevice::OnTaskStatus(std::uint32_t status)
{
    Add("task " + std::to_string(status));
}

std::vector<std::string> RecordingDevice::Take()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    std::vector<std::string> taken;
    taken.swap(m_calls);
    return taken;
}

void RecordingDevice::SetWorking(bool working)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_working = working;
}

std::string Hex(const Bytes& bytes)
{
    return testsupport::HexText(bytes);
}

// Uses the same byte layout as WorkingSetValue. Command(0x03, 1, 1, 1500000) stands for the bytes
// 13 00 01 00 60 E3 16 00.
std::string Command(std::uint8_t command, std::uint16_t element, std::uint16_t ddi, std::uint32_t value)
{
    return Hex({static_cast<std::uint8_t>(command | ((element & 0x0F) << 4)),
                static_cast<std::uint8_t>(element >> 4), static_cast<std::uint8_t>(ddi),
                static_cast<std::uint8_t>(ddi >> 8), static_cast<std::uint8_t>(value),
                static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value >> 16),
                static_cast<std::uint8_t>(value >> 24)});
}

// The steps are expectations and not assertions, so a failure marks the test as failed but the
// pool is still returned.
std::unique_ptr<TCE_DeviceConfigurationDescription> CheckedPool(const Bytes& bytes)
{
    auto pool = std::make_unique<TCE_DeviceConfigurationDescription>();
    const auto size = static_cast<std::uint32_t>(bytes.size());
    EXPECT_EQ(pool->AllocateTransferBuffer(size), 0);
    EXPECT_EQ(pool->AppendTransferData(size, bytes.data()), 0);
    EXPECT_EQ(pool->Parse(), 0);
    TCE_CheckErrorList errors;
    EXPECT_TRUE(pool->Validate(errors)) << errors.size() << " check errors";
    return pool;
}

} // namespace isodevtest
