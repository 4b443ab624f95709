/*
 * Carries brightness and light changes between the CCD bus and the terminal's own message pump, in
 * both directions. Inbound, registered messages land on g_queue, ReceiveLoop takes them off on its
 * own thread, VTCCDTranslate turns them into four-byte events and Post hands those to the
 * terminal's connection. Outbound, VTCCDSendBrightness converts a change in percent into signed
 * steps and transmits them directly, without the queue or the thread. VTCCDStart and VTCCDStop own
 * the queue and thread handles.
 */
#include "PlatformVT/VTCCDLink.hpp"

#include <atomic>

#include "CCDServ/CCDServ.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PlatformVT/VT.hpp"

namespace {

constexpr std::uint8_t kBrightnessId = 0x69;
constexpr std::uint8_t kLightsId = 0xBC;
constexpr std::uint8_t kIds[] = {kBrightnessId, kLightsId};
constexpr std::uint8_t kNetworkBrightnessData = 0x24;
constexpr std::uint8_t kOriginCcd = 1;
constexpr std::uint8_t kItemBrightness = 0;
constexpr std::uint8_t kItemLights = 1;
constexpr std::uint8_t kLightsBit = 0x08;
constexpr std::uint32_t kQueueDepth = 10;
constexpr std::uint32_t kTask = 2900;
constexpr std::uint32_t kSource = 255;

std::uint32_t g_queue = MSGQ_NULL_ID;
ThreadHandle g_thread = nullptr;

void Post(const std::uint8_t event[4])
{
    VTConnection& pump = TheVT().GetConnection();
    if (!pump.IsInitialized())
        return;
    // Without a message buffer the event is dropped; the buffer is given back here once it has
    // been posted.
    if (VTMessage* message = pump.NewMessage(4)) {
        message->SetData(event, 4, VT_MSG_KIND_PROPRIETARY);
        message->SetSource(kSource);
        pump.PostCopy(message);
        pump.ReleaseMessage(message);
    }
}

void ReceiveLoop(void*)
{
    std::uint8_t buffer[CCD_MAX_MSG_LENGTH];
    for (;;) {
        const int length = MsgQReceive(g_queue, buffer, sizeof buffer, MSGQ_WAIT_FOREVER);
        if (length <= 0)
            continue;
        // A first byte of zero ends the thread; VTCCDStop sends exactly that, and neither
        // registered id is zero.
        if (buffer[0] == 0)
            break;
        std::uint8_t event[4];
        if (VTCCDTranslate(buffer, static_cast<std::uint32_t>(length), event))
            Post(event);
    }
}

bool Send(std::int32_t step)
{
    // The step travels as a two's complement byte, so -5 leaves as 0xFB; callers keep it within
    // -128 to 127.
    const std::uint8_t message[4] = {kBrightnessId, 0, 0, static_cast<std::uint8_t>(static_cast<std::int8_t>(step))};
    return CCDServTxMsg(sizeof message, message) == CCD_OK;
}

}  // namespace

bool VTCCDTranslate(const std::uint8_t* message, std::uint32_t length, std::uint8_t event[4])
{
    // A message shorter than its fields carries nothing.
    if (message == nullptr || length < 2)
        return false;
    event[0] = kNetworkBrightnessData;
    event[1] = kOriginCcd;
    // A level of zero yields no event. Others are scaled from 1..255 to percent, rounding down:
    // 128 becomes 50 and 255 becomes 100.
    if (message[0] == kBrightnessId && message[1] != 0) {
        event[2] = kItemBrightness;
        event[3] = static_cast<std::uint8_t>(std::uint32_t{message[1]} * 100u / 255u);
        return true;
    }
    // Byte 2 tells whether the light bit is meant, byte 1 its state: BC 08 08 gives on, BC 00 08
    // gives off, and BC 08 00 gives no event.
    if (message[0] == kLightsId && length >= 3 && (message[2] & kLightsBit) != 0) {
        event[2] = kItemLights;
        event[3] = (message[1] & kLightsBit) != 0 ? 1 : 0;
        return true;
    }
    return false;
}

void VTCCDStart()
{
    g_queue = MsgQCreate(kQueueDepth, CCD_MAX_MSG_LENGTH);
    if (g_queue == MSGQ_NULL_ID) {
        DebugPrintf("VT: ERROR - couldn't create CCD Rx queue.\n");
        return;
    }
    MsgQSetName(g_queue, "VTCCDRxQ");
    g_thread = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kTask, TASKDB_NO_INDEX, &ReceiveLoop);
    if (g_thread == nullptr) {
        DebugPrintf("VT: ERROR - couldn't spawn CCD Rx thread.\n");
        return;
    }
    // Registered last, when the queue and its reader both exist.
    for (std::uint8_t id : kIds)
        if (CCDServRxMsgRegister(id, g_queue) != CCD_OK)
            DebugPrintf("VT: ERROR - couldn't register handler for CCD %02x\n", id);
}

void VTCCDStop()
{
    if (g_queue == MSGQ_NULL_ID)
        return;
    for (std::uint8_t id : kIds)
        if (CCDServRxMsgUnregister(id, g_queue) != CCD_OK)
            DebugPrintf("VT: ERROR - couldn't unregister handler for CCD %02x\n", id);
    // The thread must be gone before the queue is deleted, because ReceiveLoop keeps receiving on
    // g_queue.
    if (g_thread != nullptr) {
        const std::uint8_t stop = 0;
        MsgQSend(g_queue, &stop, sizeof stop, MSGQ_WAIT_FOREVER);
        WaitForThreadExit(g_thread);
        g_thread = nullptr;
    }
    MsgQDelete(g_queue);
    g_queue = MSGQ_NULL_ID;
}

void VTCCDSendBrightness(std::int32_t requested, std::int32_t previous)
{
    if (previous == -1)
        return;
    // From 50 to 60 percent gives 10 * 254 / 100 = 25. The full range gives 254, sent as 127 and
    // 127 upwards or -128 and -126 downwards.
    const std::int32_t step = (requested - previous) * 254 / 100;
    if (step == 0)
        return;
    // A step beyond one byte goes in two; when the first is not queued the
    // second carries no change.
    if (step > 127) {
        Send(Send(127) ? step - 127 : 0);
    } else if (step < -128) {
        Send(Send(-128) ? step + 128 : 0);
    } else {
        Send(step);
    }
}
