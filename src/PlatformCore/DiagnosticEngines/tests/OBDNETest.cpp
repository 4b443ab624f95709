#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "DiagnosticEngines/OBDNE.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t OWN = 0x26;
constexpr std::uint8_t TOOL = 0xF9;
constexpr std::uint32_t DM1 = 0xFECA, DM2 = 0xFECB, DM3 = 0xFECC, DM5 = 0xFECE, DM11 = 0xFED3;
constexpr std::uint32_t DM14 = 0xD900, DM15 = 0xD800, DM16 = 0xD700;
constexpr std::uint32_t ACK = 0xE800, TP_CM = 0xEC00, TP_DT = 0xEB00, TLA = 0xFF09;

struct Sent {
    std::uint8_t priority;
    std::uint32_t pgn;
    std::uint8_t destination;
    Bytes data;
};

// The stack as the engine sees it: what goes out is recorded.
class BusPort : public DiagStackPort {
public:
    std::vector<Sent> sent;
    int SendPGN(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination, const std::uint8_t* data,
                std::uint32_t length) override
    {
        sent.push_back({priority, pgn, destination, Bytes(data, data + length)});
        return 0;
    }
    int RegisterReceive(std::uint32_t) override { return 0; }
    void UnregisterReceive(std::uint32_t) override {}
    int RegisterRequest(std::uint32_t) override { return 0; }
    void UnregisterRequest(std::uint32_t) override {}
    std::uint32_t ClaimedNodes(DiagClaimedNode*, std::uint32_t) override { return 0; }
    bool TransferInProgress(std::uint32_t, std::uint8_t) override { return false; }
    // Another broadcast of the node (one of the stack's own) holds the
    // source's one turn while true.
    bool othersBroadcast = false;
    bool ReserveBroadcast() override { return !othersBroadcast; }
};

// What the engine's callbacks see and answer: one node task's worth.
struct NodeTask {
    Bytes file;  // the stored-fault file
    std::vector<std::pair<std::uint32_t, Bytes>> fileWrites;
    std::vector<std::pair<int, int>> events;
    std::map<int, bool> conditionGone;
    std::map<std::uint32_t, Bytes> values;
    std::vector<std::pair<std::uint32_t, Bytes>> addressWrites;
    std::map<std::uint32_t, bool> changed;
    std::uint32_t hours = 100;
};
NodeTask g_task;

void OnState(int stateOrEvent, int index)
{
    if (stateOrEvent >= OBDNE_EVENT_FAULT_ACTIVE)
        g_task.events.emplace_back(stateOrEvent, index);
}
int OnFile(int direction, std::uint32_t offset, std::uint32_t length, std::uint8_t* data)
{
    if (direction == 1) {
        if (g_task.file.size() < offset + length)
            return 0;
        std::copy_n(g_task.file.begin() + offset, length, data);
        return 1;
    }
    if (g_task.file.size() < offset + length)
        g_task.file.resize(offset + length);
    std::copy_n(data, length, g_task.file.begin() + offset);
    g_task.fileWrites.emplace_back(offset, Bytes(data, data + length));
    return 1;
}
int OnCondition(int index) { return g_task.conditionGone[index] ? 0 : 1; }
std::uint32_t OnHours() { return g_task.hours; }
int OnRead(std::uint32_t address, std::uint8_t* bytes, std::uint8_t* length)
{
    auto it = g_task.values.find(address);
    if (it == g_task.values.end())
        return 0;
    std::copy(it->second.begin(), it->second.end(), bytes);
    *length = std::uint8_t(it->second.size());
    return 1;
}
int OnChanged(std::uint32_t address) { return g_task.changed[address] ? 1 : 0; }
int OnWrite(std::uint32_t address, const std::uint8_t* bytes, std::uint8_t length)
{
    g_task.addressWrites.emplace_back(address, Bytes(bytes, bytes + length));
    return 1;
}

OBDNE_AddressRecord Addr(std::uint32_t address, std::uint32_t type, std::uint8_t level, std::uint16_t flags = 0,
                         std::uint8_t width = 5, std::uint8_t cls = 0)
{
    return {1, address, type, level, cls, flags, width, {0, 0, 0}};
}

std::vector<OBDNE_AddressRecord> Addresses()
{
    return {Addr(0, 0, 255, 0, 0), Addr(1, 1, 255, 0, 0), Addr(2, 3, 255, 0, 0, 1), Addr(10, 0, 255, 0, 5, 1),
            Addr(11, 0, 2, OBDNE_FORMAT_SIGNED, 4), Addr(20, 0, 1, OBDNE_FORMAT_TEXT, 10)};
}

OBDNE_FaultRecord Fault(std::uint32_t spn, std::uint32_t fmi, std::uint32_t lamp = 3, std::uint32_t latch = 1,
                        std::uint16_t delayMs = 0, std::uint16_t blankMs = 0, std::uint32_t store = 1)
{
    return {1, spn, fmi, lamp, latch, delayMs, blankMs, store};
}

Bytes Stored(bool active, std::uint16_t index, std::uint32_t hours, std::uint8_t count)
{
    OBDNE_StoredFault f;
    f.active = active;
    f.index = index;
    f.hours = hours;
    f.count = count;
    Bytes r(6);
    OBDNE_PackStored(f, r.data());
    return r;
}

// A file of that many slots holding the given records from slot 0.
Bytes FileWith(std::uint8_t version, std::uint32_t slots, const std::vector<Bytes>& records)
{
    Bytes file(OBDNE_FaultFileSize(slots), 0);
    file[0] = version;
    Bytes free = Stored(false, OBDNE_FREE_INDEX, 0, 0);
    for (std::uint32_t i = 0; i < slots; ++i)
        std::copy(free.begin(), free.end(), file.begin() + 2 + 6 * i);
    for (std::size_t i = 0; i < records.size(); ++i)
        std::copy(records[i].begin(), records[i].end(), file.begin() + 2 + 6 * std::ptrdiff_t(i));
    return file;
}

Bytes Pad(Bytes b)
{
    while (b.size() < 8)
        b.push_back(0xFF);
    return b;
}

class OBDNETest : public ::testing::Test {
protected:
    BusPort port;

    void SetUp() override { g_task = NodeTask{}; }
    void TearDown() override { OBDNE_Stop(); }

    int Start(const std::vector<OBDNE_AddressRecord>& addresses, const std::vector<OBDNE_FaultRecord>& faults,
              std::uint32_t slots = 8, std::uint8_t version = 1)
    {
        DiagNameFields name;
        EXPECT_EQ(OBDNE_Init(port, name, "NOD", 0, OWN), OBDNE_OK);
        EXPECT_EQ(OBDNE_SetAddressCallbacks(&OnRead, &OnChanged, &OnWrite), OBDNE_OK);
        int rc = OBDNE_Start(std::uint32_t(addresses.size()), addresses.data(), std::uint32_t(faults.size()), slots,
                             version, faults.data(), &OnState, &OnFile, &OnCondition, &OnHours);
        if (rc == OBDNE_OK) {
            EXPECT_TRUE(testsupport::WaitFor([] { return OBDNE_GetState() >= OBDNE_STATE_RUNNING; }));
        }
        return rc;
    }
    void Cycles(int n)
    {
        for (int i = 0; i < n; ++i)
            OBDNE_Cycle();
    }
    std::vector<Sent> Take(std::uint32_t pgn)
    {
        std::vector<Sent> out;
        for (auto it = port.sent.begin(); it != port.sent.end();)
            if (it->pgn == pgn) {
                out.push_back(*it);
                it = port.sent.erase(it);
            } else {
                ++it;
            }
        return out;
    }
    // Switches a fault's condition on and runs the cycle that takes the report.
    void Report(std::uint32_t index)
    {
        g_task.conditionGone[int(index)] = false;
        ASSERT_EQ(OBDNE_FaultSetStatus(index, true), OBDNE_OK);
        OBDNE_Cycle();
    }
    // Withdraws it through the condition callback, in the cycle run here.
    void Withdraw(std::uint32_t index)
    {
        g_task.conditionGone[int(index)] = true;
        OBDNE_Cycle();
    }
    bool Active(std::uint32_t index) { return (OBDNE_FaultGetStatus(index) & OBDNE_FAULT_ACTIVE) != 0; }
    // Cycles until the fault's active bit is `want`; how many it took, -1 past the limit.
    int CyclesUntil(std::uint32_t index, bool want, int limit = 400)
    {
        for (int n = 1; n <= limit; ++n) {
            OBDNE_Cycle();
            if (Active(index) == want)
                return n;
        }
        return -1;
    }
    void Dm14(std::uint8_t command, std::uint32_t pointer, std::uint16_t number = 1, std::uint8_t extension = 0x80,
              std::uint8_t length = 8)
    {
        Bytes d{std::uint8_t(number), std::uint8_t((number >> 8 & 7) << 5 | 0x10 | command << 1 | 1),
                std::uint8_t(pointer), std::uint8_t(pointer >> 8), std::uint8_t(pointer >> 16), extension, 0xFF, 0xFF};
        OBDNE_Receive(DM14, TOOL, OWN, d.data(), length);
    }
    void Dm16(Bytes data)
    {
        Bytes d = Pad(std::move(data));
        OBDNE_Receive(DM16, TOOL, OWN, d.data(), 8);
    }
    // A write of one byte to pointer 0: a session command.
    void Command(std::uint8_t command)
    {
        Dm14(2, 0);
        OBDNE_Cycle();
        Dm16({1, command});
        OBDNE_Cycle();
        port.sent.clear();
    }
    // SPN 100 FMI 3 and SPN 200 FMI 4 active, each the first time.
    const Bytes active{0x04, 0xFF, 0x64, 0x00, 0x03, 0x01, 0xC8, 0x00, 0x04, 0x01};
    // SPN 300 FMI 5 and SPN 400 FMI 6, each once; the lamp of the active ones.
    const Bytes previous{0x04, 0xFF, 0x2C, 0x01, 0x05, 0x01, 0x90, 0x01, 0x06, 0x01};

    // Two active and two previously active codes: DM1 and DM2 of 10 bytes
    // each, which only the broadcast sender can send.
    void StartWithTwoActiveAndTwoPrevious()
    {
        ASSERT_EQ(Start(Addresses(), {Fault(100, 3), Fault(200, 4), Fault(300, 5), Fault(400, 6)}), OBDNE_OK);
        for (std::uint32_t i = 0; i < 4; ++i)
            Report(i);
        OBDNE_Cycle();
        Withdraw(2);
        Withdraw(3);
        OBDNE_Cycle();
        ASSERT_TRUE(Active(0) && Active(1) && !Active(2) && !Active(3));
    }
    // Just after a periodic DM1, whose next one is 20 cycles away.
    void AfterAPeriodicDm1()
    {
        port.sent.clear();
        for (int n = 0; n < 25 && Take(TP_CM).empty(); ++n)
            OBDNE_Cycle();
        Cycles(4);
        port.sent.clear();
    }
    Bytes Dm15Of(std::uint8_t status, std::uint16_t number, std::uint32_t error, std::uint8_t extension)
    {
        return {std::uint8_t(number), std::uint8_t((number >> 8 & 7) << 5 | 0x10 | status << 1 | 1),
                std::uint8_t(error), std::uint8_t(error >> 8), std::uint8_t(error >> 16), extension, 0xFF, 0xFF};
    }
};

// ---- interface ------------------------------------------------------------------

TEST_F(OBDNETest, StartChecksItsTables)
{
    struct Case {
        const char* what;
        std::vector<OBDNE_AddressRecord> addresses;
        std::vector<OBDNE_FaultRecord> faults;
        int result;
    };
    auto with = [](OBDNE_AddressRecord r) {
        auto a = Addresses();
        a.push_back(r);
        return a;
    };
    OBDNE_AddressRecord disabled = Addr(255, 9, 9);
    disabled.enabled = 0;
    const Case cases[] = {
        {"a good table", Addresses(), {Fault(100, 3)}, OBDNE_OK},
        {"address 255", with(Addr(255, 0, 255)), {}, OBDNE_BAD_ADDRESS_TABLE},
        {"type 7", with(Addr(30, 7, 255)), {}, OBDNE_BAD_ADDRESS_TABLE},
        {"level 0 of a plain value", with(Addr(30, 0, 0)), {}, OBDNE_BAD_ADDRESS_TABLE},
        {"level 0 of a sub-menu", with(Addr(30, 5, 0)), {}, OBDNE_OK},
        {"level 4", with(Addr(30, 0, 4)), {}, OBDNE_BAD_ADDRESS_TABLE},
        {"class 16", with(Addr(30, 0, 1, 0, 5, 16)), {}, OBDNE_BAD_ADDRESS_TABLE},
        {"both decimal flags", with(Addr(30, 0, 1, 6, 5)), {}, OBDNE_BAD_ADDRESS_TABLE},
        {"12 digits", with(Addr(30, 0, 1, 0, 12)), {}, OBDNE_BAD_ADDRESS_TABLE},
        {"32 characters", with(Addr(30, 0, 1, OBDNE_FORMAT_TEXT, 32)), {}, OBDNE_BAD_ADDRESS_TABLE},
        {"text with a flag above bit 3", with(Addr(30, 0, 1, 0x11, 8)), {}, OBDNE_BAD_ADDRESS_TABLE},
        {"a disabled bad record", with(disabled), {}, OBDNE_OK},
        {"SPN 0x80000", Addresses(), {Fault(0x80000, 3)}, OBDNE_BAD_FAULT_TABLE},
        {"SPN 0x7FFFF", Addresses(), {Fault(0x7FFFF, 3)}, OBDNE_OK},
        {"FMI 32", Addresses(), {Fault(100, 32)}, OBDNE_BAD_FAULT_TABLE},
        {"lamp 5", Addresses(), {Fault(100, 3, 5)}, OBDNE_BAD_FAULT_TABLE},
        {"latch mode 4", Addresses(), {Fault(100, 3, 1, 4)}, OBDNE_BAD_FAULT_TABLE},
        {"no address records", {}, {}, OBDNE_BAD_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Start(c.addresses, c.faults), c.result);
        if (c.result != OBDNE_OK) {
            EXPECT_EQ(OBDNE_GetState(), OBDNE_STATE_INITIALISED) << "a failed start leaves state 2";
        }
        EXPECT_EQ(OBDNE_Stop(), OBDNE_OK);
        EXPECT_EQ(OBDNE_GetState(), OBDNE_STATE_STOPPED);
    }
}

TEST_F(OBDNETest, CallsOutsideTheirStatesAreRefused)
{
    DiagNameFields name;
    EXPECT_EQ(OBDNE_FaultSetStatus(0, true), OBDNE_WRONG_STATE) << "before init";
    ASSERT_EQ(OBDNE_Init(port, name, "NOD", 0, OWN), OBDNE_OK);
    EXPECT_EQ(OBDNE_Init(port, name, "NOD", 0, OWN), OBDNE_WRONG_STATE);
    EXPECT_EQ(OBDNE_FaultSetStatus(0, true), OBDNE_WRONG_STATE) << "before the task runs";
    EXPECT_EQ(OBDNE_FaultClear(0), OBDNE_WRONG_STATE);
    EXPECT_EQ(OBDNE_FaultGetStatus(0), 0);
    EXPECT_EQ(OBDNE_SetSessionState(0), OBDNE_WRONG_STATE) << "outside a read-address callback";
    EXPECT_EQ(OBDNE_SetAnswerFormat(0, 0, 4), OBDNE_WRONG_STATE);
    ASSERT_EQ(OBDNE_Stop(), OBDNE_OK);

    ASSERT_EQ(Start(Addresses(), {}), OBDNE_OK);
    EXPECT_EQ(OBDNE_FaultSetStatus(0, true), OBDNE_NO_FAULT_TABLE);
    EXPECT_EQ(OBDNE_SuspendFaultProcessing(), OBDNE_NO_FAULT_TABLE);
    ASSERT_EQ(OBDNE_Stop(), OBDNE_OK);

    ASSERT_EQ(Start(Addresses(), {Fault(100, 3)}), OBDNE_OK);
    EXPECT_EQ(OBDNE_FaultSetStatus(1, true), OBDNE_BAD_ARGUMENT);
    EXPECT_EQ(OBDNE_FaultSetStatus(0, true), OBDNE_OK);
    EXPECT_EQ(OBDNE_FaultGetStatus(0), OBDNE_FAULT_REPORTED);
}

// ---- the fault step ------------------------------------------------------------

TEST_F(OBDNETest, FaultStepDebouncesAndLatchesOnASteppedClock)
{
    struct Case {
        const char* what;
        std::uint32_t latch;
        std::uint16_t delayMs;
        int activeAfter;    // cycles after the report was taken
        int inactiveAfter;  // cycles after the withdrawing cycle; -1 never
    };
    const Case cases[] = {
        {"latch 1, 5000 ms debounce", 1, 5000, 100, 1},
        {"latch 0 keeps it as long again", 0, 5000, 100, 100},
        {"latch 1 without debounce", 1, 0, 1, 1},
        {"latch 2 until cleared", 2, 1000, 20, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_task = NodeTask{};
        ASSERT_EQ(Start(Addresses(), {Fault(520, 4, 3, c.latch, c.delayMs)}), OBDNE_OK);
        Report(0);
        EXPECT_EQ(CyclesUntil(0, true), c.activeAfter);
        Cycles(10);
        Withdraw(0);
        EXPECT_TRUE(Active(0)) << "the withdrawing cycle still saw the condition";
        EXPECT_EQ(CyclesUntil(0, false), c.inactiveAfter);
        if (c.inactiveAfter > 0) {
            const std::vector<std::pair<int, int>> events{{OBDNE_EVENT_FAULT_ACTIVE, 0},
                                                          {OBDNE_EVENT_FAULT_INACTIVE, 0}};
            EXPECT_EQ(g_task.events, events);
        }
        ASSERT_EQ(OBDNE_Stop(), OBDNE_OK);
    }
}

TEST_F(OBDNETest, BlankingIgnoresTheConditionAfterStart)
{
    ASSERT_EQ(Start(Addresses(), {Fault(520, 4, 3, 1, 0, 1000)}), OBDNE_OK);
    Report(0);
    // 1000 ms of blanking, then the report counts.
    EXPECT_EQ(CyclesUntil(0, true), 20);
}

TEST_F(OBDNETest, Latch3ComesBackActiveAtStartFromItsRecord)
{
    g_task.file = FileWith(1, 4, {Stored(false, 0, 50, 2)});
    ASSERT_EQ(Start(Addresses(), {Fault(1234, 5, 3, 3)}, 4), OBDNE_OK);
    EXPECT_TRUE(Active(0));
    OBDNE_Cycle();
    auto dm1 = Take(DM1);
    ASSERT_EQ(dm1.size(), 1u);
    EXPECT_EQ(dm1[0].data, (Bytes{0x04, 0xFF, 0xD2, 0x04, 0x05, 0x03, 0xFF, 0xFF}));
    EXPECT_EQ(g_task.events, (std::vector<std::pair<int, int>>{{OBDNE_EVENT_FAULT_ACTIVE, 0}}));
}

TEST_F(OBDNETest, FaultActiveAtPowerOffAndAgainAfterStartIsCountedOnce)
{
    struct Case {
        const char* what;
        bool activeAtPowerOff;
        std::uint8_t countAtStart;  // after the start-up pass
        std::uint8_t countWhileActive;
        std::uint8_t countAfter;
    };
    // Stored counts; a DM1 tells the stored count and the present occurrence.
    const Case cases[] = {
        {"active at power-off", true, 4, 3, 4},
        {"inactive at power-off", false, 3, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_task = NodeTask{};
        g_task.file = FileWith(1, 4, {Stored(c.activeAtPowerOff, 0, 50, 3)});
        ASSERT_EQ(Start(Addresses(), {Fault(1234, 5, 3, 1, 500)}, 4), OBDNE_OK);
        auto count = [] { return std::uint8_t(g_task.file[2 + 5] & 0x7F); };
        EXPECT_EQ(count(), c.countAtStart);
        Report(0);
        ASSERT_EQ(CyclesUntil(0, true), 10);
        EXPECT_EQ(count(), c.countWhileActive);
        EXPECT_NE(g_task.file[2] & 0x80, 0) << "the record is active again";
        auto dm1 = Take(DM1);
        ASSERT_FALSE(dm1.empty());
        EXPECT_EQ(dm1.back().data[5], c.countWhileActive + 1);
        Withdraw(0);
        ASSERT_EQ(CyclesUntil(0, false), 1);
        EXPECT_EQ(count(), c.countAfter);
        ASSERT_EQ(OBDNE_Stop(), OBDNE_OK);
    }
}

// ---- the stored-fault image -----------------------------------------------------

TEST(OBDNEStoredRecord, LayoutAndChecksum)
{
    struct Case {
        const char* what;
        OBDNE_StoredFault fault;
        Bytes bytes;
    };
    // Checksum: the 8-bit sum of the six bytes without byte 0's low six bits,
    // folded as (sum + sum / 64) mod 64.
    const Case cases[] = {
        {"free", {false, false, 0x1FF, 0, 0}, {0x00, 0xFF, 0x00, 0x00, 0x00, 0x80}},
        {"active, index 5, 0x012345 tenths, 3 times", {true, false, 5, 0x012345, 3},
         {0xB4, 0x05, 0x45, 0x23, 0x01, 0x03}},
        {"index 0x123 with its bit 8, hours too large, 126 times", {false, false, 0x123, 0xFFFFFF, 126},
         {0x1E, 0x23, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"bit 6 kept as read", {false, true, 0, 0, 0}, {0x41, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes packed(6);
        OBDNE_PackStored(c.fault, packed.data());
        EXPECT_EQ(packed, c.bytes);
        OBDNE_StoredFault back;
        ASSERT_TRUE(OBDNE_UnpackStored(c.bytes.data(), back));
        EXPECT_EQ(back.active, c.fault.active);
        EXPECT_EQ(back.bit6, c.fault.bit6);
        EXPECT_EQ(back.index, c.fault.index);
        EXPECT_EQ(back.hours, c.fault.hours);
        EXPECT_EQ(back.count, c.fault.count);
        Bytes broken = c.bytes;
        broken[3] ^= 0x10;
        EXPECT_FALSE(OBDNE_UnpackStored(broken.data(), back)) << "a changed byte fails the checksum";
    }
    const Bytes zeros(6, 0);
    OBDNE_StoredFault back;
    EXPECT_FALSE(OBDNE_UnpackStored(zeros.data(), back)) << "all zero is invalid although its checksum is 0";
}

TEST_F(OBDNETest, StartMendsTheImageAndCountsTheRecordActiveAtPowerOff)
{
    Bytes bad = Stored(false, 1, 70, 2);
    bad[0] ^= 0x01;
    g_task.file = FileWith(1, 5, {Stored(true, 0, 50, 3), bad, Bytes(6, 0), Stored(false, OBDNE_FREE_INDEX, 0, 0),
                                  Stored(false, 1, 60, 9)});
    ASSERT_EQ(Start(Addresses(), {Fault(100, 3), Fault(200, 4)}, 5, 2), OBDNE_OK);

    const Bytes freeRecord{0x00, 0xFF, 0x00, 0x00, 0x00, 0x80};
    const std::vector<std::pair<std::uint32_t, Bytes>> writes{
        {0, {2}},  // the new data version
        {2, Stored(false, 0, 50, 4)},
        {8, freeRecord},
        {14, freeRecord},
        {20, freeRecord},
    };
    EXPECT_EQ(g_task.fileWrites, writes) << "the good inactive record in slot 4 is left as it is";
    EXPECT_EQ(g_task.file.size(), OBDNE_FaultFileSize(5));
    // Both faults are now previously active.
    OBDNE_OnRequest(DM5, TOOL);
    OBDNE_Cycle();
    auto dm5 = Take(DM5);
    ASSERT_EQ(dm5.size(), 1u);
    EXPECT_EQ(dm5[0].data, (Bytes{0, 2, 5, 0, 0, 0, 0, 0}));
}

TEST_F(OBDNETest, FileCallbackSeesSixBytesPerRecordWritten)
{
    ASSERT_EQ(Start(Addresses(), {Fault(100, 3), Fault(200, 4), Fault(300, 5)}, 2, 1), OBDNE_OK);
    // Three faults into two slots: the third takes the oldest inactive record.
    for (std::uint32_t i = 0; i < 3; ++i) {
        g_task.hours = 200 + i;
        Report(i);
        ASSERT_EQ(CyclesUntil(i, true), 1);
        Withdraw(i);
        ASSERT_EQ(CyclesUntil(i, false), 1);
    }
    ASSERT_FALSE(g_task.fileWrites.empty());
    std::map<std::uint32_t, Bytes> last;
    for (const auto& [offset, bytes] : g_task.fileWrites) {
        if (offset == 0)
            continue;
        EXPECT_EQ(bytes.size(), 6u);
        EXPECT_EQ((offset - 2) % 6, 0u) << offset;
        EXPECT_LT(offset, OBDNE_FaultFileSize(2) - 6) << "never into the spare bytes";
        last[offset] = bytes;
    }
    for (const auto& [offset, bytes] : last)
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), g_task.file.begin() + offset));
    OBDNE_StoredFault slot0, slot1;
    ASSERT_TRUE(OBDNE_UnpackStored(&g_task.file[2], slot0));
    ASSERT_TRUE(OBDNE_UnpackStored(&g_task.file[8], slot1));
    EXPECT_EQ(slot0.index, 2u) << "fault 0's record was the oldest";
    EXPECT_EQ(slot0.hours, 202u);
    EXPECT_EQ(slot1.index, 1u);
}

TEST_F(OBDNETest, Dm3FreesTheInactiveRecords)
{
    ASSERT_EQ(Start(Addresses(), {Fault(100, 3, 1), Fault(200, 4, 4)}), OBDNE_OK);
    Report(0);
    Report(1);
    OBDNE_Cycle();
    ASSERT_TRUE(Active(0) && Active(1));
    Withdraw(1);
    OBDNE_Cycle();
    ASSERT_FALSE(Active(1));
    g_task.fileWrites.clear();
    port.sent.clear();

    OBDNE_OnRequest(DM3, TOOL);
    OBDNE_Cycle();
    auto acks = Take(ACK);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].data, (Bytes{0, 0xFF, 0xFF, 0xFF, TOOL, 0xCC, 0xFE, 0x00}))
        << "byte 5 names the requester acknowledged";
    const std::vector<std::pair<std::uint32_t, Bytes>> writes{{8, {0x00, 0xFF, 0x00, 0x00, 0x00, 0x80}}};
    EXPECT_EQ(g_task.fileWrites, writes) << "fault 1's record is freed, fault 0's kept";
    OBDNE_OnRequest(DM2, TOOL);
    OBDNE_Cycle();
    auto dm2 = Take(DM2);
    ASSERT_EQ(dm2.size(), 1u);
    EXPECT_EQ(dm2[0].data, (Bytes{0x40, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}))
        << "no previously active codes; the lamp of the active one";
}

// ---- diagnostic messages as bytes -------------------------------------------------

TEST_F(OBDNETest, Dm1LampBitsFollowTheLampOfEachActiveFault)
{
    // ISO 11783-12 / J1939-73 DM1 byte 1: MIL bits 8-7, red stop 6-5, amber
    // 4-3, protect 2-1, each 01 for on.
    const std::pair<std::uint32_t, std::uint8_t> lamps[] = {{1, 0x40}, {2, 0x01}, {3, 0x04}, {4, 0x10}, {0, 0x00}};
    for (auto [lamp, bits] : lamps) {
        SCOPED_TRACE(lamp);
        g_task = NodeTask{};
        ASSERT_EQ(Start(Addresses(), {Fault(100, 3, lamp)}), OBDNE_OK);
        Report(0);
        OBDNE_Cycle();
        auto dm1 = Take(DM1);
        ASSERT_EQ(dm1.size(), 1u) << "sent at once on the change";
        EXPECT_EQ(dm1[0].data[0], bits);
        EXPECT_EQ(dm1[0].data[1], 0xFF);
        EXPECT_EQ(dm1[0].priority, 6);
        EXPECT_EQ(dm1[0].destination, 255);
        ASSERT_EQ(OBDNE_Stop(), OBDNE_OK);
    }
}

TEST_F(OBDNETest, Dm1CarriesTheNineteenBitSpnFmiAndOccurrenceCount)
{
    g_task.file = FileWith(1, 4, {Stored(false, 0, 50, 3)});
    ASSERT_EQ(Start(Addresses(), {Fault(0x7ABCD, 21, 1)}, 4), OBDNE_OK);
    Report(0);
    OBDNE_Cycle();
    auto dm1 = Take(DM1);
    ASSERT_EQ(dm1.size(), 1u);
    const Bytes& d = dm1[0].data;
    // Three earlier occurrences and the present one.
    EXPECT_EQ(d, (Bytes{0x40, 0xFF, 0xCD, 0xAB, 0xF5, 0x04, 0xFF, 0xFF}));
    // The code read back by the field table: SPN bits 8-1, 16-9, then bits
    // 19-17 in byte 5 bits 8-6 with the FMI in 5-1; byte 6 bit 8 the
    // conversion method (0), bits 7-1 the occurrence count.
    EXPECT_EQ(std::uint32_t(d[2]) | std::uint32_t(d[3]) << 8 | std::uint32_t(d[4] >> 5) << 16, 0x7ABCDu);
    EXPECT_EQ(d[4] & 0x1F, 21);
    EXPECT_EQ(d[5] >> 7, 0);
    EXPECT_EQ(d[5] & 0x7F, 4);
}

TEST_F(OBDNETest, EmptyDm1GoesOutOnceThenThePeriodicDm1Pauses)
{
    ASSERT_EQ(Start(Addresses(), {Fault(100, 3)}), OBDNE_OK);
    const Bytes empty{0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF};
    Cycles(19);
    EXPECT_TRUE(Take(DM1).empty());
    OBDNE_Cycle();
    auto dm1 = Take(DM1);
    ASSERT_EQ(dm1.size(), 1u) << "at the first period";
    EXPECT_EQ(dm1[0].data, empty);
    Cycles(100);
    EXPECT_TRUE(Take(DM1).empty()) << "paused";

    Report(0);
    OBDNE_Cycle();
    EXPECT_EQ(Take(DM1).size(), 1u) << "at once when a fault becomes active";
    Cycles(60);
    EXPECT_EQ(Take(DM1).size(), 3u) << "then every 20 cycles";
    Withdraw(0);
    OBDNE_Cycle();
    dm1 = Take(DM1);
    ASSERT_EQ(dm1.size(), 1u);
    EXPECT_EQ(dm1[0].data, empty) << "at once when the last one ends";
    Cycles(60);
    EXPECT_TRUE(Take(DM1).empty());
}

TEST_F(OBDNETest, Dm5CountsActiveAndPreviouslyActiveFaults)
{
    ASSERT_EQ(Start(Addresses(), {Fault(100, 3), Fault(200, 4), Fault(300, 5)}), OBDNE_OK);
    for (std::uint32_t i = 0; i < 3; ++i)
        Report(i);
    OBDNE_Cycle();
    Withdraw(2);
    OBDNE_Cycle();
    port.sent.clear();
    OBDNE_OnRequest(DM5, TOOL);
    OBDNE_OnRequest(DM5, 255);
    OBDNE_Cycle();
    auto dm5 = Take(DM5);
    ASSERT_EQ(dm5.size(), 2u);
    EXPECT_EQ(dm5[0].data, (Bytes{0x02, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(dm5[1].data, dm5[0].data);
    // A PDU2 group carries no destination: both answers go to all.
    EXPECT_EQ(dm5[0].destination, 255);
    EXPECT_EQ(dm5[1].destination, 255);
}

TEST_F(OBDNETest, SecondDm11BeforeTheFirstIsTakenIsRefused)
{
    ASSERT_EQ(Start(Addresses(), {Fault(100, 3, 1, 2)}), OBDNE_OK);
    Report(0);
    OBDNE_Cycle();
    ASSERT_TRUE(Active(0));
    port.sent.clear();

    OBDNE_OnRequest(DM11, TOOL);
    OBDNE_OnRequest(DM11, TOOL);
    OBDNE_OnRequest(DM11, 255);
    OBDNE_Cycle();
    auto acks = Take(ACK);
    ASSERT_EQ(acks.size(), 2u) << "a global request gets no acknowledgement";
    EXPECT_EQ(acks[0].data, (Bytes{0, 0xFF, 0xFF, 0xFF, TOOL, 0xD3, 0xFE, 0x00}));
    EXPECT_EQ(acks[1].data, (Bytes{1, 0xFF, 0xFF, 0xFF, TOOL, 0xD3, 0xFE, 0x00}));
    EXPECT_EQ(acks[1].destination, 255);
    EXPECT_FALSE(Active(0)) << "latched, but cleared";
    auto dm1 = Take(DM1);
    ASSERT_EQ(dm1.size(), 1u);
    EXPECT_EQ(dm1[0].data[2], 0x00);
    // Still reported: active again after its debounce.
    EXPECT_EQ(CyclesUntil(0, true), 1);

    OBDNE_OnRequest(DM11, TOOL);
    OBDNE_Cycle();
    acks = Take(ACK);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].data[0], 0) << "the flag was taken";
}

// A tool clears a controller's codes with DM3, then DM11: a latched fault
// whose condition has gone is cleared for good, not moved to the previously
// active codes, so the tool's read after the clear finds none.
TEST_F(OBDNETest, AFaultClearedByDm11IsNotPreviouslyActive)
{
    ASSERT_EQ(Start(Addresses(), {Fault(100, 3, 1, 2), Fault(200, 4)}), OBDNE_OK);
    Report(0);
    Report(1);
    OBDNE_Cycle();
    Withdraw(0);
    Withdraw(1);
    OBDNE_Cycle();
    ASSERT_TRUE(Active(0));
    ASSERT_FALSE(Active(1));
    port.sent.clear();
    OBDNE_OnRequest(DM5, TOOL);
    OBDNE_Cycle();
    auto dm5 = Take(DM5);
    ASSERT_EQ(dm5.size(), 1u);
    EXPECT_EQ(dm5[0].data, (Bytes{0x01, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}));

    OBDNE_OnRequest(DM3, TOOL);
    OBDNE_Cycle();
    OBDNE_OnRequest(DM11, TOOL);
    OBDNE_Cycle();
    Cycles(5);
    EXPECT_FALSE(Active(0));
    port.sent.clear();
    OBDNE_OnRequest(DM5, TOOL);
    OBDNE_OnRequest(DM2, TOOL);
    OBDNE_Cycle();
    dm5 = Take(DM5);
    ASSERT_EQ(dm5.size(), 1u);
    EXPECT_EQ(dm5[0].data, (Bytes{0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}));
    const auto dm2 = Take(DM2);
    ASSERT_EQ(dm2.size(), 1u);
    EXPECT_EQ(dm2[0].data, (Bytes{0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}));
}

TEST_F(OBDNETest, Dm1OfFortyFaultsGoesByBroadcastInWindowsOf140Bytes)
{
    std::vector<OBDNE_FaultRecord> faults;
    for (std::uint32_t i = 0; i < 40; ++i)
        faults.push_back(Fault(0x10000 + i * 0x101, i % 32, 1 + i % 4, 2, 0, 0, 0));
    ASSERT_EQ(Start(Addresses(), faults, 0), OBDNE_OK);
    for (std::uint32_t i = 0; i < 40; ++i) {
        g_task.conditionGone[int(i)] = false;
        ASSERT_EQ(OBDNE_FaultSetStatus(i, true), OBDNE_OK);
    }
    Cycles(2);
    Bytes expected{0x55, 0xFF};
    for (std::uint32_t i = 0; i < 40; ++i) {
        std::uint32_t spn = 0x10000 + i * 0x101;
        expected.insert(expected.end(), {std::uint8_t(spn), std::uint8_t(spn >> 8),
                                         std::uint8_t((spn >> 16) << 5 | (i % 32)), 1});
    }
    ASSERT_EQ(expected.size(), 162u);
    Cycles(30);
    auto cm = Take(TP_CM);
    ASSERT_GE(cm.size(), 1u);
    EXPECT_EQ(cm[0].data, (Bytes{32, 162, 0, 24, 0xFF, 0xCA, 0xFE, 0x00}));
    EXPECT_EQ(cm[0].destination, 255);
    EXPECT_EQ(cm[0].priority, 7);
    auto dt = Take(TP_DT);
    ASSERT_GE(dt.size(), 24u);
    Bytes message;
    for (std::size_t i = 0; i < 24; ++i) {
        ASSERT_EQ(dt[i].data[0], i + 1);
        message.insert(message.end(), dt[i].data.begin() + 1, dt[i].data.end());
    }
    EXPECT_EQ(Bytes(message.begin() + 162, message.end()), Bytes(6, 0xFF)) << "padding after the end";
    message.resize(162);
    EXPECT_EQ(message, expected) << "the code across the window edge (bytes 138-141) included";
    EXPECT_TRUE(Take(DM1).empty()) << "never as a single frame";
}

// The broadcasts among what went out, each as its group and its bytes, and
// the engine cycle in which its announcement went; a single frame of the
// group counts too.
struct Broadcast {
    std::uint32_t pgn;
    Bytes bytes;
    int cycle;
};

// A DM2 request that comes while the DM1 answer is still being broadcast
// waits for the sender instead of getting eight filler bytes, which a tool
// reads as "no codes".
TEST_F(OBDNETest, Dm2RequestedDuringTheDm1BroadcastIsAnsweredWhenTheSenderIsFree)
{
    StartWithTwoActiveAndTwoPrevious();
    for (int attempt = 0; attempt < 10; ++attempt) {
        SCOPED_TRACE(attempt);
        AfterAPeriodicDm1();
        OBDNE_OnRequest(DM1, TOOL);
        OBDNE_OnRequest(DM2, TOOL);
        std::vector<Broadcast> seen;
        std::map<std::uint32_t, std::size_t> open;
        for (int cycle = 1; cycle <= 8; ++cycle) {
            OBDNE_Cycle();
            for (const Sent& f : std::exchange(port.sent, {})) {
                if (f.pgn == DM1 || f.pgn == DM2) {
                    seen.push_back({f.pgn, f.data, cycle});
                } else if (f.pgn == TP_CM && f.data[0] == 32) {
                    ASSERT_TRUE(open.empty()) << "a second broadcast announced before the first ended";
                    std::uint32_t pgn = f.data[5] | f.data[6] << 8 | f.data[7] << 16;
                    open[pgn] = seen.size();
                    seen.push_back({pgn, {}, cycle});
                } else if (f.pgn == TP_DT) {
                    ASSERT_EQ(open.size(), 1u);
                    Bytes& b = seen[open.begin()->second].bytes;
                    b.insert(b.end(), f.data.begin() + 1, f.data.end());
                    if (b.size() >= 10) {
                        b.resize(10);
                        open.clear();
                    }
                }
            }
        }
        auto dm2 = std::find_if(seen.begin(), seen.end(), [](const Broadcast& b) { return b.pgn == DM2; });
        ASSERT_NE(dm2, seen.end()) << "no DM2 answer";
        EXPECT_EQ(dm2->bytes, previous);
        EXPECT_LE(dm2->cycle, 4) << "within 200 ms of the request";
        EXPECT_TRUE(Take(ACK).empty());
    }
}

// An answer that cannot have the broadcast sender in time, while another
// broadcast of the node holds the source's one turn: a directed request is
// told "cannot respond" (control 3) at 200 ms, the group and the requester
// named, and is not answered after it; a request to all is never
// acknowledged (J1939-21) and waits up to 1250 ms, then is dropped.
TEST_F(OBDNETest, AnswersThatCannotHaveTheSenderInTimeAreRefusedOrDropped)
{
    StartWithTwoActiveAndTwoPrevious();
    struct Case {
        const char* what;
        std::uint32_t pgn;
        std::uint8_t requester;
        int heldCycles;  // of 50 ms
        bool answered;
    };
    const Case cases[] = {
        {"directed DM1, the turn free after 150 ms", DM1, TOOL, 3, true},
        {"directed DM1, the turn held for 200 ms", DM1, TOOL, 4, false},
        {"directed DM2, the turn free after 150 ms", DM2, TOOL, 3, true},
        {"directed DM2, the turn held for 200 ms", DM2, TOOL, 4, false},
        {"DM2 to all, the turn free after 1200 ms", DM2, 255, 24, true},
        {"DM2 to all, the turn held for 1250 ms", DM2, 255, 25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AfterAPeriodicDm1();
        port.othersBroadcast = true;
        OBDNE_OnRequest(c.pgn, c.requester);
        int announcedIn = 0, acknowledgedIn = 0;
        Bytes answer, acknowledgement;
        std::uint8_t acknowledgedTo = 0;
        bool collecting = false;
        for (int cycle = 1; cycle <= c.heldCycles + 5; ++cycle) {
            OBDNE_Cycle();
            if (cycle == c.heldCycles)
                port.othersBroadcast = false;
            for (const Sent& f : std::exchange(port.sent, {})) {
                if (f.pgn == ACK) {
                    ASSERT_EQ(acknowledgedIn, 0) << "acknowledged twice";
                    acknowledgedIn = cycle;
                    acknowledgement = f.data;
                    acknowledgedTo = f.destination;
                } else if (f.pgn == TP_CM && f.data[0] == 32) {
                    const std::uint32_t pgn = f.data[5] | f.data[6] << 8 | f.data[7] << 16;
                    collecting = pgn == c.pgn;
                    if (collecting)
                        announcedIn = cycle;
                } else if (f.pgn == TP_DT && collecting) {
                    answer.insert(answer.end(), f.data.begin() + 1, f.data.end());
                } else {
                    EXPECT_NE(f.pgn, c.pgn) << "never as a single frame";
                }
            }
        }
        if (c.answered) {
            EXPECT_EQ(announcedIn, c.heldCycles + 1) << "as soon as the turn is free";
            ASSERT_GE(answer.size(), 10u);
            answer.resize(10);
            EXPECT_EQ(answer, c.pgn == DM1 ? active : previous);
            EXPECT_EQ(acknowledgedIn, 0);
        } else {
            EXPECT_EQ(announcedIn, 0) << "not answered after the time";
            if (c.requester == 255) {
                EXPECT_EQ(acknowledgedIn, 0) << "a request to all is never acknowledged";
            } else {
                EXPECT_EQ(acknowledgedIn, 4) << "at 200 ms";
                EXPECT_EQ(acknowledgement, (Bytes{3, 0xFF, 0xFF, 0xFF, TOOL, std::uint8_t(c.pgn), 0xFE, 0x00}))
                    << "cannot respond, no group function, the requester, the group";
                EXPECT_EQ(acknowledgedTo, 255) << "to all";
            }
        }
    }
}

TEST_F(OBDNETest, TlaRequestIsAnsweredWithTheThreeLetters)
{
    ASSERT_EQ(Start(Addresses(), {}), OBDNE_OK);
    OBDNE_OnRequest(TLA, TOOL);
    OBDNE_Cycle();
    auto tla = Take(TLA);
    ASSERT_EQ(tla.size(), 1u);
    EXPECT_EQ(tla[0].data, (Bytes{'N', 'O', 'D', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(tla[0].destination, 255);
}

// ---- the address server ---------------------------------------------------------

TEST_F(OBDNETest, PointerZeroReadAnswersTheNodeInformationRecord)
{
    ASSERT_EQ(Start(Addresses(), {}), OBDNE_OK);
    Dm14(1, 0);
    OBDNE_Cycle();
    ASSERT_EQ(port.sent.size(), 2u);
    EXPECT_EQ(port.sent[0].pgn, DM15);
    EXPECT_EQ(port.sent[0].destination, TOOL);
    EXPECT_EQ(port.sent[0].data, Dm15Of(0, 7, 0xFFFFFF, 0xFF)) << "proceed with the answer's length";
    EXPECT_EQ(port.sent[1].pgn, DM16);
    // Count 6, no session, the first address after none read (2), none read, the TLA.
    EXPECT_EQ(port.sent[1].data, (Bytes{6, 0, 2, 0, 'N', 'O', 'D', 0xFF}));
    port.sent.clear();
    OBDNE_Cycle();
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0].data, Dm15Of(4, 0, 0xFFFFFF, 0xFF)) << "operation completed";
}

TEST_F(OBDNETest, SessionCommandsReadsAndWrites)
{
    ASSERT_EQ(Start(Addresses(), {}), OBDNE_OK);
    g_task.values[10] = {0x34, 0x12};
    g_task.values[11] = {0xFE, 0xFF, 0xFF, 0xFF};

    Dm14(1, 10);
    OBDNE_Cycle();
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0].data, Dm15Of(1, 0, 1, 6)) << "no session: busy, error indicator 1";
    port.sent.clear();

    Command(1);
    EXPECT_EQ(OBDNE_GetState(), OBDNE_STATE_SESSION);
    EXPECT_EQ(OBDNE_IsEngineeringMode(), 0);

    struct Read {
        std::uint32_t pointer;
        Bytes dm15;
        Bytes dm16;  // empty when refused
    };
    g_task.changed[10] = true;
    const Read normal[] = {
        {1, Dm15Of(1, 0, 0x100, 6), {}},
        {11, Dm15Of(1, 0, 0x100, 6), {}},  // level 2: not in a normal session
        {10, Dm15Of(0, 7, 0xFFFFFF, 0xFF), {6, 0x01, 5, 0x34, 0x12, 0x00, 0x00, 0xFF}},
        {20, Dm15Of(0, 7, 0xFFFFFF, 0xFF), {6, 0x20, 0x04, '-', '-', '-', '-', 0xFF}},  // no value: "----"
        {255, Dm15Of(0, 6, 0xFFFFFF, 0xFF), {5, 0, 1, 2, 10, 20, 0xFF, 0xFF}},
        {2, Dm15Of(0, 7, 0xFFFFFF, 0xFF), {6, 0x03, 3, 10, 0, 0, 0, 0xFF}},  // the class group's change
    };
    for (const Read& r : normal) {
        SCOPED_TRACE(r.pointer);
        Dm14(1, r.pointer);
        OBDNE_Cycle();
        ASSERT_GE(port.sent.size(), 1u);
        EXPECT_EQ(port.sent[0].data, r.dm15);
        if (!r.dm16.empty()) {
            ASSERT_EQ(port.sent.size(), 2u);
            EXPECT_EQ(port.sent[1].data, r.dm16);
            OBDNE_Cycle();
        }
        port.sent.clear();
    }

    Command(2);
    EXPECT_EQ(OBDNE_IsEngineeringMode(), 1) << "writing 2 to pointer 0 enters engineering mode";
    Dm14(1, 11);
    OBDNE_Cycle();
    ASSERT_EQ(port.sent.size(), 2u);
    EXPECT_EQ(port.sent[1].data, (Bytes{6, 0x00, 0x84, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF}));
    OBDNE_Cycle();
    port.sent.clear();

    Dm14(2, 11);
    OBDNE_Cycle();
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0].data, Dm15Of(0, 1, 0xFFFFFF, 0xFF));
    port.sent.clear();
    Dm16({6, 0x00, 0x84, 0x78, 0x56, 0x34, 0x12});
    OBDNE_Cycle();
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0].data, Dm15Of(4, 0, 0xFFFFFF, 0xFF));
    const std::vector<std::pair<std::uint32_t, Bytes>> written{{11, {0x78, 0x56, 0x34, 0x12}}};
    EXPECT_EQ(g_task.addressWrites, written);
    port.sent.clear();

    Dm14(2, 10, 31);
    OBDNE_Cycle();
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0].data, Dm15Of(1, 0, 0x100, 6)) << "a 31-byte write is refused";
    port.sent.clear();
    Dm14(2, 10, 30);
    OBDNE_Cycle();
    ASSERT_EQ(port.sent.size(), 1u);
    EXPECT_EQ(port.sent[0].data, Dm15Of(0, 30, 0xFFFFFF, 0xFF));
}

TEST_F(OBDNETest, IdleSessionReturnsToZeroAfter1000Ms)
{
    ASSERT_EQ(Start(Addresses(), {}), OBDNE_OK);
    Command(2);
    ASSERT_EQ(OBDNE_GetState(), OBDNE_STATE_SESSION);
    Cycles(19);
    EXPECT_EQ(OBDNE_GetState(), OBDNE_STATE_SESSION);
    OBDNE_Cycle();
    EXPECT_EQ(OBDNE_GetState(), OBDNE_STATE_RUNNING);
    EXPECT_EQ(OBDNE_IsEngineeringMode(), 0);
    Dm14(1, 0);
    OBDNE_Cycle();
    ASSERT_EQ(port.sent.size(), 2u);
    EXPECT_EQ(port.sent[1].data, (Bytes{6, 0, 2, 0, 'N', 'O', 'D', 0xFF})) << "session state and last address 0";
}

TEST_F(OBDNETest, MalformedAndBusyRequestsAreRefusedOrIgnored)
{
    ASSERT_EQ(Start(Addresses(), {}), OBDNE_OK);
    // Shorter than its layout: not read past its length, not answered.
    for (std::uint8_t length = 0; length < 8; ++length)
        Dm14(1, 0, 1, 0x80, length);
    OBDNE_Cycle();
    EXPECT_TRUE(port.sent.empty());

    Dm14(1, 0, 1, 0x00);
    OBDNE_Cycle();
    auto acks = Take(ACK);
    ASSERT_EQ(acks.size(), 1u) << "another pointer extension is negative-acknowledged";
    EXPECT_EQ(acks[0].data, (Bytes{1, 0xFF, 0xFF, 0xFF, TOOL, 0x00, 0xD9, 0x00}));

    Dm14(2, 0);
    Dm14(1, 0);
    OBDNE_Cycle();
    ASSERT_EQ(port.sent.size(), 2u);
    EXPECT_EQ(port.sent[0].data, Dm15Of(1, 0, 2, 6)) << "busy while the write waits";
    EXPECT_EQ(port.sent[1].data, Dm15Of(0, 1, 0xFFFFFF, 0xFF));
    port.sent.clear();
    Cycles(25);
    EXPECT_TRUE(port.sent.empty()) << "the data never came: given up";
    Dm14(1, 0);
    OBDNE_Cycle();
    EXPECT_EQ(Take(DM16).size(), 1u) << "served again";
}

}  // namespace
