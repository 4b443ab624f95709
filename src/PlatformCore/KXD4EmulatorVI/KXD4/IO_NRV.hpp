#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct CANFrame;

// The adaptation layer between the host and the firmware: it puts the
// program's services in the place of the older display's hardware. The host
// and the firmware hand over only single bytes and words; nothing here takes
// a lock on the firmware's side.

constexpr std::uint32_t kKXD4ScreenWidth = 200;
constexpr std::uint32_t kKXD4ScreenHeight = 320;
constexpr std::uint32_t kKXD4VideoBytes = 65536;
// A page: an 800-byte margin, then 200 columns of 40 bytes.
constexpr std::uint32_t kKXD4PageHead = 800;
constexpr std::uint32_t kKXD4ColumnBytes = 40;
constexpr std::uint32_t kKXD4PageColumns = kKXD4ScreenWidth * kKXD4ColumnBytes;
constexpr std::uint32_t kKXD4Pages = 14;
constexpr std::uint32_t kKXD4AlarmPage = 7;
constexpr std::uint32_t kKXD4NoPage = 0xFFFFFFFF;
// The video-memory offset of a display page (0-13).
std::uint32_t HalPageOffset(std::uint32_t page);

// The key the firmware takes on its next frame (0 none); written by the
// terminal client's threads, a newer press replaces an unread one.
extern std::atomic<std::uint8_t> pendingKey;
extern std::atomic<bool> addressLost;
// One flag a bus address: the node at that address is one of the maker's.
extern std::atomic<bool> makerNodes[256];

// What paces the firmware: the clock and the 131 ms tick event. The program
// uses the time base, the timer service and an event; tests step their own.
struct KXD4Hal {
    std::uint32_t (*nowMs)();
    // True (and reset) when the tick event was signalled, waiting up to ms.
    bool (*takeTick)(std::uint32_t waitMs);
    // 0, 4 (event) or 5 (timer): starts, or restarts, the periodic tick.
    std::uint32_t (*startTicks)();
    void (*stopTicks)();
    // One step of a wait (the sleep handshake waits in these).
    void (*pause)(std::uint32_t ms);
    bool (*powerNormal)();
};
// nullptr: back to the program's.
void NRVSetHal(const KXD4Hal* hal);
const KXD4Hal& NRVHal();

// What the firmware asks of the host's terminal client.
struct NRVHost {
    // Draws video memory's page at pageOffset when it is the shown one.
    void (*render)(const std::uint8_t* videoMemory, std::uint32_t pageOffset, std::uint32_t shownOffset) = nullptr;
    // The data mask (true) or the alarm page's choice (false).
    void (*selectMask)(bool normalPage) = nullptr;
    void (*messageCenterAlarm)(bool show, std::uint8_t kind, std::uint16_t value) = nullptr;
    // The alarm sound with that id (source * 256 + code) has ended.
    void (*alarmSoundEnded)(std::uint16_t id) = nullptr;
};
void NRVSetHost(const NRVHost& host);

// The layer's program-wide state.
struct NRVState {
    std::atomic<bool> runFlag{true};
    std::atomic<bool> messageHandling{false};
    std::atomic<bool> asleep{false};
    // 0 none, 1 go to sleep, 2 wake up.
    std::atomic<std::uint32_t> sleepRequest{0};
    std::uint32_t isoNode = 0xFFFF;
    bool tickSeen = false;
    std::uint32_t tickBase = 0;
    std::uint16_t framePosition = 0;
    std::uint16_t frameCounter = 0;
    std::uint16_t frameBase = 0;
    std::uint32_t countDown = 0;
    std::uint16_t pollCounter = 0;
    // The last pass left queued work (received records, drawing, a CCD
    // message taken): the next one follows without waiting.
    bool workLeft = false;
    // When the firmware last took a key, changed its mode or page or took
    // queued work: for a second after, the loop passes as often as it
    // always did, so the order of its drawing stays as it was.
    std::uint32_t lastActivity = 0;
    std::uint32_t timeMark = 0;
    std::uint32_t ccdQueue = 0;
    std::array<bool, 256> ccdRegistered{};
    std::array<std::uint8_t, 24> ccdMessage{};
    std::uint32_t ccdCount = 0;
    std::array<std::uint8_t, 30> ccdTx{};
    std::uint32_t ccdTxLength = 0;
    bool ccdTxPending = false;
    bool ccdConnected = false;
    std::uint32_t audioQueue = 0;
    std::string eepromPath;
    std::string languagePath;
    std::unique_ptr<std::uint8_t[]> video;
    std::uint8_t* pixelBuffer = nullptr;
    std::atomic<std::uint32_t> shownOffset{kKXD4NoPage};
    // The last accepted language command; pending until the main loop applied it.
    std::array<std::uint8_t, 8> languageCommand{};
    bool languageAccepted = false;
    std::atomic<bool> languagePending{false};
    std::atomic<std::uint8_t> remoteFlag{0};
    // The sound pattern (0 none) and mode the firmware's sequencer plays.
    std::uint8_t soundPattern = 0;
    std::uint8_t soundMode = 0;
    // The firmware's working own address, as the receive handler reads it.
    std::atomic<std::uint8_t> ownAddress{128};
};
NRVState& NRV();

// What the receive handler leaves for the firmware. Written on the ISO
// receiver task, read by the main loop: every item is one atomic word.
struct CanInputs {
    static constexpr std::uint8_t kBadLength = 0x01;
    static constexpr std::uint8_t kGpsPosition = 1;
    static constexpr std::uint8_t kGpsTime = 2;
    static constexpr std::uint8_t kGpsDirection = 4;
    static constexpr std::uint8_t kWheelSpeed = 1;
    static constexpr std::uint8_t kGroundSpeed = 2;

    // The first 12 sources seen on the bus and how often each was heard.
    std::array<std::atomic<std::uint8_t>, 12> sources{};
    std::array<std::atomic<std::uint32_t>, 12> sourceCounts{};
    std::atomic<std::uint8_t> sourceCount{0};
    std::atomic<bool> receiverToPrimary{false};
    std::atomic<std::uint8_t> receiveStatus{0};
    // Ring overflow bits: ring 2 0x10, ring 1 0x08, others 0x20.
    std::atomic<std::uint8_t> overflow{0};
    std::atomic<std::uint8_t> tractorAddress{255};
    std::array<std::array<std::atomic<std::uint8_t>, 8>, 3> gps{};
    std::atomic<std::uint8_t> gpsReceived{0};
    std::atomic<bool> lightsOn{false};
    std::atomic<bool> valueReport{false};
    std::atomic<bool> inWork{false};
    std::atomic<bool> redraw{false};
    // Metres per hour.
    std::atomic<std::uint32_t> wheelSpeed{0};
    std::atomic<std::uint32_t> groundSpeed{0};
    std::atomic<std::uint8_t> speedReceived{0};
    std::atomic<std::uint8_t> stopCountDown{0};
    // Tenths of an hour.
    std::atomic<std::uint32_t> engineHours{0};
    // The measured fuel rate of 0xFEF2 in tenths of a litre per hour, with
    // its received mark.
    std::atomic<std::uint16_t> gpsStatus{0};
    std::atomic<bool> fuelRateReceived{false};
    std::atomic<std::uint16_t> engineSpeed{0};
    std::array<std::atomic<std::uint8_t>, 8> addressed{};
    std::atomic<bool> addressedFull{false};
    std::atomic<std::uint8_t> remoteStatus{0};
    std::atomic<std::uint8_t> remoteStatusPrevious{0};
    std::atomic<bool> remoteReaction{false};
    std::atomic<std::uint8_t> remoteSteps{0};
};
CanInputs& CanIn();

// --- Offered to the host ---

// 0, or 1 (no video memory), 2 (EEPROM image cannot be created), 3
// (language files), 4 (tick event), 5 (tick timer).
int NRVKXD4Init(std::uint32_t isoNode, const char* dataFolder, const char* eepromFile,
                const std::uint8_t languageData[8], const char* languageFolder, std::uint8_t* pixelBuffer,
                std::uint32_t audioQueue);
void NRVCleanup();
// false while a request is still pending (the caller retries).
bool NRVSleep(bool sleep);
void NRVStopFirmware();
bool NRVIsRunning();
bool NRVIsAsleep();
void NRVSetPendingKey(std::uint8_t key, bool pressed);
void NRVOnAddressLost();
std::uint8_t* NRVVideoMemory();
std::uint32_t NRVShownOffset();
// Back to the state before NRVKXD4Init (tests start every case here).
void NRVReset();

// --- Offered to the firmware ---

// Starts (or restarts) the tick and counts frames from now, from 0.
std::uint32_t HalStartTicks();
bool HalTick();
void HalStartTimeout(std::uint32_t ms);
bool HalTimeoutExpired();
std::uint16_t HalTimeLow16();
void HalShowPage(std::uint32_t page);
void HalRefreshPage(std::uint32_t page);
std::uint8_t HalReadKey();
void HalMessageCenterAlarm(std::uint16_t value, bool kindFlag, bool show);
void HalAlarmSoundEnded(std::uint16_t id);
void HalClearPage(std::uint32_t page, bool withMargin);
void SndPost(std::uint8_t sound);
void SndStopAll();
// The firmware's sound start: the pattern and mode its sequencer plays, the
// pattern posted to the tone task. SndStop forgets them.
void SndPlay(std::uint8_t pattern, std::uint8_t mode);
void SndStop();

// The CCD side: the receive queue and its first bytes, one message a pass.
void CcdRxStart();
bool CcdRegisterFirstByte(std::uint8_t byte);
bool CcdTxBusy();
// Queues the firmware's next CCD message (1-30 bytes); false while one is
// still pending.
bool CcdSetTx(const std::uint8_t* data, std::uint32_t length);
void CcdSendPending();
void CcdPoll();

// The CAN side.
void CanRegisterPgns();
void CanUnregisterPgns();
// The receive callback, as the ISO receiver task calls it.
void CanReceive(const std::uint8_t* data, const CANFrame* frame);
void CanOnMessage(std::uint8_t priority, std::uint8_t destination, std::uint8_t pduFormat, std::uint8_t source,
                  const std::uint8_t* data, std::uint32_t length, std::uint32_t pgn);
// A transmit record as the ISO message it is sent as.
struct CanOutgoing {
    std::uint8_t priority = 0;
    std::uint32_t pgn = 0;
    std::uint8_t destination = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t length = 0;
};
bool CanDecodeRecord(const std::uint8_t* record, CanOutgoing& out);
int CanSendFrame(const std::uint8_t* record);
void CanTxPoll();

void LangOnCommand(const std::uint8_t* data, std::uint32_t length);
void LangApplyCommand();
// The firmware language number of a two-letter code (1 for any other).
std::uint8_t LangNumberOf(char first, char second);

int NRVSleepPoll();
std::int16_t Diff16(std::uint16_t a, std::uint16_t b);
