#include "FileSystem/FSPaths.hpp"

#include "OSWrapper/DebugPrint.hpp"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

const char* const kMediaRoots[] = {"\\NAND Flash\\apps", "\\NAND Flash\\sys", "\\Hard Disk"};
constexpr std::int32_t kMediaCount = 3;

// Written only at start-up (and by the one-time vehicle folder), read without a
// lock by every task.
std::string g_dataRoot = "var";
std::uint32_t g_major = 0;
std::uint32_t g_minor = 0;
std::uint32_t g_build = 0;
char g_versionFolder[32] = "";
char g_vehiclePath[64] = "";
bool g_initialized = false;
bool g_vehicleSet = false;

const char* MediumRoot(std::int32_t medium)
{
    return medium >= 0 && medium < kMediaCount ? kMediaRoots[medium] : nullptr;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// A part that is a name on the device and on the host alike. Names made only
// of dots are refused as well: the device's file system treats "..." as "..".
bool IsPlainName(std::string_view part)
{
    if (part.empty())
        return false;
    if (part.find_first_not_of('.') == std::string_view::npos)
        return false;
    for (char c : part)
        if (IsSeparator(c) || c == ':' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

bool IsRelativeOfPlainNames(std::string_view path)
{
    if (path.empty() || IsSeparator(path.front()))
        return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (!IsPlainName(path.substr(start, end - start)))
            return false;
        if (end == path.size())
            return true;
        start = end + 1;
    }
}

bool HasParentStep(const std::string& path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

// What FSGetPath accepts from the program itself: sub-folders are fine, a way
// out ("..", a drive, an absolute path) is not.
bool IsAcceptableComponent(const char* component)
{
    if (component == nullptr || component[0] == '\0')
        return true;
    std::string_view c = component;
    return !IsSeparator(c.front()) && c.find(':') == std::string_view::npos &&
           !HasParentStep(std::string(c));
}

std::filesystem::path Resolved(const std::string& hostPath)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(hostPath, ec), ec);
    if (ec)
        return {};
    return p;
}

bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end())
            break;  // a trailing separator of the outer path
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

}  // namespace

void FSSetDataRoot(const std::string& hostFolder)
{
    g_dataRoot = hostFolder;
    while (g_dataRoot.size() > 1 && g_dataRoot.back() == '/')
        g_dataRoot.pop_back();
    g_versionFolder[0] = '\0';
    g_vehiclePath[0] = '\0';
    g_initialized = false;
    g_vehicleSet = false;
    // The two flash media are always there on the device; the card (medium 2)
    // is there only while one is inserted, so its folder is left alone.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(g_dataRoot) / "NAND Flash" / "apps", ec);
    std::filesystem::create_directories(std::filesystem::path(g_dataRoot) / "NAND Flash" / "sys", ec);
}

const std::string& FSGetDataRoot()
{
    return g_dataRoot;
}

std::string FSHostPath(const std::string& path)
{
    std::string host;
    if (!path.empty() && path.front() == '\\') {
        // No device path climbs above its medium; whatever built one, it maps
        // to nothing rather than to a place outside the data root.
        if (HasParentStep(path)) {
            DebugPrintf("FileSystem: ERROR - device path \"%s\" refused: it holds \"..\"\n", path.c_str());
            return {};
        }
        host = g_dataRoot;
    }
    host.reserve(host.size() + path.size());
    for (char c : path)
        host.push_back(c == '\\' ? '/' : c);
    return host;
}

std::string FSHostPath(const char* path)
{
    return FSHostPath(std::string(path != nullptr ? path : ""));
}

void FSSetVersionNumbers(std::uint32_t major, std::uint32_t minor, std::uint32_t build)
{
    g_major = major;
    g_minor = minor;
    g_build = build;
}

void FSBuildVersionFolderName()
{
    if (g_major == 0 && g_minor == 1)
        std::snprintf(g_versionFolder, sizeof g_versionFolder, "V_%u.%u", g_major, g_minor);
    else
        std::snprintf(g_versionFolder, sizeof g_versionFolder, "V_%u.%u.%u", g_major, g_minor, g_build);
}

std::size_t FSGetVersionFolderName(char* destination, std::size_t size)
{
    if (destination == nullptr || size == 0)
        return 0;
    std::size_t n = std::strlen(g_versionFolder);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(destination, g_versionFolder, n);
    destination[n] = '\0';
    return n;
}

void FSToBackslashes(char* path)
{
    if (path == nullptr)
        return;
    for (; *path != '\0'; ++path)
        if (*path == '/')
            *path = '\\';
}

std::int16_t FSGetMediaRootPath(std::int32_t medium, char* destination, std::size_t size, bool version)
{
    const char* root = MediumRoot(medium);
    if (destination == nullptr || size == 0 || root == nullptr)
        return -1;
    std::string path = root;
    if (version && g_versionFolder[0] != '\0')
        path += std::string("\\") + g_versionFolder;
    if (path.size() + 1 > size)
        return -1;
    std::memcpy(destination, path.c_str(), path.size() + 1);
    FSToBackslashes(destination);
    return static_cast<std::int16_t>(path.size());
}

int FSJoinPath(char* destination, std::size_t size, const char* first, const char* second, const char* file)
{
    if (destination == nullptr || size == 0)
        return 0;
    first = first != nullptr ? first : "";
    second = second != nullptr ? second : "";
    file = file != nullptr ? file : "";
    std::size_t length = strnlen(destination, size);
    if (length >= size) {
        destination[0] = '\0';
        return 0;
    }
    // Each component is charged whether or not it is appended, so the whole
    // path with its terminator always fits.
    long long budget = static_cast<long long>(size) - static_cast<long long>(length);
    auto append = [&](const char* component) {
        std::size_t n = std::strlen(component);
        destination[length++] = '\\';
        std::memcpy(destination + length, component, n);
        length += n;
        destination[length] = '\0';
    };
    budget -= static_cast<long long>(std::strlen(first)) + 1;
    if (budget > 0 && first[0] != '\0')
        append(first);
    budget -= static_cast<long long>(std::strlen(second)) + 1;
    if (budget > 0 && second[0] != '\0')
        append(second);
    budget -= static_cast<long long>(std::strlen(file)) + 1;
    if (budget <= 0) {
        destination[0] = '\0';
        return 0;
    }
    if (file[0] != '\0')
        append(file);
    return static_cast<int>(length);
}

int FSGetPath(std::int32_t medium, std::int32_t kind, const char* folder, const char* file, char* destination,
              std::size_t size)
{
    if (destination == nullptr || size == 0)
        return 0;
    destination[0] = '\0';
    const char* first = "";
    const char* second = "";
    bool version = false;
    const char* store = medium == FS_MEDIUM_SYS_FLASH ? "DATA" : "NRV";
    switch (kind) {
    case FS_PATH_VERSIONED:
        if (folder == nullptr)
            return 0;
        second = folder;
        version = true;
        break;
    case FS_PATH_PERSISTENT:
        if (folder == nullptr)
            return 0;
        first = store;
        second = folder;
        break;
    case FS_PATH_VEHICLE:
        first = store;
        second = g_vehiclePath;
        break;
    case FS_PATH_MEDIA_ROOT:
        if (folder == nullptr)
            return 0;
        second = folder;
        break;
    default:
        return 0;
    }
    // Names the program builds itself may hold sub-folders, but never a way out
    // of the medium; names from outside go through FSGetSafePath.
    if ((kind != FS_PATH_VEHICLE && !IsAcceptableComponent(folder)) || !IsAcceptableComponent(file)) {
        DebugPrintf("FileSystem: ERROR - FSGetPath refused folder \"%s\" file \"%s\"\n", folder ? folder : "",
                    file ? file : "");
        return 0;
    }
    if (FSGetMediaRootPath(medium, destination, size, version) <= 0) {
        destination[0] = '\0';
        return 0;
    }
    return FSJoinPath(destination, size, first, second, file);
}

std::string FSGetPath(std::int32_t medium, std::int32_t kind, const char* folder, const char* file)
{
    char path[kFSMaxPath];
    FSGetPath(medium, kind, folder, file, path, sizeof path);
    return path;
}

bool FSBeginInitialization()
{
    if (g_initialized)
        return false;
    FSBuildVersionFolderName();
    g_initialized = true;
    return true;
}

bool FSHasVehiclePath()
{
    return g_vehicleSet;
}

void FSSetVehiclePath(const char* system, const char* guid)
{
    std::snprintf(g_vehiclePath, sizeof g_vehiclePath, "%s\\%s", system, guid);
    g_vehicleSet = true;
}

void FSResetInitialization()
{
    g_initialized = false;
}

bool FSIsInitialized()
{
    return g_initialized;
}

bool FSIsPathPart(const char* part)
{
    return part != nullptr && IsPlainName(part);
}

bool FSCheckPathPart(const char* part, const char* what)
{
    if (FSIsPathPart(part))
        return true;
    DebugPrintf("FileSystem: ERROR - %s \"%s\" refused: not a plain name\n", what ? what : "name",
                part ? part : "(null)");
    return false;
}

bool FSIsRelativePath(const char* path)
{
    return path != nullptr && IsRelativeOfPlainNames(path);
}

bool FSCheckRelativePath(const char* path, const char* what)
{
    if (FSIsRelativePath(path))
        return true;
    DebugPrintf("FileSystem: ERROR - %s \"%s\" refused: not a relative path of plain names\n",
                what ? what : "path", path ? path : "(null)");
    return false;
}

std::int32_t FSMediumOfPath(const char* path)
{
    if (path == nullptr)
        return -1;
    for (std::int32_t m = 0; m < kMediaCount; ++m) {
        std::size_t n = std::strlen(kMediaRoots[m]);
        if (std::strncmp(path, kMediaRoots[m], n) == 0 && (path[n] == '\0' || path[n] == '\\'))
            return m;
    }
    return -1;
}

bool FSIsInsideMedium(std::int32_t medium, const char* path)
{
    const char* root = MediumRoot(medium);
    if (root == nullptr || path == nullptr)
        return false;
    std::string host = FSHostPath(path);
    if (host.empty())
        return false;
    std::filesystem::path resolvedRoot = Resolved(FSHostPath(root));
    std::filesystem::path resolved = Resolved(host);
    if (resolvedRoot.empty() || resolved.empty())
        return false;
    return IsWithin(resolved, resolvedRoot);
}

int FSGetSafePath(std::int32_t medium, std::int32_t kind, const char* folder, const char* file, char* destination,
                  std::size_t size, bool subFolders)
{
    if (destination == nullptr || size == 0)
        return 0;
    destination[0] = '\0';
    bool folderOk = kind == FS_PATH_VEHICLE || folder == nullptr || folder[0] == '\0' ||
                    (subFolders ? FSCheckRelativePath(folder, "folder") : FSCheckPathPart(folder, "folder"));
    bool fileOk = file == nullptr || file[0] == '\0' || FSCheckPathPart(file, "file name");
    if (!folderOk || !fileOk)
        return 0;
    int length = FSGetPath(medium, kind, folder, file, destination, size);
    if (length <= 0)
        return 0;
    if (!FSIsInsideMedium(medium, destination)) {
        DebugPrintf("FileSystem: ERROR - path \"%s\" refused: it leaves medium %d\n", destination,
                    static_cast<int>(medium));
        destination[0] = '\0';
        return 0;
    }
    return length;
}

bool FSCheckDevicePath(const char* path, const char* what)
{
    std::int32_t medium = FSMediumOfPath(path);
    bool ok = medium >= 0 && std::strlen(path) < kFSMaxPath;
    if (ok) {
        const char* rest = path + std::strlen(kMediaRoots[medium]);
        ok = rest[0] == '\0' || (rest[1] != '\0' && IsRelativeOfPlainNames(rest + 1));
    }
    ok = ok && FSIsInsideMedium(medium, path);
    if (!ok)
        DebugPrintf("FileSystem: ERROR - %s \"%s\" refused: not a path inside a medium\n", what ? what : "path",
                    path ? path : "(null)");
    return ok;
}
