#include "Reprogramming/RpgCan.hpp"

#include <atomic>
#include <cstring>

#include "CANController/CANFrame.hpp"
#include "ISO11783/ISOClaimChanges.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "IdentificationResponder/IdentificationResponder.hpp"
#include "IPC/IPCMessage.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "Reprogramming/ReprogrammingPFDevices.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "Reprogramming/RpgDevices.hpp"
#include "SystemManager/SysMgrAPI.hpp"

namespace {

constexpr std::uint32_t kReceiverTask = 2500;
constexpr std::uint32_t kReceiverDepth = 100;
constexpr std::uint32_t kProprietaryA = 0xEF00;
constexpr std::uint32_t kBroadcast = 0xFFFF;
constexpr std::uint8_t kSpecialAddress = 0xC4;

struct CanState {
    std::atomic<bool> ready{false};
    // The start's reclaim runs: the nodes are not ready until it settles.
    bool reclaiming = false;
    bool handlers = false;
    std::atomic<std::uint8_t> keycard{ISO_NO_NODE};
    std::atomic<std::uint8_t> download{ISO_NO_NODE};
    ISOReceiverHandle receiver = nullptr;
    std::atomic<bool> special{false};
    IdentificationResponder keycardId;
    IdentificationResponder downloadId;
};

CanState& Can()
{
    static CanState state;
    return state;
}

void PostTo(const char* queue, const void* bytes, std::uint32_t length)
{
    const std::uint32_t id = MsgQFindByName(queue);
    if (id != MSGQ_NULL_ID)
        MsgQSend(id, bytes, length, 0);
}

void OnClaim(std::uint32_t bits)
{
    // Each result moves the task's claims on, in its own thread.
    if ((bits & (ISO_AC_SUCCESS | ISO_AC_FAIL)) != 0) {
        IPCMessageHeader settled{};
        settled.MessageType = MT_RPG_CLAIM_SETTLED;
        settled.MessageLength = sizeof settled;
        PostTo(ReprogrammingTask::kQueueName, &settled, sizeof settled);
    }
    if ((bits & ISO_AC_NEW_DEVICE) == 0 || ReprogrammingSessionState() != 1 || SysMgrGetAppsDataState() != 1 ||
        MsgQFindByName(ReprogrammingTask::kQueueName) == MSGQ_NULL_ID)
        return;
    DebugHistoryLog(&RpgHistory(), "New device detected, checking for a reprogramming session");
    // One notice until the state changes again.
    ReprogrammingSetSessionStateCopy(0);
    std::uint8_t bytes[64] = {};
    IPCMessageHeader header{};
    header.MessageType = MT_RPG_NEW_DEVICE;
    header.MessageLength = sizeof bytes;
    std::memcpy(bytes, &header, sizeof header);
    PostTo(ReprogrammingTask::kQueueName, bytes, sizeof bytes);
}

std::uint8_t AddNode(std::uint32_t function, std::uint32_t queue)
{
    ISO_NAME name;
    NetworkSettingsGetCANName(&name, function);
    return ISOAddInternalNode(NetworkSettingsGetPreferredAddress(function), &name,
                              static_cast<std::uint8_t>(NetworkSettingsGetCanNode(function)), &OnClaim, queue);
}

// RPG_CAN_PENDING while the node's claim runs.
RpgCanProgress ClaimOf(std::uint8_t node)
{
    const std::uint32_t status = ISOGetAddressClaimStatus(node);
    if (status & ISO_AC_SUCCESS)
        return RPG_CAN_READY;
    if (status & ISO_AC_FAIL)
        return RPG_CAN_FAILED;
    return RPG_CAN_PENDING;
}

bool NameOf(const CANFrame* frame, std::uint8_t (&name)[8])
{
    ISO_NAME iso;
    if (ISOGetNAMEByAddress(frame->sourceAddress, frame->bus, &iso, 0) == ISO_NO_NODE)
        return false;
    std::memcpy(name, iso.bytes, 8);
    return true;
}

void OnDeviceFrame(const std::uint8_t* data, const CANFrame* frame)
{
    if (data == nullptr || frame == nullptr)
        return;
    std::uint8_t name[8] = {};
    const bool known = NameOf(frame, name);
    std::uint8_t nameClass = 0;
    std::uint8_t nameFunction = 0;
    RpgNameClassFunction(name, nameClass, nameFunction);
    RpgTakeDeviceFrame(frame->sourceAddress, data, frame->dataLength, known, nameClass, nameFunction);
}

void OnSpecialFrame(const std::uint8_t* data, const CANFrame* frame)
{
    if (data == nullptr || frame == nullptr)
        return;
    std::uint8_t name[8] = {};
    const bool known = NameOf(frame, name);
    const std::uint32_t upper = name[4] | (name[5] << 8) | (name[6] << 16) | (std::uint32_t(name[7]) << 24);
    RpgTakeSpecialFrame(frame->sourceAddress, data, frame->dataLength, known, upper);
}

void LogFrame(const char* text, std::uint8_t destination, const std::uint8_t (&frame)[8])
{
    DebugHistoryLog(&RpgHistory(), text, destination);
    DebugHistoryLog(&RpgHistory(), "Message data[0:3] - 0x%02x%02x%02x%02x", frame[0], frame[1], frame[2], frame[3]);
    DebugHistoryLog(&RpgHistory(), "Message data[4:7] - 0x%02x%02x%02x%02x", frame[4], frame[5], frame[6], frame[7]);
}

}  // namespace

bool RpgCanBegin()
{
    CanState& can = Can();
    if (can.receiver != nullptr)
        return true;
    if (ISOIsStackUnavailable())
        return false;
    can.receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, kReceiverTask, TASKDB_NO_INDEX, kReceiverDepth);
    if (can.receiver == nullptr) {
        DebugHistoryLog(&RpgHistory(), "The ReprogrammingCAN receive task could not be created");
        return false;
    }
    can.reclaiming = false;
    // Each control function claims on its own: the download node needs
    // nothing of the keycard node's result, so both claims run side by side
    // and neither waits out the other's claim time.
    const std::uint32_t queue = ISOGetClientMsgQueue(can.receiver);
    can.keycard = AddNode(NS_REPROGRAMMING_KEYCARD, queue);
    if (can.keycard != ISO_NO_NODE)
        can.download = AddNode(NS_REPROGRAMMING_DOWNLOAD, queue);
    if (can.keycard == ISO_NO_NODE || can.download == ISO_NO_NODE) {
        RpgCanClose();
        return false;
    }
    return true;
}

RpgCanProgress RpgCanAdvance()
{
    CanState& can = Can();
    if (can.receiver == nullptr)
        return RPG_CAN_FAILED;
    if (can.ready)
        return RPG_CAN_READY;
    // A failure of either ends the set-up; else it waits for both.
    const RpgCanProgress keycard = ClaimOf(can.keycard);
    const RpgCanProgress download = ClaimOf(can.download);
    RpgCanProgress progress = RPG_CAN_READY;
    if (keycard == RPG_CAN_FAILED || download == RPG_CAN_FAILED)
        progress = RPG_CAN_FAILED;
    else if (keycard == RPG_CAN_PENDING || download == RPG_CAN_PENDING)
        progress = RPG_CAN_PENDING;
    if (progress == RPG_CAN_FAILED) {
        RpgCanClose();
        return RPG_CAN_FAILED;
    }
    if (progress == RPG_CAN_PENDING)
        return RPG_CAN_PENDING;
    if (!can.reclaiming) {
        can.keycardId.Register(can.keycard, "RpgKeycard", false);
        can.downloadId.Register(can.download, "RpgDownload", false);
    }
    can.reclaiming = false;
    can.ready = true;
    return RPG_CAN_READY;
}

bool RpgCanBeginReclaim()
{
    CanState& can = Can();
    if (!can.ready)
        return false;
    can.ready = false;
    can.reclaiming = true;
    for (std::uint32_t function : {NS_REPROGRAMMING_KEYCARD, NS_REPROGRAMMING_DOWNLOAD}) {
        const std::uint8_t node = function == NS_REPROGRAMMING_KEYCARD ? can.keycard.load() : can.download.load();
        ISO_NAME name;
        NetworkSettingsGetCANName(&name, function);
        ISOReclaimAddress(NetworkSettingsGetPreferredAddress(function), &name, node);
    }
    return true;
}

void RpgCanClose()
{
    CanState& can = Can();
    RpgCanUnregisterHandlers();
    can.keycardId.Unregister();
    can.downloadId.Unregister();
    if (can.receiver != nullptr)
        ISOCloseClientMsgReceiver(can.receiver);
    can.receiver = nullptr;
    can.keycard = ISO_NO_NODE;
    can.download = ISO_NO_NODE;
    can.ready = false;
    can.reclaiming = false;
}

bool RpgCanReady() { return Can().ready; }

void RpgCanRegisterHandlers()
{
    CanState& can = Can();
    if (!can.ready || can.handlers)
        return;
    const std::uint32_t queue = ISOGetClientMsgQueue(can.receiver);
    for (std::uint8_t node : {can.keycard.load(), can.download.load()}) {
        ISORegisterReceivePGN(kProprietaryA, &OnDeviceFrame, node, queue);
        ISORegisterReceivePGN(kBroadcast, &OnSpecialFrame, node, queue);
    }
    can.handlers = true;
}

void RpgCanUnregisterHandlers()
{
    CanState& can = Can();
    if (!can.handlers)
        return;
    const std::uint32_t queue = can.receiver != nullptr ? ISOGetClientMsgQueue(can.receiver) : 0;
    for (std::uint8_t node : {can.keycard.load(), can.download.load()}) {
        ISOUnregisterReceivePGN(kProprietaryA, &OnDeviceFrame, node, queue);
        ISOUnregisterReceivePGN(kBroadcast, &OnSpecialFrame, node, queue);
    }
    can.handlers = false;
}

bool RpgCanSend(bool keycard, std::uint8_t destination, const std::uint8_t (&frame)[8])
{
    CanState& can = Can();
    const std::uint8_t node = keycard ? can.keycard.load() : can.download.load();
    if (!can.ready || ISOSendPGN(7, kProprietaryA, destination, frame, 8, node) != 0) {
        LogFrame(keycard ? "The Language CAN message could not be sent! Destination: 0x%02x"
                         : "The CAN message could not be sent! Destination: 0x%02x",
                 destination, frame);
        return false;
    }
    return true;
}

bool RpgCanSendQuery(std::uint8_t destination)
{
    CanState& can = Can();
    const std::uint8_t frame[8] = {0x2C, 0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const std::uint32_t pgn = destination == 0xFF ? kBroadcast : kProprietaryA;
    if (!can.ready || ISOSendPGN(7, pgn, destination, frame, 8, can.keycard.load()) != 0) {
        DebugHistoryLog(&RpgHistory(), "The CAN 40 message could not be sent!");
        return false;
    }
    return true;
}

bool RpgCanSendLanguageEnd()
{
    const std::uint8_t frame[8] = {0x1C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return RpgCanSend(false, 128, frame);
}

void RpgTakeDeviceFrame(std::uint8_t source, const std::uint8_t* data, std::uint32_t length, bool nameKnown,
                        std::uint8_t nameClass, std::uint8_t nameFunction)
{
    if (length < 1)
        return;
    const std::uint8_t kind = data[0];
    const bool bootAnswer = kind == 0x19 && length >= 2 && data[1] == 7;
    bool restarted = false;
    if (bootAnswer || kind == 0x1F || kind == 0x2D) {
        RpgDeviceList& list = RpgDevices();
        std::lock_guard lock(list.Lock());
        // A short information answer makes no record either.
        RpgDevice probe;
        if (kind == 0x2D && !RpgStoreInformation(probe, data, length))
            return;
        RpgDevice& device = list.Find(source);
        if (bootAnswer)
            device.bootMode = true;
        if (kind == 0x2D) {
            RpgStoreInformation(device, data, length);
            if (nameKnown) {
                device.nameClass = nameClass;
                device.nameFunction = nameFunction;
            }
            if (device.waiting) {
                if (device.startFollowUps) {
                    for (RpgDevice& other : list.Devices()) {
                        if (other.dependsOnAnother &&
                            (other.dependencyAddress == device.address ||
                             (other.dependencyClass == device.nameClass &&
                              other.dependencyFunction == device.nameFunction)))
                            other.dependsOnAnother = false;
                    }
                }
                device.waitForRestart = false;
                device.waiting = false;
                device.retries = 0;
                restarted = true;
            }
        }
    }
    if (restarted) {
        std::uint8_t bytes[32] = {};
        IPCMessageHeader header{};
        header.MessageType = MT_RPG_DEVICE_STATUS;
        header.MessageLength = sizeof bytes;
        std::memcpy(bytes, &header, sizeof header);
        bytes[21] = source;
        bytes[24] = 6;
        PostTo(ReprogrammingTask::kQueueName, bytes, sizeof bytes);
    }
    // The session reads the answer's first four bytes.
    if ((kind == 0x19 || kind == 0x50) && length >= 4) {
        std::uint8_t bytes[kRpgDeviceResponseLength] = {};
        IPCMessageHeader header{};
        header.MessageType = MT_RPG_DEVICE_RESPONSE;
        header.MessageLength = sizeof bytes;
        std::memcpy(bytes, &header, sizeof header);
        bytes[24] = source;
        std::memcpy(bytes + 33, data, length < 8 ? length : 8);
        PostTo(ReprogrammingPFDevices::kQueueName, bytes, sizeof bytes);
    }
}

void RpgTakeSpecialFrame(std::uint8_t source, const std::uint8_t* data, std::uint32_t length, bool nameKnown,
                         std::uint32_t nameUpper)
{
    if (source != kSpecialAddress || length < 1 || data[0] != 0x31)
        return;
    if (!nameKnown || (nameUpper >= 0x04200000u && nameUpper <= 0x043FFFFFu))
        Can().special = true;
}

bool RpgSpecialDeviceSeen() { return Can().special; }
void RpgForgetSpecialDevice() { Can().special = false; }
