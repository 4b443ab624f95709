/*
 * Plays the implement side of a sprayer against an ISOBUS task controller in tests, on top of a
 * scripted client. Connect must succeed first: it claims an address, hears the controller's
 * status, uploads the device description and activates it. After that a test calls Tick with
 * elapsed milliseconds, which reads new messages, moves the simulated work on and sends the values
 * that are due. The client's own-value table is the shared state: commands switch sections in it,
 * the work step reads those back and stores totals, and reporting sends from it.
 */
#include "TestSupport/ImplementPeers/IsoSprayerPeer.hpp"

#include "TestSupport/DdopWriter.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace testsupport {

namespace {

using namespace std::chrono_literals;
using Bytes = ScriptedTaskControllerClient::Bytes;

// ISO 11783-10 process data commands.
constexpr std::uint8_t kRequestValue = 2;
constexpr std::uint8_t kSetValue = 3;
constexpr std::uint8_t kTimeInterval = 4;
constexpr std::uint8_t kChangeThreshold = 8;
constexpr std::uint8_t kStatus = 0xFE;

// ISO 11783-11 DDIs of the description.
constexpr std::uint16_t kSetpointVolumePerArea = 1;  // mm³/m²
constexpr std::uint16_t kActualVolumePerArea = 2;    // mm³/m²
constexpr std::uint16_t kActualWorkingWidth = 67;    // mm
constexpr std::uint16_t kTotalVolume = 80;           // ml
constexpr std::uint16_t kTotalArea = 116;            // m²
constexpr std::uint16_t kEffectiveTotalTime = 119;   // s
constexpr std::uint16_t kActualWorkState = 141;
constexpr std::uint16_t kCondensedWorkState1_16 = 161;  // two bits a section, 01 on

// Each byte takes two digits, a space and the terminator, which fills the four-char buffer
// exactly. The last space is dropped, and empty input gives an empty string.
std::string Hex(const Bytes& bytes)
{
    std::string text;
    char b[4];
    for (std::uint8_t byte : bytes) {
        std::snprintf(b, sizeof b, "%02X ", byte);
        text += b;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

// Reads bytes 4 to 7, low byte first, so the message must hold at least 8 bytes. E8 03 00 00 gives
// 1000 and FF FF FF FF gives -1. The bytes are widened to unsigned before shifting, so a high top
// byte does not shift into a signed int's sign bit.
std::int32_t ValueOf(const Bytes& m)
{
    return std::int32_t(std::uint32_t(m[4]) | std::uint32_t(m[5]) << 8 | std::uint32_t(m[6]) << 16 |
                        std::uint32_t(m[7]) << 24);
}

}  // namespace

IsoSprayerPeer::IsoSprayerPeer(ScriptedTaskControllerClient& client, Options options)
    : m_client(client), m_options(options)
{
}

// Stops at the first step that goes wrong, returns false and names that step in failure, which may
// be null.
bool IsoSprayerPeer::Connect(std::string* failure)
{
    const auto fail = [failure](const char* step) {
        if (failure != nullptr)
            *failure = step;
        return false;
    };
    // A loaded machine answers late, not never: every wait for the task
    // controller is the one bound of a test's waits.
    if (!m_client.Start() || !m_client.Await([&] { return m_client.IsClaimed(); }, kWaitBound))
        return fail("no address claimed");
    // The task controller says it is there with its status.
    const auto heardStatus = [&] {
        for (const auto& heard : m_client.AllHeard())
            if (heard.global && !heard.bytes.empty() && heard.bytes[0] == kStatus)
                return true;
        return false;
    };
    if (!m_client.Await(heardStatus, kWaitBound))
        return fail("no task controller status");

    // The values it starts with: working, the rate it was set to last, and
    // every section on at the operator's switches until the task controller
    // switches them.
    m_client.SetOwnValue(kDeviceElement, kActualWorkState, 1);
    m_client.SetOwnValue(kDeviceElement, kActualWorkingWidth, m_options.widthMm);
    m_client.SetOwnValue(kBoomElement, kSetpointVolumePerArea, 1500000);
    for (unsigned s = 0; s < m_options.sections; ++s)
        m_client.SetOwnValue(std::uint16_t(kFirstSectionElement + s), kActualWorkState, 1);

    m_client.Announce();
    m_client.KeepTaskMessages();
    Bytes answer;
    if (m_client.Send({0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) != 0 || !m_client.WaitForAnswer(0x10, &answer))
        return fail("no version");
    DdopWriter::Name name;
    std::memcpy(name.data(), m_client.Name().bytes, name.size());
    const Bytes pool = DdopWriter::IsoSprayer(m_options.sections, m_options.widthMm, name).GetBytes();
    Bytes request, transfer;
    // The sizes are tested before byte 1 of each answer is read; a zero there is taken as
    // acceptance, as in the activation answer below.
    if (!m_client.Upload(pool, &request, &transfer) || request.size() < 2 || request[1] != 0 || transfer.size() < 2 ||
        transfer[1] != 0)
        return fail("upload refused");
    if (m_client.Send({0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) != 0 ||
        !m_client.WaitForAnswer(0x91, &answer) || answer.size() < 2 || answer[1] != 0)
        return fail("activation refused");
    return true;
}

// m_read persists between calls, so each heard message is handled once, in order, whichever public
// method triggers the read. This relies on the client's list only growing.
void IsoSprayerPeer::Read()
{
    const auto heard = m_client.AllHeard();
    for (; m_read < heard.size(); ++m_read) {
        const Bytes& m = heard[m_read].bytes;
        if (m.empty())
            continue;
        // Status must be taken out here: the low four bits of 0xFE are 14, which would pass the
        // command filter below.
        if (heard[m_read].global && m[0] == kStatus) {
            if (m.size() > 4)
                m_statusByte4 = m[4];
            continue;
        }
        // Technical data and the description's answers carry commands 0 and 1.
        if (m.size() < 8 || (m[0] & 0x0F) < kRequestValue)
            continue;
        Apply(m);
    }
}

// Needs at least 8 bytes, which Read checks. Byte 0 holds the command in its low half and the low
// four bits of the element in its high half: 23 01 is command 3 for element 2 + 16 = 18.
void IsoSprayerPeer::Apply(const Bytes& m)
{
    const std::uint8_t command = m[0] & 0x0F;
    const std::uint16_t element = std::uint16_t(m[0] >> 4 | m[1] << 4);
    const std::uint16_t ddi = std::uint16_t(m[2] | m[3] << 8);
    const std::int32_t value = ValueOf(m);
    char line[160];
    std::snprintf(line, sizeof line, "command %u element %u DDI %u value %d [%s]", command, element, ddi, value,
                  Hex(m).c_str());
    m_commands.emplace_back(line);
    // The lookup creates an entry for any command, even a plain set value; the erase at the end
    // removes it again if it asks for no reports.
    Subscription& subscription = m_subscriptions[{element, ddi}];
    if (command == kTimeInterval) {
        subscription.intervalMs = value;
        subscription.elapsedMs = 0;
    } else if (command == kChangeThreshold) {
        subscription.onChange = true;
    } else if (command == kSetValue && element == kBoomElement && ddi == kCondensedWorkState1_16) {
        for (unsigned s = 0; s < m_options.sections && s < 16; ++s) {
            // A value of 0x11 has the pairs 01, 00, 01 from the low end, so sections 0 and 2 go on
            // and section 1 goes off.
            const bool on = ((std::uint32_t(value) >> (2 * s)) & 0x3) == 1;
            m_client.SetOwnValue(std::uint16_t(kFirstSectionElement + s), kActualWorkState, on ? 1 : 0);
        }
    }
    if (subscription.intervalMs == 0 && !subscription.onChange)
        m_subscriptions.erase({element, ddi});
}

void IsoSprayerPeer::Work(std::uint32_t ms)
{
    // Zero workSeconds means work without end. The limit is tested before the tick is added, so
    // the last working tick counts in full; afterwards the totals stay as they are.
    const bool working = m_options.workSeconds == 0 || m_workedMs < std::uint64_t(m_options.workSeconds) * 1000;
    m_client.SetOwnValue(kDeviceElement, kActualWorkState, working ? 1 : 0);
    if (!working)
        return;
    m_workedMs += ms;
    double onWidthM = 0.0;
    // With 12000 mm over 6 sections, each one that is on adds 2 m. Three on at 2 m/s for 100 ms
    // cover 6 * 2 * 0.1 = 1.2 m².
    for (unsigned s = 0; s < m_options.sections; ++s)
        if (SectionOn(s))
            onWidthM += m_options.widthMm / 1000.0 / m_options.sections;
    const double area = onWidthM * m_options.speedMps * ms / 1000.0;
    const std::int32_t rate = area > 0.0 ? m_client.OwnValue(kBoomElement, kSetpointVolumePerArea) : 0;
    m_areaM2 += area;
    m_volumeMl += rate / 1000.0 * area / 1000.0;
    m_client.SetOwnValue(kBoomElement, kActualVolumePerArea, rate);
    m_client.SetOwnValue(kBoomElement, kTotalArea, std::int32_t(m_areaM2));
    m_client.SetOwnValue(kBoomElement, kEffectiveTotalTime, std::int32_t(m_workedMs / 1000));
    m_client.SetOwnValue(kBoomElement, kTotalVolume, std::int32_t(m_volumeMl));
}

void IsoSprayerPeer::Report(std::uint32_t ms)
{
    for (auto& [key, subscription] : m_subscriptions) {
        const std::int32_t value = m_client.OwnValue(key.first, key.second);
        // The first on-change report goes out whatever the value is, since there is no earlier one
        // to compare with.
        bool due = subscription.onChange && (!subscription.sent || value != subscription.lastSent);
        if (subscription.intervalMs > 0) {
            subscription.elapsedMs += std::int32_t(ms);
            if (subscription.elapsedMs >= subscription.intervalMs) {
                // The excess is not carried over: with an interval of 1000 and ticks of 300,
                // reports come every 1200 ms.
                subscription.elapsedMs = 0;
                due = true;
            }
        }
        // A failed send leaves lastSent alone, so an on-change report is tried again next tick,
        // while an interval report waits for its next interval.
        if (due && m_client.SendValue(key.first, key.second, value) == 0) {
            subscription.sent = true;
            subscription.lastSent = value;
        }
    }
}

// The order matters: section commands take effect in the work of the same tick, and reports carry
// the values just computed.
void IsoSprayerPeer::Tick(std::uint32_t ms)
{
    Read();
    Work(ms);
    Report(ms);
}

// Reads first, so messages heard since the last tick are included, and their section switches and
// subscriptions take effect now. The swap leaves the log empty for the next call.
std::vector<std::string> IsoSprayerPeer::TakeCommands()
{
    Read();
    std::vector<std::string> taken;
    taken.swap(m_commands);
    return taken;
}

int IsoSprayerPeer::StatusByte4()
{
    Read();
    return m_statusByte4;
}

bool IsoSprayerPeer::SectionOn(unsigned section)
{
    return m_client.OwnValue(std::uint16_t(kFirstSectionElement + section), kActualWorkState) == 1;
}

std::int32_t IsoSprayerPeer::Value(std::uint16_t element, std::uint16_t ddi) { return m_client.OwnValue(element, ddi); }

}  // namespace testsupport
