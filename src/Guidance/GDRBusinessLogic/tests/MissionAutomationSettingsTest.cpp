#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BDC/BDC_ImplementInterface.hpp"
#include "BDC/BDC_ImplementModel.hpp"
#include "BDC/BDC_MachineInterface.hpp"
#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_SetupFileWriter.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_UUID.hpp"
#include "CurrentSetup.hpp"
#include "SentJournal.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"
#include "GDRBusinessLogic/GDRBLMissionAutomationSettings.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

using gdrbltest::Bytes;
using gdrbltest::CurrentSetup;
using Image = gdrbltest::RecordImage;
using Recorder = gdrbltest::JournalRecorder;
using Sent = gdrbltest::Journaled;
using gdrbltest::Distance;
using gdrbltest::Side;
using gdrbltest::Direction;

constexpr std::uint32_t kPages = 1;
constexpr std::uint32_t kTrackError = 2;

VariableNumber Feet(std::uint32_t representation, double feet) { return CSDRMakeNumber(representation, "ft", feet); }

// The settings over the program's one setup root, in a data root of their
// own, with recorders for the pages and track and error.
class MissionAutomationSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(dir.Str());
        BDC_UUID::ForgetGeneratorState();
        region.SetName("AcBdcRegion");
        partition = region.AddPartition(1, sizeof(BDC_SetupRoot), "AcBdcPart1");
        ASSERT_EQ(region.Create(), SC_SUCCESS);
        root = BDC_SetupRoot::CreateStatic(nullptr, partition);
        ASSERT_NE(root, nullptr);
        root->Initialize();
        BusinessLogicHistory("GDRBusinessLogicMASettings").ResetAndStart();
        settings.SetClients(&pages, &trackError);

        BDC_SetupRootLock lock(root);
        root->NewMachineType("tractor", machineType);
        root->NewMachineType("combine", otherMachineType);
        root->NewMachineModel("model 1", machineModel, machineType, nullptr);
        root->NewMachine(machineType, "machine 1", machineName, machineModel, "");
        root->NewImplementType("planter", implementType, machineType);
        root->NewImplementModel("implement model 1", implementModel, implementType, nullptr);
        root->NewImplement(implementType, "implement 1", implementName, implementModel);
    }
    void TearDown() override
    {
        root->Initialize();
        BDC_SetupRoot::DestroyStatic();
    }

    void GiveRoot()
    {
        auto m = IPCMakeMessage<IPCDataObjectUpdateMessage>(0x02010001);
        m.DataObject = root;
        settings.ProcessMessage(IPCMessage(&m, sizeof m));
    }
    // Selects in the current setup data what is given (undefined leaves none).
    void Select(const BDC_ERID& type, const BDC_ERID& model, const BDC_ERID& name,
                const BDC_ERID& iType = BDC_ERID(), const BDC_ERID& iModel = BDC_ERID(),
                const BDC_ERID& iName = BDC_ERID())
    {
        setup.EquipmentChanged(true).Write([&](CSDRDataObjectWriter& w) {
            w.SetMachineTypeERID(type);
            w.SetMachineModelERID(model);
            w.SetMachineNameERID(name);
            w.SetImplementTypeERID(iType, 1);
            w.SetImplementModelERID(iModel, 1);
            w.SetImplementNameERID(iName, 1);
        });
        const auto m = setup.Update();
        settings.ProcessMessage(IPCMessage(&m, sizeof m));
    }
    void UIEvent(std::uint32_t event, const Bytes& body)
    {
        Bytes m(20 + 4 + body.size(), 0);
        const std::uint32_t type = MT_GDR_UI_UPDATE, length = static_cast<std::uint32_t>(m.size());
        std::memcpy(m.data(), &type, 4);
        std::memcpy(m.data() + 4, &length, 4);
        std::memcpy(m.data() + 20, &event, 4);
        std::memcpy(m.data() + 24, body.data(), body.size());
        settings.ProcessMessage(IPCMessage(m.data(), m.size()));
    }
    void MachineFromUI(double radius, std::uint8_t sensitivity)
    {
        Bytes body(16, 0);
        std::memcpy(body.data(), &radius, 8);
        body[8] = sensitivity;
        UIEvent(UI_MA_MACHINE_SETTINGS, body);
    }
    void ImplementFromUI(const MAImplementSettings& s)
    {
        Bytes body(sizeof s);
        std::memcpy(body.data(), &s, sizeof s);
        UIEvent(UI_MA_AUTOMATION_SETTINGS, body);
    }
    std::vector<Sent> Take()
    {
        auto out = journal;
        journal.clear();
        return out;
    }
    static std::vector<std::uint32_t> Types(const std::vector<Sent>& sent)
    {
        std::vector<std::uint32_t> types;
        for (const Sent& s : sent)
            types.push_back(s.Type() == MT_GDR_UI_UPDATE ? s.Word(20) : s.Type());
        return types;
    }
    BDC_MachineAutomationSettings* MachineSettingsOf(bool model, bool create)
    {
        BDC_MachineDefinition* definition = nullptr;
        if (model) {
            BDC_MachineModel* m = nullptr;
            root->GetMachineModel(machineModel, m);
            if (create)
                m->CreateMachineDefinition(definition);
            else if (m->HasMachineDefinition())
                m->GetMachineDefinition(definition);
        } else {
            BDC_MachineInterface* m = nullptr;
            root->GetMachine(machineName, m);
            if (create)
                m->CreateMachineDefinition(definition);
            else if (m->HasMachineDefinition())
                m->GetMachineDefinition(definition);
        }
        if (definition == nullptr)
            return nullptr;
        BDC_MachineAutomationSettings* s = nullptr;
        if (definition->GetMachineAutomationSettings(s) != BDC_SUCCESS && create)
            definition->CreateMachineAutomationSettings(s);
        return s;
    }
    BDC_ImplementAutomationSettings* ImplementSettingsOf(bool create)
    {
        BDC_ImplementInterface* i = nullptr;
        root->GetImplement(implementName, i);
        BDC_ImplementDefinition* definition = nullptr;
        if (create)
            i->CreateImplementDefinition(definition);
        else if (i->HasImplementDefinition())
            i->GetImplementDefinition(definition);
        if (definition == nullptr)
            return nullptr;
        BDC_ImplementAutomationSettings* s = nullptr;
        if (definition->GetImplementAutomationSettings(s) != BDC_SUCCESS && create)
            definition->CreateImplementAutomationSettings(s);
        return s;
    }
    static double InFeet(const VariableNumber& number)
    {
        double feet = 0;
        number.GetValueInUnit(&feet, "ft");
        return feet;
    }
    std::string Log() { return testsupport::HistoryText(BusinessLogicHistory("GDRBusinessLogicMASettings")); }

    testsupport::TempDir dir{"gdrblma"};
    SharedDataRegion region;
    MemoryPartition* partition = nullptr;
    BDC_SetupRoot* root = nullptr;
    BDC_ERID machineType, otherMachineType, machineModel, machineName, implementType, implementModel, implementName;
    std::vector<Sent> journal;
    Recorder pages{journal, kPages};
    Recorder trackError{journal, kTrackError};
    CurrentSetup setup;
    GDRBLMissionAutomationSettings settings;
};

TEST_F(MissionAutomationSettingsTest, ARootBeforeAnySelectionLoadsAndSendsNothing)
{
    {
        BDC_SetupRootLock lock(root);
        MachineSettingsOf(true, true)->SetTurnRadius(Feet(160, 30.0));
    }
    GiveRoot();
    EXPECT_TRUE(Take().empty());
    EXPECT_DOUBLE_EQ(settings.GetTurnRadius(), 6705.6);
    EXPECT_EQ(settings.GetTurnSensitivity(), 70);
    EXPECT_NE(Log().find("Received BDC Setup Root Data Object Pointer"), std::string::npos);
}

TEST_F(MissionAutomationSettingsTest, WithoutARootNothingIsLoadedOrStored)
{
    Select(machineType, machineModel, machineName);
    EXPECT_NE(Log().find("Tried to load settings for machine model but could not, since BDC pointer was NULL"),
              std::string::npos);
    EXPECT_NE(Log().find("Tried to store settings to machine name but could not, since BDC pointer was NULL"),
              std::string::npos);
    BDC_SetupRootLock lock(root);
    EXPECT_EQ(MachineSettingsOf(false, false), nullptr);
}

TEST_F(MissionAutomationSettingsTest, AModelsSettingsLoadInMillimetresAndAreWrittenUnderTheName)
{
    {
        BDC_SetupRootLock lock(root);
        BDC_MachineAutomationSettings* model = MachineSettingsOf(true, true);
        model->SetTurnRadius(Feet(160, 22.0));
        model->SetTurnSensitivity(55);
        // The name has a definition of its own, but no automation settings in it.
        BDC_MachineInterface* machine = nullptr;
        root->GetMachine(machineName, machine);
        BDC_MachineDefinition* definition = nullptr;
        machine->CreateMachineDefinition(definition);
        // The model's radius must not count as the name's.
        model->SetTurnRadius(Feet(160, 22.0));
    }
    GiveRoot();
    Select(machineType, machineModel, machineName);
    EXPECT_DOUBLE_EQ(settings.GetTurnRadius(), 6705.6);
    EXPECT_EQ(settings.GetTurnSensitivity(), 55);
    const auto sent = Take();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].to, kPages);
    EXPECT_EQ(sent[0].bytes, Image(MT_GDR_UI_UPDATE, 40).Put<std::uint32_t>(20, 116).Put(24, settings.GetTurnRadius())
                                 .Put<std::uint8_t>(32, 55).Get());
    EXPECT_EQ(sent[1].to, kTrackError);
    EXPECT_EQ(sent[1].bytes,
              Image(MT_MA_MACHINE_UPDATE, 40).Put(24, settings.GetTurnRadius()).Put<std::uint8_t>(32, 55).Get());

    BDC_SetupRootLock lock(root);
    BDC_MachineAutomationSettings* own = MachineSettingsOf(false, false);
    ASSERT_NE(own, nullptr) << "the model's values are written under the name";
    VariableNumber radius;
    ASSERT_EQ(own->GetTurnRadius(radius), BDC_SUCCESS);
    EXPECT_EQ(radius.GetSourceUnitOfMeasure()->GetDomainId(), "ft");
    EXPECT_NEAR(radius.GetSourceValue(), 22.0, 1e-9);
    EXPECT_EQ(own->GetTurnSensitivity(), 55);
}

TEST_F(MissionAutomationSettingsTest, ATypeChangeResetsOnceInitialisedAndANameChangeReloadsOnly)
{
    GiveRoot();
    MachineFromUI(8000.0, 40);
    // The first selection counts as a type change, but nothing was set up before it.
    Select(machineType, BDC_ERID(), machineName);
    EXPECT_DOUBLE_EQ(settings.GetTurnRadius(), 8000.0) << "stored under the name, not reset";
    Take();
    MachineFromUI(9000.0, 45);
    Take();
    // Only the name changes: no reset; the new name has nothing, so it takes the values in force.
    BDC_ERID second;
    {
        BDC_SetupRootLock lock(root);
        root->NewMachine(machineType, "machine 2", second, BDC_ERID(), "");
    }
    Select(machineType, BDC_ERID(), second);
    EXPECT_DOUBLE_EQ(settings.GetTurnRadius(), 9000.0);
    EXPECT_EQ(Types(Take()), (std::vector<std::uint32_t>{MT_MA_MACHINE_CONNECTION_TYPE, MT_MA_MACHINE_OFFSET,
                                                         MT_MA_IMPLEMENT_OFFSET, MT_MA_IMPLEMENT_RECEIVER_OFFSET}))
        << "no settings changed: only the equipment's offsets go";
    // A type change resets to the defaults first.
    Select(otherMachineType, BDC_ERID(), BDC_ERID());
    EXPECT_DOUBLE_EQ(settings.GetTurnRadius(), 6705.6);
    EXPECT_EQ(settings.GetTurnSensitivity(), 70);
    EXPECT_EQ(Types(Take()), (std::vector<std::uint32_t>{UI_MA_MACHINE_SETTINGS, MT_MA_MACHINE_UPDATE,
                                                         MT_MA_MACHINE_CONNECTION_TYPE, MT_MA_MACHINE_OFFSET,
                                                         MT_MA_IMPLEMENT_OFFSET, MT_MA_IMPLEMENT_RECEIVER_OFFSET}));
}

TEST_F(MissionAutomationSettingsTest, SkipPatternsLoadByTheirMembers)
{
    struct Case {
        std::uint32_t representation;
        std::uint32_t member;  // 0: the type without one
        std::uint32_t code;
        std::uint32_t tracks;
    };
    const Case cases[] = {
        {1026, 5117, 1, 3}, {1026, 5118, 2, 3}, {1026, 5119, 3, 3}, {1026, 5120, 4, 3},
        {1026, 5145, 5, 3}, {1026, 5033, 0, 0}, {1026, 5034, 0, 0}, {1021, 5117, 0, 0},
    };
    GiveRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.representation) + "/" + std::to_string(c.member));
        {
            BDC_SetupRootLock lock(root);
            BDC_ImplementAutomationSettings* s = ImplementSettingsOf(true);
            s->SetNumberOfSkippedTracks(3);
            s->SetSkipPattern(CSDRMakeDefined(c.representation, c.member));
            s->SetHeadlandCoverageSetting(CSDRMakeDefined(1027, 5121));
            s->SetPassableCoverageSetting(CSDRMakeDefined(1027, 5122));
            s->SetTurnRadius(Feet(161, 25.0));
            s->SetEndTurnOffset(Feet(193, -2.0));
        }
        // A change of the implement's name makes it load again.
        Select(machineType, BDC_ERID(), BDC_ERID(), implementType, BDC_ERID(), BDC_ERID());
        Select(machineType, BDC_ERID(), BDC_ERID(), implementType, BDC_ERID(), implementName);
        const MAImplementSettings loaded = settings.GetImplementSettings();
        EXPECT_EQ(loaded.skipPattern, c.code);
        EXPECT_EQ(loaded.skippedTracks, c.tracks);
        EXPECT_EQ(loaded.headlandCoverage, 0);
        EXPECT_EQ(loaded.passableCoverage, 1);
        EXPECT_NEAR(loaded.turnRadius, 7620.0, 1e-9);
        EXPECT_NEAR(loaded.endTurnOffset, -609.6, 1e-9);
    }
}

TEST_F(MissionAutomationSettingsTest, TheMessagesCarryTheirLayouts)
{
    GiveRoot();
    setup.Write([](CSDRDataObjectWriter& w) {
        w.SetConnectionType(CSDRMakeDefined(1009, 5146));
        MachineOffsetSettings machine;
        machine.receiverLateralOffset = Distance(11.0, "mm");
        machine.receiverLateralOffsetSide = Side(2);
        machine.receiverInlineOffset = Distance(12.0, "mm");
        machine.receiverInlineOffsetDirection = Direction(0);
        machine.connectionInlineOffset = Distance(13.0, "mm");
        w.SetMachineOffsetSettings(machine);
        ImplementOffsetSettings offsets;
        offsets.frontOffset = Distance(21.0, "mm");
        offsets.frontOffsetDirection = Direction(2);
        offsets.implementLength = Distance(22.0, "mm");
        offsets.controlPointLateralOffset = Distance(23.0, "mm");
        offsets.controlPointLateralOffsetSide = Side(0);
        offsets.controlPointInlineOffset = Distance(24.0, "mm");
        offsets.controlPointInlineOffsetDirection = Direction(0);
        w.SetImplementOffsetSettings(offsets, 1);
        ImplementReceiverPointSettings receiver;
        receiver.lateralOffset = Distance(31.0, "mm");
        receiver.lateralOffsetSide = Side(0);
        receiver.inlineOffset = Distance(32.0, "mm");
        receiver.inlineOffsetDirection = Direction(2);
        w.SetImplementReceiverPointSettings(receiver, 1);
        ImplementWidthSettings widths;
        widths.implementWidth = Distance(25.0, "mm");
        widths.physicalImplementWidth = Distance(26.0, "mm");
        widths.trackSpacing = Distance(27.0, "mm");
        w.SetImplementWidthSettings(widths, 1);
    });
    Select(BDC_ERID(), BDC_ERID(), BDC_ERID(), implementType, implementModel, BDC_ERID());
    const auto sent = Take();
    ASSERT_EQ(Types(sent), (std::vector<std::uint32_t>{UI_MA_AUTOMATION_SETTINGS, MT_MA_IMPLEMENT_UPDATE,
                                                       UI_MA_IMPLEMENT_UPDATE, MT_MA_MACHINE_CONNECTION_TYPE,
                                                       MT_MA_MACHINE_OFFSET, MT_MA_IMPLEMENT_OFFSET,
                                                       MT_MA_IMPLEMENT_RECEIVER_OFFSET}));
    const MAImplementSettings defaults;
    EXPECT_EQ(sent[0].bytes, Image(MT_GDR_UI_UPDATE, 56).Put<std::uint32_t>(20, 115).Put(24, defaults).Get());
    EXPECT_EQ(sent[1].bytes, Image(MT_MA_IMPLEMENT_UPDATE, 56).Put(24, defaults).Get());
    EXPECT_EQ(sent[1].Double(32), 9144.0);
    EXPECT_EQ(sent[2].to, kPages);
    EXPECT_EQ(sent[2].bytes, Image(MT_GDR_UI_UPDATE, 28).Put<std::uint32_t>(20, 117).Put<std::uint8_t>(24, 1).Get());
    EXPECT_EQ(sent[3].bytes, Image(MT_MA_MACHINE_CONNECTION_TYPE, 24).Put<std::uint32_t>(20, 1).Get());
    EXPECT_EQ(sent[4].bytes, Image(MT_MA_MACHINE_OFFSET, 56)
                                 .Put(24, 11.0).Put(32, 12.0).Put(40, 13.0)
                                 .Put<std::uint32_t>(48, 2).Put<std::uint32_t>(52, 0).Get());
    EXPECT_EQ(sent[5].bytes, Image(MT_MA_IMPLEMENT_OFFSET, 88)
                                 .Put(24, 21.0).Put(32, 22.0).Put(40, 23.0).Put(48, 24.0).Put(56, 25.0).Put(64, 26.0)
                                 .Put<std::uint32_t>(72, 0).Put<std::uint32_t>(76, 0).Put<std::uint32_t>(80, 2).Get());
    EXPECT_EQ(sent[6].bytes, Image(MT_MA_IMPLEMENT_RECEIVER_OFFSET, 48)
                                 .Put(24, 31.0).Put(32, 32.0).Put<std::uint32_t>(40, 0).Put<std::uint32_t>(44, 2).Get());
    for (const Sent& s : sent)
        EXPECT_TRUE(s.to == (s.Type() == MT_GDR_UI_UPDATE ? kPages : kTrackError)) << std::hex << s.Type();

    // The page's machine settings go to track and error alone.
    MachineFromUI(7000.0, 90);
    const auto machine = Take();
    ASSERT_EQ(machine.size(), 1u);
    EXPECT_EQ(machine[0].bytes,
              Image(MT_MA_MACHINE_UPDATE, 40).Put(24, 7000.0).Put<std::uint8_t>(32, 90).Get());
}

TEST_F(MissionAutomationSettingsTest, AnImplementStoreWritesTheTurnRadiusInFeetToTheSetupFile)
{
    GiveRoot();
    Select(machineType, BDC_ERID(), BDC_ERID(), implementType, BDC_ERID(), implementName);
    Take();
    MAImplementSettings page;
    page.skipPattern = 2;
    page.skippedTracks = 1;
    page.turnRadius = 9144.0;
    page.headlandCoverage = 0;
    page.passableCoverage = 1;
    page.endTurnOffset = 304.8;
    std::memset(page.unused, 0xAA, sizeof page.unused);
    ImplementFromUI(page);
    const auto sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    std::memset(page.unused, 0, sizeof page.unused);
    EXPECT_EQ(sent[0].bytes, Image(MT_MA_IMPLEMENT_UPDATE, 56).Put(24, page).Get()) << "unset bytes go as zero";
    {
        BDC_SetupRootLock lock(root);
        BDC_ImplementAutomationSettings* stored = ImplementSettingsOf(false);
        ASSERT_NE(stored, nullptr);
        VariableNumber radius;
        ASSERT_EQ(stored->GetTurnRadius(radius), BDC_SUCCESS);
        EXPECT_NEAR(radius.GetSourceValue(), 30.0, 1e-9);
        DefinedTypeValue pattern;
        ASSERT_EQ(stored->GetSkipPattern(pattern), BDC_SUCCESS);
        EXPECT_EQ(CSDRMemberOf(pattern), 5118u);
    }
    const std::string file = (dir.Path() / "setup.fds").string();
    ASSERT_EQ(BDC_WriteSetupDocument(file.c_str(), root, gdrbltest::Id(1), gdrbltest::Id(2), 0), 0);
    // An independent reader of the file: xmllint's XPath.
    const std::string query =
        "xmllint --xpath 'concat(//*[local-name()=\"ImplementAutomationSettings\"]/*[local-name()=\"vrTurnRadius\"]/"
        "@value, \" \", //*[local-name()=\"ImplementAutomationSettings\"]/*[local-name()=\"vrTurnRadius\"]/"
        "@sourceUOM)' '" + file + "' > '" + file + ".out'";
    ASSERT_EQ(std::system(query.c_str()), 0);
    const std::string answer = testsupport::ReadFileBytes(file + ".out");
    EXPECT_EQ(std::stod(answer.substr(0, answer.find(' '))), 30.0) << answer;
    EXPECT_EQ(answer.substr(answer.find(' ') + 1, 2), "ft") << answer;

    // A new implement selection of the same name loads the stored block back.
    Select(machineType, BDC_ERID(), BDC_ERID(), BDC_ERID(), BDC_ERID(), BDC_ERID());
    Select(machineType, BDC_ERID(), BDC_ERID(), implementType, BDC_ERID(), implementName);
    const MAImplementSettings loaded = settings.GetImplementSettings();
    EXPECT_EQ(loaded.skipPattern, 2u);
    EXPECT_EQ(loaded.skippedTracks, 1u);
    EXPECT_NEAR(loaded.turnRadius, 9144.0, 1e-9);
    EXPECT_EQ(loaded.headlandCoverage, 0);
    EXPECT_NEAR(loaded.endTurnOffset, 304.8, 1e-9);
}

TEST_F(MissionAutomationSettingsTest, SettingsThatAreNotLengthsAreRefused)
{
    GiveRoot();
    Select(machineType, BDC_ERID(), machineName, implementType, BDC_ERID(), implementName);
    Take();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double radius : {nan, inf, 0.0, -100.0}) {
        SCOPED_TRACE(radius);
        MachineFromUI(radius, 50);
        MAImplementSettings page;
        page.turnRadius = radius;
        ImplementFromUI(page);
    }
    for (double offset : {nan, -inf}) {
        MAImplementSettings page;
        page.endTurnOffset = offset;
        ImplementFromUI(page);
    }
    EXPECT_TRUE(Take().empty());
    EXPECT_DOUBLE_EQ(settings.GetTurnRadius(), 6705.6);
    EXPECT_EQ(settings.GetTurnSensitivity(), 70);
    EXPECT_DOUBLE_EQ(settings.GetImplementSettings().turnRadius, 9144.0);
    EXPECT_DOUBLE_EQ(settings.GetImplementSettings().endTurnOffset, 0.0);
    EXPECT_NE(Log().find("Machine settings refused"), std::string::npos);
    EXPECT_NE(Log().find("Implement settings refused"), std::string::npos);
    BDC_SetupRootLock lock(root);
    VariableNumber stored;
    ASSERT_EQ(MachineSettingsOf(false, false)->GetTurnRadius(stored), BDC_SUCCESS);
    EXPECT_NEAR(InFeet(stored), 22.0, 1e-9);
}

}  // namespace
