#include "SoundManager/SoundData.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "SoundManager/SoundManager.hpp"
#include "SoundManager/SoundManagerState.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr const char* kSettingsFolder = "PlatformVT";
constexpr const char* kSettingsFile = "Sounds.sdm";
constexpr const char* kResidentFolder = "PlatformVT\\ResidentSounds";
constexpr std::uint32_t kKeyListBytes = 1000;
constexpr std::uint32_t kFileNameLength = 100;

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The offset of the first occurrence of a 4-byte tag wholly inside the
// window, or -1.
long FindTag(const std::uint8_t* data, std::size_t window, const char* tag)
{
    for (std::size_t i = 0; i + 4 <= window; ++i)
        if (std::memcmp(data + i, tag, 4) == 0)
            return long(i);
    return -1;
}

void SetDuration(SoundRequest& request, std::uint64_t ms)
{
    request.durationSeconds = std::int64_t(ms / 1000u);
    request.durationNanoseconds = std::uint32_t(ms % 1000u) * 1000000u;
}

// Adds a resident request under the next resident id; returns that id.
std::int32_t AddResident(std::unique_ptr<SoundRequest> request)
{
    SoundManagerTables& tables = SMTables();
    SemaphoreGuard guard(*tables.lock);
    const std::uint32_t id = tables.nextResidentId;
    request->soundId = std::uint16_t(id);
    tables.resident.push_back(std::move(request));
    tables.residentIds[id] = std::uint32_t(tables.resident.size() - 1) | SM_RESIDENT_BIT;
    ++tables.nextResidentId;
    return std::int32_t(id);
}

std::unique_ptr<SoundRequest> ResidentRequest(std::vector<std::uint8_t> bytes, std::uint32_t kind, const char* name)
{
    auto request = std::make_unique<SoundRequest>();
    request->ownBuffer = std::move(bytes);
    request->buffer = request->ownBuffer.data();
    request->size = std::uint32_t(request->ownBuffer.size());
    request->bufferType = kind;
    request->resident = true;
    SMCalcSoundDuration(*request, request->buffer, request->size, kind);
    if (name != nullptr) {
        std::strncpy(request->name, name, SM_NAME_LENGTH - 1);
        request->name[SM_NAME_LENGTH - 1] = '\0';
    }
    return request;
}

// A [ResidentSounds] key is a sound id: decimal, 0 to 65535.
bool ParseSoundId(const char* key, std::uint32_t* id)
{
    if (key == nullptr || *key == '\0' || std::strlen(key) > 5)
        return false;
    std::uint32_t value = 0;
    for (const char* p = key; *p != '\0'; ++p) {
        if (!IsDigit(std::uint8_t(*p)))
            return false;
        value = value * 10 + std::uint32_t(*p - '0');
    }
    if (value > 0xFFFF)
        return false;
    *id = value;
    return true;
}

void LoadResidentSounds(SettingsFile* settings)
{
    char keys[kKeyListBytes] = {};
    if (SDListNames(settings, "ResidentSounds", keys, sizeof keys) == 0)
        return;
    for (const char* key = keys; *key != '\0'; key += std::strlen(key) + 1) {
        std::uint32_t id = 0;
        if (!ParseSoundId(key, &id)) {
            DebugPrintf("SoundManager: ERROR - [ResidentSounds] key \"%s\" is not a sound id from 0 to 65535; "
                        "left out\n", key);
            continue;
        }
        char file[kFileNameLength + 1] = {};
        if (SDGetValue(settings, "ResidentSounds", key, SD_TYPE_STRING, file, sizeof file) == 0)
            continue;
        // The value comes from a file: only a plain name inside the folder
        // of resident sounds may be opened.
        char path[kFSMaxPath] = {};
        if (!FSCheckPathPart(file, "resident sound file") ||
            !FSGetSafePath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kResidentFolder, file, path, sizeof path, true)) {
            DebugPrintf("SoundManager: ERROR - [ResidentSounds] %s = \"%s\" is not a file name; left out\n", key,
                        file);
            continue;
        }
        std::FILE* probe = FSOpenFile(path, "rb");
        if (probe == nullptr)
            continue;
        std::fclose(probe);
        SMTables().nextResidentId = id;
        LoadResidentSound(path);
    }
}

}  // namespace

std::uint32_t SMSoundKind(const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr || size < 5)
        return SM_BUFFER_NONE;
    if (std::memcmp(data, "BSQ!", 4) == 0)
        return SM_BUFFER_SEQUENCE;
    if (std::memcmp(data, "RIFF", 4) == 0)
        return SM_BUFFER_WAVE;
    return SM_BUFFER_NONE;
}

std::size_t ParseSequenceFile(const std::uint8_t* data, std::size_t size, std::vector<WaveOut::ToneEntry>& entries)
{
    entries.clear();
    std::size_t at = 0;
    auto skipLine = [&] {
        while (at < size && data[at] != '\n')
            ++at;
        if (at < size)
            ++at;
    };
    // Digits until a non-digit, which is left unread; wraps as 32 bits do.
    auto readDecimal = [&] {
        std::uint32_t value = 0;
        while (at < size && IsDigit(data[at]))
            value = value * 10u + std::uint32_t(data[at++] - '0');
        return value;
    };
    skipLine();
    while (at < size) {
        if (!IsDigit(data[at])) {
            skipLine();
            continue;
        }
        const std::uint32_t frequency = readDecimal();
        while (at < size && data[at] != '\n' && !IsDigit(data[at]))
            ++at;
        if (at >= size || data[at] == '\n') {
            skipLine();
            continue;
        }
        const std::uint32_t duration = readDecimal();
        entries.push_back({frequency, duration});
        skipLine();
    }
    return entries.size() * 2;
}

bool SMReadWaveHeader(const std::uint8_t* data, std::size_t size, SMWaveHeader* header)
{
    if (data == nullptr || header == nullptr)
        return false;
    // Every read stays inside the window: a tag near its end, or near the end
    // of a short file, makes a cut header, not a read past the buffer.
    const std::size_t window = size < SM_WAVE_HEADER_WINDOW ? size : SM_WAVE_HEADER_WINDOW;
    if (window < 4 || std::memcmp(data, "RIFF", 4) != 0)
        return false;
    const long wave = FindTag(data, window, "WAVE");
    const long fmt = FindTag(data, window, "fmt ");
    const long chunk = FindTag(data, window, "data");
    if (wave < 0 || fmt < 0 || chunk < 0)
        return false;
    const std::size_t fields = std::size_t(fmt) + 8;
    if (fields + 16 > window || std::size_t(chunk) + 8 > window)
        return false;
    if (Le32(data + fmt + 4) < 16)
        return false;
    SMWaveHeader h;
    h.formatTag = Le16(data + fields);
    h.channels = Le16(data + fields + 2);
    h.sampleRate = Le32(data + fields + 4);
    h.byteRate = Le32(data + fields + 8);
    h.blockAlign = Le16(data + fields + 12);
    h.bitsPerSample = Le16(data + fields + 14);
    h.dataLength = Le32(data + chunk + 4);
    if (h.formatTag != 1 && h.formatTag != 7)
        return false;
    // A zero block align, channel count or rate would divide by zero below
    // or in the duration: such a header tells nothing.
    if (h.blockAlign == 0 || h.channels == 0 || h.sampleRate == 0)
        return false;
    const std::uint32_t bytesPerSample = h.bitsPerSample == 16 ? 2 : 1;
    if (h.sampleRate != h.byteRate / h.blockAlign || h.sampleRate != h.byteRate / h.channels / bytesPerSample)
        return false;
    *header = h;
    return true;
}

void SMCalcSoundDuration(SoundRequest& request, const std::uint8_t* buffer, std::size_t size, std::uint32_t kind)
{
    if (kind == SM_BUFFER_SEQUENCE) {
        std::uint64_t ms = 0;
        for (std::size_t at = 0; buffer != nullptr && at + sizeof(WaveOut::ToneEntry) <= size;
             at += sizeof(WaveOut::ToneEntry)) {
            WaveOut::ToneEntry entry;
            std::memcpy(&entry, buffer + at, sizeof entry);
            ms += entry.durationMs;
        }
        SetDuration(request, ms);
    } else if (kind == SM_BUFFER_WAVE) {
        // In 64 bits: a few megabytes times 1000 overflow 32.
        SMWaveHeader header;
        if (SMReadWaveHeader(buffer, size, &header)) {
            const std::uint64_t bytesPerSecond = std::uint64_t(header.sampleRate) *
                                                 (header.bitsPerSample == 16 ? 2u : 1u) * header.channels;
            SetDuration(request, std::uint64_t(header.dataLength) * 1000u / bytesPerSecond);
        } else {
            SetDuration(request, std::uint64_t(size) * 1000u / SM_WAVE_FALLBACK_RATE);
        }
    } else {
        DebugPrintf("SMCalcSoundDuration: unknown buffer type\n");
    }
}

std::int32_t LoadResidentSound(const char* path)
{
    if (path == nullptr)
        return -2;
    std::FILE* file = FSOpenFile(path, "rb");
    if (file == nullptr)
        return -2;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError)
        return -2;
    const std::uint32_t kind = SMSoundKind(bytes.data(), bytes.size());
    if (kind == SM_BUFFER_SEQUENCE) {
        std::vector<WaveOut::ToneEntry> entries;
        if (ParseSequenceFile(bytes.data(), bytes.size(), entries) == 0)
            return -2;
        std::vector<std::uint8_t> copy(entries.size() * sizeof(WaveOut::ToneEntry));
        std::memcpy(copy.data(), entries.data(), copy.size());
        return AddResident(ResidentRequest(std::move(copy), kind, path));
    }
    if (kind == SM_BUFFER_WAVE)
        return AddResident(ResidentRequest(std::move(bytes), kind, path));
    return -2;
}

std::int32_t AddResidentSound(const std::uint8_t* buffer, std::uint32_t size)
{
    if (buffer == nullptr || size < 4 || std::memcmp(buffer, "RIFF", 4) != 0)
        return 0;
    return AddResident(ResidentRequest(std::vector<std::uint8_t>(buffer, buffer + size), SM_BUFFER_WAVE, nullptr));
}

bool IsSoundResident(std::uint16_t soundId)
{
    SoundManagerTables& tables = SMTables();
    if (!tables.lock)
        return false;
    SemaphoreGuard guard(*tables.lock);
    const auto it = tables.residentIds.find(soundId);
    return it != tables.residentIds.end() && (it->second & SM_RESIDENT_BIT) != 0;
}

void LoadSoundSettings()
{
    SoundManagerTables& tables = SMTables();
    const std::uint8_t defaults[] = {80, 60, 80, 100};
    for (std::size_t i = 0; i < tables.levels.size(); ++i)
        tables.levels[i] = defaults[i];
    ScopedSettingsFile settings(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kSettingsFolder,
                                                 kSettingsFile, 0, 0));
    if (!settings)
        return;
    const char* levelKeys[] = {"VolumeUser", "VolumeSoft", "VolumeMedium", "VolumeLoud"};
    for (std::size_t i = 0; i < tables.levels.size(); ++i) {
        std::uint8_t value = 0;
        if (SDGetValue(settings.Get(), "FixedVolumeLevels", levelKeys[i], SD_TYPE_UNSIGNED, &value, 1) != 0)
            tables.levels[i] = value;
    }
    LoadResidentSounds(settings.Get());
}

void SendSoundMessage(const SoundRequest& request) { SendSoundMessage(request, TimerServiceGetTimestamp()); }

void SendSoundMessage(const SoundRequest& request, std::uint32_t startMs)
{
    if (request.bufferType == SM_BUFFER_SEQUENCE) {
        const std::size_t count = request.size / sizeof(WaveOut::ToneEntry);
        // The entries are copied out: a resident buffer need not be aligned.
        thread_local std::vector<WaveOut::ToneEntry> entries;
        entries.resize(count);
        std::memcpy(entries.data(), request.buffer, count * sizeof(WaveOut::ToneEntry));
        if (!WaveOut::PlayToneSequence(entries.data(), count, request.volume, startMs))
            DebugHistoryLog(SoundManagerLog(), "SendSoundMessage failed, erro=0x%x", 1u);
    } else if (request.bufferType == SM_BUFFER_WAVE) {
        if (!WaveOut::PlayWave(request.buffer, request.size, request.volume, startMs))
            DebugHistoryLog(SoundManagerLog(), "SendSoundMessage (sID=%d) failed, erro=0x%x", int(request.soundId),
                            1u);
    } else {
        DebugHistoryLog(SoundManagerLog(), "SMTask: unknown buffer type");
        DebugPrintf("SMTask: unknown buffer type\n");
    }
}

void StopPlayback() { WaveOut::Stop(); }
