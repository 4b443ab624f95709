#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace testsupport {

// One implement-bus frame as a peer sees it: who sent it, to whom, and its
// payload. The peers speak PGN 0xEF00 (proprietary A) to and from the display.
struct PeerFrame {
    std::uint32_t pgn = 0xEF00;
    std::uint8_t source = 0;
    std::uint8_t destination = 0;
    std::uint8_t priority = 6;
    std::uint8_t length = 8;
    std::array<std::uint8_t, 8> data{};
};

// A simulated controller on the far side of the implement bus.
class BusPeer {
public:
    using Sender = std::function<void(const PeerFrame&)>;

    virtual ~BusPeer() = default;
    virtual std::uint8_t Address() const = 0;
    virtual void Receive(const PeerFrame& frame) = 0;
    virtual void Tick(std::uint32_t ms) = 0;
};

// The maker's sprayer (0xE1) or spreader (0xC3) rate controller, as far as
// the display's conversation with it goes: it answers the request-all pair
// with its machine information and its section structure (without header,
// four data bytes a frame), answers rate requests, keeps the prescribed rate
// as its target, switches its units as the section commands say and reports
// the new states at once, and once asked sends its rates and ground speed
// every second.
//
// Thread-free: the owner hands it what the display sent (Receive) and moves
// its clock (Tick); it sends through the sender it was given. Its own bytes
// are written here from the wire layouts, not with the display's message
// classes, so a test of the display against it checks both sides.
class ImplementPeer : public BusPeer {
public:
    enum class Family { Sprayer, Spreader };

    struct Options {
        Family family = Family::Sprayer;
        // Sprayer: units of the section structure, each widthMm wide.
        // Spreader: the structure's widths are widthMm and 0.
        std::uint16_t sections = 5;
        std::uint16_t widthMm = 3000;
        // Spreader meters (bits of the machine information).
        std::uint8_t meters = 2;
        std::uint8_t model = 7;
        // Bits 0-1 of machine information byte 5: 1 swath capable.
        std::uint8_t capabilities = 1;
        std::uint8_t controlMode = 4;
        // Falls silent (answers and sends nothing) this long after its
        // start; 0 never.
        std::uint32_t silentAfterMs = 0;
        // Sends malformed frames before and after its configuration reply.
        bool badFrames = false;
        // False: a controller that answers but never sends its structure.
        bool sendsStructure = true;
        std::uint32_t periodMs = 1000;
        std::uint32_t targetRate = 150000;  // in the meter's source unit
    };

    static constexpr std::uint8_t SPRAYER_ADDRESS = 0xE1;
    static constexpr std::uint8_t SPREADER_ADDRESS = 0xC3;
    static constexpr std::uint8_t DISPLAY_ADDRESS = 0xD2;

    ImplementPeer(const Options& options, Sender sender);

    std::uint8_t Address() const override;
    void Receive(const PeerFrame& frame) override;
    void Tick(std::uint32_t ms) override;

    bool IsSilent() const;
    const Options& GetOptions() const { return m_options; }
    std::uint32_t RequestAllCount() const { return m_requestAll; }
    // Map rates the display sent, per meter number (index 0 unused).
    const std::vector<std::uint32_t>& Prescriptions(std::uint8_t meter) const { return m_prescriptions.at(meter); }
    // The section states of each complete section command, in order.
    const std::vector<std::vector<std::uint8_t>>& SectionCommands() const { return m_sectionCommands; }
    // The data bytes of each of those commands as they came, frame by frame.
    const std::vector<std::vector<std::uint8_t>>& SectionCommandBytes() const { return m_sectionCommandBytes; }
    // Commands whose last frame did not carry the sum of their data bytes:
    // not obeyed.
    std::uint32_t BadSectionCommands() const { return m_badSectionCommands; }
    // Each unit's state as the controller reports it: 1 on, 0 off.
    const std::vector<std::uint8_t>& UnitStates() const { return m_states; }
    // Changes a unit's width for the next structure it sends.
    void SetWidth(std::size_t unit, std::uint16_t widthMm);

private:
    void Send(std::array<std::uint8_t, 8> data, std::uint8_t length = 8);
    void SendMachineInformation(std::uint8_t meterMask);
    void SendSectionStructure();
    void SendRate(std::uint8_t type, std::uint8_t meter);
    void SendRates();
    void SendBadFramesBefore();
    void SendBadFramesAfter();
    void AnswerRequests(const PeerFrame& frame);
    void TakeSectionCommandFrame(const PeerFrame& frame);
    void Obey(const std::vector<std::uint8_t>& states);
    std::uint8_t MeterCount() const;
    std::uint8_t MeterMask() const;

    Options m_options;
    Sender m_sender;
    std::uint32_t m_now = 0;
    std::uint32_t m_lastPeriodic = 0;
    bool m_asked = false;
    bool m_badSent = false;
    std::uint32_t m_requestAll = 0;
    std::vector<std::uint16_t> m_widths;
    std::array<std::uint32_t, 3> m_targets{};
    std::array<std::vector<std::uint32_t>, 3> m_prescriptions;
    std::vector<std::uint8_t> m_states;
    std::vector<std::vector<std::uint8_t>> m_sectionCommands;
    std::vector<std::vector<std::uint8_t>> m_sectionCommandBytes;
    std::uint32_t m_badSectionCommands = 0;
    // The section command being received: data bytes by frame.
    std::vector<std::array<std::uint8_t, 4>> m_command;
    std::uint8_t m_commandFrames = 0;
};

// A structure (message type 11) in message set `set` as the controllers
// frame it: a header naming the frame count, the data four bytes a frame
// (the last padded with zeros), and a last frame with the sum of the data
// bytes. Each frame with its length.
struct StructureFrame {
    std::array<std::uint8_t, 8> data{};
    std::uint8_t length = 8;
};
std::vector<StructureFrame> StructureFrames(std::uint8_t set, std::vector<std::uint8_t> data);

}  // namespace testsupport
