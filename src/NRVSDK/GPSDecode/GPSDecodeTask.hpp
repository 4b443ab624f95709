#pragma once

#include "GPSDataObject/GPSDataObjectFactory.hpp"
#include "GPSDataObject/GPSOffsets.hpp"
#include "GPSDecode/GPSDecodeMessages.hpp"
#include "GPSDecode/GpsCanHandler.hpp"
#include "GPSDecode/GpsDefaultHandler.hpp"
#include "GPSDecode/GpsSerialHandler.hpp"
#include "GPSDecode/HitchModel.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "ISO11783/ISOClient.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "TimerService/NRVTimer.hpp"

#include <atomic>
#include <cstdint>
#include <vector>

class SystemGPSDataObject;
class SystemGPSDataObjectWriter;

constexpr std::uint32_t GPS_CAN_RECEIVERS = 4;
constexpr std::uint32_t GPS_SERIAL_RECEIVERS = 2;
constexpr std::uint32_t GPS_RECEIVERS = GPS_CAN_RECEIVERS + GPS_SERIAL_RECEIVERS;

// Sets the component's enabled bit, registers the task's histories and starts
// the task from its task-table row. 0.
std::uint32_t GPSDecodeSpawn();
// The task's thread function.
void GPSDecodeMain(void* argument);

// The one task of GPS input: owns the receivers, chooses the one that stands
// for the machine and the one for the implement, and publishes one machine
// picture (SystemGPSDataObject) per fix with the computed positions.
class GPSDecodeTask : public IPCTaskBase, public GpsReceiverOwner {
public:
    GPSDecodeTask();
    ~GPSDecodeTask() override;

    // The running task (null before its thread built it).
    static GPSDecodeTask* Instance();

    void ReceiverBecameActive() override;
    // Chooses the machine and the implement receiver from the active ones.
    void SelectReceivers();
    GpsCanHandler* FindCanReceiver(const ISO_NAME& name, std::uint8_t bus);
    GpsSerialHandler* FindSerialReceiver(std::uint32_t port);

    GpsReceiverBase* GetHighPriorityReceiver() const { return m_high; }
    GpsReceiverBase* GetSecondPriorityReceiver() const { return m_second; }
    GpsReceiverBase* GetReceiver(std::uint32_t slot) const
    {
        return slot < GPS_RECEIVERS ? m_receivers[slot] : nullptr;
    }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    std::uint32_t AddDataConsumer(const IPCMessage& message) override;
    std::uint32_t RemoveDataConsumer(const IPCMessage& message) override;
    void ProcessMessage(const IPCMessage& message) override;

private:
    struct Handler {
        std::uint32_t type;
        void (GPSDecodeTask::*handle)(const IPCMessage&);
    };
    static const Handler kHandlers[];

    void CreateObjectManagers();
    void SpawnGpsDecodeIsoTask();
    void KillGpsDecodeIsoTask();
    void LookUpCanNodes();
    void RegisterCanCallbacks();
    void UnregisterCanCallbacks();

    void OnGPSDataMessage(const IPCMessage& message);
    void HandleGPSDataUpdate(GpsReceiverBase* receiver, const GPSDataObject& record);
    void PublishAfterImplementWait();
    // The system object being filled; null before the manager has one.
    SystemGPSDataObject* CurrentSystemObject() const;
    void PublishSystemObject(SystemGPSDataObject* system);
    void HandleRequestForLatestGPSData(const IPCMessage& message);
    void HandleRS232Data(const IPCMessage& message);
    void HandleRS232PortAssignment(const IPCMessage& message);
    void HandleRVXVehicleGear(const IPCMessage& message);
    void HandleBenchmarkCalOffsets(const IPCMessage& message);
    void HandleMachineConfiguration(const IPCMessage& message);
    void HandleToggleVehicleDirection(const IPCMessage& message);
    void HandleRVXVehicleType(const IPCMessage& message);
    void HandleContextGearAndHeading(const IPCMessage& message);
    void HandleQJSetDirection(const IPCMessage& message);
    void HandleIGCanTrackEnabledState(const IPCMessage& message);
    void HandleOverrideImplementReceiver(const IPCMessage& message);
    void SendDefaultObject(const IPCMessage& message);
    void HandleGPSData(const IPCMessage& message) { OnGPSDataMessage(message); }

    void SetReceiverPriorities(GpsReceiverBase* high, GpsReceiverBase* second);
    void ClearReceiverPriorities();

    void ClearConfiguration();
    void ComputeConfigurationGeometry();
    MachineOffsets GetMachineOffsets() const;
    ImplementOffsets GetImplementOffsets(std::uint32_t i) const;
    void ComputePositions(SystemGPSDataObjectWriter& writer);
    void LogConfiguration();

    void StartGPSCANDiagnostics(std::uint8_t flag);
    void StopGPSCANDiagnostics();
    void SendDiagnosticItem(std::uint8_t item, std::uint32_t value, std::uint8_t extra);
    void SendDiagnosticPosition(std::uint8_t item, const GPSPosition& position, bool withHeading);
    void SendDiagnosticConfiguration();

    bool m_initialised = false;
    bool m_configured = false;
    NRVTimer m_selectionTimer;
    GpsCanHandler m_can[GPS_CAN_RECEIVERS];
    MutualExclusionSemaphore m_canLock;
    GpsSerialHandler m_serial[GPS_SERIAL_RECEIVERS];
    MutualExclusionSemaphore m_serialLock;
    GpsReceiverBase* m_receivers[GPS_RECEIVERS] = {};
    GPSDataObject m_defaultObject;
    GpsDefaultHandler m_default;
    std::vector<IPCCommonDataRegistrationMessage> m_machineConsumers;
    std::vector<IPCCommonDataRegistrationMessage> m_implementConsumers;
    GpsReceiverBase* m_high = nullptr;
    GpsReceiverBase* m_second = nullptr;
    IPCDataObjectManager* m_systemManager = nullptr;
    SystemGPSDataObjectFactory m_systemFactory;
    NRVTimer m_implementWaitTimer;
    MachineConfigurationMessage m_config{};
    ImplementModel m_models[GPS_CONFIG_IMPLEMENTS];

    // The task-wide state of the design, kept with the one task.
    bool m_diagnosticsActive = false;
    std::uint8_t m_predictionModel = 0;
    double m_blendedAngle = 0.0;

    ISOReceiverHandle m_isoReceiver = nullptr;
    // The display's two internal CAN functions the GPS messages arrive on:
    // NS_PLATFORM_VI (node 2 in the design) and NS_VT_AUX_COMBINE (node 1).
    struct CanFunction {
        std::uint32_t index;
        std::uint8_t node = 0xFE;
        bool registered = false;
    };
    CanFunction m_functions[2];
    bool m_callbacksWanted = false;
};
