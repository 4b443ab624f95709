// One command of a display client, end to end: VIAPI_ChangeNumericValue
// built, sent over the bypass, handled by the terminal's two stages and
// answered into the client's pump, where its message thread takes the
// answer. Beside it the bare bypass ping-pong of the same 8 bytes between two
// attached nodes, the least any command to the terminal and back can cost.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "CANController/CANControllerService.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "VIAPI/VI.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTServerStages.hpp"

namespace {

namespace pw = vtpoolwriter;
using namespace std::chrono_literals;

constexpr std::uint16_t kMask = 1000;
constexpr std::uint16_t kNumber = 3000;

// Counts arrivals; a waiter wakes at the one it waits for.
class Arrivals {
public:
    void Arrived()
    {
        {
            std::lock_guard lock(m_lock);
            ++m_count;
        }
        m_changed.notify_one();
    }
    std::uint64_t Count()
    {
        std::lock_guard lock(m_lock);
        return m_count;
    }
    bool WaitBeyond(std::uint64_t count)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, 5s, [&] { return m_count > count; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::uint64_t m_count = 0;
};

Arrivals g_answers;
Arrivals g_pongs;

class Client : public VI {
public:
    std::uint32_t HandleMessage(VTMessage* message) override
    {
        const std::uint32_t result = VI::HandleMessage(message);
        if (message->GetCommand() == 0xA8)
            g_answers.Arrived();
        return result;
    }
};
struct ClientSlot;

// The terminal on the program's stack and one client of it with a pool of a
// data mask and an output number, accepted.
class World {
public:
    World()
    {
        // Each run builds the stack, the controller and the terminal's pumps
        // anew, as a start of the program would.
        MsgQReleaseAll();
        OSWrapperInit();
        DebugHistoryInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        char scratch[] = "/tmp/vi-client-bench-XXXXXX";
        if (::mkdtemp(scratch) == nullptr)
            std::abort();
        m_root = scratch;
        FSSetDataRoot(m_root.string());
        VTMetricsReset();
        const std::string settings = FSHostPath(
            FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "NetworkSettings", "NetworkSettings.sdm"));
        std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
        // The terminal's two nodes at 38: the vehicle bus (VT), the implement
        // bus (VTAuxCombine), where the client claims its address.
        std::ofstream(settings) << "[VT]\nSelfConfigurable = 1\nIndustryGroup = 2\nFunction = 29\nEcuInstance = 5\n"
                                   "ManufacturerCode = 33\nCanNode = 0\nCanAddress = 38\n"
                                   "[VTAuxCombine]\nSelfConfigurable = 1\nIndustryGroup = 2\nFunction = 29\n"
                                   "EcuInstance = 5\nManufacturerCode = 33\nCanNode = 1\nCanAddress = 38\n";
        NetworkSettingsInit();
        CANControllerStart();
        ISOInitStack();
        CANBypass_CreateInfo();
        m_receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2700, TASKDB_NO_INDEX, 300);
        TheVT().Initialize();
        m_stages = std::make_unique<vtserver_test::VTServerStages>();
        InitCanCommunications(ISOGetClientMsgQueue(m_receiver));
        TheVT().ResumeStatusMessage();
        Connect();
    }
    ~World()
    {
        VIAPI_StopClient(&m_client->GetContext());
        VIAPI_WaitForShutdown(&m_client->GetContext());
        m_client.reset();
        m_stages.reset();
        VTCanCloseBypass();
        VTCanReset();
        ISOShutdownStack();
        ISOCloseClientMsgReceiver(m_receiver);
        CANBypass_DeleteInfo();
        CANControllerStop();
        NetworkSettingsReset();
        TheVT().Destroy();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    VIAPIContext& Context() { return m_client->GetContext(); }
    bool Ready() const { return m_ready; }

private:
    void Connect()
    {
        m_client = std::make_unique<Client>();
        VIAPIContext& c = m_client->GetContext();
        VIAPIBoundCallbacks<ClientSlot>::Install(&c);
        std::strcpy(c.pumpName, "BenchClient");
        VIConnection connection;
        connection.SetContext(&c);
        connection.SetArbitraryAddressCapable(1);
        connection.SetIndustryGroup(2);
        connection.SetFunction(130);
        connection.SetManufacturerCode(33);
        connection.SetIdentityNumber(4343);
        connection.SetPreferredAddress(0x31);
        connection.SetCANChannel(1);
        m_pool.SetVI(m_client.get());
        m_client->SetObjectPool(&m_pool);
        std::atomic<bool> done{false};
        std::thread status([&] {
            while (!done.load() && c.state.load() < VIAPIState::TerminalFound) {
                TheVT().SendStatusMessage(true);
                std::this_thread::sleep_for(20ms);
            }
        });
        m_client->Connect(connection, ISOGetClientMsgQueue(m_receiver));
        done = true;
        status.join();

        pw::Bytes records;
        for (const pw::Bytes& r : {pw::Bytes(pw::WorkingSet(0).ActiveMask(kMask)),
                                   pw::Bytes(pw::DataMask(kMask).Children({{kNumber, 10, 10}})),
                                   pw::Bytes(pw::OutputNumber(kNumber).Size(100, 20).Value(1))})
            records.insert(records.end(), r.begin(), r.end());
        m_pool.AppendPoolData(records.data(), std::uint32_t(records.size()));
        m_client->TransferPoolAndWait(&m_pool, true);
        for (int i = 0; i < 500 && c.state.load() != VIAPIState::PoolAccepted; ++i)
            std::this_thread::sleep_for(10ms);
        m_ready = c.state.load() == VIAPIState::PoolAccepted;
    }

    std::filesystem::path m_root;
    ISOReceiverHandle m_receiver = nullptr;
    std::unique_ptr<vtserver_test::VTServerStages> m_stages;
    VIObjectPool m_pool;
    std::unique_ptr<Client> m_client;
    bool m_ready = false;
};

void BM_ClientChangeNumericValueRoundTrip(benchmark::State& state)
{
    World world;
    if (!world.Ready()) {
        state.SkipWithError("the client's pool was not accepted");
        return;
    }
    std::uint32_t value = 0;
    for (auto _ : state) {
        const std::uint64_t before = g_answers.Count();
        if (VIAPI_ChangeNumericValue(kNumber, ++value, &world.Context()) != 0 || !g_answers.WaitBeyond(before)) {
            state.SkipWithError("no answer");
            break;
        }
    }
}

constexpr std::uint8_t kPing = 40;
constexpr std::uint8_t kPong = 41;

void Echo(const std::uint8_t* data, const CANBypassMessage* message)
{
    CANBypass_SendMessage(data, message->dataLength, kPong, kPing);
}

void Back(const std::uint8_t*, const CANBypassMessage*) { g_pongs.Arrived(); }

void BM_BareBypassPingPong(benchmark::State& state)
{
    MsgQReleaseAll();
    OSWrapperInit();
    TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
    CANBypass_CreateInfo();
    CANBypass_RegisterCallback(&Echo, kPong, 64);
    CANBypass_RegisterCallback(&Back, kPing, 64);
    const std::uint8_t bytes[8] = {0xA8, 0xB8, 0x0B, 0xFF, 1, 0, 0, 0};
    for (auto _ : state) {
        const std::uint64_t before = g_pongs.Count();
        if (CANBypass_SendMessage(bytes, sizeof bytes, kPing, kPong) != 0 || !g_pongs.WaitBeyond(before)) {
            state.SkipWithError("no pong");
            break;
        }
    }
    CANBypass_Close(kPing);
    CANBypass_Close(kPong);
    CANBypass_DeleteInfo();
}

}  // namespace

BENCHMARK(BM_BareBypassPingPong)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ClientChangeNumericValueRoundTrip)->UseRealTime()->MinTime(1.0);

BENCHMARK_MAIN();
