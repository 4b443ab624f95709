#pragma once

#include "IPC/ClientAssociation.hpp"
#include "TaskController/TCE_WorkingSetConnectionUpdateInterface.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class IImplementManager;
class ISO_Device;
class TCE_Interface;
struct IsoImplementProfile;

// The working sets the display's task controller accepts, as implements.
// Each activated device description becomes an ISO_Device; any number of
// devices that only document are in use at once, but of the controllable
// ones (planters, sprayers, fertilizers) at most one: with several present
// none is used until the operator picks one. The user interface hears of
// problems and choices, the other tasks of each device's in-use state, and
// the task controller whether any device is held.
//
// The listener calls come from the task controller's thread, the rest from
// the implement interfaces task. Every entry takes the implement model lock,
// which the task holds while it handles a message or a timer, so the device
// list, the devices and the implement manager's list change on one thread
// at a time.
class ISO11783DeviceManager : public TCE_WorkingSetConnectionUpdateInterface {
public:
    // Notice codes of MT_ISO_IMPLEMENT_NOTICE.
    static constexpr std::uint32_t kNoticeNotTaken = 1;
    static constexpr std::uint32_t kNoticeChoice = 4;
    static constexpr std::uint32_t kNoticeDescriptionProblem = 6;
    static constexpr std::uint32_t kNoticeWorkingSetGone = 7;
    static constexpr std::size_t kMaxChoices = 6;
    static constexpr std::size_t kPayloadSize = 28;
    using Payload = std::array<std::uint8_t, kPayloadSize>;

    ISO11783DeviceManager();
    ~ISO11783DeviceManager() override;
    ISO11783DeviceManager(const ISO11783DeviceManager&) = delete;
    ISO11783DeviceManager& operator=(const ISO11783DeviceManager&) = delete;

    void SetImplementManager(IImplementManager* manager);
    // MT_TC_ENGINE_AVAILABLE: keeps the engine and listens to it.
    void SetTaskControllerEngine(const std::uint8_t* message, std::size_t size);
    void SetTaskControllerEngine(TCE_Interface* engine);
    // On every start of the task: the engine is handed in again.
    void ForgetTaskControllerEngine();
    // MT_ISO_IMPLEMENT_SELECTION.
    void OnSelectionReply(const std::uint8_t* message, std::size_t size);
    // MT_TC_POOL_ACTIVATION_FAILED, which the task controller sends as
    // MT_TC_POOL_ACTIVATION_FAILED.
    void ForwardRejection(const std::uint8_t* message, std::size_t size);
    void Stop();

    void OnPoolActivated(std::uint8_t nodeIndex, std::shared_ptr<const TCE_DeviceConfigurationDescription> pool,
                         std::uint32_t* taskState) override;
    void OnWorkingSetLost(std::uint8_t nodeIndex) override;
    void OnPoolDeactivated(std::uint8_t nodeIndex) override;

    // The held devices in creation order; read under the model lock.
    std::vector<ISO_Device*> GetDevices() const;
    // Where the notices go; the user interface task's queue unless a test
    // names its own.
    void SetNoticeQueue(std::uint32_t ipcId);

private:
    void ActivateDevice(ISO_Device& device);
    void DeactivateDevice(ISO_Device& device);
    void DeleteDevice(std::unique_ptr<ISO_Device> device);
    bool RemoveDevice(std::uint8_t nodeIndex);
    void RemoveAllDevices();
    void ApplyPlanterModelCode(ISO_Device& device) const;
    void ActivateTheOnlyControllable();
    std::size_t ControllableCount() const;
    bool AnyControllableActivated() const;
    void SendSelectionNotice();
    void ReportDevicesPresent();
    void SendISOImplementStatusUpdate(std::uint8_t nodeIndex, bool inUse);
    void SendNotice(std::uint32_t code, const Payload& payload = Payload{});
    ISO_Device* FindDevice(std::uint8_t nodeIndex) const;

    IImplementManager* m_implementManager = nullptr;
    TCE_Interface* m_engine = nullptr;
    std::vector<std::unique_ptr<ISO_Device>> m_devices;
    // Calls of an engine walking an old copy of its listeners may still come
    // after Stop; they find this false.
    bool m_listening = false;
    // What the engine was last told, so that it hears only of changes: it
    // counts its 1s and 0s.
    bool m_reportedPresent = false;
    std::unique_ptr<ClientAssociation> m_userInterface;
};
