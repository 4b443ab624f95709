/*
 * Drives the setup coordinator inside the app fixture and reads back what it returns, what its
 * pages hold, what was logged and which page is in front. Input comes in three ways: calls on the
 * coordinator, a current setup written by WriteCurrent, and raw messages handed to the main
 * coordinator. Created entities are compared with a recording task data database and the map
 * request with a recording engine. Log counts belong to the expectations, because some refusals
 * are silent and others are logged. The steps within a test share one coordinator, so a later step
 * builds on what the earlier ones left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "BDC/BDC_MachineDefinition.hpp"
#include "BDC/BDC_MachineInterface.hpp"
#include "BDC/BDC_MachineOffsets.hpp"
#include "BDC/BDC_MachineSettings.hpp"
#include "BDC/BDC_UUID.hpp"
#include "MappingEngineProxy/MEPSender.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingEngineProxy/PathLayer.hpp"
#include "SetupFixture.hpp"
#include "TestSupport/RecordingMapEngine.hpp"

namespace uiapp_test {
namespace {

using SetupCoordinator = SetupApp;

// The first three words are fixed, so two ids are equal exactly when their last words are. Calling
// this registers nothing with the root, which is why values such as Id(99) or Id(5) serve below as
// ids the root does not know.
BDC_ERID Id(std::uint32_t last) { return BDC_ERID::FromWords(0x51, 0x52, 0x53, last); }

TEST_F(SetupCoordinator, ListsOfAnUndefinedParentAreRefusedWithoutALogLine)
{
    std::vector<BDC_NameIDPair> list;
    using Lister = bool (KXSetupCoordinator::*)(BDC_ERID, std::vector<BDC_NameIDPair>&);
    for (Lister lister : {&KXSetupCoordinator::GetFarms, &KXSetupCoordinator::GetFields,
                          &KXSetupCoordinator::GetMachineModels, &KXSetupCoordinator::GetMachineNames,
                          &KXSetupCoordinator::GetImplementTypes, &KXSetupCoordinator::GetImplementModels}) {
        EXPECT_FALSE((Coordinator().*lister)(BDC_ERID(), list));
    }
    // One vector went through the six calls, so this single check shows that none of them left an
    // entry. The log has to be read before the unknown farm below, which does add a line.
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Log(), "");

    // A farm the root does not know is the root's failure, and logged.
    EXPECT_FALSE(Coordinator().GetFields(Id(99), list));
    EXPECT_EQ(Count("KXSetupCoordinator::GetFields ERROR!"), 1u);
}

TEST_F(SetupCoordinator, AMachineTypeTheRootDoesNotKnowMayCarryEveryImplementType)
{
    Coordinator().GetMachinePage().type = MachineType("Tractor", 1);
    for (const char* name : {"Sprayer", "Planter"})
        ASSERT_FALSE(Coordinator().NewImplementType(name).IsUndefined());
    std::vector<BDC_NameIDPair> all;
    {
        BDC_SetupRootLock lock(root);
        ASSERT_EQ(root->GetImplementTypeList(all), 0u);
    }
    std::vector<BDC_NameIDPair> list;
    ASSERT_TRUE(Coordinator().GetImplementTypes(Id(77), list));
    ASSERT_EQ(list.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(list[i].GetName(), all[i].GetName());
    // The comparison above would pass for two empty lists as well; this bound makes sure there was
    // something to compare.
    EXPECT_GE(list.size(), 2u);
}

TEST_F(SetupCoordinator, ANewClientFarmAndFieldReachTheTaskDataDatabaseAndStayWhenItRefuses)
{
    const BDC_ERID client = Coordinator().NewClient("O'Brien");
    ASSERT_FALSE(client.IsUndefined());
    const BDC_ERID farm = Coordinator().NewFarm(client, "North");
    const BDC_ERID field = Coordinator().NewField(farm, "Field 1");
    ASSERT_EQ(taskData.calls.size(), 3u);
    EXPECT_EQ(taskData.calls[0].kind, "CTR");
    EXPECT_EQ(taskData.calls[0].name, "O'Brien");
    EXPECT_EQ(taskData.calls[0].erid, client);
    EXPECT_EQ(taskData.calls[1].kind, "FRM");
    EXPECT_EQ(taskData.calls[1].erid, farm);
    EXPECT_EQ(taskData.calls[1].parent, client);
    EXPECT_EQ(taskData.calls[2].kind, "PFD");
    EXPECT_EQ(taskData.calls[2].erid, field);
    EXPECT_EQ(taskData.calls[2].parent, farm);
    // NewField is given the farm alone, yet the call to the database carries the client too, so
    // the coordinator has to find the farm's owner itself.
    EXPECT_EQ(taskData.calls[2].client, client);
    EXPECT_EQ(taskData.calls[2].area, 0u);
    EXPECT_EQ(Coordinator().GetName(field), "Field 1");

    // The database cannot take it: the client is still made and returned.
    taskData.available = false;
    const BDC_ERID second = Coordinator().NewClient("Second");
    EXPECT_FALSE(second.IsUndefined());
    EXPECT_EQ(Coordinator().GetName(second), "Second");
    EXPECT_EQ(Count("KXSetupCoordinator::NewClient - task data ERROR!"), 1u);

    // A failure in the root tells the database nothing.
    const std::size_t calls = taskData.calls.size();
    // Id(5) is no client of the root, so no farm is made. The call count was taken just before
    // instead of being assumed to be 3, so the check does not depend on whether the refused second
    // client was recorded.
    EXPECT_TRUE(Coordinator().NewFarm(Id(5), "Orphan").IsUndefined());
    EXPECT_EQ(taskData.calls.size(), calls);
    EXPECT_EQ(Count("KXSetupCoordinator::NewFarm ERROR!"), 1u);
}

TEST_F(SetupCoordinator, WorkingWithoutAFieldCompletesTheFieldSetupOnlyWhenTheOperatorChoseIt)
{
    struct Case {
        BDC_ERID client, field;
        bool selectAField;
        bool complete;
    };
    // A field settles the matter with or without a client. Without a field, the setup is complete
    // only when no client is set and selecting a field is switched off: the third row has the
    // switch off but a client, Id(1), and stays incomplete.
    const Case cases[] = {
        {BDC_ERID(), BDC_ERID(), false, true}, {BDC_ERID(), BDC_ERID(), true, false},
        {Id(1), BDC_ERID(), false, false},     {Id(1), Id(3), true, true},
        {BDC_ERID(), Id(3), true, true},
    };
    KXAppsSettings& settings = Main().GetGeneralCoordinator().GetAppsSettings();
    for (const Case& c : cases) {
        WriteCurrent([&](CSDRDataObjectWriter& w) {
            w.SetClientERID(c.client);
            w.SetFieldERID(c.field);
        });
        settings.SetSelectAFieldState(c.selectAField);
        EXPECT_EQ(Coordinator().IsFieldSetupComplete(), c.complete) << c.selectAField;
    }
}

TEST_F(SetupCoordinator, SetupIsCompleteOnlyOnceARecordingSourceIsSet)
{
    WriteCurrent([&](CSDRDataObjectWriter& w) {
        w.SetFieldERID(Id(3));
        w.SetMachineNameERID(Id(4));
        w.SetConnectionType(CSDRMakeDefined(1009, 5148));
        w.SetImplementNameERID(Id(5), 1);
    });
    EXPECT_TRUE(Coordinator().IsBasicSetupComplete());
    EXPECT_FALSE(Coordinator().IsSetupComplete());
    // The body starts after the 20-byte header, so a 24-byte message carries one 32-bit value,
    // here 2 with its low byte first, and GetRecordingSourceA returns that number.
    const Bytes source = Message(0x02010042, 24, {2, 0, 0, 0});
    Main().ProcessMessage(IPCMessage(source.data(), source.size()));
    EXPECT_EQ(Coordinator().GetRecordingSourceA(), 2u);
    EXPECT_TRUE(Coordinator().IsSetupComplete());

    // A machine whose connection type is the empty one is not set up.
    WriteCurrent([&](CSDRDataObjectWriter& w) { w.SetConnectionType(CSDRMakeDefined(1009)); });
    // The recording source received above is not withdrawn, so it is the machine part that makes
    // the whole setup incomplete again, while IsAnySetupDone still reports that something is set.
    EXPECT_FALSE(Coordinator().IsMachineSetupComplete());
    EXPECT_FALSE(Coordinator().IsSetupComplete());
    EXPECT_TRUE(Coordinator().IsAnySetupDone());
}

// The names of the wizard's pages from the current one to its end.
std::vector<std::string> WizardFromHere(UIApp& app, const std::vector<std::string>& names)
{
    // Walks the running wizard by noting which listed page is visible and then stepping on, so
    // calling it moves the wizard forward. A visible page missing from names is passed over
    // without a trace. The page is noted before the step, so the last one is in the result when
    // the step returns 0.
    std::vector<std::string> pages;
    for (int step = 0; step < 12; ++step) {
        const std::uint16_t visible = TheUIPageManager().GetVisiblePage();
        for (const std::string& name : names)
            if (MaskManagerFindPage(name) == visible)
                pages.push_back(name);
        if (MaskManagerNextWizardPage() == 0)
            break;
    }
    (void)app;
    return pages;
}

TEST_F(SetupCoordinator, TheImplementStepsSkipTheOffsetsForMachinesThatCarryNone)
{
    const std::vector<std::string> names = {"KXMachineOffsets", "KXImplementSelection", "KXImplementOffsets",
                                            "KXImplementWidth", "KXRecordingSource",    "KXDocumentation",
                                            "KXField"};
    struct Case {
        MachineType_E value;
        bool offsets;
    };
    // Types with the values 2 and 10 get no implement offsets page, 1 and 3 do. For 2 the walk
    // gives six names, going from KXImplementSelection straight to KXImplementWidth; for 1 it
    // gives seven.
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{10, false}, Case{3, true}}) {
        SCOPED_TRACE(c.value);
        Coordinator().GetMachinePage().type = MachineType("type " + std::to_string(c.value), c.value);
        // The page list is set up afresh for each type, so nothing of the previous round's wizard
        // is left in it. The wizard is started before BuildWizard runs, so it stands on
        // KXMachineOffsets and the walk has that page as its first name.
        MaskManagerClearWizardPages();
        MaskManagerAddWizardPage("KXMachineOffsets");
        MaskManagerAddWizardPage("KXModeSetup");
        MaskManagerStartWizard();
        Coordinator().BuildWizard(7);
        std::vector<std::string> expected = {"KXMachineOffsets", "KXImplementSelection"};
        if (c.offsets)
            expected.push_back("KXImplementOffsets");
        for (const char* rest : {"KXImplementWidth", "KXRecordingSource", "KXDocumentation", "KXField"})
            expected.push_back(rest);
        EXPECT_EQ(WizardFromHere(*this, names), expected);
        MaskManagerEndWizard();
    }
}

TEST_F(SetupCoordinator, TheRulesFlagsRefreshAndEndTheWizardOnlyWhenTheMachineBitsChange)
{
    struct Case {
        std::uint8_t bits;
        int widthRefreshes;  // since the start
        bool wizardEnded;
    };
    // A row is judged against the bits of the row before it, so the order matters. 0x05 comes
    // twice: after 0x04 it flips bit 0, which raises the count to 2 and ends the wizard; after
    // 0x05 nothing differs and the count stays at 2.
    const Case cases[] = {
        {0x00, 0, false},  // as it was: nothing
        {0x04, 1, false},  // bit 2 alone: the width page
        {0x05, 2, true},   // bit 0 changes
        {0x05, 2, false},  // again unchanged
        {0x07, 3, true},   // bit 1 changes
        {0x03, 4, false},  // bit 2 clears
    };
    KXSetupCoordinator& setup = Coordinator();
    const int width0 = setup.GetImplementWidthPage().GetRefreshRequests();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.bits));
        MaskManagerClearWizardPages();
        MaskManagerAddWizardPage("KXModeSetup");
        MaskManagerStartWizard();
        const std::uint16_t wizardPage = Page("KXModeSetup");
        ASSERT_EQ(Visible(), wizardPage);
        const Bytes flags = Message(0x02020022, 24, {c.bits});
        Main().ProcessMessage(IPCMessage(flags.data(), flags.size()));
        EXPECT_EQ(setup.GetImplementWidthPage().GetRefreshRequests() - width0, c.widthRefreshes);
        EXPECT_EQ(Visible() != wizardPage, c.wizardEnded);
        EXPECT_EQ(setup.GetRulesFlag0(), (c.bits & 1) != 0);
        EXPECT_EQ(setup.GetRulesFlag1(), (c.bits & 2) != 0);
        EXPECT_EQ(setup.GetRulesFlag2(), (c.bits & 4) != 0);
        MaskManagerEndWizard();
    }
}

// Outside a wizard (the run page in front) a change of the machine bits
// leaves the page where it is, with the setup incomplete as much as complete.
TEST_F(SetupCoordinator, TheRulesFlagsLeaveAPageOutsideAWizardInFront)
{
    MaskManagerEndWizard();
    MaskManagerShowPage("PerspectiveHomePage");
    const std::uint16_t runPage = Page("PerspectiveHomePage");
    ASSERT_EQ(Visible(), runPage);
    ASSERT_FALSE(Coordinator().IsSetupComplete());
    // With both machine bits clear at the start, 0x01 flips bit 0, 0x03 flips bit 1 and 0x00 flips
    // both back, so each message is a real change and not a repeat.
    for (std::uint8_t bits : {0x01, 0x03, 0x00}) {
        SCOPED_TRACE(int(bits));
        const Bytes flags = Message(0x02020022, 24, {bits});
        Main().ProcessMessage(IPCMessage(flags.data(), flags.size()));
        EXPECT_EQ(Visible(), runPage);
        EXPECT_EQ(Coordinator().GetRulesFlag0(), (bits & 1) != 0);
    }
}

TEST_F(SetupCoordinator, TheDocumentationMessagesLandOnTheirPages)
{
    KXSetupCoordinator& setup = Coordinator();
    const auto send = [&](std::uint32_t type, const Bytes& body) {
        const Bytes m = Message(type, 28, body);
        Main().ProcessMessage(IPCMessage(m.data(), m.size()));
    };
    send(0x020100B6, {1});
    EXPECT_EQ(setup.GetMachinePage().taskDataStatus, 1);
    EXPECT_TRUE(setup.GetDocumentationPage().IsDatabaseOpen());
    send(0x02010040, {7});
    EXPECT_TRUE(setup.GetDocumentationPage().IsRecording());
    send(0x020100BA, {0, 1});
    EXPECT_TRUE(setup.GetDocumentationPage().IsISOImplementConnected());
    send(0x020100B9, {5, 0, 0, 0});
    // The documentation task rewrote the record: the page takes it over.
    TaskConfigDataObject* config = setup.GetDocumentationPage().GetTaskConfig();
    ASSERT_NE(config, nullptr);
    {
        // The record is changed under its lock, and the lock is dropped before the next message,
        // since handling that message makes the page read the same record.
        TaskConfigDataObjectLock lock(config);
        config->note = "rewritten";
    }
    send(0x020100B9, {4, 0, 0, 0});
    EXPECT_EQ(setup.GetDocumentationPage().GetNote(), "rewritten");
    {
        TaskConfigDataObjectLock lock(config);
        config->Reset();
    }
    send(0x02010040, {0});
    send(0x020100BA, {0, 0});
    send(0x020100B9, {3, 0, 0, 0});
    EXPECT_EQ(Visible(), Page("IncorrectDocTaskPopup"));
    Main().OnAppsDataNotSafe();
    EXPECT_EQ(setup.GetMachinePage().taskDataStatus, 0);
    EXPECT_FALSE(setup.GetDocumentationPage().IsDatabaseOpen());
    // A type the coordinator does not handle returns 0 and logs one line. The temporary byte
    // buffer lives until the end of the full expression, so the pointer given to IPCMessage stays
    // valid during the call.
    EXPECT_EQ(setup.ProcessMessage(IPCMessage(Message(0x02010099, 24).data(), 24)), 0);
    EXPECT_EQ(Count("KXSetupCoordinator::ProcessMessage ERROR!"), 1u);
}

TEST_F(SetupCoordinator, AMachinesSettingsRecordAndItsOffsetKindsAreCopiedOut)
{
    const BDC_ERID type = MachineType("Tractors", MachineType_E(1));
    BDC_ERID bare, machine;
    {
        BDC_SetupRootLock lock(root);
        ASSERT_EQ(root->NewMachine(type, "Bare", bare, BDC_ERID(), ""), 0u);
        ASSERT_EQ(root->NewMachine(type, "Fendt", machine, BDC_ERID(), ""), 0u);
        BDC_MachineInterface* record = nullptr;
        BDC_MachineDefinition* definition = nullptr;
        BDC_MachineSettings* settings = nullptr;
        BDC_MachineOffsets* offsets = nullptr;
        ASSERT_EQ(root->GetMachine(machine, record), 0u);
        ASSERT_EQ(record->CreateMachineDefinition(definition), 0u);
        ASSERT_EQ(definition->CreateMachineSettings(settings), 0u);
        settings->SetHitchType(CSDRMakeDefined(1009, 5032));
        settings->GetOffsets(offsets);
        offsets->SetReceiverOffset(CSDRMakeNumber(142, "in", -4));
        ASSERT_EQ(offsets->SetConnectionDistance(CSDRMakeNumber(167, "ft", 4), CSDRMakeDefined(1007, 5025),
                                                 CSDRMakeDefined(1009, 5031)),
                  0u);
        ASSERT_EQ(offsets->SetConnectionDistance(CSDRMakeNumber(167, "ft", 2), CSDRMakeDefined(1007, 5027),
                                                 CSDRMakeDefined(1009, 5032)),
                  0u);
    }

    BDC_MachineSettings settings;
    ASSERT_TRUE(Coordinator().GetMachineBDC(machine, settings));
    DefinedTypeValue hitch;
    ASSERT_EQ(settings.GetHitchType(hitch), 0u);
    EXPECT_TRUE(CSDRIsMember(hitch, 1009, 5032));

    // The copy holds the record's entries only, whatever it held before.
    BDC_MachineOffsets offsets;
    // An entry with member 5146 is put into the destination first. If the copy merely added to it,
    // the count would be 3 instead of 2.
    offsets.SetConnectionDistance(CSDRMakeNumber(167, "ft", 9), CSDRMakeDefined(1007, 5025),
                                  CSDRMakeDefined(1009, 5146));
    ASSERT_TRUE(Coordinator().GetMachineBDCOffsets(machine, offsets));
    EXPECT_EQ(offsets.GetConnectionDistanceCount(), 2u);
    VariableNumber receiver;
    ASSERT_EQ(offsets.GetReceiverOffset(receiver), 0u);
    double inches = 0;
    ASSERT_EQ(receiver.GetValueInUnit(&inches, "in"), SC_SUCCESS);
    EXPECT_DOUBLE_EQ(inches, -4.0);

    // The vector starts with one default element, and the kinds are appended behind it: 1 + 2
    // gives 3, with the machine's kinds at positions 1 and 2.
    std::vector<DefinedTypeValue> kinds(1);
    ASSERT_TRUE(Coordinator().GetMachineOffsetKinds(machine, kinds));
    ASSERT_EQ(kinds.size(), 3u);
    EXPECT_TRUE(CSDRIsMember(kinds[1], 1009, 5031));
    EXPECT_TRUE(CSDRIsMember(kinds[2], 1009, 5032));

    // A machine without a record, or no machine at all.
    for (const BDC_ERID& none : {bare, Id(40)}) {
        EXPECT_FALSE(Coordinator().GetMachineBDC(none, settings));
        EXPECT_FALSE(Coordinator().GetMachineBDCOffsets(none, offsets));
        EXPECT_FALSE(Coordinator().GetMachineOffsetKinds(none, kinds));
    }
    EXPECT_EQ(kinds.size(), 3u);
    EXPECT_EQ(Count("KXSetupCoordinator::GetMachineBDC ERROR!"), 2u);
    EXPECT_EQ(Count("KXSetupCoordinator::GetMachineOffsetKinds ERROR!"), 2u);
}

TEST_F(SetupCoordinator, TheMapIsAskedForTheStoredCoverageOfTheFieldChosenOnTheFieldPage)
{
    Coordinator().GetFieldPage().field = Id(3);
    // The view has made no map yet.
    EXPECT_FALSE(Coordinator().SendFieldToMap());

    MEPSender::Initialize();
    auto engine = std::make_unique<testsupport::RecordingMapEngine>();
    PathLayer* layer = MappingEngineProxyAPI::GetInstance()->CreatePathLayer("Coverage", MEPPathParameters{});
    ASSERT_NE(layer, nullptr);
    KXMapView& view = Main().GetMappingCoordinator().GetMapView();
    view.SetPathLayer(8, layer);
    engine->Answer(ME_CMD_STORED_LAYER_EXISTS, 0);
    EXPECT_FALSE(Coordinator().SendFieldToMap());
    engine->Answer(ME_CMD_STORED_LAYER_EXISTS, 1);
    EXPECT_TRUE(Coordinator().SendFieldToMap());

    std::vector<MapEngineRequest> asked;
    for (const MapEngineRequest& r : engine->Sent())
        if (r.command == ME_CMD_STORED_LAYER_EXISTS)
            asked.push_back(r);
    // The very first call ran before there was an engine, so the two recorded requests belong to
    // the two calls made after the answers 0 and 1.
    ASSERT_EQ(asked.size(), 2u);
    auto tag = [](const MapEngineRequest& r, std::uint32_t at) {
        std::string text;
        for (std::uint32_t i = 0; i < MAP_ENGINE_TAG_LENGTH && r.U8(at + i) != 0; ++i)
            text.push_back(char(r.U8(at + i)));
        return text;
    };
    EXPECT_EQ(asked[1].layerId, layer->GetLayerId());
    EXPECT_EQ(tag(asked[1], 16), BDC_UUID(BDC_ERID()).ToString(false));
    EXPECT_EQ(tag(asked[1], 80), BDC_UUID(Id(3)).ToString(false));

    view.SetPathLayer(8, nullptr);
    // The views let go of their maps before the proxy goes.
    KXMainCoordinator::Delete();
    // Reset by hand, since the pointer would otherwise keep the engine until the end of the test,
    // after the proxy and the sender are gone.
    engine.reset();
    MappingEngineProxyAPI::DestroyInstance();
    MEPSender::Shutdown();
}

}  // namespace
}  // namespace uiapp_test
