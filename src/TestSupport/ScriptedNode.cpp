#include "TestSupport/ScriptedNode.hpp"

#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "OSWrapper/TaskDB.hpp"

namespace testsupport {

namespace {

constexpr std::uint32_t kReceiverTask = 2500;
constexpr std::uint32_t kReceiverDepth = 256;

}  // namespace

bool ScriptedNode::Start(const CANControllerConfig& controller, std::uint8_t bus, std::uint8_t address,
                         std::uint32_t identity, int receiverInstance)
{
    ISO_NAME name;
    // An implement of the agricultural industry group that can move on when
    // its address is taken.
    ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, 0x2AB, identity, &name);
    return Start(controller, bus, address, name, receiverInstance);
}

bool ScriptedNode::Start(const CANControllerConfig& controller, std::uint8_t bus, std::uint8_t address,
                         const ISO_NAME& name, int receiverInstance)
{
    m_device = controller.deviceName;
    m_controllerStarted = CANControllerStart(controller) == 0;
    if (!m_controllerStarted)
        return false;
    IsoStackConfig config;
    config.controller = {controller.deviceName, controller.rxQueueName,
                         {controller.txQueueNames[0], controller.txQueueNames[1]}};
    config.taskIndex = receiverInstance;
    stack = std::make_unique<IsoStack>(config);
    if (stack->InitStack() != 0)
        return false;
    receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, kReceiverTask, receiverInstance, kReceiverDepth);
    if (receiver == nullptr)
        return false;
    node = stack->AddInternalNode(address, &name, bus, nullptr, Queue());
    return node != ISO_NO_NODE;
}

void ScriptedNode::Stop()
{
    if (stack)
        stack->ShutdownStack();
    if (receiver != nullptr)
        ISOCloseClientMsgReceiver(receiver);
    receiver = nullptr;
    if (m_controllerStarted)
        CANControllerStop(m_device);
    m_controllerStarted = false;
    stack.reset();
    node = ISO_NO_NODE;
}

std::uint32_t ScriptedNode::Queue() const
{
    return receiver != nullptr ? ISOGetClientMsgQueue(receiver) : 0;
}

bool ScriptedNode::IsClaimed() const
{
    return stack && node != ISO_NO_NODE && stack->GetAddressClaimStatus(node) == ISO_AC_SUCCESS;
}

std::uint8_t ScriptedNode::Address() const
{
    return stack && node != ISO_NO_NODE ? stack->GetNodeAddress(node) : ISO_NULL_ADDRESS;
}

void PeriodicThread::Start(std::chrono::milliseconds period, std::function<void()> tick)
{
    if (m_thread.joinable())
        return;
    m_thread = std::jthread([this, period, tick = std::move(tick)](std::stop_token stop) {
        std::mutex idle;
        std::unique_lock lock(idle);
        while (!stop.stop_requested()) {
            tick();
            m_wake.wait_for(lock, stop, period, [] { return false; });
        }
    });
}

void PeriodicThread::Stop()
{
    if (m_thread.joinable()) {
        m_thread.request_stop();
        m_thread.join();
    }
}

bool AwaitUnder(std::mutex& lock, std::condition_variable& changed, const std::function<bool()>& pred,
                std::chrono::milliseconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    std::unique_lock held(lock);
    while (true) {
        held.unlock();
        const bool done = pred();
        held.lock();
        if (done)
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        changed.wait_for(held, std::chrono::milliseconds(20));
    }
}

}  // namespace testsupport
