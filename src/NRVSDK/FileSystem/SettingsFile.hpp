#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Settings files (".sdm"): text of "[section]" lines and "key = value" lines,
// with typed values and "//" comments, found by medium, path kind, folder and
// file name, changed key by key and written back at close (whole, through a
// temporary file, so that a power loss leaves the old or the new file).

enum : std::int32_t {
    SD_TYPE_STRING = 0,    // "text" with backslash escapes
    SD_TYPE_UNSIGNED = 1,  // decimal, stored as 1, 2 or 4 bytes little-endian
    SD_TYPE_FLOAT = 2,     // decimal, a 32-bit float
    SD_TYPE_BINARY = 3,    // 0x, an 8-digit byte count, two hex digits per byte
};

struct SettingsFile;

// Null when the path cannot be built or the file cannot be opened (a missing
// file is never created). A file with lines that are neither sections nor
// keys is opened all the same and reported once per run. writable 1 opens for writing; direct non-zero writes
// every change through to the file at once instead of at close.
SettingsFile* SDOpenSharedData(std::int32_t medium, std::int32_t kind, const char* folder, const char* file,
                               std::int32_t writable, std::int32_t direct);
// Creates (or empties) the file and every missing folder above it.
SettingsFile* SDCreateSharedData(std::int32_t medium, std::int32_t kind, const char* folder, const char* file,
                                 std::int32_t direct);
// Bytes delivered (see the value types), 0 on any failure; with a destination
// size of 0 the size needed.
std::uint32_t SDGetValue(SettingsFile* handle, const char* section, const char* key, std::int32_t type,
                         void* destination, std::uint32_t size);
// Length of the text written, 0 for a null handle or when the value could not
// be written.
std::uint32_t SDSetValue(SettingsFile* handle, const char* section, const char* key, std::int32_t type,
                         const void* source, std::uint32_t size);
// Names of a section's keys, or of all sections when section is null or empty,
// each ended by a zero byte and the list by one more; returns the length needed
// (0 when it exceeds a non-zero size).
std::uint32_t SDListNames(SettingsFile* handle, const char* section, char* destination, std::uint32_t size);
int SDDeleteEntry(SettingsFile* handle, const char* section, const char* key);
// The text as the handle holds it, with the changes made through it that
// are not written yet: a handle opened read-only keeps its changes here and
// never writes them ("" for a null handle).
std::string SDGetText(const SettingsFile* handle);
// The host path of an open file, for messages ("" for a null handle).
const char* SDGetPath(const SettingsFile* handle);
// Writes the changes back, closes the file and frees the handle; 1.
int SDCloseSharedData(SettingsFile* handle);

// A settings file that also lies in a place where an earlier program kept it
// (another medium or path kind): every key of the stray copy that the file
// lacks is written into the file (created when missing; its own keys win),
// and the stray copy is set aside under "<name>.bad-<date>" (FSSetAsideDamagedFile),
// so that it is taken in only once. The set-aside path, or "" when there was
// no stray copy or it could not be taken in (it then stays for the next try).
std::string SDMergeStrayCopy(std::int32_t medium, std::int32_t kind, std::int32_t strayMedium, std::int32_t strayKind,
                             const char* folder, const char* file);

// Closes its handle at the end of the scope.
class ScopedSettingsFile {
public:
    explicit ScopedSettingsFile(SettingsFile* handle) : m_handle(handle) {}
    ~ScopedSettingsFile() { SDCloseSharedData(m_handle); }
    ScopedSettingsFile(const ScopedSettingsFile&) = delete;
    ScopedSettingsFile& operator=(const ScopedSettingsFile&) = delete;

    SettingsFile* Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    SettingsFile* m_handle;
};
