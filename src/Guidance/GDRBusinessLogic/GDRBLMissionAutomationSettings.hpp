#pragma once

#include <cstddef>
#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "GDRBusinessLogic/GDRBLEquipmentData.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "IPC/ClientAssociation.hpp"

class BDC_ImplementDefinition;
class BDC_MachineDefinition;
class BDC_SetupRoot;
class DebugHistory;
class IPCMessage;

// What the headland-turn automation needs of the first implement; the block
// travels in messages as it stands.
struct MAImplementSettings {
    std::uint32_t skipPattern = 0;      // 0 none, 1-5
    std::uint32_t skippedTracks = 0;
    double turnRadius = 9144.0;         // mm
    std::uint8_t headlandCoverage = 1;  // 1 set, 0 clear
    std::uint8_t passableCoverage = 1;
    std::uint8_t unused[6] = {};
    double endTurnOffset = 0.0;  // mm
};
static_assert(sizeof(MAImplementSettings) == 32);
static_assert(offsetof(MAImplementSettings, turnRadius) == 8);
static_assert(offsetof(MAImplementSettings, headlandCoverage) == 16);
static_assert(offsetof(MAImplementSettings, endTurnOffset) == 24);

// The headland-turn settings of the selected machine (turn radius and
// sensitivity) and first implement, kept in the setup data under the
// selected names. A selection whose name holds no settings of its own
// inherits those of its model (or the defaults) and keeps them from then on.
// Every change goes to the guidance pages' logic and to track and error with
// the equipment's offsets. Runs on the business logic task's thread.
class GDRBLMissionAutomationSettings {
public:
    static constexpr std::uint8_t DEFAULT_TURN_SENSITIVITY = 70;
    static constexpr double DEFAULT_TURN_RADIUS = 6705.6;  // 22 ft

    GDRBLMissionAutomationSettings();
    virtual ~GDRBLMissionAutomationSettings() = default;

    // Waits until the setup data and the current setup data tasks have
    // initialised.
    void Initialize();
    void ProcessMessage(const IPCMessage& message);
    // An MT_GDR_UI_UPDATE: events 115 and 116.
    void HandleUIEvent(const IPCMessage& message);

    double GetTurnRadius() const { return m_turnRadius; }
    std::uint8_t GetTurnSensitivity() const { return m_turnSensitivity; }
    void SetTurnSensitivity(std::uint8_t value) { m_turnSensitivity = value; }
    MAImplementSettings GetImplementSettings() const { return m_implementSettings; }
    const GDRBLEquipmentData& GetEquipment() const { return m_equipment; }
    void SendMachineSettings();

    void SetDefaults();
    void LoadContext(const GuidanceContextData& context);
    void SaveContext(GuidanceContextData& context) const;

    // Tests put recorders in place of the two destinations; null gives the
    // object's own back.
    void SetClients(IClientAssociation* pages, IClientAssociation* trackError);

private:
    bool LoadMachineSettings(BDC_MachineDefinition* definition);
    bool LoadImplementSettings(BDC_ImplementDefinition* definition);
    void StoreMachineSettings(BDC_MachineDefinition* definition);
    void StoreImplementSettings(BDC_ImplementDefinition* definition);
    bool LoadMachineSettingsByName(const BDC_ERID& id);
    bool LoadMachineSettingsByModel(const BDC_ERID& id);
    bool LoadImplementSettingsByName(const BDC_ERID& id);
    bool LoadImplementSettingsByModel(const BDC_ERID& id);
    void StoreMachineSettingsByName(const BDC_ERID& id);
    void StoreImplementSettingsByName(const BDC_ERID& id);
    void ReloadMachineSettings(bool reset);
    void ReloadImplementSettings(bool reset);
    void HandleSetupRoot(const IPCMessage& message);
    void HandleCurrentSetupData(const IPCMessage& message);
    void HandleUIMachineSettings(const IPCMessage& message);
    void HandleUIImplementSettings(const IPCMessage& message);

    void SendMachineUpdate();
    void SendImplementSettings();
    void SendImplementSelection();
    void SendEquipment();

    ClientAssociation m_ownPages{0x04030002};       // "GdUILogicQ"
    ClientAssociation m_ownTrackError{0x04030005};  // "GdTrackErrorQ"
    IClientAssociation* m_pages = &m_ownPages;
    IClientAssociation* m_trackError = &m_ownTrackError;
    GDRBLEquipmentData m_equipment;
    double m_turnRadius = DEFAULT_TURN_RADIUS;
    std::uint8_t m_turnSensitivity = DEFAULT_TURN_SENSITIVITY;
    MAImplementSettings m_implementSettings;
    bool m_initialised = false;
    DebugHistory* m_log;

    // Null until the first setup root arrives.
    BDC_SetupRoot* m_setupRoot = nullptr;
    BDC_ERID m_lastMachineType;
    BDC_ERID m_lastMachineModel;
    BDC_ERID m_lastMachineName;
    BDC_ERID m_lastImplementType;
    BDC_ERID m_lastImplementModel;
    BDC_ERID m_lastImplementName;
};
