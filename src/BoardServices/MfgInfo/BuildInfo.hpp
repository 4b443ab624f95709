#pragma once

#include <cstdint>

// The program's own identification: part number, versions and build time.
// Fixed for a release; shown on the about page and sent in identification
// replies.

inline const char* GetBuildPartNumber() { return "ZTB42380"; }
inline std::uint32_t GetAssemblyVersionMajor() { return 1; }
inline std::uint32_t GetAssemblyVersionMinor() { return 0; }
inline std::uint32_t GetVersionMajor() { return 2; }
inline std::uint32_t GetVersionMinor() { return 13; }
inline std::uint32_t GetVersionBuild() { return 1023; }
inline const char* GetBuildDate() { return "2015-01-12"; }
inline const char* GetBuildTime() { return "19:00:26-0600"; }
inline const char* GetBuildDateTime() { return "2015-01-12 19:00:26-0600"; }
inline const char* GetVersionLabel() { return "KX-2.13"; }
