#include "VTObjects/VTPoolStorage.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/NonRecursiveDirectorySearcher.hpp"
#include "ISO11783/ISOStack.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/HostFile.hpp"
#include "VTCommon/VTCanNodeIdentity.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTObjects/VTObjectPool.hpp"

namespace {

constexpr std::uint32_t kRecordBufferSize = 128 * 1024;
constexpr std::uint32_t kVTPBufferSize = 144;
// A VT+ record longer than this cannot be a command of this terminal.
constexpr std::uint32_t kVTPMaxMessage = 40;
constexpr std::uint32_t kVTPCommandSize = 8;
// Pool ids from here on are the terminal's own, named by the id alone.
constexpr std::uint16_t kFirstNumberedPool = 254;

std::mutex g_hookLock;
VTStoreFaultHook g_faultHook;

bool FailsAt(VTStoreStep step)
{
    VTStoreFaultHook hook;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        hook = g_faultHook;
    }
    return hook && hook(step);
}

struct FileCloser {
    void operator()(std::FILE* file) const
    {
        if (file != nullptr)
            std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool IsLowerHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::uint8_t HexValue(char c) { return static_cast<std::uint8_t>(c <= '9' ? c - '0' : c - 'a' + 10); }

// Where the name part of a pool file's path begins its suffixes: just after
// the first "." behind the last separator; npos when there is none or it
// ends the path.
std::size_t SuffixStart(const std::string& path)
{
    const std::size_t separator = path.find_last_of("\\/");
    const std::size_t dot = path.find('.', separator == std::string::npos ? 0 : separator + 1);
    if (dot == std::string::npos || dot + 1 >= path.size())
        return std::string::npos;
    return dot + 1;
}

// One version's two files under temporary names in the pool's folder; the
// temporaries never pass as version files, so a store cut short leaves
// nothing that a listing or a load would take.
struct VersionFiles {
    std::string folder;
    std::string iop;
    std::string vtp;
    std::string iopTemporary;
    std::string vtpTemporary;

    void DeleteTemporaries() const
    {
        FSDeleteFile(iopTemporary.c_str());
        FSDeleteFile(vtpTemporary.c_str());
    }
};

// Writes what is held; false when the file took less.
bool WriteOut(std::FILE* file, const std::uint8_t* bytes, std::size_t size, VTStoreStep step)
{
    if (size == 0)
        return true;
    if (FailsAt(step))
        return false;
    return std::fwrite(bytes, 1, size, file) == size;
}

bool SyncAndClose(File& file, VTStoreStep step)
{
    const bool synced = !FailsAt(step) && HostSyncStream(file.get());
    const bool closed = std::fclose(file.release()) == 0;
    return synced && closed;
}

} // namespace

bool VTIsBlankVersionLabel(const std::uint8_t* label)
{
    return label != nullptr && std::all_of(label, label + kVTVersionLabelSize, [](std::uint8_t b) { return b == ' '; });
}

void VTFormatVersionFileName(const std::uint8_t* label, const char* suffix, char* out, std::size_t size)
{
    if (out == nullptr || size == 0)
        return;
    char hex[2 * kVTVersionLabelSize + 1] = {};
    for (std::size_t i = 0; i < kVTVersionLabelSize && label != nullptr; ++i)
        std::snprintf(hex + 2 * i, 3, "%2.2x", label[i]);
    std::snprintf(out, size, "%s%s", hex, suffix != nullptr ? suffix : "");
}

bool VTDecodeVersionFileName(const char* name, std::uint8_t* label)
{
    constexpr std::size_t kDigits = 2 * kVTVersionLabelSize;
    if (name == nullptr || std::strlen(name) != kDigits + 4 || std::strcmp(name + kDigits, ".iop") != 0)
        return false;
    if (!std::all_of(name, name + kDigits, IsLowerHexDigit))
        return false;
    for (std::size_t i = 0; label != nullptr && i < kVTVersionLabelSize; ++i)
        label[i] = static_cast<std::uint8_t>(HexValue(name[2 * i]) << 4 | HexValue(name[2 * i + 1]));
    return true;
}

void VTSetStoreFaultHook(VTStoreFaultHook hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_faultHook = std::move(hook);
}

void VTObjectPool::GetPoolFolder(char* buffer, std::size_t size) const
{
    if (buffer == nullptr || size == 0)
        return;
    const std::uint16_t id = GetObjectId();
    if (id >= kFirstNumberedPool) {
        std::snprintf(buffer, size, "%d", static_cast<int>(id));
        return;
    }
    // A working set finds its versions again after an address change, but
    // only on the bus it stored them from.
    const std::uint8_t node = static_cast<std::uint8_t>(id);
    ISO_NAME name{};
    ISOGetNodeNAME(node, &name);
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    for (int i = 3; i >= 0; --i) {
        low = low << 8 | name.bytes[i];
        high = high << 8 | name.bytes[i + 4];
    }
    std::snprintf(buffer, size, "%d_%s", static_cast<int>(ISOGetNodeBus(node)), VTCanFormatNAME(low, high).c_str());
}

std::string VTObjectPool::GetVersionFilePath(const std::uint8_t* label, const char* suffix) const
{
    char folder[40];
    GetPoolFolder(folder, sizeof folder);
    char file[kVTVersionFileNameSize];
    VTFormatVersionFileName(label, suffix, file, sizeof file);
    char path[kFSMaxPath] = "";
    VTMetricsGetVersionsPath(path, sizeof path);
    if (path[0] == '\0' || FSJoinPath(path, sizeof path, folder, "", file) == 0)
        return std::string();
    return path;
}

bool VTObjectPool::ResolveVersionLabel(std::uint8_t* label) const
{
    if (label == nullptr)
        return false;
    if (!VTIsBlankVersionLabel(label))
        return true;
    const std::string anyFile = GetVersionFilePath(label, ".iop");
    if (anyFile.empty())
        return false;
    char folder[kFSMaxPath];
    FSGetParentPath(folder, anyFile.c_str(), sizeof folder);
    NonRecursiveDirectorySearcher search;
    bool found = false;
    std::int64_t newest = 0;
    for (StatusCode sc = search.FindFirst(folder, "*.iop"); sc == SC_SUCCESS; sc = search.FindNext()) {
        std::uint8_t candidate[kVTVersionLabelSize];
        if (search.IsDirectory() || search.IsLink() || !VTDecodeVersionFileName(search.GetName(), candidate))
            continue;
        std::int64_t written = 0;
        if (!HostFileWriteTimeNs(FSHostPath(search.GetFullPath()).c_str(), &written))
            continue;
        // Of equal times the one found first stays.
        if (!found || written > newest) {
            found = true;
            newest = written;
            std::memcpy(label, candidate, kVTVersionLabelSize);
        }
    }
    return found;
}

std::uint32_t VTObjectPool::Emit(std::uint8_t* label)
{
    DebugPrintf("VTObjectPool::Emit()\n");
    DebugPrintf("VTObjectPool::Emit(): Number of objects = %d\n", static_cast<int>(m_objects.Size()));
    if (m_objects.Size() == 0 || m_errorCount != 0 || IsInTransfer() || !ResolveVersionLabel(label))
        return VT_RESULT_STORE_FAILED;

    VersionFiles files;
    files.iop = GetVersionFilePath(label, ".iop");
    files.vtp = GetVersionFilePath(label, ".vtp");
    if (files.iop.empty() || files.vtp.empty())
        return VT_RESULT_STORE_FAILED;
    files.iopTemporary = files.iop + ".tmp";
    files.vtpTemporary = files.vtp + ".tmp";
    char folder[kFSMaxPath];
    FSGetParentPath(folder, files.iop.c_str(), sizeof folder);
    files.folder = folder;
    FSCreateDirectoryTree(folder, false);

    File iop(FSOpenFile(files.iopTemporary.c_str(), "wb"));
    File vtp(FSOpenFile(files.vtpTemporary.c_str(), "wb"));
    DebugPrintf("VTObjectPool::Emit(): object pool not empty\n");
    if (!iop || !vtp) {
        iop.reset();
        vtp.reset();
        DebugPrintf("VTObjectPool::Emit(): Object pool store failed - 2\n");
        files.DeleteTemporaries();
        return VT_RESULT_STORE_FAILED;
    }
    DebugPrintf("VTObjectPool::Emit(): opened files ok\n");

    std::uint32_t result = 0;
    bool failed = false;
    std::uint32_t recordCapacity = kRecordBufferSize;
    std::uint32_t vtpCapacity = kVTPBufferSize;
    std::unique_ptr<std::uint8_t[]> records(new (std::nothrow) std::uint8_t[recordCapacity]);
    std::unique_ptr<std::uint8_t[]> commands(new (std::nothrow) std::uint8_t[vtpCapacity]);
    if (!records || !commands) {
        result = VT_RESULT_NO_MEMORY;
        failed = true;
    } else {
        DebugPrintf("VTObjectPool::Emit(): buffer exists\n");
    }

    const bool proprietary = IsProprietaryPool();
    std::uint32_t held = 0;
    auto flushRecords = [&] {
        if (!WriteOut(iop.get(), records.get(), held, VTStoreStep::WriteIop)) {
            result = VT_RESULT_NO_MEMORY;
            failed = true;
        }
        held = 0;
    };
    // The index runs in ascending id order, the order of a stored pool.
    VTHash::Iterator it;
    for (VTObject* object = m_objects.GetFirst(it); object != nullptr && !failed; object = m_objects.GetNext(it)) {
        if (!object->IsStored())
            continue;
        const std::uint16_t id = object->GetObjectId();
        const std::uint32_t vtpSize = proprietary ? object->GetVTPCommandsSize() : 0;
        if (vtpSize > 0) {
            if (vtpSize > vtpCapacity) {
                commands.reset(new (std::nothrow) std::uint8_t[vtpSize]);
                vtpCapacity = vtpSize;
                if (!commands) {
                    result = VT_RESULT_NO_MEMORY;
                    failed = true;
                    break;
                }
            }
            const std::uint32_t written = std::min(object->WriteVTPCommands(commands.get()), vtpSize);
            if (!WriteOut(vtp.get(), commands.get(), written, VTStoreStep::WriteVtp)) {
                result = VT_RESULT_NO_MEMORY;
                failed = true;
            }
        }
        const std::uint32_t size = object->GetSerializedSize();
        if (size < 3)
            continue;
        if (size > recordCapacity) {
            flushRecords();
            records.reset(new (std::nothrow) std::uint8_t[size]);
            recordCapacity = size;
            if (!records) {
                result = VT_RESULT_NO_MEMORY;
                failed = true;
                break;
            }
        } else if (recordCapacity - held < size) {
            flushRecords();
        }
        std::uint8_t* record = records.get() + held;
        record[0] = static_cast<std::uint8_t>(id);
        record[1] = static_cast<std::uint8_t>(id >> 8);
        record[2] = object->GetType();
        // A body longer than its declared size would be a fault of its class;
        // the record keeps the size the parser will expect.
        object->Emit(record + 3);
        held += size;
    }
    if (!failed)
        flushRecords();
    DebugPrintf("VTObjectPool::Emit(): done writing files\n");
    records.reset();
    commands.reset();

    // Both files must be on the medium before either replaces the old
    // version: a power loss from here on leaves one whole version.
    if (!SyncAndClose(iop, VTStoreStep::SyncIop)) {
        DebugPrintf("VTObjectPool::Emit(): Object pool store failed - 1\n");
        if (result == 0)
            result = VT_RESULT_STORE_FAILED;
        failed = true;
    }
    if (!SyncAndClose(vtp, VTStoreStep::SyncVtp)) {
        if (result == 0)
            result = VT_RESULT_STORE_FAILED;
        failed = true;
    }
    if (failed) {
        files.DeleteTemporaries();
        return result;
    }
    // The VT+ file first: the pool file is what makes a version exist.
    if (FailsAt(VTStoreStep::MoveVtp) || !FSMoveFile(files.vtpTemporary.c_str(), files.vtp.c_str()) ||
        FailsAt(VTStoreStep::MoveIop) || !FSMoveFile(files.iopTemporary.c_str(), files.iop.c_str())) {
        DebugPrintf("VTObjectPool::Emit(): Object pool store failed - 3\n");
        files.DeleteTemporaries();
        return VT_RESULT_STORE_FAILED;
    }
    if (FailsAt(VTStoreStep::SyncFolder) || !HostSyncPath(FSHostPath(files.folder).c_str())) {
        // The new files are in place but their names may not survive a power
        // loss: the working set must not count on this version.
        DebugPrintf("VTObjectPool::Emit(): Object pool store failed - 4\n");
        return VT_RESULT_STORE_FAILED;
    }
    return 0;
}

bool VTObjectPool::FileExists(const char* path)
{
    File file(FSOpenFile(path, "rb"));
    return file != nullptr;
}

std::uint32_t VTObjectPool::LoadPoolFile(const char* path)
{
    File file(FSOpenFile(path, "rb"));
    if (!file)
        return 0;
    const std::int64_t size = FSGetFileSize(path);
    if (size < 0 || static_cast<std::uint64_t>(size) > 0xFFFFFFFFu)
        return 0;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[size > 0 ? size : 1]);
    if (!buffer)
        return 0;
    SetPoolFilePath(std::string(path).substr(0, kFSMaxPath - 1));
    const std::size_t read = std::fread(buffer.get(), 1, static_cast<std::size_t>(size), file.get());
    return ParseObjects(buffer.get(), static_cast<std::uint32_t>(read));
}

bool VTObjectPool::LoadFromFileSys(std::int32_t kind, const char* folder, const char* file)
{
    char path[kFSMaxPath] = "";
    FSGetPath(FS_MEDIUM_SYS_FLASH, kind, folder, file, path, sizeof path);
    if (path[0] != '\0' && FileExists(path)) {
        LoadPoolFile(path);
        return true;
    }
    DebugPrintf("Unable to load object pool: %s\n", path);
    return false;
}

std::uint32_t VTObjectPool::LoadLanguageFile(const char* code)
{
    // Only two letters reach the file name: a code is never a path.
    if (code == nullptr || !std::isalpha(static_cast<unsigned char>(code[0])) ||
        !std::isalpha(static_cast<unsigned char>(code[1])) || code[2] != '\0')
        return 0;
    const std::size_t cut = SuffixStart(GetPoolFilePath());
    if (cut == std::string::npos)
        return 0;
    const std::string stem = GetPoolFilePath().substr(0, cut);
    std::string letters = {static_cast<char>(std::tolower(static_cast<unsigned char>(code[0]))),
                           static_cast<char>(std::tolower(static_cast<unsigned char>(code[1])))};
    for (;;) {
        const std::string variant = stem + letters + ".iop";
        if (FileExists(variant.c_str())) {
            // The variant is read into this pool; the base file stays the one
            // remembered for the next language.
            const std::string base = GetPoolFilePath();
            const std::uint32_t result = LoadPoolFile(variant.c_str());
            SetPoolFilePath(base);
            return result;
        }
        if (letters == "en")
            return 0;
        letters = "en";
    }
}

namespace {
// "<name>.vtp" for the pool file "<name>.iop"; "" when it has no such suffix.
std::string VTPlusPath(const std::string& poolFile)
{
    const std::size_t cut = SuffixStart(poolFile);
    return cut == std::string::npos ? std::string() : poolFile.substr(0, cut) + "vtp";
}
}  // namespace

std::uint32_t VTObjectPool::LoadVTPlusFile()
{
    const std::string path = VTPlusPath(GetPoolFilePath());
    return !path.empty() && FileExists(path.c_str()) ? LoadVTPFromFile(path.c_str()) : 0;
}

bool VTObjectPool::HasVTPlusRecords() const
{
    const std::string path = VTPlusPath(GetPoolFilePath());
    return !path.empty() && FSGetFileSize(path.c_str()) > 0;
}

std::uint32_t VTObjectPool::LoadVTPFromFile(const char* path)
{
    File file(FSOpenFile(path, "rb"));
    if (!file)
        return 0;
    const std::int64_t fileSize = FSGetFileSize(path);
    const std::uint64_t size = fileSize > 0 ? static_cast<std::uint64_t>(fileSize) : 0;
    DebugPrintf("VT::LoadVTPFromFile(): .vtp file size= %u\n", static_cast<unsigned>(size));
    VTSmallMessage message;
    std::uint64_t consumed = 0;
    while (consumed < size) {
        std::uint8_t lengthBytes[4];
        if (std::fread(lengthBytes, 1, sizeof lengthBytes, file.get()) != sizeof lengthBytes)
            break;
        const std::uint32_t length = static_cast<std::uint32_t>(lengthBytes[0]) | lengthBytes[1] << 8 |
                                     lengthBytes[2] << 16 | static_cast<std::uint32_t>(lengthBytes[3]) << 24;
        if (length != kVTPCommandSize) {
            DebugPrintf(length > kVTPMaxMessage ? "VTP Command longer than VTSmallMessage\n"
                                                : "VTP Message greater than 8 bytes.");
            // Past the end of the file the loop ends on the consumed count.
            if (consumed + 4 + length >= size || std::fseek(file.get(), static_cast<long>(length), SEEK_CUR) != 0) {
                consumed += 4 + std::uint64_t{length};
                break;
            }
        } else {
            std::uint8_t command[kVTPCommandSize];
            if (std::fread(command, 1, sizeof command, file.get()) != sizeof command)
                break;
            message.SetData(command, sizeof command, VT_MSG_KIND_ECU_TO_VT);
            message.SetSource(GetObjectId());
            ProcessMessage(message);
        }
        consumed += 4 + std::uint64_t{length};
    }
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(consumed, 0xFFFFFFFFu));
}
