#include "ContextData/ComponentContextData.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/Crc.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/HostFile.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "OSWrapper/TaskDB.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr const char* kSource = "NRVSDK\\ContextData\\ComponentContextData";
constexpr std::uint32_t kFileWorkPriority = 253;
constexpr std::size_t kBaseNameLength = 25;

constexpr std::array<const char*, NUMBER_OF_CONTEXT_DATA_TYPES> kFileNames = {
    "PWR_DOWN.BIN", "CD_GDR.BIN", "CD_FDSR.BIN",   "CD_BNDRY.BIN",    "CD_GDTP.BIN",
    "CD_MAPS.BIN",  "TOTALS.BIN", "CD_ISODOC.BIN", "CD_UNITTEST.BIN",
};

std::mutex g_stateLock; // guards creation and removal of the locks
std::array<std::unique_ptr<MutualExclusionSemaphore>, NUMBER_OF_CONTEXT_DATA_TYPES> g_locks;
bool Initialized = false;

std::mutex g_hookLock;
ContextSaveFaultHook g_faultHook;

bool Crash(ContextSaveStep step)
{
    ContextSaveFaultHook hook;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        hook = g_faultHook;
    }
    return hook && hook(step);
}

std::uint32_t GetLE32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

void PutLE32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

void AppendLE32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    std::uint8_t word[4];
    PutLE32(word, v);
    out.insert(out.end(), word, word + 4);
}

std::vector<std::uint8_t> BlankImage()
{
    std::vector<std::uint8_t> image(CONTEXT_FILE_HEADER_SIZE, 0);
    PutLE32(image.data(), CONTEXT_FILE_HEADER_SIZE);
    return image;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// File work runs below the tasks that must stay responsive; the caller's
// priority is back when the operation ends.
class LowPriorityScope {
public:
    LowPriorityScope()
    {
        m_saved = GetThreadPriorityCE(GetCurrentThreadHandle(), &m_priority) == SC_SUCCESS;
        SetThreadPriorityCE(GetCurrentThreadHandle(), kFileWorkPriority);
    }
    ~LowPriorityScope()
    {
        if (m_saved)
            SetThreadPriorityCE(GetCurrentThreadHandle(), m_priority);
    }
    LowPriorityScope(const LowPriorityScope&) = delete;
    LowPriorityScope& operator=(const LowPriorityScope&) = delete;

private:
    std::uint8_t m_priority = 0;
    bool m_saved = false;
};

// Holds the type's lock when asked to.
class TypeLockScope {
public:
    TypeLockScope(std::int32_t type, bool take)
    {
        {
            // The locks live from the cold boot to the shut-down; waiting for
            // one must not hold up stores of the other types.
            std::lock_guard<std::mutex> guard(g_stateLock);
            if (take && type >= 0 && type < NUMBER_OF_CONTEXT_DATA_TYPES && g_locks[type])
                m_lock = g_locks[type].get();
        }
        if (m_lock != nullptr && m_lock->Take() != SC_SUCCESS)
            m_lock = nullptr;
    }
    ~TypeLockScope()
    {
        if (m_lock != nullptr)
            m_lock->Give();
    }
    TypeLockScope(const TypeLockScope&) = delete;
    TypeLockScope& operator=(const TypeLockScope&) = delete;

private:
    MutualExclusionSemaphore* m_lock = nullptr;
};

std::string JoinPath(const char* folder, const char* name)
{
    return std::string(folder) + "\\" + name;
}

} // namespace

// --- Global state ---

void ContextDataInitialize()
{
    std::lock_guard<std::mutex> guard(g_stateLock);
    if (Initialized)
        return;
    for (std::int32_t i = 0; i < NUMBER_OF_CONTEXT_DATA_TYPES; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "semCompContextLock%02d", static_cast<int>(i));
        g_locks[i] = std::make_unique<MutualExclusionSemaphore>(name);
    }
    Initialized = true;
}

void ContextDataShutdown()
{
    std::lock_guard<std::mutex> guard(g_stateLock);
    for (auto& lock : g_locks)
        lock.reset();
    Initialized = false;
}

bool ContextDataIsInitialized()
{
    std::lock_guard<std::mutex> guard(g_stateLock);
    return Initialized;
}

const char* ContextDataFileName(std::int32_t contextType)
{
    if (contextType < 0 || contextType >= NUMBER_OF_CONTEXT_DATA_TYPES)
        return nullptr;
    return kFileNames[contextType];
}

bool ContextDataDeleteFile(std::int32_t contextType)
{
    const char* name = ContextDataFileName(contextType);
    if (name == nullptr)
        return false;
    char path[kFSMaxPath];
    if (FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "ContextData", name, path, sizeof path) <= 0)
        return false;
    if (!FSPathExists(path))
        return true;
    if (!FSDeleteFile(path)) {
        DebugPrintf("File %s could not be deleted\n", path);
        return false;
    }
    return true;
}

bool ContextDataDeleteAllFiles()
{
    bool all = true;
    for (std::int32_t i = 0; i < NUMBER_OF_CONTEXT_DATA_TYPES; ++i)
        all = ContextDataDeleteFile(i) && all;
    return all;
}

std::uint32_t ContextDataComputeCrc(const std::uint8_t* image, std::size_t size)
{
    if (image == nullptr || size < CONTEXT_FILE_HEADER_SIZE)
        return 0;
    static const std::uint8_t zero[4] = {0, 0, 0, 0};
    std::uint32_t crc = Crc32Update(image, 12, 0);
    crc = Crc32Update(zero, 4, crc);
    // In 4096-byte blocks, as the device reads the file.
    for (std::size_t offset = 16; offset < size; offset += 4096) {
        std::size_t n = size - offset < 4096 ? size - offset : 4096;
        crc = Crc32Update(image + offset, static_cast<std::uint32_t>(n), crc);
    }
    return crc;
}

void ContextDataSetSaveFaultHook(ContextSaveFaultHook hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_faultHook = std::move(hook);
}

// --- The store ---

ComponentContextData::ComponentContextData(std::int32_t contextType, ContextKey* queryKey,
                                           ContextKey* fileKey, ContextData* fileData)
    : m_contextType(contextType), m_queryKey(queryKey), m_fileKey(fileKey), m_fileData(fileData)
{
    NRV_ASSERT(true == ContextDataIsInitialized(), kSource);
    NRV_ASSERT(contextType < NUMBER_OF_CONTEXT_DATA_TYPES, kSource);
    NRV_ASSERT(NULL != queryKey, kSource);
    NRV_ASSERT(NULL != fileKey, kSource);
    NRV_ASSERT(NULL != fileData, kSource);

    const char* name = ContextDataFileName(contextType);
    if (name == nullptr) {
        DebugHistoryLog(DebugHistorySevereLog(), "DESIGN ERROR: Invalid contextType (%d)\n",
                        static_cast<int>(contextType));
        return;
    }
    char folder[kFSMaxPath * 2] = "";
    if (FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "ContextData", nullptr, folder, sizeof folder) <=
        0) {
        DebugHistoryLog(DebugHistorySevereLog(),
                        "DESIGN ERROR: Couldn't determine the default context database path.\n");
        return;
    }
    std::size_t folderLength = std::strlen(folder);
    while (folderLength > 0 && folder[folderLength - 1] == '\\')
        folder[--folderLength] = '\0';
    if (folderLength >= CONTEXT_FOLDER_LENGTH || std::strlen(name) >= CONTEXT_NAME_LENGTH)
        return;
    std::string base = name;
    if (std::size_t dot = base.rfind('.'); dot != std::string::npos)
        base.resize(dot);
    if (base.size() > kBaseNameLength)
        base.resize(kBaseNameLength);
    std::memcpy(m_folder, folder, folderLength + 1);
    std::snprintf(m_fileName, sizeof m_fileName, "%s", name);
    std::snprintf(m_tempName, sizeof m_tempName, "%s.TMP", base.c_str());
    std::snprintf(m_damagedName, sizeof m_damagedName, "%s.BAD", base.c_str());
}

ComponentContextData::~ComponentContextData() = default;

std::string ComponentContextData::PathOf(const char* name) const
{
    return JoinPath(m_folder, name);
}

std::uint32_t ComponentContextData::HeaderWord(std::size_t offset) const
{
    return GetLE32(m_image.data() + offset);
}

void ComponentContextData::WriteHeaderWord(std::size_t offset, std::uint32_t value)
{
    PutLE32(m_image.data() + offset, value);
}

bool ComponentContextData::OpenFile(bool create, bool temporary)
{
    m_image.clear();
    m_fileOpen = false;
    const std::string path = PathOf(temporary ? m_tempName : m_fileName);
    FilePtr file(FSOpenFile(path.c_str(), "rb"));
    if (!file) {
        if (!create)
            return false;
        // A missing file counts as an empty one: the first save writes its
        // header. The folder must be there for that.
        if (!FSPathExists(m_folder) && !FSCreateDirectoryTree(m_folder, false) && !FSPathExists(m_folder)) {
            DebugHistoryLog(DebugHistorySevereLog(), "Couldn't open context data file (errno = 0x%x)",
                            HostLastError());
            return false;
        }
        m_fileOpen = true;
        return true;
    }
    std::uint8_t block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, file.get())) > 0)
        m_image.insert(m_image.end(), block, block + n);
    if (std::ferror(file.get())) {
        DebugHistoryLog(DebugHistorySevereLog(), "Couldn't open context data file (errno = 0x%x)",
                        HostLastError());
        m_image.clear();
        return false;
    }
    m_fileOpen = true;
    return true;
}

bool ComponentContextData::CheckHeader()
{
    m_blankFile = false;
    if (m_image.size() < CONTEXT_FILE_HEADER_SIZE) {
        if (m_image.empty()) {
            m_blankFile = true;
            return false;
        }
        DebugHistoryLog(DebugHistorySevereLog(),
                        "Context data file (%d) header read failed, blank file will be created",
                        static_cast<int>(m_contextType));
        return false;
    }
    if (HeaderWord(0) != CONTEXT_FILE_HEADER_SIZE) {
        DebugHistoryLog(DebugHistorySevereLog(),
                        "Context data file (%d) has invalid header size ( %u != %u )",
                        static_cast<int>(m_contextType), HeaderWord(0), CONTEXT_FILE_HEADER_SIZE);
        return false;
    }
    const std::uint32_t stored = HeaderWord(12);
    if (stored != 0 && stored != ContextDataComputeCrc(m_image.data(), m_image.size())) {
        DebugHistoryLog(DebugHistorySevereLog(), "Context data file (%d) failed CRC check\n",
                        static_cast<int>(m_contextType));
        return false;
    }
    return true;
}

bool ComponentContextData::ResetFile()
{
    FSDeleteFile(PathOf(m_damagedName).c_str());
    if (!m_blankFile && FSPathExists(PathOf(m_fileName).c_str()) &&
        !FSMoveFile(PathOf(m_fileName).c_str(), PathOf(m_damagedName).c_str()))
        return false;
    m_image = BlankImage();
    m_blankFile = false;
    return ReplaceFile(m_tempName, m_fileName) == SC_SUCCESS;
}

StatusCode ComponentContextData::ReplaceFile(const char* temporaryName, const char* fileName)
{
    switch (FSWriteFileSafely(PathOf(fileName).c_str(), PathOf(temporaryName).c_str(), m_image.data(),
                              m_image.size(), Crash)) {
    case FSSafeWriteResult::Written:
        return SC_SUCCESS;
    case FSSafeWriteResult::TempNotOpened:
        DebugHistoryLog(DebugHistorySevereLog(), "Couldn't open context data file (errno = 0x%x)",
                        HostLastError());
        return SC_FAIL;
    case FSSafeWriteResult::Failed:
        break;
    }
    return SC_FILE_WRITE_ERROR;
}

ComponentContextData::PartResult ComponentContextData::ReadPart(std::size_t& offset, ContextBase& object,
                                                                Rule rule, std::uint32_t& length)
{
    length = 0;
    if (offset + 4 > m_image.size())
        return PartResult::Failed;
    length = GetLE32(m_image.data() + offset);
    if (length > m_image.size() - offset - 4)
        return PartResult::Failed;
    const std::uint8_t* part = m_image.data() + offset + 4;
    offset += 4 + std::size_t(length);
    if (length == 0)
        return PartResult::Skipped;
    if (length < 4)
        return PartResult::Rejected;
    const std::uint32_t previous = object.GetVersion();
    const std::uint32_t version = GetLE32(part);
    object.SetVersion(version);
    bool accept = rule == Rule::Any ||
                  (rule == Rule::Exact ? version == object.GetCurrentVersion() : object.IsSupportedVersion());
    if (!accept) {
        if (rule == Rule::Supported)
            DebugHistoryLog(
                DebugHistorySevereLog(),
                "Context data file (%d) holds a record of version %u, newer than this program's %u",
                static_cast<int>(m_contextType), version, object.GetCurrentVersion());
        object.SetVersion(previous);
        return PartResult::Rejected;
    }
    IPCSerialize serializer(const_cast<std::uint8_t*>(part), length);
    if (object.Deserialize(serializer) != SC_SUCCESS) {
        object.SetVersion(previous);
        return PartResult::Rejected;
    }
    return PartResult::Read;
}

bool ComponentContextData::SkipPart(std::size_t& offset, std::uint32_t& length) const
{
    if (offset + 4 > m_image.size())
        return false;
    length = GetLE32(m_image.data() + offset);
    if (length > m_image.size() - offset - 4)
        return false;
    offset += 4 + std::size_t(length);
    return true;
}

void ComponentContextData::KeepFileKey(FileKeyCopy& copy)
{
    copy.stored = m_fileKey->GetVersion();
    copy.current = m_fileKey->GetCurrentVersion();
    copy.bytes.assign(m_fileKey->GetSerializedSize(), 0);
    IPCSerialize serializer(copy.bytes.data(), copy.bytes.size());
    copy.valid = m_fileKey->Serialize(serializer) == SC_SUCCESS;
}

void ComponentContextData::RestoreFileKey(FileKeyCopy& copy)
{
    if (copy.valid) {
        IPCSerialize serializer(copy.bytes.data(), copy.bytes.size());
        m_fileKey->Deserialize(serializer);
    }
    m_fileKey->SetVersion(copy.stored);
    m_fileKey->SetCurrentVersion(copy.current);
}

bool ComponentContextData::Search(Rule rule, bool wantData, bool alternative, Found& found)
{
    FileKeyCopy copy;
    KeepFileKey(copy);
    std::size_t offset = CONTEXT_FILE_HEADER_SIZE;
    while (offset < m_image.size()) {
        const std::size_t record = offset;
        std::uint32_t keyLength = 0;
        // A key this program cannot read ends the search: what follows it may
        // be laid out differently.
        if (ReadPart(offset, *m_fileKey, rule, keyLength) != PartResult::Read)
            break;
        bool match =
            alternative ? m_queryKey->IsAlternativeMatch(*m_fileKey) : m_queryKey->IsSameKey(*m_fileKey);
        if (match && rule == Rule::Exact && m_queryKey->GetCurrentVersion() != m_fileKey->GetVersion())
            match = false;
        std::uint32_t dataLength = 0;
        if (match && wantData) {
            PartResult data = ReadPart(offset, *m_fileData, rule, dataLength);
            if (data == PartResult::Read) {
                found = Found{record, keyLength, dataLength};
                return true;
            }
            if (data == PartResult::Failed)
                break;
            continue;
        }
        if (!SkipPart(offset, dataLength))
            break;
        if (match) {
            found = Found{record, keyLength, dataLength};
            return true;
        }
    }
    RestoreFileKey(copy);
    return false;
}

void ComponentContextData::Rebuild(bool dropSameKey, const std::vector<std::uint8_t>& record)
{
    std::vector<std::uint8_t> image(m_image.begin(), m_image.begin() + CONTEXT_FILE_HEADER_SIZE);
    std::size_t insertAt = 0;
    FileKeyCopy copy;
    KeepFileKey(copy);
    std::size_t offset = CONTEXT_FILE_HEADER_SIZE;
    while (offset < m_image.size()) {
        const std::size_t start = offset;
        std::uint32_t keyLength = 0;
        std::uint32_t dataLength = 0;
        const PartResult read = ReadPart(offset, *m_fileKey, Rule::Any, keyLength);
        // Every search stops at a part cut short, a key too short to hold its
        // version or a key without its data: nothing after it can be found
        // again, so it is not carried over (a record added behind it would be
        // lost while the save reports success).
        if (read == PartResult::Failed || keyLength < 4 || !SkipPart(offset, dataLength)) {
            DebugHistoryLog(DebugHistorySevereLog(),
                            "Context data file (%d) ends in a damaged record at offset 0x%x, dropped",
                            static_cast<int>(m_contextType), static_cast<unsigned>(start));
            break;
        }
        // A key this program cannot read (a newer program's) stops a load's
        // search; it is kept as it is, and the new record goes in front of it
        // where a load still reaches it.
        const bool readable = read == PartResult::Read && m_fileKey->IsSupportedVersion();
        if (!readable && insertAt == 0)
            insertAt = image.size();
        if (readable && dropSameKey && m_queryKey->IsSameKey(*m_fileKey))
            continue;
        image.insert(image.end(), m_image.begin() + start, m_image.begin() + offset);
    }
    RestoreFileKey(copy);
    if (insertAt == 0)
        insertAt = image.size();
    image.insert(image.begin() + insertAt, record.begin(), record.end());
    m_image.swap(image);
}

bool ComponentContextData::SerializePart(const ContextBase& object, std::vector<std::uint8_t>& out) const
{
    const std::uint32_t serializeSize = object.GetSerializedSize();
    NRV_ASSERT(serializeSize > 0, kSource);
    std::vector<std::uint8_t> bytes(serializeSize, 0);
    IPCSerialize serializer(bytes.data(), bytes.size());
    if (serializeSize == 0 || object.Serialize(serializer) != SC_SUCCESS)
        return false;
    AppendLE32(out, serializeSize);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

StatusCode ComponentContextData::Load(bool takeLock)
{
    NRV_ASSERT(true == ContextDataIsInitialized(), kSource);
    NRV_ASSERT(NUMBER_OF_CONTEXT_DATA_TYPES != m_contextType, kSource);
    NRV_ASSERT(NULL != m_queryKey && NULL != m_fileKey && NULL != m_fileData, kSource);
    if (m_queryKey == nullptr || m_fileKey == nullptr || m_fileData == nullptr || !NamesBuilt())
        return SC_FILE_FIND_ERROR;
    LowPriorityScope priority;
    TypeLockScope lock(m_contextType, takeLock);
    return LoadLocked();
}

StatusCode ComponentContextData::LoadLocked()
{
    if (!OpenFile(false, false))
        return SC_FILE_FIND_ERROR;
    if (!CheckHeader()) {
        ResetFile();
        m_image.clear();
        return SC_FILE_FIND_ERROR;
    }
    Found found;
    StatusCode status = Search(Rule::Supported, true, false, found) ? SC_SUCCESS : SC_FILE_FIND_ERROR;
    m_image.clear();
    return status;
}

StatusCode ComponentContextData::Save(bool takeLock)
{
    NRV_ASSERT(true == ContextDataIsInitialized(), kSource);
    NRV_ASSERT(NUMBER_OF_CONTEXT_DATA_TYPES != m_contextType, kSource);
    NRV_ASSERT(NULL != m_queryKey && NULL != m_fileKey && NULL != m_fileData, kSource);
    if (m_queryKey == nullptr || m_fileKey == nullptr || m_fileData == nullptr)
        return SC_FAIL;
    if (!NamesBuilt())
        return SC_PARAMETER_ERROR;
    LowPriorityScope priority;
    TypeLockScope lock(m_contextType, takeLock);
    StatusCode status = SaveLocked();
    m_image.clear();
    return status;
}

StatusCode ComponentContextData::SaveLocked()
{
    if (!OpenFile(true, false))
        return SC_FAIL;
    if (!CheckHeader()) {
        if (!ResetFile())
            return SC_FAIL;
    }
    bool changed = false;

    const std::uint32_t keySize = std::max(m_queryKey->GetSerializedSize(), m_fileKey->GetSerializedSize());
    const std::uint32_t dataSize = m_fileData->GetSerializedSize();
    if (keySize > HeaderWord(4)) {
        WriteHeaderWord(4, keySize);
        changed = true;
    }
    if (dataSize > HeaderWord(8)) {
        WriteHeaderWord(8, dataSize);
        changed = true;
    }

    std::vector<std::uint8_t> data;
    if (!SerializePart(*m_fileData, data))
        return SC_FILE_WRITE_ERROR;

    Found found;
    const bool foundExact = Search(Rule::Exact, false, false, found);
    if (foundExact && found.dataLength == dataSize) {
        const std::size_t dataOffset = found.offset + 4 + found.keyLength;
        if (std::memcmp(m_image.data() + dataOffset, data.data(), data.size()) != 0) {
            DebugPrintf("ContextData::Save - overwrite context at offset 0x%x in %s\n",
                        static_cast<unsigned>(found.offset), m_fileName);
            std::memcpy(m_image.data() + dataOffset, data.data(), data.size());
            changed = true;
        }
    } else {
        bool existing = foundExact;
        if (!existing) {
            FileKeyCopy copy;
            KeepFileKey(copy);
            existing = Search(Rule::Any, false, false, found);
            RestoreFileKey(copy);
        }
        std::vector<std::uint8_t> key;
        if (!SerializePart(*m_fileKey, key))
            return SC_FILE_WRITE_ERROR;
        if (!existing)
            DebugPrintf("ContextData::Save - new context added to end of %s\n", m_fileName);
        else
            DebugPrintf("ContextData::Save - context changed, rewriting %s\n", m_fileName);
        key.insert(key.end(), data.begin(), data.end());
        Rebuild(existing, key);
        changed = true;
    }
    if (!changed)
        return SC_SUCCESS;
    WriteHeaderWord(12, 0);
    WriteHeaderWord(12, ContextDataComputeCrc(m_image.data(), m_image.size()));
    return ReplaceFile(m_tempName, m_fileName);
}
