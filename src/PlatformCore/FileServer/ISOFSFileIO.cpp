/*
 * Serves file commands against one folder on the card. ExecuteCommand looks the function code up
 * in a table, runs the matching method and hands the command back through the output interface
 * with its result or error stored in it. Methods that take a path open the volume folder, let
 * MapPath turn the client's path into a spelling beneath it and do their work through that same
 * folder object; methods that take a handle use only the record kept in the table. Card reports
 * decide whether the volume is usable, and losing the card closes all handles. The class takes no
 * locks around its table.
 */
#include "FileServer/ISOFSFileIO.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FileServer/ISOFSFileCommands.hpp"
#include "FileServer/ISOFSMessages.hpp"
#include "FileServer/ISOFSPathCommands.hpp"
#include "FileServer/ISOFSPaths.hpp"
#include "FileSystem/FSConfinedFolder.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystemService/FileSystemServiceAPI.hpp"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace {

// The card's paths hold at most 259 characters.
constexpr std::size_t kMaxLocalPath = kFSMaxPath - 1;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Anything that is neither a plain file nor a folder, such as a missing entry, fails this test and
// is answered with ISOFS_NOT_FOUND by the callers.
bool Names(HostEntryKind kind) { return kind == HostEntryKind::File || kind == HostEntryKind::Directory; }

// Seeks within a stream and tells where it stands, 64-bit on the host.
std::int64_t Tell(std::FILE* file) { return static_cast<std::int64_t>(::ftello(file)); }

// "\Hard Disk\FileServer": the folder at the card's root.
std::string VolumeFolderPath()
{
    char root[kFSMaxPath];
    FSGetMediaRootPath(FS_MEDIUM_CARD, root, sizeof root, false);
    return std::string(root) + "\\" + kISOFSFolderName;
}

}  // namespace

DebugHistory& ISOFSFileIOLog()
{
    // Static storage keeps the address handed to DebugHistoryRegister valid for the rest of the
    // run, and the once flag keeps a second call from registering the same history again.
    static DebugHistory history("ISO File Server File IO Task", 256, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

// Nothing on the card is opened here and the output is not called, so an owner may pass itself
// while it is still being built. The output is held by reference and must outlive this object. The
// volume stays unusable until a card report arrives.
ISOFSFileIO::ISOFSFileIO(ISOFSFileIOOutput& output, StatsSource stats)
    : m_output(output),
      m_stats(stats ? std::move(stats) : StatsSource(&FSGetCardStats)),
      m_volumePath(VolumeFolderPath())
{
}

ISOFSFileIO::~ISOFSFileIO() = default;

void ISOFSFileIO::Reset()
{
    // With the card marked absent, the next "present" report counts as a change and prepares the
    // volume again. Open handles are not touched, so they have to be closed before this is called.
    m_volumeUnusable = 1;
    m_mediaPresent = 0;
    m_lastHandle = 0;
}

// --- Volume ---

void ISOFSFileIO::OnExtMediaStatus(std::uint32_t state)
{
    const std::uint8_t present = state == 1 || state == 3 ? 1 : 0;
    // A repeated report of the same state must stop here: acting on it would prepare the folder
    // again or send needless reports. States 1 and 3 are equal for this test, so going from 1 to 3
    // does nothing.
    if (present == m_mediaPresent)
        return;
    m_mediaPresent = present;
    if (present != 0) {
        SetVolumeUsable();
        return;
    }
    // The state changes before the handles are closed because CloseAllHandles sends a report of
    // its own, which must already say that the volume is unusable.
    m_volumeUnusable = 1;
    CloseAllHandles();
    ReportVolumeStatus();
}

void ISOFSFileIO::SetVolumeUsable()
{
    m_volumeUnusable = 0;
    // The data root may have moved since construction (tests); the path is
    // the card's, not a client's.
    m_volumePath = VolumeFolderPath();
    // A folder that is a link (or anything else) is not the volume: it is
    // never followed, and never replaced either.
    FSConfinedFolder volume(m_volumePath.c_str());
    // The folder is created only when it could not be opened, and then opened again to prove that
    // it can be used. This object serves only as the test; later path commands open the folder for
    // themselves.
    if (!volume.IsOpen() && !(FSCreateDirectory(m_volumePath.c_str(), false) && volume.Open(m_volumePath.c_str()))) {
        DebugHistoryLog(&ISOFSFileIOLog(), "ISO File Server - the volume folder cannot be used");
        m_volumeUnusable = 1;
    }
    ReportVolumeStatus();
}

void ISOFSFileIO::ReportVolumeStatus()
{
    m_output.ReportVolumeStatus(static_cast<std::uint32_t>(m_handles.size()), m_volumeUnusable);
}

// --- Handle table ---

ISOFSOpenHandle* ISOFSFileIO::FindHandle(std::uint8_t handle)
{
    // The lookup uses find rather than the index operator, which would insert a null entry for an
    // unknown handle and make NewHandleNumber treat that number as taken.
    const auto found = m_handleMap.find(handle);
    return found != m_handleMap.end() ? found->second : nullptr;
}

// Numbers go round instead of restarting at the lowest free one, so a number just closed is not
// given out again at once. After a reset the first is 1. From 0xFE the step to 0xFF is passed over
// and the byte wraps to 0, which is given if no open handle has it.
std::uint8_t ISOFSFileIO::NewHandleNumber()
{
    // 0xFF is what a refused open carries in place of a handle, so it is
    // never given. The table never holds all 255 others: opens stop at 20.
    do
        m_lastHandle = static_cast<std::uint8_t>(m_lastHandle + 1);
    while (m_lastHandle == kISOFSNoHandle || m_handleMap.count(m_lastHandle) != 0);
    return m_lastHandle;
}

ISOFSOpenHandle* ISOFSFileIO::CreateHandle(std::uint8_t handle)
{
    auto record = std::unique_ptr<ISOFSOpenHandle>(new (std::nothrow) ISOFSOpenHandle(handle));
    if (record == nullptr)
        return nullptr;
    // The raw pointer is taken before the move empties the smart pointer. The list owns the record
    // and the map only points at it, so both must gain and lose a handle together.
    ISOFSOpenHandle* raw = record.get();
    m_handles.push_back(std::move(record));
    m_handleMap[handle] = raw;
    return raw;
}

void ISOFSFileIO::CloseHandle(std::uint8_t handle)
{
    // The list is searched instead of the map because erasing the record needs its list position.
    // An unknown number is ignored, which lets a list of handles hold one twice. No report is sent
    // from here; that is left to the callers.
    const auto found = std::find_if(m_handles.begin(), m_handles.end(),
                                    [handle](const std::unique_ptr<ISOFSOpenHandle>& h) { return h->handle == handle; });
    if (found == m_handles.end())
        return;
    (*found)->CloseStream();
    // The map entry goes first, since erasing the list element destroys the record that the entry
    // points to.
    m_handleMap.erase(handle);
    m_handles.erase(found);
}

void ISOFSFileIO::CloseHandleList(std::uint32_t count, const std::uint8_t* list)
{
    // Only the low byte of the count is used, so a count of 0x102 closes two handles. A null list
    // closes none, yet the status is still reported.
    if (list != nullptr)
        for (std::uint32_t i = 0; i < (count & 0xFF); ++i)
            CloseHandle(list[i]);
    ReportVolumeStatus();
}

void ISOFSFileIO::CloseAllHandles()
{
    // Streams are closed while their records still exist; clearing the list destroys the records,
    // and the map must then be emptied too or its pointers would dangle.
    for (auto& record : m_handles)
        record->CloseStream();
    m_handles.clear();
    m_handleMap.clear();
    ReportVolumeStatus();
}

// --- Paths ---

std::string ISOFSFileIO::MapPath(const std::string& resolved) const
{
    FSConfinedFolder volume(m_volumePath.c_str());
    return MapPath(volume, resolved);
}

std::string ISOFSFileIO::MapPath(const FSConfinedFolder& volume, const std::string& resolved) const
{
    // The root is the only path without a separator after the volume name that maps to anything.
    // The comparison is case-sensitive, so the path must arrive in upper case.
    if (resolved == kISOFSVolumeName)
        return ".";
    // The name alone with one trailing separator is rejected, and so is a longer name that merely
    // starts with the volume's. The separator right after the name must be a backslash, though
    // later ones may be either kind.
    if (resolved.size() <= kISOFSVolumeNameLength + 1 ||
        resolved.compare(0, kISOFSVolumeNameLength, kISOFSVolumeName) != 0 || resolved[kISOFSVolumeNameLength] != '\\')
        return {};
    // The whole card path is measured before anything is looked up: a path
    // that does not fit names nothing, rather than a shortened one naming its
    // parent.
    if (m_volumePath.size() + resolved.size() - kISOFSVolumeNameLength > kMaxLocalPath)
        return {};
    std::vector<std::string> parts;
    std::size_t start = kISOFSVolumeNameLength + 1;
    // The index runs one past the last character so that the end of the string closes the final
    // part. Empty parts are dropped: after the volume name, "DIR/\F.TXT" gives "DIR" and "F.TXT".
    for (std::size_t i = start; i <= resolved.size(); ++i) {
        if (i < resolved.size() && !IsSeparator(resolved[i]))
            continue;
        if (i > start)
            parts.push_back(resolved.substr(start, i - start));
        start = i + 1;
    }
    std::string relative;
    // This turns false at the first part that is not found or whose folder cannot be listed.
    // Nothing can exist below such a part, so the remaining ones are taken as given, which
    // supplies the names for a file or folder still to be created.
    bool looking = volume.IsOpen();
    for (const std::string& part : parts) {
        // Dot parts could lead out of the folder or give one file two spellings. A zero byte would
        // end the name early once it is passed on as a C string, so the name checked would differ
        // from the name used.
        if (part == "." || part == ".." || part.find('\0') != std::string::npos)
            return {};
        std::string name = part;
        std::vector<HostDirEntry> entries;
        if (looking && volume.List(relative.empty() ? "." : relative, entries)) {
            const HostDirEntry* best = nullptr;
            for (const HostDirEntry& e : entries) {
                if (e.name == part) {
                    best = &e;
                    break;
                }
                // The smallest name wins so that the choice does not depend on the listing order:
                // for "LOG.TXT", with "log.txt" and "Log.txt" present, "Log.txt" is taken because
                // 'L' sorts before 'l'.
                if (ISOFSUpperCase(e.name) == part && (best == nullptr || e.name < best->name))
                    best = &e;
            }
            if (best != nullptr)
                name = best->name;
            else
                looking = false;
        } else {
            looking = false;
        }
        relative += relative.empty() ? name : "/" + name;
    }
    // A path with nothing but separators after the volume name leaves no parts and means the root.
    return relative.empty() ? std::string(".") : relative;
}

int ISOFSFileIO::IsDirectory(const std::string& resolved) const
{
    FSConfinedFolder volume(m_volumePath.c_str());
    const std::string local = MapPath(volume, resolved);
    if (local.empty())
        return 2;
    // The same folder object serves the mapping and this query, so both look beneath the same
    // opened folder.
    switch (volume.Stat(local).kind) {
    case HostEntryKind::Directory:
        return 1;
    case HostEntryKind::File:
        return 0;
    default:
        return 2;
    }
}

// --- Execution ---

template <typename C, void (ISOFSFileIO::*Method)(C&)> bool ISOFSFileIO::Run(ISOFSFileIO& io, ISOFSCommand& command)
{
    // The cast checks the object's real class before the method sees it, so a command whose
    // function code and class disagree is refused instead of being read as the wrong type.
    auto* typed = dynamic_cast<C*>(&command);
    if (typed == nullptr)
        return false;
    (io.*Method)(*typed);
    return true;
}

template <typename C> bool ISOFSFileIO::NotSupported(ISOFSFileIO&, ISOFSCommand& command)
{
    // The class is checked even though nothing is executed, so a mismatched command gets
    // ISOFS_OTHER_ERROR from ExecuteCommand here too, and not ISOFS_NOT_SUPPORTED.
    if (dynamic_cast<C*>(&command) == nullptr)
        return false;
    command.SetErrorCode(ISOFS_NOT_SUPPORTED);
    return true;
}

const ISOFSFileIO::Execution ISOFSFileIO::kExecutions[] = {
    {ISOFS_FC_GET_CURRENT_DIRECTORY, &Run<ISOFSCmdGetCurrentDirectory, &ISOFSFileIO::GetCurrentDirectory>},
    {ISOFS_FC_CHANGE_CURRENT_DIRECTORY, &Run<ISOFSCmdChangeCurrentDirectory, &ISOFSFileIO::ChangeCurrentDirectory>},
    {ISOFS_FC_OPEN_FILE, &Run<ISOFSCmdOpenFile, &ISOFSFileIO::OpenFile>},
    {ISOFS_FC_SEEK_FILE, &Run<ISOFSCmdSeekFile, &ISOFSFileIO::SeekFile>},
    {ISOFS_FC_READ_FILE, &Run<ISOFSCmdReadFile, &ISOFSFileIO::ReadFile>},
    {ISOFS_FC_WRITE_FILE, &Run<ISOFSCmdWriteFile, &ISOFSFileIO::WriteFile>},
    {ISOFS_FC_CLOSE_FILE, &Run<ISOFSCmdCloseFile, &ISOFSFileIO::CloseFile>},
    {ISOFS_FC_MOVE_FILE, &NotSupported<ISOFSCmdMoveFile>},
    {ISOFS_FC_DELETE_FILE, &NotSupported<ISOFSCmdDeleteFile>},
    {ISOFS_FC_GET_FILE_ATTRIBUTES, &Run<ISOFSCmdGetFileAttributes, &ISOFSFileIO::GetFileAttributes>},
    {ISOFS_FC_SET_FILE_ATTRIBUTES, &NotSupported<ISOFSCmdSetFileAttributes>},
    {ISOFS_FC_GET_FILE_DATE_AND_TIME, &NotSupported<ISOFSCmdGetFileDateAndTime>},
    {ISOFS_FC_INITIALIZE_VOLUME, &NotSupported<ISOFSCmdInitializeVolume>},
};

void ISOFSFileIO::ExecuteCommand(ISOFSCommand* command)
{
    if (command == nullptr)
        return;
    const auto* execution = std::find_if(std::begin(kExecutions), std::end(kExecutions), [&](const Execution& e) {
        return e.functionCode == command->GetFunctionCode();
    });
    if (execution == std::end(kExecutions))
        command->SetErrorCode(ISOFS_NOT_SUPPORTED);
    else if (!execution->run(*this, *command))
        command->SetErrorCode(ISOFS_OTHER_ERROR);
    // Each non-null command is returned exactly once, whether it succeeded, failed or was unknown.
    // It must not be touched after this call, because the receiver may already be working on it.
    m_output.ReturnCommand(command);
}

void ISOFSFileIO::GetCurrentDirectory(ISOFSCmdGetCurrentDirectory& command)
{
    // One snapshot supplies both figures, so total and free space belong together. The shift by 9
    // turns bytes into units of 512: 1,048,576 bytes become 2048. Invalid statistics are given as
    // zero for both.
    const FSMediaStats stats = m_stats();
    // Byte counts above 32 bits are saturated before the shift, so the units
    // never exceed 0x7FFFFF.
    command.SetSpace(stats.Valid != 0 ? stats.TotalBytes >> 9 : 0, stats.Valid != 0 ? stats.BytesFree >> 9 : 0);
}

void ISOFSFileIO::ChangeCurrentDirectory(ISOFSCmdChangeCurrentDirectory& command)
{
    FSConfinedFolder volume(m_volumePath.c_str());
    const std::string local = MapPath(volume, command.GetPath());
    if (local.empty() || !Names(volume.Stat(local).kind)) {
        command.SetErrorCode(ISOFS_NOT_FOUND);
        return;
    }
    // The command gets its own path back, not the mapped spelling, which is relative to the volume
    // folder and of no use as a client path.
    command.SetNewCurrentDirectory(command.GetPath());
}

void ISOFSFileIO::GetFileAttributes(ISOFSCmdGetFileAttributes& command)
{
    FSConfinedFolder volume(m_volumePath.c_str());
    const std::string local = MapPath(volume, command.GetPath());
    const HostEntryKind kind = local.empty() ? HostEntryKind::None : volume.Stat(local).kind;
    if (!Names(kind)) {
        command.SetErrorCode(ISOFS_NOT_FOUND);
        return;
    }
    if (kind == HostEntryKind::Directory) {
        // For a folder the size field carries its number of entries; a negative count becomes 0.
        const std::int64_t count = volume.CountEntries(local);
        command.SetResult(command.GetPath() == kISOFSVolumeName ? ISOFS_ATTR_VOLUME_ROOT : ISOFS_ATTR_DIRECTORY,
                          count > 0 ? static_cast<std::uint32_t>(count) : 0);
        return;
    }
    std::FILE* file = volume.OpenStream(local, "rb");
    if (file == nullptr) {
        command.SetErrorCode(ISOFS_ACCESS_DENIED);
        return;
    }
    // The size is the position at the end of the stream. A failed seek or tell ends up as 0, and
    // the clamp keeps a 5 GB file from wrapping round in the 32-bit field: it is given as
    // 0xFFFFFFFF.
    const std::int64_t size = ::fseeko(file, 0, SEEK_END) == 0 ? Tell(file) : 0;
    std::fclose(file);
    command.SetResult(ISOFS_ATTR_FILE, static_cast<std::uint32_t>(std::clamp<std::int64_t>(size, 0, 0xFFFFFFFF)));
}

void ISOFSFileIO::OpenFile(ISOFSCmdOpenFile& command)
{
    if (m_handles.size() >= kISOFSMaxOpenHandles) {
        command.SetErrorCode(ISOFS_TOO_MANY_FILES_OPEN);
        return;
    }
    FSConfinedFolder volume(m_volumePath.c_str());
    const std::string local = MapPath(volume, command.GetPath());
    if (IsRefusedByExclusiveOpen(command, local)) {
        command.SetErrorCode(ISOFS_ACCESS_DENIED);
        return;
    }
    // The number is used up even when the open fails later, so the next open gets a higher one.
    const std::uint8_t handle = NewHandleNumber();
    ISOFSOpenHandle* record = CreateHandle(handle);
    if (record == nullptr) {
        command.SetErrorCode(ISOFS_OUT_OF_MEMORY);
        return;
    }
    // The helpers and the later read and write checks use this stored copy, so it must be set
    // before either helper runs. The path may be empty here; both helpers handle that as a place
    // that does not exist.
    record->accessFlags = static_cast<std::uint8_t>(command.GetOpenFlags());
    record->path = local;
    std::int32_t error;
    if ((command.GetOpenFlags() & ISOFS_OPEN_ACCESS_MASK) == ISOFS_ACCESS_DIRECTORY) {
        record->kind = ISOFSOpenHandle::KIND_DIRECTORY;
        record->isVolumeRoot = command.GetPath() == kISOFSVolumeName ? 1 : 0;
        error = OpenDirectoryHandle(volume, *record);
        command.SetAttributes(record->isVolumeRoot != 0 ? ISOFS_ATTR_VOLUME_ROOT : ISOFS_ATTR_DIRECTORY);
    } else {
        record->kind = ISOFSOpenHandle::KIND_FILE;
        error = OpenFileHandle(volume, *record);
        command.SetAttributes(ISOFS_ATTR_FILE);
    }
    if (error != ISOFS_SUCCESS) {
        command.SetErrorCode(error);
        command.SetAttributes(0);
        // The record was added before the outcome was known and has to go again. The open count is
        // then what it was before the command, so no report is needed.
        CloseHandle(handle);
        return;
    }
    command.SetNewHandle(handle);
    ReportVolumeStatus();
}

bool ISOFSFileIO::IsRefusedByExclusiveOpen(const ISOFSCmdOpenFile& command, const std::string& local) const
{
    if ((command.GetOpenFlags() & ISOFS_OPEN_ACCESS_MASK) == ISOFS_ACCESS_DIRECTORY || local.empty())
        return false;
    // The mapping finds every existing file by one spelling, so two handles
    // of one file carry the same place.
    const bool exclusive = (command.GetOpenFlags() & ISOFS_OPEN_EXCLUSIVE) != 0;
    return std::any_of(m_handles.begin(), m_handles.end(), [&](const std::unique_ptr<ISOFSOpenHandle>& h) {
        return h->kind == ISOFSOpenHandle::KIND_FILE && h->path == local &&
               (exclusive || (h->accessFlags & ISOFS_OPEN_EXCLUSIVE) != 0);
    });
}

std::int32_t ISOFSFileIO::OpenFileHandle(const FSConfinedFolder& volume, ISOFSOpenHandle& record)
{
    // "r+b" keeps the existing content and needs the file to exist. It also serves write-only
    // handles, which is why ReadFile has to refuse those itself. With "a+" each write lands at the
    // end, wherever the handle was moved before.
    const std::uint8_t access = record.accessFlags & ISOFS_OPEN_ACCESS_MASK;
    const char* mode = access == ISOFS_ACCESS_READ ? "rb" : (record.accessFlags & ISOFS_OPEN_APPEND) != 0 ? "a+" : "r+b";
    // One open decides: no look first and open after, which anything changing
    // the folder in between could turn into a different file.
    record.file = record.path.empty() ? nullptr : volume.OpenStream(record.path, mode);
    if (record.file != nullptr)
        return ISOFS_SUCCESS;
    // The entry is examined only to choose the error. A file that exists but did not open is
    // denied even if the create flag is set; only a missing one goes on to creation.
    const HostEntryKind kind = record.path.empty() ? HostEntryKind::None : volume.Stat(record.path).kind;
    if (kind == HostEntryKind::Other)
        return ISOFS_NOT_FOUND;
    if (kind != HostEntryKind::None)
        return ISOFS_ACCESS_DENIED;
    if ((record.accessFlags & ISOFS_OPEN_CREATE) == 0)
        return ISOFS_NOT_FOUND;
    if (record.path.empty() || !volume.CreateFile(record.path))
        return ISOFS_ACCESS_DENIED;
    record.file = volume.OpenStream(record.path, mode);
    return record.file != nullptr ? ISOFS_SUCCESS : ISOFS_ACCESS_DENIED;
}

std::int32_t ISOFSFileIO::OpenDirectoryHandle(const FSConfinedFolder& volume, ISOFSOpenHandle& record)
{
    const HostEntryKind kind = record.path.empty() ? HostEntryKind::None : volume.Stat(record.path).kind;
    if (kind == HostEntryKind::Other)
        return ISOFS_NOT_FOUND;
    // Creation needs the flag and a mappable path. Its failure gives ISOFS_OTHER_ERROR, unlike the
    // ISOFS_ACCESS_DENIED of a file that cannot be created.
    if (kind == HostEntryKind::None) {
        if ((record.accessFlags & ISOFS_OPEN_CREATE) == 0)
            return ISOFS_NOT_FOUND;
        if (record.path.empty() || !volume.MakeDirectory(record.path))
            return ISOFS_OTHER_ERROR;
    }
    // A file opened as a directory lists nothing.
    record.ReadDirectory(volume);
    return ISOFS_SUCCESS;
}

void ISOFSFileIO::SeekFile(ISOFSCmdSeekFile& command)
{
    ISOFSOpenHandle* record = FindHandle(command.GetHandle());
    if (record == nullptr) {
        command.SetErrorCode(ISOFS_INVALID_HANDLE);
        return;
    }
    if (record->kind == ISOFSOpenHandle::KIND_DIRECTORY) {
        // Starts at 0 so that the command carries a defined position even if the record does not
        // set one.
        std::uint32_t position = 0;
        command.SetErrorCode(record->SeekEntries(command.GetPositionMode(), command.GetOffset(), position));
        command.SetPosition(position);
        return;
    }
    if (record->kind != ISOFSOpenHandle::KIND_FILE || record->file == nullptr) {
        command.SetErrorCode(ISOFS_OTHER_ERROR);
        return;
    }
    std::FILE* file = record->file;
    const std::int64_t current = Tell(file);
    // The length is found by moving to the end, so the old position must be restored before a
    // relative seek is worked out or a refusal leaves the handle in use.
    const std::int64_t length = ::fseeko(file, 0, SEEK_END) == 0 ? Tell(file) : -1;
    if (current < 0 || length < 0 || ::fseeko(file, current, SEEK_SET) != 0) {
        command.SetErrorCode(ISOFS_OTHER_ERROR);
        return;
    }
    const std::int64_t offset = command.GetOffset();
    // In a file of 100 bytes at position 40, mode 1 with -50 would reach -10 and is refused, while
    // +60 reaches 100, the end itself, and is allowed. An offset larger than the file is refused
    // in every mode.
    if ((offset < 0 ? -offset : offset) > length ||
        (command.GetPositionMode() == 1 && (current + offset < 0 || current + offset > length))) {
        command.SetErrorCode(ISOFS_END_OF_FILE);
        return;
    }
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // The range test comes first because the mode is the index into the table. A negative offset
    // from the start passes the check above but fails in fseeko, and the position stays as it was.
    if (command.GetPositionMode() < 0 || command.GetPositionMode() > 2 ||
        ::fseeko(file, offset, kWhence[command.GetPositionMode()]) != 0) {
        command.SetErrorCode(ISOFS_OTHER_ERROR);
        return;
    }
    command.SetPosition(static_cast<std::uint32_t>(Tell(file)));
}

void ISOFSFileIO::ReadFile(ISOFSCmdReadFile& command)
{
    ISOFSOpenHandle* record = FindHandle(command.GetHandle());
    if (record == nullptr) {
        command.SetErrorCode(ISOFS_INVALID_HANDLE);
        return;
    }
    if (record->kind == ISOFSOpenHandle::KIND_DIRECTORY) {
        std::unique_ptr<std::uint8_t[]> buffer;
        std::uint16_t length = 0;
        const std::int32_t error = record->ReadEntries(command.GetCount(), buffer, length);
        command.SetErrorCode(error);
        if (error == ISOFS_SUCCESS)
            command.SetData(std::move(buffer), length);
        return;
    }
    if (record->kind != ISOFSOpenHandle::KIND_FILE || record->file == nullptr) {
        command.SetErrorCode(ISOFS_OTHER_ERROR);
        return;
    }
    // The stream of a write-only handle is open for update and would allow reading, so the access
    // flags decide.
    if ((record->accessFlags & ISOFS_OPEN_ACCESS_MASK) == ISOFS_ACCESS_WRITE) {
        command.SetErrorCode(ISOFS_ACCESS_DENIED);
        return;
    }
    const std::uint16_t count = command.GetCount();
    auto buffer = std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[count == 0 ? 1 : count]);
    if (buffer == nullptr) {
        command.SetErrorCode(ISOFS_OUT_OF_MEMORY);
        return;
    }
    std::FILE* file = record->file;
    // A stream open for update must be positioned between a write and a read.
    ::fseeko(file, 0, SEEK_CUR);
    // What is left up to the end comes back with its count; only a read
    // from the end itself (or beyond it) is the end of the file.
    if (count == 0) {
        // A request for zero bytes never succeeds: it is answered as end of file at or past the
        // end, otherwise as a read failure. Finding out moves the stream, so the position is put
        // back.
        const std::int64_t current = Tell(file);
        const bool atEnd = current >= 0 && ::fseeko(file, 0, SEEK_END) == 0 && Tell(file) <= current;
        ::fseeko(file, current, SEEK_SET);
        command.SetErrorCode(atEnd ? ISOFS_END_OF_FILE : ISOFS_READ_FAILURE);
        return;
    }
    // Flags left by an earlier read would otherwise decide which error this one gets.
    std::clearerr(file);
    // With 10 bytes left, a request for 50 succeeds with 10, and the next one gets
    // ISOFS_END_OF_FILE.
    const std::size_t read = std::fread(buffer.get(), 1, count, file);
    if (read > 0)
        command.SetData(std::move(buffer), static_cast<std::uint16_t>(read));
    else
        command.SetErrorCode(std::feof(file) != 0 && std::ferror(file) == 0 ? ISOFS_END_OF_FILE : ISOFS_READ_FAILURE);
}

void ISOFSFileIO::WriteFile(ISOFSCmdWriteFile& command)
{
    ISOFSOpenHandle* record = FindHandle(command.GetHandle());
    if (record == nullptr) {
        command.SetErrorCode(ISOFS_INVALID_HANDLE);
        return;
    }
    if (record->kind == ISOFSOpenHandle::KIND_DIRECTORY) {
        command.SetErrorCode(ISOFS_ACCESS_DENIED);
        return;
    }
    if (record->kind != ISOFSOpenHandle::KIND_FILE || record->file == nullptr) {
        command.SetErrorCode(ISOFS_OTHER_ERROR);
        return;
    }
    const std::uint8_t access = record->accessFlags & ISOFS_OPEN_ACCESS_MASK;
    if (access != ISOFS_ACCESS_WRITE && access != ISOFS_ACCESS_READ_WRITE) {
        command.SetErrorCode(ISOFS_ACCESS_DENIED);
        return;
    }
    const std::uint16_t count = command.GetCount();
    // No file operation without the data to write.
    if (count != 0 && command.GetData() == nullptr) {
        command.SetErrorCode(ISOFS_OUT_OF_MEMORY);
        return;
    }
    ::fseeko(record->file, 0, SEEK_CUR);
    const std::size_t written = count == 0 ? 0 : std::fwrite(command.GetData(), 1, count, record->file);
    // Flushing within the command makes a full card show up in this answer instead of in a later
    // write or at close.
    const bool flushed = std::fflush(record->file) == 0;
    // A failed flush counts as nothing written even if fwrite took every byte, and a request for
    // zero bytes ends here too. If 300 of 512 bytes are taken, the command reports 300 with its
    // own error; a complete write leaves its count alone.
    if (written == 0 || !flushed) {
        command.SetErrorCode(ISOFS_WRITE_FAILURE);
        command.SetCount(0);
    } else if (written < count) {
        command.SetErrorCode(ISOFS_INVALID_REQUEST_LENGTH);
        command.SetCount(static_cast<std::uint16_t>(written));
    }
}

void ISOFSFileIO::CloseFile(ISOFSCmdCloseFile& command)
{
    // CloseHandle ignores unknown numbers silently, so the check that gives the client an error
    // has to be made here.
    if (FindHandle(command.GetHandle()) == nullptr) {
        command.SetErrorCode(ISOFS_INVALID_HANDLE);
        return;
    }
    CloseHandle(command.GetHandle());
    ReportVolumeStatus();
}
