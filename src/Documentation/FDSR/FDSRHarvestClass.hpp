#pragma once

#include <array>
#include <cstdint>

#include "FDSR/FDSRHarvestElements.hpp"
#include "FDSR/FDSROperationClass.hpp"
#include "FDSR/LoadElement_T.hpp"
#include "FDSR/VarietyLocatorElement_T.hpp"
#include "IPC/ClientAssociation.hpp"

class BDC_ERID;

// The harvest operation (id 12 only): it keeps nothing of its own but owns
// the ten harvest documentation elements and drives eight of them, chosen
// by the harvest type, through its element table. While its tab is active
// it holds the machine selection of the current setup data locked. It is
// the one object through which the elements reach each other.
class FDSRHarvestClass : public FDSROperationClass {
public:
    static constexpr std::size_t TABLE_SIZE = 8;
    static constexpr std::uint32_t LOCK_SOURCE_HARVEST = 5;
    static constexpr std::uint32_t HARVEST_TYPE_GRAIN = 2;
    static constexpr std::uint32_t HARVEST_TYPE_FORAGE = 10;
    static constexpr std::uint32_t HARVEST_TYPE_COTTON = 11;

    // The elements' timers expire on the owner queue.
    FDSRHarvestClass(FDSRControllerClass* controller, std::uint32_t ownerQueueId);
    ~FDSRHarvestClass() override;

    // The program's harvest operation, or null.
    static FDSRHarvestClass* GetInstance();

    void HandleMessage(const IPCMessage& message) override;
    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;
    void RefreshConfigData(std::uint32_t operationId) override;
    void UpdateSummaryScreen(std::uint32_t tabIndex, const FDSRTabRecord& tab) override;

    // Locks (true) or unlocks the current setup data's machine selection;
    // true when a lock or unlock was sent.
    bool SetActive(bool active);
    bool IsActive() const { return m_active != 0; }
    // Types 2, 10 and 11; any other changes nothing.
    void SetHarvestType(std::uint32_t type);
    void WriteHarvestType(std::uint32_t type);
    void SendLoadNumber();
    void SetControllerCatalogue(FDSRControllerClass* controller) { m_controller = controller; }

    std::uint8_t GetHarvestMode() const { return m_harvestMode; }
    bool IsCotton() const { return m_cotton; }
    const std::array<FDSRUIBaseClass*, TABLE_SIZE>& GetTable() const { return m_table; }

    CropElement_T& Crop() { return m_crop; }
    BrandElement_T& Brand() { return m_brand; }
    VarietyElement_T& Variety() { return m_variety; }
    VarietyLocatorElement_T& VarietyLocator() { return m_varietyLocator; }
    LoadElement_T& Load() { return m_load; }
    LoadCartElement_T& LoadCart() { return m_loadCart; }
    LoadDestinationElement_T& LoadDestination() { return m_loadDestination; }
    ResidueManagementElement_T& ResidueManagement() { return m_residueManagement; }
    ModuleIDElement_T& ModuleID() { return m_moduleId; }
    TurnoutElement_T& Turnout() { return m_turnout; }

private:
    void SelectElements();

    std::array<FDSRUIBaseClass*, TABLE_SIZE> m_table{};
    CropElement_T m_crop;
    BrandElement_T m_brand;
    VarietyElement_T m_variety;
    VarietyLocatorElement_T m_varietyLocator;
    LoadElement_T m_load;
    LoadCartElement_T m_loadCart;
    LoadDestinationElement_T m_loadDestination;
    ResidueManagementElement_T m_residueManagement;
    ModuleIDElement_T m_moduleId;
    TurnoutElement_T m_turnout;
    std::uint8_t m_active = 0;
    ClientAssociation m_setupDataClient;
    // 0 grain, 1 cotton, 2 forage. Kept with the object: one harvest
    // operation lives as long as the documentation task.
    std::uint8_t m_harvestMode = 0;
    bool m_cotton = false;
};

// --- what the harvest objects share ---

// Logs an ERID as four hexadecimal words after the text of the format.
void FDSRLogERID(const char* format, const BDC_ERID& id);
// Publishes a simple-data message of the documentation task to its
// consumers (the implement interfaces among them).
void FDSRPublishSimpleData(void* message, std::int32_t timeout);
