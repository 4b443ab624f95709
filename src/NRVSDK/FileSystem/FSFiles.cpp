#include "FileSystem/FSFiles.hpp"

#include "FileSystem/DirectorySearcher.hpp"
#include "FileSystem/FSPaths.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/HostFile.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cfenv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kClusterSize = 32768;
constexpr std::uint8_t kFolderSizeDepth = 50;
const char* const kContentVersionFolder = "V_VERSION";

fs::path Host(const char* path)
{
    return fs::path(FSHostPath(path));
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool HasWildcard(const char* text)
{
    return std::strpbrk(text, "*?") != nullptr;
}

// The last part of a path and the folder before it.
void SplitLast(const char* path, std::string& folder, std::string& last)
{
    const std::string p = path;
    const std::size_t cut = p.find_last_of("\\/");
    // Built whole and moved in: assigning a literal here trips a false
    // -Wrestrict of GCC 12's optimiser.
    folder = cut == std::string::npos ? std::string(1, '.') : p.substr(0, cut);
    last = cut == std::string::npos ? p : p.substr(cut + 1);
}

bool MatchFrom(const char* name, const char* pattern)
{
    // Iterative glob with one back-tracking point for the last "*".
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' ||
                   std::tolower(static_cast<unsigned char>(*pattern)) == std::tolower(static_cast<unsigned char>(*name))) {
            ++pattern;
            ++name;
        } else if (starPattern != nullptr) {
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

bool IsLink(const fs::path& p)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p, ec));
}

}  // namespace

bool FSMatchPattern(const char* name, const char* pattern)
{
    if (name == nullptr || pattern == nullptr)
        return false;
    if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0)
        return true;
    return MatchFrom(name, pattern);
}

std::uint64_t FSAllocatedSize(std::uint64_t size)
{
    return (size + kClusterSize - 1) / kClusterSize * kClusterSize;
}

bool FSDeleteFile(const char* path)
{
    if (path == nullptr)
        return false;
    fs::path p = Host(path);
    std::error_code ec;
    fs::file_status status = fs::symlink_status(p, ec);
    if (ec || fs::is_directory(status) || !fs::exists(status))
        return false;
    return fs::remove(p, ec) && !ec;
}

bool FSMoveFile(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr)
        return false;
    std::error_code ec;
    fs::rename(Host(from), Host(to), ec);
    if (!ec)
        return true;
    // The card may be another file system: copy, then delete.
    if (ec != std::errc::cross_device_link)
        return false;
    return FSCopyFile(from, to) && FSDeleteFile(from);
}

bool FSMoveFileNoReplace(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr)
        return false;
    return HostRenameNoReplace(FSHostPath(from).c_str(), FSHostPath(to).c_str());
}

std::string FSSetAsideDamagedFile(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return "";
    const DateTime now = DateTime::Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, ".bad-%04u%02u%02u-%02u%02u%02u", unsigned(now.GetLocalYear()),
                  unsigned(now.GetLocalMonth()), unsigned(now.GetLocalDay()), unsigned(now.GetLocalHour()),
                  unsigned(now.GetLocalMinute()), unsigned(now.GetLocalSecond()));
    const std::string base = std::string(path) + stamp;
    // Two files of one folder may go bad within the same second.
    for (int attempt = 1; attempt <= 99; ++attempt) {
        const std::string target = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (FSMoveFileNoReplace(path, target.c_str()))
            return target;
        if (!FSPathExists(target.c_str()))
            return "";
    }
    return "";
}

bool FSCopyFile(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr)
        return false;
    fs::path source = Host(from);
    fs::path target = Host(to);
    std::error_code ec;
    // A host link could point anywhere; its target is not copied onto a medium,
    // and a link standing where the copy goes is replaced, not written through.
    if (IsLink(source) || !fs::is_regular_file(fs::symlink_status(source, ec)))
        return false;
    if (IsLink(target))
        fs::remove(target, ec);
    return fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec) && !ec;
}

bool FSPathExists(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    std::string folder, last;
    SplitLast(path, folder, last);
    if (HasWildcard(last.c_str())) {
        NonRecursiveDirectorySearcher searcher;
        return searcher.FindFirst(folder.c_str(), last.c_str()) == SC_SUCCESS;
    }
    std::error_code ec;
    return fs::exists(fs::symlink_status(Host(path), ec));
}

bool FSSetReadOnly(const char* path, bool readOnly)
{
    if (path == nullptr)
        return false;
    fs::path p = Host(path);
    std::error_code ec;
    fs::file_status status = fs::symlink_status(p, ec);
    if (ec || !fs::exists(status) || fs::is_symlink(status))
        return false;
    if (readOnly)
        fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, ec);
    else
        fs::permissions(p, fs::perms::owner_write, fs::perm_options::add, ec);
    return !ec;
}

bool FSIsReadOnly(const char* path)
{
    std::error_code ec;
    fs::file_status status = fs::symlink_status(Host(path), ec);
    return !ec && fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

std::int64_t FSGetFileSize(const char* path)
{
    if (path == nullptr)
        return -1;
    std::string folder, last;
    SplitLast(path, folder, last);
    NonRecursiveDirectorySearcher searcher;
    if (HasWildcard(last.c_str())) {
        if (searcher.FindFirst(folder.c_str(), last.c_str()) != SC_SUCCESS)
            return -1;
        return static_cast<std::int64_t>(searcher.GetSize());
    }
    std::error_code ec;
    fs::file_status status = fs::status(Host(path), ec);
    if (ec || !fs::exists(status))
        return -1;
    if (fs::is_directory(status))
        return 0;
    std::uintmax_t size = fs::file_size(Host(path), ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

std::uint64_t FSGetFolderSize(const char* path)
{
    std::uint64_t total = 0;
    DirectorySearcher walker(true, kFolderSizeDepth);
    for (StatusCode rc = walker.FindFirst(path); rc == SC_SUCCESS; rc = walker.FindNext())
        if (!walker.IsDirectory())
            total += walker.GetAllocatedSize();
    return total;
}

void FSGetParentPath(char* destination, const char* path, std::size_t size)
{
    if (destination == nullptr || path == nullptr || size == 0)
        return;
    std::size_t length = std::strlen(path);
    for (std::size_t i = length >= 2 ? length - 1 : 0; i-- > 0;) {
        if (IsSeparator(path[i])) {
            std::size_t n = i < size - 1 ? i : size - 1;
            std::memcpy(destination, path, n);
            destination[n] = '\0';
            return;
        }
    }
}

bool FSCreateDirectory(const char* path, bool parent)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    char target[kFSMaxPath * 4] = "";
    if (parent) {
        FSGetParentPath(target, path, sizeof target);
        if (target[0] == '\0')
            return false;
    } else {
        std::strncpy(target, path, sizeof target - 1);
    }
    std::error_code ec;
    return fs::create_directory(Host(target), ec) && !ec;
}

bool FSCreateDirectoryTree(const char* path, bool parent)
{
    if (path == nullptr)
        return false;
    std::size_t length = std::strlen(path);
    if (length >= kFSMaxPath) {
        DebugPrintf("Invalid string length\n");
        return false;
    }
    // The first two separators belong to the root and the volume ("\NAND Flash\"
    // or "\Hard Disk\"); a volume that is not there (a card not inserted) is
    // never created, so the creation below it fails.
    std::string p = path;
    int separators = 0;
    std::error_code ec;
    for (std::size_t i = 0; i < length; ++i) {
        if (!IsSeparator(p[i]))
            continue;
        if (++separators >= 3)
            fs::create_directory(Host(p.substr(0, i + 1).c_str()), ec);
    }
    char parentPath[kFSMaxPath] = "";
    FSGetParentPath(parentPath, path, sizeof parentPath);
    if (parent || FSPathExists(path))
        return parentPath[0] != '\0' && fs::is_directory(Host(parentPath), ec);
    fs::create_directory(Host(path), ec);
    return fs::is_directory(Host(path), ec);
}

bool FSCreateDirectoryPath(const char* path, bool recursive, bool parent)
{
    return recursive ? FSCreateDirectoryTree(path, parent) : FSCreateDirectory(path, parent);
}

bool FSRemoveDirectory(const char* path, bool single)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    if (!single)
        return FSDeleteDirectoryTree(path);
    fs::path p = Host(path);
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(p, ec))) {
        DebugPrintf("Remove Directory Failed (%d): %s\n", ENOTDIR, path);
        return false;
    }
    if (!fs::remove(p, ec) || ec) {
        DebugPrintf("Remove Directory Failed (%d): %s\n", ec ? ec.value() : ENOENT, path);
        return false;
    }
    return true;
}

bool FSDeleteDirectoryTree(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    NonRecursiveDirectorySearcher level;
    for (StatusCode rc = level.FindFirst(path); rc == SC_SUCCESS; rc = level.FindNext()) {
        std::string entry = level.GetFullPath();
        if (level.IsDirectory() && !level.IsLink()) {
            FSDeleteDirectoryTree(entry.c_str());
        } else {
            // A link is removed itself; what it points to is left alone.
            if (!level.IsLink())
                FSSetReadOnly(entry.c_str(), false);
            std::error_code ec;
            fs::remove(Host(entry.c_str()), ec);
        }
    }
    return FSRemoveDirectory(path, true);
}

std::FILE* FSOpenFile(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr)
        return nullptr;
    return std::fopen(FSHostPath(path).c_str(), mode);
}

FSSafeWriteResult FSWriteFileSafely(const char* path, const char* temporaryPath, const void* bytes,
                                    std::size_t size, const FSSafeWriteHook& hook)
{
    auto stopHere = [&hook](FSSafeWriteStep step) { return hook && hook(step); };
    if (path == nullptr || temporaryPath == nullptr || (bytes == nullptr && size > 0))
        return FSSafeWriteResult::Failed;
    std::FILE* file = FSOpenFile(temporaryPath, "wb");
    if (file == nullptr)
        return FSSafeWriteResult::TempNotOpened;
    struct Closer {
        std::FILE*& f;
        ~Closer()
        {
            if (f != nullptr)
                std::fclose(f);
        }
    } closer{file};
    // Unbuffered, so that what a step has written is in the file when a test
    // pretends the power went at the next step.
    std::setvbuf(file, nullptr, _IONBF, 0);
    if (stopHere(FSSafeWriteStep::TempCreated))
        return FSSafeWriteResult::Failed;
    const auto* data = static_cast<const char*>(bytes);
    const std::size_t half = size / 2;
    if (std::fwrite(data, 1, half, file) != half)
        return FSSafeWriteResult::Failed;
    if (stopHere(FSSafeWriteStep::TempHalfWritten))
        return FSSafeWriteResult::Failed;
    if (std::fwrite(data + half, 1, size - half, file) != size - half)
        return FSSafeWriteResult::Failed;
    if (stopHere(FSSafeWriteStep::TempWritten))
        return FSSafeWriteResult::Failed;
    if (!HostSyncStream(file))
        return FSSafeWriteResult::Failed;
    if (stopHere(FSSafeWriteStep::TempSynced))
        return FSSafeWriteResult::Failed;
    const int closed = std::fclose(file);
    file = nullptr;
    if (closed != 0)
        return FSSafeWriteResult::Failed;
    // The rename replaces the file in one step: there is no moment without
    // either the old or the new file.
    if (!FSMoveFile(temporaryPath, path))
        return FSSafeWriteResult::Failed;
    if (stopHere(FSSafeWriteStep::Replaced))
        return FSSafeWriteResult::Failed;
    const fs::path folder = Host(path).parent_path();
    HostSyncPath(folder.empty() ? "." : folder.c_str());
    return FSSafeWriteResult::Written;
}

namespace {

const char* const kSetPendingSuffix = ".new";
const char* const kSetTemporarySuffix = ".tmp";

void SyncFolderOf(const std::string& path)
{
    const fs::path folder = Host(path.c_str()).parent_path();
    HostSyncPath(folder.empty() ? "." : folder.c_str());
}

}  // namespace

bool FSRecoverFilesTogether(std::span<const std::string> paths)
{
    if (paths.empty())
        return true;
    const std::string first = paths[0] + kSetPendingSuffix;
    if (FSPathExists(first.c_str())) {
        // Not committed: the old files stand. The first ".new" goes last, so
        // that a stop in between never leaves another ".new" alone, which
        // would read as committed.
        for (std::size_t i = paths.size(); i-- > 1;) {
            const std::string pending = paths[i] + kSetPendingSuffix;
            if (FSPathExists(pending.c_str()) && !FSDeleteFile(pending.c_str())) {
                DebugPrintf("FileSystem: cannot drop %s\n", pending.c_str());
                return true;
            }
        }
        SyncFolderOf(paths[0]);
        if (!FSDeleteFile(first.c_str()))
            DebugPrintf("FileSystem: cannot drop %s\n", first.c_str());
        SyncFolderOf(paths[0]);
        return true;
    }
    bool whole = true;
    bool moved = false;
    for (std::size_t i = 1; i < paths.size(); ++i) {
        const std::string pending = paths[i] + kSetPendingSuffix;
        if (!FSPathExists(pending.c_str()))
            continue;
        if (FSMoveFile(pending.c_str(), paths[i].c_str())) {
            moved = true;
        } else {
            DebugPrintf("FileSystem: cannot complete %s\n", paths[i].c_str());
            whole = false;
        }
    }
    if (moved)
        SyncFolderOf(paths[0]);
    return whole;
}

FSSafeWriteResult FSWriteFilesTogether(std::span<const FSFileSetMember> files, const FSSafeWriteHook& hook)
{
    if (files.empty())
        return FSSafeWriteResult::Written;
    std::vector<std::string> paths;
    for (const FSFileSetMember& file : files)
        paths.push_back(file.path);
    // A ".new" left by an interrupted replacement would otherwise be taken
    // for part of this one.
    if (!FSRecoverFilesTogether(paths))
        return FSSafeWriteResult::Failed;

    // A stop asked by the hook is a power loss: nothing after it may happen,
    // not even the clean-up of a failure.
    bool stopped = false;
    FSSafeWriteHook watched;
    if (hook)
        watched = [&hook, &stopped](FSSafeWriteStep step) { return stopped = hook(step); };
    for (const FSFileSetMember& file : files) {
        const std::string pending = file.path + kSetPendingSuffix;
        const std::string temporary = file.path + kSetTemporarySuffix;
        const FSSafeWriteResult result =
            FSWriteFileSafely(pending.c_str(), temporary.c_str(), file.bytes, file.size, watched);
        if (result == FSSafeWriteResult::Written)
            continue;
        if (!stopped)
            FSRecoverFilesTogether(paths);
        return result;
    }

    const std::string first = paths[0] + kSetPendingSuffix;
    if (!FSMoveFile(first.c_str(), paths[0].c_str())) {
        FSRecoverFilesTogether(paths);
        return FSSafeWriteResult::Failed;
    }
    if (watched && watched(FSSafeWriteStep::SetCommitted))
        return FSSafeWriteResult::Failed;
    // The commit must be on the storage before any other file is replaced.
    SyncFolderOf(paths[0]);
    for (std::size_t i = 1; i < paths.size(); ++i) {
        const std::string pending = paths[i] + kSetPendingSuffix;
        if (!FSMoveFile(pending.c_str(), paths[i].c_str()))
            // Committed all the same: a second try, or the next load, finishes it.
            return FSRecoverFilesTogether(paths) ? FSSafeWriteResult::Written : FSSafeWriteResult::Failed;
        if (watched && watched(FSSafeWriteStep::SetMemberReplaced))
            return FSSafeWriteResult::Failed;
    }
    if (paths.size() > 1)
        SyncFolderOf(paths[0]);
    return FSSafeWriteResult::Written;
}

namespace {

enum class ContentCopy { KeepExisting, ReplaceChanged };

// In blocks: read a character at a time through a stream iterator, the
// content's install took most of an unoptimised start.
std::string StreamBytes(std::istream& in)
{
    std::string bytes;
    char block[16384];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    return bytes;
}

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return StreamBytes(in);
}

// A new copy goes in under a temporary name, then takes its own in one step,
// so that a stop of the program never leaves a cut copy under the real name.
// Made durable, its bytes are on the storage before its name is: a power cut
// leaves the whole copy or none (its name's own flush is not waited for: a
// lost name is a missing copy, which the next start makes again). Not made
// durable, the copy may be empty or cut after a power cut, which every start
// finds by comparing it with the shipped file, and mends.
bool WriteNewCopy(const fs::path& target, const std::string& bytes, bool durable)
{
    const std::string path = target.string();
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = ok && (durable ? HostSyncStream(file) : std::fflush(file) == 0);
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::error_code ec;
        fs::remove(temporary, ec);
        return false;
    }
    return FSMoveFile(temporary.c_str(), path.c_str());
}

// A copy that cannot be read (an install cut short left it without read
// permission) is as good as a different one.
bool HoldsBytes(const fs::path& path, const std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    return in.is_open() && StreamBytes(in) == bytes;
}

// A file whose installed copy differs is replaced safely; anything that is
// not a plain file under that name is left alone.
bool ReplaceIfChanged(const fs::path& source, const fs::path& target)
{
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(target, ec)))
        return true;
    const std::string bytes = FileBytes(source);
    if (HoldsBytes(target, bytes))
        return true;
    return WriteNewCopy(target, bytes, false);
}

// The settings files are the program's to rewrite: the installed copy is
// theirs, and their loaders check what they find.
bool ProgramRewrites(const fs::path& relative)
{
    std::string extension = relative.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".sdm";
}

// A settings copy is made durable on its own. One after another, a fresh
// data root would wait for every flush in turn; flushes asked for side by
// side share the file system's journal commits.
void ForEachSideBySide(std::size_t count, const std::function<void(std::size_t)>& work)
{
    constexpr std::size_t kWorkers = 8;
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        std::fesetround(FE_TOWARDZERO);
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> helpers;
    for (std::size_t w = 1; w < std::min(kWorkers, count); ++w) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break;  // the threads there are do the rest
        }
    }
    run();
    for (std::thread& helper : helpers)
        helper.join();
}

void EnsureVersionFolderName()
{
    char version[32];
    if (FSGetVersionFolderName(version, sizeof version) == 0)
        FSBuildVersionFolderName();
}

// leftTo: a folder installed beside this one whose files take the place of
// this one's under the same names.
bool CopyContent(const char* contentFolder, ContentCopy mode, const char* leftTo = nullptr)
{
    if (contentFolder == nullptr)
        return false;
    std::error_code ec;
    const fs::path root = FSGetDataRoot();
    fs::create_directories(root / "NAND Flash" / "apps", ec);
    fs::create_directories(root / "NAND Flash" / "sys", ec);

    EnsureVersionFolderName();
    char version[32];
    FSGetVersionFolderName(version, sizeof version);
    const fs::path source = contentFolder;
    std::atomic<bool> ok{true};
    // The walk decides what each file needs; the copies are written after it.
    struct Copy {
        fs::path from;
        fs::path to;
        fs::path relative;
        bool replace;
    };
    std::vector<Copy> copies;
    fs::recursive_directory_iterator it(source, ec);
    if (ec) {
        DebugPrintf("FileSystem: ERROR - FSInstallContent: cannot read %s\n", contentFolder);
        return false;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        if (!fs::is_regular_file(it->symlink_status(ec)))
            continue;
        // The walk builds every path on the source, so the relative part is
        // taken from the names alone, without resolving each folder again.
        fs::path relative = it->path().lexically_relative(source);
        if (relative.empty() || *relative.begin() == "..")
            continue;
        if (leftTo != nullptr && fs::is_regular_file(fs::symlink_status(fs::path(leftTo) / relative, ec)))
            continue;
        // "NAND Flash/sys/V_VERSION/..." becomes "NAND Flash/sys/V_x.y.z/...".
        fs::path mapped;
        int index = 0;
        bool underFlash = false;
        for (const fs::path& part : relative) {
            bool mediumFolder = (index == 2 && underFlash) || (index == 1 && mapped == "Hard Disk");
            if (index == 0)
                underFlash = part == "NAND Flash";
            if (mediumFolder && part == kContentVersionFolder)
                mapped /= version;
            else
                mapped /= part;
            ++index;
        }
        fs::path target = root / mapped;
        if (fs::exists(fs::symlink_status(target, ec))) {
            const bool replaceable = mode == ContentCopy::ReplaceChanged || !ProgramRewrites(relative);
            if (replaceable)
                copies.push_back({it->path(), target, relative, true});
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        copies.push_back({it->path(), target, relative, false});
    }
    ForEachSideBySide(copies.size(), [&](std::size_t i) {
        const Copy& copy = copies[i];
        if (copy.replace) {
            if (!ReplaceIfChanged(copy.from, copy.to)) {
                DebugPrintf("FileSystem: ERROR - FSInstallContent: cannot replace %s\n", copy.relative.string().c_str());
                ok = false;
            }
            return;
        }
        std::ifstream in(copy.from, std::ios::binary);
        const std::string bytes = StreamBytes(in);
        // Only a settings file is kept as it is by later starts: it alone
        // must be on the storage before its name is.
        const bool keptAsItIs = mode == ContentCopy::KeepExisting && ProgramRewrites(copy.relative);
        if (!in.is_open() || in.bad() || !WriteNewCopy(copy.to, bytes, keptAsItIs)) {
            DebugPrintf("FileSystem: ERROR - FSInstallContent: cannot copy %s\n", copy.relative.string().c_str());
            ok = false;
        }
    });
    return ok.load();
}

} // namespace

bool FSInstallContent(const char* contentFolder) { return CopyContent(contentFolder, ContentCopy::KeepExisting); }

bool FSInstallGeneratedContent(const char* contentFolder)
{
    return CopyContent(contentFolder, ContentCopy::ReplaceChanged);
}

bool FSInstallContentAndGenerated(const char* contentFolder, const char* generatedFolder)
{
    if (contentFolder == nullptr)
        return generatedFolder == nullptr || FSInstallGeneratedContent(generatedFolder);
    if (generatedFolder == nullptr)
        return FSInstallContent(contentFolder);
    // Read by both copies, written before either starts.
    EnsureVersionFolderName();
    bool generatedOk = false;
    std::thread generated([&] {
        std::fesetround(FE_TOWARDZERO);
        generatedOk = FSInstallGeneratedContent(generatedFolder);
    });
    const bool contentOk = CopyContent(contentFolder, ContentCopy::KeepExisting, generatedFolder);
    generated.join();
    return contentOk && generatedOk;
}
