#pragma once

#include <cstdint>

// Every object through which tasks cooperate is named by one 32-bit id:
// kind in the top byte, domain in the next, an index in the low half.
using IPCId_T = std::uint32_t;

enum IPCIdKind : std::uint8_t {
    IPC_KIND_DOMAIN = 1,
    IPC_KIND_MESSAGE_TYPE = 2,
    IPC_KIND_MEMORY_PARTITION = 3,
    IPC_KIND_QUEUE = 4,
    IPC_KIND_SHARED_DATA_REGION = 5,
    IPC_KIND_SEMAPHORE_SET = 6,
};

enum IPCIdDomain : std::uint8_t {
    IPC_DOMAIN_NONE = 0,  // only in the default data-object key
    IPC_DOMAIN_APPS_CORE = 1,
    IPC_DOMAIN_FIELD_DOC = 2,
    IPC_DOMAIN_GUIDANCE = 3,
    IPC_DOMAIN_PLATFORM = 4,
    IPC_DOMAIN_TEST = 5,
};

constexpr IPCId_T MakeIPCId(std::uint8_t kind, std::uint8_t domain, std::uint16_t index)
{
    return (IPCId_T(kind) << 24) | (IPCId_T(domain) << 16) | IPCId_T(index);
}
constexpr std::uint8_t IPCIdKindOf(IPCId_T id) { return std::uint8_t(id >> 24); }
constexpr std::uint8_t IPCIdDomainOf(IPCId_T id) { return std::uint8_t(id >> 16); }
constexpr std::uint16_t IPCIdIndexOf(IPCId_T id) { return std::uint16_t(id); }

// The IPC layer's own message types.
constexpr IPCId_T MT_TASK_START_COMMAND = 0x02040001;
constexpr IPCId_T MT_TASK_STOP_COMMAND = 0x02040002;
constexpr IPCId_T MT_TASK_QUIT_COMMAND = 0x02040003;
constexpr IPCId_T MT_REGISTER_FOR_COMMON_DATA_UPDATES = 0x02040004;
constexpr IPCId_T MT_UNREGISTER_FOR_COMMON_DATA_UPDATES = 0x02040005;
constexpr IPCId_T MT_REGISTER_FOR_DATA_UPDATES = 0x02040006;
constexpr IPCId_T MT_UNREGISTER_FOR_DATA_UPDATES = 0x02040007;
constexpr IPCId_T MT_REGISTER_FOR_SIMPLE_DATA = 0x02040008;
constexpr IPCId_T MT_UNREGISTER_FOR_SIMPLE_DATA = 0x02040009;
// The system manager's broadcasts and the requests of its API.
constexpr IPCId_T MT_SYS_MGR_APPSDATA_AVAILABILITY = 0x02040026;
constexpr IPCId_T MT_SYS_MGR_EXTMEDIA_STATUS = 0x02040027;
constexpr IPCId_T MT_SYS_MGR_FORCE_UNLOAD = 0x02040029;
constexpr IPCId_T MT_SYS_MGR_DATA_ERROR = 0x0204002A;
constexpr IPCId_T MT_SYS_MGR_IGNORE_LOCKED_STATE = 0x0204002B;
constexpr IPCId_T MT_SYS_MGR_SHUTDOWN_PENDING = 0x0204002D;
constexpr IPCId_T MT_TASK_INFO_REQUEST = 0x02050005;
constexpr IPCId_T MT_TASK_INFO_RESPONSE = 0x02050006;
constexpr IPCId_T UISupportMessage = 0x02010029;

// The key of a data object with no type.
constexpr IPCId_T IPC_NULL_DATA_OBJECT_KEY = 0x02000000;

// The system manager's queue; every task subscribes there for its commands.
constexpr IPCId_T IPC_SYSTEM_MANAGER_QUEUE_ID = 0x04040007;
