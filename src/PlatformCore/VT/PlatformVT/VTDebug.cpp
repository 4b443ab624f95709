#include "PlatformVT/VTDebug.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "FileSystem/FSFiles.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTConnection.hpp"
#include "PlatformVT/VTHold.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTGAL/VTFps.hpp"

namespace {

constexpr std::uint32_t kFailed = 81;
constexpr std::uint32_t kTraceBytes = 8;

std::atomic<bool> g_automatedTestMode{false};
std::atomic<std::uint32_t> g_debugPoolSource{kVTFirstDebugPoolId};

bool IsPoolLevelCode(std::uint8_t code)
{
    switch (code) {
    case 0x11:  // Object Pool Transfer
    case 0x12:  // End of Object Pool
    case 0x32:  // working set master
    case 0xB2:  // Delete Object Pool
    case 0xD0:  // Store Version
    case 0xD1:  // Load Version
    case 0xD2:  // Delete Version
    case 0xDF:  // Get Versions
        return true;
    default:
        return false;
    }
}

// Closes the file at the end of the scope.
struct File {
    explicit File(const char* path) : handle(path != nullptr ? FSOpenFile(path, "rb") : nullptr) {}
    ~File()
    {
        if (handle != nullptr)
            std::fclose(handle);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // The size, or -1 when it cannot be told.
    long Size()
    {
        if (std::fseek(handle, 0, SEEK_END) != 0)
            return -1;
        const long size = std::ftell(handle);
        return std::fseek(handle, 0, SEEK_SET) == 0 ? size : -1;
    }
    std::FILE* handle;
};

std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace

bool VT::IsAutomatedTestMode() { return g_automatedTestMode.load(); }

void VT::TraceMessage(const VTMessage& message) { VTTraceMessage(&message, true); }

void VTSetAutomatedTestMode(bool enabled)
{
    g_automatedTestMode = enabled;
    if (!enabled)
        DebugSetOutputSwitches(true, true);
    DebugPrintf("VT: Automated Test Mode %s\n", enabled ? "ENABLED" : "DISABLED");
}

void VTSetMsgsMode(std::uint32_t mode) { VTMetricsSetVTMsgsMode(mode); }

void VTSetRendering(const std::uint8_t* flag) { VTSetRenderEnabled(flag); }
bool VTIsRendering() { return VTIsRenderEnabled(); }
void VTShowFps(bool show) { VTSetFpsDisplay(show); }
void VTSetMessageTrace(std::uint32_t bits) { VTSetMsgsMode(bits); }
void VTMenuKeyHeld(std::int16_t count) { TheVT().SetAlarmSuppression(count); }

void VTTraceMessage(const VTMessage* message, bool fromMacro)
{
    const std::uint32_t mode = VTMetricsGetVTMsgsMode();
    if ((mode & VT_MSGS_ALL) == 0 &&
        ((mode & VT_MSGS_POOL_LEVEL) == 0 || message == nullptr || !IsPoolLevelCode(message->GetCommand())))
        return;
    if (message == nullptr) {
        DebugPrintf("VT: Null Message!!!!\n");
        return;
    }
    char name[kVTMessageNameSize] = {};
    GetMessageName(message, name, sizeof name);
    std::string line = name;
    const std::uint32_t count = std::min(message->GetMessageLength(), kTraceBytes);
    char field[16];
    for (std::uint32_t i = 0; i < count; ++i) {
        std::snprintf(field, sizeof field, " %02x", message->GetUCHAR(i));
        line += field;
    }
    std::snprintf(field, sizeof field, " S:%u", message->GetSource());
    line += field;
    DebugPrintf("%s %s\n", line.c_str(), fromMacro ? "(MACRO)" : "");
}

std::uint32_t VTLoadPoolFile(const char* path)
{
    File file(path);
    if (file.handle == nullptr)
        return kFailed;
    const long size = file.Size();
    // More than one pool's transfers may hold would only be cut short by the
    // server after the whole file sat in memory.
    if (size <= 0 || static_cast<unsigned long>(size) > VT::kMaxTransferBytes)
        return kFailed;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    if (std::fread(data.data(), 1, data.size(), file.handle) != data.size())
        return kFailed;
    VT& vt = TheVT();
    const std::uint32_t source = g_debugPoolSource.fetch_add(1);
    // The second stage's order, since this runs on the input thread.
    VTHold messages(vt.MessageLock());
    VTHold resources(vt.ResourceLock());
    vt.OnObjectPoolTransfer(source, data.data(), static_cast<std::uint32_t>(data.size()));
    vt.OnEndOfObjectPool(source);
    return 0;
}

std::uint32_t VTReplayMessageFile(const char* path)
{
    File file(path);
    if (file.handle == nullptr)
        return kFailed;
    const long size = file.Size();
    if (size <= 0)
        return kFailed;
    VT& vt = TheVT();
    std::vector<std::uint8_t> data;
    long offset = 0;
    while (offset < size) {
        std::uint8_t field[4];
        if (std::fread(field, 1, sizeof field, file.handle) != sizeof field) {
            DebugPrintf("VT: ERROR - Couldn't read message length field at offset %ld in '%s'\n", offset, path);
            return kFailed;
        }
        offset += sizeof field;
        const std::uint32_t length = Le32(field);
        if (length == 0)
            continue;
        // A length no message can have, or one past the file's end, is a
        // damaged recording: nothing after it can be trusted.
        if (length > VTConnection::kMaxPoolData || length > static_cast<unsigned long>(size - offset)) {
            DebugPrintf("VT: ERROR - Couldn't read message data at offset %ld in '%s'\n", offset, path);
            return kFailed;
        }
        data.resize(length);
        if (std::fread(data.data(), 1, length, file.handle) != length) {
            DebugPrintf("VT: ERROR - Couldn't read message data at offset %ld in '%s'\n", offset, path);
            return kFailed;
        }
        offset += static_cast<long>(length);
        vt.GetHandConnection().Post(vt.GetActivePoolId(), data.data(), length, VT_MSG_KIND_ECU_TO_VT);
    }
    return 0;
}
