#include "KXD4/Eeprom.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "FileSystem/FSFiles.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/DebugPrint.hpp"

std::array<std::uint8_t, kEeImageSize> eeImage{};
bool eeSoundResetFlag = false;

namespace {

std::string g_path;
bool g_marked = false;
std::array<bool, kEeImageSize> g_marks{};
bool g_writeErrorLogged = false;
void (*g_soundReset)() = nullptr;
FSSafeWriteHook g_writeHook;

struct Range {
    std::size_t offset;
    std::size_t length;
};

// What formatting keeps of a damaged image; the own-address group (40, 41,
// 43, 44) survives only as a whole, decided after loading.
constexpr Range kSurvivors[] = {{0, 40},    {40, 1},   {41, 1},   {43, 1},   {44, 1},   {96, 120},
                                {520, 20},  {406, 2},  {404, 2},  {408, 16}, {443, 1},  {489, 1},
                                {490, 1},   {491, 1}};

// The window tables formatting starts from, chosen by the machine type: the
// display's own speed window on row D of run page 1 and, on run page 2, a
// second speed window, or the work rate for a guidance type, as the
// window set-up places them when a controller asks for windows.
constexpr std::array<std::array<std::uint8_t, 48>, 2> kMachineTables{{
    {2, 200, 0x82, 200},
    {2, 200, 0x80, 200},
}};

class ScopedFile {
public:
    ScopedFile(const char* path, const char* mode) : m_file(FSOpenFile(path, mode)) {}
    ~ScopedFile()
    {
        if (m_file != nullptr)
            std::fclose(m_file);
    }
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    std::FILE* Get() const { return m_file; }
    // The close's own result: buffered writes fail here when the medium is full.
    bool Close()
    {
        std::FILE* file = m_file;
        m_file = nullptr;
        return std::fclose(file) == 0;
    }

private:
    std::FILE* m_file;
};

void PutDouble(std::size_t offset, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        eeImage[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
    EeMarkDirty(offset, 8);
}

void Put8(std::size_t offset, std::uint8_t value)
{
    eeImage[offset] = value;
    EeMarkDirty(offset, 1);
}

std::uint8_t Bcd(char high, char low)
{
    auto digit = [](char c) { return static_cast<std::uint8_t>(c >= '0' && c <= '9' ? c - '0' : 0); };
    return static_cast<std::uint8_t>(digit(high) << 4 | digit(low));
}

// The whole image from the file; false when the file does not open or holds
// fewer than the image's bytes (a short file counts as damaged).
bool ReadImage(std::array<std::uint8_t, kEeImageSize>& into)
{
    ScopedFile file(g_path.c_str(), "rb");
    if (file.Get() == nullptr)
        return false;
    return std::fread(into.data(), 1, into.size(), file.Get()) == into.size();
}

// The file with the memory copy in place of its first bytes, written whole:
// a power loss while writing leaves the file as it was, never an image mixed
// from two generations that still carries a valid signature. What the file
// holds after the image is kept. False when the file does not open (as the
// device's update of the file in place would fail) or the write fails.
bool WriteImage()
{
    std::string bytes;
    {
        ScopedFile file(g_path.c_str(), "rb");
        if (file.Get() == nullptr)
            return false;
        char chunk[kEeFileSize];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.Get())) > 0;)
            bytes.append(chunk, got);
        if (std::ferror(file.Get()))
            return false;
    }
    if (bytes.size() < kEeFileSize)
        bytes.resize(kEeFileSize, '\0');
    std::memcpy(bytes.data(), eeImage.data(), eeImage.size());
    const std::string temporary = g_path + ".tmp";
    return FSWriteFileSafely(g_path.c_str(), temporary.c_str(), bytes.data(), bytes.size(), g_writeHook) ==
           FSSafeWriteResult::Written;
}

void Format(const std::array<std::uint8_t, kEeImageSize>& old, bool oldComplete)
{
    eeImage.fill(0);
    if (oldComplete)
        for (const Range& r : kSurvivors)
            std::memcpy(eeImage.data() + r.offset, old.data() + r.offset, r.length);
    EeBulkErase();
    EeMarkDirty(0, 40);
    NRVLoadMfgInfo();
    EeMarkDirty(0, 9);

    std::memset(eeImage.data() + 36, 0, 4);
    EeMarkDirty(36, 4);
    if (eeImage[EE_OWN_ADDRESS] < 128 || eeImage[EE_OWN_ADDRESS] > 131) {
        Put8(EE_OWN_ADDRESS, 128);
        Put8(41, 55);
        Put8(43, 9);
        Put8(44, 5);
    }
    EePut32(48, 0);
    EePut32(52, 1);
    EePut16(EE_SPEED_CALIBRATION, 5742);
    EePut16(60, 7115);
    for (std::size_t point = 0; point < 5; ++point) {
        PutDouble(240 + 16 * point, 99.0);
        PutDouble(248 + 16 * point, 199.0);
    }
    EePut16(322, 127);
    // The type is set to 0 below, which chooses the first table.
    const std::size_t table = eeImage[EE_MACHINE_TYPE] == 0 ? 0 : 1;
    std::memcpy(eeImage.data() + 340, kMachineTables[table].data(), 48);
    EeMarkDirty(340, 48);
    if (const unsigned region = eeImage[EE_REGION] | eeImage[EE_REGION + 1] << 8; region > 30)
        EePut16(EE_REGION, 1);
    EePut16(EE_LANGUAGE, 1);
    EePut32(EE_IMPLEMENT_WIDTH, 457200);
    Put8(450, 0);
    Put8(EE_MACHINE_TYPE, 0);
    Put8(480, 1);
    Put8(481, 1);
    Put8(496, 2);
    Put8(498, 6);
    EePut32(504, 0);
    EePut32(512, 0);
    Put8(544, 1);
    Put8(EE_SIGNATURE, 0x55);
    Put8(EE_SIGNATURE + 1, 0xAA);
    // A failed write clears the mark, so this ends by the second call.
    while (EeFlush()) {
    }
}

}  // namespace

std::uint16_t EeGet16(std::size_t offset)
{
    return static_cast<std::uint16_t>(eeImage[offset] | eeImage[offset + 1] << 8);
}

std::uint32_t EeGet32(std::size_t offset)
{
    return static_cast<std::uint32_t>(eeImage[offset]) | static_cast<std::uint32_t>(eeImage[offset + 1]) << 8 |
           static_cast<std::uint32_t>(eeImage[offset + 2]) << 16 | static_cast<std::uint32_t>(eeImage[offset + 3]) << 24;
}

void EePut16(std::size_t offset, std::uint16_t value)
{
    eeImage[offset] = static_cast<std::uint8_t>(value);
    eeImage[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    EeMarkDirty(offset, 2);
}

void EePut32(std::size_t offset, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        eeImage[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    EeMarkDirty(offset, 4);
}

void EeSetPath(const char* path) { g_path = path != nullptr ? path : ""; }

const char* EeGetPath() { return g_path.c_str(); }

void EeSetSoundReset(void (*reset)()) { g_soundReset = reset; }

void EeSetWriteHookForTest(FSSafeWriteHook hook) { g_writeHook = std::move(hook); }

bool EeIsMarked() { return g_marked; }

bool EeMarkDirty(std::size_t offset, std::size_t length)
{
    if (offset >= kEeImageSize || length > kEeImageSize - offset) {
        DebugPrintf("KXD4E: ERROR - EEPROM mark outside the image (%u, %u)\n", static_cast<unsigned>(offset),
                    static_cast<unsigned>(length));
        return false;
    }
    for (std::size_t i = offset; i < offset + length; ++i)
        g_marks[i] = true;
    if (length != 0)
        g_marked = true;
    return true;
}

void EeInit()
{
    std::array<std::uint8_t, kEeImageSize> old{};
    const bool complete = ReadImage(old);
    if (!complete || old[EE_SIGNATURE] != 0x55 || old[EE_SIGNATURE + 1] != 0xAA)
        Format(old, complete);
    std::array<std::uint8_t, kEeImageSize> image{};
    if (ReadImage(image))
        eeImage = image;
}

bool EeFlush()
{
    if (!g_marked) {
        if (eeSoundResetFlag && g_soundReset != nullptr)
            g_soundReset();
        return false;
    }
    g_marked = false;
    if (!WriteImage()) {
        if (!g_writeErrorLogged)
            DebugPrintf("KXD4E: ERROR - can't open '%s' for write\n", g_path.c_str());
        g_writeErrorLogged = true;
        return true;
    }
    g_marks.fill(false);
    return false;
}

int EeBulkErase()
{
    DebugPrintf("KXD4E: Bulk erase EEPROM\n");
    ScopedFile file(g_path.c_str(), "wb+");
    if (file.Get() == nullptr)
        return 1;
    const std::array<std::uint8_t, 16> zeros{};
    for (std::size_t block = 0; block < kEeFileSize / zeros.size(); ++block)
        if (std::fwrite(zeros.data(), 1, zeros.size(), file.Get()) != zeros.size())
            return 2;
    if (std::fflush(file.Get()) != 0)
        return 2;
    return file.Close() ? 0 : 2;
}

void EeRead(std::uint8_t* buffer, std::size_t offset, std::size_t length)
{
    ScopedFile file(g_path.c_str(), "rb");
    if (file.Get() == nullptr) {
        DebugPrintf("KXD4E: ERROR - can't open '%s' for read\n", g_path.c_str());
        return;
    }
    if (std::fseek(file.Get(), static_cast<long>(offset), SEEK_SET) != 0)
        return;
    std::fread(buffer, 1, length, file.Get());
}

void NRVLoadMfgInfo()
{
    std::uint32_t serial = 0;
    if (const std::uint32_t error = MfgInfoGetSerialNumber(&serial); error != 0)
        DebugPrintf("KXD4E: ERROR - Can't read NRV serial number (%d) in NRVLoadMfgInfo\n", static_cast<int>(error));
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06u", static_cast<unsigned>(serial % 1000000));
    for (std::size_t i = 0; i < 3; ++i)
        eeImage[EE_SERIAL_NUMBER + i] = Bcd(digits[2 * i], digits[2 * i + 1]);

    char part[32] = {};
    MfgInfoGetPartNumber(part);
    const std::size_t length = std::strlen(part);
    if (length < 8)
        return;
    eeImage[0] = static_cast<std::uint8_t>(part[0]);
    eeImage[1] = static_cast<std::uint8_t>(part[1]);
    if (length == 8) {
        eeImage[2] = static_cast<std::uint8_t>(part[2] >= '0' && part[2] <= '9' ? part[2] - '0' : 0);
        eeImage[3] = Bcd(part[3], part[4]);
        eeImage[4] = Bcd(part[5], part[6]);
        eeImage[5] = static_cast<std::uint8_t>(part[7]);
    } else {
        eeImage[2] = Bcd(part[2], part[3]);
        eeImage[3] = Bcd(part[4], part[5]);
        eeImage[4] = Bcd(part[6], part[7]);
        eeImage[5] = static_cast<std::uint8_t>(part[8]);
    }
}
