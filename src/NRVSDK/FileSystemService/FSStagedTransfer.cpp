#include "FileSystemService/FSStagedTransfer.hpp"

#include "DebugHistory/DebugHistKeepText.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/DirectorySearcher.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystemService/FileSystemService.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/HostFile.hpp"

#include <cstring>
#include <mutex>
#include <sstream>

namespace {

constexpr const char* kMarker = "\\NAND Flash\\sys\\TransferMarker.txt";
constexpr const char* kMarkerTemporary = "\\NAND Flash\\sys\\TransferMarker.tmp";
constexpr const char* kStagingSuffix = ".new";
constexpr const char* kAsideSuffix = ".old";
constexpr const char* kCopying = "copying";
constexpr const char* kSwapping = "swapping";
constexpr std::uint8_t kSyncDepth = 50;

std::mutex g_hookLock;
FSStagedTransfer::FaultHook g_hook;

FSStagedTransfer::FaultHook CurrentHook()
{
    std::lock_guard guard(g_hookLock);
    return g_hook;
}

void Note(const char* format, const std::string& path)
{
    DebugHistoryLog(FileSystemService::Log(), format, DebugHistoryKeepText(path));
    DebugPrintf(format, path.c_str());
    DebugPrintf("\n");
}

bool SyncPath(const std::string& devicePath) { return HostSyncPath(FSHostPath(devicePath).c_str()); }

std::string ParentOf(const std::string& path)
{
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool RemoveTree(const std::string& path) { return !FSPathExists(path.c_str()) || FSRemoveDirectory(path.c_str(), false); }

struct Marker {
    std::string destination;
    std::string phase;
};

// The marker is the program's own file, but what it names is checked as any
// path from outside: a damaged marker must not make the start delete or
// rename anything outside the media.
bool ReadMarker(Marker& marker)
{
    std::FILE* file = FSOpenFile(kMarker, "rb");
    if (file == nullptr)
        return false;
    std::string text;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < 4096)
        text.append(buffer, n);
    std::fclose(file);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("destination ", 0) == 0)
            marker.destination = line.substr(12);
        else if (line.rfind("phase ", 0) == 0)
            marker.phase = line.substr(6);
    }
    // A folder below the root of the application flash or the card, never
    // the root itself.
    const std::int32_t medium = FSMediumOfPath(marker.destination.c_str());
    char root[kFSMaxPath];
    if ((medium != 0 && medium != 2) || FSGetMediaRootPath(medium, root, sizeof root, false) < 0)
        return false;
    return marker.destination.size() > std::strlen(root) + 1 &&
           FSCheckDevicePath(marker.destination.c_str(), "unfinished transfer") &&
           (marker.phase == kCopying || marker.phase == kSwapping);
}

void DropMarker()
{
    FSDeleteFile(kMarker);
    SyncPath(ParentOf(kMarker));
}

}  // namespace

void FSStagedTransfer::SetFaultHook(FaultHook hook)
{
    std::lock_guard guard(g_hookLock);
    g_hook = std::move(hook);
}

const char* FSStagedTransfer::MarkerPath() { return kMarker; }

bool FSStagedTransfer::Stopped(const char* call)
{
    if (m_cutOff)
        return true;
    const FaultHook hook = CurrentHook();
    m_cutOff = hook && hook(call);
    return m_cutOff;
}

bool FSStagedTransfer::WriteMarker(const char* phase)
{
    const std::string text = "destination " + m_destination + "\nphase " + phase + "\n";
    FSCreateDirectoryTree(ParentOf(kMarker).c_str(), false);
    return FSWriteFileSafely(kMarker, kMarkerTemporary, text.data(), text.size()) == FSSafeWriteResult::Written;
}

bool FSStagedTransfer::Begin(const std::string& destination)
{
    m_cutOff = false;
    m_destination = destination;
    m_staging = destination + kStagingSuffix;
    m_aside = destination + kAsideSuffix;
    // The marker first: a staging folder the start may find is always named
    // by one, so that it is dropped rather than taken for data.
    if (!WriteMarker(kCopying)) {
        m_destination.clear();
        return false;
    }
    if (Stopped("write the marker"))
        return false;
    const bool cleared = RemoveTree(m_staging);
    if (Stopped("drop an old staging folder"))
        return false;
    const bool made = cleared && FSCreateDirectoryTree(m_staging.c_str(), false);
    if (Stopped("make the staging folder"))
        return false;
    if (!made) {
        Abandon();
        return false;
    }
    return true;
}

bool FSStagedTransfer::SyncTree(const std::string& folder)
{
    DirectorySearcher walk(true, kSyncDepth);
    bool ok = true;
    if (walk.FindFirst(folder.c_str()) == SC_SUCCESS) {
        do {
            // A file's data, and a folder's entries, each once.
            ok = SyncPath(walk.GetFullPath()) && ok;
            if (Stopped("flush a staged entry"))
                return false;
        } while (walk.FindNext() == SC_SUCCESS);
    }
    ok = SyncPath(folder) && ok;
    return !Stopped("flush the staging folder") && ok;
}

bool FSStagedTransfer::Finish()
{
    if (!IsActive() || m_cutOff)
        return false;
    if (!SyncTree(m_staging))
        return false;
    if (!WriteMarker(kSwapping) || Stopped("mark the swap"))
        return false;
    const bool hadOld = FSPathExists(m_destination.c_str());
    if (hadOld && !RemoveTree(m_aside))
        return false;
    if (Stopped("drop an old aside folder"))
        return false;
    if (hadOld && !FSMoveFile(m_destination.c_str(), m_aside.c_str()))
        return false;
    if (Stopped("rename the old folder aside"))
        return false;
    if (!FSMoveFile(m_staging.c_str(), m_destination.c_str()))
        return false;
    if (Stopped("rename the staged folder in"))
        return false;
    SyncPath(ParentOf(m_destination));
    if (Stopped("flush the renames"))
        return false;
    RemoveTree(m_aside);
    if (Stopped("remove the old folder"))
        return false;
    DropMarker();
    if (Stopped("drop the marker"))
        return false;
    m_destination.clear();
    return true;
}

void FSStagedTransfer::Abandon()
{
    if (!IsActive() || m_cutOff)
        return;
    const bool dropped = RemoveTree(m_staging);
    if (Stopped("drop the staging folder"))
        return;
    if (dropped)
        DropMarker();
    m_destination.clear();
}

bool FSStagedTransfer::Recover(bool cardPresent)
{
    if (!FSPathExists(kMarker))
        return true;
    Marker marker;
    if (!ReadMarker(marker)) {
        DebugPrintf("FileSystemService: ERROR - transfer marker not understood, left in place\n");
        DebugHistoryLog(FileSystemService::Log(), "ERROR - transfer marker not understood, left in place");
        return false;
    }
    if (FSMediumOfPath(marker.destination.c_str()) == 2 && !cardPresent)
        return false;
    const std::string staging = marker.destination + kStagingSuffix;
    const std::string aside = marker.destination + kAsideSuffix;
    if (marker.phase == kCopying) {
        if (!RemoveTree(staging))
            return false;
        DropMarker();
        Note("Unfinished transfer to %s rolled back: the folder is the one before", marker.destination);
        return true;
    }
    // Every staged file was on the storage before the marker said so.
    if (FSPathExists(staging.c_str())) {
        if (FSPathExists(marker.destination.c_str()) &&
            (!RemoveTree(aside) || !FSMoveFile(marker.destination.c_str(), aside.c_str())))
            return false;
        if (!FSMoveFile(staging.c_str(), marker.destination.c_str()))
            return false;
        SyncPath(ParentOf(marker.destination));
    }
    if (!RemoveTree(aside))
        return false;
    DropMarker();
    Note("Unfinished transfer to %s completed: the folder is the new one", marker.destination);
    return true;
}
