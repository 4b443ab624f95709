#include "CormiraKX3UIApp/Coordinators/KXTaskControllerCoordinator.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

constexpr IPCId_T kImplementInterfacesQueue = 0x04020001;  // "FdImplementInterfacesQ"
constexpr std::size_t kKindAt = 20;
constexpr std::size_t kEntriesAt = 2;  // within the payload
constexpr std::size_t kReplyEntryAt = 26;
constexpr std::size_t kLongestSetting = 128;

// Found once for every caller; a failed look-up is tried again next time.
std::uint32_t g_replyQueue = 0;

void CopyName(const char* text, KXTaskControllerCoordinator::Name& out)
{
    out.fill('\0');
    std::memcpy(out.data(), text, strnlen(text, KXTaskControllerCoordinator::kNameLength));
}

}  // namespace

KXTaskControllerCoordinator::KXTaskControllerCoordinator(UIHandlerRouter* router) : m_warning(router, *this) {}
KXTaskControllerCoordinator::~KXTaskControllerCoordinator() = default;

std::vector<KXTaskControllerCoordinator::WorkingSet>
KXTaskControllerCoordinator::ReadWorkingSets(const Payload& payload)
{
    // The count byte can announce more than the payload holds.
    const std::size_t count = std::min<std::size_t>(payload[0], kMaxWorkingSets);
    std::vector<WorkingSet> sets(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = payload.data() + kEntriesAt + 4 * i;
        sets[i].function = entry[0];
        sets[i].deviceType = entry[1];
        std::memcpy(&sets[i].manufacturer, entry + 2, 2);
    }
    return sets;
}

int KXTaskControllerCoordinator::ProcessMessage(const IPCMessage& message)
{
    if (message.Type() != MT_ISO_IMPLEMENT_NOTICE)
        return 0;
    if (message.Bytes() == nullptr || message.Size() < kKindAt + 4)
        return 1;
    const std::uint32_t kind = message.Word(kKindAt);
    // What the sender's record leaves out reads as zero.
    Payload payload{};
    if (message.Size() > kPayloadAt)
        std::memcpy(payload.data(), message.Bytes() + kPayloadAt,
                    std::min<std::size_t>(message.Size() - kPayloadAt, kPayloadLength));
    if (kind == kWorkingSetList)
        m_warning.UpdateImplementChoice(payload);
    else if (kind >= 1 && kind <= 7)
        m_warning.AddWarning(kind, payload);
    return 1;
}

bool KXTaskControllerCoordinator::SendDeviceReply(const WorkingSet& chosen)
{
    if (g_replyQueue == 0)
        g_replyQueue = MsgQFindByName(IPCGetObjectName(kImplementInterfacesQueue));
    if (g_replyQueue == 0)
        return false;
    std::uint8_t bytes[kEventLength] = {};
    const std::uint32_t type = MT_ISO_IMPLEMENT_SELECTION;
    const std::uint32_t length = kEventLength;
    const std::uint32_t kind = kWorkingSetList;
    std::memcpy(bytes, &type, 4);
    std::memcpy(bytes + 4, &length, 4);
    std::memcpy(bytes + kKindAt, &kind, 4);
    bytes[kPayloadAt] = 1;
    bytes[kReplyEntryAt] = chosen.function;
    bytes[kReplyEntryAt + 1] = chosen.deviceType;
    std::memcpy(bytes + kReplyEntryAt + 2, &chosen.manufacturer, 2);
    return MsgQSend(g_replyQueue, bytes, sizeof bytes, 0, 0) == 0;
}

void KXTaskControllerCoordinator::GetDeviceTypeName(std::uint8_t code, Name& out)
{
    switch (code) {
    case 1:
        CopyName("Tractor", out);
        break;
    case 12:
        CopyName("Planter", out);
        break;
    case 13:
        CopyName("Sprayer", out);
        break;
    case 14:
        CopyName("Fertilizer", out);
        break;
    default:
        CopyName("Unknown", out);
        break;
    }
}

void KXTaskControllerCoordinator::GetManufacturerName(std::uint16_t code, Name& out)
{
    const std::string key = std::to_string(code);
    char value[kLongestSetting + 1] = {};
    ScopedSettingsFile file(
        SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "IndustryGroupFunction.sdm", 0, 0));
    if (file && SDGetValue(file.Get(), "ManufacturerCode", key.c_str(), SD_TYPE_STRING, value, sizeof value) != 0) {
        CopyName(value, out);
        return;
    }
    out.fill('-');
    out[kNameLength] = '\0';
}
