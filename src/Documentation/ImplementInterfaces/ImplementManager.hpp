#pragma once

#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSRControllerParameters.hpp"
#include "ImplementModel/IImplementManager.hpp"
#include "ImplementModel/ImplementBase.hpp"
#include "TimerService/NRVTimer.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <memory>

class CAN_AirCart_Master;
class CAN_KRC_Master;
class FDSRConfigDataObject;
class FDSRRunTimeDataObject;
class IPCDataObjectManager;
class MBCRateDataObject;
class RS232_Implement;

// Controller types of the documentation at which the serial controllers
// begin; the types below are CAN controllers or none.
constexpr std::int32_t IMPLEMENT_FIRST_SERIAL_TYPE = 18;
constexpr std::int32_t IMPLEMENT_TYPE_CROP_SENSOR = 25;
constexpr std::int32_t IMPLEMENT_TYPE_AIR_CART = 7;
constexpr std::size_t IMPLEMENT_SERIAL_TYPE_COUNT = 29;

// How the manager makes its implements. A row without a function creates
// nothing: each family fills its row when it is built. Tests put recording
// implements in the rows.
struct ImplementCreationTable {
    using FamilyFactory = ImplementBase* (*)(IImplementManager& manager);
    using SerialFactory = RS232_Implement* (*)(const FDSRControllerParameters& parameters);

    // Seeding controller, liquid rate controller, sprayer, spreader, harvest
    // machine announcement, rate-controller family master, air cart master:
    // created in this order by Initialize.
    std::array<FamilyFactory, 7> families{};
    // Indexed by the documentation controller type.
    std::array<SerialFactory, IMPLEMENT_SERIAL_TYPE_COUNT> serial{};
    SerialFactory cropSensor = nullptr;
    // The two harvest machines the selection switches between, and the
    // place of a forage harvester (left empty by the program).
    FamilyFactory combine = nullptr;
    FamilyFactory cotton = nullptr;
    FamilyFactory forage = nullptr;
};

// What the program creates today.
ImplementCreationTable DefaultImplementCreationTable();

// Keeps the implements the display talks to and is the only way messages
// reach them: it creates the CAN families once, creates and removes serial
// controllers and the crop sensor as the documentation configuration asks,
// swaps the harvest machine when a harvester announces itself, and drives
// the implements from four timers. What it tells the rest of the system (the
// recording command, the controller types, the implement data object and the
// documentation run-time fill) is in ImplementManagerStatus.cpp.
//
// Runs on the implement interfaces task's thread only and takes no lock.
class ImplementManager : public IImplementManager {
public:
    static constexpr std::uint32_t RATE_DELAY_MS = 100;
    static constexpr std::uint32_t DETECTION_DELAY_MS = 12000;
    static constexpr std::uint32_t POLL_PERIOD_MS = 200;

    explicit ImplementManager(const ImplementCreationTable& table = DefaultImplementCreationTable());
    ~ImplementManager() override;
    ImplementManager(const ImplementManager&) = delete;
    ImplementManager& operator=(const ImplementManager&) = delete;

    // The copies the implement data object is published from; null (nothing
    // published) until the task has created them.
    void SetDataObjectManager(IPCDataObjectManager* manager) { m_dataObjectManager = manager; }

    void Initialize();
    void Start();
    void Stop() {}
    // The detection timer alone: the task stops it while stopped.
    void StopDetectionTimer() { m_detectionTimer.Stop(); }

    // IImplementManager
    ImplementBase* AddImplement(ImplementBase* implement) override;
    void RemoveImplement(ImplementBase* implement) override;
    bool IsImplementPresent(const ImplementBase* implement) const override;
    void CheckForImplementStatusChange(bool forced) override;
    const ImplementList& GetImplementList() const override { return m_implements; }
    std::uint32_t GetEquipmentModelCode(const ImplementBase& implement) const override;

    // Message handlers; the task hands each message over as received.
    void HandleSetupDataChange(const std::uint8_t* message);
    void HandleSelectedCrop(const std::uint8_t* message);
    void HandleSectionControlStateChange();
    void HandleCANMessage(const std::uint8_t* message, std::size_t size);
    void HandleRS232Message(const std::uint8_t* message, std::size_t size);
    void HandleRuntimeDataRequest(FDSRRunTimeDataObject* runTime);
    void HandleRateData(MBCRateDataObject* rates);
    // record: the 76 body bytes of a section command.
    void HandleSectionCommand(const std::uint8_t* record);
    void HandleLookAheadTimes(std::uint32_t implementId, double offTime, double onTime);
    void HandleConfigurationData(FDSRConfigDataObject* configuration);
    void HandleUnitSystemChange(const std::uint8_t* message, std::size_t size);
    void HandleTimer(std::uint32_t timerId);
    void ForwardToCotton(const std::uint8_t* message, std::uint32_t type);
    // Field documentation closed a load (MT_NEW_LOAD): the forage harvester,
    // when there is one, tells its controller the new load's number.
    void HandleLoadClosed(const std::uint8_t* message);

    // Status publication.
    void SendAllImplementsOfflineNotification(bool canPresent, bool serialPresent);
    void UpdateImplementRecordingStatus();
    void SortImplementList();
    void PopulateAndSendImplementDataObject(const FDSRConfigChangeCode& changeCode);
    void ProcessRxRates();

    CAN_KRC_Master* GetKrcMaster() const { return m_krcMaster; }
    CAN_AirCart_Master* GetAirCartMaster() const { return m_airCartMaster; }

    // For the task's tests and the device manager.
    bool IsDetectionEnabled() const { return m_detectionEnabled; }
    bool GetRecordingStatus() const { return m_recordingStatus; }
    bool GetSectionChangeFlag() const { return m_sectionChange; }
    bool IsStatusHoldRunning() const { return m_holdRunning; }
    std::int32_t GetRevision() const { return m_revision; }
    const char* GetUnitSystemName() const { return m_unitSystemName; }
    ImplementBase* GetCurrentHarvestMachine() const { return m_harvest.current; }
    FDSRRunTimeDataObject* GetRunTimeDataObject() const { return m_runTime; }
    std::uint32_t GetRateTimerId() const { return m_rateTimerId; }
    std::uint32_t GetDetectionTimerId() const { return m_detectionTimerId; }
    std::uint32_t GetHoldTimerId() const { return m_holdTimerId; }
    std::uint32_t GetPollTimerId() const { return m_pollTimerId; }
    const NRVTimer& GetDetectionTimer() const { return m_detectionTimer; }
    const NRVTimer& GetHoldTimer() const { return m_holdTimer; }

    // The largest section count a section command can carry.
    static constexpr std::uint32_t SECTION_COMMAND_STATES = 66;

private:
    struct HarvestMachineSelection {
        ImplementBase* current = nullptr;
        std::unique_ptr<ImplementBase> combine;
        std::unique_ptr<ImplementBase> cotton;
        std::unique_ptr<ImplementBase> forage;
    };

    void ProcessRS232Controllers(FDSRConfigDataObject* configuration);
    void CheckForGreenseekerRx(FDSRConfigDataObject* configuration);
    void SelectHarvestMachine(const std::uint8_t* data, std::uint8_t length, std::uint8_t source);
    void StartTimer(NRVTimer& timer, std::uint32_t type, std::uint32_t ms, std::uint32_t id);
    bool IsDocumented(const ImplementBase* implement) const;

    ImplementCreationTable m_table;
    HarvestMachineSelection m_harvest;
    ImplementList m_implements;
    std::map<const ImplementBase*, bool> m_recordStatus;
    FDSRRunTimeDataObject* m_runTime = nullptr;
    MBCRateDataObject* m_rateData = nullptr;
    IPCDataObjectManager* m_dataObjectManager = nullptr;
    bool m_recordingStatus = false;
    bool m_sectionChange = false;
    const char* m_unitSystemName;
    NRVTimer m_rateTimer;
    std::uint32_t m_rateTimerId;
    NRVTimer m_detectionTimer;
    std::uint32_t m_detectionTimerId;
    bool m_detectionEnabled = false;
    NRVTimer m_holdTimer;
    std::uint32_t m_holdTimerId;
    bool m_holdRunning = false;
    std::uint32_t m_holdStart = 0;
    NRVTimer m_pollTimer;
    std::uint32_t m_pollTimerId;
    std::int32_t m_revision = 0;
    // The families this manager created and owns, in creation order (the
    // list may lose them to a master that unregisters them).
    std::vector<std::unique_ptr<ImplementBase>> m_families;
    // The two masters among the families, when the table made them.
    CAN_KRC_Master* m_krcMaster = nullptr;
    CAN_AirCart_Master* m_airCartMaster = nullptr;
    // Serial controllers and the crop sensor: created and deleted as the
    // configuration asks.
    std::vector<std::unique_ptr<ImplementBase>> m_serial;
};

// The unit system names the implements keep.
extern const char* const IMPLEMENT_UNIT_SYSTEM_ENGLISH;
extern const char* const IMPLEMENT_UNIT_SYSTEM_METRIC;
