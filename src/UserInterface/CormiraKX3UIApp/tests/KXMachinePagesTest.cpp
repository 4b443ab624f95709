/*
 * Walks through the first steps of the easy start (mode setup, machine and machine offsets) by
 * routing terminal events to the pages. A test first creates types and machines in the setup root,
 * then writes a choice into the current setup, and then opens the page that works from it. Results
 * are read from the visible page, the commands collected in sent, the settings file and the binary
 * messages on the current setup and guidance queues. The fixture is a template, so the same
 * helpers also run over a base with a task data database for the worker tests. Queue reads consume
 * messages, while sent keeps growing until a test clears it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BDC/BDC_MachineType.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXMachine.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXMachineOffsets.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXModeSetup.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "FieldTestSupport.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "TaskDataFixture.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UINumericField.hpp"

namespace uiapp_test {
namespace {

using uisupport_test::NumberChange;
using uisupport_test::StringChange;

// Number of the defined type that the connection values belong to. Its members, such as 5032 for
// the drawbar, mean something only together with it.
constexpr std::uint32_t kConnection = 1009;

// What "GlobalSettings.sdm" holds under "StandardModeState"; -1 when none.
std::int64_t StoredStandardMode()
{
    // Reads the file itself and not the application's copy in KXAppsSettings, so a test can tell a
    // stored choice from one that is only in memory.
    ScopedSettingsFile file(SDOpenSharedData(1, 0, "KX3Applications", "GlobalSettings.sdm", 0, 0));
    std::uint32_t value = 0;
    // A file that does not open and a missing value both give -1. The wider signed result keeps
    // that apart from any stored 32-bit number.
    if (!file || SDGetValue(file.Get(), "QXAApps", "StandardModeState", SD_TYPE_UNSIGNED, &value, sizeof value) == 0)
        return -1;
    return value;
}

// The first steps of the easy start over a setup data root of the test's:
// numbers shown in inches, the wizard opened as the main page opens it.
template <class Base>
class MachineStepsOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        UINumericField::SetGlobalLanguage("en");
        // The unit system is a static setting and other tests choose metric, so it is set again
        // for each test here.
        UINumericField::SetGlobalUnitOfMeasureSystem("umsEnglish");
    }
    // Base is a template parameter, so its members are not found by plain name; this-> delays the
    // lookup until the base is known.
    KXMachine& Machine() { return this->Coordinator().GetMachinePage(); }
    KXMachineOffsets& Offsets() { return this->Coordinator().GetMachineOffsetsPage(); }
    KXModeSetup& ModeSetup() { return this->Coordinator().GetModeSetupPage(); }
    KXUICoordinator& UI() { return this->Main().GetUICoordinator(); }
    bool EasyStarts() { return UI().IsEasyStartActive(); }

    // Ends a running wizard and closes popups first, which lets a test call this repeatedly, for
    // instance once per case in a loop. The pump in between lets those closings take effect before
    // the new wizard opens.
    void OpenEasyStart()
    {
        MaskManagerEndWizard();
        MaskManagerCloseAllPopupsAndWarnings();
        this->Pump();
        UI().OpenSetupWizard();
        this->Pump();
        // A failed ASSERT leaves only this helper, not the test that called it. It also requires a
        // function returning void.
        ASSERT_EQ(this->Visible(), this->Page("KXModeSetup"));
    }
    // The full setup's button, on to the machine page.
    void OpenMachinePage()
    {
        OpenEasyStart();
        this->Release(KXModeSetup::kFullSetupButton);
        ASSERT_EQ(this->Visible(), this->Page("KXMachine"));
    }
    BDC_ERID Model(const BDC_ERID& type, const std::string& name)
    {
        BDC_SetupRootLock lock(this->root);
        BDC_ERID erid;
        EXPECT_EQ(this->root->NewMachineModel(name, erid, type, nullptr), 0u);
        return erid;
    }
    BDC_ERID MachineNamed(const BDC_ERID& type, const BDC_ERID& model, const std::string& name)
    {
        // The root stays locked until the function returns, and is released before the test goes
        // on to route events to the pages.
        BDC_SetupRootLock lock(this->root);
        BDC_ERID erid;
        EXPECT_EQ(this->root->NewMachine(type, name, erid, model, std::string()), 0u);
        return erid;
    }
    // An implement type the basic setup's implement step can take.
    void ImplementTypeFor(const BDC_ERID& machineType)
    {
        BDC_SetupRootLock lock(this->root);
        BDC_ERID erid;
        EXPECT_EQ(this->root->NewImplementType("Implement", erid, machineType), 0u);
    }
    std::vector<std::string> MachinesOfType(const BDC_ERID& type)
    {
        std::vector<BDC_NameIDPair> pairs;
        // Asks the coordinator for the names, so the tests can see whether an input created a
        // machine, and whether it created more than one.
        this->Coordinator().GetMachineNamesForType(type, pairs);
        std::vector<std::string> names;
        for (const BDC_NameIDPair& pair : pairs)
            names.push_back(pair.GetName());
        return names;
    }
    // The operator picks the add entry of the list and types the name.
    void TypeInto(UIListField& list, const std::string& name)
    {
        this->Route(NumberChange(list.GetObjectId(), static_cast<std::uint32_t>(list.GetOptionItemIndex())));
        this->Route(StringChange(list.GetStringInputField().GetObjectId(), name));
    }
    // Index is the raw value the terminal reports for the list. It may lie beyond the normal
    // items, as 254 does for the manage entry of the worker list.
    void Pick(UIListField& list, int index)
    {
        this->Route(NumberChange(list.GetObjectId(), static_cast<std::uint32_t>(index)));
    }
    // The last enable (1) or disable (0) command for the object; -1 none.
    int LastEnable(std::uint16_t id) const
    {
        int last = -1;
        // The loop runs to the end so that the newest command wins. The tests want the state the
        // terminal is left in, not the steps on the way.
        for (const Bytes& c : this->sent)
            if (c.size() >= 4 && c[0] == 0xA1 && Addresses(c, id))
                last = c[3];
        return last;
    }
    // The last 16-bit value a Change Numeric Value command gave the object.
    int LastNumericValue(std::uint16_t id) const
    {
        int last = -1;
        for (const Bytes& c : this->sent)
            if (c.size() >= 6 && c[0] == 0xA8 && Addresses(c, id))
                last = c[4] | c[5] << 8;
        return last;
    }
    // The last object a Change List Item command put at the index; -1 none.
    int LastListItem(std::uint16_t list, std::uint8_t index) const
    {
        int last = -1;
        for (const Bytes& c : this->sent)
            if (c.size() >= 6 && c[0] == 0xB1 && Addresses(c, list) && c[3] == index)
                last = c[4] | c[5] << 8;
        return last;
    }
    // Empties the whole queue and returns only the messages with this type at offset 0 and this
    // kind at offset 20. Those that do not match are gone too, so a later call sees only what was
    // sent after this one.
    std::vector<Bytes> Sent(std::uint32_t type, std::uint32_t kind)
    {
        std::vector<Bytes> found;
        for (const Bytes& m : Drain(this->currentSetupQueue))
            if (WordAt(m, 0) == type && WordAt(m, 20) == kind)
                found.push_back(m);
        return found;
    }
    // Writes the choice as if it had been made earlier, with no model. An undefined id leaves the
    // type or the machine unchosen, and a connection of 0 stores a value without a member, which
    // the page treats as none chosen.
    void ChooseInCurrentSetup(const BDC_ERID& type, const BDC_ERID& machine, std::uint32_t connection)
    {
        this->WriteCurrent([&](CSDRDataObjectWriter& w) {
            w.SetMachineTypeERID(type);
            w.SetMachineModelERID(BDC_ERID());
            w.SetMachineNameERID(machine);
            w.SetConnectionType(connection != 0 ? CSDRMakeDefined(kConnection, connection)
                                                : CSDRMakeDefined(kConnection));
        });
    }
};

using MachineSteps = MachineStepsOn<SetupApp>;
using MachineWorkers = MachineStepsOn<SetupWithTaskData>;

// ---- Mode setup ----

TEST_F(MachineSteps, TheBasicSetupAsksFirstOnlyAfterAFullSetupThatChoseSomething)
{
    const BDC_ERID tractor = MachineType("Tractor", 1);
    ImplementTypeFor(tractor);
    // The question depends on two things: a machine is chosen here, and the stored mode below says
    // that the last setup was a full one.
    ChooseInCurrentSetup(tractor, MachineNamed(tractor, BDC_ERID(), "Own"), 5032);
    KXAppsSettings& settings = Main().GetGeneralCoordinator().GetAppsSettings();

    // After a full setup with a machine chosen: asked, and cancel changes nothing.
    settings.SetStandardModeState(true);
    OpenEasyStart();
    Release(KXModeSetup::kBasicSetupButton);
    EXPECT_EQ(Visible(), Page("SetupWizardStartedPopup"));
    PageEvent(UI_PAGE_CANCEL, "SetupWizardStartedPopup");
    EXPECT_EQ(Visible(), Page("KXModeSetup"));
    EXPECT_EQ(StoredStandardMode(), 1);
    // Cancel must not commit a machine either, so no selection message may be on the queue.
    EXPECT_TRUE(Sent(0x0201002F, 2).empty());

    // Accepted: the flag goes to 0 and the basic setup runs.
    Release(KXModeSetup::kBasicSetupButton);
    PageEvent(UI_PAGE_ACCEPT, "SetupWizardStartedPopup");
    EXPECT_EQ(StoredStandardMode(), 0);
    EXPECT_EQ(Visible(), Page("KXImplementWidth"));
    // The machine and offsets pages are missing from the list because the basic setup commits
    // their defaults itself and goes on directly to the implement.
    EXPECT_EQ(TheUIPageManager().GetWizardPages().GetHandles(),
              (std::vector<std::uint16_t>{Page("KXModeSetup"), Page("KXImplementWidth"), Page("KXRecordingSource"),
                                          Page("KXGuidanceTrackSelection")}));

    // After a basic setup it runs at once, whatever is chosen.
    OpenEasyStart();
    Release(KXModeSetup::kBasicSetupButton);
    EXPECT_EQ(Visible(), Page("KXImplementWidth"));
    EXPECT_EQ(StoredStandardMode(), 0);
}

TEST_F(MachineSteps, TheFullSetupAlwaysStoresItsChoiceAndGoesOnToTheMachine)
{
    // Starting from false shows that the button writes the 1; starting from true shows that it
    // does not toggle the value.
    for (bool before : {false, true}) {
        SCOPED_TRACE(before);
        Main().GetGeneralCoordinator().GetAppsSettings().SetStandardModeState(before);
        OpenMachinePage();
        EXPECT_EQ(StoredStandardMode(), 1);
        EXPECT_TRUE(ModeSetup().GetStandardMode());
        // The list ends at the offsets page for now. The implement steps are appended only when
        // the offsets are committed.
        EXPECT_EQ(TheUIPageManager().GetWizardPages().GetHandles(),
                  (std::vector<std::uint16_t>{Page("KXModeSetup"), Page("KXMachine"), Page("KXMachineOffsets")}));
    }
    // The application's copy follows the file at the next start.
    Main().GetGeneralCoordinator().GetAppsSettings().Load();
    EXPECT_TRUE(Main().GetGeneralCoordinator().GetAppsSettings().GetStandardModeState());
}

TEST_F(MachineSteps, AStoredModeThatIsNotANumberReadsAsTheBasicSetup)
{
    KXAppsSettings& settings = Main().GetGeneralCoordinator().GetAppsSettings();
    // Starts from true, so that the false at the end must come from loading and cannot be a value
    // that was there all along.
    settings.SetStandardModeState(true);
    {
        // The inner scope closes the file before Load() opens it again.
        ScopedSettingsFile file(SDOpenSharedData(1, 0, "KX3Applications", "GlobalSettings.sdm", 1, 0));
        ASSERT_TRUE(file);
        const char text[] = "yes";
        SDSetValue(file.Get(), "QXAApps", "StandardModeState", SD_TYPE_STRING, text, sizeof text);
    }
    settings.Load();
    EXPECT_FALSE(settings.GetStandardModeState());
}

TEST_F(MachineSteps, PreviousAndTheDisabledApplicationsEndTheEasyStartWithoutTheMainPage)
{
    // Gives the easy start a page to return to that is not the main page.
    MaskManagerShowPage("KXPortSettings");
    Pump();
    OpenEasyStart();
    PageEvent(UI_PAGE_PREVIOUS, "KXModeSetup");
    EXPECT_EQ(Visible(), Page("KXPortSettings"));
    EXPECT_FALSE(EasyStarts());
    EXPECT_FALSE(TheUIPageManager().GetWizardPages().IsActive());

    OpenEasyStart();
    ASSERT_TRUE(EasyStarts());
    // A running data transfer is what disables the applications here. The basic setup then shows
    // its popup and ends the wizard instead of committing defaults.
    Main().GetDataManagerCoordinator().SetTransferInProgress(true);
    Release(KXModeSetup::kBasicSetupButton);
    EXPECT_EQ(Visible(), Page("SetupWizardDisabledPopup"));
    EXPECT_FALSE(EasyStarts());
    EXPECT_FALSE(TheUIPageManager().GetWizardPages().IsActive());
    EXPECT_TRUE(Sent(0x0201002F, 2).empty());
}

TEST_F(MachineSteps, AFailingBasicStepShowsItsPopupAndKeepsWhatTheEarlierStepsCommitted)
{
    // One tractor type is enough for the machine and offsets steps to succeed, so the failure
    // comes from the implement step alone.
    MachineType("Tractor", 1);
    // No implement types: the implement step has none to choose.
    OpenEasyStart();
    Release(KXModeSetup::kBasicSetupButton);
    EXPECT_EQ(Visible(), Page("BasicSetupFailedPopup"));
    MaskManagerCloseAllPopupsAndWarnings();
    Pump();
    EXPECT_EQ(Visible(), Page("KXModeSetup"));
    // The machine (at once when made, and by its step) and its offsets went
    // before the implement.
    EXPECT_EQ(Sent(0x0201002F, 2).size(), 2u);
    // The basic offsets step sets this flag, so true is a trace that it ran before the implement
    // step failed.
    EXPECT_EQ(Offsets().axleFlag, true);
    // Nothing after the failing page.
    EXPECT_TRUE(Sent(0x0201002E, 2).empty());
}

// ---- Machine ----

TEST_F(MachineSteps, TheMachinePageStateFollowsTypeNameReportAndLock)
{
    // The lock outranks everything else and disables all four lists. Without it a missing type
    // leaves only the type list open, a reported type closes only the type list, and the
    // connection list is open just when a machine is named and its type leaves a choice of
    // connection.
    struct Case {
        const char* what;
        MachineType_E value;
        bool typeChosen, named, reported, locked;
        KXMachine::State state;
        // type, model, name, connection lists: 1 enabled, 0 disabled
        int lists[4];
    };
    const Case cases[] = {
        {"locked", 1, true, true, false, true, KXMachine::kLocked, {0, 0, 0, 0}},
        {"no type", 1, false, false, false, false, KXMachine::kNoType, {1, 0, 0, 0}},
        {"tractor with a name", 1, true, true, false, false, KXMachine::kChosenConnectionApplies, {1, 1, 1, 1}},
        {"combine with a name", 3, true, true, false, false, KXMachine::kChosenConnectionFixed, {1, 1, 1, 0}},
        {"tractor without a name", 1, true, false, false, false, KXMachine::kNoName, {1, 1, 1, 0}},
        {"reported tractor", 1, true, true, true, false, KXMachine::kReportedChosenConnectionApplies, {0, 1, 1, 1}},
        {"reported forager", 4, true, true, true, false, KXMachine::kReportedChosenConnectionFixed, {0, 1, 1, 0}},
        {"reported, no name", 8, true, false, true, false, KXMachine::kReportedNoName, {0, 1, 1, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The numbered names give each case its own type and machine, because the records of
        // earlier cases stay in the root.
        const BDC_ERID type = MachineType("type " + std::to_string(++n), c.value);
        const BDC_ERID machine = c.named ? MachineNamed(type, BDC_ERID(), "M" + std::to_string(n)) : BDC_ERID();
        ChooseInCurrentSetup(c.typeChosen ? type : BDC_ERID(), machine, 5032);
        // The reported flag and the steering state are written for each case, also when they are
        // off, so that a case does not inherit them from the one before. Both are in place before
        // the page opens.
        Coordinator().OnRulesFlagsChanged(c.reported ? 1 : 0);
        Offer(GuidanceUpdate(13, 0, c.locked ? 4 : 0));  // the steering state
        OpenMachinePage();
        EXPECT_EQ(Machine().GetState(), c.state);
        const std::uint16_t ids[] = {KXMachine::kTypeList, KXMachine::kModelList, KXMachine::kNameList,
                                     KXMachine::kConnectionList};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(LastEnable(ids[i]), c.lists[i]) << ids[i];
        // Next is offered once machine and connection are chosen, and while
        // locked, when the step has nothing to ask.
        const bool offered = c.locked || c.named;
        // 2176 is the indicator shown when Next is offered, and the null object hides it. The
        // named combine gets it although its connection list is disabled, because a fixed
        // connection also counts as chosen.
        EXPECT_EQ(LastNumericValue(KXMachine::kNextIndicator), offered ? 2176 : 0xFFFF);
    }
}

TEST_F(MachineSteps, TheConnectionListFollowsTheMachineType)
{
    struct Case {
        MachineType_E value;
        std::vector<std::uint32_t> offered;
        std::uint32_t shown;  // 0: the leading entry
        bool enabled;
    };
    // Type 1 keeps the drawbar (5032) from the current setup. Type 2 does not offer it, so the
    // selection falls back to the empty leading entry. The remaining types here are fixed to 5148,
    // the self-propelled connection, so their list is disabled although it still holds the five
    // values.
    const Case cases[] = {
        {1, {5031, 5146, 5032, 5147, 5148}, 5032, true},
        {2, {5031, 5148}, 0, true},  // the setup's drawbar is not offered
        {3, {5031, 5146, 5032, 5147, 5148}, 5148, false},
        {4, {5031, 5146, 5032, 5147, 5148}, 5148, false},
        {5, {5031, 5146, 5032, 5147, 5148}, 5148, false},
        {6, {5031, 5146, 5032, 5147, 5148}, 5148, false},
        {10, {5031, 5146, 5032, 5147, 5148}, 5148, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const BDC_ERID type = MachineType("type " + std::to_string(c.value), c.value);
        ChooseInCurrentSetup(type, MachineNamed(type, BDC_ERID(), "M"), 5032);
        OpenMachinePage();
        const std::vector<DefinedTypeValue>& values = Machine().GetConnectionValues();
        // One more than the offered values, for the leading entry that stands for no connection.
        // Offered value i is therefore at index i + 1.
        ASSERT_EQ(values.size(), c.offered.size() + 1);
        EXPECT_FALSE(values[0].IsValid());
        for (std::size_t i = 0; i < c.offered.size(); ++i)
            EXPECT_TRUE(CSDRIsMember(values[i + 1], kConnection, c.offered[i])) << i;
        DefinedTypeValue shown;
        ASSERT_TRUE(Machine().GetSelectedConnection(shown));
        if (c.shown == 0)
            EXPECT_FALSE(shown.IsValid());
        else
            EXPECT_TRUE(CSDRIsMember(shown, kConnection, c.shown));
        EXPECT_EQ(LastEnable(KXMachine::kConnectionList), c.enabled ? 1 : 0);
        // A pick of another connection is put back by the next state update.
        Pick(Machine().GetConnectionList(), 1);
        Machine().UpdateState();
        // Index 1 is 5031, the first offered value. None of the cases shows 5031, so after the
        // update the selection must have left index 1.
        EXPECT_EQ(Machine().GetConnectionList().GetSelectedIndex() == 1, c.shown == 5031);
    }
}

TEST_F(MachineSteps, NextWithoutAMachineOrAConnectionStaysOnThePage)
{
    const BDC_ERID tractor = MachineType("Tractor", 1);
    const BDC_ERID own = MachineNamed(tractor, BDC_ERID(), "Own");
    struct Case {
        const char* what;
        BDC_ERID machine;
        std::uint32_t connection;
        bool goesOn;
    };
    // The machine alone is not enough. 5147 is used for the passing case because a tractor offers
    // it, so opening the page does not drop it.
    const Case cases[] = {
        {"neither", BDC_ERID(), 0, false},
        {"a machine, no connection", own, 0, false},
        {"both", own, 5147, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChooseInCurrentSetup(tractor, c.machine, c.connection);
        OpenMachinePage();
        // Removes earlier messages, so that the count below covers the Next event only.
        Drain(currentSetupQueue);
        PageEvent(UI_PAGE_NEXT, "KXMachine");
        EXPECT_EQ(Visible(), Page(c.goesOn ? "KXMachineOffsets" : "KXMachine"));
        // Only a step that goes on commits.
        EXPECT_EQ(Sent(0x0201002F, 2).size(), c.goesOn ? 1u : 0u);
    }
}

TEST_F(MachineSteps, ATypeReportedByTheDocumentationLocksOnlyTheTypeList)
{
    const BDC_ERID tractor = MachineType("Tractor", 1);
    ChooseInCurrentSetup(tractor, BDC_ERID(), 0);
    // Flag 1 tells the coordinator that the type is reported. The current setup already holds the
    // tractor, but neither a machine nor a connection.
    Coordinator().OnRulesFlagsChanged(1);
    OpenMachinePage();
    EXPECT_EQ(LastEnable(KXMachine::kTypeList), 0);
    // A model and a machine can still be typed.
    TypeInto(Machine().GetModelList(), "Series 7");
    ASSERT_FALSE(Machine().model.IsUndefined());
    TypeInto(Machine().GetNameList(), "North");
    ASSERT_FALSE(Machine().machine.IsUndefined());
    EXPECT_EQ(Coordinator().GetName(Machine().model), "Series 7");
    EXPECT_EQ(Coordinator().GetName(Machine().machine), "North");
    EXPECT_EQ(Machine().GetState(), KXMachine::kReportedChosenConnectionApplies);
    // The machine is committed at once, with its model.
    const std::vector<Bytes> commits = Sent(0x0201002F, 2);
    // Typing the model sends nothing by itself. The single message comes from the machine and
    // carries the model along, at offset 40 before the machine at 56.
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(IdAt(commits[0], 40), Machine().model);
    EXPECT_EQ(IdAt(commits[0], 56), Machine().machine);
}

TEST_F(MachineSteps, BadTypedNamesCreateNothing)
{
    const BDC_ERID tractor = MachineType("Tractor", 1);
    MachineNamed(tractor, BDC_ERID(), "Own");
    ChooseInCurrentSetup(tractor, BDC_ERID(), 0);
    OpenMachinePage();
    // The blank name is refused as empty, and "own" as a duplicate of "Own", so names are compared
    // without regard to case. The popup checked after the loop belongs to the second input.
    for (const char* typed : {"   ", "own"}) {
        SCOPED_TRACE(typed);
        TypeInto(Machine().GetNameList(), typed);
        EXPECT_EQ(MachinesOfType(tractor), std::vector<std::string>{"Own"});
    }
    EXPECT_EQ(Visible(), Page("KXAddListItemErrorDuplicatePopup"));
}

TEST_F(MachineSteps, TheBasicSetupTwiceMakesOneMachineAndCommitsItsThreeIds)
{
    const BDC_ERID tractor = MachineType("Tractor", 1);
    ImplementTypeFor(tractor);
    // A second type in the root makes sure that the basic setup chooses the tractor and does not
    // depend on there being only one type.
    MachineType("Sprayer", 2);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        OpenEasyStart();
        Release(KXModeSetup::kBasicSetupButton);
        ASSERT_EQ(Visible(), Page("KXImplementWidth"));
        EXPECT_EQ(MachinesOfType(tractor), std::vector<std::string>{"xxxx"});
        // The selection message, byte for byte: kind 2, type, no model, machine.
        const std::vector<Bytes> commits = Sent(0x0201002F, 2);
        // The second run finds the machine of the first and uses it again, so only the step itself
        // commits.
        ASSERT_EQ(commits.size(), run == 0 ? 2u : 1u);  // the new machine at once, then the step
        const Bytes& m = commits.back();
        // The ids for type, model and machine take 16 bytes each and follow a 24-byte start, at
        // offsets 24, 40 and 56: 24 + 3 * 16 = 72. The message repeats this size at offset 4.
        ASSERT_EQ(m.size(), 72u);
        EXPECT_EQ(WordAt(m, 4), 72u);
        EXPECT_EQ(IdAt(m, 24), tractor);
        EXPECT_TRUE(IdAt(m, 40).IsUndefined());
        EXPECT_EQ(Coordinator().GetName(IdAt(m, 56)), "xxxx");
        // The tractor's default connection, the drawbar.
        DefinedTypeValue connection;
        ASSERT_TRUE(Machine().GetSelectedConnection(connection));
        EXPECT_TRUE(CSDRIsMember(connection, kConnection, 5032));
    }
}

TEST_F(MachineSteps, WithoutMachineTypesTheBasicSetupFails)
{
    OpenEasyStart();
    Release(KXModeSetup::kBasicSetupButton);
    EXPECT_EQ(Visible(), Page("BasicSetupFailedPopup"));
    // With no types at all, both the tractor and the general selection fail. Each logs its message
    // once, and the step ends before it commits anything.
    EXPECT_EQ(Count("KXMachine::SelectAllDefaults tractor type not found!"), 1u);
    EXPECT_EQ(Count("KXMachine::SelectAllDefaults machine type not found!"), 1u);
    EXPECT_TRUE(Sent(0x0201002F, 2).empty());
}

// ---- Workers, on the program's task data database ----

std::int32_t CurrentWorker()
{
    TaskConfigDataObject* record = TaskConfigDataObject::GetInstance();
    // The record is locked while it is read. The result is copied out before the lock is released
    // at the end of the function.
    TaskConfigDataObjectLock lock(record);
    return record->workerId;
}

TEST_F(MachineWorkers, TheWorkerListShowsLastNamesAndATypedWorkerIsStoredAndBecomesTheCurrentOne)
{
    // Worker 0 means that no worker is documented, which gives the test a known start.
    KXMachine::SetCurrentWorker(0);
    OpenMachinePage();
    KXIDListField& list = Machine().GetWorkerList();
    // Nothing to manage yet.
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(LastListItem(KXMachine::kWorkerList, 254), 0xFFFF);

    // The apostrophe has to come through the database and back into the list unchanged.
    TypeInto(list, "O'Neill");
    std::vector<KXTaskDataAccess::Worker> workers;
    ASSERT_TRUE(KXTaskDataAccess::Database().GetWorkers(workers));
    ASSERT_EQ(workers.size(), 1u);
    EXPECT_EQ(workers[0].lastName, "O'Neill");
    // A worker typed on the display gets a negative id, so code that handles worker ids must not
    // take a negative value for "none"; that is 0.
    EXPECT_LT(workers[0].id, 0);
    EXPECT_EQ(CurrentWorker(), workers[0].id);
    std::string text;
    ASSERT_EQ(list.GetItemCount(), 3);
    ASSERT_TRUE(list.GetItemText(2, text));
    EXPECT_EQ(text, "O'Neill");
    // The cast brings the list's id to the signed type of worker ids, since the one compared here
    // is negative.
    EXPECT_EQ(static_cast<std::int32_t>(list.GetSelectedID()), workers[0].id);
    EXPECT_EQ(LastListItem(KXMachine::kWorkerList, 254), KXMachine::kManageWorkers);

    // The manage entry opens the workers' clean-up and keeps the worker.
    Pick(list, 254);
    EXPECT_EQ(Main().GetGeneralCoordinator().GetDataCleanupManager().GetListKind(), KXDataCleanupManager::kWorkers);
    // Picking the manage entry is an action and not a choice, so the selection goes back to the
    // typed worker at index 2.
    EXPECT_EQ(list.GetSelectedIndex(), 2);
    EXPECT_EQ(CurrentWorker(), workers[0].id);
    // The leading entry documents no worker.
    Pick(list, 0);
    EXPECT_EQ(CurrentWorker(), 0);
}

TEST_F(MachineWorkers, WithTheDatabaseClosedTheListHasOnlyItsEntriesAndATypedWorkerIsNone)
{
    {
        // A stored worker proves the point below: if the closed database were still read, the list
        // would have three items. The block releases the accessor before Close().
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ASSERT_NE(accessor.NewWorker("Smith"), 0);
    }
    Close();
    // Any id other than 0 would do. It makes the 0 at the end a visible change.
    KXMachine::SetCurrentWorker(-7);
    OpenMachinePage();
    KXIDListField& list = Machine().GetWorkerList();
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(LastListItem(KXMachine::kWorkerList, 254), 0xFFFF);
    TypeInto(list, "Jones");
    EXPECT_EQ(CurrentWorker(), 0);
    EXPECT_EQ(list.GetItemCount(), 2);
}

// ---- Machine offsets ----

TEST_F(MachineSteps, ThePictureFollowsTypeAndChoices)
{
    struct Case {
        MachineType_E type;
        bool lateralSide, axle, selfPropelled;
        std::uint16_t picture;
    };
    // The variant adds up from the choices: 1 when the lateral side is false, 2 when the axle flag
    // is set and 4 when the machine is self-propelled. The first row gives 1 + 0 + 4 = 5, the
    // third 1 + 2 + 0 = 3. The picture then depends on the type and the variant together.
    const Case cases[] = {
        {0, false, false, true, 4674},   // variant 5
        {2, true, false, true, 7558},    // variant 4
        {10, false, true, false, 6670},  // variant 3
        {1, true, false, false, 4676},   // variant 0
        {7, false, true, true, 4758},    // variant 7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        const BDC_ERID type = MachineType("type " + std::to_string(c.picture), c.type);
        const BDC_ERID machine = MachineNamed(type, BDC_ERID(), "M");
        ChooseInCurrentSetup(type, machine, c.selfPropelled ? 5148 : 5032);
        // The pages are not opened in this test, so the type and flags are set directly and
        // UpdatePicture() is called by hand.
        Machine().type = type;
        Offsets().lateralFlag = c.lateralSide;
        Offsets().axleFlag = c.axle;
        Offsets().UpdatePicture();
        Pump();
        // The first check looks at what reached the terminal, the second at the lookup by itself,
        // so a failure shows which of the two is wrong.
        EXPECT_EQ(LastNumericValue(KXMachineOffsets::kPicture), c.picture);
        EXPECT_EQ(KXMachineOffsets::PictureOf(c.type, Offsets().GetPictureVariant()), c.picture);
    }
    // Type 11 has no picture and yields the null object id.
    EXPECT_EQ(KXMachineOffsets::PictureOf(11, 0), 0xFFFF);
}

TEST_F(MachineSteps, TheDerivedDistanceIsNeverNegative)
{
    struct Case {
        double axle, inlineOffset;
        bool selfPropelled;
        double distance;
    };
    // Self-propelled machines take axle minus inline offset, held at 0: 30 - 10 = 20, but 10 - 30
    // = -20 becomes 0. The others add the two, 10 + 30 = 40.
    const Case cases[] = {
        {30.0, 10.0, true, 20.0}, {10.0, 30.0, true, 0.0}, {10.0, 10.0, true, 0.0}, {10.0, 30.0, false, 40.0}};
    for (const Case& c : cases)
        EXPECT_EQ(KXMachineOffsets::DerivedDistance(c.axle, c.inlineOffset, c.selfPropelled), c.distance);

    // On the page, for a self-propelled machine of type 2.
    const BDC_ERID type = MachineType("Sprayer", 2);
    ChooseInCurrentSetup(type, MachineNamed(type, BDC_ERID(), "S"), 5148);
    Machine().type = type;
    Offsets().GetAxleOffsetField().SetValue(167, "in", 10.0);
    Offsets().GetInlineOffsetField().SetValue(166, "in", 30.0);
    Offsets().UpdatePicture();
    // Starts at -1, which the page can never show, so the 0 below must have been read from the
    // field.
    double shown = -1.0;
    ASSERT_TRUE(Offsets().GetDerivedDistanceField().GetValueInUnit("in", shown));
    EXPECT_EQ(shown, 0.0);
}

// The hitch to GPS distance on the page for every machine type, in its unit;
// until both offsets it comes from are known it is hidden over its "--".
TEST_F(MachineSteps, TheHitchToGpsDistanceIsShownForEveryMachineOnceItsOffsetsAreKnown)
{
    const std::uint16_t group = kx3::cormira::DerivedDistanceGroup.id;
    const auto lastShown = [&] {
        int shown = -1;
        // Hide/Show commands (0xA0) carry 1 for show and 0 for hide in byte 3. A result of -1
        // means that no command for the group was sent.
        for (const Bytes& c : sent)
            if (c.size() >= 4 && c[0] == 0xA0 && (c[1] | c[2] << 8) == group)
                shown = c[3];
        return shown;
    };
    struct Case {
        MachineType_E type;
        std::uint32_t connection;
        double axle, inlineOffset, distance;
    };
    const Case cases[] = {
        {1, 5032, 46.9, 71.7, 118.6},  // a tractor: both offsets add up
        {7, 5032, 10.0, 20.0, 30.0},
        {2, 5148, 52.2, 20.0, 32.2},  // self-propelled: the difference
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const BDC_ERID type = MachineType("type " + std::to_string(c.type), c.type);
        ChooseInCurrentSetup(type, MachineNamed(type, BDC_ERID(), "M"), c.connection);
        Machine().type = type;
        Offsets().GetAxleOffsetField().SetValue(167, "in", c.axle);
        Offsets().GetInlineOffsetField().SetValue(166, "in", c.inlineOffset);
        // With the list cleared, lastShown() needs a command from this very update. A group that
        // is already visible must be shown again.
        sent.clear();
        Offsets().UpdatePicture();
        Pump();
        double shown = -1.0;
        ASSERT_TRUE(Offsets().GetDerivedDistanceField().GetValueInUnit("in", shown));
        // The sums of decimal fractions are not exact in binary, so 46.9 + 71.7 is compared with a
        // small tolerance.
        EXPECT_NEAR(shown, c.distance, 1e-9);
        EXPECT_EQ(lastShown(), 1);
    }
    // An offset the page does not hold: "--" instead of a number.
    Offsets().GetInlineOffsetField().SetDrawn(false);
    sent.clear();
    Offsets().UpdatePicture();
    Pump();
    EXPECT_EQ(lastShown(), 0);
}

TEST_F(MachineSteps, AnAxleThatCannotChangeOnlyExplainsWhy)
{
    const BDC_ERID sprayer = MachineType("Sprayer", 2);
    const BDC_ERID tractor = MachineType("Tractor", 1);
    for (const BDC_ERID& type : {sprayer, tractor}) {
        const bool changeable = type == tractor;
        SCOPED_TRACE(changeable);
        // Connection 5031 is offered for both types. With one that the sprayer does not offer,
        // Next would stay on the machine page and the offsets would never open.
        ChooseInCurrentSetup(type, MachineNamed(type, BDC_ERID(), "M"), 5031);
        OpenMachinePage();
        PageEvent(UI_PAGE_NEXT, "KXMachine");
        ASSERT_EQ(Visible(), Page("KXMachineOffsets"));
        EXPECT_EQ(Offsets().IsAxleChangeable(), changeable);
        const bool before = Offsets().axleFlag;
        Release(KXMachineOffsets::kAxleButton);
        EXPECT_EQ(Visible(), Page(changeable ? "KXMachineOffsets" : "NonSteeringAxlePopup"));
        // Pressing the button flips the flag for the tractor. For the sprayer it opens the popup
        // and the flag stays as it was.
        EXPECT_EQ(Offsets().axleFlag, changeable ? !before : before);
    }
}

TEST_F(MachineSteps, TheOffsetsCommitTheirValuesTheAxleAndTheSteeringKitsSettings)
{
    const BDC_ERID tractor = MachineType("Tractor", 1);
    ChooseInCurrentSetup(tractor, MachineNamed(tractor, BDC_ERID(), "Own"), 5032);
    SetSteeringUnits(true, false);
    // The kit's offsets are sent along with the commit only under the conditions set up here:
    // steering units are reported, and the kit's settings have arrived once.
    Offer(Message(0x02030093, 132));  // the kit's settings are known
    Machine().type = tractor;
    struct Case {
        double lateral;
        bool side;
        std::uint32_t member;
    };
    // At a lateral offset of 0 the side has no meaning, and both flags give 5029. At 12 the flag
    // decides between 5030 and 5028.
    const Case cases[] = {{0.0, true, 5029}, {0.0, false, 5029}, {12.0, true, 5030}, {12.0, false, 5028}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lateral + c.side);
        // This has to come first in each round: it fills the fields with the tractor's defaults
        // and sets the lateral offset to 0, which the lines below then overwrite.
        ASSERT_TRUE(Offsets().CommitBasicValues());
        Offsets().GetLateralOffsetField().SetValue(142, "in", c.lateral);
        Offsets().GetKitOffset1Field().SetValue(175, "cm", 123.0);
        Offsets().GetKitOffset2Field().SetValue(176, "cm", 25.0);
        Offsets().lateralFlag = c.side;
        // Drops what the basic commit queued, so that the counts below cover the wizard commit
        // alone.
        Drain(currentSetupQueue);
        Drain(guidanceQueue);
        Offsets().CommitWizardValues();
        const std::vector<Bytes> all = Drain(currentSetupQueue);
        // The offsets go out first as kind 1, then the axle separately as kind 5.
        ASSERT_EQ(all.size(), 2u);
        const Bytes& offsets = all[0];
        ASSERT_EQ(offsets.size(), 288u);
        EXPECT_EQ(WordAt(offsets, 0), 0x0201002Eu);
        EXPECT_EQ(WordAt(offsets, 20), 1u);
        EXPECT_EQ(DoubleAt(offsets, 32), c.lateral);
        EXPECT_EQ(WordAt(offsets, 48), c.member);
        // The tractor's basic defaults, in inches.
        EXPECT_NEAR(DoubleAt(offsets, 56), 71.7, 1e-9);
        EXPECT_NEAR(DoubleAt(offsets, 80), 46.9, 1e-9);
        const Bytes& axle = all[1];
        EXPECT_EQ(WordAt(axle, 20), 5u);
        EXPECT_EQ(WordAt(axle, 24), 21u);
        // The kit's two settings, in whole centimetres.
        const std::vector<Bytes> settings = Drain(guidanceQueue);
        ASSERT_EQ(settings.size(), 2u);
        // Looks for the value as two bytes, low byte first, anywhere from offset 20 on: 123 is
        // 0x7B, 0x00. The check proves that the value is in the message, not where. The bound i +
        // 2 keeps the second byte inside the message.
        const auto holds = [](const Bytes& m, std::uint16_t value) {
            for (std::size_t i = 20; i + 2 <= m.size(); ++i)
                if (m[i] == std::uint8_t(value) && m[i + 1] == std::uint8_t(value >> 8))
                    return true;
            return false;
        };
        EXPECT_TRUE(holds(settings[0], 123));
        EXPECT_TRUE(holds(settings[1], 25));
    }
    // The commit appended the implement steps.
    MaskManagerEndWizard();
    // A new wizard with the offsets page alone gives a known start, so the seven pages afterwards
    // are this one and six that the commit appended.
    MaskManagerAddWizardPage("KXMachineOffsets");
    MaskManagerStartWizard();
    Offsets().CommitWizardValues();
    EXPECT_EQ(TheUIPageManager().GetWizardPages().GetHandles().size(), 7u);
}

TEST_F(MachineSteps, TheBasicDefaultsOfAReportedType2MachineAndOfOthers)
{
    struct Case {
        MachineType_E type;
        bool reported;
        double axle, inlineOffset;
    };
    // Only the tractor and a reported machine of type 2 have defaults of their own. The same type
    // 2 without the report gets zeros, so the report and not just the type decides.
    const Case cases[] = {{1, false, 46.9, 71.7}, {2, true, 52.2, 156.5}, {2, false, 0.0, 0.0}, {7, false, 0.0, 0.0}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + c.reported);
        Machine().type = MachineType("type " + std::to_string(++n), c.type);
        Coordinator().OnRulesFlagsChanged(c.reported ? 1 : 0);
        // Cleared first, so that true at the end shows that the commit set it, also for types
        // whose offsets are 0.
        Offsets().axleFlag = false;
        EXPECT_TRUE(Offsets().CommitBasicValues());
        double axle = -1, inlineOffset = -1, lateral = -1;
        ASSERT_TRUE(Offsets().GetAxleOffsetField().GetValueInUnit("in", axle));
        ASSERT_TRUE(Offsets().GetInlineOffsetField().GetValueInUnit("in", inlineOffset));
        ASSERT_TRUE(Offsets().GetLateralOffsetField().GetValueInUnit("in", lateral));
        EXPECT_NEAR(axle, c.axle, 1e-9);
        EXPECT_NEAR(inlineOffset, c.inlineOffset, 1e-9);
        EXPECT_EQ(lateral, 0.0);
        EXPECT_TRUE(Offsets().axleFlag);
    }
}

}  // namespace
}  // namespace uiapp_test
