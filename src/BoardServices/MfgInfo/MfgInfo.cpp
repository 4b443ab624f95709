#include "MfgInfo/MfgInfo.hpp"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>

#include "MfgInfo/NorFlash.hpp"
#include "OSWrapper/Crc.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

constexpr std::uint32_t kNoOutput = 2;
constexpr std::uint32_t kLockFailed = 1;
constexpr std::uint32_t kWriteFailed = 6;

constexpr const char* kBasicPartNumber = "ZT50718";
constexpr const char* kBasicDebugPartNumber = "ZT50793";
constexpr const char* kAdvancedPartNumber = "WQ613097";

struct MfgInfoState {
    std::unique_ptr<MutualExclusionSemaphore> mutexOwner;
    std::atomic<MutualExclusionSemaphore*> mutex{nullptr};
    MFG_INFO_BLOCK block{};
    bool valid = false;
    // -1 until the part number could be read once; then 0 or 1 for the run.
    std::atomic<int> basicPersonality{-1};
};

MfgInfoState& State()
{
    static MfgInfoState state;
    return state;
}

// Takes "MfgInfoMut" for one scope when it exists.
class MfgInfoGuard {
public:
    MfgInfoGuard() : m_ok(MfgInfoLock() == 0) {}
    ~MfgInfoGuard()
    {
        if (m_ok)
            MfgInfoUnlock();
    }
    MfgInfoGuard(const MfgInfoGuard&) = delete;
    MfgInfoGuard& operator=(const MfgInfoGuard&) = delete;
    bool Owns() const { return m_ok; }

private:
    bool m_ok;
};

void PutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetU32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void CopyText(char (&field)[MFG_INFO_TEXT_SIZE], const char* text)
{
    std::memset(field, 0, sizeof field);
    if (text != nullptr)
        std::strncpy(field, text, MFG_INFO_TEXT_SIZE - 1);
}

void LoadDefaults(MFG_INFO_BLOCK& b)
{
    std::memset(&b, 0, sizeof b);
    b.ulMfgBlkVersion = MFG_INFO_BLOCK_VERSION;
    CopyText(b.achQuenbyPartNumber, kBasicPartNumber);
    CopyText(b.achQuenbyPIN, "HVNM27B908172");
    b.cMajorRev = 1;
    b.cMinorRev = 1;
}

// Writes the in-memory block (with a fresh check value) to flash. Caller
// holds the mutex.
std::uint32_t WriteBlockLocked(MfgInfoState& s)
{
    std::array<std::uint8_t, MFG_INFO_BLOCK_SIZE> bytes{};
    MfgInfoEncodeBlock(s.block, bytes.data());
    s.block.ulCRC = MfgInfoComputeCRC(bytes.data());
    PutU32(bytes.data() + 4, s.block.ulCRC);
    // A write over a sector that failed to erase would only clear bits and
    // leave a corrupted block behind while reporting success; treat the
    // failed erase as a failed write.
    if (norFlashSectorErase(MFG_INFO_OFFSET) != SC_SUCCESS ||
        norFlashWrite(bytes.data(), MFG_INFO_BLOCK_SIZE, MFG_INFO_OFFSET) != SC_SUCCESS) {
        DebugPrintf("MfgInfoSetBlock: ERROR - Cannot write to flash at 0x%x, %u bytes.\n", MFG_INFO_OFFSET,
                    MFG_INFO_BLOCK_SIZE);
        s.valid = false;
        return kWriteFailed;
    }
    s.valid = true;
    return SC_SUCCESS;
}

}  // namespace

void MfgInfoEncodeBlock(const MFG_INFO_BLOCK& b, std::uint8_t* bytes)
{
    std::memset(bytes, 0, MFG_INFO_BLOCK_SIZE);
    PutU32(bytes + 0, b.ulMfgBlkVersion);
    PutU32(bytes + 4, b.ulCRC);
    std::memcpy(bytes + 8, b.achQuenbyPartNumber, MFG_INFO_TEXT_SIZE);
    std::memcpy(bytes + 28, b.achQuenbyPIN, MFG_INFO_TEXT_SIZE);
    bytes[48] = b.cCompatibilityLSB;
    bytes[49] = b.cCompatibilityMSB;
    bytes[50] = b.cMinorRev;
    bytes[51] = b.cMajorRev;
    PutU32(bytes + 52, static_cast<std::uint32_t>(b.n32OrigVehModel));
    PutU32(bytes + 56, static_cast<std::uint32_t>(b.n32OrigVehSerial));
    PutU32(bytes + 60, static_cast<std::uint32_t>(b.n32TouchScreenPresent));
    std::memcpy(bytes + 64, b.reserved, sizeof b.reserved);
}

void MfgInfoDecodeBlock(const std::uint8_t* bytes, MFG_INFO_BLOCK* b)
{
    b->ulMfgBlkVersion = GetU32(bytes + 0);
    b->ulCRC = GetU32(bytes + 4);
    std::memcpy(b->achQuenbyPartNumber, bytes + 8, MFG_INFO_TEXT_SIZE);
    std::memcpy(b->achQuenbyPIN, bytes + 28, MFG_INFO_TEXT_SIZE);
    b->cCompatibilityLSB = bytes[48];
    b->cCompatibilityMSB = bytes[49];
    b->cMinorRev = bytes[50];
    b->cMajorRev = bytes[51];
    b->n32OrigVehModel = static_cast<std::int32_t>(GetU32(bytes + 52));
    b->n32OrigVehSerial = static_cast<std::int32_t>(GetU32(bytes + 56));
    b->n32TouchScreenPresent = static_cast<std::int32_t>(GetU32(bytes + 60));
    std::memcpy(b->reserved, bytes + 64, sizeof b->reserved);
}

std::uint32_t MfgInfoComputeCRC(const std::uint8_t* bytes)
{
    return Crc32Update(bytes + 8, MFG_INFO_BLOCK_SIZE - 8, 0xFFFFFFFFu);
}

std::uint32_t MfgInfoInit()
{
    MfgInfoState& s = State();
    if (s.mutex.load() != nullptr)
        return SC_SUCCESS;
    auto mutex = std::make_unique<MutualExclusionSemaphore>("MfgInfoMut");
    if (!mutex) {
        DebugPrintf("MfgInfo: ERROR - failed to create mutex in MfgInfoInit().\n");
        return 1;
    }
    // Created owned: nobody reads the block before it is loaded.
    mutex->Take();
    s.mutexOwner = std::move(mutex);
    s.mutex.store(s.mutexOwner.get());

    std::array<std::uint8_t, MFG_INFO_BLOCK_SIZE> bytes{};
    bool ok = norFlashRead(bytes.data(), MFG_INFO_BLOCK_SIZE, MFG_INFO_OFFSET) == SC_SUCCESS;
    if (ok) {
        MfgInfoDecodeBlock(bytes.data(), &s.block);
        ok = s.block.ulCRC == MfgInfoComputeCRC(bytes.data()) && s.block.ulMfgBlkVersion == MFG_INFO_BLOCK_VERSION;
    }
    if (!ok) {
        DebugPrintf("MfgInfo: ERROR - Mfg Info is invalid, using defaults.\n");
        LoadDefaults(s.block);
    }
    s.valid = ok;
    s.mutexOwner->Give();
    return SC_SUCCESS;
}

void MfgInfoExit()
{
    MfgInfoState& s = State();
    MutualExclusionSemaphore* mutex = s.mutex.load();
    if (mutex == nullptr)
        return;
    mutex->Take();
    s.mutex.store(nullptr);
    mutex->Give();
    s.mutexOwner.reset();
    s.basicPersonality.store(-1);
}

bool MfgInfoIsValid()
{
    MfgInfoGuard guard;
    return guard.Owns() && State().valid;
}

std::uint32_t MfgInfoLock()
{
    MutualExclusionSemaphore* mutex = State().mutex.load();
    if (mutex == nullptr)
        return kLockFailed;
    return mutex->Take() == SC_SUCCESS ? 0 : kLockFailed;
}

void MfgInfoUnlock()
{
    MutualExclusionSemaphore* mutex = State().mutex.load();
    if (mutex != nullptr)
        mutex->Give();
}

std::uint32_t MfgInfoGetBlock(MFG_INFO_BLOCK* buffer)
{
    if (buffer == nullptr)
        return kNoOutput;
    MfgInfoGuard guard;
    if (!guard.Owns())
        return kLockFailed;
    *buffer = State().block;
    return SC_SUCCESS;
}

std::uint32_t MfgInfoGetPartNumber(char* text)
{
    if (text == nullptr)
        return kNoOutput;
    MfgInfoGuard guard;
    if (!guard.Owns())
        return kLockFailed;
    const MFG_INFO_BLOCK& b = State().block;
    const std::size_t length = strnlen(b.achQuenbyPartNumber, MFG_INFO_TEXT_SIZE - 1);
    std::memcpy(text, b.achQuenbyPartNumber, length);
    const char letter = static_cast<char>(64 + b.cMajorRev);
    // A part number that fills its field gives up its last character to the
    // revision letter.
    const std::size_t at = length >= MFG_INFO_TEXT_SIZE - 1 ? length - 1 : length;
    text[at] = letter;
    text[at + 1] = '\0';
    return SC_SUCCESS;
}

std::uint32_t MfgInfoGetPIN(char* text)
{
    if (text == nullptr)
        return kNoOutput;
    MfgInfoGuard guard;
    if (!guard.Owns())
        return kLockFailed;
    std::memcpy(text, State().block.achQuenbyPIN, MFG_INFO_TEXT_SIZE);
    text[MFG_INFO_TEXT_SIZE - 1] = '\0';
    return SC_SUCCESS;
}

std::uint32_t MfgInfoGetSerialNumber(std::uint32_t* number)
{
    if (number == nullptr)
        return kNoOutput;
    MfgInfoGuard guard;
    if (!guard.Owns())
        return kLockFailed;
    const char* pin = State().block.achQuenbyPIN;
    std::uint32_t value = 0;
    for (std::size_t i = 7; i < MFG_INFO_TEXT_SIZE && pin[i] >= '0' && pin[i] <= '9'; ++i)
        value = value * 10 + static_cast<std::uint32_t>(pin[i] - '0');
    *number = value;
    return SC_SUCCESS;
}

std::uint32_t MfgInfoGetHWVersion(std::uint32_t* word)
{
    if (word == nullptr)
        return kNoOutput;
    MfgInfoGuard guard;
    if (!guard.Owns())
        return kLockFailed;
    const MFG_INFO_BLOCK& b = State().block;
    *word = b.cCompatibilityLSB | (b.cCompatibilityMSB << 8) | (b.cMinorRev << 16) |
            (static_cast<std::uint32_t>(b.cMajorRev) << 24);
    return SC_SUCCESS;
}

std::uint32_t MfgInfoGetHardwareRevision(std::uint8_t* bytes)
{
    if (bytes == nullptr)
        return kNoOutput;
    std::uint32_t word = 0;
    const std::uint32_t status = MfgInfoGetHWVersion(&word);
    if (status != SC_SUCCESS)
        return status;
    for (int n = 0; n < 4; ++n)
        bytes[n] = static_cast<std::uint8_t>(word >> (8 * n));
    return SC_SUCCESS;
}

namespace {

template <typename T, typename Field>
std::uint32_t GetField(T* value, Field field)
{
    if (value == nullptr)
        return kNoOutput;
    MfgInfoGuard guard;
    if (!guard.Owns())
        return kLockFailed;
    *value = State().block.*field;
    return SC_SUCCESS;
}

}  // namespace

std::uint32_t MfgInfoGetOrigVehModel(std::int32_t* value)
{
    return GetField(value, &MFG_INFO_BLOCK::n32OrigVehModel);
}

std::uint32_t MfgInfoGetOrigVehSerial(std::int32_t* value)
{
    return GetField(value, &MFG_INFO_BLOCK::n32OrigVehSerial);
}

std::uint32_t MfgInfoGetTouchScreenPresentFlag(std::int32_t* value)
{
    return GetField(value, &MFG_INFO_BLOCK::n32TouchScreenPresent);
}

std::uint32_t MfgInfoSetBlock(const MFG_INFO_BLOCK* block)
{
    if (block == nullptr)
        return kNoOutput;
    MfgInfoGuard guard;
    if (!guard.Owns())
        return kLockFailed;
    MfgInfoState& s = State();
    s.block = *block;
    return WriteBlockLocked(s);
}

void MfgInfoShow()
{
    MFG_INFO_BLOCK b;
    if (MfgInfoGetBlock(&b) != SC_SUCCESS)
        return;
    std::uint32_t hw = 0;
    MfgInfoGetHWVersion(&hw);
    DebugPrintf("\n");
    DebugPrintf("NRV Manufacturing Info Block\n");
    DebugPrintf("   ulMfgBlkVersion       = %u\n", b.ulMfgBlkVersion);
    DebugPrintf("   ulCRC                 = 0x%08x\n", b.ulCRC);
    DebugPrintf("   achQuenbyPartNumber    = '%.19s'\n", b.achQuenbyPartNumber);
    DebugPrintf("   achQuenbyPIN           = '%.19s'\n", b.achQuenbyPIN);
    DebugPrintf("   stHWVersionNumber     = 0x%08x\n", hw);
    DebugPrintf("      cMajorRev          = %d\n", b.cMajorRev);
    DebugPrintf("      cMinorRev          = %d\n", b.cMinorRev);
    DebugPrintf("      cCompatibilityMSB  = %d\n", b.cCompatibilityMSB);
    DebugPrintf("      cCompatibilityLSB  = %d\n", b.cCompatibilityLSB);
    DebugPrintf("   n32OrigVehModel       = %04d\n", b.n32OrigVehModel);
    DebugPrintf("   n32OrigVehSerial      = %06d\n", b.n32OrigVehSerial);
    DebugPrintf("   n32TouchScreenPresent = %01d\n", b.n32TouchScreenPresent);
    DebugPrintf("Raw dump at address %p\n", reinterpret_cast<void*>(std::uintptr_t{MFG_INFO_OFFSET}));
    DebugPrintf("\n");
}

std::uint32_t MfgInfoRepair(const char* partNumber, const char* pin, std::uint32_t hwVersion,
                            std::int32_t vehicleModel, std::int32_t vehicleSerial, std::int32_t touchScreen)
{
    std::uint32_t result = kLockFailed;
    {
        MfgInfoGuard guard;
        if (!guard.Owns())
            return kLockFailed;
        MfgInfoState& s = State();
        std::memset(&s.block, 0, sizeof s.block);
        s.block.ulMfgBlkVersion = MFG_INFO_BLOCK_VERSION;
        CopyText(s.block.achQuenbyPartNumber, partNumber);
        CopyText(s.block.achQuenbyPIN, pin);
        s.block.cCompatibilityLSB = static_cast<std::uint8_t>(hwVersion);
        s.block.cCompatibilityMSB = static_cast<std::uint8_t>(hwVersion >> 8);
        s.block.cMinorRev = static_cast<std::uint8_t>(hwVersion >> 16);
        s.block.cMajorRev = static_cast<std::uint8_t>(hwVersion >> 24);
        s.block.n32OrigVehModel = vehicleModel;
        s.block.n32OrigVehSerial = vehicleSerial;
        s.block.n32TouchScreenPresent = touchScreen;
        result = WriteBlockLocked(s);
        if (result != SC_SUCCESS)
            DebugPrintf("Error writing to Mfg Info Block (error %d)\n", static_cast<int>(result));
    }
    MfgInfoShow();
    return result;
}

std::uint32_t MfgInfoSetPersonality(bool advanced)
{
    std::uint32_t result = kLockFailed;
    {
        MfgInfoGuard guard;
        if (!guard.Owns())
            return kLockFailed;
        MfgInfoState& s = State();
        CopyText(s.block.achQuenbyPartNumber, advanced ? kAdvancedPartNumber : kBasicPartNumber);
        result = WriteBlockLocked(s);
    }
    if (result == SC_SUCCESS) {
        DebugPrintf("Display personality changed to '%s'\n\n", advanced ? "ZQD-Advanced" : "KX3-Basic");
        MfgInfoShow();
    } else {
        DebugPrintf("Error writing to Mfg Info Block (error %d)\n", static_cast<int>(result));
    }
    return result;
}

bool MfgInfoIsBasicPersonality()
{
    MfgInfoState& s = State();
    const int known = s.basicPersonality.load();
    if (known >= 0)
        return known == 1;
    char partNumber[MFG_INFO_TEXT_SIZE + 1] = {};
    if (MfgInfoGetPartNumber(partNumber) != SC_SUCCESS)
        return false;
    const bool basic = std::strncmp(partNumber, kBasicPartNumber, 7) == 0 ||
                       std::strncmp(partNumber, kBasicDebugPartNumber, 7) == 0;
    s.basicPersonality.store(basic ? 1 : 0);
    return basic;
}

bool MfgInfoIsAdvancedPersonality()
{
    return !MfgInfoIsBasicPersonality();
}

bool MfgInfoChangePersonality(std::uint32_t id)
{
    const bool wantAdvanced = id == 1;
    if (id > 1 || MfgInfoIsAdvancedPersonality() == wantAdvanced) {
        DebugPrintf("Display personality is already set to this setting.\n");
        return false;
    }
    // A failed write leaves the old personality: no reboot is announced.
    if (MfgInfoSetPersonality(wantAdvanced) != SC_SUCCESS)
        return false;
    DebugPrintf("\n\nThe display will reboot now ...\n\n");
    return true;
}
