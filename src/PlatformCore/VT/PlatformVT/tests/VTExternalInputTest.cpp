#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "CANController/VirtualCanBus.hpp"
#include "ISO11783/ISOName.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTDebug.hpp"
#include "PlatformVT/VTInputEvents.hpp"
#include "TestSupport/DisplayUnit.hpp"
#include "VTCanFixture.hpp"
#include "VTFirstRender.hpp"
#include "VTPumpTap.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kVtAddress = 38;
constexpr std::uint8_t kModuleA = 0x90;
constexpr std::uint8_t kModuleB = 0x91;
constexpr std::uint8_t kOtherTerminal = 0x27;
constexpr std::uint8_t kImplementBus = 1;

std::uint32_t Broadcast(std::uint8_t from) { return 0x18FFFA00u | from; }
std::uint32_t Directed(std::uint8_t from, std::uint8_t to) { return 0x18EF0000u | std::uint32_t(to) << 8 | from; }

// A keypad's NAME: function 40 (operator controls, as such modules claim),
// told apart by its identity number.
ISO_NAME ModuleName(std::uint8_t address)
{
    ISO_NAME name;
    ISOBuildNAME(1, 2, 0, 0, 40, 0, 0, 0x2AB, address, &name);
    return name;
}

struct KeyEvent {
    std::uint32_t code;
    std::uint8_t parameter;
    std::uint8_t byte6;
    std::uint8_t byte7;
    bool operator==(const KeyEvent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const KeyEvent& e)
{
    return out << "{" << e.code << ", " << int(e.parameter) << ", " << int(e.byte6) << ", " << int(e.byte7) << "}";
}

// The terminal after its first render, its nodes on the virtual buses and
// its first-stage pump tapped; modules are simulated nodes on the implement
// bus that claim an address and send scan codes.
class ExternalInputTest : public VTCanFixture {
protected:
    void SetUp() override
    {
        VTCanFixture::SetUp();
        Settings(kVTCanSettings);
        VT& vt = TheVT();
        vt.Initialize();
        // The module's state lives as long as the program; a test starts it
        // empty, as a start of the program would.
        UIMReset();
        tap = std::make_unique<VTPumpTap>(vt.GetHandConnection());
        Init();
        ASSERT_EQ(VTCanGetAddress(true), kVtAddress);
        RenderFirstPass(clock);
        bus.TakeAll();
    }
    void TearDown() override
    {
        VTSetAutomatedTestMode(false);
        tap.reset();
        VTCanFixture::TearDown();
        VTSetRenderEnabled(false);
        TheVT().Destroy();
    }

    // The module's address claim, so that the stack knows it as a node.
    std::uint8_t Claim(std::uint8_t address)
    {
        const std::uint64_t name = ISONameToU64(ModuleName(address));
        Bytes data(8);
        for (int i = 0; i < 8; ++i)
            data[i] = std::uint8_t(name >> (8 * i));
        bus.Send(0x18EEFF00u | address, std::span<const std::uint8_t>(data));
        StackPasses();
        return ISOFindNodeByAddress(address, kImplementBus, 0);
    }

    void Send(std::uint32_t id, std::initializer_list<std::uint8_t> data)
    {
        bus.Send(id, data);
        StackPasses();
    }

    // Every key event posted since the last call: a marker sent through the
    // pump behind them closes the list.
    std::vector<KeyEvent> Keys()
    {
        std::vector<KeyEvent> keys;
        for (const std::unique_ptr<VTMessage>& m : tap->TakeAll()) {
            if (m == nullptr) {
                ADD_FAILURE() << "the marker never came";
                break;
            }
            EXPECT_EQ(m->GetCommand(), 0x14);
            EXPECT_EQ(m->GetKind(), VT_MSG_KIND_PROPRIETARY);
            EXPECT_EQ(m->GetSource(), TheVT().GetActivePoolId());
            keys.push_back({m->GetULONG(1), m->GetUCHAR(5), m->GetUCHAR(6), m->GetUCHAR(7)});
        }
        return keys;
    }

    // The four seconds of listening after the start, with nothing heard.
    void ListenAtStart()
    {
        UIMTick(0);
        clock.Advance(UIM_LISTEN_MS);
        UIMTick(0);
    }

    // The basic model: its modules' messages are taken by default, as the
    // terminal's settings say when it starts.
    testsupport::DisplayUnit unit{false};
    std::unique_ptr<VTPumpTap> tap;
    VirtualCanPeer bus{kImplementBus};
};

KeyEvent Key(std::uint32_t code, std::uint8_t parameter = 0) { return {code, parameter, 0xFF, 0xFF}; }

TEST_F(ExternalInputTest, SetTwoScanCodesOfTheOnlyModuleBecomeTerminalKeys)
{
    Claim(kModuleA);
    // Make codes of keyboard scan-code set 2 as published for PC/AT
    // keyboards, with the terminal key each should give.
    struct Case {
        const char* key;
        std::uint8_t scanCode;
        std::uint32_t terminalKey;
    };
    const Case cases[] = {
        {"F1", 0x05, 7},   {"F2", 0x06, 8},   {"F3", 0x04, 9},   {"F4", 0x0C, 10},     {"F5", 0x03, 11},
        {"F6", 0x0B, 12},  {"F7", 0x83, 13},  {"F8", 0x0A, 14},  {"F9", 0x01, 15},     {"F10", 0x09, 16},
        {"F11", 0x78, 17}, {"F12", 0x07, 18}, {"Enter", 0x5A, 4}, {"Escape", 0x76, 3},
    };
    std::uint8_t sequence = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        sequence = (sequence + 1) & 7;
        Send(Broadcast(kModuleA), {0x02, 0x21, std::uint8_t(sequence << 5 | 1), c.scanCode});
        EXPECT_EQ(Keys(), std::vector<KeyEvent>{Key(c.terminalKey)});
    }

    // Repeat count 3 with sequence number 1; the same message again is the
    // same key data sent twice and gives nothing.
    Send(Broadcast(kModuleA), {0x02, 0x21, 0x23, 0x05});
    EXPECT_EQ(Keys(), (std::vector<KeyEvent>{Key(7), Key(7), Key(7)}));
    Send(Broadcast(kModuleA), {0x02, 0x21, 0x23, 0x05});
    EXPECT_TRUE(Keys().empty());
    EXPECT_EQ(UIMGetListedModuleCount(), 1u);
    EXPECT_EQ(UIMGetLastKeySource(), ISOFindNodeByAddress(kModuleA, kImplementBus, 0));
}

TEST_F(ExternalInputTest, PrefixesApplyToTheNextCodeOnly)
{
    Claim(kModuleA);
    struct Case {
        const char* what;
        std::initializer_list<std::uint8_t> codes;
        std::vector<KeyEvent> expected;
    };
    const Case cases[] = {
        {"enter released", {0x5A, 0xF0, 0x5A}, {Key(4), Key(6)}},
        {"a character released", {0x1C, 0xF0, 0x1C}, {}},
        {"shifted character", {0x12, 0x1C}, {}},
        {"Alt for one code", {0x11, 0x05, 0x05}, {Key(19), Key(7)}},
        {"Alt+F1 released", {0x11, 0xF0, 0x05}, {Key(6)}},
        {"extended arrows and home", {0xE0, 0x74, 0xE0, 0x6B, 0xE0}, {Key(1), Key(2)}},
        {"extended system key, enter and home", {0xE0, 0x1F, 0xE0, 0x5A, 0xE0}, {Key(45), Key(4, 13)}},
        {"extended home", {0xE0, 0x6C}, {Key(5)}},
        {"an arrow's release is not reported", {0xE0, 0xF0, 0x74}, {}},
        {"unknown codes", {0x00, 0x5F, 0xE0, 0x05}, {}},
    };
    std::uint8_t sequence = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sequence = (sequence + 1) & 7;
        Bytes data = {0x02, 0x21, std::uint8_t(sequence << 5 | 1)};
        data.insert(data.end(), c.codes.begin(), c.codes.end());
        bus.Send(Broadcast(kModuleA), std::span<const std::uint8_t>(data));
        StackPasses();
        EXPECT_EQ(Keys(), c.expected);
    }
    // A repeat count of 0 asks for nothing.
    Send(Broadcast(kModuleA), {0x02, 0x21, 0x40, 0x05});
    EXPECT_TRUE(Keys().empty());
}

TEST_F(ExternalInputTest, OfTwoUnchosenModulesOnlyPrintScreenIsTaken)
{
    Claim(kModuleA);
    Claim(kModuleB);
    Send(Broadcast(kModuleA), {0x02, 0x21, 0x21, 0x05});
    EXPECT_EQ(Keys(), std::vector<KeyEvent>{Key(7)}) << "one module heard so far";
    Send(Broadcast(kModuleB), {0x02, 0x21, 0x21, 0x05});
    Send(Broadcast(kModuleA), {0x02, 0x21, 0x41, 0x05});
    EXPECT_TRUE(Keys().empty());
    EXPECT_EQ(UIMGetListedModuleCount(), 2u);

    // Print screen from either, with the bus and the requester's address.
    Send(Broadcast(kModuleA), {0x02, 0x21, 0x61, 0xE0, 0x7C});
    Send(Broadcast(kModuleB), {0x02, 0x21, 0x61, 0xE0, 0x7C});
    EXPECT_EQ(Keys(), (std::vector<KeyEvent>{{46, 0, kImplementBus, kModuleA}, {46, 0, kImplementBus, kModuleB}}));
}

TEST_F(ExternalInputTest, WithTheModuleOffOnlyDirectedKeysAreTaken)
{
    Claim(kModuleA);
    UIMSetMode(UIM_MODE_OFF, 0);
    EXPECT_EQ(VTMetricsGetUIMBus(), 255);
    Send(Broadcast(kModuleA), {0x02, 0x21, 0x21, 0x05});
    EXPECT_TRUE(Keys().empty());
    Send(Directed(kModuleA, kVtAddress), {0xF2, 0x27, 0x21, 0x06});
    Send(Directed(kModuleA, kVtAddress), {0xF2, 0x27, 0x21, 0x06});  // the same key data again
    Send(Directed(kModuleA, kVtAddress), {0xF2, 0x27, 0x41, 0x76});
    EXPECT_EQ(Keys(), (std::vector<KeyEvent>{Key(8), Key(3)}));
    // Directed key data neither lists the sender nor sets it alive.
    UIMReset();
    Send(Directed(kModuleA, kVtAddress), {0xF2, 0x27, 0x61, 0x06});
    EXPECT_EQ(Keys(), std::vector<KeyEvent>{Key(8)});
    EXPECT_EQ(UIMGetListedModuleCount(), 0u);
}

TEST_F(ExternalInputTest, ASelectedModuleSilentForSixSecondsIsLostOnce)
{
    ListenAtStart();
    const std::uint8_t a = Claim(kModuleA);
    ASSERT_NE(a, ISO_NO_NODE);
    Send(Broadcast(kModuleA), {0x02, 0x21, 0x21, 0x05});
    ASSERT_EQ(UIMGetListedModule(0), a);
    bus.TakeAll();
    UIMSelectModule(0);
    StackPasses();
    EXPECT_EQ(UIMGetSelectedModule(), a);
    // Kept for the next start: its bus and every NAME field.
    EXPECT_EQ(VTMetricsGetUIMBus(), kImplementBus);
    EXPECT_EQ(VTMetricsGetUIMFunction(), 40);
    EXPECT_EQ(VTMetricsGetUIMManufacturerCode(), 0x2AB);
    EXPECT_EQ(VTMetricsGetUIMIdentityNumber(), kModuleA);
    // Other terminals are told, from this terminal's node on the module's bus.
    CanWireFrame notice;
    ASSERT_TRUE(bus.WaitFor([](const CanWireFrame& f) { return f.id == 0x18FFFA00u + kVtAddress; }, &notice));
    EXPECT_EQ(Bytes(notice.data.begin(), notice.data.end()), (Bytes{0x02, 0x22, 0xFF, kModuleA, 0xFF, 0xFF, 0xFF, 0xFF}));

    // The time base counts in 2 ms steps: 6002 ms is the first moment past
    // the six seconds.
    UIMTick(0);  // the new choice looked at: heard just now
    clock.Advance(6000);
    UIMTick(0);
    EXPECT_FALSE(UIMTakeLostNotice());
    clock.Advance(2);
    UIMTick(0);
    EXPECT_TRUE(UIMTakeLostNotice());
    EXPECT_EQ(UIMGetListedModuleCount(), 0u);
    clock.Advance(7000);
    UIMTick(0);
    EXPECT_FALSE(UIMTakeLostNotice()) << "raised once";
}

TEST_F(ExternalInputTest, TimeAsleepIsNotSilence)
{
    ListenAtStart();
    Claim(kModuleA);
    Send(Broadcast(kModuleA), {0x02, 0x21, 0x21, 0x05});
    UIMSelectModule(0);
    UIMTick(0);
    UIMTick(3);  // asleep
    clock.Advance(10000);
    UIMTick(0);  // awake again: the time starts anew
    EXPECT_FALSE(UIMTakeLostNotice());
    clock.Advance(6002);
    UIMTick(0);
    EXPECT_TRUE(UIMTakeLostNotice());
}

TEST_F(ExternalInputTest, AnotherTerminalTakingTheModuleReturnsToAutomatic)
{
    const std::uint8_t a = Claim(kModuleA);
    Send(Broadcast(kModuleA), {0x02, 0x21, 0x21, 0x05});
    UIMSelectModule(0);
    ASSERT_EQ(UIMGetSelectedModule(), a);
    // A notice naming some other module changes nothing.
    Send(Broadcast(kOtherTerminal), {0x02, 0x22, 0xFF, kModuleB, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(UIMGetSelectedModule(), a);
    Send(Broadcast(kOtherTerminal), {0x02, 0x22, 0xFF, kModuleA, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(UIMGetSelectedModule(), UIM_NO_MODULE);
    EXPECT_EQ(UIMGetLastKeySource(), UIM_NO_MODULE);
    EXPECT_EQ(VTMetricsGetUIMBus(), 2);
}

TEST_F(ExternalInputTest, TheStoredModuleIsFoundAgainAfterListening)
{
    const std::uint8_t a = Claim(kModuleA);
    const ISONameFields f = ISODecodeNAME(ModuleName(kModuleA));
    VTMetricsSetUIMBus(kImplementBus, false);
    VTMetricsSetUIMFunction(std::int32_t(f.function), false);
    VTMetricsSetUIMIndustryGroup(std::int32_t(f.industryGroup), false);
    VTMetricsSetUIMSelfConfigurable(std::int32_t(f.selfConfigurable), false);
    VTMetricsSetUIMManufacturerCode(std::int32_t(f.manufacturerCode), false);
    VTMetricsSetUIMIdentityNumber(std::int32_t(f.identityNumber), false);
    UIMReset();
    UIMTick(0);
    clock.Advance(3998);
    UIMTick(0);
    EXPECT_EQ(UIMGetSelectedModule(), UIM_NO_MODULE) << "still listening";
    clock.Advance(2);
    UIMTick(0);
    EXPECT_EQ(UIMGetSelectedModule(), a);
}

TEST_F(ExternalInputTest, SeveralModulesWithoutAChoiceAskTheOperatorAfterListeningTwice)
{
    Claim(kModuleA);
    Claim(kModuleB);
    Send(Broadcast(kModuleA), {0x02, 0x21, 0x21, 0x05});
    Send(Broadcast(kModuleB), {0x02, 0x21, 0x21, 0x05});
    EXPECT_EQ(Keys(), std::vector<KeyEvent>{Key(7)}) << "from the first while it was alone";
    UIMTick(0);
    clock.Advance(4000);
    UIMTick(0);
    EXPECT_FALSE(UIMTakeChooseRequest()) << "another round of listening first";
    clock.Advance(4000);
    UIMTick(0);
    EXPECT_TRUE(UIMTakeChooseRequest());
    EXPECT_FALSE(UIMTakeChooseRequest());
    UIMSetMode(UIM_MODE_LISTED, 1);
    EXPECT_EQ(UIMGetSelectedModule(), ISOFindNodeByAddress(kModuleB, kImplementBus, 0));
    EXPECT_EQ(UIMGetListedModuleCount(), 2u);
    Send(Broadcast(kModuleA), {0x02, 0x21, 0x41, 0x05});
    Send(Broadcast(kModuleB), {0x02, 0x21, 0x41, 0x06});
    EXPECT_EQ(Keys(), std::vector<KeyEvent>{Key(8)}) << "only the chosen module";
}

TEST_F(ExternalInputTest, AResetForgetsWhatWasHeardBefore)
{
    ListenAtStart();
    Claim(kModuleA);
    Claim(kModuleB);
    Send(Broadcast(kModuleB), {0x02, 0x21, 0x21, 0x05});
    Send(Broadcast(kModuleA), {0x02, 0x21, 0x21, 0x05});
    EXPECT_EQ(Keys(), std::vector<KeyEvent>{Key(7)}) << "from the second while it was alone";
    // Two rounds of listening leave a choose request pending.
    UIMTick(0);
    clock.Advance(UIM_LISTEN_MS);
    UIMTick(0);

    UIMReset();
    EXPECT_FALSE(UIMTakeChooseRequest()) << "the list it asked about is gone";
    UIMTick(0);
    clock.Advance(UIM_ALIVE_TIMEOUT_MS + 2);
    UIMTick(0);
    EXPECT_FALSE(UIMTakeLostNotice()) << "nothing was selected or heard since";
    // The same sequence number as the last key data before the reset.
    Send(Broadcast(kModuleA), {0x02, 0x21, 0x21, 0x05});
    EXPECT_EQ(Keys(), std::vector<KeyEvent>{Key(7)});
    EXPECT_EQ(UIMGetListedModuleCount(), 1u);
}

TEST_F(ExternalInputTest, PointerDataOnlyInAutomatedTestMode)
{
    Claim(kModuleA);
    Send(Broadcast(kModuleA), {0x02, 0x2C, 0xFF, 0x02, 0x20, 0x01, 0x40, 0x00});
    EXPECT_TRUE(tap->NothingBefore());
    VTSetAutomatedTestMode(true);
    Send(Broadcast(kModuleA), {0x02, 0x2C, 0xFF, 0x02, 0x20, 0x01, 0x40, 0x00});
    Send(Broadcast(kModuleA), {0x02, 0x2C, 0xFF, 0x00, 0x20, 0x01, 0x40, 0x00});
    Send(Broadcast(kModuleA), {0x02, 0x2C, 0xFF, 0x01, 0x20, 0x01, 0x40, 0x00});  // neither: ignored
    for (std::uint8_t state : {0x01, 0xFF}) {
        std::unique_ptr<VTMessage> m = tap->Next();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Bytes(m->GetBuffer(), m->GetBuffer() + m->GetMessageLength()),
                  (Bytes{0x13, 0x20, 0x01, 0x40, 0x00, state, 0xFF, 0xFF}));
    }
    EXPECT_TRUE(tap->NothingBefore());
}

}  // namespace
