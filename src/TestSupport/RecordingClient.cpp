#include "TestSupport/RecordingClient.hpp"

#include <memory>

#include "CANController/CANControllerService.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/BypassInbox.hpp"
#include "TimerService/TimerService.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIObjectPool.hpp"

namespace testsupport {

namespace {

constexpr std::uint8_t kBus = 1;
constexpr std::uint8_t kTerminalAddress = 38;
constexpr std::uint32_t kBypassRegion = 4096;
constexpr std::uint32_t kReceiverTaskId = 2700;
constexpr std::uint32_t kReceiverDepth = 300;

bool Passes()
{
    if (!ISOTheStack().WaitForPasses(2))
        return false;
    CANControllerSettle();
    return true;
}

}  // namespace

RecordingClient::RecordingClient(const char* dataRoot) : m_terminal(ISO_NO_NODE)
{
    MsgQReleaseAll();
    OSWrapperInit();
    TimerServiceSetClock(&m_clock);
    FSSetDataRoot(dataRoot);
    VIAPI_StartRun();
    if (CANControllerStart() != 0 || ISOInitStack() != 0)
        return;
    CANBypass_CreateInfo();
    m_receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, kReceiverTaskId, TASKDB_NO_INDEX, kReceiverDepth);
    ISO_NAME name;
    ISOBuildNAME(1, 2, 4, 3, 29, 0, 5, 33, 1, &name);
    m_terminal = ISOAddInternalNode(kTerminalAddress, &name, kBus, nullptr, 0);
    if (m_receiver == nullptr || m_terminal >= ISO_MAX_INTERNAL_NODES || !Passes())
        return;
    m_clock.Advance(ISO_CLAIM_WAIT_MS + 2);
    if (!Passes() || CANBypass_RegisterCallback(&BypassInbox::OnMessage, m_terminal, kBypassRegion) != 0)
        return;
    BypassInbox::Instance().Clear();
    m_ready = true;
}

RecordingClient::~RecordingClient()
{
    if (m_terminal != ISO_NO_NODE)
        CANBypass_Close(m_terminal);
    ISOShutdownStack();
    if (m_receiver != nullptr)
        ISOCloseClientMsgReceiver(m_receiver);
    CANBypass_DeleteInfo();
    CANControllerStop();
    TimerServiceSetClock(nullptr);
    VIAPI_StartRun();
    BypassInbox::Instance().Clear();
}

void RecordingClient::Attach(VI& client, VIObjectPool& pool)
{
    VIAPIContext& context = client.GetContext();
    context.terminalNode = m_terminal;
    context.terminalAddress = kTerminalAddress;
    context.canChannel = kBus;
    context.state = VIAPIState::StartupRequestsSent;
    client.SetObjectPool(&pool);
    pool.SetVI(&client);
}

std::vector<RecordingClient::Bytes> RecordingClient::Take(std::size_t count)
{
    return BypassInbox::Instance().TakeCount(count);
}

std::vector<RecordingClient::Bytes> RecordingClient::Peek() const { return BypassInbox::Instance().Peek(); }

void RecordingClient::Clear() { BypassInbox::Instance().Clear(); }

void RecordingClient::Inject(VI& client, const Bytes& bytes)
{
    std::unique_ptr<VTMessage> message;
    if (bytes.size() <= VTSmallMessage::kCapacity)
        message = std::make_unique<VTSmallMessage>();
    else
        message = std::make_unique<VTLargeMessage>();
    message->SetKind(VT_MSG_KIND_VT_TO_ECU);
    if (!message->SetMessageLength(static_cast<std::uint32_t>(bytes.size())))
        return;
    std::copy(bytes.begin(), bytes.end(), message->GetBuffer());
    client.HandleMessage(message.get());
}

} // namespace testsupport
