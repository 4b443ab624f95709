#pragma once

#include <cstdio>

// A program-wide list of the version texts of source modules, for printing.
// The texts are the modules' constants: only their addresses are kept.
void RegisterFileVersion(const char* text);
// "File Versions: \n", then each text indented by two spaces, one per line,
// in registration order.
void PrintFileVersions(std::FILE* stream);
void PrintFileVersionsToConsole();
// Into a new file (host path); 1 when written, 0 when it cannot be opened.
int WriteFileVersions(const char* path);
