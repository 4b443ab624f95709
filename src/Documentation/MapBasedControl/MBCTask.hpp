#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BSCMessages/BSCMessages.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "IPC/IPCDataObjectKey.hpp"
#include "IPC/IPCMessage.hpp"
#include "MapBasedControl/MBCRateDataObject.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LocalProjection.hpp"

class DebugHistory;
class FDSRRuntimeNavigationInformation;
class IPCDataObjectManager;
class IPoint;
class LayerMoniker;
class PrescriptionSpatialItem;
class RasterGridLayer;
class Representation;
class UnitOfMeasure;

// "Map Based Control": the task's history, registered on first use.
DebugHistory& MBCLog();

// Sets the task's enabled bit and starts "tMBCMain" from task-table row
// 1/1300: 0, or 81 when the spawn failed.
std::uint32_t MBCTaskSpawn();

// The crop sensor stands in for a map under this prescription id.
const BDC_ERID& MBCSensorPrescriptionId();

struct MBCRxSection {
    std::uint32_t sectionId = 0;
    VariableNumber location; // to the right of travel
    VariableNumber width;
    std::uint8_t centre = 0; // 1 for the meter's own entry at the centre of its sections
};

struct MBCRxMeter {
    std::uint32_t meterId = 0;
    std::vector<MBCRxSection> sections;
    UnitOfMeasure* unit = nullptr;
    Representation* representation = nullptr;
    std::uint8_t sectionRates = 0;
};

// One operation with a prescription. The item, moniker and layer are shared
// by the task's two lists; the previous list owns them.
struct MBCRxEntry {
    BDC_ERID fieldId;
    BDC_ERID prescriptionId;
    std::int32_t operationKey = 0;
    PrescriptionSpatialItem* item = nullptr;
    LayerMoniker* moniker = nullptr;
    RasterGridLayer* layer = nullptr;
    std::vector<MBCRxMeter> meters;
    double multiplier = 100.0;
    std::uint8_t overrideFlag = 0;
    VariableNumber overrideRate;
    float lookAheadSeconds = 0.0f;
    std::int32_t frequency = 0;

    bool IsSensor() const { return prescriptionId == MBCSensorPrescriptionId(); }
    bool SameOperation(const MBCRxEntry& other) const
    {
        return prescriptionId == other.prescriptionId && operationKey == other.operationKey;
    }
};

// Applies prescription maps: keeps the operations of the documentation
// configuration that have a prescription with their maps open, and for every
// drop position map logging publishes works out the rate each meter (or each
// section) must apply at its look-ahead point, published as MBCRateDataObject.
class MBCTask : public IPCAppsDataStatusTaskBase {
public:
    static constexpr std::int32_t QUEUE_DEPTH = 20;
    static constexpr std::int32_t MAX_MESSAGE_SIZE = 255;
    static constexpr std::int32_t RATE_CONTROL_PURPOSE = 3;

    MBCTask();
    ~MBCTask() override;

    // For the task's own thread (and tests that drive it from theirs).
    std::uint8_t GetSectionControlState() const { return m_sectionControlState; }
    const std::vector<MBCRxEntry>& GetPrescriptionList() const { return m_rxList; }
    const VariableNumber& GetSensorRate() const { return m_sensorRate; }
    IPCDataObjectManager* GetRateManager() const { return m_rateManager; }

    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void ProcessMessage(const IPCMessage& message) override;
    void AppsDataIsReadyToUse() override;
    void AppsDataIsNotSafeToUse() override;

    void BuildRxList();
    void ReconcilePrescriptions();
    std::uint32_t OpenPrescription(MBCRxEntry& entry);
    std::uint32_t GetPrescriptionSpatialItem(const BDC_ERID& idSource, MBCRxEntry& entry);
    std::uint32_t ClosePrescription(MBCRxEntry& entry);
    static void ComputeMeterCentre(const std::vector<MBCRxSection>& sections, VariableNumber& location);

    void CalculateAndSendPrescriptions();
    std::uint32_t CalculateRxPosition(const FDSRRuntimeNavigationInformation& dropPosition, double speedKmh,
                                      const VariableNumber& location, double lookAheadSeconds, double& latitude,
                                      double& longitude);
    void LookupRxRate(const MBCRxEntry& entry, std::uint8_t centre, double latitude, double longitude,
                      VariableNumber& rate);

private:
    using UpdateBytes = std::array<std::uint8_t, IPC_UPDATE_MESSAGE_BUFFER_SIZE>;
    struct Handler {
        std::uint32_t type;
        void (MBCTask::*handle)(const IPCMessage& message);
    };
    static const Handler kHandlers[];

    void HandleConfigUpdate(const IPCMessage& message);
    void HandleRxPointUpdate(const IPCMessage& message);
    void HandleSectionControlStatus(const IPCMessage& message);
    void HandleSensorRate(const IPCMessage& message);
    void CloseAll();
    // The fall-back rates of the entry's item, scaled by its multiplier.
    bool ScaledItemRate(const MBCRxEntry& entry, bool lossOfGPS, VariableNumber& rate) const;

    MemoryPartition* m_ratePartition = nullptr;
    IPCDataObjectKey m_rateKey{MT_MBC_RATE_DATA};
    MBCRateDataObjectFactory m_rateFactory;
    IPCDataObjectManager* m_rateManager = nullptr;
    GeographicProjection m_geographic;
    std::unique_ptr<LocalProjection> m_local;
    std::vector<MBCRxEntry> m_rxList;
    std::vector<MBCRxEntry> m_previousRxList;
    UpdateBytes m_configUpdate{};
    bool m_haveConfig = false;
    bool m_configSupersededLogged = false;
    bool m_rxSupersededLogged = false;
    std::uint8_t m_sectionControlState = 0;
    IPoint* m_geographicPoint = nullptr;
    IPoint* m_localPoint = nullptr;
    VariableNumber m_sensorRate;
};
