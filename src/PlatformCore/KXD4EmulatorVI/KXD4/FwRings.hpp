#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

// The firmware's message queues. A command record is [source][n][command]
// [n - 1 parameters]: n + 2 bytes, never more than 24 in a ring. Rings 0-2
// are filled by the receive handler on the ISO receiver task and read by the
// main loop: the writer moves only the write position, the reader only the
// read position. Everything else runs on the firmware's thread.

constexpr std::size_t kRingCount = 6;
constexpr std::uint32_t kRingSizes[kRingCount] = {1024, 512, 4096, 1024, 1024, 512};
constexpr std::size_t kTxRing = 4;
constexpr std::size_t kLocalCopyRing = 3;
constexpr std::uint8_t kOwnSource = 128;

struct RingState {
    struct Ring {
        std::uint8_t* start = nullptr;
        std::uint32_t size = 0;
        std::atomic<std::uint32_t> read{0};
        std::atomic<std::uint32_t> write{0};
    };
    std::array<std::uint8_t, 1024 + 512 + 4096 + 1024 + 1024 + 512> bytes{};
    std::array<Ring, kRingCount> rings;

    // The local command queue: record pointers.
    std::array<const std::uint8_t*, 256> local{};
    std::uint32_t localRead = 0;
    std::uint32_t localWrite = 0;
    const std::uint8_t** lastPosted = nullptr;
    const std::uint8_t* pageBufferRecord = nullptr;
    bool pagePending = false;

    // Transmit gates.
    bool transmitDisabled = false;
    bool nullAddressMode = false;
    bool addressClaimed = false;

    // Message-center alarms: (source, code, rank), sorted by descending rank.
    struct McAlarm {
        std::uint8_t source = 255;
        std::uint8_t code = 0;
        std::uint8_t rank = 0;
    };
    std::array<McAlarm, 16> mcAlarms{};
    std::uint32_t mcCount = 0;
    std::uint32_t ownAlarmMask = 0xFFFFFFFF;

    // Alarm history: (code, value 1, value 2).
    std::array<std::array<std::uint8_t, 3>, 12> history{};
    std::uint32_t historyWrite = 0;
    std::uint32_t historyRead = 0;

    // The value-field registers: where and how the next value text goes.
    std::uint16_t valueX = 0;
    std::uint16_t valueY = 0;
    std::uint8_t valueAttribute = 0;

    std::array<std::uint16_t, kRingCount> maxFill{};
    std::uint16_t streamMaxFill = 0;
    bool ring2Overloaded = false;

    RingState();
};
RingState& Rings();
// A fresh state (tests start every case here).
void RingsResetAll();

void RingReset(std::size_t queue);
// header: source, n, command; params: n - 1 bytes. 1, or 0 (nothing written)
// when fewer than 25 bytes are free.
int RingPut(std::size_t queue, const std::uint8_t header[3], const std::uint8_t* params);
const std::uint8_t* RingPeek(std::size_t queue);
void RingPop(std::size_t queue);
std::uint32_t RingFree(std::size_t queue);

// msg: [data length (at most 8)][data]. 1 queued, 0 not.
int CanQueueMessage(std::uint8_t priority, std::uint8_t pduFormat, std::uint8_t source, std::uint8_t destination,
                    const std::uint8_t* msg);
// The transmit ring's reader: the oldest frame record, or nullptr.
const std::uint8_t* TxPeek();
void TxPop();

int CmdPostLocal(const std::uint8_t* record);
int CmdPostLocalCopy(const std::uint8_t header[3], const std::uint8_t* params);
int CmdPostLocalPatched(const std::uint8_t* record, std::uint8_t byte3, std::uint8_t byte4);
int CmdPostRecordAt(const std::uint8_t* record, std::uint16_t x, std::uint16_t y);
// A text record centred on the value-field registers' point in font 12, 14,
// 16, 46 or 48 (index 0-4), as one page of kind pageKind.
int CmdPostValueText(const std::uint8_t* textRecord, std::uint8_t fontIndex, std::uint8_t pageKind);
const std::uint8_t* CmdLocalPeek();
void CmdLocalConsume();
void CmdLocalReset();

int McAlarmInsert(std::uint8_t source, std::uint8_t code, std::uint8_t rank);
void McAlarmRemove(std::uint32_t index);
bool McAlarmCancel(std::uint8_t source, std::uint8_t code);

void AlarmRaise(std::uint8_t code, std::uint8_t value1, std::uint8_t value2);

void RingStatsUpdate();
void RingStatsSave();
