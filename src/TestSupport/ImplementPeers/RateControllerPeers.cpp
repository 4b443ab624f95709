#include "TestSupport/ImplementPeers/RateControllerPeers.hpp"

#include <algorithm>
#include <utility>

namespace testsupport {

namespace {

constexpr std::uint8_t kSet60 = 0x4F;
constexpr std::uint8_t kSet61 = 0x4B;
constexpr std::uint8_t kStructure = 11;
constexpr std::uint8_t kLastFrame = 255;
constexpr std::uint8_t kEverything = 254;
constexpr std::uint8_t kDisplay = 0xD2;
constexpr std::uint8_t kHarvestingMachineFrame = 0x11;
constexpr std::uint16_t kSpeed10Kmh = 10 * 256;

std::uint8_t Byte(std::uint32_t v, int n) { return static_cast<std::uint8_t>(v >> (8 * n)); }

std::uint8_t MaskOf(std::uint8_t meters)
{
    return static_cast<std::uint8_t>((1u << std::min<std::uint8_t>(meters, 8)) - 1);
}

}  // namespace

RateControllerPeer::RateControllerPeer(const Options& options, Sender sender)
    : m_options(options), m_sender(std::move(sender))
{
    // A harvesting machine announces itself without being asked.
    m_running = m_options.family == Family::HarvestingMachine;
}

std::uint8_t RateControllerPeer::Address() const
{
    switch (m_options.family) {
    case Family::Seeding:
        return SEEDING_ADDRESS;
    case Family::Liquid:
        return LIQUID_ADDRESS;
    case Family::AirCartSingle:
    case Family::AirCartMulti:
        return AIR_CART_ADDRESS;
    case Family::RateController:
        return RATE_CONTROLLER_ADDRESS;
    case Family::HarvestingMachine:
        return HARVESTING_MACHINE_ADDRESS;
    }
    return 0xFE;
}

std::uint8_t RateControllerPeer::MeterCount() const
{
    switch (m_options.family) {
    case Family::Seeding:
        return static_cast<std::uint8_t>(m_options.seedMeters + m_options.fertilizerMeters);
    case Family::RateController:
        return static_cast<std::uint8_t>(Meters().size());
    case Family::HarvestingMachine:
        return 0;
    default:
        return m_options.meters;
    }
}

std::vector<std::uint8_t> RateControllerPeer::Meters() const
{
    std::vector<std::uint8_t> meters;
    if (m_options.family == Family::RateController) {
        const std::uint8_t mask = m_options.meterMask != 0 ? m_options.meterMask : 0x02;
        for (std::uint8_t n = 1; n < 8; ++n)
            if ((mask >> n) & 1)
                meters.push_back(n);
        return meters;
    }
    for (std::uint8_t n = 1; n <= MeterCount(); ++n)
        meters.push_back(n);
    return meters;
}

std::uint8_t RateControllerPeer::MachineType() const
{
    if (m_options.machineType != 0)
        return m_options.machineType;
    switch (m_options.family) {
    case Family::Liquid:
        return 1;
    case Family::RateController:
        return 10;
    case Family::AirCartSingle:
    case Family::AirCartMulti:
        return 7;
    default:
        return 4;
    }
}

std::uint8_t RateControllerPeer::Variant() const
{
    if (m_options.variant >= 0)
        return static_cast<std::uint8_t>(m_options.variant);
    return m_options.family == Family::AirCartMulti ? 2 : 255;
}

bool RateControllerPeer::IsSilent() const { return m_options.silentAfterMs != 0 && m_now >= m_options.silentAfterMs; }

void RateControllerPeer::Send(std::array<std::uint8_t, 8> data, std::uint8_t length)
{
    PeerFrame frame;
    frame.source = Address();
    frame.destination = kDisplay;
    frame.length = length;
    frame.data = data;
    m_sender(frame);
}

void RateControllerPeer::SendStructure(std::uint8_t set, std::vector<std::uint8_t> data)
{
    for (const StructureFrame& frame : StructureFrames(set, std::move(data)))
        Send(frame.data, frame.length);
}

void RateControllerPeer::SendMachineInformation()
{
    Send({kSet61, 1, MachineType(), m_options.model, 0x5A, 1, MaskOf(MeterCount()), Variant()});
}

void RateControllerPeer::SendImplementConfiguration()
{
    switch (m_options.family) {
    case Family::Seeding:
        Send({kSet61, 2, static_cast<std::uint8_t>(m_options.seedMeters & 0x0F), m_options.fertilizerMeters, 0, 0, 0,
              0});
        break;
    case Family::Liquid:
        Send({kSet61, 2, m_options.meters, 0, 0, 0, 0, 0});
        break;
    case Family::AirCartSingle: {
        // The meter mask in two messages: meters 1-2, then the others.
        const std::uint8_t mask = MaskOf(MeterCount());
        Send({kSet61, 2, 0, static_cast<std::uint8_t>(mask & 0x03), 0, 1, 0, 0});
        Send({kSet61, 2, 1, static_cast<std::uint8_t>(mask & ~0x03), 0, 1, 0, 0});
        break;
    }
    default:
        break;
    }
}

void RateControllerPeer::SendWidth()
{
    const std::uint16_t w = m_options.widthCm;
    Send({kSet61, 3, Byte(w, 0), Byte(w, 1), 0, 0, 0, 1});
}

void RateControllerPeer::SendMeterConfiguration(std::uint8_t meter)
{
    std::uint8_t codes = 0x11;
    if (m_options.family == Family::Seeding && meter > m_options.seedMeters)
        codes = m_options.liquidFertilizer ? 0x23 : 0x21;
    else if ((m_options.family == Family::AirCartSingle || m_options.family == Family::AirCartMulti) && meter > 1)
        codes = 0x31;
    // No offset: the lateral offset word 0.
    Send({kSet61, 4, meter, codes, Byte(m_options.sectionWidthMm, 0), Byte(m_options.sectionWidthMm, 1), 0, 0});
}

void RateControllerPeer::SendMaterial(std::uint8_t meter) { Send({kSet61, 5, meter, 0x34, 0x12, 0, 0, 0}); }

void RateControllerPeer::SendMapControl(std::uint8_t meter) { Send({kSet61, 6, meter, 1, 0, 0, 0, 0}); }

void RateControllerPeer::SendSectionLayout(std::uint8_t meter)
{
    std::vector<std::uint8_t> data = {1, 1, meter, m_options.sections};
    for (std::uint8_t i = 0; i < m_options.sections; ++i) {
        const std::uint16_t w = m_options.sectionWidthMm;
        const std::uint8_t values[8] = {Byte(w, 0), Byte(w, 1), 0, 0, 0, 0, 0, 0};
        data.insert(data.end(), values, values + 8);
    }
    SendStructure(kSet61, data);
}

void RateControllerPeer::SendModeConfiguration()
{
    // One (mode, meters) pair; the others name no mode.
    const std::uint8_t mask = m_options.meterMask != 0 ? m_options.meterMask : 0x02;
    Send({kSet61, 2, m_options.model, mask, 0xFF, 0, 0xFF, 0});
    for (std::uint8_t meter : Meters()) {
        SendMeterConfiguration(meter);
        SendMapControl(meter);
    }
    for (std::uint8_t meter : Meters())
        SendSectionLayout(meter);
    m_reportsSections = true;
}

void RateControllerPeer::SendModeSectionStatus(std::uint8_t meter)
{
    const auto all = static_cast<std::uint16_t>((1u << std::min<std::uint8_t>(m_options.sections, 16)) - 1);
    const auto found = m_sectionBits.find(meter);
    const std::uint16_t bits = found != m_sectionBits.end() ? found->second : all;
    // Meter state 4: the meter follows the prescription; master switch on.
    SendStructure(kSet60, {2, 1, meter, 4, 1, 0, Byte(bits, 0), Byte(bits, 1)});
}

void RateControllerPeer::SendSectionStatus(std::uint8_t meter)
{
    std::vector<std::uint8_t> data = {6, 1, meter, m_options.sections};
    for (std::uint8_t s = 0; s < m_options.sections; ++s) {
        const std::size_t byte = 4 * (s / 16 + 1) + (s % 16) / 4;
        if (data.size() <= byte)
            data.resize(byte + 1, 0);
        data[byte] |= static_cast<std::uint8_t>((m_options.sectionStatus & 3) << (2 * (s % 4)));
    }
    SendStructure(kSet60, data);
}

void RateControllerPeer::SendRate(std::uint8_t type, std::uint8_t meter)
{
    const std::uint32_t r = m_options.rate;
    Send({kSet60, type, meter, Byte(r, 0), Byte(r, 1), Byte(r, 2), 0, kDisplay});
}

void RateControllerPeer::SendPeriodic()
{
    if (m_options.family == Family::HarvestingMachine) {
        PeerFrame frame;
        frame.pgn = PRESENCE_PGN;
        frame.source = Address();
        frame.destination = 0xFF;
        frame.data = {
            kHarvestingMachineFrame, 0, 0, static_cast<std::uint8_t>(m_options.recording ? 0x04 : 0), 0, 0, 0, 0};
        m_sender(frame);
        return;
    }
    if (m_reportsSections)
        for (std::uint8_t meter : Meters())
            SendModeSectionStatus(meter);
    if (!m_running)
        return;
    for (std::uint8_t meter : Meters()) {
        SendRate(1, meter);
        SendRate(4, meter);
        SendRate(5, meter);
    }
    Send({kSet60, 8, Byte(kSpeed10Kmh, 0), Byte(kSpeed10Kmh, 1), 0, 0, 0, 0});
    ++m_totalsCount;
    for (std::uint8_t id : m_periodicStructures) {
        // Area, time and amount grow with every report.
        const std::uint32_t values[3] = {10 * m_totalsCount, m_totalsCount, 1000 * m_totalsCount};
        std::vector<std::uint8_t> data = {id, 1};
        for (std::uint32_t v : values)
            for (int b = 0; b < 4; ++b)
                data.push_back(Byte(v, b));
        data.resize(16, 0);
        SendStructure(kSet60, data);
    }
    if (m_options.family == Family::AirCartMulti)
        for (std::uint8_t meter = 1; meter <= MeterCount(); ++meter)
            SendSectionStatus(meter);
}

void RateControllerPeer::Answer61(const PeerFrame& frame)
{
    const std::uint8_t type = frame.data[1];
    const std::uint8_t meter = frame.data[2];
    const bool meterKnown = meter >= 1 && meter <= MeterCount();
    switch (type) {
    case 129:
        SendMachineInformation();
        break;
    case 130:
        SendImplementConfiguration();
        break;
    case 131:
        SendWidth();
        break;
    case 132:
        if (!meterKnown)
            break;
        SendMeterConfiguration(meter);
        if (m_options.family == Family::AirCartSingle)
            SendMapControl(meter);
        break;
    case 133:
        if (!meterKnown)
            break;
        SendMaterial(meter);
        // The single-section cart runs once the display has asked for all it needs.
        if (m_options.family == Family::AirCartSingle && meter == MeterCount())
            m_running = true;
        break;
    case 134:
        if (frame.data[2] == kEverything && frame.data[3] == kEverything) {
            if (m_options.family == Family::AirCartMulti) {
                for (std::uint8_t m = 1; m <= MeterCount(); ++m) {
                    SendSectionLayout(m);
                    SendMeterConfiguration(m);
                    SendMaterial(m);
                    SendMapControl(m);
                }
                m_running = true;
            } else if (m_options.family == Family::RateController) {
                SendMachineInformation();
                SendModeConfiguration();
            }
        } else if (meterKnown && std::find(frame.data.begin() + 3, frame.data.end(), 6) != frame.data.end()) {
            SendMapControl(meter);
        }
        break;
    default:
        break;
    }
}

void RateControllerPeer::Answer60(const PeerFrame& frame)
{
    const std::uint8_t type = frame.data[1];
    if (type == 137) {
        m_running = true;
        // Entries from byte 3: (type, period) or (11, id, period).
        for (std::uint8_t i = 3; i + 1 < frame.length;) {
            if (frame.data[i] == kStructure && i + 2 < frame.length) {
                if (std::find(m_periodicStructures.begin(), m_periodicStructures.end(), frame.data[i + 1]) ==
                    m_periodicStructures.end())
                    m_periodicStructures.push_back(frame.data[i + 1]);
                i = static_cast<std::uint8_t>(i + 3);
            } else {
                i = static_cast<std::uint8_t>(i + 2);
            }
        }
    } else if (type == 136) {
        for (int i = 3; i < 8; ++i) {
            if (frame.data[i] == kStructure) {
                ++i;
                continue;
            }
            if (frame.data[i] == 1 || frame.data[i] == 5)
                for (std::uint8_t meter : Meters())
                    SendRate(frame.data[i], meter);
        }
    } else if (type == 7) {
        m_prescriptions[frame.data[2]].push_back(frame.data[3] | frame.data[4] << 8 | frame.data[5] << 16);
    } else if (type == 6) {
        m_meterModes.emplace_back(frame.data[2], frame.data[3]);
    } else if (type == kStructure) {
        TakeStructureFrame(frame);
    }
}

void RateControllerPeer::TakeStructureFrame(const PeerFrame& frame)
{
    const std::uint8_t sequence = frame.data[3];
    if (sequence == 0) {
        m_structureId = frame.data[2];
        m_structure.clear();
        return;
    }
    if (frame.data[2] != m_structureId)
        return;
    if (sequence != kLastFrame) {
        m_structure.insert(m_structure.end(), frame.data.begin() + 4, frame.data.end());
        return;
    }
    const auto& d = m_structure;
    const auto u32 = [&](std::size_t k) {
        return k + 3 < d.size() ? static_cast<std::uint32_t>(d[k] | d[k + 1] << 8 | d[k + 2] << 16 | d[k + 3] << 24)
                                : 0u;
    };
    if (m_structureId == 3 && d.size() >= 6) {
        std::vector<std::uint8_t> states;
        const std::uint16_t mask = static_cast<std::uint16_t>(d[4] | d[5] << 8);
        for (std::uint8_t s = 0; s < d[3] && s < 16; ++s)
            states.push_back((mask >> s) & 1);
        m_sectionCommands.emplace_back(d[2], states);
        m_sectionBits[d[2]] = mask;
    } else {
        m_totalsSent[m_structureId].push_back({u32(2), u32(6), u32(10)});
    }
    m_structure.clear();
}

void RateControllerPeer::Receive(const PeerFrame& frame)
{
    if (IsSilent() || frame.length < 2 || (frame.destination != Address() && frame.destination != 0xFF))
        return;
    if (frame.data[0] == kSet61)
        Answer61(frame);
    else if (frame.data[0] == kSet60)
        Answer60(frame);
}

void RateControllerPeer::Tick(std::uint32_t ms)
{
    m_now += ms;
    if (IsSilent() || !(m_running || m_reportsSections) || m_now - m_lastPeriodic < m_options.periodMs)
        return;
    m_lastPeriodic = m_now;
    SendPeriodic();
}

}  // namespace testsupport
