#pragma once

#include "TestSupport/ImplementPeers/ImplementPeers.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace testsupport {

// A harvesting machine's harvest monitor controller on the far side of the
// implement bus: a combine or cotton harvester at 211, a forage harvester at
// 176. It answers the display's nine configuration steps (machine
// information, implement configuration with its latency, header width, its
// crop list two crops a frame, the header structure once it has the crop
// setup, units, disable status, calibration) and, once asked for periodic
// values, sends speed, mass flow and moisture, its totals and a display rate
// every period. Thread-free like ImplementPeer; its bytes are written from
// the wire layouts, not the display's classes.
class HarvestMonitorPeer : public BusPeer {
public:
    enum class Family { Combine, Cotton, ForageHarvester };

    struct Options {
        Family family = Family::Combine;
        // Controller crop codes of its list.
        std::vector<std::uint16_t> crops = {1, 2, 4, 5, 11};
        std::uint8_t latency = 3;
        std::uint8_t headerType = 1;
        std::uint16_t headerWidthMm = 9144;
        std::uint16_t rowSpacingMm = 762;
        std::uint32_t calibration = 1000;
        std::uint8_t areaFlag = 0;
        std::uint8_t massUnitCode = 0;
        // Periodic values: speed (1/256 km/h), mass flow and its exponent,
        // moisture (0.01 %), and status byte 6 of the mass-flow frame.
        std::uint16_t speed = 9216;
        std::uint16_t massFlow = 1000;
        std::uint8_t massExponent = 2;
        std::uint16_t moisture = 1550;
        std::uint8_t status = 0x08;
        // Answers machine information with a wrong machine type this many
        // times first.
        std::uint8_t wrongMachineTypes = 0;
        std::uint32_t silentAfterMs = 0;
        // Sends frames the display must drop (short, out of step, unknown
        // structure) before its answers.
        bool badFrames = false;
        std::uint32_t periodMs = 1000;
    };

    // What the display sent as its crop setup (structure 3).
    struct Setup {
        std::uint16_t cropCode;
        std::uint16_t weight;
        std::uint8_t moisture;
    };

    static constexpr std::uint8_t HARVEST_ADDRESS = 211;
    static constexpr std::uint8_t FORAGE_ADDRESS = 176;

    HarvestMonitorPeer(const Options& options, Sender sender);

    std::uint8_t Address() const override;
    void Receive(const PeerFrame& frame) override;
    void Tick(std::uint32_t ms) override;

    bool IsSilent() const;
    bool IsRunning() const { return m_running; }
    std::uint8_t MachineType() const;
    const std::vector<Setup>& Setups() const { return m_setups; }
    // Record-enable flags of the recording status structures (structure 11).
    const std::vector<bool>& RecordingStatus() const { return m_recording; }
    // Header widths the display sent (structure 4).
    const std::vector<std::uint16_t>& HeaderWidths() const { return m_headerWidths; }
    // Machine-information requests so far.
    std::uint32_t MachineInfoRequests() const { return m_machineInfoRequests; }
    void SetStatus(std::uint8_t status) { m_options.status = status; }
    void SetMassFlow(std::uint16_t massFlow) { m_options.massFlow = massFlow; }

private:
    void Send(std::array<std::uint8_t, 8> data, std::uint8_t length = 8);
    // A structure with its header and closing sum, from data byte 0.
    void SendStructure(std::uint8_t set, std::vector<std::uint8_t> data);
    void SendCrops();
    void SendHeader();
    void SendDisableStatus();
    void SendCalibration();
    void SendAccumulation();
    void SendPeriodic();
    void SendBadFrames();
    void AnswerRequest(const PeerFrame& frame);
    void TakeStructureFrame(const PeerFrame& frame);
    void OnStructure(std::uint8_t set, std::uint8_t id, const std::vector<std::uint8_t>& data);

    Options m_options;
    Sender m_sender;
    std::uint32_t m_now = 0;
    std::uint32_t m_lastPeriodic = 0;
    bool m_running = false;
    bool m_badSent = false;
    std::uint8_t m_wrongLeft = 0;
    std::uint32_t m_machineInfoRequests = 0;
    std::uint32_t m_totals = 0;
    std::vector<Setup> m_setups;
    std::vector<bool> m_recording;
    std::vector<std::uint16_t> m_headerWidths;
    // Structures being received, by (set, id): their data bytes.
    std::map<std::pair<std::uint8_t, std::uint8_t>, std::vector<std::uint8_t>> m_structures;
};

}  // namespace testsupport
