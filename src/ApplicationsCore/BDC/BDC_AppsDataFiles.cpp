#include "BDC/BDC_AppsDataFiles.hpp"

#include <array>
#include <cstdio>
#include <mutex>

#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/Crc.hpp"
#include "OSWrapper/HostFile.hpp"

namespace {

constexpr std::size_t kVersionFileSize = 1024;

std::mutex g_hookLock;
BDC_SaveFaultHook g_hook;

bool StopHere(FSSafeWriteStep step)
{
    BDC_SaveFaultHook hook;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        hook = g_hook;
    }
    return hook && hook(step);
}

}  // namespace

std::string BDC_AppsDataPath(const char* file) { return FSGetPath(0, 1, "", file); }

std::uint32_t BDC_FileCRC(const char* path)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    std::FILE* file = FSOpenFile(path, "rb");
    if (file == nullptr)
        return crc;
    std::array<std::uint8_t, 1024> block{};
    std::size_t n = 0;
    while ((n = std::fread(block.data(), 1, block.size(), file)) > 0)
        crc = Crc32Update(block.data(), std::uint32_t(n), crc);
    std::fclose(file);
    return crc;
}

bool BDC_WriteGlobalVersion(const char* path, const FSSafeWriteHook& hook)
{
    if (path == nullptr)
        return false;
    std::array<std::uint8_t, kVersionFileSize> bytes;
    bytes.fill(0xFF);
    bytes[0] = 5;
    bytes[1] = 0;
    bytes[2] = 0;
    bytes[3] = 0;
    // Written at every stop, when a power cut is most likely: the guard
    // against newer setup data must never find the file empty.
    const std::string temporary = std::string(path) + ".tmp";
    return FSWriteFileSafely(path, temporary.c_str(), bytes.data(), bytes.size(), hook) ==
           FSSafeWriteResult::Written;
}

bool BDC_ReadGlobalVersion(const char* path, std::uint16_t& major, std::uint16_t& minor)
{
    major = 1;
    minor = 0;
    std::FILE* file = FSOpenFile(path, "rb");
    if (file == nullptr)
        return false;
    std::array<std::uint8_t, kVersionFileSize> bytes{};
    const std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (n != bytes.size() || bytes[0] == 0xFF || bytes[1] == 0xFF || bytes[2] == 0xFF || bytes[3] == 0xFF) {
        BDC_WriteGlobalVersion(path);
        return false;
    }
    major = std::uint16_t(bytes[0] | bytes[1] << 8);
    minor = std::uint16_t(bytes[2] | bytes[3] << 8);
    return major > 5 || (major == 5 && minor > 0);
}

void BDC_SetSaveFaultHook(BDC_SaveFaultHook hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_hook = std::move(hook);
}

bool BDC_ReplaceFileSafely(const std::string& target, const std::string& temporary,
                           const std::function<std::int32_t(const char* path)>& writeDocument)
{
    if (FSPathExists(temporary.c_str()))
        FSDeleteFile(temporary.c_str());
    if (StopHere(FSSafeWriteStep::TempCreated))
        return false;
    if (writeDocument(temporary.c_str()) != 0) {
        FSDeleteFile(temporary.c_str());
        return false;
    }
    // The writer has flushed the temporary file to the storage.
    if (StopHere(FSSafeWriteStep::TempSynced))
        return false;
    if (!FSMoveFile(temporary.c_str(), target.c_str())) {
        FSDeleteFile(temporary.c_str());
        return false;
    }
    if (StopHere(FSSafeWriteStep::Replaced))
        return false;
    const std::string host = FSHostPath(target);
    const std::size_t slash = host.find_last_of('/');
    HostSyncPath(slash == std::string::npos ? "." : host.substr(0, slash + 1).c_str());
    return true;
}
