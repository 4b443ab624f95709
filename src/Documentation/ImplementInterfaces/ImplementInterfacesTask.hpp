#pragma once

#include "IPC/IPCDataObjectKey.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ImplementInterfaces/ISO11783DeviceManager.hpp"
#include "ImplementInterfaces/ImplementManager.hpp"
#include "ImplementModel/ImplementInterfacesDataObject.hpp"

#include <cstdint>

struct CANFrame;
class IPCDataObjectManager;

// "tImpIntTsk" on "FdImplementInterfacesQ": owns the implement manager with
// every implement, the task-controller device manager, the region in which
// the implement data object is published and the receive path of implement
// CAN frames. It holds almost no logic of its own: it subscribes to what
// the implements need, turns the implement frames into messages on its own
// queue and hands every message to the manager, so all implement work runs
// on this one thread.
class ImplementInterfacesTask : public IPCTaskBase {
public:
    static constexpr std::int32_t QUEUE_DEPTH = 255;
    static constexpr std::int32_t MAX_MESSAGE_SIZE = 512;
    // How often the claim of the implement node is looked at.
    static constexpr std::uint32_t NODE_POLL_MS = 50;

    // The table says which implements the manager makes (tests hand in
    // their own).
    explicit ImplementInterfacesTask(const ImplementCreationTable& table = DefaultImplementCreationTable());
    ~ImplementInterfacesTask() override;

    // The one task, null while none exists.
    static ImplementInterfacesTask* GetInstance();
    // Owner of every implement timer and destination of the forwarded frames.
    static std::uint32_t GetTaskQueue();
    // The queue of the task's own ISO client receiver, which the forwarded
    // frames name as their sender; 0 without one.
    static std::uint32_t GetISOClientQueue();

    // Receive callback of the implement frames, on the ISO stack's receiver
    // thread: posts a copy of each frame an implement may want to the task's
    // queue and touches nothing else.
    static void ISORxCallBack(const std::uint8_t* data, const CANFrame* frame);

    ImplementManager& GetImplementManager() { return m_implementManager; }
    ISO11783DeviceManager& GetDeviceManager() { return m_deviceManager; }
    IPCDataObjectManager* GetDataObjectManager() const { return m_dataObjectManager; }
    std::uint8_t GetImplementNode() const;

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    void ProcessMessage(const IPCMessage& message) override;

private:
    struct Handler {
        std::uint32_t type;
        void (ImplementInterfacesTask::*handle)(const IPCMessage& message);
    };
    static const Handler kHandlers[];

    bool WaitForDisplayServices();
    bool WaitForImplementNode();
    void CreateDataObjects();
    void Subscribe();
    void RegisterCallbacks();
    void UnregisterCallbacks();

    void OnSetupData(const IPCMessage& message);
    void OnRS232Data(const IPCMessage& message);
    void OnPortAssignment(const IPCMessage& message);
    void OnNothing(const IPCMessage& message);
    void OnRecordingSourceState(const IPCMessage& message);
    void OnUnitSystem(const IPCMessage& message);
    void OnCANMessage(const IPCMessage& message);
    void OnSelection(const IPCMessage& message);
    void OnConfiguration(const IPCMessage& message);
    void OnRuntimeDataRequest(const IPCMessage& message);
    void OnRateData(const IPCMessage& message);
    void OnSelectedCrop(const IPCMessage& message);
    void OnCottonNotice(const IPCMessage& message);
    void OnLoadClosed(const IPCMessage& message);
    void OnSectionCommand(const IPCMessage& message);
    void OnLookAheadTimes(const IPCMessage& message);
    void OnSectionControlState(const IPCMessage& message);
    void OnTimer(const IPCMessage& message);
    void OnEngineAvailable(const IPCMessage& message);
    void OnDescriptionRejected(const IPCMessage& message);

    IPCDataObjectKey m_dataObjectKey{MT_IMPLEMENT_DATA_OBJECT};
    ImplementInterfacesDataObjectFactory m_factory;
    ISOReceiverHandle m_receiver = nullptr;
    ImplementManager m_implementManager;
    ISO11783DeviceManager m_deviceManager;
    IPCDataObjectManager* m_dataObjectManager = nullptr;
    bool m_callbacksRegistered = false;
};

// Whether the callback passes the frame on.
bool ImplementFrameWanted(const CANFrame& frame, const std::uint8_t* data);

// Passes a serial-port assignment on to field documentation.
void ForwardRS232PortStatus(const IPCMessage& message);

// Sets the task's enabled bit and spawns its task-table row (group 1, id
// 1000): 0, or 81 when the spawn failed.
std::uint32_t StartImplementInterfacesTask();
void ImplementInterfacesTaskMain(void* argument);

// The PGNs whose frames the task receives, in registration order.
constexpr std::uint32_t IMPLEMENT_RECEIVE_PGNS[] = {0xEF00, 0xFFFF, 0xFFFE, 0xFF17, 0xFEF2, 0xEFD2, 0xFFFA};
