#pragma once

#include <cstdint>
#include <cwchar>

extern "C" {

// The shell's output function: printf-like over a wide format text.
typedef int (*ShellOutputFunction)(const wchar_t* format, ...);

// Runs one debug command typed in the shell: prints the command list for
// "KX3Help", forwards every other known command with its argument text to the
// running display program, prints what the command printed there and returns
// its result (0 when it printed its usage or the program does not know it); 0
// for an unknown name, or when the program is not running or does not answer
// in time (said through output).
__attribute__((visibility("default"))) int ParseCommand(const wchar_t* name, const wchar_t* arguments,
                                                        ShellOutputFunction output);
}

struct ShellbridgeCommand {
    const wchar_t* name;
    std::uint32_t id;
    const wchar_t* help;
};

// The command table in help order.
const ShellbridgeCommand* ShellbridgeCommands(std::size_t* count);
