#include "TestSupport/ImplementPeers/HarvestMonitorPeer.hpp"

#include <utility>

namespace testsupport {

namespace {

constexpr std::uint8_t kSet60 = 0x4F;
constexpr std::uint8_t kSet61 = 0x4B;
constexpr std::uint8_t kStructure = 11;
constexpr std::uint8_t kLastFrame = 0xFF;
constexpr std::uint8_t kDisplay = 0xD2;

std::uint8_t Byte(std::uint32_t value, int n) { return static_cast<std::uint8_t>(value >> (8 * n)); }

void PutU16(std::vector<std::uint8_t>& data, std::size_t at, std::uint16_t value)
{
    data[at] = Byte(value, 0);
    data[at + 1] = Byte(value, 1);
}

void PutU32(std::vector<std::uint8_t>& data, std::size_t at, std::uint32_t value)
{
    for (int n = 0; n < 4; ++n)
        data[at + n] = Byte(value, n);
}

std::uint16_t U16(const std::vector<std::uint8_t>& data, std::size_t at)
{
    return at + 1 < data.size() ? static_cast<std::uint16_t>(data[at] | data[at + 1] << 8) : 0;
}

}  // namespace

HarvestMonitorPeer::HarvestMonitorPeer(const Options& options, Sender sender)
    : m_options(options), m_sender(std::move(sender)), m_wrongLeft(options.wrongMachineTypes)
{
}

std::uint8_t HarvestMonitorPeer::Address() const
{
    return m_options.family == Family::ForageHarvester ? FORAGE_ADDRESS : HARVEST_ADDRESS;
}

std::uint8_t HarvestMonitorPeer::MachineType() const
{
    switch (m_options.family) {
    case Family::Cotton:
        return 9;
    case Family::ForageHarvester:
        return 5;
    default:
        return 6;
    }
}

bool HarvestMonitorPeer::IsSilent() const { return m_options.silentAfterMs != 0 && m_now >= m_options.silentAfterMs; }

void HarvestMonitorPeer::Send(std::array<std::uint8_t, 8> data, std::uint8_t length)
{
    PeerFrame frame;
    frame.source = Address();
    frame.destination = kDisplay;
    frame.length = length;
    frame.data = data;
    m_sender(frame);
}

void HarvestMonitorPeer::SendStructure(std::uint8_t set, std::vector<std::uint8_t> data)
{
    for (const StructureFrame& frame : StructureFrames(set, std::move(data)))
        Send(frame.data, frame.length);
}

void HarvestMonitorPeer::Receive(const PeerFrame& frame)
{
    if (IsSilent() || frame.destination != Address() || frame.length < 2)
        return;
    if (m_options.badFrames && !m_badSent) {
        m_badSent = true;
        SendBadFrames();
    }
    const std::uint8_t set = frame.data[0];
    const std::uint8_t type = frame.data[1];
    if ((set == kSet60 || set == kSet61) && type == kStructure) {
        TakeStructureFrame(frame);
        return;
    }
    if (set == kSet61) {
        AnswerRequest(frame);
        return;
    }
    // Periodic requests: one is enough to start them all.
    if (set == kSet60 && type == 137) {
        if (!m_running)
            m_lastPeriodic = m_now;
        m_running = true;
    }
}

void HarvestMonitorPeer::AnswerRequest(const PeerFrame& frame)
{
    switch (frame.data[1]) {
    case 129: {
        ++m_machineInfoRequests;
        std::uint8_t type = MachineType();
        if (m_wrongLeft > 0) {
            --m_wrongLeft;
            type = type == 6 ? 9 : 6;
        }
        Send({kSet61, 1, type, 1, 0, 0, 0, 0});
        break;
    }
    case 130:
        // Bytes 5 and 6: the moisture delay and the mass-flow latency.
        Send({kSet61, 2, 0, 0, 0, m_options.latency, m_options.latency, 0});
        break;
    case 132:
        Send({kSet61, 4, 1, 0, Byte(m_options.headerWidthMm, 0), Byte(m_options.headerWidthMm, 1), 0, 0});
        break;
    case 134:
        for (std::size_t i = 3; i < 8; ++i) {
            const std::uint8_t item = frame.data[i];
            if (item == 9) {
                SendCrops();
            } else if (item == 10) {
                Send({kSet61, 10, m_options.areaFlag, m_options.massUnitCode, 0, 0, 0, 0});
            } else if (item == kStructure && i + 1 < 8) {
                const std::uint8_t id = frame.data[++i];
                if (id == 9)
                    SendDisableStatus();
                else if (id == 1)
                    SendCalibration();
            }
        }
        break;
    default:
        break;
    }
}

void HarvestMonitorPeer::SendCrops()
{
    const auto count = static_cast<std::uint8_t>(m_options.crops.size());
    for (std::uint8_t i = 0; i < count; i += 2) {
        const std::uint16_t first = m_options.crops[i];
        const std::uint16_t second = i + 1 < count ? m_options.crops[i + 1] : 0;
        Send({kSet61, 9, Byte(first, 0), Byte(first, 1), Byte(second, 0), Byte(second, 1),
              static_cast<std::uint8_t>(i + 1), count});
    }
}

void HarvestMonitorPeer::SendHeader()
{
    std::vector<std::uint8_t> data(12, 0);
    data[0] = 4;
    data[1] = 1;
    data[2] = m_options.headerType;
    PutU16(data, 4, m_options.headerWidthMm);
    PutU16(data, 6, m_options.rowSpacingMm);
    SendStructure(kSet61, data);
}

void HarvestMonitorPeer::SendDisableStatus() { SendStructure(kSet61, {9, 1, 0, 0}); }

void HarvestMonitorPeer::SendCalibration()
{
    std::vector<std::uint8_t> data(4 * 30, 0);
    data[0] = 1;
    data[1] = 1;
    PutU32(data, 2, m_options.calibration);
    SendStructure(kSet61, data);
}

void HarvestMonitorPeer::SendAccumulation()
{
    // Version 1 (131 on a forage harvester): per accumulator, area (code 0)
    // and mass (code 5) grow by the period's share.
    const bool forage = m_options.family == Family::ForageHarvester;
    const std::uint8_t version = forage ? 131 : 1;
    std::vector<std::uint8_t> data(4 * (forage ? 33 : 21), 0);
    data[0] = 10;
    data[1] = version;
    ++m_totals;
    const std::uint32_t starts1[] = {6, 11, 1, 16};
    const std::uint32_t starts131[] = {6, 15, 1, 24};
    for (int a = 0; a < 4; ++a) {
        const std::uint32_t start = forage ? starts131[a] : starts1[a];
        // Positions in a block: mass 0, time 1, moisture 2, points 3, area 4.
        PutU32(data, 4 * (start + 0) - 2, 10 * m_totals);
        PutU32(data, 4 * (start + 1) - 2, m_totals);
        PutU32(data, 4 * (start + 4) - 2, 100 * m_totals);
    }
    SendStructure(kSet60, data);
}

void HarvestMonitorPeer::SendPeriodic()
{
    Send({kSet60, 8, Byte(m_options.speed, 0), Byte(m_options.speed, 1), 0x10, 0x00, 0, 0});
    Send({kSet60, 9, Byte(m_options.massFlow, 0), Byte(m_options.massFlow, 1), Byte(m_options.moisture, 0),
          Byte(m_options.moisture, 1), m_options.status, m_options.massExponent});
    SendAccumulation();
    // Yield 10 t/ha as kg/ha (unit code 26), kind 6.
    Send({kSet60, 20, 2, 0x10, 0x27, 0x00, 26, 6});
}

void HarvestMonitorPeer::SendBadFrames()
{
    Send({kSet61, 1, 0, 0, 0, 0, 0, 0}, 1);
    Send({kSet60, 9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 9});
    SendStructure(kSet61, {0x42, 1, 0, 0});
}

void HarvestMonitorPeer::TakeStructureFrame(const PeerFrame& frame)
{
    const std::uint8_t set = frame.data[0];
    const std::uint8_t id = frame.data[2];
    const std::uint8_t sequence = frame.data[3];
    auto& data = m_structures[{set, id}];
    if (sequence == 0) {
        data.clear();
        return;
    }
    if (sequence == kLastFrame) {
        OnStructure(set, id, data);
        m_structures.erase({set, id});
        return;
    }
    const std::size_t at = 4u * (sequence - 1u);
    if (data.size() < at + 4)
        data.resize(at + 4, 0);
    for (int b = 0; b < 4; ++b)
        data[at + b] = frame.data[4 + b];
}

void HarvestMonitorPeer::OnStructure(std::uint8_t set, std::uint8_t id, const std::vector<std::uint8_t>& data)
{
    if (set != kSet61)
        return;
    switch (id) {
    case 3:
        m_setups.push_back({U16(data, 2), U16(data, 8), data.size() > 10 ? data[10] : std::uint8_t{0}});
        // The setup taken, the controller tells its header.
        SendHeader();
        break;
    case 4:
        m_headerWidths.push_back(U16(data, 4));
        break;
    case 11:
        m_recording.push_back(data.size() > 3 && data[3] != 0);
        break;
    default:
        break;
    }
}

void HarvestMonitorPeer::Tick(std::uint32_t ms)
{
    m_now += ms;
    if (!m_running || IsSilent())
        return;
    if (m_now - m_lastPeriodic >= m_options.periodMs) {
        m_lastPeriodic = m_now;
        SendPeriodic();
    }
}

}  // namespace testsupport
