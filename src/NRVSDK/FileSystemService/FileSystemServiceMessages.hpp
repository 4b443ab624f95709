#pragma once

#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"

#include <cstddef>
#include <cstdint>

// The file-system service's queue, messages, commands and status codes.
//
// Commands carry pointers to texts (pattern, folders, a new name) that stay
// valid until the service has handled them: all tasks share one address
// space. A pointer takes a whole 8-byte word, so the layouts put each pointer
// on an 8-byte offset and keep the other fields in their order.

constexpr IPCId_T FILE_SYSTEM_QUEUE_ID = 0x0404000B;
constexpr const char* FILE_SYSTEM_QUEUE_NAME = "FileSystem";
constexpr const char* FILE_SYSTEM_COMMAND_PRODUCER = "PlatformUI";

constexpr IPCId_T MT_SYS_MGR_APPSDATA_STATISTICS = 0x02040028;
constexpr IPCId_T MT_FILE_SYSTEM_RESERVED_BLOCK = 0x0204002C;
constexpr IPCId_T MT_FILE_SYSTEM_COMMAND = 0x02040032;
constexpr IPCId_T MT_FILE_SYSTEM_STATUS = 0x02040033;

constexpr std::uint32_t FILE_SYSTEM_TIMER_ID = 0x03D51A3B;
constexpr std::uint32_t FILE_SYSTEM_TIMER_PERIOD_MS = 1000;

enum FileSystemCommand : std::int32_t {
    FILE_SYSTEM_START_SESSION = 0,
    FILE_SYSTEM_STOP_SESSION = 1,
    FILE_SYSTEM_PERFORM_RECOVERY = 2,
    FILE_SYSTEM_START_TRANSFER = 3,
    FILE_SYSTEM_COPY_FILES = 4,
    FILE_SYSTEM_COPY_NEXT = 5,
    FILE_SYSTEM_SKIP_FILE = 6,
    FILE_SYSTEM_COUNT_BYTES = 7,
    FILE_SYSTEM_COUNT_BYTES_NEXT = 8,
    FILE_SYSTEM_COUNT_FILES = 9,
    FILE_SYSTEM_COUNT_FILES_NEXT = 10,
    FILE_SYSTEM_CONTINUE_TRANSFER = 11,
    FILE_SYSTEM_DELETE_DIRECTORY = 12,
    FILE_SYSTEM_CANCEL_TRANSFER = 13,
    FILE_SYSTEM_STOP_TRANSFER = 14,
};

enum FileSystemStatus : std::int32_t {
    FS_STATUS_SESSION_READY = 0, // apps data unloaded; a session can start
    FS_STATUS_TRANSFER_STARTED = 1,
    FS_STATUS_FILE_COPIED = 2, // percent complete, counted files
    FS_STATUS_COUNTING = 3,    // bytes so far, files so far
    FS_STATUS_TRANSFER_FINISHED = 4,
    FS_STATUS_TRANSFER_CANCELLED = 5,
    FS_STATUS_CANCELLED_WHILE_SUSPENDED = 6,
    FS_STATUS_TRANSFER_SUSPENDED = 7,
    FS_STATUS_TRANSFER_ABORTED = 8, // the card went away, or the media not ready for a step
    FS_STATUS_MEDIA_NOT_READY = 9,
    FS_STATUS_NO_SPACE = 10,
    FS_STATUS_COPY_FAILED = 11,
    FS_STATUS_TARGET_EXISTS = 12,
    FS_STATUS_FOLDER_DELETED = 13,
    FS_STATUS_NO_TRANSFER = 14,
    FS_STATUS_RECOVERY_MADE = 17,     // text: the recovery folder name
    FS_STATUS_COUNTING_FINISHED = 18, // bytes, files
    FS_STATUS_RECOVERY_ON_COMMAND = 20,
    FS_STATUS_APPS_DATA_LOADED = 21,
};

// Commands without arguments (and FILE_SYSTEM_COUNT_BYTES_NEXT, whose medium
// is at byte 24). Sent with length 52 or 64.
struct FSCommandMessage {
    IPCBasicMessage BasicMessage;
    std::int32_t Command;
    std::int32_t Medium;
    std::uint8_t Unused[36];
};
static_assert(sizeof(FSCommandMessage) == 64);
static_assert(offsetof(FSCommandMessage, Command) == 20);
static_assert(offsetof(FSCommandMessage, Medium) == 24);

// A copy option of the service itself, above the copier's own bits: the
// destination folder is replaced as a whole, through a staging folder beside
// it that is swapped in once every file is copied and on the storage (see
// FSStagedTransfer). Without it the files are copied onto the destination's.
constexpr std::uint16_t FS_COPY_STAGED = 0x0100;

struct FSCopyFilesMessage {
    IPCBasicMessage BasicMessage;
    std::int32_t Command;
    std::int32_t SourceMedium;
    std::int32_t DestinationMedium;
    const char* Pattern;
    std::uint8_t Recursive;
    std::uint8_t Unused1;
    std::uint16_t CopyOptions;
    std::uint32_t Unused2;
    const char* SourceFolder;
    const char* DestinationFolder;
    std::uint8_t CountFirst;
    std::uint8_t Unused3[7];
};
static_assert(sizeof(FSCopyFilesMessage) == 72);
static_assert(offsetof(FSCopyFilesMessage, SourceMedium) == 24);
static_assert(offsetof(FSCopyFilesMessage, DestinationMedium) == 28);
static_assert(offsetof(FSCopyFilesMessage, Pattern) == 32);
static_assert(offsetof(FSCopyFilesMessage, Recursive) == 40);
static_assert(offsetof(FSCopyFilesMessage, CopyOptions) == 42);
static_assert(offsetof(FSCopyFilesMessage, SourceFolder) == 48);
static_assert(offsetof(FSCopyFilesMessage, DestinationFolder) == 56);
static_assert(offsetof(FSCopyFilesMessage, CountFirst) == 64);

// FILE_SYSTEM_COPY_NEXT and FILE_SYSTEM_SKIP_FILE.
struct FSCopyNextMessage {
    IPCBasicMessage BasicMessage;
    std::int32_t Command;
    const char* NewName;
    std::uint16_t CopyOptions;
    std::uint8_t Unused[6];
};
static_assert(sizeof(FSCopyNextMessage) == 40);
static_assert(offsetof(FSCopyNextMessage, NewName) == 24);
static_assert(offsetof(FSCopyNextMessage, CopyOptions) == 32);

// FILE_SYSTEM_COUNT_BYTES and FILE_SYSTEM_COUNT_FILES.
struct FSCountMessage {
    IPCBasicMessage BasicMessage;
    std::int32_t Command;
    std::int32_t Medium;
    std::uint32_t Unused1;
    const char* Pattern;
    std::uint8_t Recursive;
    std::uint8_t Unused2[7];
    const char* Folder;
};
static_assert(sizeof(FSCountMessage) == 56);
static_assert(offsetof(FSCountMessage, Medium) == 24);
static_assert(offsetof(FSCountMessage, Pattern) == 32);
static_assert(offsetof(FSCountMessage, Recursive) == 40);
static_assert(offsetof(FSCountMessage, Folder) == 48);

struct FSDeleteDirectoryMessage {
    IPCBasicMessage BasicMessage;
    std::int32_t Command;
    std::int32_t Medium;
    std::uint32_t Unused1;
    const char* Folder;
    std::uint32_t Value1; // not used by the service
    std::uint8_t Value2;  // not used by the service
    std::uint8_t RemoveFolder;
    std::uint8_t Unused2[2];
};
static_assert(sizeof(FSDeleteDirectoryMessage) == 48);
static_assert(offsetof(FSDeleteDirectoryMessage, Medium) == 24);
static_assert(offsetof(FSDeleteDirectoryMessage, Folder) == 32);
static_assert(offsetof(FSDeleteDirectoryMessage, Value1) == 40);
static_assert(offsetof(FSDeleteDirectoryMessage, Value2) == 44);
static_assert(offsetof(FSDeleteDirectoryMessage, RemoveFolder) == 45);

struct FSStatusMessage {
    IPCBasicMessage BasicMessage;
    std::int32_t Status;
    std::int32_t Value1;
    std::int32_t Value2;
    const char* Text; // "" or the recovery folder name; owned by the service
};
static_assert(sizeof(FSStatusMessage) == 40);
static_assert(offsetof(FSStatusMessage, Status) == 20);
static_assert(offsetof(FSStatusMessage, Value1) == 24);
static_assert(offsetof(FSStatusMessage, Value2) == 28);
static_assert(offsetof(FSStatusMessage, Text) == 32);

struct FSReservedBlockMessage {
    IPCBasicMessage BasicMessage;
    std::uint32_t BlockId;
    std::uint32_t Size;
    std::uint8_t Unused[36];
};
static_assert(sizeof(FSReservedBlockMessage) == 64);
static_assert(offsetof(FSReservedBlockMessage, BlockId) == 20);
static_assert(offsetof(FSReservedBlockMessage, Size) == 24);

struct FSAppsDataStatisticsMessage {
    IPCBasicMessage BasicMessage;
    std::uint32_t ValidData;
    std::uint32_t BytesFree;
    std::uint32_t TotalBytes;
    std::uint32_t PercentFree;
    std::uint8_t Unused[28];
};
static_assert(sizeof(FSAppsDataStatisticsMessage) == 64);
static_assert(offsetof(FSAppsDataStatisticsMessage, ValidData) == 20);
static_assert(offsetof(FSAppsDataStatisticsMessage, BytesFree) == 24);
static_assert(offsetof(FSAppsDataStatisticsMessage, TotalBytes) == 28);
static_assert(offsetof(FSAppsDataStatisticsMessage, PercentFree) == 32);

// The largest command; the queue's messages may be this long.
constexpr std::uint32_t FILE_SYSTEM_MAX_MESSAGE = 128;

// Statistics of one medium.
struct FSMediaStats {
    std::uint8_t Valid;
    std::uint32_t BytesFree;
    std::uint32_t TotalBytes;
    std::uint8_t PercentFree;
};
