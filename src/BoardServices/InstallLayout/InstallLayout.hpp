#pragma once

#include <string>

// Where an installed program finds what was installed with it. The install
// puts programs in <prefix>/bin and what they read in <prefix>/share and
// <prefix>/lib, so the prefix is taken from the program's own location and
// a package can be installed anywhere.

// The running program's prefix: the folder above the one its executable is in
// ("" when the executable cannot be named).
std::string InstallPrefixOfThisProgram();

// The prefix that an executable at executablePath was installed under.
std::string InstallPrefixOf(const std::string& executablePath);

// prefix/relative when it exists there, else "".
std::string InstalledPath(const std::string& prefix, const std::string& relative);

// The installed content of the display program, relative to a prefix.
inline constexpr const char* kInstalledContentFolder = "share/kx3-display/content";
// What the build generates (object pools, language files, fonts), installed
// beside the content.
inline constexpr const char* kInstalledGeneratedFolder = "share/kx3-display/generated";
// The debug-command extension the debug-command shell loads.
inline constexpr const char* kInstalledShellbridgeLibrary = "lib/kx3-display/libshellbridge.so";
