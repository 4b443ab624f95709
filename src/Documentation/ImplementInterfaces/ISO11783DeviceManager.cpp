#include "ImplementInterfaces/ISO11783DeviceManager.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCSimpleDataConsumerParamsList.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ISO11783_Devices/ISO_Device.hpp"
#include "ISO11783_Devices/IsoImplementProfile.hpp"
#include "ISOTaskData/ISOTaskDataTask.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "ImplementModel/IImplementManager.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "TaskController/ISOBUSHandler/TC_Messages.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TaskController/TCE_Interface.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr IPCId_T kUserInterfaceQueue = 0x0401002C;  // "UIKX3Task"
// A planter of our own make behind this address lays its sections side by
// side: its description gives them no offsets of their own.
constexpr std::uint8_t kSideBySidePlanterAddress = 0xB0;
constexpr std::uint32_t kSideBySideModelCode = 45;
constexpr std::int32_t kPlanterType = 12;

using Lock = std::lock_guard<std::recursive_mutex>;

std::uint32_t ProblemCode(std::uint32_t flags)
{
    if ((flags & (ISO_BUILD_NO_METER | ISO_BUILD_NO_FUNCTION)) != 0)
        return 1;
    if ((flags & ISO_BUILD_NO_WIDTH) != 0)
        return 3;
    if ((flags & (ISO_BUILD_SECTION_WITHOUT_WIDTH | ISO_BUILD_SECTION_WITHOUT_OFFSET)) != 0)
        return 6;
    return 7;
}

template <typename T> void Put(ISO11783DeviceManager::Payload& payload, std::size_t at, T value)
{
    std::memcpy(payload.data() + at, &value, sizeof value);
}

bool Controllable(const ISO_Device& device)
{
    return device.Controllable;
}

} // namespace

ISO11783DeviceManager::ISO11783DeviceManager() : m_userInterface(std::make_unique<ClientAssociation>(kUserInterfaceQueue))
{
}

ISO11783DeviceManager::~ISO11783DeviceManager()
{
    Lock lock(ImplementModelLock());
    RemoveAllDevices();
}

void ISO11783DeviceManager::SetImplementManager(IImplementManager* manager)
{
    Lock lock(ImplementModelLock());
    m_implementManager = manager;
}

void ISO11783DeviceManager::SetNoticeQueue(std::uint32_t ipcId)
{
    Lock lock(ImplementModelLock());
    m_userInterface = std::make_unique<ClientAssociation>(ipcId);
}

void ISO11783DeviceManager::SetTaskControllerEngine(const std::uint8_t* message, std::size_t size)
{
    TCE_Interface* engine = nullptr;
    if (message != nullptr && size >= sizeof(TCPointerMessage))
        std::memcpy(&engine, message + offsetof(TCPointerMessage, Object), sizeof engine);
    SetTaskControllerEngine(engine);
}

void ISO11783DeviceManager::SetTaskControllerEngine(TCE_Interface* engine)
{
    Lock lock(ImplementModelLock());
    m_engine = engine;
    if (m_engine == nullptr || m_implementManager == nullptr) {
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ISO11783DeviceManager: No valid TC pointer available to process ISO Device Data\n");
        return;
    }
    // The engine keeps duplicates: a second hand-over must not make every
    // working set arrive twice.
    m_engine->RemoveConnectionUpdateHandler(this);
    m_engine->AddConnectionUpdateHandler(this);
    m_listening = true;
}

void ISO11783DeviceManager::ForgetTaskControllerEngine()
{
    Lock lock(ImplementModelLock());
    m_engine = nullptr;
    m_listening = false;
    m_reportedPresent = false;
}

void ISO11783DeviceManager::Stop()
{
    Lock lock(ImplementModelLock());
    m_listening = false;
    if (m_engine != nullptr)
        m_engine->RemoveConnectionUpdateHandler(this);
    RemoveAllDevices();
    // The engine counts: what was reported present must be taken back, or
    // its task stays active after the display stopped using it.
    ReportDevicesPresent();
}

std::vector<ISO_Device*> ISO11783DeviceManager::GetDevices() const
{
    Lock lock(ImplementModelLock());
    std::vector<ISO_Device*> devices;
    for (const auto& device : m_devices)
        devices.push_back(device.get());
    return devices;
}

ISO_Device* ISO11783DeviceManager::FindDevice(std::uint8_t nodeIndex) const
{
    for (const auto& device : m_devices)
        if (device->GetNode() == nodeIndex)
            return device.get();
    return nullptr;
}

std::size_t ISO11783DeviceManager::ControllableCount() const
{
    return static_cast<std::size_t>(std::count_if(m_devices.begin(), m_devices.end(),
                                                  [](const auto& device) { return Controllable(*device); }));
}

bool ISO11783DeviceManager::AnyControllableActivated() const
{
    return std::any_of(m_devices.begin(), m_devices.end(),
                       [](const auto& device) { return Controllable(*device) && device->IsActivated(); });
}

void ISO11783DeviceManager::ActivateDevice(ISO_Device& device)
{
    // Twice in the implement list would drive the implement twice.
    if (m_implementManager == nullptr || device.IsActivated())
        return;
    m_implementManager->AddImplement(&device);
    device.ConfigurationComplete();
    SendISOImplementStatusUpdate(device.GetNode(), true);
}

void ISO11783DeviceManager::DeactivateDevice(ISO_Device& device)
{
    if (m_implementManager == nullptr || !device.IsActivated())
        return;
    device.Reset();
    m_implementManager->CheckForImplementStatusChange(false);
    m_implementManager->RemoveImplement(&device);
    SendISOImplementStatusUpdate(device.GetNode(), false);
}

void ISO11783DeviceManager::DeleteDevice(std::unique_ptr<ISO_Device> device)
{
    if (m_implementManager != nullptr && m_implementManager->IsImplementPresent(device.get()))
        m_implementManager->RemoveImplement(device.get());
    device.reset();
}

bool ISO11783DeviceManager::RemoveDevice(std::uint8_t nodeIndex)
{
    const auto it = std::find_if(m_devices.begin(), m_devices.end(),
                                 [nodeIndex](const auto& device) { return device->GetNode() == nodeIndex; });
    if (it == m_devices.end())
        return false;
    std::unique_ptr<ISO_Device> device = std::move(*it);
    m_devices.erase(it);
    DeactivateDevice(*device);
    DeleteDevice(std::move(device));
    return true;
}

void ISO11783DeviceManager::RemoveAllDevices()
{
    std::vector<std::unique_ptr<ISO_Device>> devices;
    devices.swap(m_devices);
    for (auto& device : devices) {
        DeactivateDevice(*device);
        DeleteDevice(std::move(device));
    }
}

void ISO11783DeviceManager::ApplyPlanterModelCode(ISO_Device& device) const
{
    if (device.ImplementType == kPlanterType && device.ManufacturerCode == OwnManufacturerCode &&
        ISOGetNodeAddress(device.GetNode()) == kSideBySidePlanterAddress)
        device.ImplementModelCode = kSideBySideModelCode;
}

void ISO11783DeviceManager::OnPoolActivated(std::uint8_t nodeIndex,
                                            std::shared_ptr<const TCE_DeviceConfigurationDescription> pool,
                                            std::uint32_t* taskState)
{
    Lock lock(ImplementModelLock());
    if (!m_listening || pool == nullptr)
        return;
    RemoveDevice(nodeIndex);
    IsoImplementProfile profile;
    if (!ClassifyWorkingSet(pool->GetDeviceClass(), pool->GetDeviceFunction(), profile)) {
        SendNotice(kNoticeNotTaken);
    } else if (auto device = std::unique_ptr<ISO_Device>(new (std::nothrow) ISO_Device(m_engine, nodeIndex))) {
        // The description is read only here; no device keeps it.
        const std::uint32_t flags = device->BuildFromDeviceDescription(*pool, profile);
        ApplyPlanterModelCode(*device);
        device->Controllable = IsControllableImplementType(profile.typeCode);
        device->SetWorkingSetTaskStatus(taskState != nullptr ? static_cast<std::int32_t>(*taskState) : 0);
        if (flags != 0) {
            Payload payload{};
            Put(payload, 0, ProblemCode(flags));
            SendNotice(kNoticeDescriptionProblem, payload);
        }
        if ((flags & ISO_BUILD_FATAL) != 0) {
            DeleteDevice(std::move(device));
        } else {
            ISO_Device& held = *device;
            m_devices.push_back(std::move(device));
            if (!held.Controllable || ControllableCount() <= 1) {
                ActivateDevice(held);
            } else {
                // The operator must choose among them.
                for (const auto& other : m_devices)
                    if (Controllable(*other))
                        DeactivateDevice(*other);
            }
        }
    }
    SendSelectionNotice();
    ReportDevicesPresent();
}

void ISO11783DeviceManager::OnPoolDeactivated(std::uint8_t nodeIndex)
{
    Lock lock(ImplementModelLock());
    if (!m_listening || !RemoveDevice(nodeIndex))
        return;
    if (ControllableCount() > 1) {
        for (const auto& device : m_devices)
            if (Controllable(*device))
                DeactivateDevice(*device);
    } else {
        ActivateTheOnlyControllable();
    }
    SendSelectionNotice();
    ReportDevicesPresent();
}

void ISO11783DeviceManager::ActivateTheOnlyControllable()
{
    for (const auto& device : m_devices)
        if (Controllable(*device))
            ActivateDevice(*device);
}

void ISO11783DeviceManager::OnWorkingSetLost(std::uint8_t nodeIndex)
{
    Lock lock(ImplementModelLock());
    if (!m_listening || FindDevice(nodeIndex) == nullptr)
        return;
    SendNotice(kNoticeWorkingSetGone);
    OnPoolDeactivated(nodeIndex);
}

void ISO11783DeviceManager::SendSelectionNotice()
{
    Payload payload{};
    if (ControllableCount() < 2 || AnyControllableActivated()) {
        payload[0] = 1;
        SendNotice(kNoticeChoice, payload);
        return;
    }
    std::size_t count = 0;
    for (const auto& device : m_devices) {
        if (count == kMaxChoices)
            break;
        if (!Controllable(*device) || device->Configured)
            continue;
        const std::size_t at = 2 + 4 * count;
        payload[at] = device->GetNode();
        payload[at + 1] = static_cast<std::uint8_t>(device->ImplementType);
        Put(payload, at + 2, device->ManufacturerCode);
        ++count;
    }
    payload[0] = static_cast<std::uint8_t>(count);
    SendNotice(kNoticeChoice, payload);
}

void ISO11783DeviceManager::OnSelectionReply(const std::uint8_t* message, std::size_t size)
{
    if (message == nullptr || size < sizeof(ISOImplementSelectionMessage))
        return;
    ISOImplementSelectionMessage reply;
    std::memcpy(&reply, message, sizeof reply);
    if (reply.NoticeCode != kNoticeChoice)
        return;
    Lock lock(ImplementModelLock());
    if (reply.Answer != 1) {
        SendSelectionNotice();
        return;
    }
    // A late second answer must not put a second controllable implement in use.
    if (AnyControllableActivated())
        return;
    if (ISO_Device* device = FindDevice(reply.ChosenNode)) {
        ActivateDevice(*device);
        SendSelectionNotice();
    }
}

void ISO11783DeviceManager::ForwardRejection(const std::uint8_t* message, std::size_t size)
{
    if (message == nullptr || size < sizeof(TCPoolActivationFailedMessage))
        return;
    TCPoolActivationFailedMessage failure;
    std::memcpy(&failure, message, sizeof failure);
    Payload payload{};
    Put(payload, 0, failure.ManufacturerCode);
    payload[2] = failure.IndustryGroup;
    Put(payload, 4, failure.IdentityNumber);
    payload[8] = failure.DeviceClass;
    payload[9] = static_cast<std::uint8_t>(failure.ObjectPoolError);
    Put(payload, 10, failure.FaultingObjectId);
    Lock lock(ImplementModelLock());
    SendNotice(kNoticeDescriptionProblem, payload);
}

void ISO11783DeviceManager::ReportDevicesPresent()
{
    const bool present = !m_devices.empty();
    if (m_engine == nullptr || present == m_reportedPresent)
        return;
    m_engine->SetTaskActive(present ? 1 : 0);
    m_reportedPresent = present;
}

void ISO11783DeviceManager::SendISOImplementStatusUpdate(std::uint8_t nodeIndex, bool inUse)
{
    IPCSimpleDataConsumerParamsList* producers = ImplementModelGetProducers();
    if (producers == nullptr) {
        DebugHistoryLog(ImplementInterfacesLog(),
                        "STATUS - ISO11783DeviceManager::SendISOImplementStatusUpdate() - NULL task pointer!");
        return;
    }
    auto message = IPCMakeMessage<ISODeviceStatusMessage>(MT_ISO_DEVICE_STATUS);
    message.NodeIndex = nodeIndex;
    message.InUse = inUse ? 1 : 0;
    if (producers->SendToConsumers(&message, 0, 0) != 0)
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ISO11783DeviceManager::SendISOImplementStatusUpdate() - "
                                                  "Error during send of MT_ISO_DEVICE_STATUS");
}

void ISO11783DeviceManager::SendNotice(std::uint32_t code, const Payload& payload)
{
    auto message = IPCMakeMessage<ISOImplementNoticeMessage>(MT_ISO_IMPLEMENT_NOTICE);
    message.NoticeCode = code;
    std::memcpy(message.Payload, payload.data(), payload.size());
    // Until the user interface has its queue the notice has nowhere to go.
    m_userInterface->SendMessage(&message, 0, 0);
}
