#include "CANController/CANControllerService.hpp"

#include <array>
#include <condition_variable>
#include <atomic>
#include <cfenv>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "CANController/CANFrame.hpp"
#include "CANController/SocketCanBackend.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint32_t ERROR_NOT_READY = 21;
constexpr std::uint32_t ERROR_BAD_ARGUMENT = 87;

struct Controller {
    std::string name;
    std::mutex stateMutex;  // everything below that is not atomic
    std::atomic<bool> running{false};
    bool hardwareFault = false;
    bool controlsFail = false;
    std::uint32_t resets = 0;
    std::uint32_t showStatusCalls = 0;
    std::array<std::uint16_t, CAN_ANALOGUE_CHANNELS> analogue{};

    std::atomic<bool> enabled{false};
    std::atomic<bool> awake{true};
    std::atomic<bool> stop{false};
    std::atomic<std::uint16_t> txErrors[2]{};
    std::atomic<std::uint16_t> rxErrors[2]{};
    std::atomic<std::uint16_t> txCount[2]{};
    std::atomic<std::uint16_t> rxCount[2]{};

    CanBackendKind backendKind = CanBackendKind::Virtual;
    std::uint32_t rxQueue = 0;
    std::uint32_t txQueues[2] = {0, 0};
    std::unique_ptr<CanBusBackend> backend;
    std::thread txThreads[2];
    // CANControllerSettle puts a marker record behind the frames already
    // queued; the transmit thread counts the markers it reaches.
    std::mutex settleMutex;
    std::condition_variable settleCv;
    std::uint64_t markersSeen[2] = {0, 0};
};

// Only code inside the process can write to the transmit queues, and no
// frame record carries these sender indices (nodes are 0-14, the bus 255).
constexpr std::uint8_t SETTLE_MARKER_SENDER = 0xFE;
// Wakes a transmit thread that waits for a frame, so that it sees the stop flag.
constexpr std::uint8_t STOP_MARKER_SENDER = 0xFD;

std::mutex g_registryMutex;
// Never destroyed: a controller still running at exit keeps its threads, and
// statics of other modules may stop it during their own destruction.
std::map<std::string, std::unique_ptr<Controller>>& Registry()
{
    static auto* registry = new std::map<std::string, std::unique_ptr<Controller>>;
    return *registry;
}

Controller& GetController(const std::string& name)
{
    std::lock_guard lock(g_registryMutex);
    auto& slot = Registry()[name];
    if (!slot) {
        slot = std::make_unique<Controller>();
        slot->name = name;
    }
    return *slot;
}

std::mutex g_queueOpenMutex;

void FromBus(Controller& c, std::uint8_t bus, const CanWireFrame& wire)
{
    if (!c.enabled.load() || !c.awake.load() || bus > 1)
        return;
    CANFrame f{};
    CANFrameSetIdentifier(f, wire.id);
    std::uint8_t len = wire.length > 8 ? 8 : wire.length;
    f.lengthFlags = std::uint8_t(len << 4 | CAN_FRAME_FLAGS_EXTENDED);
    for (std::uint8_t i = 0; i < len; ++i)
        f.data[i] = wire.data[i];
    f.dataLength = len;
    f.pgn = (wire.id >> 8) & 0xFFFF;
    f.timestamp = TimerServiceGetTimestamp();
    f.bus = bus;
    f.senderIndex = CAN_FRAME_FROM_BUS;
    if (MsgQSend(c.rxQueue, &f, sizeof f, 0) == 0)
        ++c.rxCount[bus];
    else
        ++c.rxErrors[bus];
}

void Transmit(Controller& c, std::uint8_t bus, const CANFrame& f)
{
    if (f.senderIndex == SETTLE_MARKER_SENDER) {
        {
            std::lock_guard lock(c.settleMutex);
            ++c.markersSeen[bus];
        }
        c.settleCv.notify_all();
        return;
    }
    // A disabled or sleeping controller takes frames off its queue and
    // drops them, as the board's does while its transceivers are off.
    if (!c.enabled.load() || !c.awake.load())
        return;
    CanWireFrame wire;
    wire.id = CANFrameIdentifier(f) & 0x1FFFFFFFu;
    wire.length = std::uint8_t(f.dataLength > 8 ? 8 : f.dataLength);
    for (std::uint8_t i = 0; i < wire.length; ++i)
        wire.data[i] = f.data[i];
    if (c.backend->Send(bus, wire) == 0)
        ++c.txCount[bus];
    else
        ++c.txErrors[bus];
}

void TransmitLoop(Controller* c, std::uint8_t bus)
{
    std::fesetround(FE_TOWARDZERO);
    // The stack queues frames in bursts: a burst is taken off the queue in
    // one visit.
    constexpr std::uint32_t BATCH = 32;
    CANFrame frames[BATCH];
    std::uint32_t lengths[BATCH];
    while (!c->stop.load()) {
        int n = MsgQReceiveMany(c->txQueues[bus], frames, sizeof frames, lengths, BATCH, MSGQ_WAIT_FOREVER);
        for (int i = 0; i < n; ++i)
            if (lengths[i] == sizeof(CANFrame) && frames[i].senderIndex != STOP_MARKER_SENDER)
                Transmit(*c, bus, frames[i]);
    }
}

std::unique_ptr<CanBusBackend> MakeBackend(const CANControllerConfig& config)
{
    switch (config.backend) {
    case CanBackendKind::UdpBridge:
        return std::make_unique<UdpCanBackend>(config.udp[0], config.udp[1]);
    case CanBackendKind::SocketCan:
        return std::make_unique<SocketCanBackend>(config.interfaces[0], config.interfaces[1]);
    case CanBackendKind::Virtual:
        break;
    }
    return std::make_unique<VirtualCanBackend>(config.network ? *config.network : VirtualCanNetwork::Default());
}

}  // namespace

struct CANDevice {
    Controller* controller;
};

std::uint32_t CANControllerOpenQueue(const char* name, std::uint32_t depth)
{
    std::lock_guard lock(g_queueOpenMutex);
    std::uint32_t id = MsgQFindByName(name);
    if (id != 0)
        return id;
    id = MsgQCreate(depth, CAN_FRAME_RECORD_SIZE);
    if (id != 0 && MsgQSetName(id, name) != 0)
        return 0;
    return id;
}

std::uint32_t CANControllerStart(const CANControllerConfig& config)
{
    Controller& c = GetController(config.deviceName);
    std::lock_guard lock(c.stateMutex);
    if (c.running)
        return 81;
    c.rxQueue = CANControllerOpenQueue(config.rxQueueName.c_str(), CAN_RX_QUEUE_DEPTH);
    c.txQueues[0] = CANControllerOpenQueue(config.txQueueNames[0].c_str(), CAN_TX_QUEUE_DEPTH);
    c.txQueues[1] = CANControllerOpenQueue(config.txQueueNames[1].c_str(), CAN_TX_QUEUE_DEPTH);
    if (!c.rxQueue || !c.txQueues[0] || !c.txQueues[1])
        return 64;
    // Frames left over from an earlier run of this controller are stale.
    CANFrame drop;
    for (std::uint32_t q : {c.txQueues[0], c.txQueues[1]})
        while (MsgQReceive(q, &drop, sizeof drop, 0) > 0) {
        }
    c.backend = MakeBackend(config);
    c.backendKind = config.backend;
    Controller* self = &c;
    if (c.backend->Open([self](std::uint8_t bus, const CanWireFrame& f) { FromBus(*self, bus, f); }) != 0) {
        c.backend.reset();
        return 81;
    }
    c.stop = false;
    c.awake = true;
    for (std::uint8_t bus = 0; bus < 2; ++bus)
        c.txThreads[bus] = std::thread(TransmitLoop, self, bus);
    c.running = true;
    return 0;
}

void CANControllerStop(const std::string& deviceName)
{
    Controller& c = GetController(deviceName);
    std::lock_guard lock(c.stateMutex);
    if (!c.running)
        return;
    c.stop = true;
    CANFrame marker{};
    marker.senderIndex = STOP_MARKER_SENDER;
    for (std::uint8_t bus = 0; bus < 2; ++bus)
        MsgQSend(c.txQueues[bus], &marker, sizeof marker, MSGQ_WAIT_FOREVER);
    for (auto& t : c.txThreads)
        if (t.joinable())
            t.join();
    c.backend->Close();
    c.backend.reset();
    c.enabled = false;
    c.running = false;
}

void CANControllerSettle(const std::string& deviceName)
{
    Controller& c = GetController(deviceName);
    if (!c.running)
        return;
    for (std::uint8_t bus = 0; bus < 2; ++bus) {
        std::uint64_t before;
        {
            std::lock_guard lock(c.settleMutex);
            before = c.markersSeen[bus];
        }
        CANFrame marker{};
        marker.senderIndex = SETTLE_MARKER_SENDER;
        if (MsgQSend(c.txQueues[bus], &marker, sizeof marker, MSGQ_WAIT_FOREVER) != 0)
            continue;
        std::unique_lock lock(c.settleMutex);
        c.settleCv.wait(lock, [&] { return c.markersSeen[bus] > before || !c.running; });
    }
}

CANDeviceHandle CANDeviceOpen(const char* name)
{
    if (!name)
        return nullptr;
    Controller& c = GetController(name);
    std::lock_guard lock(c.stateMutex);
    if (!c.running)
        return nullptr;
    return new CANDevice{&c};
}

void CANDeviceClose(CANDeviceHandle device)
{
    delete device;
}

bool CANDeviceIoControl(CANDeviceHandle device, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                        std::uint32_t outSize, std::uint32_t* bytesReturned, std::uint32_t* systemError)
{
    std::uint32_t returned = 0;
    std::uint32_t error = 0;
    auto readBus = [&](std::uint32_t* bus) {
        if (!in || inSize < 4)
            return false;
        std::memcpy(bus, in, 4);
        return true;
    };
    if (!device) {
        error = ERROR_NOT_READY;
    } else {
        Controller& c = *device->controller;
        std::lock_guard lock(c.stateMutex);
        if (!c.running || c.controlsFail) {
            error = ERROR_NOT_READY;
        } else {
            std::uint32_t bus = 0;
            switch (code) {
            case CAN_IOCTL_WAKE:
                c.awake = true;
                break;
            case CAN_IOCTL_SLEEP:
                c.awake = false;
                break;
            case CAN_IOCTL_GET_SW_VERSION:
                returned = CAN_CONTROLLER_VERSION_MAJOR << 16 | CAN_CONTROLLER_VERSION_MINOR;
                break;
            case CAN_IOCTL_ENABLE_CAN:
                c.enabled = true;
                break;
            case CAN_IOCTL_DISABLE_CAN:
                c.enabled = false;
                break;
            case CAN_IOCTL_GET_CAN_BUS_INFO: {
                if (!readBus(&bus) || bus > 1 || !out || outSize < 10) {
                    error = ERROR_BAD_ARGUMENT;
                    break;
                }
                std::uint16_t words[5] = {std::uint16_t(c.enabled.load() ? 1 : 3), c.txErrors[bus].load(),
                                          c.rxErrors[bus].load(), c.txCount[bus].load(), c.rxCount[bus].load()};
                std::memcpy(out, words, sizeof words);
                returned = 10;
                break;
            }
            case CAN_IOCTL_RESET_CAN_ERROR_COUNTS:
                if (!readBus(&bus) || bus > 1) {
                    error = ERROR_BAD_ARGUMENT;
                    break;
                }
                c.txErrors[bus] = 0;
                c.rxErrors[bus] = 0;
                break;
            case CAN_IOCTL_GET_RAW_ADC:
                if (!readBus(&bus) || bus >= CAN_ANALOGUE_CHANNELS) {
                    error = ERROR_BAD_ARGUMENT;
                    break;
                }
                returned = c.analogue[bus];
                break;
            case CAN_IOCTL_CHECK_HARDWARE_FAULT:
                returned = c.hardwareFault ? 1 : 0;
                break;
            case CAN_IOCTL_SHOW_STATUS:
                ++c.showStatusCalls;
                for (int b = 0; b < 2; ++b)
                    DebugPrintf("CANController %s bus %d: %s%s, tx %u, rx %u, tx errors %u, rx errors %u\n",
                                c.name.c_str(), b, c.enabled.load() ? "enabled" : "disabled",
                                c.awake.load() ? "" : " (asleep)", unsigned(c.txCount[b].load()),
                                unsigned(c.rxCount[b].load()), unsigned(c.txErrors[b].load()),
                                unsigned(c.rxErrors[b].load()));
                break;
            case CAN_IOCTL_FORCE_RESET:
                ++c.resets;
                for (int b = 0; b < 2; ++b) {
                    c.txErrors[b] = c.rxErrors[b] = 0;
                    c.txCount[b] = c.rxCount[b] = 0;
                }
                break;
            default:
                error = ERROR_BAD_ARGUMENT;
                break;
            }
        }
    }
    if (bytesReturned)
        *bytesReturned = returned;
    if (systemError)
        *systemError = error;
    return error == 0;
}

bool CANControllerGetState(CANControllerState* state, const std::string& deviceName)
{
    if (!state)
        return false;
    Controller& c = GetController(deviceName);
    std::lock_guard lock(c.stateMutex);
    state->enabled = c.enabled.load();
    state->awake = c.awake.load();
    state->hardwareFault = c.hardwareFault;
    for (int b = 0; b < 2; ++b) {
        state->busInfo[b][0] = std::uint16_t(c.enabled.load() ? 1 : 3);
        state->busInfo[b][1] = c.txErrors[b].load();
        state->busInfo[b][2] = c.rxErrors[b].load();
        state->busInfo[b][3] = c.txCount[b].load();
        state->busInfo[b][4] = c.rxCount[b].load();
    }
    state->resets = c.resets;
    state->showStatusCalls = c.showStatusCalls;
    state->backend = c.backendKind;
    return c.running;
}

bool CANControllerSetRawAnalogue(std::uint32_t channel, std::uint16_t raw, const std::string& deviceName)
{
    if (channel >= CAN_ANALOGUE_CHANNELS)
        return false;
    Controller& c = GetController(deviceName);
    std::lock_guard lock(c.stateMutex);
    c.analogue[channel] = raw;
    return true;
}

bool CANControllerSetHardwareFault(bool active, const std::string& deviceName)
{
    Controller& c = GetController(deviceName);
    std::lock_guard lock(c.stateMutex);
    c.hardwareFault = active;
    return true;
}

bool CANControllerSetControlsFail(bool fail, const std::string& deviceName)
{
    Controller& c = GetController(deviceName);
    std::lock_guard lock(c.stateMutex);
    c.controlsFail = fail;
    return true;
}
