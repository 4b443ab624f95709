#pragma once

#include <cstdint>

#include "IPC/SyncComponent.hpp"

class IPCMessage;

// A task for the system manager's tests in place of a real one. It owns the
// component bits and queue name it is given and follows the system manager's
// commands as a real task would, so the boot, sleep and shut-down sequences
// run without the subsystems behind them.
enum class PlaceholderKind {
    Task,            // follows start, stop and quit
    TerminalClient,  // an internal terminal client: its bits in clientBits stay until the clients quit
    Terminal,        // the virtual terminal: running from the start, quits when told to by VTQuit
};

struct PlaceholderTaskInfo {
    const char* queueName;
    CompMask_T bits;
    PlaceholderKind kind;
    CompMask_T clientBits;  // TerminalClient only
    std::uint32_t group;
    std::uint16_t taskId;
    // Shown each message of the real task's users that reaches the placeholder.
    void (*onMessage)(const IPCMessage& message) = nullptr;
    // Given the task's queue once it exists.
    void (*onQueue)(std::uint32_t queue) = nullptr;
    // The largest message the real task's users send it.
    std::int32_t maxMessageSize = 128;
};

// Sets the task's bits in ENABLED and spawns its task-table row. 0, or 81 when
// the spawn fails.
std::uint32_t PlaceholderStart(const PlaceholderTaskInfo& info);

// The internal terminal clients' run flag: cleared by VIQuitAll.
void PlaceholderQuitTerminalClients();
// Makes the terminal placeholder report running again after the buses wake.
void PlaceholderTerminalWake();
// Ends the terminal placeholder and waits for it.
void PlaceholderTerminalQuit();
// Forgets the flags above so that a new boot in the same process starts clean.
void PlaceholderReset();
