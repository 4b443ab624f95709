#include "TestSupport/ImplementPeers/ImplementPeers.hpp"

#include <algorithm>

namespace testsupport {

namespace {

constexpr std::uint8_t kSet60 = 0x4F;
constexpr std::uint8_t kSet61 = 0x4B;
constexpr std::uint8_t kTargetRate = 1;
constexpr std::uint8_t kMeasuredRate = 5;
constexpr std::uint8_t kMeterMode = 6;
constexpr std::uint8_t kMapRate = 7;
constexpr std::uint8_t kSpeed = 8;
constexpr std::uint8_t kDisplayRate = 20;
constexpr std::uint8_t kMachineInformation = 1;
constexpr std::uint8_t kStructure = 11;
constexpr std::uint8_t kRequest60 = 0x88;
constexpr std::uint8_t kRequest61 = 0x86;
constexpr std::uint8_t kEverything = 254;
constexpr std::uint8_t kSectionStructureId = 1;
constexpr std::uint8_t kSectionCommandId = 3;
constexpr std::uint8_t kLastFrame = 255;
constexpr std::uint8_t kSprayerMachine = 3;
// Display-rate unit codes: l/ha for the sprayer, kg/ha for the spreader.
constexpr std::uint8_t kLitresPerHectare = 34;
constexpr std::uint8_t kKilogramsPerHectare = 26;
constexpr std::uint16_t kSpeed10Kmh = 10 * 256;

std::uint8_t Byte(std::uint32_t v, int n) { return static_cast<std::uint8_t>(v >> (8 * n)); }

}  // namespace

ImplementPeer::ImplementPeer(const Options& options, Sender sender) : m_options(options), m_sender(std::move(sender))
{
    if (m_options.family == Family::Spreader)
        m_widths = {m_options.widthMm, 0};
    else
        m_widths.assign(m_options.sections, m_options.widthMm);
    // The operator's switches are on until section control says otherwise.
    m_states.assign(m_widths.size(), 1);
    m_targets.fill(m_options.targetRate);
}

std::uint8_t ImplementPeer::Address() const
{
    return m_options.family == Family::Sprayer ? SPRAYER_ADDRESS : SPREADER_ADDRESS;
}

bool ImplementPeer::IsSilent() const { return m_options.silentAfterMs != 0 && m_now >= m_options.silentAfterMs; }

std::uint8_t ImplementPeer::MeterCount() const
{
    return m_options.family == Family::Sprayer ? 1 : std::min<std::uint8_t>(m_options.meters, 2);
}

std::uint8_t ImplementPeer::MeterMask() const
{
    return m_options.family == Family::Sprayer ? 0 : static_cast<std::uint8_t>((1u << MeterCount()) - 1);
}

void ImplementPeer::SetWidth(std::size_t unit, std::uint16_t widthMm)
{
    if (unit < m_widths.size())
        m_widths[unit] = widthMm;
}

void ImplementPeer::Send(std::array<std::uint8_t, 8> data, std::uint8_t length)
{
    PeerFrame frame;
    frame.source = Address();
    frame.destination = DISPLAY_ADDRESS;
    frame.length = length;
    frame.data = data;
    m_sender(frame);
}

void ImplementPeer::SendMachineInformation(std::uint8_t meterMask)
{
    Send({kSet61, kMachineInformation, kSprayerMachine, m_options.model, 0, m_options.capabilities, meterMask, 0});
}

void ImplementPeer::SendSectionStructure()
{
    const auto count = static_cast<std::uint16_t>(m_widths.size());
    std::vector<std::uint8_t> bytes = {kSectionStructureId, 1, m_options.controlMode, 1, Byte(count, 0),
                                       Byte(count, 1)};
    for (std::size_t u = 0; u < m_widths.size(); ++u) {
        const std::uint16_t width = m_widths[u];
        const std::uint8_t unit[10] = {Byte(width, 0), Byte(width, 1), 0, 0, 0, 0, 0, 0, m_states[u], 0};
        bytes.insert(bytes.end(), unit, unit + 10);
    }
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    for (std::size_t f = 0; f < bytes.size() / 4; ++f)
        Send({kSet61, kStructure, kSectionStructureId, static_cast<std::uint8_t>(f + 1), bytes[4 * f], bytes[4 * f + 1],
              bytes[4 * f + 2], bytes[4 * f + 3]});
}

void ImplementPeer::SendRate(std::uint8_t type, std::uint8_t meter)
{
    const std::uint32_t rate = m_targets.at(meter);
    switch (type) {
    case kTargetRate:
    case kMeasuredRate:
        Send({kSet60, type, meter, Byte(rate, 0), Byte(rate, 1), Byte(rate, 2), 0, DISPLAY_ADDRESS});
        break;
    case kDisplayRate: {
        // The display shows the rate in whole units of its display unit.
        const std::uint32_t shown = rate / 1000;
        const std::uint8_t unit = m_options.family == Family::Sprayer ? kLitresPerHectare : kKilogramsPerHectare;
        Send({kSet60, kDisplayRate, meter, Byte(shown, 0), Byte(shown, 1), Byte(shown, 2), unit, 0});
        break;
    }
    case kMeterMode:
        Send({kSet60, kMeterMode, meter, 0, 0, 1, 0, 0});
        break;
    default:
        break;
    }
}

void ImplementPeer::SendRates()
{
    for (std::uint8_t meter = 1; meter <= MeterCount(); ++meter) {
        SendRate(kMeasuredRate, meter);
        SendRate(kTargetRate, meter);
    }
    Send({kSet60, kSpeed, Byte(kSpeed10Kmh, 0), Byte(kSpeed10Kmh, 1), 0, 0, 0, 0});
}

// Frames a faulty controller might send while it is asked for its
// configuration: none of them may change what the display builds.
void ImplementPeer::SendBadFramesBefore()
{
    if (m_options.family == Family::Spreader)
        SendMachineInformation(0x0F);  // four meters
    // A section structure with a header that announces 65535 units but
    // carries none.
    const std::array<std::uint8_t, 8> data[] = {{kSectionStructureId, 1, m_options.controlMode, 1}, {0xFF, 0xFF, 0, 0}};
    Send({kSet61, kStructure, kSectionStructureId, 0, 2, 0, 0, 0});
    std::uint32_t sum = 0;
    for (std::uint8_t f = 0; f < 2; ++f) {
        Send({kSet61, kStructure, kSectionStructureId, static_cast<std::uint8_t>(f + 1), data[f][0], data[f][1],
              data[f][2], data[f][3]});
        for (int b = 0; b < 4; ++b)
            sum += data[f][b];
    }
    Send({kSet61, kStructure, kSectionStructureId, kLastFrame, Byte(sum, 0), Byte(sum, 1), Byte(sum, 2), Byte(sum, 3)});
}

void ImplementPeer::SendBadFramesAfter()
{
    // Meter 0 in each rate message, and a frame too short to name a type.
    Send({kSet60, kTargetRate, 0, 1, 0, 0, 0, 0});
    Send({kSet60, kMeasuredRate, 0, 1, 0, 0, 0, 0});
    Send({kSet60, 0, 0, 0, 0, 0, 0, 0}, 1);
}

void ImplementPeer::AnswerRequests(const PeerFrame& frame)
{
    const std::uint8_t set = frame.data[0];
    const bool everything = frame.data[2] == kEverything && frame.data[3] == kEverything;
    if (set == kSet61) {
        if (everything) {
            ++m_requestAll;
            m_asked = true;
            const bool bad = m_options.badFrames && !m_badSent;
            if (bad)
                SendBadFramesBefore();
            SendMachineInformation(MeterMask());
            if (m_options.sendsStructure)
                SendSectionStructure();
            if (bad)
                SendBadFramesAfter();
            m_badSent = m_badSent || bad;
            return;
        }
        // Structure requests are pairs (11, id) from byte 3 on.
        for (int i = 3; i + 1 < 8; ++i)
            if (frame.data[i] == kStructure && frame.data[i + 1] == kSectionStructureId && m_options.sendsStructure)
                SendSectionStructure();
        return;
    }
    if (everything) {
        SendRates();
        return;
    }
    for (int i = 3; i < 8; ++i) {
        const std::uint8_t type = frame.data[i];
        if (type == 0)
            continue;
        for (std::uint8_t meter = 1; meter <= MeterCount(); ++meter)
            SendRate(type, meter);
    }
}

void ImplementPeer::TakeSectionCommandFrame(const PeerFrame& frame)
{
    const std::uint8_t sequence = frame.data[3];
    if (sequence == 0) {
        m_commandFrames = frame.data[4];
        m_command.assign(m_commandFrames, {});
        return;
    }
    if (sequence == kLastFrame) {
        if (m_command.empty())
            return;
        std::vector<std::uint8_t> bytes;
        for (const auto& data : m_command)
            bytes.insert(bytes.end(), data.begin(), data.end());
        m_command.clear();
        std::uint32_t sum = 0;
        for (std::uint8_t b : bytes)
            sum += b;
        const std::uint32_t announced = static_cast<std::uint32_t>(frame.data[4]) | frame.data[5] << 8 |
                                        frame.data[6] << 16 | static_cast<std::uint32_t>(frame.data[7]) << 24;
        if (sum != announced) {
            ++m_badSectionCommands;
            return;
        }
        // Four bytes a section after the count; its state in the first.
        const std::size_t count = static_cast<std::size_t>(bytes[2]) << 8 | bytes[3];
        std::vector<std::uint8_t> states;
        for (std::size_t s = 1; s <= count && 4 * s < bytes.size(); ++s)
            states.push_back(bytes[4 * s]);
        m_sectionCommands.push_back(states);
        m_sectionCommandBytes.push_back(std::move(bytes));
        Obey(states);
        return;
    }
    if (sequence <= m_command.size())
        std::copy(frame.data.begin() + 4, frame.data.end(), m_command[sequence - 1u].begin());
}

// A unit beyond the command keeps its state; the controller tells the display
// what it switched as soon as it has.
void ImplementPeer::Obey(const std::vector<std::uint8_t>& states)
{
    bool changed = false;
    for (std::size_t u = 0; u < states.size() && u < m_states.size(); ++u) {
        const std::uint8_t state = states[u] != 0 ? 1 : 0;
        changed = changed || state != m_states[u];
        m_states[u] = state;
    }
    if (changed && m_options.sendsStructure)
        SendSectionStructure();
}

void ImplementPeer::Receive(const PeerFrame& frame)
{
    if (IsSilent() || frame.length < 2 || (frame.destination != Address() && frame.destination != 0xFF))
        return;
    const std::uint8_t set = frame.data[0];
    const std::uint8_t type = frame.data[1];
    if ((set == kSet60 && type == kRequest60) || (set == kSet61 && type == kRequest61)) {
        AnswerRequests(frame);
    } else if (set == kSet60 && type == kMapRate) {
        const std::uint8_t meter = frame.data[2];
        if (meter >= 1 && meter <= MeterCount()) {
            const std::uint32_t rate = frame.data[3] | frame.data[4] << 8 | frame.data[5] << 16;
            m_prescriptions[meter].push_back(rate);
            m_targets[meter] = rate;
        }
    } else if (set == kSet60 && type == kStructure && frame.data[2] == kSectionCommandId) {
        TakeSectionCommandFrame(frame);
    }
}

void ImplementPeer::Tick(std::uint32_t ms)
{
    m_now += ms;
    if (IsSilent() || !m_asked || m_now - m_lastPeriodic < m_options.periodMs)
        return;
    m_lastPeriodic = m_now;
    SendRates();
}

std::vector<StructureFrame> StructureFrames(std::uint8_t set, std::vector<std::uint8_t> data)
{
    while (data.size() % 4 != 0)
        data.push_back(0);
    const auto frames = static_cast<std::uint8_t>(data.size() / 4);
    const std::uint8_t id = data.at(0);
    std::vector<StructureFrame> out;
    out.push_back({{set, kStructure, id, 0, frames, 0, 0, 0}, 5});
    std::uint32_t sum = 0;
    for (std::uint8_t f = 0; f < frames; ++f) {
        out.push_back({{set, kStructure, id, static_cast<std::uint8_t>(f + 1), data[4 * f], data[4 * f + 1],
                        data[4 * f + 2], data[4 * f + 3]}});
        for (int b = 0; b < 4; ++b)
            sum += data[4 * f + b];
    }
    out.push_back({{set, kStructure, id, kLastFrame, Byte(sum, 0), Byte(sum, 1), Byte(sum, 2), Byte(sum, 3)}});
    return out;
}

}  // namespace testsupport
