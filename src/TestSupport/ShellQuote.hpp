#pragma once

#include <string>

namespace testsupport {

// The text as one single-quoted word of a POSIX shell command line.
std::string ShellQuoted(const std::string& text);

}  // namespace testsupport
