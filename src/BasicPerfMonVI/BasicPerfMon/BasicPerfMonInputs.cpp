#include "BasicPerfMon/BasicPerfMonInputs.hpp"

#include <cstring>

#include "BasicPerfMon/BasicPerfMonMessages.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

constexpr const char* kTaskQueue = "AcBPMQ";
constexpr std::uint8_t kReleased = 0;

void PostUserEvent(std::uint32_t length, std::uint16_t id, std::uint8_t value8, std::uint32_t value32)
{
    const std::uint32_t queue = MsgQFindByName(kTaskQueue);
    if (queue == 0)
        return;
    std::uint8_t message[BPM_BUTTON_EVENT_SIZE] = {};
    BPMUserEvent event{};
    event.header.MessageType = MT_BPM_USER_EVENT;
    event.header.MessageLength = length;
    event.objectId = id;
    event.value8 = value8;
    event.value32 = value32;
    std::memcpy(message, &event, sizeof event);
    MsgQSend(queue, message, length, 0, 0);
}

}  // namespace

std::uint32_t BasicPerfMonInputNumber::OnValueChanged(std::uint32_t value)
{
    PostUserEvent(BPM_NUMBER_EVENT_SIZE, GetObjectId(), 0, value);
    return VIInputNumber::OnValueChanged(value);
}

std::uint32_t BasicPerfMonInputBool::OnValueChanged(bool flag)
{
    PostUserEvent(BPM_CHOICE_EVENT_SIZE, GetObjectId(), flag ? 1 : 0, 0);
    return VIInputBoolean::OnValueChanged(flag);
}

std::uint32_t BasicPerfMonInputList::OnValueChanged(std::uint8_t index)
{
    PostUserEvent(BPM_CHOICE_EVENT_SIZE, GetObjectId(), index, 0);
    return VIInputList::OnValueChanged(index);
}

std::uint32_t BasicPerfMonButton::OnButtonActivation(std::uint8_t code, std::uint16_t buttonId,
                                                     std::uint16_t parentId, std::uint8_t keyCode)
{
    if (code == kReleased)
        PostUserEvent(BPM_BUTTON_EVENT_SIZE, GetObjectId(), 0, 0);
    return VIInputButton::OnButtonActivation(code, buttonId, parentId, keyCode);
}
