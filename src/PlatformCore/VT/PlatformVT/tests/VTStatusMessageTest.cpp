#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "CANController/VirtualCanBus.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOName.hpp"
#include "PlatformVT/VT.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTCanFixture.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTWorkingSet.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;
namespace pw = vtpoolwriter;

constexpr std::uint8_t kVtAddress = 38;
constexpr std::uint8_t kImplementAddress = 0x80;
constexpr std::uint32_t kStatusFromVt = 0x1CE6FF26;  // VT-to-ECU, priority 7, global, from 38
constexpr std::uint32_t kToImplement = 0x1CE68026;  // VT-to-ECU, to 0x80, from 38
constexpr std::uint16_t kList = 500;
constexpr std::uint16_t kNumber = 501;

// The terminal's nodes with a listener on each bus, an implement at 0x80 on
// the implement bus that has claimed its address, and one of the display's
// own clients attached to the bypass.
class StatusMessageTest : public VTCanFixture {
protected:
    void SetUp() override
    {
        VTCanFixture::SetUp();
        Settings(kVTCanSettings);
        // Started as the program starts it: nothing an earlier test of this
        // program left (a status stopped by a sleep) carries over.
        TheVT().Initialize();
        Init();
        // The implement's address claim (ISO 11783-5), so that the terminal
        // knows the node.
        peers[1]->Send(0x18EEFF00u | kImplementAddress, {0x01, 0x00, 0x60, 0x55, 0x00, 0x82, 0x00, 0xA0});
        StackPasses();
        implement = ISOFindNodeByAddress(kImplementAddress, 1, 0);
        ASSERT_NE(implement, ISO_NO_NODE);
        ISO_NAME name;
        ISOBuildNAME(1, 2, 0, 0, 63, 0, 0, 0x2AB, 904, &name);
        client = ISOAddInternalNode(0x31, &name, 1, nullptr, 0);
        StackPasses();
        clock.Advance(ISO_CLAIM_WAIT_MS + 2);
        StackPasses();
        ASSERT_EQ(CANBypass_RegisterCallback(&VTBypassInbox::OnMessage, client, 4096), 0u);
        VTBypassInbox::Instance().Clear();
        for (auto& peer : peers)
            peer->TakeAll();
    }
    void TearDown() override
    {
        CANBypass_Close(client);
        VT& vt = TheVT();
        for (const auto& region : vt.GetRegions())
            region->SetClientObject(VTPoolObjRef());
        vt.ResourceLock().Take();
        if (vt.GetObjectPool(implement) != nullptr) {
            // No pool of this test stays in front, so that the next test's
            // pool shown is a change.
            vt.AddPool(new VTObjectPool(client));
            vt.ChangeActivePool(15, client, 0xFFFF);
            vt.OnDeleteObjectPool(implement, true);
            vt.OnDeleteObjectPool(client, true);
        }
        vt.ResourceLock().Give();
        vt.SetAlarmSuppression(-1);
        vt.ResumeStatusMessage();
        peers[0].reset();
        peers[1].reset();
        VTCanFixture::TearDown();
        vt.Destroy();
    }

    // What each bus heard from the terminal with that identifier.
    std::vector<Bytes> Heard(int bus, std::uint32_t id)
    {
        StackPasses();
        std::vector<Bytes> found;
        for (const CanWireFrame& f : peers[bus]->TakeAll())
            if (f.id == id)
                found.emplace_back(f.data.begin(), f.data.begin() + f.length);
        return found;
    }

    // The implement's pool: a working set showing data mask 1000, which
    // holds input list 500 (two output strings to choose from) and input
    // number 501 (0 to 100, edited in place), with 1001 beside it.
    void ShowImplementPool()
    {
        auto* pool = new VTObjectPool(implement);
        const Bytes records = pw::Join(
            {pw::WorkingSet(0).ActiveMask(1000),
             pw::DataMask(1000).SoftKeyMask(0xFFFF).Children({{kList, 10, 10}, {kNumber, 10, 60}}), pw::DataMask(1001),
             pw::InputList(kList).Size(100, 40).Items({510, 511}),
             pw::InputNumber(kNumber).Size(60, 20).Font(520).Value(5).Limits(0, 100).Options2(1),
             pw::OutputString(510).Size(100, 40).Font(520).Text("one"),
             pw::OutputString(511).Size(100, 40).Font(520).Text("two"), pw::FontAttributes(520)});
        ASSERT_EQ(pool->ParseObjects(records.data(), std::uint32_t(records.size())), 0u);
        VT& vt = TheVT();
        vt.ResourceLock().Take();
        vt.AddPool(pool);
        vt.ChangeActivePool(4, implement, 0xFFFF);
        vt.ResourceLock().Give();
    }

    std::unique_ptr<VirtualCanPeer> peers[2] = {std::make_unique<VirtualCanPeer>(0),
                                                std::make_unique<VirtualCanPeer>(1)};
    std::uint8_t implement = ISO_NO_NODE;
    std::uint8_t client = ISO_NO_NODE;
};

TEST_F(StatusMessageTest, TheStatusGoesOutOnceASecondAndAtOnceOnAChange)
{
    VT& vt = TheVT();
    // What is shown now, told as if for the first time (an earlier test in
    // this program may have told it already).
    vt.MarkProprietaryStatusChanged();
    vt.SendStatusMessage(true);
    Heard(0, kStatusFromVt);
    Heard(1, kStatusFromVt);
    EXPECT_EQ(VTBypassInbox::Instance().Take(0x68), (Bytes{0x68, kVtAddress, 0xFF, 0xFF, 0xFF, 0xFF, 0x30, 0x00}));
    for (int call = 0; call < 9; ++call)
        vt.SendStatusMessage(false);
    EXPECT_TRUE(Heard(1, kStatusFromVt).empty()) << "nothing changed";
    vt.SendStatusMessage(true);
    // While one of the terminal's own pools is shown, each node names itself
    // as the active working set master.
    const Bytes own = {0xFE, kVtAddress, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
    EXPECT_EQ(Heard(0, kStatusFromVt), std::vector<Bytes>{own});
    EXPECT_EQ(Heard(1, kStatusFromVt), std::vector<Bytes>{own});

    // The implement's pool is shown: the next 100 ms step tells it, on its
    // bus with its address and mask, on the other bus with the null address.
    ShowImplementPool();
    vt.SendStatusMessage(false);
    EXPECT_EQ(Heard(1, kStatusFromVt),
              std::vector<Bytes>{Bytes({0xFE, kImplementAddress, 0xE8, 0x03, 0xFF, 0xFF, 0x00, 0x00})});
    // The vehicle bus hears the extended status too (its node sends every
    // status), then the status with the null address.
    EXPECT_EQ(Heard(0, kStatusFromVt), (std::vector<Bytes>{Bytes{0x68, 0xFE, 0xE8, 0x03, 0xFF, 0xFF, 0x30, 0x00},
                                                            Bytes{0xFE, 0xFE, 0xE8, 0x03, 0xFF, 0xFF, 0x00, 0x00}}));
    // The display's own clients get the extended status: change kind 0 and
    // priority 3 in byte 6.
    // The bypass delivers on the client's own pump thread.
    EXPECT_EQ(VTBypassInbox::Instance().Take(0x68), (Bytes{0x68, kImplementAddress, 0xE8, 0x03, 0xFF, 0xFF, 0x30, 0x00}));
}

// Set up again after it was taken down, the terminal shows none of the
// working sets of its earlier life: each node names itself again.
TEST_F(StatusMessageTest, ATerminalSetUpAgainReportsNoWorkingSetOfItsEarlierLife)
{
    ShowImplementPool();
    VT& vt = TheVT();
    vt.SendStatusMessage(false);
    EXPECT_EQ(Heard(1, kStatusFromVt),
              std::vector<Bytes>{Bytes({0xFE, kImplementAddress, 0xE8, 0x03, 0xFF, 0xFF, 0x00, 0x00})});
    vt.Destroy();
    vt.Initialize();
    Heard(0, kStatusFromVt);
    VTBypassInbox::Instance().Clear();
    vt.MarkProprietaryStatusChanged();
    vt.SendStatusMessage(true);
    const Bytes own = {0xFE, kVtAddress, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};
    const Bytes extended = {0x68, kVtAddress, 0xFF, 0xFF, 0xFF, 0xFF, 0x30, 0x00};
    EXPECT_EQ(Heard(0, kStatusFromVt), (std::vector<Bytes>{extended, own}));
    EXPECT_EQ(Heard(1, kStatusFromVt), std::vector<Bytes>{own});
    EXPECT_EQ(VTBypassInbox::Instance().Take(0x68), extended);
}

TEST_F(StatusMessageTest, AWorkingSetShownInTwoRegionsGetsAStatusForEach)
{
    ShowImplementPool();
    VT& vt = TheVT();
    // The left column and the box under the soft keys; the terminal's own
    // panels in the other regions are never reported.
    vt.MessageLock().Take();
    vt.ResourceLock().Take();
    VTObjectPool* pool = vt.GetObjectPool(implement);
    ASSERT_NE(pool, nullptr);
    dynamic_cast<VTDisplayable*>(pool->GetMaskObject(1000))->SetRenderSize(160, 480);
    dynamic_cast<VTDisplayable*>(pool->GetMaskObject(1001))->SetRenderSize(160, 80);
    bool placed = false;
    for (const auto& region : vt.GetRegions())
        if (region->GetId() == 129)
            placed = region->SetClientObject(VTPoolObjRef(implement, 1000));
    for (const auto& region : vt.GetRegions())
        if (region->GetId() == 132)
            placed = placed && region->SetClientObject(VTPoolObjRef(implement, 1001));
    vt.ResourceLock().Give();
    vt.MessageLock().Give();
    ASSERT_TRUE(placed);
    vt.SendStatusMessage(true);
    EXPECT_EQ(Heard(1, kToImplement), (std::vector<Bytes>{Bytes{0xFE, 0xFF, 0xE8, 0x03, 0xFF, 0xFF, 0x00, 0x12},
                                                         Bytes{0xFE, 0xFF, 0xE9, 0x03, 0xFF, 0xFF, 0x00, 0x22}}));
}

// The message handler places and clears a working set's mask in a region
// while the status task reports the regions: each report names the mask
// whole, in the one region it can be in.
TEST_F(StatusMessageTest, ARegionPlacedAndClearedWhileTheStatusRunsIsReportedWhole)
{
    ShowImplementPool();
    VT& vt = TheVT();
    VTRegion* left = nullptr;
    vt.MessageLock().Take();
    vt.ResourceLock().Take();
    VTObjectPool* pool = vt.GetObjectPool(implement);
    ASSERT_NE(pool, nullptr);
    dynamic_cast<VTDisplayable*>(pool->GetMaskObject(1000))->SetRenderSize(160, 480);
    for (const auto& region : vt.GetRegions())
        if (region->GetId() == 129)
            left = region.get();
    vt.ResourceLock().Give();
    vt.MessageLock().Give();
    ASSERT_NE(left, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> placements{0};
    std::thread handler([&] {
        while (!stop.load()) {
            vt.MessageLock().Take();
            left->SetClientObject(placements.load() % 2 == 0 ? VTPoolObjRef(implement, 1000) : VTPoolObjRef());
            vt.MessageLock().Give();
            ++placements;
        }
    });
    std::vector<Bytes> heard;
    for (int step = 0; step < 40 || placements.load() < 2 || heard.empty(); ++step) {
        vt.SendStatusMessage(true);
        for (Bytes& b : Heard(1, kToImplement))
            heard.push_back(std::move(b));
    }
    stop = true;
    handler.join();
    const Bytes whole = {0xFE, 0xFF, 0xE8, 0x03, 0xFF, 0xFF, 0x00, 0x11};
    for (const Bytes& b : heard)
        EXPECT_EQ(b, whole);
    vt.MessageLock().Take();
    left->SetClientObject(VTPoolObjRef());
    vt.MessageLock().Give();
}

TEST_F(StatusMessageTest, AlarmSuppressionIsBroadcastWhileItRuns)
{
    VT& vt = TheVT();
    const std::uint32_t suppress = 0x1CE6FF26;
    auto broadcast = [&](std::int16_t seconds) {
        vt.SetAlarmSuppression(-1);
        vt.SetAlarmSuppression(seconds);
        vt.SendSuppressAlarms();
        std::vector<Bytes> heard;
        for (const Bytes& b : Heard(1, suppress))
            if (b[0] == 0x67)
                heard.push_back(b);
        return heard;
    };
    EXPECT_EQ(broadcast(3), std::vector<Bytes>{Bytes({0x67, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})});
    EXPECT_EQ(broadcast(0), std::vector<Bytes>{Bytes({0x67, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})}) << "the last";
    EXPECT_TRUE(broadcast(-1).empty());
}

TEST_F(StatusMessageTest, AStoppedStatusSendsNothingUntilResumed)
{
    VT& vt = TheVT();
    vt.StopStatusMessage();
    vt.SendStatusMessage(true);
    EXPECT_TRUE(Heard(1, kStatusFromVt).empty());
    vt.ResumeStatusMessage();
    vt.SendStatusMessage(true);
    EXPECT_EQ(Heard(1, kStatusFromVt).size(), 1u);
}

TEST_F(StatusMessageTest, SleepStopsTheStatusAndWakeUpResumesIt)
{
    VT& vt = TheVT();
    auto power = [&](std::uint8_t state) {
        // As the second stage runs it, under the resource lock. The wake-up
        // claims the terminal's addresses again and waits on the time base
        // while it does: time moves on beside it.
        std::atomic<bool> done{false};
        std::thread change([&] {
            vt.ResourceLock().Take();
            vt.OnPowerStateChanged(state, false);
            vt.ResourceLock().Give();
            done = true;
        });
        const bool finished = testsupport::WaitFor([&] {
            clock.Advance(10);
            StackPasses();
            return done.load();
        }, 60s);
        change.join();
        return finished;
    };
    ASSERT_TRUE(power(POWER_STATE_SLEEP_IMMINENT));
    EXPECT_FALSE(vt.IsStatusMessageActive());
    vt.SendStatusMessage(true);
    EXPECT_TRUE(Heard(1, kStatusFromVt).empty());
    ASSERT_TRUE(power(POWER_STATE_WAKEUP));
    EXPECT_TRUE(vt.IsStatusMessageActive());
    EXPECT_EQ(VTCanGetClaimState(true), VT_CAN_CLAIMED);
    EXPECT_EQ(VTCanGetClaimState(false), VT_CAN_CLAIMED);
    vt.SendStatusMessage(true);
    std::vector<Bytes> statuses;
    for (const Bytes& b : Heard(1, kStatusFromVt))
        if (b[0] == 0xFE)
            statuses.push_back(b);
    EXPECT_EQ(statuses.size(), 1u);
}

// Bringing another pool to the front ends the operator input that was open
// in the one shown, an open drop-down list or a number edited in place: its
// working set hears VT ESC for the field, then the field closing.
TEST_F(StatusMessageTest, AnotherPoolInFrontEscapesTheOpenInput)
{
    VT& vt = TheVT();
    VTSetObjectServices(&vt);
    for (const std::uint16_t field : {kList, kNumber}) {
        SCOPED_TRACE(field);
        VTInputList::ResetDropDownForTest();
        ShowImplementPool();
        Heard(1, kToImplement);
        const std::uint8_t id[2] = {std::uint8_t(field), std::uint8_t(field >> 8)};
        vt.ResourceLock().Take();
        auto* input = dynamic_cast<VTInputOutputField*>(vt.GetObject(implement, field));
        ASSERT_NE(input, nullptr);
        // Opened from a key: a touch would take the number to the number pad.
        vt.GetScreenManager().FocusNext();
        input->OnEnterRelease();
        const bool opened = input->IsEditing() && VTIsOperatorInputActive();
        vt.ResourceLock().Give();
        ASSERT_TRUE(opened);
        EXPECT_EQ(Heard(1, kToImplement), std::vector<Bytes>{Bytes({0x03, id[0], id[1], 0x01, 0xFF, 0xFF, 0xFF, 0xFF})})
            << "VT Select Input Object: open";

        // The client's pool comes to the front.
        vt.ResourceLock().Take();
        vt.AddPool(new VTObjectPool(client));
        vt.ChangeActivePool(15, client, 0xFFFF);
        const bool closed = !input->IsEditing() && !VTIsOperatorInputActive();
        vt.ResourceLock().Give();
        EXPECT_TRUE(closed);
        EXPECT_EQ(Heard(1, kToImplement), (std::vector<Bytes>{Bytes{0x04, id[0], id[1], 0x00, 0xFF, 0xFF, 0xFF, 0xFF},
                                                              Bytes{0x03, id[0], id[1], 0x00, 0xFF, 0xFF, 0xFF, 0xFF}}));

        // Nothing open: changing the pool again sends nothing to the working
        // set.
        vt.ResourceLock().Take();
        vt.ChangeActivePool(4, implement, 0xFFFF);
        vt.ChangeActivePool(15, client, 0xFFFF);
        // Neither pool stays in front: the next field's pool shown is a
        // change.
        vt.OnDeleteObjectPool(implement, true);
        vt.OnDeleteObjectPool(client, true);
        vt.ResourceLock().Give();
        EXPECT_TRUE(Heard(1, kToImplement).empty());
    }
    VTSetObjectServices(nullptr);
}

// The terminal may bring a pool to the front with a mask of its choosing:
// that mask is the one the working set shows and the status tells.
TEST_F(StatusMessageTest, AGivenMaskBecomesTheShownPoolsMask)
{
    VT& vt = TheVT();
    ShowImplementPool();
    vt.ResourceLock().Take();
    vt.ChangeActivePool(4, implement, 1001);
    auto* workingSet = dynamic_cast<VTWorkingSet*>(vt.GetActivePool()->GetWorkingSet());
    ASSERT_NE(workingSet, nullptr);
    const std::uint16_t shown = workingSet->GetActiveMaskId();
    vt.ResourceLock().Give();
    EXPECT_EQ(shown, 1001);
    vt.SendStatusMessage(false);
    EXPECT_EQ(Heard(1, kStatusFromVt),
              std::vector<Bytes>{Bytes({0xFE, kImplementAddress, 0xE9, 0x03, 0xFF, 0xFF, 0x00, 0x00})});

    // Already in front: another mask is still a change.
    vt.ResourceLock().Take();
    vt.ChangeActivePool(4, implement, 1000);
    const std::uint16_t changed = workingSet->GetActiveMaskId();
    vt.ResourceLock().Give();
    EXPECT_EQ(changed, 1000);
}

// The objects' services as the terminal gives them, except that the
// working set's record, once parsed, hands control to the test before the
// parse goes on: the terminal is then in the middle of a pool transfer.
class ParseHook final : public VTObjectServices {
public:
    ParseHook(VT& vt, std::function<void()> midParse) : m_vt(vt), m_midParse(std::move(midParse)) {}
    void SetWorkingSetLanguages(const VTObjectPool& pool, const std::uint8_t* codes, std::uint32_t count,
                                bool busPool) override
    {
        m_midParse();
        m_vt.SetWorkingSetLanguages(pool, codes, count, busPool);
    }
    void Invalidate(std::uint32_t flags) override { m_vt.Invalidate(flags); }
    VTObjectPool* GetObjectPool(std::uint16_t poolId) override { return m_vt.GetObjectPool(poolId); }
    void SendMessage(VTMessage& message) override { m_vt.SendMessage(message); }
    std::uint32_t SendNack(std::uint32_t pgn, std::uint32_t node) override { return m_vt.SendNack(pgn, node); }
    void ChangeActivePool(std::uint32_t reason, std::uint16_t poolId, std::uint16_t maskId) override
    {
        m_vt.ChangeActivePool(reason, poolId, maskId);
    }
    void EndOperatorInput(std::uint32_t flag) override { m_vt.EndOperatorInput(flag); }
    void MatchWorkingSetMembers() override { m_vt.MatchWorkingSetMembers(); }
    bool InvalidateUsersOf(const VTPoolObjRef& object) override { return m_vt.InvalidateUsersOf(object); }
    bool IsObjectShown(const VTPoolObjRef& object) override { return m_vt.IsObjectShown(object); }
    bool InvalidateItemsOf(const VTPoolObjRef& object) override { return m_vt.InvalidateItemsOf(object); }
    void InvalidateNewItemsOf(const VTPoolObjRef& object) override { m_vt.InvalidateNewItemsOf(object); }
    bool InvalidateChildArea(const VTPoolObjRef& parent, const VTRect& relative) override
    {
        return m_vt.InvalidateChildArea(parent, relative);
    }
    void HideKeyboard() override { m_vt.HideKeyboard(); }
    void ClosePad() override { m_vt.ClosePad(); }
    void PlayEnterClick() override { m_vt.PlayEnterClick(); }
    bool LayoutShowsActiveMaskIn(std::uint32_t region) override { return m_vt.LayoutShowsActiveMaskIn(region); }

private:
    VT& m_vt;
    std::function<void()> m_midParse;
};

// The status thread's own loop on the stepped clock. Its steps fall due at
// fixed times after its start, so the test moves time to a step and waits
// for what that step sends; a step's last message shows that every earlier
// step has been taken.
TEST_F(StatusMessageTest, ThePumpSendsEverySecondAndAChangeAtTheNextStep)
{
    VT& vt = TheVT();
    vt.SendStatusMessage(true);  // what is shown now has been told
    vt.SetAlarmSuppression(5);
    Heard(0, kStatusFromVt);
    std::vector<Bytes> told = Heard(1, kStatusFromVt);
    ASSERT_FALSE(told.empty());
    const Bytes unchanged = told.back();
    GetSyncComponent();
    SyncComponent::ResetSyncFlag(CompMaskLow(COMP_VT_STATUS), CompMaskHigh(COMP_VT_STATUS), SYNC_FLAG_RUNNING);
    std::atomic<bool> running{true};
    std::atomic<bool> ended{false};
    std::thread pump([&] {
        VTMainStatusMessagePump(running);
        ended = true;
    });
    struct Stop {
        ~Stop()
        {
            running = false;
            testsupport::WaitFor([&] {
                clock.Advance(100);
                return ended.load();
            });
            pump.join();
        }
        std::atomic<bool>& running;
        std::atomic<bool>& ended;
        SteppedClock& clock;
        std::thread& pump;
    } stop{running, ended, clock, pump};
    ASSERT_TRUE(testsupport::WaitFor(
        [] { return (SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & COMP_VT_STATUS) == COMP_VT_STATUS; }));
    const std::uint32_t start = clock.NowMs();

    // Status and suppression frames on the implement bus, kept in order.
    std::vector<Bytes> heard;
    auto until = [&](std::uint32_t ms, std::size_t suppressions) {
        clock.Advance(start + ms - clock.NowMs());
        return testsupport::WaitFor([&] {
            for (Bytes& b : Heard(1, kStatusFromVt))
                heard.push_back(std::move(b));
            return std::size_t(std::count_if(heard.begin(), heard.end(), [](const Bytes& b) { return b[0] == 0x67; })) >=
                   suppressions;
        });
    };
    const Bytes suppressing = {0x67, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

    // The first step (250 ms start, then 100 ms) is a periodic one; the
    // nine after it have nothing to tell; the eleventh is periodic again.
    ASSERT_TRUE(until(350, 1));
    ASSERT_TRUE(until(1350, 2));
    EXPECT_EQ(heard, (std::vector<Bytes>{unchanged, suppressing, unchanged, suppressing}));

    // A change is told at the very next step.
    heard.clear();
    ShowImplementPool();
    clock.Advance(start + 1450 - clock.NowMs());
    const Bytes implementShown = {0xFE, kImplementAddress, 0xE8, 0x03, 0xFF, 0xFF, 0x00, 0x00};
    EXPECT_TRUE(testsupport::WaitFor([&] {
        for (Bytes& b : Heard(1, kStatusFromVt))
            heard.push_back(std::move(b));
        return !heard.empty();
    }));
    EXPECT_EQ(heard, std::vector<Bytes>{implementShown});

    // While a pool transfer is parsed, the status says the terminal is busy
    // (0x04 in byte 6); afterwards it is not.
    heard.clear();
    bool midParse = false;
    ParseHook hook(vt, [&] {
        midParse = true;
        EXPECT_TRUE(until(2350, 1));
    });
    VTObjectServices* services = VTGetObjectServices();
    VTSetObjectServices(&hook);
    const Bytes workingSet = pw::WorkingSet(7).ActiveMask(1000);
    vt.ResourceLock().Take();
    vt.OnObjectPoolTransfer(client, workingSet.data(), std::uint32_t(workingSet.size()));
    vt.ResourceLock().Give();
    VTSetObjectServices(services);
    ASSERT_TRUE(midParse);
    Bytes busy = implementShown;
    busy[6] = 0x04;
    EXPECT_EQ(heard, (std::vector<Bytes>{busy, suppressing}));

    // The suppression's last second (the tick counts it down) is told with 0.
    heard.clear();
    vt.SetAlarmSuppression(-1);
    vt.SetAlarmSuppression(0);
    ASSERT_TRUE(until(3350, 1));
    EXPECT_EQ(heard, (std::vector<Bytes>{implementShown, Bytes{0x67, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}));

    vt.ResourceLock().Take();
    vt.OnDeleteObjectPool(client, true);
    vt.ResourceLock().Give();
}

}  // namespace
