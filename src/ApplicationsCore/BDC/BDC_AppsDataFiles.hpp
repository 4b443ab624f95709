#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "FileSystem/FSFiles.hpp"

// The card's apps-data files of the setup data: paths, the file CRC that
// recognises an unchanged setup.fds, the data version in global.ver and the
// swap that puts a new setup.fds in place.

// AppsData path (medium 0, kind 1, folder "") of a file, "" when it cannot be built.
std::string BDC_AppsDataPath(const char* file);

// CRC-32 (reflected 0xEDB88320) of the whole file from 0xFFFFFFFF without the
// final inversion; 0xFFFFFFFF when the file cannot be read.
std::uint32_t BDC_FileCRC(const char* path);

// Reads global.ver into major and minor (1.0 when missing or damaged; a
// damaged file is rewritten as 5.0). True when the data are newer than 5.0.
bool BDC_ReadGlobalVersion(const char* path, std::uint16_t& major, std::uint16_t& minor);
// 05 00 00 00, then 1020 bytes 0xFF, replacing the file whole (temporary
// file, flushed, renamed, folder flushed). False when it cannot be written.
// The hook lets a test stop the write at one of its steps.
bool BDC_WriteGlobalVersion(const char* path, const FSSafeWriteHook& hook = {});

// Steps of the setup file's swap at which a test may pretend the power went.
using BDC_SaveFaultHook = std::function<bool(FSSafeWriteStep)>;
void BDC_SetSaveFaultHook(BDC_SaveFaultHook hook);

// Puts a document written by writeDocument (0 on success) in place of the
// file at target: a left-over temporary file is deleted, the document is
// written into it, flushed, renamed over the target in one step and the folder
// flushed, so a cut at any moment leaves the old or the new target. The
// target is never moved aside. False (temporary file removed) on any failure.
bool BDC_ReplaceFileSafely(const std::string& target, const std::string& temporary,
                           const std::function<std::int32_t(const char* path)>& writeDocument);
