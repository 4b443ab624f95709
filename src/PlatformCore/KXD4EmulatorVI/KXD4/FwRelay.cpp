#include "KXD4/FwRelay.hpp"

#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwStatus.hpp"
#include "KXD4/FwWork.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

constexpr std::uint8_t kPrimary = 128;
constexpr std::uint8_t kEverybody = 255;
constexpr std::size_t kEeWidth = 56;
constexpr std::size_t kEeBroadcastOff = 452;
constexpr char kFirmwarePart[] = "ZT716820B";
constexpr char kFirmwareVersion[] = "1.93A";
constexpr std::uint8_t kValueIds[3] = {0x28, 0x48, 0x68};
constexpr char kHex[] = "0123456789ABCDEF";

RelayState g_relay;

int ValueIndex(std::uint8_t id)
{
    for (int i = 0; i < 3; ++i)
        if (kValueIds[i] == id)
            return i;
    return -1;
}

bool Broadcasting()
{
    return Fw().ownAddress == kPrimary && eeImage[kEeBroadcastOff] == 0 && Nodes().count > 0;
}

void Send8(std::uint8_t destination, std::uint8_t type, const std::uint8_t bytes[6])
{
    std::uint8_t msg[9] = {8, 0x2D, type};
    std::memcpy(msg + 3, bytes, 6);
    CanQueueMessage(7, 0xEF, Fw().ownAddress, destination, msg);
}

void FurtherDisplayChunk(const std::uint8_t* bytes, std::uint8_t count, std::uint8_t index, std::uint8_t total)
{
    RelayState& r = g_relay;
    if (index == 0 || index > total)
        return;
    if (index == 1)
        r.receiveCount = 0;
    // A relayed frame longer than the CCD receive buffer is dropped whole.
    if (r.receiveCount + count > r.receive.size()) {
        r.receiveCount = 0;
        r.receiveIndex = 0;
        ++r.receiveDropped;
        return;
    }
    std::memcpy(r.receive.data() + r.receiveCount, bytes, count);
    r.receiveCount = static_cast<std::uint8_t>(r.receiveCount + count);
    r.receiveIndex = index;
    if (index == total) {
        CcdHandle(r.receive.data(), r.receiveCount);
        r.receiveCount = 0;
        r.receiveIndex = 0;
    }
}

} // namespace

RelayState& Relay() { return g_relay; }

void RelayReset() { g_relay = RelayState{}; }

void CcdRelayTableReset()
{
    g_relay.table.fill(RelayState::Entry{});
    g_relay.valueSubscribed = 0;
    g_relay.replyDestination = kPrimary;
}

void CcdSubscribe(std::uint8_t id, std::uint8_t address)
{
    RelayState& r = g_relay;
    for (RelayState::Entry& e : r.table)
        if (e.id == id) {
            if (e.address != address)
                e.address = kEverybody;
            return;
        }
    for (RelayState::Entry& e : r.table) {
        if (e.id != kRelayFree)
            continue;
        e = {address, id};
        if (const int v = ValueIndex(id); v >= 0) {
            r.valueSubscriber[v] = address;
            r.valueSubscribed |= static_cast<std::uint8_t>(1u << v);
        }
        CcdRegisterFirstByte(id);
        return;
    }
}

void CcdRelayReceive()
{
    const std::uint8_t length = gCurMsg[1];
    if (length < 2)
        return;
    const std::uint8_t sequence = CmdByte(3);
    const std::uint8_t count = static_cast<std::uint8_t>(length - 2);
    const std::uint8_t index = sequence & 0x0F;
    const std::uint8_t total = sequence >> 4;
    if (Fw().ownAddress != kPrimary) {
        if (sequence != 0)
            FurtherDisplayChunk(gCurMsg + 4, count, index, total);
        return;
    }
    NodeEntry* node = gCurNode;
    if (node == nullptr)
        return;
    if (sequence == 0) {
        CcdSubscribe(CmdByte(4), gCurMsg[0]);
        return;
    }
    if (index == 1)
        node->relayCount = 0;
    if (index > 4 || index != node->relaySequence + 1 || node->relayCount + count > sizeof node->relay) {
        node->relayCount = 0;
        node->relaySequence = 0;
        return;
    }
    std::memcpy(node->relay + node->relayCount, gCurMsg + 4, count);
    node->relayCount = static_cast<std::uint8_t>(node->relayCount + count);
    node->relaySequence = index;
    if (index != total)
        return;
    if (node->relayCount > 0) {
        const std::uint8_t header[3] = {kPrimary, node->relayCount, node->relay[0]};
        if (RingPut(5, header, node->relay + 1) == 0)
            AlarmRaise(89, 0, 0);
    }
    node->relayCount = 0;
    node->relaySequence = 0;
}

void CcdRelayPrepare(const std::uint8_t* frame, std::uint32_t length)
{
    RelayState& r = g_relay;
    if (r.replyDestination != kPrimary || length == 0)
        return;
    for (const RelayState::Entry& e : r.table) {
        if (e.id == kRelayFree || e.id != frame[0])
            continue;
        r.replyDestination = e.address;
        r.replyLength = static_cast<std::uint8_t>(length < r.reply.size() ? length : r.reply.size());
        std::memcpy(r.reply.data(), frame, r.replyLength);
        return;
    }
}

void CcdAfterDispatch() { CcdRelayPrepare(NRV().ccdMessage.data(), NRV().ccdCount); }

void CcdRelaySend()
{
    RelayState& r = g_relay;
    if (r.replyDestination == kPrimary)
        return;
    const std::uint8_t chunks = static_cast<std::uint8_t>((r.replyLength + 5) / 6);
    const bool everybody = r.replyDestination == kEverybody;
    for (std::uint8_t i = 0; i < chunks; ++i) {
        const std::uint8_t at = static_cast<std::uint8_t>(i * 6);
        const std::uint8_t n = static_cast<std::uint8_t>(r.replyLength - at < 6 ? r.replyLength - at : 6);
        std::uint8_t msg[9] = {static_cast<std::uint8_t>(n + 2), 0x3F, static_cast<std::uint8_t>(chunks * 16 + i + 1)};
        std::memcpy(msg + 3, r.reply.data() + at, n);
        CanQueueMessage(5, everybody ? 0xFF : 0xEF, Fw().ownAddress, everybody ? 0xFF : r.replyDestination, msg);
    }
    r.replyDestination = kPrimary;
    r.replyLength = 0;
}

void CcdValueBroadcast()
{
    RelayState& r = g_relay;
    const std::uint16_t values[3] = {
        static_cast<std::uint16_t>(CanIn().wheelSpeed.load() > 0xFFFE ? 0xFFFE : CanIn().wheelSpeed.load()),
        static_cast<std::uint16_t>(CanIn().groundSpeed.load() > 0xFFFE ? 0xFFFE : CanIn().groundSpeed.load()),
        CanIn().engineSpeed.load()};
    for (int v = 0; v < 3; ++v) {
        if (values[v] != r.valueLast[v]) {
            r.valueLast[v] = values[v];
            r.valueChanged |= static_cast<std::uint8_t>(1u << v);
        }
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << v);
        if ((r.valueSubscribed & bit) == 0 || (r.valueChanged & bit) == 0)
            continue;
        const std::uint8_t msg[] = {5, 0x3F, 0x11, kValueIds[v], static_cast<std::uint8_t>(values[v] >> 8),
                                    static_cast<std::uint8_t>(values[v])};
        CanQueueMessage(5, 0xEF, Fw().ownAddress, r.valueSubscriber[v], msg);
        r.valueChanged = static_cast<std::uint8_t>(r.valueChanged & ~bit);
    }
}

void CcdSubscribeAtPrimary(std::uint8_t id)
{
    const std::uint8_t msg[] = {3, 0x3F, 0, id};
    CanQueueMessage(5, 0xEF, Fw().ownAddress, kPrimary, msg);
}

void HandleIdentRequest()
{
    const std::uint8_t type = gCurMsg[1] >= 4 ? CmdByte(5) : 255;
    // The line-sharing partners ask again after a restart: what their
    // steering controller told us before no longer holds.
    if (gCurMsg[0] == 252 || gCurMsg[0] == 210)
        Status().steerFlags &= 0x04;
    IdentSend(gCurMsg[0], type);
}

void IdentSend(std::uint8_t destination, std::uint8_t type)
{
    const std::uint8_t* ee = eeImage.data();
    const bool all = type == 255;
    std::uint8_t b[6] = {};
    const bool droppedZero = (ee[2] >> 4) == 0;
    if (all || type == 0) {
        for (int i = 0; i < 3; ++i) {
            b[2 * i] = static_cast<std::uint8_t>(kHex[ee[6 + i] >> 4]);
            b[2 * i + 1] = static_cast<std::uint8_t>(kHex[ee[6 + i] & 15]);
        }
        Send8(destination, 0, b);
    }
    if (all || type == 1) {
        b[0] = ee[0];
        b[1] = ee[1];
        if (droppedZero) {
            b[2] = static_cast<std::uint8_t>(kHex[ee[2] & 15]);
            b[3] = static_cast<std::uint8_t>(kHex[ee[3] >> 4]);
            b[4] = static_cast<std::uint8_t>(kHex[ee[3] & 15]);
            b[5] = static_cast<std::uint8_t>(kHex[ee[4] >> 4]);
        } else {
            b[2] = static_cast<std::uint8_t>(kHex[ee[2] >> 4]);
            b[3] = static_cast<std::uint8_t>(kHex[ee[2] & 15]);
            b[4] = static_cast<std::uint8_t>(kHex[ee[3] >> 4]);
            b[5] = static_cast<std::uint8_t>(kHex[ee[3] & 15]);
        }
        Send8(destination, 1, b);
    }
    if (all || type == 2) {
        std::memset(b, 0, sizeof b);
        if (droppedZero) {
            b[0] = static_cast<std::uint8_t>(kHex[ee[4] & 15]);
            b[1] = ee[5];
            Send8(destination, 2, b);
        } else {
            b[0] = static_cast<std::uint8_t>(kHex[ee[4] >> 4]);
            b[1] = static_cast<std::uint8_t>(kHex[ee[4] & 15]);
            b[2] = ee[5];
            Send8(destination, 3, b);
        }
    }
    if (all || type == 3) {
        std::memcpy(b, kFirmwarePart, 6);
        Send8(destination, 3, b);
    }
    if (all || type == 4) {
        std::memset(b, 0, sizeof b);
        std::memcpy(b, kFirmwarePart + 6, 3);
        Send8(destination, 4, b);
    }
    if (all || type == 9) {
        std::memset(b, 0, sizeof b);
        std::memcpy(b, kFirmwareVersion, 5);
        Send8(destination, 9, b);
    }
    if (all || type == 14)
        LanguageListSend(destination);
    if (all || type == 15) {
        std::memset(b, 0, sizeof b);
        std::memcpy(b, g_relay.bootVersion, 5);
        Send8(destination, 15, b);
    }
}

void LanguageListSend(std::uint8_t destination)
{
    const std::uint8_t* first = Lang().langPrimary;
    if (first == nullptr)
        return;
    std::uint8_t n = 0;
    for (const std::uint8_t* h = first; h != nullptr && n < 255; h = LangNextHeader(h))
        ++n;
    std::uint8_t i = 0;
    for (const std::uint8_t* h = first; h != nullptr && i < n; h = LangNextHeader(h)) {
        ++i;
        const std::uint8_t head[6] = {i, n, h[13], h[12], 0, 0};
        Send8(destination, 14, head);
        char name[21] = {};
        std::memcpy(name, h + 28, 20);
        const std::size_t length = std::strlen(name);
        for (std::uint8_t k = 0; k < 4 && (k == 0 || k * 5u < length); ++k) {
            std::uint8_t chunk[6] = {i};
            for (std::uint8_t c = 0; c < 5; ++c)
                chunk[1 + c] = k * 5u + c < length ? static_cast<std::uint8_t>(name[k * 5 + c]) : 0;
            Send8(destination, static_cast<std::uint8_t>(16 + k), chunk);
        }
        std::uint8_t version[6] = {i};
        std::memcpy(version + 1, h + 16, 5);
        Send8(destination, 20, version);
    }
}

void SpeedDistanceSend()
{
    if (!Broadcasting())
        return;
    const std::uint16_t speed = Spd().groundSpeed;
    const std::uint32_t distance = Work().totalDistance / 10;
    const std::uint8_t msg[] = {6,
                                0x31,
                                static_cast<std::uint8_t>(speed / 1000),
                                static_cast<std::uint8_t>((speed % 1000) * 256 / 1000),
                                static_cast<std::uint8_t>(distance >> 8),
                                static_cast<std::uint8_t>(distance),
                                Spd().speedType};
    CanQueueMessage(1, 0xFF, Fw().ownAddress, 0xFF, msg);
}

void WheelSpeedSend()
{
    if (!Broadcasting())
        return;
    const std::uint16_t speed = Spd().ccdWheelSpeed;
    const std::uint8_t msg[] = {3, 0x32, static_cast<std::uint8_t>(speed / 1000),
                                static_cast<std::uint8_t>((speed % 1000) * 256 / 1000)};
    CanQueueMessage(1, 0xFF, Fw().ownAddress, 0xFF, msg);
}

void DisplayStatusSend()
{
    if (!Broadcasting())
        return;
    const std::uint8_t msg[] = {5,
                                0x34,
                                static_cast<std::uint8_t>(Spd().workSwitch ? 1 : 0),
                                static_cast<std::uint8_t>(CanIn().inWork.load() ? 1 : 0),
                                eeImage[kEeWidth + 1],
                                eeImage[kEeWidth]};
    CanQueueMessage(4, 0xFF, Fw().ownAddress, 0xFF, msg);
}

void DisplayStatusChangedSend()
{
    if (!Spd().statusChanged)
        return;
    Spd().statusChanged = false;
    DisplayStatusSend();
}

void DisplayHello()
{
    static constexpr std::uint8_t kCycle[4] = {128, 129, 130, 131};
    std::uint8_t at = 0;
    for (std::uint8_t i = 0; i < 4; ++i)
        if (kCycle[i] == Fw().ownAddress)
            at = i;
    const std::uint8_t msg[] = {3, 0x61, 1, 0};
    for (std::uint8_t k = 1; k <= 3; ++k)
        CanQueueMessage(7, 0xEF, Fw().ownAddress, kCycle[(at + k) % 4], msg);
}

void Node28Request(std::uint8_t value)
{
    const std::uint8_t msg[] = {3, 0x02, 0x80, value};
    CanQueueMessage(6, 0xEF, Fw().ownAddress, 28, msg);
    Status().node28RequestSent = true;
}
