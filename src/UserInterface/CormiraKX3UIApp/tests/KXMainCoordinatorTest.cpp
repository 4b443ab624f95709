#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "BDC/BDC_EntityReplicationNamedType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "UIAppFixture.hpp"

namespace uiapp_test {
namespace {

Bytes Update(std::uint32_t type, void* object)
{
    auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(type);
    update.DataObject = object;
    Bytes bytes(sizeof update);
    std::memcpy(bytes.data(), &update, sizeof update);
    return bytes;
}

using MainCoordinator = UIApp;

TEST_F(MainCoordinator, TheTimersTakeTheFirstIdsAndTheFlashCheckRunsEvery120Seconds)
{
    KXMainCoordinator& main = Create();
    // The members are built first: the message control's three come before.
    const KXGuidanceMessageControl& messages = main.GetGuidanceCoordinator().GetMessageControl();
    EXPECT_EQ(messages.GetFadeTimerId(), 62000);
    EXPECT_EQ(messages.GetSecondTextTimerId(), 62001);
    EXPECT_EQ(messages.GetExitTextTimerId(), 62002);
    EXPECT_EQ(main.GetHousekeepingTimerId(), 62003);
    EXPECT_EQ(main.GetGpsTimerId(), 62004);
    EXPECT_EQ(KXMainCoordinator::NextTimerId(), 62005);
    // Once at the start, then once per 120 s; the 500 ms timer runs no check.
    EXPECT_EQ(statisticsReads, 1);
    for (int i = 0; i < 23; ++i)
        Advance(5000);
    Advance(4998);
    EXPECT_EQ(statisticsReads, 1);
    Advance(2);
    EXPECT_EQ(statisticsReads, 2);
    for (int i = 0; i < 24; ++i)
        Advance(5000);
    EXPECT_EQ(statisticsReads, 3);
}

TEST_F(MainCoordinator, EachSharedMessageReachesItsMembersInTableOrder)
{
    KXMainCoordinator& main = Create();
    std::vector<std::pair<std::uint32_t, KXMember>> offered;
    main.SetDispatchObserver([&](KXMember member, const IPCMessage& m) { offered.emplace_back(m.Type(), member); });
    struct Case {
        std::uint32_t type;
        std::vector<KXMember> members;
        int result;
    };
    const Case cases[] = {
        // Both get the guidance status: the diagnostics take it although no
        // steering unit is known yet.
        {0x0201001F, {KXMember::Diagnostics, KXMember::Guidance}, 1},
        {0x02010040, {KXMember::Setup, KXMember::Mapping, KXMember::General}, 1},
        {0x020100B6, {KXMember::Setup, KXMember::General}, 1},
        {0x02040033, {KXMember::DataManager, KXMember::SetupError}, 1},
        // Rows that answer with their member's result.
        {0x02010020, {KXMember::Diagnostics}, 1},
        {0x020100AD, {KXMember::GPSDataModel}, 1},
        {0x02030008, {KXMember::Guidance}, 1},
        {0x020300D8, {KXMember::SwathControl}, 1},
        // Not in the table.
        {0x02010029, {}, 0},
        {0x02030009, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        offered.clear();
        const Bytes bytes = Message(c.type, 40);
        EXPECT_EQ(main.ProcessMessage(IPCMessage(bytes.data(), bytes.size())), c.result);
        EXPECT_EQ(KXMainCoordinator::MembersFor(c.type), c.members);
        std::vector<KXMember> seen;
        for (const auto& [type, member] : offered) {
            EXPECT_EQ(type, c.type);
            seen.push_back(member);
        }
        EXPECT_EQ(seen, c.members);
    }
}

TEST_F(MainCoordinator, TheTaskDataStateReachesTheMainPage)
{
    KXMainCoordinator& main = Create();
    const Bytes active = Message(0x020100B6, 24, {1});
    main.ProcessMessage(IPCMessage(active.data(), active.size()));
    EXPECT_TRUE(main.GetGeneralCoordinator().GetMainPage().IsTaskDataReady());
    main.OnAppsDataNotSafe();
    EXPECT_FALSE(main.GetGeneralCoordinator().GetMainPage().IsTaskDataReady());
}

// The setup root placed as the setup task places it.
class WithSetupRoot : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        region.SetName("AcBdcRegion");
        partition = region.AddPartition(1, sizeof(BDC_SetupRoot), "AcBdcPart1");
        ASSERT_EQ(region.Create(), SC_SUCCESS);
        root = BDC_SetupRoot::CreateStatic(nullptr, partition);
        ASSERT_NE(root, nullptr);
        root->Initialize();
    }
    void TearDown() override
    {
        UIApp::TearDown();
        if (root != nullptr) {
            root->Initialize();
            BDC_SetupRoot::DestroyStatic();
        }
    }
    void Send(const Bytes& bytes) { Main().ProcessMessage(IPCMessage(bytes.data(), bytes.size())); }

    SharedDataRegion region;
    MemoryPartition* partition = nullptr;
    BDC_SetupRoot* root = nullptr;
};

TEST_F(WithSetupRoot, ARootNotYetLoadedIsNotValidUntilTheNextUpdate)
{
    KXMainCoordinator& main = Create();
    EXPECT_EQ(main.BDCSetupData(), nullptr);
    EXPECT_EQ(Count("KXMainCoordinator::BDCSetupData is NULL!"), 1u);
    EXPECT_EQ(main.CSDRSetupData(), nullptr);
    EXPECT_EQ(Count("KXMainCoordinator::CSDRSetupData is NULL!"), 1u);

    root->SetLoaded(false);
    Send(Update(MT_BDC_SETUP_DATA, root));
    EXPECT_TRUE(main.HasBDCSetupData());
    EXPECT_FALSE(main.IsSetupDataValid());
    // The root's text for unassigned entries is asked of the terminal.
    const std::vector<Bytes> sent = terminal.Sent();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const Bytes& b) {
        return b.size() >= 3 && b[0] == 0x66 && b[1] == (7531 & 0xFF) && b[2] == (7531 >> 8);
    }));

    root->SetLoaded(true);
    EXPECT_FALSE(main.IsSetupDataValid());
    Send(Update(0x02010009, nullptr));
    EXPECT_TRUE(main.IsSetupDataValid());
    EXPECT_EQ(main.BDCSetupData(), root);
}

// The terminal's answer for object 7531 is the display's translated name for
// unassigned entries: it names the built-in client, farm and field of the
// setup root, creating the farm and field when they are missing; before the
// setup task has placed its root it names nothing.
TEST_F(WithSetupRoot, TheTerminalsNameForUnassignedEntriesNamesTheBuiltInClientFarmAndField)
{
    KXMainCoordinator& main = Create();
    const auto answer = [&](const std::string& text) {
        Bytes reply = {0x66, std::uint8_t(7531 & 0xFF), std::uint8_t(7531 >> 8), std::uint8_t(text.size()), 0};
        reply.insert(reply.end(), text.begin(), text.end());
        Route(reply);
    };
    const auto names = [&] {
        std::vector<std::string> found;
        BDC_SetupRootLock lock(root);
        for (const BDC_ERID& id : {FixedClientERID, FixedFarmERID, FixedFieldERID}) {
            auto* entity = dynamic_cast<BDC_EntityReplicationNamedType*>(root->FindEntity(id));
            found.push_back(entity != nullptr ? entity->Name() : "(none)");
        }
        return found;
    };
    answer("Nobody");
    EXPECT_EQ(names(), (std::vector<std::string>{"(none)", "(none)", "(none)"}));

    Send(Update(MT_BDC_SETUP_DATA, root));
    ASSERT_TRUE(main.HasBDCSetupData());
    answer("Unassigned");
    EXPECT_EQ(names(), (std::vector<std::string>{"Unassigned", "Unassigned", "Unassigned"}));
    // A language change sends the text again: the same entries are renamed.
    answer("Nicht zugeordnet");
    EXPECT_EQ(names(), (std::vector<std::string>{"Nicht zugeordnet", "Nicht zugeordnet", "Nicht zugeordnet"}));
}

TEST_F(MainCoordinator, StopEndsTheWizardAndClosesEveryPopupAndWarning)
{
    KXMainCoordinator& main = Create();
    MaskManagerShowPopup("RestoreDefaultSettingsPopup");
    MaskManagerShowWarning("DuplicateEntryAlarm");
    ASSERT_EQ(Visible(), Page("DuplicateEntryAlarm"));
    main.Stop();
    EXPECT_NE(Visible(), Page("DuplicateEntryAlarm"));
    EXPECT_NE(Visible(), Page("RestoreDefaultSettingsPopup"));
}

}  // namespace
}  // namespace uiapp_test
