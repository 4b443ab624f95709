#include "ReprogrammingUI/ReprogrammingWidgets.hpp"

#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "ReprogrammingUI/ReprogrammingUI.hpp"
#include "VIAPI/VIAPI.hpp"

namespace {

constexpr std::uint8_t kReleased = 0;
constexpr std::uint16_t kWorkingSet = 256, kMessageListMask = 1193, kProgress = 5024;

void Post(const char* queueName, std::uint32_t type, std::uint32_t length, std::uint16_t value, const char* failure)
{
    RpgMessage m(type, length);
    m.Put<std::uint16_t>(20, value);
    const std::uint32_t queue = MsgQFindByName(queueName);
    if (queue == MSGQ_NULL_ID || MsgQSend(queue, m.bytes, m.size, 0) != 0)
        DebugPrintf("%s", failure);
}

}  // namespace

std::uint32_t ReprogrammingButton::OnButtonActivation(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                                      std::uint8_t keyCode)
{
    if (code == kReleased) {
        std::uint16_t ack = 0;
        switch (GetObjectId()) {
        case 1009: ack = 7; break;
        case 1019: ack = 6; break;
        case 1026:
        case 1333: ack = 8; break;
        case 5020: ack = 3; break;
        default:
            DebugPrintf("tRpgUI: Received invalid button activation message, ID= %d\r\n", int{GetObjectId()});
            break;
        }
        if (ack == 3)
            VIAPI_ChangeNumericValue(kProgress, 0, Context());
        if (ack == 7 || ack == 8)
            VIAPI_ChangeActiveMask(kWorkingSet, kMessageListMask, Context());
        if (ack != 0)
            Post(ReprogrammingTask::kQueueName, MT_RPG_USER_ACK, 64, ack, "RpgVI: Failed to send message to RpgTask\n");
    }
    return VIInputButton::OnButtonActivation(code, buttonId, parentId, keyCode);
}

std::uint32_t ReprogrammingListerButton::OnButtonActivation(std::uint8_t code, std::uint16_t buttonId,
                                                            std::uint16_t parentId, std::uint8_t keyCode)
{
    if (code == kReleased) {
        const std::uint16_t id = GetObjectId();
        ReprogrammingListerButtonReleased(id);
        if (id == RPG_BUTTON_CHANGE_VERSION || id == RPG_BUTTON_ACCEPT || id == RPG_BUTTON_CANCEL_CHOICE)
            Post(ReprogrammingUI::kQueueName, MT_RPG_BUTTON, 44, id, "RpgVI: Failed to send message to RpgUI\n");
    }
    return VIInputButton::OnButtonActivation(code, buttonId, parentId, keyCode);
}

std::uint32_t ReprogrammingList::OnValueChanged(std::uint8_t index)
{
    Post(ReprogrammingUI::kQueueName, MT_RPG_LIST_SELECTION, 64, index, "RpgVI: Failed to send message to RpgUI\n");
    return VIInputList::OnValueChanged(index);
}

std::uint32_t ReprogrammingAlarmMask::RespondKeyActivation(std::uint8_t code, std::uint16_t keyId)
{
    if (GetObjectId() == ReprogrammingAlarm::kIncompatibleAlarm)
        RpgAlarm1327().OnAcknowledge(code);
    else
        RpgAlarm5035().OnAcknowledge(code);
    return VIAlarmMask::RespondKeyActivation(code, keyId);
}

void ReprogrammingWrapPoolObjects(VIObjectPool* pool)
{
    if (pool == nullptr)
        return;
    for (std::uint16_t id : {5020, 1009, 1019, 1026, 1333})
        new ReprogrammingButton(pool, id);
    for (std::uint16_t id : {RPG_BUTTON_CHANGE_VERSION, RPG_BUTTON_ACCEPT, RPG_BUTTON_CANCEL_CHOICE})
        new ReprogrammingListerButton(pool, id);
    new ReprogrammingList(pool, 1075);
    new ReprogrammingAlarmMask(pool, ReprogrammingAlarm::kReprogrammingAlarm);
    new ReprogrammingAlarmMask(pool, ReprogrammingAlarm::kIncompatibleAlarm);
}
