#pragma once

#include <cstdint>
#include <functional>

#include "FDSR/FDSRUIBaseClass.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCIds.hpp"

constexpr IPCId_T MT_VARIETY_LOCATOR_STATE = 0x02020032;
constexpr IPCId_T MT_VARIETY_LOCATOR_CURRENT_VARIETY = 0x02020033;

// Couples the harvest crop, brand and variety to an outside variety
// locator: tells it whether the operator switched it on, learns whether one
// is there, blocks manual changes while a present locator is on, and
// applies each variety it reports. Its two settings live in the "Harvest"
// section of "Documentation.sdm".
class VarietyLocatorElement_T : public FDSRUIBaseClass {
public:
    static constexpr IPCId_T LOCATOR_QUEUE = 0x04020005;
    static constexpr std::uint16_t APPLIED_SOUND = 5;
    static constexpr std::int32_t APPLIED_SOUND_PRIORITY = 8;
    static constexpr std::uint32_t SOUND_NODE_FUNCTION = 7;

    // The sound call: sound id, count, interval, priority, volume level, node.
    using SoundPlayer = std::function<std::int32_t(std::uint16_t, std::uint16_t, std::uint16_t, std::int32_t,
                                                   std::int32_t, std::int32_t)>;

    VarietyLocatorElement_T();
    ~VarietyLocatorElement_T() override = default;

    void HandleMessage(const IPCMessage& message) override;
    // Reads the two settings.
    void Initialize() override;
    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;

    void SendLocatorStateChangeMessage(bool state);
    void HandleVLStateMessage(const IPCMessage& message);
    void HandleCurrentVarietyMessage(const IPCMessage& message);
    void ApplyLocatorBlocks(bool switchedOn);

    // The operator's toggles, carried out by the next save and dropped by
    // the next load.
    void RequestSwitchToggle() { m_switchTogglePending = true; }
    void RequestAudibleToggle() { m_audibleTogglePending = true; }

    bool IsLocatorPresent() const { return m_locatorPresent != 0; }
    bool IsSwitchedOn() const { return m_switchedOn; }
    bool IsAudible() const { return m_audible; }
    // The sound manager plays the applied-variety sound unless a test
    // listens in its place.
    void SetSoundPlayer(SoundPlayer player) { m_playSound = std::move(player); }

private:
    std::uint8_t m_locatorPresent = 0;
    bool m_stateReceived = false;
    bool m_switchedOn = false;
    bool m_settingsLoaded = false;
    bool m_switchTogglePending = false;
    bool m_audible = false;
    bool m_audibleTogglePending = false;
    bool m_initialStateSent = false;
    ClientAssociation m_locatorClient;
    SoundPlayer m_playSound;
};
