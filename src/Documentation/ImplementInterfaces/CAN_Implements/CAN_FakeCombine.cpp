#include "CAN_Implements/CAN_FakeCombine.hpp"

#include "IPC/IPCMessage.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"

#include <cstddef>

namespace {

constexpr std::uint8_t kGlobalFormat = 0xFF;
constexpr std::uint8_t kGlobalSpecific = 0xFF;
// Byte 3 bits 2-3: 1 while the machine records.
constexpr std::uint8_t kRecordingMask = 0x0C;
constexpr std::uint8_t kRecording = 0x04;

// MT_IMPLEMENT_RECORDING_COMMAND as the harvesting machine's presence sends
// it: the state as a 32-bit word.
struct RecordingWordMessage {
    IPCMessageHeader Header;
    std::uint32_t Recording;
    std::uint8_t Pad[40];
};
static_assert(offsetof(RecordingWordMessage, Recording) == 20);
static_assert(sizeof(RecordingWordMessage) == 64);

} // namespace

CAN_FakeCombine::CAN_FakeCombine()
{
    ImplementType = 2;
    MachineType = 6;
    Model = 2;
    ImplementLogFrequency = 1;
}

void CAN_FakeCombine::RestartConfiguration()
{
    NotificationPending = true;
    Reset();
}

void CAN_FakeCombine::HandleCANMessage(CAN_MessageBase* message)
{
    // Byte 3 carries the recording state: a shorter frame says nothing.
    if (message == nullptr || message->GetLength() < 4 || message->GetPDUFormat() != kGlobalFormat ||
        message->GetPDUSpecific() != kGlobalSpecific || message->GetByte(CAN_COMMAND) != MACHINE_FRAME_ID)
        return;
    NotifyThatWeAreConnectedToAQuenbyHarvestingMachine();
    OnRecordingStateChange((message->GetByte(CAN_DATA_3) & kRecordingMask) == kRecording ? 1 : 0);
}

void CAN_FakeCombine::NotifyThatWeAreConnectedToAQuenbyHarvestingMachine()
{
    if (!NotificationPending)
        return;
    ConfigurationComplete();
    if (ImplementModelGetProducers() == nullptr)
        return;
    auto message = IPCMakeMessage<ImplementControllerTypeMessage>(MT_IMPLEMENT_CONTROLLER_TYPE);
    message.BasicMessage.Header.SenderQueueId = ImplementModelGetTaskQueue();
    message.QBCANOnline = 1;
    message.RS232Online = 0;
    if (!PublishSimpleData(&message, sizeof message, 0)) {
        DebugPrintf("ERROR - CAN_FakeCombine::NotifyThatWeAreConnectedToAQuenbyHarvestingMachine() - Error during "
                    "send of MT_IMPLEMENT_CONTROLLER_TYPE to Recording Source\n");
        return;
    }
    NotificationPending = false;
}

void CAN_FakeCombine::OnRecordingStateChange(std::uint32_t recording)
{
    if (recording == LastRecordingState)
        return;
    LastRecordingState = recording;
    auto message = IPCMakeMessage<RecordingWordMessage>(MT_IMPLEMENT_RECORDING_COMMAND);
    message.Header.SenderQueueId = ImplementModelGetTaskQueue();
    message.Recording = recording;
    if (!PublishSimpleData(&message, sizeof message, 0))
        DebugPrintf("ERROR - CAN_FakeCombine::OnRecordingStateChange Message Send Failed\n");
}
