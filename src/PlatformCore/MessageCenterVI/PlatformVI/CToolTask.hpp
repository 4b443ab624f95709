#pragma once

#include <cstdint>

// The message center's binding to the two tools that draw through its
// terminal connection: tool 1 (the OBD tool) and tool 2 (Network Info). It
// never calls a tool's classes; every notification goes through one command
// entry per tool. The entries are registered functions, so the message center
// links no tool module: whoever starts the program installs them.

constexpr std::uint32_t TOOL_ID_OBD = 1;
constexpr std::uint32_t TOOL_ID_NETWORK_INFO = 2;

enum ToolCommand : std::uint32_t {
    TOOL_CMD_INITIALIZE = 0,
    TOOL_CMD_SET_ATTRIBUTE = 1,     // a attribute id, b value
    TOOL_CMD_LANGUAGE_CHANGED = 2,  // a and b the two letters of the code
    TOOL_CMD_ADDRESS_LOST = 3,      // a node handle, b its address after the loss
    TOOL_CMD_ADDRESS_CLAIMED = 4,   // a node handle, b 0 or the client's address
    TOOL_CMD_VT_STATUS = 5,         // a working set master address, b visible mask id
    TOOL_CMD_SOFT_KEY_PRESSED = 6,  // a soft key id
    TOOL_CMD_OPEN_TOOL = 7,         // a soft key id; to one tool only
    TOOL_CMD_SUSPEND = 8,
    TOOL_CMD_RESUME = 9,
    TOOL_CMD_RELEASE_SCREEN = 10,   // 1: the tool is not shown or leaves the screen
    TOOL_CMD_CLOSE = 11,
};

enum ToolAttribute : std::uint32_t {
    TOOL_ATTR_VI_OBJECT = 0,       // pointer to the message center's application object
    TOOL_ATTR_VEHICLE_NODE = 1,    // node handle, 254 = none
    TOOL_ATTR_IMPLEMENT_NODE = 2,  // node handle, 254 = none
    TOOL_ATTR_CCD_ENABLED = 3,     // 0 or 1
};

// a and b are pointer wide: attribute 0 carries a pointer.
using ToolCommandEntry = std::uint32_t (*)(std::uint32_t command, std::intptr_t a, std::intptr_t b);
// Waits at most timeoutMs for the tool's task to end after command 11: true
// when it has ended or never ran. The message center's objects, which the
// task draws through, are released only after it.
using ToolTaskEndWait = bool (*)(std::uint32_t timeoutMs);

class CToolTask {
public:
    // 1 and 2 select the tool's entry; any other id is a design error and
    // gives a binding that answers 0 to everything.
    explicit CToolTask(std::uint32_t toolId);
    virtual ~CToolTask() = default;
    CToolTask(const CToolTask&) = default;
    CToolTask& operator=(const CToolTask&) = default;

    // The entry's answer; 0 without an entry.
    std::uint32_t Call(std::uint32_t command, std::intptr_t a, std::intptr_t b) const;
    // The tool's end wait; true without one (a tool without a task).
    bool WaitForEnd(std::uint32_t timeoutMs) const;
    std::uint32_t GetToolId() const { return m_toolId; }

private:
    std::uint32_t m_toolId;
    std::uint32_t m_slot;  // index of the registered entry, kNoSlot for none
};

// Installs the command entry of tool 1 or 2 (null removes it); any thread.
void CToolTaskSetCommandEntry(std::uint32_t toolId, ToolCommandEntry entry);
// Installs the end wait of tool 1 or 2 (null removes it); any thread.
void CToolTaskSetEndWait(std::uint32_t toolId, ToolTaskEndWait wait);

// The program-wide bindings of tool 1 and tool 2.
const CToolTask& ToolTaskOBD();
const CToolTask& ToolTaskNetworkInfo();

// A notification for both tools, tool 1 first; the answers are not used.
void ToolTasksCall(std::uint32_t command, std::intptr_t a, std::intptr_t b);
// Command 10 to the tools asked, tool 1 first, tool 2 only when tool 1 has
// agreed: true when every tool asked answered 1.
bool ToolTasksReleaseScreen(bool askOBD, bool askNetworkInfo);
// Command 11 to both tools, then each tool's end wait, tool 1 first, each
// bounded by timeoutMs: true when both tasks have ended.
bool ToolTasksClose(std::uint32_t timeoutMs);
