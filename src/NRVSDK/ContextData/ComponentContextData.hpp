#pragma once

#include "ContextData/ContextData.hpp"
#include "ContextData/ContextKey.hpp"
#include "FileSystem/FSFiles.hpp"
#include "OSWrapper/StatusCodes.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Context types, one file each in \NAND Flash\apps\NRV\ContextData.
enum ContextDataType : std::int32_t {
    CONTEXT_DATA_POWER_DOWN = 0, // PWR_DOWN.BIN
    CONTEXT_DATA_GDR = 1,        // CD_GDR.BIN
    CONTEXT_DATA_FDSR = 2,       // CD_FDSR.BIN
    CONTEXT_DATA_BNDRY = 3,      // CD_BNDRY.BIN
    CONTEXT_DATA_GDTP = 4,       // CD_GDTP.BIN
    CONTEXT_DATA_MAPS = 5,       // CD_MAPS.BIN
    CONTEXT_DATA_TOTALS = 6,     // TOTALS.BIN
    CONTEXT_DATA_ISODOC = 7,     // CD_ISODOC.BIN
    CONTEXT_DATA_UNITTEST = 8,   // CD_UNITTEST.BIN
    NUMBER_OF_CONTEXT_DATA_TYPES = 9,
};

constexpr std::uint32_t CONTEXT_FILE_HEADER_SIZE = 32;
constexpr std::uint32_t CONTEXT_FOLDER_LENGTH = 259;
constexpr std::uint32_t CONTEXT_NAME_LENGTH = 29;

// The file header; every word little-endian in the file.
struct ContextFileHeader {
    std::uint32_t HeaderSize;  // always 32
    std::uint32_t MaxKeySize;  // largest serialised key ever saved
    std::uint32_t MaxDataSize; // largest serialised data ever saved
    std::uint32_t Crc;         // 0: not computed
    std::uint32_t Reserved[4];
};
static_assert(sizeof(ContextFileHeader) == CONTEXT_FILE_HEADER_SIZE);
static_assert(offsetof(ContextFileHeader, MaxKeySize) == 4);
static_assert(offsetof(ContextFileHeader, MaxDataSize) == 8);
static_assert(offsetof(ContextFileHeader, Crc) == 12);
static_assert(offsetof(ContextFileHeader, Reserved) == 16);

// Creates the nine per-type locks once (cold boot); Shutdown removes them.
void ContextDataInitialize();
void ContextDataShutdown();
bool ContextDataIsInitialized();
// File name of a type ("PWR_DOWN.BIN" ...), null for any other value.
const char* ContextDataFileName(std::int32_t contextType);
// Deletes the file of one type, or of all nine; a file that exists and cannot
// be deleted is reported on the console. True when none was left behind.
bool ContextDataDeleteFile(std::int32_t contextType);
bool ContextDataDeleteAllFiles();

// CRC of a whole context file image with the header's CRC field taken as 0:
// reflected CRC-32 (0xEDB88320), start 0, no final inversion.
std::uint32_t ContextDataComputeCrc(const std::uint8_t* image, std::size_t size);

// Steps of a save at which a test may pretend the program died (those of the
// file system's crash-safe write). The hook answers true to stop the save
// right there: nothing after it happens, as after a power loss.
using ContextSaveStep = FSSafeWriteStep;
using ContextSaveFaultHook = std::function<bool(ContextSaveStep)>;
void ContextDataSetSaveFaultHook(ContextSaveFaultHook hook);

// The store of one context type: finds the record whose key matches a query
// key, loads its data, saves data under a key. The three objects are the
// caller's: the query key says which record is wanted; the file key is a
// scratch key of the same class into which stored keys are read, and the key
// Save writes (callers make it equal to the query key before saving); the file
// data receives what Load finds and is what Save writes.
//
// Every change is written as a whole new file image into the .TMP, flushed to
// the storage and renamed over the file, so a power loss at any moment leaves
// either the old or the new file. A damaged file is kept as .BAD and replaced
// by an empty one.
class ComponentContextData {
public:
    ComponentContextData(std::int32_t contextType, ContextKey* queryKey, ContextKey* fileKey,
                         ContextData* fileData);
    virtual ~ComponentContextData();
    ComponentContextData(const ComponentContextData&) = delete;
    ComponentContextData& operator=(const ComponentContextData&) = delete;

    // 0 when the query key's record was found and read into the file data;
    // SC_FILE_FIND_ERROR (11) for no file, a damaged file, no such key, or a
    // version this program cannot read (logged).
    StatusCode Load(bool takeLock = true);
    // 0; SC_FILE_WRITE_ERROR (16) when reading or writing failed; SC_FAIL (81)
    // when the file or its .TMP could not be opened; SC_PARAMETER_ERROR (37)
    // when the names could not be built.
    StatusCode Save(bool takeLock = true);

    const char* GetFolderPath() const { return m_folder; }
    const char* GetFileName() const { return m_fileName; }
    const char* GetTempName() const { return m_tempName; }
    const char* GetDamagedName() const { return m_damagedName; }

protected:
    // Reads the whole file into m_image; false when it does not exist (or, with
    // create, could not be created).
    virtual bool OpenFile(bool create, bool temporary);
    // Keeps a damaged file as .BAD (unless it was empty) and starts a blank one.
    virtual bool ResetFile();
    // Moves the new image into place through the .TMP.
    virtual StatusCode ReplaceFile(const char* temporaryName, const char* fileName);

private:
    enum class Rule { Exact, Supported, Any };
    enum class PartResult { Read, Skipped, Rejected, Failed };
    struct FileKeyCopy {
        std::vector<std::uint8_t> bytes;
        std::uint32_t stored = 0;
        std::uint32_t current = 0;
        bool valid = false;
    };
    struct Found {
        std::size_t offset = 0; // of the record's key length word
        std::uint32_t keyLength = 0;
        std::uint32_t dataLength = 0;
    };

    bool NamesBuilt() const { return m_fileName[0] != '\0'; }
    bool CheckHeader();
    PartResult ReadPart(std::size_t& offset, ContextBase& object, Rule rule, std::uint32_t& length);
    bool SkipPart(std::size_t& offset, std::uint32_t& length) const;
    bool Search(Rule rule, bool wantData, bool alternative, Found& found);
    void KeepFileKey(FileKeyCopy& copy);
    void RestoreFileKey(FileKeyCopy& copy);
    // Copies the records a load can walk into a new image (without the key's
    // own records when asked) and adds the serialised record.
    void Rebuild(bool dropSameKey, const std::vector<std::uint8_t>& record);
    bool SerializePart(const ContextBase& object, std::vector<std::uint8_t>& out) const;
    void WriteHeaderWord(std::size_t offset, std::uint32_t value);
    std::uint32_t HeaderWord(std::size_t offset) const;
    std::string PathOf(const char* name) const;
    StatusCode LoadLocked();
    StatusCode SaveLocked();

    std::int32_t m_contextType;
    ContextKey* m_queryKey;
    ContextKey* m_fileKey;
    ContextData* m_fileData;
    char m_folder[CONTEXT_FOLDER_LENGTH + 1] = "";
    char m_fileName[CONTEXT_NAME_LENGTH + 1] = "";
    char m_tempName[CONTEXT_NAME_LENGTH + 1] = "";
    char m_damagedName[CONTEXT_NAME_LENGTH + 1] = "";
    // The file as read; the store works on this image and writes it whole.
    std::vector<std::uint8_t> m_image;
    bool m_blankFile = false;
    bool m_fileOpen = false;
};
