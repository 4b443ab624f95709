/*
 * Samples the machine's inputs into a table of monitors, raises and clears numbered faults when
 * they leave their limits, and answers reads and writes by address for a diagnostic tool.
 * BeginTask must run first to reset the state and load the settings; Cycle then samples, publishes
 * a copy of the monitors, counts hours and writes what is pending. Reads take monitor copies under
 * m_monitorLock, while writes store a value and then set a bit in m_pendingSave or m_pendingOrig,
 * so the slow file and identity updates happen in Cycle. Faults pass through FaultStart and
 * FaultStop, which remember what was reported and drop repeats.
 */
#include "DiagnosticNode/OBDNode.hpp"

#include <cstdio>
#include <cstring>
#include <vector>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/DebugPrint.hpp"

namespace {

constexpr const char* kSection = "OBDNode";
constexpr std::int32_t kMedium = FS_MEDIUM_SYS_FLASH;
constexpr std::int32_t kKind = FS_PATH_PERSISTENT;

// Bits of m_pendingSave, which can be combined: 5 means that the model and the hours are both
// waiting for SaveSettings.
constexpr std::uint32_t kSaveModel = 1;
constexpr std::uint32_t kSaveSerial = 2;
constexpr std::uint32_t kSaveHours = 4;

// Monitor of each step, as the address table numbers them.
constexpr std::uint32_t kMonKeysHome = 0, kMonAlwaysZero = 1, kMonKeysAtoE = 2, kMonKeysFtoJ = 3,
                        kMonTemperature = 6, kMonCan0 = 7, kMonCan1 = 10, kMonHours = 13, kMonPulses = 17,
                        kMonDigital = 18, kMonUnused20 = 20, kMonCcd = 21,
                        kMonUnused24 = 24, kMonIgnition = 25, kMonPower = 26, kMonCard = 27;

// Reads into a local first, so a key that can't be read leaves the caller's value as it was.
// LoadSettings depends on this for m_version, where it ignores the result.
bool ReadU32(SettingsFile* file, const char* key, std::uint32_t& value)
{
    std::uint32_t read = 0;
    if (SDGetValue(file, kSection, key, SD_TYPE_UNSIGNED, &read, sizeof read) == 0)
        return false;
    value = read;
    return true;
}

bool WriteU32(SettingsFile* file, const char* key, std::uint32_t value)
{
    return SDSetValue(file, kSection, key, SD_TYPE_UNSIGNED, &value, sizeof value) != 0;
}

// The length must be 1 to 4, which WriteAddress checks: 0 would look at the byte before the
// buffer. The sign step must skip length 4, since a shift by 32 bits is undefined. Example: bytes
// 85 FF with length 2 give 0xFF85, the top bit is set, and filling the upper half gives
// 0xFFFFFF85, which is -123.
std::int32_t LittleEndian(const std::uint8_t* bytes, std::uint8_t length)
{
    std::uint32_t value = 0;
    for (std::uint8_t i = 0; i < length; ++i)
        value |= std::uint32_t{bytes[i]} << (8 * i);
    // Fewer than four bytes are a signed value of their own width.
    if (length < 4 && (bytes[length - 1] & 0x80) != 0)
        value |= ~0u << (8 * length);
    return static_cast<std::int32_t>(value);
}

// Whole numbers only: the program's floating-point rounding need not be the
// nearest, and 80.01 must not print as 80.00.
std::string Hundredths(std::int32_t value)
{
    char text[24];
    // Widened before the sign is turned, because the smallest 32-bit number has no positive
    // counterpart in 32 bits.
    const std::int64_t magnitude = value < 0 ? -std::int64_t{value} : value;
    // The sign is printed on its own, as the whole part can be zero: -5 gives "-", 0 and 05, so
    // "-0.05".
    std::snprintf(text, sizeof text, "%s%lld.%02lld", value < 0 ? "-" : "", static_cast<long long>(magnitude / 100),
                  static_cast<long long>(magnitude % 100));
    return text;
}

void LogTemperature(std::int32_t hundredths, const char* which, std::int32_t limit)
{
    DebugPrintf("OBD Node: temperature read = %s, %s allowed = %s\n", Hundredths(hundredths).c_str(), which,
                Hundredths(limit).c_str());
}

bool IsLetter(std::uint32_t c) { return c >= 'a' && c <= 'z'; }

}  // namespace

// Wraps the engine's functions so that the node reaches them only through replaceable calls.
// sendTerminal is not set here; as long as it is empty, SendParameter returns false and writes to
// the terminal's settings fail.
OBDNodeEngineCalls OBDNodeEngineCallsOfTheEngine()
{
    OBDNodeEngineCalls calls;
    calls.setFault = [](std::uint32_t index, bool present) { return OBDNE_FaultSetStatus(index, present); };
    calls.engineering = [] { return OBDNE_IsEngineeringMode(); };
    calls.answerFormat = [](std::uint32_t kind, std::uint16_t flags, std::uint8_t width) {
        return OBDNE_SetAnswerFormat(kind, flags, width);
    };
    calls.sessionState = [] { return OBDNE_GetSessionState(); };
    calls.setSessionState = [](int served) { return OBDNE_SetSessionState(served); };
    return calls;
}

// The inputs are held by reference and must outlive the node. The address and fault tables start
// from the defaults and belong to this object.
OBDNode::OBDNode(OBDNodeInputs& inputs, OBDNodeEngineCalls calls)
    : m_inputs(inputs), m_calls(std::move(calls)), m_addresses(OBDNodeDefaultAddresses()),
      m_faults(OBDNodeDefaultFaults())
{
}

// Works once per object: m_disabled is set before the tables are handed over, and BeginTask
// doesn't clear it, so a second call changes nothing.
void OBDNode::DisableAtStart()
{
    if (m_disabled)
        return;
    m_disabled = true;
    OBDNodeDisableAtStart(m_addresses, m_faults, m_inputs.AdvancedModel());
}

// Brings the node to a known start. Because the fault flags are cleared here, a FaultStop before
// the first FaultStart reports nothing to the engine.
void OBDNode::BeginTask()
{
    {
        const std::lock_guard lock(m_monitorLock);
        m_monitors = {};
    }
    for (auto& fault : m_faultSet)
        fault = 0;
    // Each row starts with the monitor index, the address and the converter channel, then the last
    // reading, the low and high limits in hundredths, and two fault indexes. Position matters:
    // SampleMonitors takes rows 0 to 9 first, and rows 10 and 11 only after CheckCcd, which
    // rewrites their limits. Equal fault indexes mean one fault for both sides. The row with
    // kOBDNodeNoFault is never compared with its -1 limits.
    m_analog = {{
        {4, 8, 10, 0, 850, 3200, 3, 2},
        {5, 9, 11, 0, 850, 3200, 1, 0},
        {8, 12, 0, 0, 190, 400, 32, 31},
        {9, 13, 1, 0, 100, 300, 34, 33},
        {11, 16, 2, 0, 190, 400, 37, 36},
        {12, 17, 3, 0, 100, 300, 39, 38},
        {14, 20, 14, 0, 140, 160, 8, 8},
        {15, 21, 13, 0, 310, 350, 9, 9},
        {16, 22, 12, 0, 470, 530, 7, 7},
        {19, 25, 16, 0, -1, -1, kOBDNodeNoFault, kOBDNodeNoFault},
        {22, 29, 8, 0, 0, 500, 28, 27},
        {23, 30, 9, 0, 0, 500, 30, 29},
    }};
    m_lastTemperature = 0;
    m_lastKeys = 0;
    m_lastActivity[0] = m_lastActivity[1] = 1;
    m_lastTraffic = 1;
    m_lastDigital = 1;
    m_lastIgnition = 0;
    // Neither 0 nor 1, so the first CheckCcd and the first UpdateMfgFault always see a change and
    // act on the real state.
    m_ccd = -1;
    m_mfgValid = -1;
    m_pendingOrig = 0;
    LoadSettings();
}

// An address without a record counts as not served, the same as one whose record is disabled.
bool OBDNode::Served(std::uint32_t address) const
{
    const OBDNE_AddressRecord* record = Record(address);
    return record != nullptr && record->enabled != 0;
}

// Returns a pointer into m_addresses, or null for an unknown address, so callers that need the
// width or format flags must test it first.
const OBDNE_AddressRecord* OBDNode::Record(std::uint32_t address) const
{
    for (const auto& record : m_addresses)
        if (record.address == address)
            return &record;
    return nullptr;
}

// The index is not checked and must lie inside the table. The changed flag is only ever raised
// here; AddressChanged is what clears it, so a change stays visible however many samples follow.
void OBDNode::SetMonitor(std::uint32_t index, std::int32_t value)
{
    const std::lock_guard lock(m_monitorLock);
    OBDNodeMonitor& monitor = m_monitors[index];
    // A monitor that becomes valid counts as changed even when its number is the same as before.
    if (monitor.valid == 0 || monitor.value != value)
        monitor.changed = 1;
    monitor.value = value;
    monitor.valid = 1;
}

// Keeps the old value and the changed flag; only reads are refused until the next SetMonitor. The
// sampling methods also take an invalid monitor as a sign to forget their last reading.
void OBDNode::InvalidateMonitor(std::uint32_t index)
{
    const std::lock_guard lock(m_monitorLock);
    m_monitors[index].valid = 0;
}

void OBDNode::MarkMonitorChanged(std::uint32_t index)
{
    const std::lock_guard lock(m_monitorLock);
    m_monitors[index].changed = 1;
}

// Returns a copy, so that value and valid belong to the same moment even if a sample arrives while
// the caller formats its answer.
OBDNodeMonitor OBDNode::MonitorNow(std::uint32_t index) const
{
    const std::lock_guard lock(m_monitorLock);
    return m_monitors[index];
}

// Reports a fault once: while the flag is set, further calls return early, so callers may repeat
// themselves.
void OBDNode::FaultStart(std::uint32_t index)
{
    if (index >= kOBDNodeFaultCount) {
        DebugPrintf("OBD Node ERROR: Fault index out of range.\n");
        return;
    }
    if (m_faultSet[index] != 0)
        return;
    // With no setFault call the result counts as success and the flag is still kept. After an
    // error the flag stays clear, so the next call for this index tries again.
    const int rc = m_calls.setFault ? m_calls.setFault(index, true) : 0;
    if (rc == 0)
        m_faultSet[index] = 1;
    else
        DebugPrintf("OBD Node ERROR: OBDNE_FaultSetStatus() failed for start, rc=%d\n", rc);
}

// Mirror of FaultStart: the flag is cleared only when the engine accepts the change, otherwise a
// later stop can still be sent.
void OBDNode::FaultStop(std::uint32_t index)
{
    if (index >= kOBDNodeFaultCount) {
        DebugPrintf("OBD Node ERROR: Fault index out of range.\n");
        return;
    }
    if (m_faultSet[index] == 0)
        return;
    const int rc = m_calls.setFault ? m_calls.setFault(index, false) : 0;
    if (rc == 0)
        m_faultSet[index] = 0;
    else
        DebugPrintf("OBD Node ERROR: OBDNE_FaultSetStatus() failed for stop, rc=%d\n", rc);
}

// --- Sampling ---

void OBDNode::SampleAnalog(Analog& r)
{
    // Until the converter is ready, the monitor, the last reading and the faults all stay as they
    // are.
    if (!m_inputs.AdcReady())
        return;
    std::int32_t reading = 0;
    const int rc = m_inputs.ReadAnalog(r.channel, reading);
    if (rc != 0) {
        DebugPrintf("OBD Node ERROR: Error reading analog input (%d)\n", rc);
        // A failed reading makes the address unreadable instead of letting the tool see an old
        // value.
        InvalidateMonitor(r.monitor);
        return;
    }
    OBDNodeMonitor& monitor = m_monitors[r.monitor];
    // The low limit itself counts as inside the range, so a first reading outside it is seen as a
    // crossing and starts its fault at once.
    if (monitor.valid == 0)
        r.last = r.low;
    // Only highFault is looked up, so its table entry switches the checks for both limits.
    const bool check = r.highFault != kOBDNodeNoFault && m_faults[r.highFault].enabled != 0;
    bool marked = false;
    // One fault serves both sides here, so only the step between inside and outside counts. With
    // limits 140 to 160, readings 150, 165, 130, 155 start the fault at 165, do nothing at 130,
    // which is still outside, and stop it at 155.
    if (check && r.lowFault == r.highFault) {
        const bool outside = reading < r.low || reading > r.high;
        const bool wasOutside = r.last < r.low || r.last > r.high;
        if (outside && !wasOutside) {
            FaultStart(r.highFault);
            marked = true;
        } else if (!outside && wasOutside) {
            FaultStop(r.highFault);
            marked = true;
        }
    } else if (check) {
        // The two sides are judged separately, because one step can cross both. With limits 850 to
        // 3200, a fall from 3300 to 800 stops the high fault here and starts the low fault in the
        // test below.
        if (reading > r.high && r.last <= r.high) {
            FaultStart(r.highFault);
            marked = true;
        } else if (reading <= r.high && r.last > r.high) {
            FaultStop(r.highFault);
            marked = true;
        }
        if (reading < r.low && r.last >= r.low) {
            FaultStart(r.lowFault);
            marked = true;
        } else if (reading >= r.low && r.last < r.low) {
            FaultStop(r.lowFault);
            marked = true;
        }
    }
    r.last = reading;
    // Stores tenths, rounded from hundredths: 1234 becomes 123 and 1235 becomes 124. The limits
    // were compared with the unrounded reading.
    SetMonitor(r.monitor, (reading + 5) / 10);
    // Rounding can hide a crossing: with a limit of 3200, a step from 3200 to 3201 starts the
    // fault while both are stored as 320. SetMonitor sees no change there, so the flag is raised
    // explicitly.
    if (marked)
        MarkMonitorChanged(r.monitor);
}

void OBDNode::SampleTemperature()
{
    if (!m_inputs.AdcReady()) {
        // Once until the converter is ready, not every cycle.
        if (!m_adcNotReadyLogged)
            DebugPrintf("OBD Node ERROR: Error reading temperature. ADC not initialized.\n");
        m_adcNotReadyLogged = true;
        return;
    }
    // Cleared once the converter is ready, so that a later loss of it is logged again.
    m_adcNotReadyLogged = false;
    std::int32_t reading = 0;
    const int rc = m_inputs.ReadAnalog(15, reading);
    if (rc != 0) {
        DebugPrintf("OBD Node ERROR: Error reading temperature input (%d)\n", rc);
        return;
    }
    OBDNodeMonitor& monitor = m_monitors[kMonTemperature];
    // Zero lies between both limits, so a first reading beyond either of them counts as a
    // crossing.
    if (monitor.valid == 0)
        m_lastTemperature = 0;
    bool marked = false;
    // Limits are in hundredths, 80.00 and -30.00, and each limit itself is still allowed. As in
    // SampleAnalog only the crossing acts, so a reading that stays too high is logged once and not
    // on every cycle.
    if (reading > 8000 && m_lastTemperature <= 8000) {
        LogTemperature(reading, "max", 8000);
        FaultStart(4);
        marked = true;
    } else if (reading <= 8000 && m_lastTemperature > 8000) {
        FaultStop(4);
        marked = true;
    }
    if (reading < -3000 && m_lastTemperature >= -3000) {
        LogTemperature(reading, "min", -3000);
        FaultStart(5);
        marked = true;
    } else if (reading >= -3000 && m_lastTemperature < -3000) {
        FaultStop(5);
        marked = true;
    }
    m_lastTemperature = reading;
    // Division drops the fraction towards zero, so the half must be added away from zero: 1235
    // gives 124 and -1235 gives -124.
    SetMonitor(kMonTemperature, reading > 0 ? (reading + 5) / 10 : (reading - 5) / 10);
    if (marked)
        MarkMonitorChanged(kMonTemperature);
}

// Must run before rows 10 and 11 are sampled, so that they are judged by the limits of the present
// connection. It returns early unless the connection has changed.
void OBDNode::CheckCcd()
{
    const int connected = m_inputs.CcdConnected() ? 1 : 0;
    if (connected == m_ccd)
        return;
    m_ccd = connected;
    if (connected != 0)
        DebugPrintf("OBDNode: CCD Bus is CONNECTED\n");
    else
        DebugPrintf("OBDNode: CCD Bus is NOT CONNECTED\n");
    // The limits are 140 to 320 when connected and 0 to 500 when not. Invalidating makes
    // SampleAnalog restart from the new low limit. Without it, a steady 400 that was fine while
    // disconnected would be above 320 both before and after connecting, show no crossing, and
    // never start its fault.
    for (std::size_t i : {10u, 11u}) {
        m_analog[i].low = connected != 0 ? 140 : 0;
        m_analog[i].high = connected != 0 ? 320 : 500;
        InvalidateMonitor(m_analog[i].monitor);
    }
}

// Bit i of bits (already shifted to 0-4 or 0-3) belongs to faults[i].
void OBDNode::SampleKeys(std::uint32_t monitor, std::uint32_t bits, const int (&faults)[5], int count)
{
    // An invalid monitor counts as having had no bits set, so its old value can't suppress the
    // start of a fault.
    const std::uint32_t last = m_monitors[monitor].valid != 0 ? static_cast<std::uint32_t>(m_monitors[monitor].value) : 0;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t bit = 1u << i;
        // On a valid monitor only bits that differ go further. On an invalid one every bit is
        // looked at: set bits start their faults, clear bits do nothing.
        if ((bits & bit) == (last & bit) && m_monitors[monitor].valid != 0)
            continue;
        if ((bits & bit) != 0)
            FaultStart(static_cast<std::uint32_t>(faults[i]));
        else if (m_monitors[monitor].valid != 0)
            FaultStop(static_cast<std::uint32_t>(faults[i]));
    }
    // Stored after the loop, since the loop compares against the previous bits.
    SetMonitor(monitor, static_cast<std::int32_t>(bits));
}

// Takes one sample of the served inputs; an address that isn't served keeps its monitor untouched.
// The methods called here detect edges against the previous sample, so this must be called
// repeatedly and by one caller at a time.
void OBDNode::SampleMonitors()
{
    for (std::size_t i = 0; i < 10; ++i)
        if (Served(m_analog[i].address))
            SampleAnalog(m_analog[i]);
    if (Served(29))
        CheckCcd();
    for (std::size_t i = 10; i < 12; ++i)
        if (Served(m_analog[i].address))
            SampleAnalog(m_analog[i]);
    if (Served(10))
        SampleTemperature();
    if (Served(11))
        SetMonitor(kMonCan0, m_inputs.CanActivity(0));
    if (Served(15))
        SetMonitor(kMonCan1, m_inputs.CanActivity(1));
    if (Served(28))
        SetMonitor(kMonCcd, m_inputs.CcdTraffic() ? 1 : 0);

    const bool keys = Served(4) || Served(6) || Served(7);
    // Read once for the three groups below, so that they describe the same moment.
    const std::uint32_t keyBits = keys ? m_inputs.KeyBits() : 0;
    if (Served(4)) {
        // HOME, RETURN, ESCAPE, F9 as bits 0-3.
        static constexpr int kFaults[5] = {13, 26, 25, 24, 0};
        // The last entry of the fault list only fills the array, as a count of 4 never reaches it.
        // With keyBits 0x800 the shift leaves 2, so bit 1 starts fault 26.
        SampleKeys(kMonKeysHome, (keyBits >> 10) & 0x0F, kFaults, 4);
    }
    if (Served(5))
        SetMonitor(kMonAlwaysZero, 0);
    if (Served(6)) {
        static constexpr int kFaults[5] = {23, 22, 21, 20, 19};
        SampleKeys(kMonKeysAtoE, keyBits & 0x1F, kFaults, 5);
    }
    if (Served(7)) {
        static constexpr int kFaults[5] = {18, 17, 16, 15, 14};
        SampleKeys(kMonKeysFtoJ, (keyBits >> 5) & 0x1F, kFaults, 5);
    }
    if (Served(23)) {
        const std::uint32_t count = m_inputs.PulseCount();
        const std::uint32_t now = m_inputs.NowMs();
        // The first sample only records the count and shows 0, since there is nothing to compare
        // it with. After that any change of the count shows 1.
        if (m_monitors[kMonPulses].valid == 0 || count != m_lastPulses) {
            const bool first = m_monitors[kMonPulses].valid == 0;
            m_lastPulses = count;
            m_lastPulseMs = now;
            SetMonitor(kMonPulses, first ? 0 : 1);
        } else if (now - m_lastPulseMs >= 5001) {
            SetMonitor(kMonPulses, 0);
        }
    }
    if (Served(24) && !m_inputs.AdvancedModel()) {
        // The input is inverted: 0 is stored as 1, anything else as 0.
        const std::int32_t value = m_inputs.DigitalInput() == 0 ? 1 : 0;
        SetMonitor(kMonDigital, value);
    }
    // Nothing is sampled into these two monitors, so a read that maps to either of them returns 0.
    InvalidateMonitor(kMonUnused20);
    InvalidateMonitor(kMonUnused24);
    if (Served(32)) {
        const std::uint32_t state = m_inputs.IgnitionState();
        // Starts from the stored value, so a state other than 0, 1 or 2 leaves the monitor's value
        // as it was.
        std::int32_t value = m_monitors[kMonIgnition].value;
        if (state == 0)
            value = 1;
        else if (state == 1)
            value = 0;
        else if (state == 2)
            value = 2;
        // Any state but 0 means fault 35. A step from 1 to 2 calls FaultStart again, which drops
        // the repeat.
        if (state != m_lastIgnition) {
            if (state != 0)
                FaultStart(35);
            else
                FaultStop(35);
            m_lastIgnition = state;
        }
        SetMonitor(kMonIgnition, value);
    }
    if (Served(34) && !m_inputs.AdvancedModel()) {
        std::uint32_t state = 0;
        // When the input can't be read, the monitor keeps its last value and validity.
        if (m_inputs.PowerInput(state))
            SetMonitor(kMonPower, state == 0 ? 1 : 0);
    }
    if (Served(35))
        SetMonitor(kMonCard, m_inputs.DataCardPresent() ? 1 : 0);
    // Stored whether or not an address for it is served. An hour counted later in the same Cycle
    // appears here in the next one.
    SetMonitor(kMonHours, static_cast<std::int32_t>(m_engineHours));

    const bool hardware = m_inputs.CanHardwareFault();
    // Compared with m_faultSet and not with a previous sample, so a start or stop the engine
    // refused is tried again on the next cycle.
    if (m_faultSet[6] != 0 && !hardware) {
        FaultStop(6);
        DebugPrintf("OBD Node: Communications restored with Infineon controller.\n");
    } else if (m_faultSet[6] == 0 && hardware) {
        FaultStart(6);
        DebugPrintf("OBD Node ERROR: Can't communicate with Infineon controller.\n");
    }
}

// Hours are counted before saving, so a new hour reaches the file in the same cycle. The two
// pending masks are tested first to avoid opening the settings file or touching the identity block
// for nothing.
void OBDNode::Cycle()
{
    SampleMonitors();
    Publish();
    CountEngineHours();
    if (m_pendingSave != 0)
        SaveSettings();
    if (m_pendingOrig != 0)
        UpdateMfgInfo();
    UpdateMfgFault();
}

void OBDNode::Publish()
{
    // Copied under the lock and published outside it, so that reads aren't held up by the shared
    // registry.
    std::array<OBDNodeMonitor, kOBDNodeMonitorCount> monitors;
    {
        const std::lock_guard lock(m_monitorLock);
        monitors = m_monitors;
    }
    if (!RuntimeRegistrySet(kOBDNodeDataName, monitors.data(), sizeof monitors))
        DebugPrintf("VT OBD Node Data: Unable to share.\n");
}

void OBDNode::CountEngineHours()
{
    const std::uint32_t now = m_inputs.NowMs();
    // The first call only marks the start of a period; time before it is not counted.
    if (!m_hoursStarted) {
        m_hoursStarted = true;
        m_hoursPeriodStart = now;
        return;
    }
    // Adds at most one per call, however much time has passed, and starts the next period from
    // now. The unsigned difference stays right when the millisecond clock wraps once.
    if (now - m_hoursPeriodStart >= kOBDNodeHoursPeriodMs) {
        ++m_engineHours;
        m_pendingSave |= kSaveHours;
        m_hoursPeriodStart = now;
    }
}

void OBDNode::UpdateMfgInfo()
{
    // The mask before the values: a tool sets the value first.
    const std::uint32_t pending = m_pendingOrig.exchange(0);
    // A value written after the exchange sets its bit again and goes out in the next cycle. The
    // mask tells which of the two values to use: 1 for the model, 2 for the serial. A failed
    // update is logged and its bits are not set again.
    const std::uint32_t rc = m_inputs.SetOrigVehicle(pending, m_origModel, m_origSerial);
    if (rc != 0)
        DebugPrintf("OBD Node: ERROR - Can't update Mfg Info Block (%d)\n", static_cast<int>(rc));
}

// Acts only when validity changes; the -1 from BeginTask makes the first call always act.
void OBDNode::UpdateMfgFault()
{
    const int valid = m_inputs.MfgInfoValid() ? 1 : 0;
    if (valid == m_mfgValid)
        return;
    m_mfgValid = valid;
    if (valid != 0)
        FaultStop(12);
    else
        FaultStart(12);
}

// --- Settings file ---

void OBDNode::LoadSettings()
{
    // With an existing file, the values it holds are taken over and nothing is written back.
    // Otherwise defaults are set in memory first, so the node can work even if the new file can't
    // be created.
    SettingsFile* file = SDOpenSharedData(kMedium, kKind, kOBDNodeFolder, kOBDNodeSettingsFile, 0, 0);
    if (file != nullptr) {
        std::uint32_t value = 0;
        ReadU32(file, "OBDDataVersion", m_version);
        if (ReadU32(file, "EngineHours", value))
            m_engineHours = value;
        // An unset model or serial is stored as 0xFFFFFFFF and becomes -1 again through the cast.
        if (ReadU32(file, "CurVehModelNum", value))
            m_model = static_cast<std::int32_t>(value);
        if (ReadU32(file, "CurVehSerialNum", value))
            m_serial = static_cast<std::int32_t>(value);
        // Kept in 64 bits, so that -1 for a missing key can't be confused with any stored 32-bit
        // number. ReservedPairCheck does nothing while either is negative, and a file created
        // below has neither key.
        m_reservedModel = ReadU32(file, "ReservedModelNum", value) ? std::int64_t{value} : -1;
        m_reservedSerial = ReadU32(file, "ReservedSerialNum", value) ? std::int64_t{value} : -1;
        SDCloseSharedData(file);
        m_pendingSave = 0;
        return;
    }
    m_version = 1;
    m_engineHours = 0;
    m_model = -1;
    m_serial = -1;
    m_reservedModel = m_reservedSerial = -1;
    file = SDCreateSharedData(kMedium, kKind, kOBDNodeFolder, kOBDNodeSettingsFile, 0);
    if (file == nullptr) {
        DebugPrintf("OBD Node ERROR: Couldn't create %s\n", kOBDNodeSettingsFile);
        return;
    }
    WriteU32(file, "OBDDataVersion", m_version);
    WriteU32(file, "EngineHours", m_engineHours);
    WriteU32(file, "CurVehModelNum", static_cast<std::uint32_t>(m_model));
    WriteU32(file, "CurVehSerialNum", static_cast<std::uint32_t>(m_serial));
    SDCloseSharedData(file);
    m_pendingSave = 0;
}

// Each value goes to the file as it is set, the whole file replaced through a
// temporary one, so that a power loss leaves the old or the new values; a
// value that did not reach the file stays pending for the next cycle.
void OBDNode::SaveSettings()
{
    SettingsFile* file = SDOpenSharedData(kMedium, kKind, kOBDNodeFolder, kOBDNodeSettingsFile, 1, 1);
    // Returns before the mask is taken, so everything stays pending and the next cycle tries
    // again.
    if (file == nullptr) {
        DebugPrintf("OBD Node ERROR: Couldn't open %s for write\n", kOBDNodeSettingsFile);
        return;
    }
    // Taken before the values are read, so that a tool's write meanwhile is
    // pending again for the next cycle.
    const std::uint32_t pending = m_pendingSave.exchange(0);
    std::uint32_t saved = 0;
    if ((pending & kSaveHours) != 0 && WriteU32(file, "EngineHours", m_engineHours))
        saved |= kSaveHours;
    if ((pending & kSaveModel) != 0 && WriteU32(file, "CurVehModelNum", static_cast<std::uint32_t>(m_model)))
        saved |= kSaveModel;
    if ((pending & kSaveSerial) != 0 && WriteU32(file, "CurVehSerialNum", static_cast<std::uint32_t>(m_serial)))
        saved |= kSaveSerial;
    SDCloseSharedData(file);
    if (saved != pending)
        DebugPrintf("OBD Node ERROR: Couldn't write %s\n", kOBDNodeSettingsFile);
    // Combined with OR and not assigned, to keep bits set while the file was open. If 5 was
    // pending and only the hours were written, saved is 4 and bit 1 goes back.
    m_pendingSave |= pending & ~saved;
}

// --- Fault file ---

std::string OBDNode::FaultFilePath() const
{
    return FSHostPath(FSGetPath(kMedium, kKind, kOBDNodeFolder, kOBDNodeFaultFile));
}

// Makes sure the file has room for count records of 6 bytes after 8 leading bytes, and returns 1
// when it does. For 40 records that is 248 bytes. An existing file is only ever extended, never
// shortened, and keeps its contents and version byte.
int OBDNode::PrepareFaultFile(std::uint32_t count, std::uint8_t version)
{
    const std::uint32_t size = count * 6 + 8;
    const std::string path = FaultFilePath();
    if (path.empty()) {
        DebugPrintf("OBD Node ERROR: Couldn't determine path for %s\n", kOBDNodeFaultFile);
        return 0;
    }
    if (std::FILE* file = std::fopen(path.c_str(), "r+b")) {
        if (std::fseek(file, 0, SEEK_END) != 0) {
            DebugPrintf("OBD Node ERROR: OS_FSEEK() failed 1.\n");
            std::fclose(file);
            return 0;
        }
        const long length = std::ftell(file);
        std::fclose(file);
        // A file that is already long enough is left alone, including one made for a larger count.
        if (length < 0 || static_cast<std::uint32_t>(length) >= size)
            return 1;
        file = std::fopen(path.c_str(), "ab");
        if (file == nullptr) {
            DebugPrintf("OBD Node ERROR: OS_FOPEN failed expanding DTC file\n");
            return 0;
        }
        // Only the missing tail is added: going from 40 to 50 records appends 60 zero bytes to the
        // 248.
        const std::vector<std::uint8_t> zeros(size - static_cast<std::uint32_t>(length), 0);
        if (std::fwrite(zeros.data(), 1, zeros.size(), file) != zeros.size()) {
            DebugPrintf("OBD Node ERROR: OS_FWRITE failed expanding DTC file\n");
            std::fclose(file);
            return 0;
        }
        std::fflush(file);
        std::fclose(file);
        return 1;
    }
    char parent[kFSMaxPath];
    FSGetParentPath(parent, path.c_str(), sizeof parent);
    FSCreateDirectoryPath(parent, true, false);
    std::vector<std::uint8_t> image(size, 0);
    // The version goes into the first byte of a new file only; the rest starts as zeros.
    image[0] = version;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    const bool written = std::fwrite(image.data(), 1, image.size(), file) == image.size() && std::fflush(file) == 0;
    std::fclose(file);
    if (!written) {
        // A partial file must not stay behind, because the next call would find it, pad it with
        // zeros and report success, even if the version byte was never written.
        std::remove(path.c_str());
        return 0;
    }
    return 1;
}

// A nonzero read copies from the file into data, zero copies data into the file; 1 means the whole
// length was moved. The file must exist already, as neither open mode creates it, so
// PrepareFaultFile has to come first.
int OBDNode::AccessFaultFile(int read, std::uint32_t offset, std::uint32_t length, std::uint8_t* data)
{
    const std::string path = FaultFilePath();
    // Cleared up front, so that a caller who ignores a failed read finds zeros where no data
    // arrived.
    if (read != 0)
        std::memset(data, 0, length);
    // Mode "r+b" changes bytes in place; "wb" would empty the file and lose the other records.
    std::FILE* file = std::fopen(path.c_str(), read != 0 ? "rb" : "r+b");
    if (file == nullptr) {
        if (read != 0)
            DebugPrintf("OBD Node ERROR: Cannot open %s for reads.", path.c_str());
        else
            DebugPrintf("OBD Node ERROR: Cannot open %s for writes.", path.c_str());
        return 0;
    }
    int ok = 1;
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) {
        DebugPrintf("OBD Node ERROR: OS_FSEEK() failed.\n");
        ok = 0;
    } else if (read != 0 && std::fread(data, 1, length, file) != length) {
        DebugPrintf("OBD Node ERROR: OS_FREAD() failed.\n");
        ok = 0;
    } else if (read == 0 && std::fwrite(data, 1, length, file) != length) {
        DebugPrintf("OBD Node ERROR: OS_FWRITE() failed.\n");
        ok = 0;
    }
    std::fclose(file);
    return ok;
}

// --- Reads ---

void OBDNode::PutValue(std::int32_t value, std::uint8_t* bytes, std::uint8_t* length)
{
    // The low byte goes first, the order LittleEndian reads back: 1000 becomes E8 03 00 00. The
    // unsigned copy keeps the shifts well defined for negative values, and -1 becomes four FF
    // bytes.
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
    *length = 4;
}

// Decides from the session state whether a read may succeed. States 0 and 1 pass, 3 and 4 are
// moved to 1 and pass, and any other state fails the read although the bytes are already filled
// in. Without a sessionState call the state counts as 0.
int OBDNode::PostRead()
{
    const int state = m_calls.sessionState ? m_calls.sessionState() : 0;
    if (state == 0 || state == 1)
        return 1;
    if (state == 3 || state == 4) {
        if (m_calls.setSessionState)
            m_calls.setSessionState(1);
        return 1;
    }
    return 0;
}

// Translates the address to a parameter number and picks that field from a fresh copy of the
// terminal's data. When it returns false, value has not been touched.
bool OBDNode::ReadTerminalValue(std::uint32_t address, std::int32_t& value)
{
    const int parameter = OBDNodeAddressToParameter(address);
    if (parameter < 0) {
        DebugPrintf("OBD Node: DESIGN ERROR - couldn't translate address in HandleHiddenInputCalAddr.\n");
        return false;
    }
    VTDataForOBD data{};
    if (!m_inputs.TerminalData(data)) {
        DebugPrintf("OBD Node ERROR: Cannot read VT OBD shared data.\n");
        return false;
    }
    // Fields wider than a byte are copied out by offset, so their alignment in the structure
    // doesn't matter.
    const auto* base = reinterpret_cast<const std::uint8_t*>(&data);
    auto u32 = [&](std::size_t at) {
        std::uint32_t v;
        std::memcpy(&v, base + at, 4);
        return static_cast<std::int32_t>(v);
    };
    auto u16 = [&](std::size_t at) {
        std::uint16_t v;
        std::memcpy(&v, base + at, 2);
        return static_cast<std::int32_t>(v);
    };
    switch (parameter) {
    case 0: value = u32(offsetof(VTDataForOBD, SleepTimeout)); break;
    case 1: value = u32(offsetof(VTDataForOBD, MaxWarmBootsAllowed)); break;
    case 2: value = data.SyncBrightness; break;
    case 3: value = data.DayBrightness; break;
    case 4: value = data.NightBrightness; break;
    case 5: value = data.DayNetworkBrightnessBalance; break;
    case 6: value = data.NightNetworkBrightnessBalance; break;
    case 7: value = data.Volume; break;
    case 8: value = data.ImpBusFunctionInstance; break;
    case 9: value = data.ConfigurableVehBusFuncInst; break;
    case 10: value = u16(offsetof(VTDataForOBD, CountryCode)); break;
    case 11: value = u16(offsetof(VTDataForOBD, ActiveLanguage)); break;
    case 22: value = data.GPSEnabled; break;
    case 25: value = data.UIMAcceptGlobalMessages; break;
    case 26: value = data.UIMBus; break;
    case 27: value = data.UIMSelfConfigurable; break;
    case 28: value = data.UIMIndustryGroup; break;
    case 29: value = data.UIMVehicleSystemInstance; break;
    case 30: value = data.UIMVehicleSystem; break;
    case 31: value = data.UIMFunction; break;
    case 32: value = data.UIMFunctionInstance; break;
    case 33: value = data.UIMEcuInstance; break;
    case 34: value = u16(offsetof(VTDataForOBD, UIMManufacturerCode)); break;
    case 35: value = u32(offsetof(VTDataForOBD, UIMIdentityNumber)); break;
    default:
        // 12-21: DecimalFormat ... ForceUnitFormat, one word each.
        if (parameter >= 12 && parameter <= 21) {
            // Relies on ten consecutive 4-byte fields starting at DecimalFormat: parameter 14 is
            // read 8 bytes after it. Inserting or reordering a field in that run of VTDataForOBD
            // would shift the answers.
            value = u32(offsetof(VTDataForOBD, DecimalFormat) + 4 * static_cast<std::size_t>(parameter - 12));
            break;
        }
        return false;
    }
    return true;
}

// Fills bytes and length and returns 1, or 0 when there is no answer. The buffer needs room for 31
// bytes, since text may have 30 characters and a closing zero that length doesn't count. The
// address ranges are tested in order, and one that matches none of them ends in the error at the
// bottom.
int OBDNode::ReadAddress(std::uint32_t address, std::uint8_t* bytes, std::uint8_t* length)
{
    const OBDNE_AddressRecord* record = Record(address);
    if (address <= 3) {
        *length = 0;
        return 1;
    }
    if (address == 18) {
        PutValue(1, bytes, length);
        return 1;
    }
    const bool bitString = address >= 4 && address <= 7;
    const bool monitorValue = (address >= 8 && address <= 35 && address != 14 && address != 18 && address != 26 &&
                               address != 27 && address != 31 && address != 33);
    if (bitString || address == 26 || address == 31) {
        const int index = DiagAddrToMonAddrID(address);
        if (index < 0 || record == nullptr)
            return 0;
        const OBDNodeMonitor monitor = MonitorNow(static_cast<std::uint32_t>(index));
        if (monitor.valid == 0)
            return 0;
        const std::uint8_t width = std::min<std::uint8_t>(record->width, 30);
        const auto value = static_cast<std::uint32_t>(monitor.value);
        // Writes the highest bit first: a value of 5 with width 4 becomes "0101".
        for (std::uint8_t i = 0; i < width; ++i)
            bytes[i] = ((value >> (width - 1 - i)) & 1) != 0 ? '1' : '0';
        bytes[width] = 0;
        *length = width;
        return PostRead();
    }
    if (monitorValue) {
        const int index = DiagAddrToMonAddrID(address);
        if (index < 0)
            return 0;
        const OBDNodeMonitor monitor = MonitorNow(static_cast<std::uint32_t>(index));
        if (monitor.valid == 0)
            return 0;
        PutValue(monitor.value, bytes, length);
        // Plain monitor values skip PostRead, so they neither depend on the session state nor
        // change it.
        return 1;
    }
    if (address == 227 || address == 228 || (address >= 231 && address <= 236)) {
        if (record == nullptr) {
            DebugPrintf("OBD Node: DESIGN ERROR - invalid address passed to HandleASCIIAddr.\n");
            return 0;
        }
        std::string text;
        if (address == 235) {
            if (!m_inputs.PartNumber(text))
                return 0;
        } else if (address == 236) {
            std::uint32_t serial = 0;
            if (!m_inputs.SerialNumber(serial))
                return 0;
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "%06u", serial);
            text = buffer;
        } else {
            // Addresses 227 and 228 ask for component 1, 231 and 232 for 2, 233 and 234 for 5. The
            // odd address of each pair gives the part number, the even one the version, so 232
            // with major 4 and minor 7 answers "04.07".
            const std::uint32_t component = address <= 228 ? 1 : address <= 232 ? 2 : 5;
            std::string part;
            std::uint8_t major = 0, minor = 0;
            if (!m_inputs.Component(component, part, major, minor)) {
                DebugPrintf("OBD Node ERROR: Cannot get reg info for comp %d.\n", static_cast<int>(component));
                return 0;
            }
            if (address % 2 == 1) {
                text = part.substr(0, 10);
            } else {
                char buffer[8];
                // The remainders keep both numbers to two digits, so the text always fits the
                // small buffer.
                std::snprintf(buffer, sizeof buffer, "%02d.%02d", major % 100, minor % 100);
                text = buffer;
            }
        }
        const std::size_t width = std::min<std::size_t>(record->width, 30);
        // Text that is too long loses its end; shorter text is padded on the left. With width 10,
        // "04.07" gets five leading spaces.
        if (text.size() > width)
            text.resize(width);
        text.insert(0, width - text.size(), ' ');
        std::memcpy(bytes, text.c_str(), text.size() + 1);
        *length = static_cast<std::uint8_t>(text.size());
        return 1;
    }
    if (address == 247 || address == 248) {
        PutValue(address == 247 ? m_model : m_serial, bytes, length);
        return PostRead();
    }
    if (address == 249 || address == 250) {
        if (record == nullptr) {
            DebugPrintf("OBD Node: DESIGN ERROR - invalid address passed to HandleOrigVehInfoAddr.\n");
            return 0;
        }
        std::int32_t model = 0, serial = 0;
        std::int32_t value = -1;
        if (m_inputs.OrigVehicle(model, serial))
            value = address == 249 ? model : serial;
        // A missing identity and a stored zero or negative number look the same to the tool: -1,
        // with the answer format changed to kind 5. The format must be set before returning, as it
        // applies to this answer.
        if (value <= 0) {
            value = -1;
            if (m_calls.answerFormat)
                m_calls.answerFormat(5, record->formatFlags, record->width);
        }
        PutValue(value, bytes, length);
        return PostRead();
    }
    if (address == 33 || address == 36 || (address >= 38 && address <= 72)) {
        if (record == nullptr) {
            DebugPrintf("OBD Node: DESIGN ERROR - invalid address passed to HandleHiddenInputCalAddr.\n");
            return 0;
        }
        // Outside engineering mode the addresses other than 33 are still readable, but get format
        // kind 2 and return without PostRead. WriteAddress refuses changes to them in that mode.
        const bool engineering = m_calls.engineering && m_calls.engineering() != 0;
        bool notEditable = false;
        if (address == 33 && engineering && m_calls.answerFormat) {
            m_calls.answerFormat(5, record->formatFlags, record->width);
        } else if (address != 33 && !engineering) {
            if (m_calls.answerFormat)
                m_calls.answerFormat(2, record->formatFlags, record->width);
            notEditable = true;
        }
        std::int32_t value = 0;
        if (address == 58 || address == 59) {
            std::uint32_t year, month, day, hour, minute, second;
            m_inputs.LocalDate(year, month, day, hour, minute, second);
            // Packs the date or time into decimal digits, which WriteAddress takes apart the same
            // way. Month 7, day 3, year 2024 gives 7032024; 14:05:09 gives 140509.
            value = static_cast<std::int32_t>(address == 58 ? month * 1000000 + day * 10000 + year
                                                            : hour * 10000 + minute * 100 + second);
        } else if (address == 60) {
            value = static_cast<std::int32_t>(m_inputs.RadarConstant());
        } else if (!ReadTerminalValue(address, value)) {
            return 0;
        }
        PutValue(value, bytes, length);
        return notEditable ? 1 : PostRead();
    }
    DebugPrintf("OBD Node ERROR: Invalid address selected for read.\n");
    return 0;
}

// Answers whether the monitor changed since the last call and clears the flag, so each change is
// reported once, to whoever asks first. Addresses without a monitor value return 0.
int OBDNode::AddressChanged(std::uint32_t address)
{
    if (address < 4 || address > 35 || address == 14 || address == 18 || address == 27 || address == 33)
        return 0;
    const int index = DiagAddrToMonAddrID(address);
    if (index < 0)
        return 0;
    // Reading and clearing share one lock; a sample between the two steps would otherwise have its
    // change wiped out unseen.
    const std::lock_guard lock(m_monitorLock);
    const int changed = m_monitors[index].changed;
    m_monitors[index].changed = 0;
    return changed;
}

// --- Writes ---

bool OBDNode::SendParameter(std::uint32_t address, std::int32_t value)
{
    const int parameter = OBDNodeAddressToParameter(address);
    if (parameter < 0) {
        DebugPrintf("OBD Node: DESIGN ERROR - couldn't translate addr in WriteVTParm.\n");
        return false;
    }
    const auto v = static_cast<std::uint32_t>(value);
    // Byte 1 carries the parameter number and bytes 2 to 5 the value, low byte first. Parameter 3
    // with value 300 is sent as 224, 3, 44, 1, 0, 0, 0, 0.
    const std::uint8_t message[8] = {224,
                                     static_cast<std::uint8_t>(parameter),
                                     static_cast<std::uint8_t>(v),
                                     static_cast<std::uint8_t>(v >> 8),
                                     static_cast<std::uint8_t>(v >> 16),
                                     static_cast<std::uint8_t>(v >> 24),
                                     0,
                                     0};
    return m_calls.sendTerminal && m_calls.sendTerminal(message);
}

// When the current model and serial both equal the reserved pair, the current pair is set back to
// -1 and the original one to 0. Both numbers must match, so the check is harmless while a tool has
// written only the first of them.
void OBDNode::ReservedPairCheck()
{
    if (m_reservedModel < 0 || m_reservedSerial < 0)
        return;
    if (m_model != m_reservedModel || m_serial != m_reservedSerial)
        return;
    m_model = -1;
    m_serial = -1;
    // The bits are set after the values, because SaveSettings and UpdateMfgInfo take the mask
    // first and then read the values.
    m_pendingSave |= kSaveModel | kSaveSerial;
    m_origModel = 0;
    m_origSerial = 0;
    // Both bits at once: 1 for the model and 2 for the serial.
    m_pendingOrig |= 3;
}

// Returns 0 when a write is refused or can't be sent. A length outside 1 to 4, an address not
// handled here and an ignored value all return 1 without changing anything.
int OBDNode::WriteAddress(std::uint32_t address, const std::uint8_t* bytes, std::uint8_t length)
{
    if (length < 1 || length > 4)
        return 1;
    const std::int32_t value = LittleEndian(bytes, length);
    const bool engineering = m_calls.engineering && m_calls.engineering() != 0;
    if ((address >= 33 && address <= 72) || address == 249 || address == 250) {
        // The terminal's settings and the original identity are shown as not
        // editable outside engineering mode, so nothing else may change them.
        if (!engineering)
            return 0;
    }
    // Must come before the general range below, which would send address 60 to the terminal; the
    // radar constant is kept through the inputs instead. Negative values are ignored.
    if (address == 60) {
        if (value >= 0)
            m_inputs.SetRadarConstant(static_cast<std::uint32_t>(value));
        return 1;
    }
    if (address >= 33 && address <= 72) {
        const auto v = static_cast<std::uint32_t>(value);
        if (address == 58) {
            DateTime date;
            // Takes apart the digits packed by ReadAddress: 7032024 gives year 2024, month 7 and
            // day 703 % 100 = 3.
            if (!date.SetDate(v % 10000, v / 1000000, (v / 10000) % 100) || !date.IsValid())
                return 0;
        } else if (address == 59) {
            DateTime time;
            // The hour is tested before SetTime gets it. 140509 splits into 14, 1405 % 100 = 5 and
            // 9.
            if (v / 10000 > 23 || !time.SetTime(v / 10000, (v / 100) % 100, static_cast<float>(v % 100)) ||
                !time.IsTimeValid())
                return 0;
        } else if (address == 45 || address == 46) {
            // Exactly two lowercase letters are accepted, the first in the low byte: "en" arrives
            // as 65 6E and is 0x6E65. Anything in the upper 16 bits is refused.
            if ((v >> 16) != 0 || !IsLetter(v & 0xFF) || !IsLetter((v >> 8) & 0xFF))
                return 0;
        }
        return SendParameter(address, value) ? 1 : 0;
    }
    if (address == 247 || address == 248) {
        std::atomic<std::int32_t>& current = address == 247 ? m_model : m_serial;
        // Writing the same number again doesn't mark it, which spares the flash a needless save.
        if (value != current) {
            current = value;
            m_pendingSave |= address == 247 ? kSaveModel : kSaveSerial;
        }
        // Called after either address, so the reserved pair is recognised whichever half is
        // written last.
        ReservedPairCheck();
        return 1;
    }
    if (address == 249 || address == 250) {
        // Zero and negative numbers are dropped. The value is stored before its bit is set, so
        // UpdateMfgInfo never sees the bit with the old number.
        if (value > 0) {
            if (address == 249) {
                m_origModel = value;
                m_pendingOrig |= 1;
            } else {
                m_origSerial = value;
                m_pendingOrig |= 2;
            }
        }
        return 1;
    }
    return 1;
}
