#pragma once

#include "TestSupport/ImplementPeers/ImplementPeers.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace testsupport {

// The controllers that configure step by step or through a master on the
// far side of the implement bus: the seeding controller (0xC0), the liquid
// rate controller (0xCE), both generations of air cart (0xC4), the
// rate-controller family (0xCC), and a harvesting machine that only
// announces itself (PGN 0xFFFF).
//
// Each answers the display's requests with the replies its generation
// sends (machine information, implement configuration, width, meter
// configuration, material, map control, section layout), takes map rates,
// zero totals and section commands, and sends its rates, speed, totals and
// section states every period once it runs. Thread-free like ImplementPeer;
// its bytes are written from the wire layouts, not the display's classes.
class RateControllerPeer : public BusPeer {
public:
    enum class Family { Seeding, Liquid, AirCartSingle, AirCartMulti, RateController, HarvestingMachine };

    struct Options {
        Family family = Family::Seeding;
        std::uint8_t seedMeters = 2;
        std::uint8_t fertilizerMeters = 1;
        // Seeding: the fertilizer meters report a liquid product.
        bool liquidFertilizer = false;
        // Liquid controller and air carts.
        std::uint8_t meters = 1;
        // 0: the family's own machine type.
        std::uint8_t machineType = 0;
        // The rate-controller family: its mode (0-2 sprayers, 3 the
        // anhydrous-ammonia tool, 4 the planter) and the meters it wants (bit
        // n meter n; 0 meter 1).
        std::uint8_t model = 1;
        std::uint8_t meterMask = 0;
        // Air cart: 255 or 0 single-section, 2 multi-section; 0xFF..: the
        // family's own.
        int variant = -1;
        std::uint16_t widthCm = 1200;
        // Multi-section air cart: sections per meter, their width and the
        // status each reports; rate-controller family: its units.
        std::uint8_t sections = 4;
        std::uint16_t sectionWidthMm = 1000;
        std::uint8_t sectionStatus = 1;
        std::uint32_t silentAfterMs = 0;
        std::uint32_t periodMs = 1000;
        std::uint32_t rate = 80000;
        bool recording = true;
    };

    static constexpr std::uint8_t SEEDING_ADDRESS = 0xC0;
    static constexpr std::uint8_t LIQUID_ADDRESS = 0xCE;
    static constexpr std::uint8_t AIR_CART_ADDRESS = 0xC4;
    static constexpr std::uint8_t RATE_CONTROLLER_ADDRESS = 0xCC;
    static constexpr std::uint8_t HARVESTING_MACHINE_ADDRESS = 0x80;
    static constexpr std::uint32_t PRESENCE_PGN = 0xFFFF;

    RateControllerPeer(const Options& options, Sender sender);

    std::uint8_t Address() const override;
    void Receive(const PeerFrame& frame) override;
    void Tick(std::uint32_t ms) override;

    bool IsSilent() const;
    bool IsRunning() const { return m_running; }
    const Options& GetOptions() const { return m_options; }
    std::uint8_t MeterCount() const;
    // The numbers of its meters.
    std::vector<std::uint8_t> Meters() const;
    std::uint8_t MachineType() const;
    std::uint8_t Variant() const;
    // Map rates the display sent, by meter number.
    const std::vector<std::uint32_t>& Prescriptions(std::uint8_t meter) { return m_prescriptions[meter]; }
    // Totals structures the display sent (the start points), by structure
    // id; each holds three values.
    const std::vector<std::array<std::uint32_t, 3>>& TotalsSent(std::uint8_t id) { return m_totalsSent[id]; }
    // Section commands (meter, states) and meter-mode commands (meter, state).
    const std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>>& SectionCommands() const
    {
        return m_sectionCommands;
    }
    const std::vector<std::pair<std::uint8_t, std::uint8_t>>& MeterModes() const { return m_meterModes; }
    // The structures the display asked to get periodically.
    const std::vector<std::uint8_t>& PeriodicStructures() const { return m_periodicStructures; }
    void SetSectionStatus(std::uint8_t status) { m_options.sectionStatus = status; }

private:
    void Send(std::array<std::uint8_t, 8> data, std::uint8_t length = 8);
    // A structure with its header and closing sum, from data byte 0.
    void SendStructure(std::uint8_t set, std::vector<std::uint8_t> data);
    void SendMachineInformation();
    void SendImplementConfiguration();
    void SendWidth();
    void SendMeterConfiguration(std::uint8_t meter);
    void SendMaterial(std::uint8_t meter);
    void SendMapControl(std::uint8_t meter);
    void SendSectionLayout(std::uint8_t meter);
    // The rate-controller family's configuration after its machine
    // information, and the states of a meter's sections.
    void SendModeConfiguration();
    void SendModeSectionStatus(std::uint8_t meter);
    void SendSectionStatus(std::uint8_t meter);
    void SendRate(std::uint8_t type, std::uint8_t meter);
    void SendPeriodic();
    void Answer61(const PeerFrame& frame);
    void Answer60(const PeerFrame& frame);
    void TakeStructureFrame(const PeerFrame& frame);

    Options m_options;
    Sender m_sender;
    std::uint32_t m_now = 0;
    std::uint32_t m_lastPeriodic = 0;
    bool m_running = false;
    std::uint32_t m_totalsCount = 0;
    std::map<std::uint8_t, std::vector<std::uint32_t>> m_prescriptions;
    std::map<std::uint8_t, std::vector<std::array<std::uint32_t, 3>>> m_totalsSent;
    std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> m_sectionCommands;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> m_meterModes;
    std::vector<std::uint8_t> m_periodicStructures;
    // The rate-controller family's section bits by meter: all on until a
    // command says otherwise.
    std::map<std::uint8_t, std::uint16_t> m_sectionBits;
    // The rate-controller family reports its sections from its
    // configuration on, asked or not.
    bool m_reportsSections = false;
    // The display's structure being received: its id and data bytes.
    std::uint8_t m_structureId = 0;
    std::vector<std::uint8_t> m_structure;
};

}  // namespace testsupport
