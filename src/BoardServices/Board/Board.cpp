/*
 * Simulates the board's devices in memory, with the flash backed by an image file.
 * BoardOpenSimDevice maps a device name to a shared device object, whose IoControl, Read or Write
 * works on the single BoardState under its lock; the BoardSim functions reach the same state from
 * the test side. Two condition variables link the sides: one ends a suspend, the other delivers
 * CCD messages to a blocked reader. BoardInit has to load the flash image before the flash device
 * can be opened. The flush thread and the panel observer path take the board's lock themselves, so
 * joining the one or notifying the other must happen outside it.
 */
#include "Board/Board.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Board/BoardIoctl.hpp"
#include "Board/BoardRegistry.hpp"
#include "Board/BoardSim.hpp"
#include "Board/SimDevice.hpp"
#include "CANController/CANControllerService.hpp"
#include "OSWrapper/Crc.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/FileDescriptor.hpp"

namespace {

constexpr std::uint32_t kRawChannels = 15;
// The controller keeps the newest entries when its log is full.
constexpr std::size_t kIgnitionLogLimit = 16384;

// Factory content of the flash: the manufacturing block and the boot-loader
// configuration, at the offsets and in the layout the program reads them.
constexpr std::uint32_t kMfgBlockOffset = 0x1C0000;
constexpr std::uint32_t kMfgBlockSize = 8192;
constexpr std::uint32_t kBootConfigOffset = 0x1E0000;

// Typical readings of a board on a running tractor, as converter counts.
constexpr std::array<std::uint16_t, kRawChannels> kDefaultCounts = {
    388, 388, 388, 388,  // CAN bus voltages, about 2.5 V
    0, 0, 0,             // strap inputs
    233,                 // temperature, about 25 degrees
    264,                 // unswitched power, about 13.8 V
    272,                 // switched power, about 13.8 V
    0,                   // audio
    129, 129,            // CCD bus, about 2.5 V
    0, 0,
};
// This channel follows the ignition: BoardSimSetIgnition sets it to the counts below or to 0, so
// the measured voltage agrees with the key.
constexpr std::uint32_t kSwitchedPowerChannel = 9;
constexpr std::uint16_t kSwitchedPowerOnCounts = 272;


// Writes the whole range or reports failure. The position is passed with each call, so the file
// offset that duplicated descriptors share plays no part.
bool WriteAllAt(int fd, const std::uint8_t* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        // A write may take fewer bytes than asked for, so the loop goes on from where it stopped.
        // A signal just repeats the call, and a result of 0 counts as failure because repeating it
        // might never end.
        ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

bool ReadAllAt(int fd, std::uint8_t* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        ssize_t n = ::pread(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        // Here 0 means the end of the file: the file is shorter than the range asked for, and the
        // buffer is filled in part.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Low byte first whatever the host's byte order: 0x0102 is stored as 02 01.
void PutU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Fills the field with zeros and copies at most one byte less than its size, so the text stays
// terminated: a field of 20 keeps 19 characters. The field size must be at least 1, or the
// subtraction wraps.
void PutText(std::uint8_t* p, std::size_t field, const char* text)
{
    std::memset(p, 0, field);
    std::memcpy(p, text, std::min(field - 1, std::strlen(text)));
}

// Expects an image of the full flash size, already filled with 0xFF; bytes outside the
// manufacturing block and the records keep that erased value.
void WriteFactoryContent(std::vector<std::uint8_t>& image)
{
    std::uint8_t* mfg = image.data() + kMfgBlockOffset;
    std::memset(mfg, 0, kMfgBlockSize);
    PutU32(mfg + 0, 1);
    PutText(mfg + 8, 20, "ZT50718");
    PutText(mfg + 28, 20, "HVNM27B000100");
    mfg[48] = 0;  // compatibility LSB
    mfg[49] = 0;  // compatibility MSB
    mfg[50] = 0;  // minor revision
    mfg[51] = 1;  // major revision: Rev B
    PutU32(mfg + 52, 0);
    PutU32(mfg + 56, 0);
    PutU32(mfg + 60, 1);
    // Comes last because the checksum covers everything from offset 8 to the end of the block. It
    // is stored at offset 4, outside its own range; a field changed after this line would no
    // longer match it.
    PutU32(mfg + 4, Crc32Update(mfg + 8, kMfgBlockSize - 8, 0xFFFFFFFFu));

    struct Record {
        std::uint32_t offset;
        std::uint16_t major;
        std::uint16_t minor;
        const char* first;
        const char* second;
    };
    const Record records[] = {
        {92, 6, 0, "Board stand-in OS", "Linux host"},
        {608, 1, 4, "Board stand-in boot block", "NRF1.img"},
        {1124, 1, 0, "Board stand-in MiniOS", "not present"},
    };
    std::uint8_t* boot = image.data() + kBootConfigOffset;
    // A record takes 516 bytes: two 16-bit numbers, then two texts of 256 bytes at offsets 4 and
    // 260. The three records touch without overlapping: 92 + 516 = 608, and 608 + 516 = 1124.
    for (const Record& r : records) {
        PutU16(boot + r.offset, r.major);
        PutU16(boot + r.offset + 2, r.minor);
        PutText(boot + r.offset + 4, 256, r.first);
        PutText(boot + r.offset + 260, 256, r.second);
    }
}

class PioDevice;
class IgnitionDevice;
class BacklightDevice;
class NorDevice;

// The lock guards the other members, with one exception: norFlush is joined without it. Code that
// waits on a condition variable here rechecks its condition under the same lock, so a change that
// should end a wait has to notify after it is made.
struct BoardState {
    std::mutex lock;
    std::condition_variable wakeChanged;

    bool ignitionOn = true;
    bool ledA = false;
    bool ledB = false;
    std::uint32_t ledWrites = 0;

    std::uint32_t wakeSources = 0;
    std::uint32_t wakeReason = IGN_WAKE_REASON_NONE;
    // A wake request that is used up by the suspend it ends. It stays pending if no suspend is
    // running, so the next one returns at once.
    std::uint32_t forcedWake = IGN_WAKE_REASON_NONE;
    bool suspended = false;
    bool quitting = false;
    std::string ignitionLog;

    std::uint32_t backlightPower = DEVICE_POWER_D0;
    std::uint32_t backlightLevel = 0;
    // Tells a level of 0 that was set from one that was never set. Until it is true,
    // BoardGetPanelLight reports the level stored in the registry.
    bool backlightLevelSet = false;
    std::uint32_t backlightSets = 0;

    std::set<std::string> openFails;

    std::uint32_t pioInput = 0;

    std::uint32_t gptCount = 0;
    std::uint32_t gptClock = 0;
    std::uint32_t gptDivisor = 0;
    std::uint32_t gptFailing = 0;
    // Grows with each control sent to the timer until BoardSimGptTakeControls or a reset empties
    // it.
    std::vector<std::uint32_t> gptControls;

    std::condition_variable ccdArrived;
    // Indexed by the first byte of a message, its id; 256 entries cover each value a byte can
    // have.
    std::array<bool, 256> ccdEnabled{};
    std::vector<std::vector<std::uint8_t>> ccdPending;
    std::vector<std::vector<std::uint8_t>> ccdSent;
    std::uint32_t ccdTraffic = 0;  // the status value: frames seen on the bus
    bool ccdStatusFails = true;
    std::uint32_t ccdResets = 0;
    std::uint32_t ccdRestarts = 0;

    std::filesystem::path systemFolder;
    std::vector<std::uint8_t> nor;
    // Open while changes can be saved. When the flush of a new image fails it is reset, and
    // NorDevice then refuses its requests.
    FileDescriptor norFile;
    // Brings a new image to the disk while the program goes on; joined before
    // the image is let go or made again.
    std::jthread norFlush;
    // Counts down: a write that passes the request checks uses up one and fails, until 0 lets
    // writes through again.
    std::uint32_t norWriteFails = 0;
    std::uint32_t norEraseFails = 0;

    // Callers hold the lock, except the constructor, which runs before the object can be shared.
    // The constructor also runs inside State(), so nothing called here may call State() again. The
    // flash image, its file, the system folder and the suspended flag are left as they are.
    void ResetDevices()
    {
        ignitionOn = true;
        ledA = ledB = false;
        ledWrites = 0;
        // The co-processor samples the board's inputs; its stand-in keeps
        // the samples that its raw-analogue control returns.
        for (std::uint32_t i = 0; i < kRawChannels; ++i)
            CANControllerSetRawAnalogue(i, BoardSimRawFromCounts(kDefaultCounts[i]));
        wakeSources = 0;
        wakeReason = IGN_WAKE_REASON_NONE;
        forcedWake = IGN_WAKE_REASON_NONE;
        quitting = false;
        ignitionLog.clear();
        backlightPower = DEVICE_POWER_D0;
        backlightLevel = 0;
        backlightLevelSet = false;
        backlightSets = 0;
        openFails.clear();
        ccdEnabled.fill(false);
        ccdPending.clear();
        ccdSent.clear();
        ccdTraffic = 0;
        ccdStatusFails = true;
        ccdResets = 0;
        pioInput = 0;
        gptCount = 0;
        gptClock = 0;
        gptDivisor = 0;
        gptFailing = 0;
        gptControls.clear();
        ccdRestarts = 0;
        norWriteFails = 0;
        norEraseFails = 0;
    }

    // The caller holds the lock. The cut is made by bytes, not by lines, so a full log may begin
    // in the middle of a line: at 16390 bytes the first 6 go.
    void Log(const char* text)
    {
        ignitionLog += text;
        if (ignitionLog.size() > kIgnitionLogLimit)
            ignitionLog.erase(0, ignitionLog.size() - kIgnitionLogLimit);
    }

    BoardState() { ResetDevices(); }
};

BoardState& State()
{
    // Built at the first call, which C++ makes safe between threads, so it does not depend on the
    // order in which globals are initialised.
    static BoardState state;
    return state;
}

// One field of the board's state, read or set under its lock: the test and
// debug access below is mostly that.
template <typename T> T ReadLocked(T BoardState::*field)
{
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // The copy is made before the guard lets go, so a string such as the ignition log is taken
    // whole.
    return s.*field;
}

// Notifies no one. A field that a waiting thread tests, such as forcedWake, needs its own function
// that also signals the condition variable.
template <typename T, typename V> void WriteLocked(T BoardState::*field, V value)
{
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.*field = value;
}

bool GetU32(const void* in, std::uint32_t inSize, std::uint32_t* value)
{
    if (in == nullptr || inSize < 4)
        return false;
    // Copied byte by byte because the caller's buffer need not be aligned. Buffers longer than 4
    // bytes are accepted and the rest ignored; on failure the value is left untouched.
    std::memcpy(value, in, 4);
    return true;
}

bool PutResult(void* out, std::uint32_t outSize, std::uint32_t value, std::uint32_t* bytesReturned)
{
    // With no room for 4 bytes nothing is written, not even the returned count.
    if (out == nullptr || outSize < 4)
        return false;
    std::memcpy(out, &value, 4);
    if (bytesReturned)
        *bytesReturned = 4;
    return true;
}

class PioDevice final : public SimDevice {
public:
    bool IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                   std::uint32_t* bytesReturned) override
    {
        BoardState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        std::uint32_t value = 0;
        switch (code) {
        case IOCTL_PIO_GET_IGNITION:
            // The input is active low: 1 reads as ignition off.
            return PutResult(out, outSize, s.ignitionOn ? 0u : 1u, bytesReturned);
        case IOCTL_PIO_GET_INPUT:
            return PutResult(out, outSize, s.pioInput, bytesReturned);
        case IOCTL_PIO_SET_OUTPUT_A:
        case IOCTL_PIO_SET_OUTPUT_B:
            if (!GetU32(in, inSize, &value) || value > 1)
                return false;
            (code == IOCTL_PIO_SET_OUTPUT_A ? s.ledA : s.ledB) = value != 0;
            // Counts accepted writes, including those that leave the output as it was; a refused
            // value does not reach this line.
            ++s.ledWrites;
            if (bytesReturned)
                *bytesReturned = 0;
            return true;
        default:
            return false;
        }
    }
};

// Gives the program the wake settings and the log that BoardSuspendUntilWake works with. It does
// not suspend anything itself.
class IgnitionDevice final : public SimDevice {
public:
    bool IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                   std::uint32_t* bytesReturned) override
    {
        BoardState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        std::uint32_t value = 0;
        switch (code) {
        case IOCTL_IGN_SET_WAKE_SOURCES: {
            if (!GetU32(in, inSize, &value))
                return false;
            s.wakeSources = value;
            char line[64];
            std::snprintf(line, sizeof line, "wake sources 0x%08x\n", value);
            s.Log(line);
            // A suspend already under way must look again: if the new sources include the ignition
            // and the key is on, it ends now.
            s.wakeChanged.notify_all();
            if (bytesReturned)
                *bytesReturned = 0;
            return true;
        }
        case IOCTL_IGN_GET_WAKE_REASON:
            return PutResult(out, outSize, s.wakeReason, bytesReturned);
        case IOCTL_IGN_READ_LOG: {
            const std::uint32_t size = static_cast<std::uint32_t>(s.ignitionLog.size());
            // Without a buffer the call answers with the size of the log, so a caller can ask
            // first and allocate after.
            if (out == nullptr || outSize == 0) {
                if (bytesReturned)
                    *bytesReturned = size;
                return true;
            }
            // A smaller buffer gets the oldest part: 64 bytes of a 100-byte log are its first 64.
            // Reading removes nothing, so a second read starts from the beginning again.
            const std::uint32_t n = std::min(size, outSize);
            std::memcpy(out, s.ignitionLog.data(), n);
            if (bytesReturned)
                *bytesReturned = n;
            return true;
        }
        case IOCTL_IGN_CLEAR_LOG:
            s.ignitionLog.clear();
            if (bytesReturned)
                *bytesReturned = 0;
            return true;
        default:
            return false;
        }
    }
};

// Held while the observer runs, so that it is never called after it was
// taken away.
std::mutex g_panelObserverLock;
std::function<void(BoardPanelLight)> g_panelObserver;

// Must be called without the board's lock, because BoardGetPanelLight takes it and the mutex is
// not recursive. For the same reason the observer itself must not call BoardSetPanelObserver,
// which takes the lock held here.
void NotifyPanelObserver()
{
    std::lock_guard<std::mutex> guard(g_panelObserverLock);
    if (g_panelObserver)
        g_panelObserver(BoardGetPanelLight());
}

class BacklightDevice final : public SimDevice {
public:
    bool IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void*, std::uint32_t,
                   std::uint32_t* bytesReturned) override
    {
        {
            BoardState& s = State();
            std::lock_guard<std::mutex> guard(s.lock);
            std::uint32_t value = 0;
            if (code != IOCTL_POWER_SET || !GetU32(in, inSize, &value) || value > DEVICE_POWER_D4)
                return false;
            // D1 to D3 dim the panel on the device; here anything but D4 is on.
            s.backlightPower = value == DEVICE_POWER_D4 ? DEVICE_POWER_D4 : DEVICE_POWER_D0;
            // Counts accepted power requests even when the power does not change.
            ++s.backlightSets;
        }
        // The inner block has released the board's lock by now, as the observer path needs.
        NotifyPanelObserver();
        if (bytesReturned)
            *bytesReturned = 0;
        return true;
    }
};

// A flash that lives in memory and is copied to its file on each change. The request structure
// arrives in the input buffer and carries the data pointer, offset and size itself, so the output
// buffer is not used.
class NorDevice final : public SimDevice {
public:
    bool IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void*, std::uint32_t,
                   std::uint32_t* bytesReturned) override
    {
        if (in == nullptr || inSize < sizeof(NorRequest))
            return false;
        NorRequest request;
        std::memcpy(&request, in, sizeof request);
        if (bytesReturned)
            *bytesReturned = 0;

        BoardState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        // Either no image was loaded, or its file was given up after a failed flush. Reads are
        // refused in that case too.
        if (s.nor.empty() || !s.norFile.Valid())
            return false;
        // The device refuses anything that does not lie wholly inside it.
        if (request.size == 0 || request.flashOffset >= BOARD_NOR_SIZE ||
            request.size > BOARD_NOR_SIZE - request.flashOffset)
            return false;

        // From here on offset plus size is at most BOARD_NOR_SIZE. The check above subtracts
        // instead of adding, because a sum of two 32-bit values could wrap and slip past it.
        switch (code) {
        case IOCTL_NOR_READ:
            if (request.buffer == nullptr)
                return false;
            std::memcpy(request.buffer, s.nor.data() + request.flashOffset, request.size);
            if (bytesReturned)
                *bytesReturned = request.size;
            return true;
        case IOCTL_NOR_WRITE: {
            if (request.buffer == nullptr)
                return false;
            // Comes after the request checks and before the memory changes, so a simulated failure
            // is spent on a valid request and leaves the flash as it was.
            if (s.norWriteFails > 0) {
                --s.norWriteFails;
                return false;
            }
            // Programming NOR cells can only clear bits; setting them back
            // needs an erase of the sector.
            const auto* src = static_cast<const std::uint8_t*>(request.buffer);
            // Bits are combined with AND: writing 0x3C over 0xF0 leaves 0x30, while an erased 0xFF
            // takes the new byte unchanged.
            std::uint8_t* dst = s.nor.data() + request.flashOffset;
            for (std::uint32_t i = 0; i < request.size; ++i)
                dst[i] &= src[i];
            if (!Persist(s, request.flashOffset, request.size))
                return false;
            if (bytesReturned)
                *bytesReturned = request.size;
            return true;
        }
        // Works on whole sectors: both the start and the size must be multiples of the sector
        // size. The returned byte count stays 0.
        case IOCTL_NOR_ERASE:
            if (request.flashOffset % BOARD_NOR_SECTOR_SIZE != 0 || request.size % BOARD_NOR_SECTOR_SIZE != 0)
                return false;
            if (s.norEraseFails > 0) {
                --s.norEraseFails;
                return false;
            }
            std::memset(s.nor.data() + request.flashOffset, 0xFF, request.size);
            return Persist(s, request.flashOffset, request.size);
        default:
            return false;
        }
    }

    // The caller holds the lock and has checked the range. Just the changed bytes are written,
    // then synced, so true means the system has reported them as stored on the disk.
    static bool Persist(BoardState& s, std::uint32_t offset, std::uint32_t size)
    {
        if (!WriteAllAt(s.norFile.Get(), s.nor.data() + offset, size, static_cast<off_t>(offset)) ||
            ::fdatasync(s.norFile.Get()) != 0) {
            DebugPrintf("Board: ERROR - NOR image write failed at 0x%x (%s)\n", offset, std::strerror(errno));
            return false;
        }
        return true;
    }
};

class GptDevice final : public SimDevice {
public:
    bool IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                   std::uint32_t* bytesReturned) override
    {
        BoardState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        if (bytesReturned)
            *bytesReturned = 0;
        // Recorded before anything is decided, so controls that fail or are unknown appear in the
        // list too, in the order they were sent.
        s.gptControls.push_back(code);
        if (code == s.gptFailing)
            return false;
        std::uint32_t value = 0;
        switch (code) {
        case IOCTL_GPT_CONFIGURE_A:
        case IOCTL_GPT_CONFIGURE_B:
        case IOCTL_GPT_CONFIGURE_C:
            // Succeeds when a 4-byte value is present; the value itself is not kept.
            return GetU32(in, inSize, &value);
        case IOCTL_GPT_START_A:
        case IOCTL_GPT_START_B:
        case IOCTL_GPT_START_C:
        case IOCTL_GPT_STOP_A:
        case IOCTL_GPT_STOP_B:
            return true;
        case IOCTL_GPT_GET_CLOCK:
            return PutResult(out, outSize, s.gptClock, bytesReturned);
        case IOCTL_GPT_GET_DIVISOR:
            return PutResult(out, outSize, s.gptDivisor, bytesReturned);
        case IOCTL_GPT_GET_COUNT:
            return PutResult(out, outSize, s.gptCount, bytesReturned);
        case IOCTL_GPT_SET_COUNT:
            if (!GetU32(in, inSize, &value))
                return false;
            s.gptCount = value;
            return true;
        default:
            return false;
        }
    }
};

constexpr std::size_t kCcdSentKept = 4096;

// A message travels from Write or BoardSimCcdDeliver into ccdPending if its id is enabled, and
// from there to a blocked Read. Write also keeps a copy in ccdSent for the test side.
class CcdDevice final : public SimDevice {
public:
    bool IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void* out, std::uint32_t outSize,
                   std::uint32_t* bytesReturned) override
    {
        BoardState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        std::uint32_t value = 0;
        if (bytesReturned)
            *bytesReturned = 0;
        switch (code) {
        case IOCTL_CCD_STATUS:
            // Fails until BoardSimCcdSetStatusFails(false) is called, since a reset puts the flag
            // back to true.
            return !s.ccdStatusFails && PutResult(out, outSize, s.ccdTraffic, bytesReturned);
        case IOCTL_CCD_RESET:
            ++s.ccdResets;
            return true;
        case IOCTL_CCD_RESTART:
            ++s.ccdRestarts;
            return true;
        case IOCTL_CCD_COUNTER_1:
        case IOCTL_CCD_COUNTER_2:
        case IOCTL_CCD_COUNTER_3:
            // Frames seen, frames written, frames waiting to be read.
            value = code == IOCTL_CCD_COUNTER_1   ? s.ccdTraffic
                    : code == IOCTL_CCD_COUNTER_2 ? static_cast<std::uint32_t>(s.ccdSent.size())
                                                  : static_cast<std::uint32_t>(s.ccdPending.size());
            // The counters are 16 bits wide and wrap: 70000 frames read as 4464.
            return PutResult(out, outSize, value & 0xFFFF, bytesReturned);
        case IOCTL_CCD_ENABLE_ID:
        case IOCTL_CCD_DISABLE_ID:
            // The upper limit also keeps the index below inside the array of 256.
            if (!GetU32(in, inSize, &value) || value > 255)
                return false;
            // Messages already waiting stay in the queue when their id is disabled; the flag is
            // tested just when a message arrives.
            s.ccdEnabled[value] = code == IOCTL_CCD_ENABLE_ID;
            return true;
        case IOCTL_CCD_DRIVER_WORD:
            return PutResult(out, outSize, 0x00010000, bytesReturned);  // driver version 1.0
        default:
            return false;
        }
    }

    int Read(void* buffer, std::uint32_t size, const std::atomic<SimDevice*>& handle) override
    {
        BoardState& s = State();
        std::unique_lock<std::mutex> guard(s.lock);
        // The bus may stay quiet for hours: the read waits for a message, not
        // for a time-out, and the close of its handle ends the wait. The
        // close notifies under this lock after the handle turned null, so
        // the wait cannot miss it.
        s.ccdArrived.wait(guard, [&] { return !s.ccdPending.empty() || handle.load() == nullptr; });
        // Messages win over a closed handle: 0 comes back when the handle is closed and the queue
        // is empty, so what had arrived can still be read.
        if (s.ccdPending.empty())
            return 0;
        std::vector<std::uint8_t> m = std::move(s.ccdPending.front());
        s.ccdPending.erase(s.ccdPending.begin());
        // One call takes one message. It has already left the queue, so bytes beyond the caller's
        // size are dropped, not kept for the next read.
        const std::uint32_t n = std::min<std::uint32_t>(size, static_cast<std::uint32_t>(m.size()));
        std::memcpy(buffer, m.data(), n);
        return static_cast<int>(n);
    }

    void HandleClosed() override
    {
        BoardState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        // Readers of different handles share this condition variable, so all are woken and each
        // tests its own handle again.
        s.ccdArrived.notify_all();
    }

    bool Write(const void* data, std::uint32_t size) override
    {
        if (data == nullptr || size == 0 || size > CCD_MAX_MESSAGE)
            return false;
        BoardState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // Nobody may ever take what the program writes (a running program
        // with no bus monitor): the oldest frames make room.
        if (s.ccdSent.size() >= kCcdSentKept)
            s.ccdSent.erase(s.ccdSent.begin());
        s.ccdSent.emplace_back(bytes, bytes + size);
        // Counts the program's own frames together with delivered ones, and does not go down when
        // old frames are dropped.
        ++s.ccdTraffic;
        // The bus is one wire: a receiver of this id hears the program's own
        // message too.
        if (s.ccdEnabled[bytes[0]]) {
            s.ccdPending.emplace_back(bytes, bytes + size);
            s.ccdArrived.notify_all();
        }
        return true;
    }
};

// These classes add no data members, so one object of each can serve repeated opens; what they
// change is in BoardState.
PioDevice g_pio;
GptDevice g_gpt;
CcdDevice g_ccd;
IgnitionDevice g_ignition;
BacklightDevice g_backlight;
NorDevice g_nor;

// Outside the board's lock: a failed flush takes it.
void JoinNorFlush(BoardState& s)
{
    // False when no flush was started, as with an image that already existed, or when it has been
    // joined before.
    if (s.norFlush.joinable())
        s.norFlush.join();
}

// Called with the lock held, after an earlier flush has been joined. The image and its file go
// into the state at the very end, so a failure on the way leaves the state as the caller prepared
// it.
bool LoadNorImage(BoardState& s)
{
    const std::filesystem::path path = s.systemFolder / BOARD_NOR_IMAGE_NAME;
    std::error_code ec;
    // Has to be asked before the open, which creates a missing file.
    const bool exists = std::filesystem::exists(path, ec);
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!fd.Valid()) {
        DebugPrintf("Board: ERROR - cannot open NOR image %s (%s)\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // Starts as erased flash, where each bit is set, so the parts without factory content can be
    // programmed later.
    std::vector<std::uint8_t> image(BOARD_NOR_SIZE, 0xFF);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        DebugPrintf("Board: ERROR - cannot read NOR image %s (%s)\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // An empty file is treated like a missing one. That is what a failed creation leaves behind,
    // and the factory content is then written again.
    if (exists && st.st_size != 0) {
        // A wrong size means someone else's file: leave it alone rather than
        // guess at its layout.
        if (st.st_size != static_cast<off_t>(BOARD_NOR_SIZE)) {
            DebugPrintf("Board: ERROR - NOR image %s has %lld bytes, expected %u; \"NRF1:\" not present\n",
                        path.c_str(), static_cast<long long>(st.st_size), BOARD_NOR_SIZE);
            return false;
        }
        if (!ReadAllAt(fd.Get(), image.data(), image.size(), 0)) {
            DebugPrintf("Board: ERROR - cannot read NOR image %s\n", path.c_str());
            return false;
        }
    } else {
        WriteFactoryContent(image);
        // The flush thread gets a descriptor of its own, so that norFile can be closed without
        // pulling the file from under it. Both refer to the same open file, so syncing one covers
        // what was written through the other.
        const int flushFd = ::dup(fd.Get());
        if (flushFd < 0 || !WriteAllAt(fd.Get(), image.data(), image.size(), 0)) {
            // The file is then cut to length 0. A partly written image would have the wrong size
            // and be refused at the next start, while an empty file is filled anew.
            DebugPrintf("Board: ERROR - cannot create NOR image %s (%s)\n", path.c_str(), std::strerror(errno));
            if (flushFd >= 0)
                ::close(flushFd);
            ::ftruncate(fd.Get(), 0);
            return false;
        }
        // The flash is served from memory and the file already holds the
        // image; only the disk write is left, and the start need not wait
        // for it. An image that cannot be made durable is cut back, so the
        // next start makes it afresh, and takes no more writes.
        s.norFlush = std::jthread([&s, flushFd, path] {
            // Runs without the lock, so the devices can be used while the disk works.
            if (::fsync(flushFd) != 0) {
                DebugPrintf("Board: ERROR - cannot create NOR image %s (%s)\n", path.c_str(), std::strerror(errno));
                // The thread is started while the loading code still holds the lock, so even an
                // immediate failure waits here until norFile has been put into the state.
                // Otherwise the reset below could hit the old, empty descriptor and the new one
                // would stay open.
                std::lock_guard<std::mutex> guard(s.lock);
                ::ftruncate(flushFd, 0);
                s.norFile.Reset();
            }
            ::close(flushFd);
        });
        DebugPrintf("Board: created NOR image %s with the factory content\n", path.c_str());
    }
    s.nor = std::move(image);
    s.norFile = std::move(fd);
    return true;
}

}  // namespace

// May be called again for another folder: the old flush is finished, the devices go back to their
// defaults and the old image is dropped before the new one is loaded. False means that the folder
// or the flash image could not be used; the other devices can still be opened.
bool BoardInit(const std::filesystem::path& systemFolder)
{
    BoardState& s = State();
    bool ok = true;
    // Before the lock is taken: a flush that fails needs the lock to finish, so joining it from
    // inside would deadlock.
    JoinNorFlush(s);
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.ResetDevices();
        // Emptied first, so that after a failed load the old flash is not served under the new
        // folder.
        s.nor.clear();
        s.norFile.Reset();
        s.systemFolder = systemFolder;
        std::error_code ec;
        // A folder that exists already sets no error.
        std::filesystem::create_directories(systemFolder, ec);
        if (ec) {
            DebugPrintf("Board: ERROR - cannot create system folder %s (%s)\n", systemFolder.c_str(),
                        ec.message().c_str());
            ok = false;
        } else {
            ok = LoadNorImage(s);
        }
    }
    // Done after the lock is released, and also when the flash could not be loaded.
    BoardRegistryAttach(systemFolder);
    return ok;
}

void BoardRelease()
{
    BoardState& s = State();
    // Waits until a newly created image is on the disk or has been cut back, and has to come
    // before the lock for the same reason as in BoardInit.
    JoinNorFlush(s);
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.nor.clear();
        s.norFile.Reset();
        s.systemFolder.clear();
    }
    BoardRegistryDetach();
}

// The returned object is a global of this program and must not be deleted. The name has to match
// exactly, including the colon; unknown names give null.
SimDevice* BoardOpenSimDevice(const char* name)
{
    if (name == nullptr)
        return nullptr;
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Tested before the names, so a device can be made to fail although it is present. Devices
    // already opened are not affected.
    if (s.openFails.count(name))
        return nullptr;
    const std::string_view n(name);
    if (n == "PIO1:")
        return &g_pio;
    if (n == "IGN1:")
        return &g_ignition;
    if (n == "BKL1:")
        return &g_backlight;
    // The flash exists for the program just when an image has been loaded.
    if (n == "NRF1:")
        return s.nor.empty() ? nullptr : &g_nor;
    if (n == "CCD1:")
        return &g_ccd;
    if (n == "GPT1:")
        return &g_gpt;
    return nullptr;
}

// Blocks the calling thread until there is a reason to wake, and returns that reason. Quitting
// comes first, then a forced wake, then the ignition. The wait lets go of the lock, so the test
// side and the devices can go on meanwhile.
std::uint32_t BoardSuspendUntilWake()
{
    BoardState& s = State();
    std::unique_lock<std::mutex> guard(s.lock);
    s.suspended = true;
    s.Log("suspend\n");
    s.wakeChanged.notify_all();
    std::uint32_t reason = IGN_WAKE_REASON_NONE;
    // The condition is tested once before blocking, so a wake sent before the suspend is not lost.
    // It is also where the forced wake is taken, under the lock.
    s.wakeChanged.wait(guard, [&] {
        // The program is ending: it leaves the suspend as the key would wake
        // it, so everything stops in order.
        if (s.quitting) {
            reason = IGN_WAKE_REASON_IGNITION;
            return true;
        }
        if (s.forcedWake != IGN_WAKE_REASON_NONE) {
            reason = s.forcedWake;
            s.forcedWake = IGN_WAKE_REASON_NONE;
            return true;
        }
        // It is the state of the key that counts, not its turning: with this source enabled and
        // the ignition already on, the suspend ends at once.
        if ((s.wakeSources & IGN_WAKE_SOURCE_IGNITION) && s.ignitionOn) {
            reason = IGN_WAKE_REASON_IGNITION;
            return true;
        }
        return false;
    });
    s.suspended = false;
    s.wakeReason = reason;
    char line[48];
    std::snprintf(line, sizeof line, "wake, reason %u\n", reason);
    s.Log(line);
    s.wakeChanged.notify_all();
    return reason;
}

void BoardWakeForQuit()
{
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Stays set until the devices are reset, so further suspends return at once too.
    s.quitting = true;
    s.wakeChanged.notify_all();
}

void BoardBacklightLevelChangeEvent()
{
    std::uint32_t level = 0;
    // The registry is read before the board's lock is taken. Without a stored level nothing
    // changes and the observer is not called.
    const bool found = BoardRegQueryDword("ControlPanel\\BackLight", "ACBacklightLevel", &level);
    {
        BoardState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        if (!found)
            return;
        // Limited to 255: a stored 300 becomes 255.
        s.backlightLevel = std::min<std::uint32_t>(level, 255);
        s.backlightLevelSet = true;
    }
    NotifyPanelObserver();
}

BoardPanelLight BoardGetPanelLight()
{
    std::uint32_t stored = 255;
    // With no level stored the panel is reported at 255, the top of the range.
    if (!BoardRegQueryDword("ControlPanel\\BackLight", "ACBacklightLevel", &stored))
        stored = 255;
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // A level taken over by a change event wins over the registry. A registry value written since
    // then shows after the next event, not before.
    return {s.backlightPower != DEVICE_POWER_D4,
            s.backlightLevelSet ? s.backlightLevel : std::min<std::uint32_t>(stored, 255)};
}

// Waits for a running observer call to end, so when it returns the old observer is no longer in
// use and what it refers to may go away. An empty function removes the observer.
void BoardSetPanelObserver(std::function<void(BoardPanelLight)> observer)
{
    std::lock_guard<std::mutex> guard(g_panelObserverLock);
    g_panelObserver = std::move(observer);
}

// ---- test and debug access -------------------------------------------------

void BoardSimReset()
{
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.ResetDevices();
    // The reset clears the wake sources and the forced wake, so a suspended thread that looks
    // again finds no reason and goes on waiting.
    s.wakeChanged.notify_all();
}

void BoardSimSetIgnition(bool on)
{
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Setting the same state again adds no line to the log.
    if (s.ignitionOn != on)
        s.Log(on ? "ignition on\n" : "ignition off\n");
    s.ignitionOn = on;
    // The supply follows the key: 272 counts read as 1379 hundredths of a volt through the ADC
    // table, and 0 counts as 0.
    CANControllerSetRawAnalogue(kSwitchedPowerChannel, BoardSimRawFromCounts(on ? kSwitchedPowerOnCounts : 0));
    s.wakeChanged.notify_all();
}

bool BoardSimGetIgnition()
{
    return ReadLocked(&BoardState::ignitionOn);
}

BoardLedOutputs BoardSimGetLedOutputs()
{
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Both outputs are read under one lock, so the pair belongs to a single moment.
    return {s.ledA, s.ledB};
}

std::uint32_t BoardSimGetLedWriteCount()
{
    return ReadLocked(&BoardState::ledWrites);
}

void BoardSimSetRawAnalog(std::uint32_t channel, std::uint16_t raw)
{
    // The samples are kept by the CAN controller, not in BoardState, so the board's lock is not
    // needed.
    CANControllerSetRawAnalogue(channel, raw);
}

std::uint16_t BoardSimRawFromCounts(std::uint32_t counts)
{
    // Puts the 10-bit count into the top bits of the sample: 233 becomes 14912. The limit comes
    // before the shift, since 1024 shifted would be 65536 and turn into 0 in 16 bits.
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(counts, 1023) << 6);
}

std::uint32_t BoardSimGetWakeSources()
{
    return ReadLocked(&BoardState::wakeSources);
}

void BoardSimSetWakeReason(std::uint32_t reason)
{
    // Changes just the reason that the ignition device reports. It ends no suspend, and the next
    // wake overwrites it.
    WriteLocked(&BoardState::wakeReason, reason);
}

std::string BoardSimGetIgnitionLog()
{
    return ReadLocked(&BoardState::ignitionLog);
}

void BoardSimWake(std::uint32_t reason)
{
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // No reason would mean no wake request, so it is replaced by the ignition reason and the call
    // still wakes.
    s.forcedWake = reason == IGN_WAKE_REASON_NONE ? IGN_WAKE_REASON_IGNITION : reason;
    s.wakeChanged.notify_all();
}

bool BoardSimIsSuspended()
{
    return ReadLocked(&BoardState::suspended);
}

BoardBacklightState BoardSimGetBacklight()
{
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return {s.backlightPower, s.backlightLevel, s.backlightSets};
}

void BoardSimSetOpenFails(const char* deviceName, bool fails)
{
    if (deviceName == nullptr)
        return;
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (fails)
        s.openFails.insert(deviceName);
    else
        s.openFails.erase(deviceName);
}

void BoardSimFailNorWrites(std::uint32_t count)
{
    // Sets the number rather than adding to it: 2 makes the next two valid writes fail.
    WriteLocked(&BoardState::norWriteFails, count);
}

void BoardSimFailNorErases(std::uint32_t count)
{
    WriteLocked(&BoardState::norEraseFails, count);
}

bool BoardSimCorruptNor(std::uint32_t offset)
{
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.nor.empty() || offset >= BOARD_NOR_SIZE)
        return false;
    // Inverts the byte, 0x0F becoming 0xF0. This can set bits, which a device write cannot, and a
    // second call on the same offset restores the byte.
    s.nor[offset] = static_cast<std::uint8_t>(~s.nor[offset]);
    // Saved to the file as well, so the change is still there after the image is loaded again.
    return NorDevice::Persist(s, offset, 1);
}

void BoardSimSetPioInput(std::uint32_t word)
{
    WriteLocked(&BoardState::pioInput, word);
}

void BoardSimGptSetPulseCount(std::uint32_t count)
{
    WriteLocked(&BoardState::gptCount, count);
}

std::uint32_t BoardSimGptGetPulseCount()
{
    return ReadLocked(&BoardState::gptCount);
}

void BoardSimGptSetTiming(std::uint32_t clock, std::uint32_t divisor)
{
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.gptClock = clock;
    s.gptDivisor = divisor;
}

std::vector<std::uint32_t> BoardSimGptTakeControls()
{
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    std::vector<std::uint32_t> controls;
    // Taking the list also empties it, so the next call returns just the controls sent since this
    // one.
    controls.swap(s.gptControls);
    return controls;
}

void BoardSimGptFailControl(std::uint32_t code)
{
    // Holds a single code: a second call replaces the first, and the failure lasts until then or
    // until a reset.
    WriteLocked(&BoardState::gptFailing, code);
}

void BoardSimCcdDeliver(const std::vector<std::uint8_t>& message)
{
    if (message.empty() || message.size() > CCD_MAX_MESSAGE)
        return;
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // The frame counts as traffic even if its id is not enabled, because it passed on the bus. A
    // message of a wrong size is dropped before this and not counted.
    ++s.ccdTraffic;
    if (!s.ccdEnabled[message[0]])
        return;
    s.ccdPending.push_back(message);
    s.ccdArrived.notify_all();
}

std::vector<std::vector<std::uint8_t>> BoardSimCcdTakeSent()
{
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    std::vector<std::vector<std::uint8_t>> sent;
    // Frames come out oldest first. The driver's count of frames written is the size of this list,
    // so it starts again from 0.
    sent.swap(s.ccdSent);
    return sent;
}

bool BoardSimCcdIdEnabled(std::uint8_t id)
{
    BoardState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.ccdEnabled[id];
}

void BoardSimCcdSetStatusFails(bool fails)
{
    WriteLocked(&BoardState::ccdStatusFails, fails);
}

std::uint32_t BoardSimCcdResets()
{
    return ReadLocked(&BoardState::ccdResets);
}

std::uint32_t BoardSimCcdRestarts()
{
    return ReadLocked(&BoardState::ccdRestarts);
}
