#include "KXD4/FwRings.hpp"

#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwSteps.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

RingState g_rings;

constexpr std::uint32_t kRecordRoom = 25;
// A transmit record is at most 14 bytes; none starts closer to the end.
constexpr std::uint32_t kTxRoom = 14;
constexpr std::uint16_t kRing2High = 3072;
constexpr std::uint16_t kRing2Low = 2048;
constexpr std::size_t kStatsOffset = 76;
constexpr std::size_t kStreamStatsOffset = 88;

RingState::Ring& RingOf(std::size_t queue) { return g_rings.rings[queue]; }

// Free bytes as the firmware counts them: read - write, plus the size when
// that is not positive (so an empty ring has all of it).
std::uint32_t FreeOf(const RingState::Ring& ring, std::uint32_t read, std::uint32_t write)
{
    const std::int32_t free = static_cast<std::int32_t>(read) - static_cast<std::int32_t>(write);
    return static_cast<std::uint32_t>(free <= 0 ? free + static_cast<std::int32_t>(ring.size) : free);
}

// A position with room or less left before the last byte starts over: no
// record ever wraps. Reader and writer share this rule.
std::uint32_t Wrapped(const RingState::Ring& ring, std::uint32_t position, std::uint32_t room)
{
    return ring.size - 1 - position <= room - 1 ? 0 : position;
}

bool InCopyRing(const std::uint8_t* record)
{
    const RingState::Ring& ring = RingOf(kLocalCopyRing);
    return record >= ring.start && record < ring.start + ring.size;
}

std::uint32_t OwnAlarmBit(std::uint8_t code)
{
    struct Row {
        std::uint8_t code;
        std::uint8_t bit;
    };
    static constexpr Row kBits[] = {{200, 0},  {201, 1},  {210, 2},  {211, 3},  {213, 5},  {220, 6},
                                    {221, 7},  {233, 8},  {227, 9},  {224, 10}, {225, 11}, {226, 12},
                                    {230, 13}, {228, 14}, {232, 15}, {231, 16}, {234, 17}, {235, 18},
                                    {236, 19}, {237, 20}, {238, 21}, {240, 23}};
    for (const Row& row : kBits)
        if (row.code == code)
            return 1u << row.bit;
    return 0;
}

std::uint16_t FillOf(std::size_t queue)
{
    const RingState::Ring& ring = RingOf(queue);
    const std::int32_t fill = static_cast<std::int32_t>(ring.write.load()) - static_cast<std::int32_t>(ring.read.load());
    return static_cast<std::uint16_t>(fill < 0 ? fill + static_cast<std::int32_t>(ring.size) : fill);
}

// [128][4][0x12][high nibbles of x and y][x low][y low].
int PostMoveTo(std::uint16_t x, std::uint16_t y)
{
    const std::uint8_t header[3] = {kOwnSource, 4, 0x12};
    const std::uint8_t params[3] = {static_cast<std::uint8_t>(((x >> 8) & 0x0F) << 4 | ((y >> 8) & 0x0F)),
                                    static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
    return CmdPostLocalCopy(header, params);
}

void BroadcastOverload(std::uint8_t on)
{
    const std::uint8_t msg[] = {2, 0x60, on};
    CanQueueMessage(1, 0xFF, FwOwnAddress(), 0xFF, msg);
}

}  // namespace

RingState::RingState()
{
    std::uint8_t* start = bytes.data();
    for (std::size_t i = 0; i < kRingCount; ++i) {
        rings[i].start = start;
        rings[i].size = kRingSizes[i];
        start += kRingSizes[i];
    }
    pageBufferRecord = gCmdBuf;
}

RingState& Rings() { return g_rings; }

void RingsResetAll()
{
    for (std::size_t i = 0; i < kRingCount; ++i)
        RingReset(i);
    g_rings.bytes.fill(0);
    CmdLocalReset();
    g_rings.lastPosted = nullptr;
    // The list the screen builders fill with a whole page.
    g_rings.pageBufferRecord = gCmdBuf;
    g_rings.transmitDisabled = false;
    g_rings.nullAddressMode = false;
    g_rings.addressClaimed = false;
    g_rings.valueX = 0;
    g_rings.valueY = 0;
    g_rings.valueAttribute = 0;
    g_rings.mcAlarms.fill({});
    g_rings.mcCount = 0;
    g_rings.ownAlarmMask = 0xFFFFFFFF;
    g_rings.history = {};
    g_rings.historyWrite = 0;
    g_rings.historyRead = 0;
    g_rings.maxFill.fill(0);
    g_rings.streamMaxFill = 0;
    g_rings.ring2Overloaded = false;
}

void RingReset(std::size_t queue)
{
    RingState::Ring& ring = RingOf(queue);
    ring.read.store(0, std::memory_order_release);
    ring.write.store(0, std::memory_order_release);
}

std::uint32_t RingFree(std::size_t queue)
{
    const RingState::Ring& ring = RingOf(queue);
    return FreeOf(ring, ring.read.load(std::memory_order_acquire), ring.write.load(std::memory_order_acquire));
}

int RingPut(std::size_t queue, const std::uint8_t header[3], const std::uint8_t* params)
{
    RingState::Ring& ring = RingOf(queue);
    const std::uint32_t write = ring.write.load(std::memory_order_relaxed);
    if (FreeOf(ring, ring.read.load(std::memory_order_acquire), write) < kRecordRoom)
        return 0;
    // Longer records than the rule allows are cut: the room is 24 bytes.
    const std::uint32_t n = header[1] > 22 ? 22 : header[1];
    const std::uint32_t next = Wrapped(ring, write + n + 2, kRecordRoom);
    // A write that starts over onto the read position would make the ring
    // look empty and lose everything in it.
    if (next == ring.read.load(std::memory_order_acquire))
        return 0;
    std::uint8_t* at = ring.start + write;
    at[0] = header[0];
    at[1] = static_cast<std::uint8_t>(n);
    at[2] = header[2];
    if (n > 1 && params != nullptr)
        std::memcpy(at + 3, params, n - 1);
    ring.write.store(next, std::memory_order_release);
    return 1;
}

const std::uint8_t* RingPeek(std::size_t queue)
{
    const RingState::Ring& ring = RingOf(queue);
    const std::uint32_t read = ring.read.load(std::memory_order_relaxed);
    if (read == ring.write.load(std::memory_order_acquire))
        return nullptr;
    return ring.start + read;
}

void RingPop(std::size_t queue)
{
    RingState::Ring& ring = RingOf(queue);
    const std::uint32_t read = ring.read.load(std::memory_order_relaxed);
    if (read == ring.write.load(std::memory_order_acquire))
        return;
    const std::uint8_t length = static_cast<std::uint8_t>(ring.start[read + 1] + 2);
    ring.read.store(Wrapped(ring, read + length, kRecordRoom), std::memory_order_release);
}

int CanQueueMessage(std::uint8_t priority, std::uint8_t pduFormat, std::uint8_t source, std::uint8_t destination,
                    const std::uint8_t* msg)
{
    if (g_rings.transmitDisabled)
        return 0;
    if (g_rings.nullAddressMode && source != 254)
        return 0;
    if (!g_rings.addressClaimed && pduFormat != 0xE8 && pduFormat != 0xEE)
        return 0;
    RingState::Ring& ring = RingOf(kTxRing);
    const std::uint32_t write = ring.write.load();
    if (FreeOf(ring, ring.read.load(), write) <= kTxRoom) {
        AlarmRaise(25, 0, 0);
        return 0;
    }
    const std::uint8_t length = msg[0] > 8 ? 8 : msg[0];
    const std::uint32_t next = Wrapped(ring, write + length + 6, kTxRoom + 1);
    if (next == ring.read.load()) {
        AlarmRaise(25, 0, 0);
        return 0;
    }
    const std::uint32_t identifier = (std::uint32_t(priority & 7) << 26 | std::uint32_t(pduFormat) << 16 |
                                      std::uint32_t(destination) << 8 | source)
                                     << 3;
    std::uint8_t* at = ring.start + write;
    at[0] = static_cast<std::uint8_t>(length + 6);
    at[1] = static_cast<std::uint8_t>(identifier >> 24);
    at[2] = static_cast<std::uint8_t>(identifier >> 16);
    at[3] = static_cast<std::uint8_t>(identifier >> 8);
    at[4] = static_cast<std::uint8_t>(identifier);
    at[5] = static_cast<std::uint8_t>(length * 16 + 0x0C);
    std::memcpy(at + 6, msg + 1, length);
    ring.write.store(next);
    return 1;
}

const std::uint8_t* TxPeek()
{
    const RingState::Ring& ring = RingOf(kTxRing);
    const std::uint32_t read = ring.read.load();
    return read == ring.write.load() ? nullptr : ring.start + read;
}

void TxPop()
{
    RingState::Ring& ring = RingOf(kTxRing);
    const std::uint32_t read = ring.read.load();
    if (read == ring.write.load())
        return;
    ring.read.store(Wrapped(ring, read + ring.start[read], kTxRoom + 1));
}

int CmdPostLocal(const std::uint8_t* record)
{
    if (record != nullptr && record == g_rings.pageBufferRecord)
        g_rings.pagePending = true;
    g_rings.local[g_rings.localWrite] = record;
    g_rings.lastPosted = &g_rings.local[g_rings.localWrite];
    g_rings.localWrite = (g_rings.localWrite + 1) % g_rings.local.size();
    if (g_rings.localWrite == g_rings.localRead) {
        CmdLocalReset();
        NodeOwnPageReset();
        AlarmRaise(23, 0, 0);
        return 0;
    }
    return 1;
}

int CmdPostLocalCopy(const std::uint8_t header[3], const std::uint8_t* params)
{
    RingState::Ring& ring = RingOf(kLocalCopyRing);
    std::uint8_t* copy = ring.start + ring.write.load();
    if (RingPut(kLocalCopyRing, header, params) == 0)
        return 0;
    return CmdPostLocal(copy);
}

int CmdPostLocalPatched(const std::uint8_t* record, std::uint8_t byte3, std::uint8_t byte4)
{
    RingState::Ring& ring = RingOf(kLocalCopyRing);
    std::uint8_t* copy = ring.start + ring.write.load();
    if (RingPut(kLocalCopyRing, record, record + 3) == 0)
        return 0;
    copy[3] = byte3;
    copy[4] = byte4;
    if (CmdPostLocal(copy) == 0)
        return 0;
    return CmdPostLocal(record + 5);
}

int CmdPostRecordAt(const std::uint8_t* record, std::uint16_t x, std::uint16_t y)
{
    if (PostMoveTo(x, y) == 0)
        return 0;
    return CmdPostLocalCopy(record, record + 3);
}

int CmdPostValueText(const std::uint8_t* textRecord, std::uint8_t fontIndex, std::uint8_t pageKind)
{
    static constexpr std::uint8_t kFonts[5] = {12, 14, 16, 46, 48};
    static constexpr std::uint8_t kCellWidths[5] = {8, 9, 10, 11, 12};
    static constexpr std::uint8_t kClosePage[] = {kOwnSource, 2, 0x10, 0, 0, 255};
    if (fontIndex >= 5)
        return 0;
    const std::uint8_t openHeader[3] = {kOwnSource, 3, 0x10};
    const std::uint8_t openParams[2] = {pageKind, 255};
    const std::uint8_t fontHeader[3] = {kOwnSource, 3, 0x11};
    const std::uint8_t fontParams[2] = {kFonts[fontIndex], g_rings.valueAttribute};
    // n + 1 is the text record's length byte: n characters after the command.
    const int characters = textRecord[1] - 1;
    const int x = g_rings.valueX - (characters - 1) * (kCellWidths[fontIndex] / 2);
    if (CmdPostLocalCopy(openHeader, openParams) == 0 || CmdPostLocalCopy(fontHeader, fontParams) == 0 ||
        PostMoveTo(static_cast<std::uint16_t>(x), g_rings.valueY) == 0 ||
        CmdPostLocalCopy(textRecord, textRecord + 3) == 0)
        return 0;
    return CmdPostLocal(kClosePage);
}

const std::uint8_t* CmdLocalPeek()
{
    return g_rings.localRead == g_rings.localWrite ? nullptr : g_rings.local[g_rings.localRead];
}

void CmdLocalConsume()
{
    if (g_rings.localRead == g_rings.localWrite)
        return;
    const std::uint8_t*& slot = g_rings.local[g_rings.localRead];
    if (slot != nullptr && !InCopyRing(slot)) {
        // A constant record: its chain goes on with the record behind it
        // unless that one's source byte is 0.
        const std::uint8_t* next = slot + slot[1] + 2;
        if (next[0] != 0) {
            slot = next;
            return;
        }
        if (next[1] == 255)
            g_rings.pagePending = false;
    } else if (slot != nullptr) {
        RingPop(kLocalCopyRing);
    }
    g_rings.localRead = (g_rings.localRead + 1) % g_rings.local.size();
}

void CmdLocalReset()
{
    g_rings.localRead = 0;
    g_rings.localWrite = 0;
    RingReset(kLocalCopyRing);
}

int McAlarmInsert(std::uint8_t source, std::uint8_t code, std::uint8_t rank)
{
    if (g_rings.mcCount >= g_rings.mcAlarms.size())
        return 0;
    std::uint32_t at = 0;
    while (at < g_rings.mcCount && g_rings.mcAlarms[at].rank >= rank)
        ++at;
    for (std::uint32_t i = g_rings.mcCount; i > at; --i)
        g_rings.mcAlarms[i] = g_rings.mcAlarms[i - 1];
    g_rings.mcAlarms[at] = {source, code, rank};
    ++g_rings.mcCount;
    if (source == kOwnSource) {
        g_rings.ownAlarmMask &= ~OwnAlarmBit(code);
        PopupShownClear(code);
    }
    return 1;
}

void McAlarmRemove(std::uint32_t index)
{
    if (index >= g_rings.mcCount)
        return;
    const RingState::McAlarm gone = g_rings.mcAlarms[index];
    HalAlarmSoundEnded(static_cast<std::uint16_t>(gone.source * 256 + gone.code));
    for (std::uint32_t i = index; i + 1 < g_rings.mcCount; ++i)
        g_rings.mcAlarms[i] = g_rings.mcAlarms[i + 1];
    --g_rings.mcCount;
    g_rings.mcAlarms[g_rings.mcCount] = {};
}

bool McAlarmCancel(std::uint8_t source, std::uint8_t code)
{
    bool removed = false;
    for (std::uint32_t i = 0; i < g_rings.mcCount;) {
        const RingState::McAlarm& entry = g_rings.mcAlarms[i];
        if (entry.source == source && (code == 0 || entry.code == code)) {
            McAlarmRemove(i);
            removed = true;
        } else {
            ++i;
        }
    }
    return removed;
}

void AlarmRaise(std::uint8_t code, std::uint8_t value1, std::uint8_t value2)
{
    const bool quiet = (code >= 208 && code <= 219) || (code >= 224 && code <= 226);
    if (!quiet) {
        g_rings.history[g_rings.historyWrite] = {code, value1, value2};
        g_rings.historyWrite = (g_rings.historyWrite + 1) % g_rings.history.size();
        if (g_rings.historyWrite == g_rings.historyRead)
            g_rings.historyRead = (g_rings.historyRead + 1) % g_rings.history.size();
        if (code != 25) {
            const std::uint8_t msg[] = {4, 0x4E, code, value1, value2};
            CanQueueMessage(5, 0xFF, FwOwnAddress(), 0xFF, msg);
        }
    }
    if (code != 23 && code != 32 && code != 161 && code != 164)
        DiagCodeNote(code);
}

void RingStatsUpdate()
{
    for (std::size_t i = 0; i < kRingCount; ++i)
        if (const std::uint16_t fill = FillOf(i); fill > g_rings.maxFill[i])
            g_rings.maxFill[i] = fill;
    if (g_rings.maxFill[2] >= kRing2High && !g_rings.ring2Overloaded) {
        g_rings.ring2Overloaded = true;
        BroadcastOverload(1);
    } else if (g_rings.maxFill[2] <= kRing2Low && g_rings.ring2Overloaded) {
        g_rings.ring2Overloaded = false;
        BroadcastOverload(0);
    }
    if (const std::uint16_t fill = StreamBufferMaxFill(); fill > g_rings.streamMaxFill)
        g_rings.streamMaxFill = fill;
}

void RingStatsSave()
{
    auto save = [](std::size_t offset, std::uint16_t value) {
        const std::uint16_t stored = static_cast<std::uint16_t>(eeImage[offset] | eeImage[offset + 1] << 8);
        if (value <= stored)
            return;
        eeImage[offset] = static_cast<std::uint8_t>(value);
        eeImage[offset + 1] = static_cast<std::uint8_t>(value >> 8);
        EeMarkDirty(offset, 2);
    };
    for (std::size_t i = 0; i < kRingCount; ++i)
        save(kStatsOffset + 2 * i, g_rings.maxFill[i]);
    save(kStreamStatsOffset, g_rings.streamMaxFill);
}
