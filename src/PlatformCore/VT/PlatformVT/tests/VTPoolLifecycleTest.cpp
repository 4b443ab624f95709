#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "CANController/VirtualCanBus.hpp"
#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOName.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanHandlers.hpp"
#include "PlatformVT/VTHistories.hpp"
#include "PlatformVT/VTResponseMaker.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "PlatformVT/VTHold.hpp"
#include "VTServerFixture.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTObjects/VTObjectServices.hpp"

namespace {

using namespace vtserver_test;
namespace pw = vtpoolwriter;

const Bytes kEndOfPool = {0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const Bytes kAccepted = {0x12, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF};

constexpr std::uint16_t kText = 999;

// An implement's pool of a working set, two data masks with a soft key mask
// and its key, and an output string shown in each; extra containers make the
// pool as long as a test needs. A mask holds at most 255 objects: the first
// 200 containers are in the first mask, the others stand alone.
Bytes Pool(int containers = 0, int workingSets = 1)
{
    std::vector<pw::Child> more;
    std::vector<Bytes> records;
    for (int i = 0; i < containers; ++i) {
        const auto id = std::uint16_t(2000 + i);
        if (i < 200)
            more.push_back({id, std::int16_t(i % 100), std::int16_t(i % 50)});
        records.push_back(pw::Container(id).Size(10, 10).Children({{kText, 0, 0}}));
    }
    std::vector<Bytes> pool = pw::ImplementPool(more, workingSets);
    pool.insert(pool.end(), records.begin(), records.end());
    return pw::Join(pool);
}

// An object with a finding of its own for the End of Object Pool checks, in
// place of the output string.
class FindingObject : public VTDisplayable {
public:
    explicit FindingObject(std::uint32_t finding) : m_finding(finding) { SetObjectId(kText); }
    std::uint8_t GetType() const override { return VT_TYPE_OUTPUT_STRING; }
    std::uint32_t CheckReferences() override { return m_finding; }

private:
    std::uint32_t m_finding;
};

bool LittleMemory(std::uint64_t* available)
{
    *available = (8u << 20) - 1;
    return true;
}

class PoolLifecycleTest : public VTServerFixture {
protected:
    // The first stage hears the working set's master message and the
    // maintenance right behind it while the pool is looked up: the pool made
    // for the master is found, and is there for the maintenance, which is
    // not refused.
    void ExpectTheMastersPoolFoundBy(const std::function<bool()>& found)
    {
        ASSERT_FALSE(found());
        ASSERT_EQ(ws->SendWorkingSetMaster(), 0u);
        ASSERT_EQ(ws->SendMaintenance(true), 0u);
        // Looked for at once: waiting for the stacks' passes first would
        // order the lookups after the pool was made.
        ASSERT_TRUE(testsupport::WaitFor(found));
        // Answered on the second stage after the maintenance.
        ASSERT_EQ(ws->Send({0xDF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
        Passes();
        Bytes answer;
        ASSERT_TRUE(ws->WaitForResponse(0xE0, &answer));
        EXPECT_TRUE(ws->Acknowledgements().empty()) << "the maintenance was refused";
    }
};

TEST_F(PoolLifecycleTest, PoolsUploadedOverTpEtpAndChunksAreAcceptedAndShown)
{
    // TP: one transfer of a small pool.
    EXPECT_EQ(ws->SendWorkingSetMaster(), 0u);
    Upload(Pool());
    EXPECT_EQ(Ask(kEndOfPool), kAccepted);
    EXPECT_NE(Locked([&](VT& vt) { return vt.GetObject(handle, 1001); }), nullptr);
    // Accepted, it waits behind the screen until it is brought forward.
    EXPECT_NE(Locked([&](VT& vt) { return vt.GetActivePoolId(); }), handle);
    ChooseWorkingSet(handle);
    EXPECT_EQ(Locked([&](VT& vt) { return vt.GetActivePoolId(); }), handle);

    // ETP: the same working set sends a pool of 3 kB again.
    const Bytes large = Pool(200);
    ASSERT_GT(large.size(), 1785u);
    Upload(large);
    EXPECT_EQ(Ask(kEndOfPool), kAccepted);
    EXPECT_NE(Locked([&](VT& vt) { return vt.GetObject(handle, 2199); }), nullptr);

    // Chunks: the display's own client over the bypass; its pool is not
    // checked and, once chosen, is shown with the working set's as the one
    // before.
    const Bytes pool = Pool(400);
    Bytes transfer = {0x11};
    transfer.insert(transfer.end(), pool.begin(), pool.end());
    ASSERT_GT(transfer.size(), 4096u);
    const auto total = std::uint32_t(transfer.size());
    FromClient({0x5E, 0x00, std::uint8_t(total), std::uint8_t(total >> 8), std::uint8_t(total >> 16),
                std::uint8_t(total >> 24), 0xFF, 0xFF});
    for (std::size_t at = 0; at < transfer.size(); at += 4095) {
        const std::size_t n = std::min<std::size_t>(4095, transfer.size() - at);
        Bytes chunk{0x5F};
        chunk.insert(chunk.end(), transfer.begin() + std::ptrdiff_t(at + (at == 0 ? 1 : 0)),
                     transfer.begin() + std::ptrdiff_t(at + n));
        FromClient(chunk);
    }
    FromClient({0x5E, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    FromClient(kEndOfPool);
    EXPECT_EQ(ClientAnswer(0x12), kAccepted);
    EXPECT_EQ(Locked([&](VT& vt) { return vt.GetActivePoolId(); }), handle);
    ChooseWorkingSet(client);
    EXPECT_EQ(Locked([&](VT& vt) { return vt.GetActivePoolId(); }), client);
    EXPECT_NE(Locked([&](VT& vt) { return vt.GetObject(client, 2399); }), nullptr);

    // Delete Object Pool: answered, the pool gone, the one shown before back.
    EXPECT_EQ(Ask({0xB2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), (Bytes{0xB2, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Locked([&](VT& vt) { return vt.GetObjectPool(handle); }), nullptr);
    FromClient({0xB2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(ClientAnswer(0xB2), (Bytes{0xB2, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Locked([&](VT& vt) { return vt.GetObjectPool(client); }), nullptr);
}

TEST_F(PoolLifecycleTest, ARejectedPoolRaisesTheAlarmAndARepeatedEndAnswersTheSame)
{
    CloseSettingsNotices();
    Upload(Pool(0, 2));
    // More than one working set: error bit 0 (any error) with 0x10, byte 6 0x0F.
    const Bytes rejected = {0x12, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF};
    EXPECT_EQ(Ask(kEndOfPool), rejected);
    EXPECT_TRUE(Locked([](VT& vt) { return vt.GetUserSettings().IsNoticeQueued(1115); }));
    EXPECT_NE(Locked([&](VT& vt) { return vt.GetActivePoolId(); }), handle);
    EXPECT_EQ(Locked([&](VT& vt) { return vt.GetObject(handle, 1000); }), nullptr) << "unloaded";

    CloseSettingsNotices();
    EXPECT_EQ(Ask(kEndOfPool), rejected) << "the stored answer";
    EXPECT_FALSE(Locked([](VT& vt) { return vt.GetUserSettings().IsNoticeQueued(1115); })) << "not checked again";

    // A new upload starts clean: its error list no longer holds the last one's.
    Upload(Pool());
    EXPECT_EQ(Locked([&](VT& vt) { return vt.GetObjectPool(handle)->GetErrorCount(); }), 0u);
    EXPECT_EQ(Ask(kEndOfPool), kAccepted);
}

// A working set that announced itself but sent no pool has nothing to accept:
// its End of Object Pool answers error bit 0 until a pool has come.
TEST_F(PoolLifecycleTest, AnEndWithoutAPoolIsNotAccepted)
{
    ASSERT_EQ(Locked([&](VT& vt) { return vt.OnWorkingSetMaster(handle, 1); }), 0u);
    ASSERT_TRUE(Locked([&](VT& vt) { return vt.GetObjectPool(handle) != nullptr; }));
    const Bytes end = Ask(kEndOfPool);
    ASSERT_EQ(end.size(), 8u);
    EXPECT_EQ(end[1] & 0x01, 0x01) << "an empty pool answered as accepted";

    Upload(Pool());
    EXPECT_EQ(Ask(kEndOfPool), kAccepted);
    EXPECT_EQ(Ask(kEndOfPool), kAccepted) << "the stored answer";
}

TEST_F(PoolLifecycleTest, OnlyATrivialFindingIsAcceptedFromAnImplement)
{
    const struct {
        std::uint32_t finding;
        Bytes answer;
    } cases[] = {
        {VT_RESULT_TRIVIAL, kAccepted},
        // An out-of-range value: kept only in the display maker's own pools.
        {VT_RESULT_INVALID_VALUE, {0x12, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.finding);
        Upload(Pool());
        Locked([&](VT& vt) {
            vt.GetObjectPool(handle)->InsertObject(new FindingObject(c.finding));
            return 0;
        });
        EXPECT_EQ(Ask(kEndOfPool), c.answer);
    }
}

TEST_F(PoolLifecycleTest, ChangeActiveMaskIsAnsweredAndTheStatusFollows)
{
    Upload(Pool());
    EXPECT_EQ(Ask(kEndOfPool), kAccepted);
    ChooseWorkingSet(handle);
    TheVT().SendStatusMessage(false);
    Passes();
    // Mask 1000 with its soft key mask 3000.
    EXPECT_EQ(ws->LastStatus(), (Bytes{0xFE, kWorkingSetAddress, 0xE8, 0x03, 0xB8, 0x0B, 0x00, 0x00}));
    // ISO 11783-6 Change Active Mask: working set 0, mask 1001.
    EXPECT_EQ(Ask({0xAD, 0x00, 0x00, 0xE9, 0x03, 0xFF, 0xFF, 0xFF}),
              (Bytes{0xAD, 0xE9, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Answered at once, carried out by the second stage, which publishes the
    // new mask; the next 100 ms step tells it.
    EXPECT_TRUE(testsupport::WaitFor([&] {
        return Locked([](VT& vt) {
            VTActivePoolInfo info;
            return vt.GetActivePoolInfo(info) != 0 && info.maskId == 1001;
        });
    }));
    TheVT().SendStatusMessage(false);
    Passes();
    EXPECT_EQ(ws->LastStatus(), (Bytes{0xFE, kWorkingSetAddress, 0xE9, 0x03, 0xB8, 0x0B, 0x00, 0x00}));
}

// A client of the display's maker changes its own mask: it is answered and,
// being the maker's, also told the mask now shown (VT Change Active Mask).
TEST_F(PoolLifecycleTest, AMakersClientIsToldItsNewMask)
{
    ISO_NAME name;
    ISOBuildNAME(1, 2, 0, 0, 64, 0, 0, 33, 905, &name);
    const std::uint8_t maker = ISOAddInternalNode(0x32, &name, 1, nullptr, 0);
    ASSERT_LT(maker, ISO_MAX_INTERNAL_NODES);
    Passes();
    clock.Advance(ISO_CLAIM_WAIT_MS + 2);
    Passes();
    ASSERT_EQ(CANBypass_RegisterCallback(&VTBypassInbox::OnMessage, maker, 4096), 0u);
    const std::uint8_t saved = client;
    client = maker;
    Bytes transfer = {0x11};
    const Bytes pool = Pool();
    transfer.insert(transfer.end(), pool.begin(), pool.end());
    FromClient(transfer);
    FromClient(kEndOfPool);
    EXPECT_EQ(ClientAnswer(0x12), kAccepted);
    FromClient({0xAD, 0x00, 0x00, 0xE9, 0x03, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(ClientAnswer(0x06), (Bytes{0x06, 0xE9, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(ClientAnswer(0xAD), (Bytes{0xAD, 0xE9, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
    Locked([&](VT& vt) { return vt.OnDeleteObjectPool(maker, true); });
    CANBypass_Close(maker);
    client = saved;
}

// The steering controllers of the implement family bring their own warning:
// their pools load without the terminal's implement-detected warning, and both
// the pool and the terminal say so. Any other node's pool is not held back.
TEST_F(PoolLifecycleTest, TheImplementFamilysSteeringPoolsHideTheImplementWarning)
{
    constexpr const char* kPoolLine = "[VIVI]VTObjectPool::DoHideImplWarningVIVI()-Implement detected warning hidden.";
    constexpr const char* kVTLine = "[VIVI]VT::AfterObjectPoolLoad()-Implement detected warning hidden.";
    struct Case {
        const char* what;
        std::uint32_t manufacturer;
        std::uint32_t function;
        bool hidden;
    } cases[] = {
        {"family code 2044, steering controller", 2044, 16, true},
        {"family code 2045, steering controller", 2045, 16, true},
        {"family code, another function", 2044, 17, false},
        {"another maker, steering controller", 0x2AB, 16, false},
    };
    const std::uint8_t saved = client;
    std::uint32_t identity = 950;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ISO_NAME name;
        ISOBuildNAME(1, 2, 0, 0, c.function, 0, 0, c.manufacturer, identity++, &name);
        const std::uint8_t node = ISOAddInternalNode(std::uint8_t(0x40 + identity % 16), &name, 1, nullptr, 0);
        ASSERT_LT(node, ISO_MAX_INTERNAL_NODES);
        Passes();
        clock.Advance(ISO_CLAIM_WAIT_MS + 2);
        Passes();
        ASSERT_EQ(CANBypass_RegisterCallback(&VTBypassInbox::OnMessage, node, 4096), 0u);
        client = node;

        testsupport::OutputCapture output;
        VTDebugLog().Clear();
        CloseSettingsNotices();
        Bytes transfer = {0x11};
        const Bytes pool = Pool();
        transfer.insert(transfer.end(), pool.begin(), pool.end());
        FromClient(transfer);
        FromClient(kEndOfPool);
        EXPECT_EQ(ClientAnswer(0x12), kAccepted);

        EXPECT_EQ(output.Count(kPoolLine), c.hidden ? 1u : 0u) << output.Text();
        // The terminal's log, printed after what the pool printed.
        output.Clear();
        VTDebugLog().Print();
        EXPECT_EQ(output.Count(kVTLine), c.hidden ? 1u : 0u) << output.Text();
        if (c.hidden) {
            EXPECT_FALSE(Locked([](VT& vt) { return vt.GetUserSettings().IsNoticeQueued(1449); }));
        }
        Locked([&](VT& vt) { return vt.OnDeleteObjectPool(node, true); });
        CANBypass_Close(node);
    }
    client = saved;
}

TEST_F(PoolLifecycleTest, WithLittleFreeMemoryThePoolIsKeptButNotShown)
{
    VTResponseMakerSetMemoryProc(&LittleMemory);
    Upload(Pool());
    EXPECT_EQ(Ask(kEndOfPool), (Bytes{0x12, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF}));
    EXPECT_NE(Locked([&](VT& vt) { return vt.GetActivePoolId(); }), handle);
    EXPECT_NE(Locked([&](VT& vt) { return vt.GetObject(handle, 1000); }), nullptr);
}

TEST_F(PoolLifecycleTest, AWorkingSetThatStopsItsMaintenanceLosesItsPool)
{
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(handle));  // the first look wipes older entries
    Upload(Pool());
    EXPECT_EQ(Ask(kEndOfPool), kAccepted);
    ASSERT_EQ(ws->SendMaintenance(false), 0u);
    Passes();
    CloseSettingsNotices();

    clock.Advance(2999);
    Locked([](VT& vt) {
        vt.CheckMaintenanceTimeouts();
        return 0;
    });
    EXPECT_NE(Locked([&](VT& vt) { return vt.GetObject(handle, 1000); }), nullptr) << "2999 ms";
    clock.Advance(1);
    Locked([](VT& vt) {
        vt.CheckMaintenanceTimeouts();
        return 0;
    });
    EXPECT_EQ(Locked([&](VT& vt) { return vt.GetObject(handle, 1000); }), nullptr) << "unloaded at 3000 ms";
    EXPECT_TRUE(Locked([](VT& vt) { return vt.GetUserSettings().IsNoticeQueued(1594); }));
    EXPECT_EQ(Locked([](VT& vt) { return vt.GetUserSettings().GetShownText(1668); }),
              Locked([](VT& vt) { return vt.GetUserSettings().GetShownText(1674); }))
        << "connection lost";

    // Its next maintenance is refused (NACK of PGN 0xE700), so it uploads again.
    ASSERT_EQ(ws->SendMaintenance(false), 0u);
    Passes();
    ASSERT_TRUE(testsupport::WaitFor([&] { return !ws->Acknowledgements().empty(); }));
    EXPECT_EQ(ws->Acknowledgements().back(), (Bytes{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xE7, 0x00}));
    Upload(Pool());
    EXPECT_EQ(Ask(kEndOfPool), kAccepted);
    // Accepted again, it waits behind the screen as a new pool does.
    EXPECT_NE(Locked([&](VT& vt) { return vt.GetActivePoolId(); }), handle);
    ChooseWorkingSet(handle);
    EXPECT_EQ(Locked([&](VT& vt) { return vt.GetActivePoolId(); }), handle);
}

// The pump records a maintenance message as it passes; the pool of the
// working set master sent just before it may be made only afterwards. A
// working set silent after that one message still loses its pool, with the
// notice, a pool time-out after the pool was made.
TEST_F(PoolLifecycleTest, AWorkingSetSilentAfterTheMaintenanceBesideItsMasterLosesItsPool)
{
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(handle));  // the first look
    VTResponseMaker::RecordMaintenance(handle);
    EXPECT_EQ(Locked([&](VT& vt) { return vt.OnWorkingSetMaster(handle, 1); }), 0u);
    CloseSettingsNotices();
    const auto lost = [&] {
        return Locked([&](VT& vt) {
            vt.CheckMaintenanceTimeouts();
            const VTObjectPool* pool = vt.GetObjectPool(handle);
            return pool == nullptr || pool->IsTimedOut();
        });
    };

    clock.Advance(2999);
    EXPECT_FALSE(lost()) << "2999 ms";
    EXPECT_FALSE(Locked([](VT& vt) { return vt.GetUserSettings().IsNoticeQueued(1594); }));
    clock.Advance(1);
    EXPECT_TRUE(lost()) << "3000 ms";
    EXPECT_TRUE(Locked([](VT& vt) { return vt.GetUserSettings().IsNoticeQueued(1594); }));
}

// As the render and the second stage look pools up: under the message lock
// alone.
TEST_F(PoolLifecycleTest, AMastersPoolIsFoundUnderTheMessageLockAndServesTheMaintenanceBehindIt)
{
    VT& vt = TheVT();
    ExpectTheMastersPoolFoundBy([&] {
        VTHold messages(vt.MessageLock());
        return vt.GetObjectPool(handle) != nullptr;
    });
}

// As the auxiliary controls' sending task looks pools up: under none of the
// terminal's locks.
TEST_F(PoolLifecycleTest, AMastersPoolIsFoundWithoutTheTerminalsLocksAndServesTheMaintenanceBehindIt)
{
    VT& vt = TheVT();
    ExpectTheMastersPoolFoundBy([&] { return vt.GetObjectPool(handle) != nullptr; });
}

// A working set that asks for its stored versions when there are none gets
// the two bytes of that answer in a whole frame, as ISO 11783-6 sends every
// message shorter than eight bytes.
TEST_F(PoolLifecycleTest, AnAnswerOfTwoBytesReachesTheWorkingSetAsAWholeFrame)
{
    ASSERT_EQ(ws->SendWorkingSetMaster(), 0u);
    Passes();
    ASSERT_TRUE(testsupport::WaitFor([&] { return Locked([&](VT& vt) { return vt.GetObjectPool(handle) != nullptr; }); }));
    ASSERT_EQ(ws->Send({0xDF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    Passes();
    Bytes answer;
    ASSERT_TRUE(ws->WaitForResponse(0xE0, &answer));
    EXPECT_EQ(answer, (Bytes{0xE0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// Another NAME claims the address of a working set that went silent. The
// newcomer is a working set of its own with no pool: nothing it sends reaches
// the pool of the one before, and that pool goes as the pool of any working
// set that stopped its maintenance.
TEST_F(PoolLifecycleTest, ANewNameAtTheAddressIsANewWorkingSetWithoutThePoolBefore)
{
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(handle));  // the first look wipes older entries
    Upload(Pool(1));
    EXPECT_EQ(Ask(kEndOfPool), kAccepted);
    ASSERT_EQ(ws->SendMaintenance(false), 0u);
    Passes();
    const std::uint8_t before = handle;

    // X goes silent; Y claims 0x80.
    ws.reset();
    StartWorkingSet(kWorkingSetAddress, 0x5A5B);
    ws->SetTerminal(kVtAddress);
    const std::uint8_t newcomer = ISOFindNodeByAddress(kWorkingSetAddress, 1, 0);
    ASSERT_NE(newcomer, ISO_NO_NODE);
    EXPECT_NE(newcomer, before);
    EXPECT_EQ(ISOGetNodeAddress(before), ISO_NULL_ADDRESS) << "the silent one keeps no address";

    // Technical data are answered as to any working set.
    const Bytes memory = Ask({0xC0, 0xFF, 0x00, 0x10, 0x00, 0x00, 0xFF, 0xFF});
    ASSERT_EQ(memory.size(), 8u);
    EXPECT_EQ(memory[2], 0x00) << "there is memory for the pool";
    // It has no pool: its End of Object Pool is not the pool before's.
    const Bytes end = Ask(kEndOfPool);
    ASSERT_EQ(end.size(), 8u);
    EXPECT_NE(end, kAccepted);
    EXPECT_NE(end[1], 0x00);
    // Hide Object and Change Active Mask do not touch the pool before.
    const Bytes hide = Ask({0xA0, 0xD0, 0x07, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_EQ(hide.size(), 8u);
    EXPECT_NE(hide[4], 0x00) << "Hide Object answered without an error";
    const Bytes change = Ask({0xAD, 0x00, 0x00, 0xE9, 0x03, 0xFF, 0xFF, 0xFF});
    ASSERT_EQ(change.size(), 8u);
    EXPECT_NE(change[3], 0x00) << "Change Active Mask answered without an error";
    Passes();
    Locked([&](VT& vt) {
        auto* container = dynamic_cast<VTContainer*>(vt.GetObject(before, 2000));
        EXPECT_NE(container, nullptr);
        if (container != nullptr) {
            EXPECT_FALSE(container->IsHidden());
        }
        VTObjectPool* pool = vt.GetObjectPool(before);
        auto* workingSet = pool != nullptr ? dynamic_cast<VTWorkingSet*>(pool->GetWorkingSet()) : nullptr;
        EXPECT_NE(workingSet, nullptr);
        if (workingSet != nullptr) {
            EXPECT_EQ(workingSet->GetActiveMaskId(), 1000);
        }
        EXPECT_EQ(vt.GetObjectPool(newcomer), nullptr) << "the newcomer got a pool";
        return 0;
    });

    // The newcomer's maintenance keeps nobody's pool: the one before goes
    // when its own has stopped for the pool time-out.
    clock.Advance(1500);
    ASSERT_EQ(ws->SendMaintenance(false), 0u);
    Passes();
    clock.Advance(1500);
    Locked([](VT& vt) {
        vt.CheckMaintenanceTimeouts();
        return 0;
    });
    EXPECT_EQ(Locked([&](VT& vt) { return vt.GetObject(before, 1000); }), nullptr) << "unloaded at 3000 ms";
    EXPECT_TRUE(Locked([&](VT& vt) {
        VTObjectPool* pool = vt.GetObjectPool(before);
        return pool != nullptr && pool->IsTimedOut();
    })) << "the pool before is marked lost";
    Locked([&](VT& vt) {
        if (vt.GetObjectPool(newcomer) != nullptr)
            vt.OnDeleteObjectPool(newcomer, true);
        return 0;
    });
}

// With the stack's table full, a newcomer gets the row (the handle) of a node
// that has no address and whose pool the terminal has unloaded. The pool that
// stayed registered under that handle is not the newcomer's: it starts with
// no pool, and its End of Object Pool does not find the one before.
TEST_F(PoolLifecycleTest, ANewcomerInAReusedRowDoesNotInheritThePoolLeftThere)
{
    EXPECT_FALSE(VTResponseMaker::IsMaintenanceExpired(handle));  // the first look wipes older entries
    Upload(Pool());
    EXPECT_EQ(Ask(kEndOfPool), kAccepted);
    ASSERT_EQ(ws->SendMaintenance(false), 0u);
    Passes();
    const std::uint8_t before = handle;
    ISO_NAME name;
    ASSERT_EQ(ISOGetNodeNAME(before, &name), 0u);

    // Strangers fill every row of the table.
    VirtualCanPeer peer(1);
    std::uint32_t identity = 0x7000;
    for (std::uint8_t address = 0; ISOGetNumNodes() < ISO_NODE_TABLE_SIZE && address < ISO_NULL_ADDRESS; ++address) {
        if (address == kVtAddress || address == kClientAddress || address == kWorkingSetAddress ||
            address == kWorkingSetAddress + 1)
            continue;
        ISO_NAME stranger;
        ISOBuildNAME(1, 2, 0, 0, 140, 0, 0, 0x2AB, ++identity, &stranger);
        peer.Send(0x18EEFF00u | address, std::span<const std::uint8_t>(stranger.bytes, 8));
        if (address % 32 == 31)
            Passes();
    }
    Passes();
    ASSERT_EQ(ISOGetNumNodes(), ISO_NODE_TABLE_SIZE);

    // The working set goes silent, its pool is unloaded, and it says it has
    // no address any more.
    ws.reset();
    clock.Advance(3000);
    Locked([](VT& vt) {
        vt.CheckMaintenanceTimeouts();
        return 0;
    });
    ASSERT_EQ(Locked([&](VT& vt) { return vt.GetObject(before, 1000); }), nullptr);
    ASSERT_NE(Locked([&](VT& vt) { return vt.GetObjectPool(before); }), nullptr) << "unloaded, not removed";
    peer.Send(0x18EEFF00u | ISO_NULL_ADDRESS, std::span<const std::uint8_t>(name.bytes, 8));
    Passes();
    ASSERT_EQ(ISOGetNodeAddress(before), ISO_NULL_ADDRESS);

    StartWorkingSet(kWorkingSetAddress + 1, 0x5A5C);
    ws->SetTerminal(kVtAddress);
    ASSERT_EQ(ISOFindNodeByAddress(kWorkingSetAddress + 1, 1, 0), before) << "the newcomer took the free row";
    const Bytes end = Ask(kEndOfPool);
    EXPECT_NE(end, kAccepted);
    EXPECT_EQ(Locked([&](VT& vt) { return vt.GetObjectPool(before); }), nullptr);
}

TEST_F(PoolLifecycleTest, SleepRemovesTheImplementsPoolsAndTellsTheDisplaysClients)
{
    Upload(Pool());
    EXPECT_EQ(Ask(kEndOfPool), kAccepted);
    Bytes transfer = {0x11};
    const Bytes workingSet = pw::WorkingSet(7).ActiveMask(1000);
    transfer.insert(transfer.end(), workingSet.begin(), workingSet.end());
    FromClient(transfer);
    FromClient(kEndOfPool);
    EXPECT_EQ(ClientAnswer(0x12), kAccepted);

    // As the power manager posts it.
    const std::uint8_t power[8] = {0x29, POWER_STATE_SLEEP_IMMINENT, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    TheVT().GetHandConnection().Post(VTMessage::kNoSource, power, sizeof power, VT_MSG_KIND_PROPRIETARY);
    EXPECT_EQ(ClientAnswer(0xAF), (Bytes{0xAF, 0x07, 0x00, 0xCA, 0x02, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Locked([&](VT& vt) { return vt.GetObjectPool(handle); }), nullptr) << "the implement's pool went";
    EXPECT_NE(Locked([&](VT& vt) { return vt.GetObjectPool(client); }), nullptr) << "the client's stayed";
    EXPECT_EQ(Locked([](VT& vt) { return vt.GetPowerState(); }), POWER_STATE_SLEEP_IMMINENT);
}

}  // namespace
