#pragma once

#include <string>

// Paths on the file server's one volume, "\\CFCARD". A raw path is the bytes a
// client sent, with their length: a NUL among them is a character like any
// other (and an invalid one), never the end. A resolved path is "\\CFCARD" or
// begins with "\\CFCARD\", in upper case; "*" and "?" are ordinary characters.

// The raw path against the client's current directory (a resolved path):
// upper-cased (ASCII letters only), made absolute and cleared of "." and ".."
// parts. A ".." above the volume root gives "", so nothing resolves outside
// the volume.
std::string ISOFSResolvePath(const std::string& currentDirectory, const std::string& rawPath);
// True when the candidate is a valid resolved path: not empty, printable
// (0x20-0x7E, 0xA1-0xFF), "\\CFCARD" alone or followed by "\", and not
// ending in a separator.
bool ISOFSValidatePath(const std::string& candidate);
// Upper case of the ASCII letters only; other bytes stay.
std::string ISOFSUpperCase(std::string text);
