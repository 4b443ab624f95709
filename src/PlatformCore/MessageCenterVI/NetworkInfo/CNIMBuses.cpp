/*
 * Keeps the status and node records of up to three buses and refreshes them from the analogue
 * inputs, the CCD service and the CAN stack. Initialize has to run first, since a bus without an
 * id is not found by ByBusId and the operations then do nothing or return false. UpdateStatus and
 * ScanNodes pull data in, the reset methods clear the source counters and stamp the time, and the
 * copy methods hand out snapshots. Slow calls are made outside the records lock, which is taken
 * just to look up, store or copy.
 */
#include "NetworkInfo/CNIMBuses.hpp"

#include "ADCServ/ADCServ.hpp"
#include "CCDServ/CCDServ.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkInfo/NIMEvent.hpp"
#include "NetworkInfo/OBDTEAPIShell.hpp"
#include "OSWrapper/DebugPrint.hpp"

namespace {

// Number of scans that may try to name a new node before ScanNodes leaves it alone.
constexpr std::uint8_t kNewNodeRetries = 3;
// Passed as the address, this asks the stack for the count of the bus as a whole.
constexpr std::uint8_t kWholeBus = 255;

// The classes chosen here must agree with the ids tested in CanInfo and CcdInfo, whose static
// casts rely on them. Any other id, NIM_NO_BUS included, gets no info.
std::unique_ptr<CNIMBusInfo> MakeInfo(std::int32_t id)
{
    if (id == 0 || id == 1)
        return std::make_unique<CCANBusInfo>();
    if (id == NIM_CCD_BUS)
        return std::make_unique<CCCDBusInfo>();
    return nullptr;
}

// Without this, the -1 for "never seen" would turn into 4294967295 messages.
std::uint32_t SeenCount(std::int32_t raw) { return raw == NIM_NEVER_SEEN ? 0 : std::uint32_t(raw); }

}  // namespace

// Clears the latched states and error counts; messageCount, online and the voltages stay until
// UpdateStatus stores new ones.
void CCANBusInfo::ResetCounters()
{
    state1 = state2 = state3 = 0;
    errors.fill(0);
}

std::uint32_t AnalogAPIShell::ReadVoltages(std::int32_t busId, CNIMBusInfo& info)
{
    std::uint32_t first = 0;
    switch (busId) {
    case 0: first = ADCIN_VCAN_HI; break;
    case 1: first = ADCIN_ICAN_HI; break;
    case NIM_CCD_BUS: first = ADCIN_CCD_HI; break;
    default: return NIM_MODULE_ANALOG << 16 | 1;
    }
    std::uint32_t result = 0;
    std::int16_t* targets[2] = {&info.voltage1, &info.voltage2};
    for (std::uint32_t i = 0; i < 2; ++i) {
        std::int16_t value = 0;
        // The second voltage comes from the input numbered directly after the first, so the two
        // inputs of a bus must stay adjacent.
        const std::uint32_t r = ADC_ReadInput(first + i, &value);
        *targets[i] = r == 0 ? value : 0;
        // A failed input stores 0 and the loop goes on, so the other voltage is still read. If
        // both fail, the second error is the one returned.
        if (r != 0)
            result = NIM_MODULE_ANALOG << 16 | r;
    }
    return result;
}

CCDServBase& CCDAPIShell::Service() const { return m_service != nullptr ? *m_service : CCDServ; }

std::uint32_t CCDAPIShell::ReadCount(CCCDBusInfo& info)
{
    const std::int32_t count = Service().GetMessageCount();
    info.messageCount = count < 0 ? 0 : std::uint32_t(count);
    return 0;
}

std::uint32_t CCDAPIShell::ReadStatus(CCCDBusInfo& info)
{
    std::uint8_t record[8];
    Service().GetBusStatus(record);
    info.online = record[0];
    Service().GetCounters(info.counters.data());
    return 0;
}

std::uint32_t CCDAPIShell::ResetCounters()
{
    Service().ResetMessageCount();
    Service().ResetCounters();
    return 0;
}

// The nodes are copied in full, but the info is made new from the bus id, so the copy starts with
// default counts and states.
CNIMBus::CNIMBus(const CNIMBus& other)
    : m_busId(other.m_busId), m_info(MakeInfo(other.m_busId)),
      m_nodes(std::make_unique<CNIMNodeTable>(*other.m_nodes))
{
}

CNIMBus& CNIMBus::operator=(const CNIMBus& other)
{
    // Without this test a self-assignment would replace the bus's own info with a default one.
    if (this != &other) {
        m_busId = other.m_busId;
        m_info = MakeInfo(other.m_busId);
        *m_nodes = *other.m_nodes;
    }
    return *this;
}

void CNIMBus::SetBusId(std::int32_t id)
{
    m_busId = id;
    if (m_info) {
        DebugPrintf("Network Info: DESIGN ERROR - CNIMBus::SetBusId() called twice, busId=%d\n", int(id));
        m_info.reset();
    }
    m_info = MakeInfo(id);
}

CCANBusInfo* CNIMBus::CanInfo() const { return m_busId == 0 || m_busId == 1 ? static_cast<CCANBusInfo*>(m_info.get()) : nullptr; }

CCCDBusInfo* CNIMBus::CcdInfo() const
{
    return m_busId == NIM_CCD_BUS ? static_cast<CCCDBusInfo*>(m_info.get()) : nullptr;
}

IsoStack& CNIMBusTable::Stack() const { return m_services.stack != nullptr ? *m_services.stack : ISOTheStack(); }

std::uint32_t CNIMBusTable::Initialize(bool bus0, bool bus1, bool ccd)
{
    std::lock_guard lock(m_records);
    // The entries are created once; those whose bus is not requested keep NIM_NO_BUS. Bus 1 goes
    // to entry 0 and bus 0 to entry 1, which must match EntryOf.
    for (std::uint32_t entry = 0; entry < 3; ++entry)
        if (Get(entry) == nullptr)
            Insert(entry, CNIMBus());
    if (bus1)
        Get(0)->SetBusId(1);
    if (bus0)
        Get(1)->SetBusId(0);
    if (ccd)
        Get(2)->SetBusId(NIM_CCD_BUS);
    return 0;
}

std::int32_t CNIMBusTable::EntryOf(std::int32_t busId)
{
    switch (busId) {
    case 0: return 1;
    case 1: return 0;
    case NIM_CCD_BUS: return 2;
    default: return -1;
    }
}

// Takes no lock, because CopyNode, CopyInfo and ListedAddresses call it while holding m_records,
// which is not recursive.
CNIMBus* CNIMBusTable::ByBusId(std::int32_t busId)
{
    const std::int32_t entry = EntryOf(busId);
    if (entry < 0)
        return nullptr;
    CNIMBus* bus = Get(std::uint32_t(entry));
    // An entry can exist for an absent bus: its id is still -1, so it is reported as null.
    return bus != nullptr && bus->BusId() == busId ? bus : nullptr;
}

void CNIMBusTable::UpdateStatus(std::int32_t busId)
{
    CNIMBus* bus = ByBusId(busId);
    if (bus == nullptr || bus->Info() == nullptr)
        return;
    // Everything is read first and stored under the records' lock.
    CNIMBusInfo voltages;
    if (m_services.analog)
        m_services.analog->ReadVoltages(busId, voltages);
    const auto storeVoltages = [&](CNIMBusInfo& info) {
        if (m_services.analog) {
            info.voltage1 = voltages.voltage1;
            info.voltage2 = voltages.voltage2;
        }
    };
    if (CCCDBusInfo* ccd = bus->CcdInfo()) {
        CCCDBusInfo read;
        if (m_services.ccd) {
            m_services.ccd->ReadCount(read);
            m_services.ccd->ReadStatus(read);
        }
        std::lock_guard lock(m_records);
        storeVoltages(*ccd);
        if (m_services.ccd) {
            ccd->messageCount = read.messageCount;
            ccd->online = read.online;
            ccd->counters = read.counters;
        }
        return;
    }
    CCANBusInfo* can = bus->CanInfo();
    const std::uint32_t count = SeenCount(Stack().GetReceiveCount(std::uint32_t(busId), kWholeBus));
    CANBusStatus status{};
    const bool statusRead = ReadBusStatus(std::uint32_t(busId), status) == 0;
    std::lock_guard lock(m_records);
    storeVoltages(*can);
    can->messageCount = count;
    // When the status can't be read, the new count and voltages are kept and the earlier online,
    // state and error values remain.
    if (!statusRead)
        return;
    can->online = status.active != 0 ? 1 : 0;
    // States 1 to 3 accumulate: a bus seen in state 1 and later in state 2 has both flags set.
    // They drop together on any other state or in ResetCounters.
    switch (status.state) {
    case 1: can->state1 = 1; break;
    case 2: can->state2 = 1; break;
    case 3: can->state3 = 1; break;
    default: can->state1 = can->state2 = can->state3 = 0; break;
    }
    for (std::size_t i = 0; i < can->errors.size(); ++i)
        can->errors[i] = status.counters[i];
}

std::uint32_t CNIMBusTable::ReadBusStatus(std::uint32_t bus, CANBusStatus& status)
{
    return Stack().GetBusStatus(bus, &status);
}

void CNIMBusTable::ResetBusCounters(std::int32_t busId)
{
    CNIMBus* bus = ByBusId(busId);
    if (bus == nullptr || bus->Info() == nullptr)
        return;
    // The source counters are cleared first; clearing the record alone would let the next
    // UpdateStatus bring the old figures back.
    if (bus->CanInfo() != nullptr) {
        Stack().ClearReceiveCount(std::uint32_t(busId), kWholeBus);
        Stack().ResetBusErrorCounts(std::uint32_t(busId));
    } else if (m_services.ccd) {
        m_services.ccd->ResetCounters();
    }
    const DateTime now = DateTime::Now();
    std::lock_guard lock(m_records);
    bus->Info()->ResetCounters();
    // Stamps 0 to 2 follow the entries, so bus 0 writes stamp 1; ResetNodeCounters adds 3 and
    // writes stamp 4 for the same bus.
    if (m_services.stamps)
        (*m_services.stamps)[std::size_t(EntryOf(busId))] = now;
}

void CNIMBusTable::ResetNodeCounters(std::int32_t busId)
{
    CNIMBus* bus = ByBusId(busId);
    if (bus == nullptr)
        return;
    for (std::uint32_t address = 0; address < CNIMNodeTable::Size(); ++address) {
        {
            std::lock_guard lock(m_records);
            if (bus->Nodes().Get(address) == nullptr)
                continue;
        }
        if (busId == 0 || busId == 1)
            Stack().ClearReceiveCount(std::uint32_t(busId), std::uint8_t(address));
        std::lock_guard lock(m_records);
        // The lock was released around the stack call, and ClearNodes may have emptied the table
        // meanwhile, so the node is looked up again.
        if (CNIMNode* node = bus->Nodes().Get(address))
            node->messageCount = 0;
    }
    const DateTime now = DateTime::Now();
    std::lock_guard lock(m_records);
    if (m_services.stamps)
        (*m_services.stamps)[std::size_t(EntryOf(busId)) + 3] = now;
}

void CNIMBusTable::ClearNodes(std::int32_t busId)
{
    if (CNIMBus* bus = ByBusId(busId)) {
        std::lock_guard lock(m_records);
        bus->Nodes().Clear();
    }
}

bool CNIMBusTable::CopyNode(std::int32_t busId, std::uint8_t address, CNIMNode& out)
{
    std::lock_guard lock(m_records);
    CNIMBus* bus = ByBusId(busId);
    if (bus == nullptr)
        return false;
    const CNIMNode* node = bus->Nodes().Get(address);
    if (node == nullptr)
        return false;
    out = *node;
    return true;
}

bool CNIMBusTable::CopyInfo(std::int32_t busId, CCANBusInfo& can, CCCDBusInfo& ccd, bool& isCcd)
{
    std::lock_guard lock(m_records);
    CNIMBus* bus = ByBusId(busId);
    if (bus == nullptr || bus->Info() == nullptr)
        return false;
    // isCcd tells the caller which of the two outputs was filled; the other is left as it was.
    isCcd = bus->CcdInfo() != nullptr;
    if (isCcd)
        ccd = *bus->CcdInfo();
    else
        can = *bus->CanInfo();
    return true;
}

std::array<bool, 256> CNIMBusTable::ListedAddresses(std::int32_t busId)
{
    std::array<bool, 256> listed{};
    std::lock_guard lock(m_records);
    CNIMBus* bus = ByBusId(busId);
    if (bus == nullptr)
        return listed;
    // Addresses beyond the node table's size stay false, as does the whole array for an absent
    // bus.
    for (std::uint32_t address = 0; address < CNIMNodeTable::Size(); ++address)
        listed[address] = bus->Nodes().Get(address) != nullptr;
    return listed;
}

// Adds a node for each address the stack has heard from and tries to name those still unnamed. The
// result turns true when a look-up finds a name or a node spends its last retry.
bool CNIMBusTable::ScanNodes(std::int32_t busId)
{
    CNIMBus* bus = ByBusId(busId);
    if (bus == nullptr || bus->CanInfo() == nullptr)
        return false;
    IsoStack& stack = Stack();
    // A bus that never carried a frame has no senders, which spares the address-by-address
    // queries.
    if (stack.GetReceiveCount(std::uint32_t(busId), kWholeBus) == NIM_NEVER_SEEN)
        return false;
    bool changed = false;
    for (std::uint32_t address = 0; address < CNIMNodeTable::Size(); ++address) {
        const std::int32_t count = stack.GetReceiveCount(std::uint32_t(busId), std::uint8_t(address));
        if (count == NIM_NEVER_SEEN)
            continue;
        CNIMNode* node = nullptr;
        {
            std::lock_guard lock(m_records);
            node = bus->Nodes().Get(address);
            if (node == nullptr) {
                CNIMNode fresh;
                fresh.address = std::uint8_t(address);
                // The scan sets the count just at creation; a node already listed keeps the count
                // it has.
                fresh.messageCount = std::uint32_t(count);
                fresh.retries = kNewNodeRetries;
                bus->Nodes().Insert(address, fresh);
                node = bus->Nodes().Get(address);
            }
            // Nodes that are named, can give details or have used up their retries are not looked
            // up again.
            if (node->inNamesTable || node->detailsCapable || node->retries == 0)
                continue;
        }
        // The look-up waits on the engine: it stores under the lock itself.
        if (m_services.engine)
            m_services.engine->LookUpName(*node);
        std::lock_guard lock(m_records);
        if (node->inNamesTable) {
            // An unnamed node goes from 3 retries to 2, 1 and 0 over three scans. The third
            // reports the change, and later scans skip the node.
            changed = true;
        } else if (--node->retries == 0) {
            changed = true;
        }
    }
    return changed;
}
