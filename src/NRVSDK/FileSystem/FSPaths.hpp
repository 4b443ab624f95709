#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Every file of the system is named by medium, path kind, folder and file name.
// Paths are the device's: 8-bit, backslash-separated, at most 259 characters,
// beginning with the medium's root ("\NAND Flash\sys\DATA\PlatformVT\...").
//
// On this host the three media are folders under one data root:
//   <root>/NAND Flash/apps (0), <root>/NAND Flash/sys (1), <root>/Hard Disk (2).
// FSHostPath is the one place where a device path becomes a host path.

constexpr std::size_t kFSMaxPath = 260;  // 259 characters and the terminator

enum : std::int32_t {
    FS_MEDIUM_APPS_FLASH = 0,
    FS_MEDIUM_SYS_FLASH = 1,
    FS_MEDIUM_CARD = 2,
};

enum : std::int32_t {
    FS_PATH_VERSIONED = 0,   // root\V\folder\file
    FS_PATH_PERSISTENT = 1,  // root\DATA\folder\file (medium 1), root\NRV\folder\file (others)
    FS_PATH_VEHICLE = 2,     // root\DATA\system\GUID\file (medium 1), root\NRV\... (others)
    FS_PATH_MEDIA_ROOT = 3,  // root\folder\file
};

// --- Host mapping (set once at program start; tests use a temporary folder) ---

// Points the media at a new data root and forgets what was read from the old
// one (version folder, vehicle path, initialised flags). The two flash media
// folders are created when missing; the card's folder is not.
void FSSetDataRoot(const std::string& hostFolder);
const std::string& FSGetDataRoot();
// The host path of a device path (one beginning with "\"); any other path is
// taken as a host path. Backslashes become slashes. A device path holding a
// ".." part maps to the empty string (and is logged).
std::string FSHostPath(const char* path);
std::string FSHostPath(const std::string& path);

// The program's version, from its build identification, for the folder "V_x.y.z".
void FSSetVersionNumbers(std::uint32_t major, std::uint32_t minor, std::uint32_t build);

// --- Path building ---

std::int16_t FSGetMediaRootPath(std::int32_t medium, char* destination, std::size_t size, bool version);
int FSGetPath(std::int32_t medium, std::int32_t kind, const char* folder, const char* file, char* destination,
              std::size_t size);
std::string FSGetPath(std::int32_t medium, std::int32_t kind, const char* folder, const char* file);
int FSJoinPath(char* destination, std::size_t size, const char* first, const char* second, const char* file);
void FSToBackslashes(char* path);
std::size_t FSGetVersionFolderName(char* destination, std::size_t size);
void FSBuildVersionFolderName();

// --- Start-up (FSVehicleFolder.hpp reads and stores the vehicle folder) ---

// Builds the version folder's name once per data root: false when that was
// done already.
bool FSBeginInitialization();
void FSResetInitialization();
bool FSIsInitialized();
// The vehicle folder ("system\GUID") that FS_PATH_VEHICLE paths go into; set
// once per data root.
bool FSHasVehiclePath();
void FSSetVehiclePath(const char* system, const char* guid);

// --- Names from outside ---
//
// Folder and file names that come from settings, messages, files or peers are
// names, not paths. These checks refuse (and log, naming what) anything that
// could leave the place it is meant for.

// A plain name: not empty, not "." or "..", no "\" or "/", no ":", no control
// characters.
bool FSIsPathPart(const char* part);
bool FSCheckPathPart(const char* part, const char* what);
// A relative path of plain names ("Maps\Field 1"): no empty, "." or ".." part,
// not absolute, no drive colon.
bool FSIsRelativePath(const char* path);
bool FSCheckRelativePath(const char* path, const char* what);
// The medium whose root begins the device path, or -1.
std::int32_t FSMediumOfPath(const char* path);
// True when the path, with every symbolic link on it resolved, stays inside
// the medium's folder.
bool FSIsInsideMedium(std::int32_t medium, const char* path);
// FSGetPath for a folder (sub-folders allowed when subFolders is set) and a file
// name from outside: 0 and an empty result, with a logged error, when either is
// not a plain name or the path leaves its medium.
int FSGetSafePath(std::int32_t medium, std::int32_t kind, const char* folder, const char* file, char* destination,
                  std::size_t size, bool subFolders = false);
// A whole device path from outside: it must begin with a medium's root, hold
// only plain names below it and resolve inside that medium.
bool FSCheckDevicePath(const char* path, const char* what);
