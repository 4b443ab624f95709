#pragma once

#include <string>

#include "FileSystem/FSFiles.hpp"

// A report's file appears under its name only once it is complete: a report
// stopped part-way (a kill, a power loss, a failed write) leaves no short file
// that a user would take for the report.

// Where a back end that writes its file bit by bit puts it until it is whole.
std::string ReportTemporaryPath(const std::string& devicePath);

// Puts the bytes under the report's name whole. With complete false (the
// back end could not produce them) nothing is written: the failure is logged
// and no file is left under the name. False when no report was written.
bool ReportWriteFile(const std::string& devicePath, const std::string& bytes, bool complete);

// The same for a report written into its temporary file: that file becomes
// the report, or is dropped.
bool ReportCommitTemporaryFile(const std::string& devicePath, bool complete);

// For tests: offered every step of the safe write, the hook may stop the write
// there as a power loss would, and nothing after it happens.
void ReportSetWriteHookForTest(FSSafeWriteHook hook);
