#pragma once

#include "FileSystemService/FileSystemServiceMessages.hpp"

#include <cstdint>

// What other tasks call to use the file-system service. Each sender builds
// its command and sends it to the queue "FileSystem" (found by name once),
// waiting as long as it takes; SC_SUCCESS or SC_FAIL (81). Texts passed by
// pointer must stay valid until the service has handled the command.

// Sets the service's enabled flag and spawns its task (row 0/6100); 0 or 81.
std::uint32_t FileSystemServiceStart();
std::uint32_t FSStartFileSystemService();
// Waits until a task started above has ended (after its quit command).
void FileSystemServiceWaitForExit();

std::uint32_t FSStartSession();
std::uint32_t FSStopSession();
std::uint32_t FSPerformRecovery();
std::uint32_t FSStartTransfer();
std::uint32_t FSCopyFiles(std::int32_t sourceMedium, std::int32_t destinationMedium, const char* pattern,
                          bool recursive, std::uint16_t options, const char* sourceFolder,
                          const char* destinationFolder, bool countFirst);
std::uint32_t FSCopyNext(const char* newName, std::uint16_t options);
std::uint32_t FSSkipFile(const char* newName, std::uint16_t options);
std::uint32_t FSCountBytes(std::int32_t medium, const char* pattern, bool recursive, const char* folder);
std::uint32_t FSCountBytesNext(std::int32_t medium);
std::uint32_t FSCountFiles(std::int32_t medium, const char* pattern, bool recursive, const char* folder);
std::uint32_t FSCountFilesNext();
std::uint32_t FSContinueTransfer();
std::uint32_t FSDeleteDirectory(std::int32_t medium, const char* folder, std::uint32_t value1,
                                std::uint8_t value2, bool removeFolder);
std::uint32_t FSCancelTransfer();
std::uint32_t FSStopTransfer();
// Size 0 removes the block.
std::uint32_t FSSetReservedDataBlock(std::uint32_t blockId, std::uint32_t size);

// Copies of the statistics, read under the service's lock; they create the
// service object when it does not exist yet.
FSMediaStats FSGetSystemFlashStats();
FSMediaStats FSGetCardStats();
void showAppsDataStats();
