/*
 * Exercises the three implement steps of the setup wizard: selection, offsets and width. A test
 * prepares the setup data root, the current setup and the rule flags, then drives a page with
 * simulated operator input or calls it directly. Results are read in two places: sent holds the
 * commands that went to the display, and currentSetupQueue holds the messages with which a page
 * commits its values. Both collect over time, so tests clear or drain them before a step whose
 * output they count, and pump before they read sent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BDC/BDC_ImplementType.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXImplementOffsets.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXImplementSelection.hpp"
#include "CormiraKX3UIApp/Pages/Setup/KXImplementWidth.hpp"
#include "CSDR/ImplementWidthSettings.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "FieldTestSupport.hpp"
#include "SetupFixture.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UINumericField.hpp"

namespace uiapp_test {
namespace {

using uisupport_test::NumberChange;
using uisupport_test::StringChange;

// Sent() compares these two with the words at offsets 0 and 20 of a queued message.
constexpr std::uint32_t kCommitSelection = 0x0201002F;
constexpr std::uint32_t kImplementKind = 3;

// The implement steps over a setup data root of the test's, with a tractor
// type chosen on the machine step.
class ImplementSteps : public SetupApp {
protected:
    void SetUp() override
    {
        SetupApp::SetUp();
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsEnglish");
        // The type must exist before its id can be used. It goes both into the current setup and
        // straight into the machine page, because the machine step itself is not run here.
        tractor = MachineType("Tractor", 1);
        WriteCurrent([&](CSDRDataObjectWriter& w) { w.SetMachineTypeERID(tractor); });
        Coordinator().GetMachinePage().type = tractor;
    }
    KXImplementSelection& Selection() { return Coordinator().GetImplementSelectionPage(); }
    KXImplementOffsets& Offsets() { return Coordinator().GetImplementOffsetsPage(); }
    KXImplementWidth& Width() { return Coordinator().GetImplementWidthPage(); }
    // The last Change Child Position of the child in the parent; {-1, -1} none.
    std::pair<int, int> LastPosition(std::uint16_t parent, std::uint16_t child) const
    {
        // Parent, child, x and y are 16-bit numbers with the low byte first, starting at bytes 1,
        // 3, 5 and 7. Later matches overwrite earlier ones, so the result is where the child
        // finally stands.
        std::pair<int, int> last{-1, -1};
        for (const Bytes& c : sent)
            if (c.size() >= 9 && c[0] == 0xB4 && (c[1] | c[2] << 8) == parent && (c[3] | c[4] << 8) == child)
                last = {c[5] | c[6] << 8, c[7] | c[8] << 8};
        return last;
    }

    // Creates an implement type under the tractor type and gives it its numeric value in a second
    // step, as creation takes only the name. The root stays locked over both. The checks are
    // EXPECT and not ASSERT because ASSERT cannot be used in a function that returns a value.
    BDC_ERID ImplementType(const std::string& name, ImplementType_E value)
    {
        BDC_SetupRootLock lock(root);
        BDC_ERID erid;
        EXPECT_EQ(root->NewImplementType(name, erid, tractor), 0u);
        BDC_ImplementType* type = nullptr;
        EXPECT_EQ(root->GetImplementType(erid, type), 0u);
        type->SetImplementTypeValue(value);
        return erid;
    }
    BDC_ERID Model(const BDC_ERID& type, const std::string& name)
    {
        BDC_SetupRootLock lock(root);
        BDC_ERID erid;
        EXPECT_EQ(root->NewImplementModel(name, erid, type, nullptr), 0u);
        return erid;
    }
    // An undefined model, BDC_ERID(), creates an implement that belongs to the type alone.
    BDC_ERID Implement(const BDC_ERID& type, const BDC_ERID& model, const std::string& name)
    {
        BDC_SetupRootLock lock(root);
        BDC_ERID erid;
        EXPECT_EQ(root->NewImplement(type, name, erid, model), 0u);
        return erid;
    }
    // Asks the coordinator for the stored implements and not the page's list, so it shows what was
    // really created.
    std::vector<std::string> ImplementsOfType(const BDC_ERID& type)
    {
        std::vector<BDC_NameIDPair> pairs;
        Coordinator().GetImplementNamesForType(type, pairs);
        std::vector<std::string> names;
        for (const BDC_NameIDPair& pair : pairs)
            names.push_back(pair.GetName());
        return names;
    }
    // Pass BDC_ERID() for whatever is not to be chosen. An open page is not refreshed here;
    // OpenSelection does that, so call this first.
    void ChooseInCurrentSetup(const BDC_ERID& type, const BDC_ERID& model, const BDC_ERID& implement)
    {
        WriteCurrent([&](CSDRDataObjectWriter& w) {
            w.SetImplementTypeERID(type, 1);
            w.SetImplementModelERID(model, 1);
            w.SetImplementNameERID(implement, 1);
        });
    }
    // The page alone in a wizard, shown after its refresh.
    void OpenSelection()
    {
        // A loop may come here with the page or a popup of the last case still open; both are
        // closed so that the check at the end speaks for the new page.
        MaskManagerEndWizard();
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
        MaskManagerAddWizardPage("KXImplementSelection");
        MaskManagerStartWizard();
        // The refresh makes the page take up the setup, flags and steering state prepared before
        // the call.
        Selection().RequestRefresh(false);
        Pump();
        ASSERT_EQ(Visible(), Page("KXImplementSelection"));
    }
    // Works in the operator's two steps: choosing the list's entry for a new item, then sending
    // the text to the string input that belongs to the list. The text is sent as given, blanks
    // included.
    void TypeInto(UIListField& list, const std::string& name)
    {
        Route(NumberChange(list.GetObjectId(), static_cast<std::uint32_t>(list.GetOptionItemIndex())));
        Route(StringChange(list.GetStringInputField().GetObjectId(), name));
    }
    // The index must be one the list has. FindItem answers with a negative number for an absent
    // name, and the cast would turn that into a huge one.
    void Pick(UIListField& list, int index)
    {
        Route(NumberChange(list.GetObjectId(), static_cast<std::uint32_t>(index)));
    }
    // Gives the state byte of the last enable command (0xA1) for the object, or -1 when none was
    // sent, which keeps "disabled" (0) apart from "not touched".
    int LastEnable(std::uint16_t id) const
    {
        int last = -1;
        for (const Bytes& c : sent)
            if (c.size() >= 4 && c[0] == 0xA1 && Addresses(c, id))
                last = c[3];
        return last;
    }
    // Reads only the low 16 bits of the value, bytes 4 and 5, which is enough for the numbers
    // compared here, up to 0xFFFF. -1 means that no value was sent.
    int LastNumericValue(std::uint16_t id) const
    {
        int last = -1;
        for (const Bytes& c : sent)
            if (c.size() >= 6 && c[0] == 0xA8 && Addresses(c, id))
                last = c[4] | c[5] << 8;
        return last;
    }
    // Empties the whole queue and keeps only the messages of one type and kind; the others are
    // lost. A second call therefore sees only newer messages, so store the result if it is needed
    // twice.
    std::vector<Bytes> Sent(std::uint32_t type, std::uint32_t kind)
    {
        std::vector<Bytes> found;
        for (const Bytes& m : Drain(currentSetupQueue))
            if (WordAt(m, 0) == type && WordAt(m, 20) == kind)
                found.push_back(m);
        return found;
    }
    static std::string Shown(const UIListField& list)
    {
        std::string text;
        list.GetItemText(list.GetSelectedIndex(), text);
        return text;
    }
    // Compares the 16 bytes of the id at the offset; a message too short to hold them counts as
    // not carrying it. In a selection commit the type is at 24, the model at 40 and the implement
    // at 56.
    static bool Carries(const Bytes& message, std::size_t offset, const BDC_ERID& erid)
    {
        return message.size() >= offset + 16 && std::memcmp(message.data() + offset, erid.GetID(), 16) == 0;
    }

    // The machine type under which ImplementType() creates its types.
    BDC_ERID tractor;
};

TEST_F(ImplementSteps, ThePageStateFollowsTypeNameReportAndLock)
{
    struct Case {
        const char* what;
        bool typeChosen, named, reported, locked;
        KXImplementSelection::State state;
        int lists[3];  // type, model, name: 1 enabled, 0 disabled
        int next;      // what 3241 points at
    };
    // The table also fixes which condition wins: a lock disables all three lists even with type
    // and name chosen, and a reported type disables only the type list. The indicator points at
    // 2176 when the step is locked or a name is chosen, and at 0xFFFF when the name is still open.
    const Case cases[] = {
        {"locked", true, true, false, true, KXImplementSelection::kLocked, {0, 0, 0}, 2176},
        {"no type", false, false, false, false, KXImplementSelection::kNoType, {1, 0, 0}, 0xFFFF},
        {"named", true, true, false, false, KXImplementSelection::kNamed, {1, 1, 1}, 2176},
        {"no name", true, false, false, false, KXImplementSelection::kNoName, {1, 1, 1}, 0xFFFF},
        {"reported, named", true, true, true, false, KXImplementSelection::kReportedNamed, {0, 1, 1}, 2176},
        {"reported, no name", true, false, true, false, KXImplementSelection::kReportedNoName, {0, 1, 1}, 0xFFFF},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a type of its own, numbered by n, so implements of earlier cases cannot
        // turn up in its name list.
        const BDC_ERID type = ImplementType("type " + std::to_string(++n), 1);
        const BDC_ERID implement = c.named ? Implement(type, BDC_ERID(), "I" + std::to_string(n)) : BDC_ERID();
        ChooseInCurrentSetup(c.typeChosen ? type : BDC_ERID(), BDC_ERID(), implement);
        // Flag value 3 makes the implement type count as reported. This and the steering state
        // must be set before the page opens, since its state is worked out from them.
        Coordinator().OnRulesFlagsChanged(c.reported ? 3 : 0);
        Offer(GuidanceUpdate(13, 0, c.locked ? 4 : 0));  // the steering state
        OpenSelection();
        EXPECT_EQ(Selection().GetState(), c.state);
        const std::uint16_t ids[] = {KXImplementSelection::kTypeList, KXImplementSelection::kModelList,
                                     KXImplementSelection::kNameList};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(LastEnable(ids[i]), c.lists[i]) << ids[i];
        EXPECT_EQ(LastNumericValue(KXImplementSelection::kNextIndicator), c.next);
        EXPECT_EQ(Selection().GetHelpPageName(),
                  c.locked ? "KXPageDisabledRecordingAndHelmsureHelp" : "KXImplementSelectionHelp");
        if (c.locked) {
            // Nothing is chosen, and that is a success.
            Drain(currentSetupQueue);
            EXPECT_TRUE(Selection().CommitDefaults());
            EXPECT_EQ(Sent(kCommitSelection, kImplementKind).size(), 0u);
        }
    }
    // A track being recorded locks as well.
    Offer(GuidanceUpdate(13, 0, 0));
    // The steering state is back at 0, so only the recording can cause the lock here.
    Main().GetGuidanceCoordinator().SetCurveRecordingActive(true);
    OpenSelection();
    EXPECT_EQ(Selection().GetState(), KXImplementSelection::kLocked);
}

TEST_F(ImplementSteps, ChoosingATypeResetsModelAndNameAndListsTheTypesImplements)
{
    const BDC_ERID seeder = ImplementType("Seeder", 1);
    const BDC_ERID sprayer = ImplementType("Sprayer", 2);
    const BDC_ERID model = Model(seeder, "S-Model");
    const BDC_ERID own = Implement(seeder, model, "Own seeder");
    // One sprayer implement has no model and the other has one, so that the list without a model
    // chosen must show both.
    Implement(sprayer, BDC_ERID(), "Boom A");
    Implement(sprayer, Model(sprayer, "P-Model"), "Boom B");
    ChooseInCurrentSetup(seeder, model, own);
    OpenSelection();
    ASSERT_EQ(Selection().GetSelectedNameERID(), own);
    ASSERT_EQ(Selection().GetSelectedModelERID(), model);

    Pick(Selection().GetTypeList(), Selection().GetTypeList().FindItem("Sprayer"));
    EXPECT_EQ(Selection().GetSelectedTypeERID(), sprayer);
    EXPECT_EQ(Selection().GetModelList().GetSelectedIndex(), 0);
    EXPECT_EQ(Selection().GetNameList().GetSelectedIndex(), 0);
    // No model: every implement of the type.
    EXPECT_LT(Selection().GetNameList().FindItem("Own seeder"), 0);
    // Entry 0 stands for no choice, so a real name is at 1 or later.
    EXPECT_GE(Selection().GetNameList().FindItem("Boom A"), 1);
    EXPECT_GE(Selection().GetNameList().FindItem("Boom B"), 1);
    EXPECT_EQ(Selection().GetState(), KXImplementSelection::kNoName);

    // Next without a name commits nothing and stays.
    Drain(currentSetupQueue);
    // The queue was drained just before, so anything found after this event would come from it.
    PageEvent(UI_PAGE_NEXT, "KXImplementSelection");
    EXPECT_EQ(Visible(), Page("KXImplementSelection"));
    EXPECT_TRUE(Sent(kCommitSelection, kImplementKind).empty());

    // A name chosen: next commits type, no model, implement.
    Pick(Selection().GetNameList(), Selection().GetNameList().FindItem("Boom A"));
    EXPECT_EQ(Selection().GetState(), KXImplementSelection::kNamed);
    PageEvent(UI_PAGE_NEXT, "KXImplementSelection");
    const std::vector<Bytes> commits = Sent(kCommitSelection, kImplementKind);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_TRUE(Carries(commits[0], 24, sprayer));
    EXPECT_TRUE(IdAt(commits[0], 40).IsUndefined());
    EXPECT_TRUE(Carries(commits[0], 56, Selection().implement));
    // Still the two made above: choosing and committing have created no further implement.
    EXPECT_EQ(ImplementsOfType(sprayer).size(), 2u);
}

TEST_F(ImplementSteps, TypedModelsAndNamesAreCreatedOnceAndBadOnesCreateNothing)
{
    const BDC_ERID seeder = ImplementType("Seeder", 1);
    ChooseInCurrentSetup(seeder, BDC_ERID(), BDC_ERID());
    OpenSelection();
    // The blanks around the name are cut off before it is stored, so the entry shown is "Drill 6".
    TypeInto(Selection().GetModelList(), "  Drill 6  ");
    ASSERT_GE(Selection().GetModelList().GetSelectedIndex(), 1);
    EXPECT_EQ(Shown(Selection().GetModelList()), "Drill 6");
    const BDC_ERID model = Selection().GetSelectedModelERID();
    EXPECT_FALSE(model.IsUndefined());

    TypeInto(Selection().GetNameList(), "North drill");
    EXPECT_EQ(ImplementsOfType(seeder), std::vector<std::string>{"North drill"});
    EXPECT_EQ(Shown(Selection().GetNameList()), "North drill");
    EXPECT_EQ(Selection().GetState(), KXImplementSelection::kNamed);

    // Blank: the entry stays open, no popup; a duplicate (in any case)
    // selects the one there is and says so.
    struct Bad {
        const char* name;
        const char* model;
        const char* popup;
    };
    // Each pass tries a bad name and then a bad model. Popups are closed before each attempt, so
    // the visible page tells the outcome of that attempt alone. The model selected before has to
    // survive both passes.
    for (const Bad& bad :
         {Bad{"   ", "   ", nullptr}, Bad{"north DRILL", "drill 6", "KXAddListItemErrorDuplicatePopup"}}) {
        SCOPED_TRACE(bad.name);
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
        TypeInto(Selection().GetNameList(), bad.name);
        EXPECT_EQ(ImplementsOfType(seeder), std::vector<std::string>{"North drill"});
        EXPECT_EQ(Visible(), Page(bad.popup != nullptr ? bad.popup : "KXImplementSelection"));
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
        TypeInto(Selection().GetModelList(), bad.model);
        EXPECT_EQ(Visible(), Page(bad.popup != nullptr ? bad.popup : "KXImplementSelection"));
        EXPECT_EQ(Selection().GetSelectedModelERID(), model);
    }
    std::vector<BDC_NameIDPair> models;
    Coordinator().GetImplementModels(seeder, models);
    // Only "Drill 6" exists: neither the blank text nor "drill 6" in lower case has added a model.
    EXPECT_EQ(models.size(), 1u);
}

TEST_F(ImplementSteps, FullListsRefuseTheirNewEntryAndCreateNothing)
{
    const BDC_ERID seeder = ImplementType("Seeder", 1);
    for (int n = 0; n < 252; ++n) {
        Model(seeder, "Model " + std::to_string(n));
        Implement(seeder, BDC_ERID(), "Drill " + std::to_string(n));
    }
    ChooseInCurrentSetup(seeder, BDC_ERID(), BDC_ERID());
    OpenSelection();
    // 254 entries are the 252 items plus two of the list's own: the one for no choice at index 0
    // and the one for typing a new item.
    ASSERT_EQ(Selection().GetModelList().GetItemCount(), 254);
    ASSERT_EQ(Selection().GetNameList().GetItemCount(), 254);
    for (KXBDCListField* list : {&Selection().GetModelList(), &Selection().GetNameList()}) {
        SCOPED_TRACE(list->GetObjectId());
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
        TypeInto(*list, "One more");
        EXPECT_EQ(Visible(), Page("KXAddListItemErrorFullPopup"));
        // A refused entry falls back to no choice, so the entry for a new item does not stay
        // selected.
        EXPECT_EQ(list->GetSelectedIndex(), 0);
        EXPECT_LT(list->FindItem("One more"), 0);
    }
    std::vector<BDC_NameIDPair> models;
    Coordinator().GetImplementModels(seeder, models);
    EXPECT_EQ(models.size(), 252u);
    EXPECT_EQ(ImplementsOfType(seeder).size(), 252u);
}

TEST_F(ImplementSteps, TheBasicSetupCreatesItsImplementOnceAndFindsItAgain)
{
    const BDC_ERID tagged = ImplementType("Tagged", KXSetupCoordinator::kImplementTypeTagged);
    ImplementType("Other", 1);
    // The first run has to create the implement "xxxx", the second has to find it: the list of
    // names is the same after both, and each run sends exactly one commit. The tagged type must be
    // taken although another type exists.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Drain(currentSetupQueue);
        EXPECT_TRUE(Selection().CommitDefaults());
        EXPECT_EQ(ImplementsOfType(tagged), std::vector<std::string>{"xxxx"});
        EXPECT_EQ(Selection().GetSelectedTypeERID(), tagged);
        EXPECT_EQ(Shown(Selection().GetNameList()), "xxxx");
        const std::vector<Bytes> commits = Sent(kCommitSelection, kImplementKind);
        ASSERT_EQ(commits.size(), 1u);
        EXPECT_TRUE(Carries(commits[0], 24, tagged));
        EXPECT_TRUE(Carries(commits[0], 56, Selection().GetSelectedNameERID()));
    }
}

TEST_F(ImplementSteps, TheBasicSetupTakesTheFirstTypeOrFailsWithoutAny)
{
    // No tagged type, no type at all: fails with its line, nothing sent.
    EXPECT_FALSE(Selection().CommitDefaults());
    // Count looks for the logged line; exactly one is expected, from the single failed call above.
    EXPECT_EQ(Count("KXImplementSelection::SelectAllDefaults implement type not found!"), 1u);
    EXPECT_TRUE(Sent(kCommitSelection, kImplementKind).empty());

    // Without the tagged type, the first one listed.
    const BDC_ERID only = ImplementType("Plough", 3);
    EXPECT_TRUE(Selection().CommitDefaults());
    EXPECT_EQ(Selection().GetSelectedTypeERID(), only);
    EXPECT_EQ(ImplementsOfType(only), std::vector<std::string>{"xxxx"});

    // With the type reported by documentation the type stays as set up.
    const BDC_ERID other = ImplementType("Aaa", 1);
    ChooseInCurrentSetup(other, BDC_ERID(), BDC_ERID());
    // With the reported flag set, the type chosen in the current setup is kept, and "xxxx" is
    // created under it and not under "Plough", which the previous call took.
    Coordinator().OnRulesFlagsChanged(3);
    EXPECT_TRUE(Selection().CommitDefaults());
    EXPECT_EQ(Selection().GetSelectedTypeERID(), other);
    EXPECT_EQ(ImplementsOfType(other), std::vector<std::string>{"xxxx"});
}


TEST_F(ImplementSteps, TheBasicSetupFailsOnAFullNameListWithoutItsImplement)
{
    // A full list cannot take "xxxx": whatever was chosen before must not
    // pass as the default.
    const BDC_ERID tagged = ImplementType("Tagged", KXSetupCoordinator::kImplementTypeTagged);
    // 252 implements fill the list, as in the test of full lists, and none of them is called
    // "xxxx", so the basic setup can neither find its implement nor add it.
    for (int n = 0; n < 252; ++n)
        Implement(tagged, BDC_ERID(), "Drill " + std::to_string(n));
    ChooseInCurrentSetup(tagged, BDC_ERID(), BDC_ERID());
    Drain(currentSetupQueue);
    EXPECT_FALSE(Selection().CommitDefaults());
    EXPECT_EQ(Count("KXImplementSelection::SelectDefaultImplementModelAndName: Add implement name failed"), 1u);
    // The failure must also come before the commit: no selection may reach the queue.
    EXPECT_TRUE(Sent(kCommitSelection, kImplementKind).empty());
    EXPECT_EQ(ImplementsOfType(tagged).size(), 252u);
}

// ---- Implement offsets ----

TEST_F(ImplementSteps, TheOffsetsPictureFollowsTypeSideAndACarryingMachine)
{
    struct Case {
        ImplementType_E type;
        bool carried, harvesting;
        std::uint16_t sideSet, sideNotSet;
    };
    // sideSet and sideNotSet are the pictures for lateralFlag true and false. A carried implement
    // on a machine that does not harvest gets 4536 or 4537 whatever its type, as types 3 and 29
    // show; otherwise the type decides, and type 0 gets 4535 or 2646.
    const Case cases[] = {
        {3, false, false, 4555, 4554},
        {24, false, false, 7066, 7072},
        {29, false, false, 7071, 7077},
        {0, false, false, 4535, 2646},
        // A harvesting machine shows its implement by type whatever it carries.
        {3, true, true, 4555, 4554},
        {3, true, false, 4536, 4537},
        {29, true, false, 4536, 4537},
    };
    const BDC_ERID carrier = Coordinator().NewMachineName(tractor, BDC_ERID(), "Carrier");
    for (const Case& c : cases) {
        // Packs the case into one number for the failure text: type 3, carried, harvesting gives
        // 311.
        SCOPED_TRACE(c.type * 100 + c.carried * 10 + c.harvesting);
        // Type and side are set directly on the pages and the rest in the current setup, all of it
        // before UpdatePicture chooses the picture.
        Selection().type = ImplementType("type " + std::to_string(c.type), c.type);
        WriteCurrent([&](CSDRDataObjectWriter& w) {
            w.SetMachineNameERID(carrier);
            w.SetConnectionType(CSDRMakeDefined(1009, c.carried ? 5148 : 5032));
            w.SetIsHarvestingMachine(c.harvesting ? 1 : 0);
        });
        for (bool side : {true, false}) {
            Offsets().lateralFlag = side;
            Offsets().UpdatePicture();
            Pump();
            EXPECT_EQ(LastNumericValue(KXImplementOffsets::kPicture), side ? c.sideSet : c.sideNotSet);
        }
    }
    // The side button turns the picture over.
    Offsets().lateralFlag = true;
    Release(KXImplementOffsets::kSideButton);
    EXPECT_FALSE(Offsets().lateralFlag);
    EXPECT_EQ(LastNumericValue(KXImplementOffsets::kPicture), 4537);
}

TEST_F(ImplementSteps, TheBasicOffsetsFollowMachineAndReportedImplementType)
{
    struct Case {
        MachineType_E machine;
        ImplementType_E implement;
        bool reported;
        double front, length, inlineOffset;  // ft
    };
    // Machine type 1 has values of its own for implement types 1 and 19, but only when the type is
    // reported. Unreported types, and type 5 even when reported, get 13.5, 11.5 and 21.6 ft.
    // Machine type 7 gets 0 throughout.
    const Case cases[] = {
        {1, 1, false, 13.5, 11.5, 21.6},  {1, 1, true, 20.2, 3.4, 24.0},  {1, 19, true, 12.6, 4.5, 23.3},
        {1, 19, false, 13.5, 11.5, 21.6}, {1, 5, true, 13.5, 11.5, 21.6}, {7, 19, true, 0.0, 0.0, 0.0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The increment is needed beyond the trace: n also makes the names of the machine and
        // implement types below differ from case to case.
        SCOPED_TRACE(++n);
        Coordinator().GetMachinePage().type = MachineType("machine " + std::to_string(n), c.machine);
        Selection().type = ImplementType("implement " + std::to_string(n), c.implement);
        Coordinator().OnRulesFlagsChanged(c.reported ? 3 : 0);
        Drain(currentSetupQueue);
        ASSERT_TRUE(Offsets().CommitBasicValues());
        // The four numbers lie 24 bytes apart from offset 32: lateral, inline, front and length.
        // Each begins with the value as a double and has the pointer to its unit 8 bytes further
        // on; the word for the lateral side follows at 32 + 16 = 48.
        const std::vector<Bytes> all = Sent(0x0201002E, 2);
        ASSERT_EQ(all.size(), 1u);
        const Bytes& m = all[0];
        ASSERT_EQ(m.size(), 288u);
        // Lateral 0 in, on no side.
        EXPECT_EQ(DoubleAt(m, 32), 0.0);
        EXPECT_EQ(WordAt(m, 48), 5029u);
        EXPECT_NEAR(DoubleAt(m, 56), c.inlineOffset, 1e-9);
        EXPECT_NEAR(DoubleAt(m, 80), c.front, 1e-9);
        EXPECT_NEAR(DoubleAt(m, 104), c.length, 1e-9);
        const std::pair<std::size_t, const VariableNumber*> units[] = {
            {32, &Offsets().lateral}, {56, &Offsets().inlineOffset}, {80, &Offsets().front}, {104, &Offsets().length}};
        for (const auto& [offset, number] : units) {
            const void* unit = nullptr;
            // The bytes are copied out because a pointer at this place in a byte buffer cannot be
            // read directly without regard to alignment.
            std::memcpy(&unit, m.data() + offset + 8, sizeof unit);
            EXPECT_EQ(unit, number->GetSourceUnitOfMeasure()) << offset;
            // Two null pointers would pass the comparison above, so the unit must also be there.
            EXPECT_NE(unit, nullptr);
        }
        double feet = 0.0;
        ASSERT_EQ(Offsets().front.GetValueInUnit(&feet, "ft"), SC_SUCCESS);
        EXPECT_NEAR(feet, c.front, 1e-9);
    }
}

TEST_F(ImplementSteps, TheOffsetsStepLocksWhileSteeringIsEngaged)
{
    // Locked comes first, so the second pass has to enable again what the first one disabled.
    for (bool locked : {true, false}) {
        SCOPED_TRACE(locked);
        Offer(GuidanceUpdate(13, 0, locked ? 4 : 0));
        Offsets().RequestRefresh(true);
        Pump();
        for (std::uint16_t id :
             {KXImplementOffsets::kLateralOffset, KXImplementOffsets::kInlineOffset, KXImplementOffsets::kLength,
              KXImplementOffsets::kFrontOffset, KXImplementOffsets::kSideButton})
            EXPECT_EQ(LastEnable(id), locked ? 0 : 1) << id;
        EXPECT_EQ(Offsets().GetHelpPageName(),
                  locked ? "KXPageDisabledRecordingAndHelmsureHelp" : "KXImplementOffsetsHelp");
    }
}

// ---- Implement width ----

TEST_F(ImplementSteps, TheWidthBarShrinksAboutItsCentreAsTheSpacingFallsBelowTheWidth)
{
    using Control = KXImplementWidthControl;
    struct Case {
        double spacing, width;
        int percent;
        int percentX, barPercentX, leftX, rightX;
    };
    // The full bar is 458 px long. 15 ft of 30 ft gives 50 % and 229 px; the left mark goes to
    // (458 - 229) / 2 = 114 and the right one to 114 + 229 - 11 = 332. A spacing beyond the width
    // stops at 100 %, and a width of 0 shows the full bar as well.
    const Case cases[] = {
        {15.0, 30.0, 50, 124, 115, 114, 332}, {30.0, 30.0, 100, 10, 1, 0, 447},     {40.0, 30.0, 100, 10, 1, 0, 447},
        {15.0, 0.0, 100, 10, 1, 0, 447},      {10.0, 30.0, 33, 163, 154, 153, 294},  // 152.66 px, truncated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing * 1000 + c.width);
        // Without this, a position left from the previous case could pass for one that this case
        // did not send.
        sent.clear();
        Width().GetSpacingField().SetValue(21, "ft", c.spacing);
        Width().GetWidthField().SetValue(20, "ft", c.width);
        Width().Update();
        Pump();
        EXPECT_EQ(LastNumericValue(Control::kPercent), c.percent);
        EXPECT_EQ(LastNumericValue(Control::kBarPercent), c.percent);
        EXPECT_EQ(LastPosition(Control::kPercentParent, Control::kPercent), std::make_pair(c.percentX, 240));
        EXPECT_EQ(LastPosition(Control::kBar, Control::kBarPercent), std::make_pair(c.barPercentX, 8));
        EXPECT_EQ(LastPosition(Control::kBar, Control::kLeftMark), std::make_pair(c.leftX, 0));
        EXPECT_EQ(LastPosition(Control::kBar, Control::kRightMark), std::make_pair(c.rightX, 0));
    }
    // The commands as they go out for 15 ft against 30 ft, in order.
    sent.clear();
    Width().GetSpacingField().SetValue(21, "ft", 15.0);
    Width().GetWidthField().SetValue(20, "ft", 30.0);
    Width().Update();
    Pump();
    std::vector<Bytes> bar;
    // Keeps the two percent numbers and every move inside the two parents, in the order sent;
    // commands for other objects, such as the input fields, are left out.
    for (const Bytes& c : sent)
        if ((c[0] == 0xA8 && (Addresses(c, Control::kPercent) || Addresses(c, Control::kBarPercent))) ||
            (c[0] == 0xB4 && c.size() >= 3 &&
             ((c[1] | c[2] << 8) == Control::kBar || (c[1] | c[2] << 8) == Control::kPercentParent)))
            bar.push_back(c);
    const std::uint16_t kSign = kx3::cormira::WidthBarPercentSign.id;
    // Comparing whole vectors checks the order too: first both numbers, then the moves. The "%"
    // sign is moved along with its number, 36 px to the right of it (124 + 36 = 160). Its id comes
    // from the pool and is split with the low byte first, like every number here.
    const std::vector<Bytes> expected = {
        {0xA8, 0x9D, 0x0D, 0xFF, 0x32, 0x00, 0x00, 0x00},        // 3485 := 50
        {0xA8, 0x96, 0x10, 0xFF, 0x32, 0x00, 0x00, 0x00},        // 4246 := 50
        {0xB4, 0x3E, 0x0B, 0x9D, 0x0D, 0x7C, 0x00, 0xF0, 0x00},  // 3485 in 2878 at (124, 240)
        {0xB4, 0x3E, 0x0B, std::uint8_t(kSign), std::uint8_t(kSign >> 8), 0xA0, 0x00, 0xF0, 0x00},  // "%" at (160, 240)
        {0xB4, 0x93, 0x10, 0x96, 0x10, 0x73, 0x00, 0x08, 0x00},  // 4246 in 4243 at (115, 8)
        {0xB4, 0x93, 0x10, 0x94, 0x10, 0x72, 0x00, 0x00, 0x00},  // 4244 in 4243 at (114, 0)
        {0xB4, 0x93, 0x10, 0x95, 0x10, 0x4C, 0x01, 0x00, 0x00},  // 4245 in 4243 at (332, 0)
    };
    EXPECT_EQ(bar, expected);
    EXPECT_EQ(Control::LayoutOf(15.0f, 30.0f).length, 229);
    EXPECT_EQ(Control::LayoutOf(30.0f, 30.0f).length, 458);
    // A negative width moves nothing.
    sent.clear();
    Width().GetWidthField().SetValue(20, "ft", -5.0);
    Width().Update();
    Pump();
    // -1 and {-1, -1} are the helpers' answers for "nothing sent", which holds only because sent
    // was cleared just before.
    EXPECT_EQ(LastNumericValue(Control::kPercent), -1);
    EXPECT_EQ(LastPosition(Control::kBar, Control::kLeftMark), std::make_pair(-1, -1));
}

// What neighbouring passes cover twice, in feet or from rows times their
// width: never below 0, and following every change of the inputs.
TEST_F(ImplementSteps, TheOverlapIsTheWidthBeyondTheTrackSpacing)
{
    struct Case {
        bool rows;
        double width, spacing;  // ft, or rows of 30 in
        double overlap;         // ft
    };
    // In the fourth case 24 rows of 30 in are 720 in or 60 ft and the spacing of 12 rows is 30 ft,
    // so 30 ft overlap. In the last one the spacing is the greater, and the negative difference
    // shows as 0.
    const Case cases[] = {
        {false, 49.2, 30.0, 19.2}, {false, 30.0, 40.0, 0.0}, {false, 30.0, 30.0, 0.0},
        {true, 24.0, 12.0, 30.0},  {true, 12.0, 16.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width * 1000 + c.spacing);
        // Selects which group of fields the overlap is worked out from, so only that group is
        // filled in below.
        Width().rowWidthUsed = c.rows;
        if (c.rows) {
            Width().GetRowsField().SetValue(97, "row", c.width);
            Width().GetSpacingRowsField().SetValue(96, "row", c.spacing);
            Width().GetRowWidthField().SetValue(88, "in", 30.0);
            Width().GetSpacingRowWidthField().SetValue(144, "in", 30.0);
        } else {
            Width().GetWidthField().SetValue(20, "ft", c.width);
            Width().GetSpacingField().SetValue(21, "ft", c.spacing);
        }
        Width().Update();
        Pump();
        // Starts at a value that no overlap can have, so a field that left it untouched would not
        // pass for 0.
        double shown = -1.0;
        ASSERT_TRUE(Width().GetOverlapField().GetValueInUnit("ft", shown));
        EXPECT_NEAR(shown, c.overlap, 1e-9);
    }
}

TEST_F(ImplementSteps, TheWidthInputsFollowWhatTheDocumentationAndTheSetupHold)
{
    struct Case {
        const char* what;
        bool locked, reported, w, nr, rw;
        std::int32_t state;
    };
    // w, nr and rw tell which of width, number of rows and row width the setup holds. The lock
    // comes before everything else, and without a report the state is 9 even when all three are
    // there; only a reported width makes the combination count.
    const Case cases[] = {
        {"locked", true, true, true, true, true, 0},
        {"not reported", false, false, true, true, true, 9},
        {"all three", false, true, true, true, true, 2},
        {"none", false, true, false, false, false, 1},
        {"width alone", false, true, true, false, false, 6},
        {"rows alone", false, true, false, true, false, 7},
        {"row width alone", false, true, false, false, true, 8},
        {"width and rows", false, true, true, true, false, 3},
        {"width and row width", false, true, true, false, true, 4},
        {"rows and row width", false, true, false, true, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh object for each case: what is not filled in stays undefined and is written that
        // way, so nothing of the previous case remains in the setup.
        ImplementWidthSettings settings;
        if (c.w)
            settings.implementWidth = CSDRMakeNumber(20, "ft", 40.0);
        if (c.nr)
            settings.implementWidthRows = CSDRMakeNumber(97, "row", 16.0);
        if (c.rw)
            settings.implementWidthRowWidth = CSDRMakeNumber(88, "in", 30.0);
        WriteCurrent([&](CSDRDataObjectWriter& w) { w.SetImplementWidthSettings(settings, 1); });
        // For the width the flag value is 4, where the tests of the implement type use 3.
        Coordinator().OnRulesFlagsChanged(c.reported ? 4 : 0);
        Offer(GuidanceUpdate(13, 0, c.locked ? 4 : 0));
        EXPECT_EQ(Width().ComputeState(), c.state);
    }
}

TEST_F(ImplementSteps, TheFeetRowsButtonCommitsAtOnceUnlessTheDocumentationGivesTheWidth)
{
    Width().RequestRefresh(true);
    // With the width reported, the button only brings up the popup: the mode stays at feet and
    // nothing is committed.
    Coordinator().OnRulesFlagsChanged(4);
    MaskManagerEndWizard();
    Pump();
    Drain(currentSetupQueue);
    Release(KXImplementWidth::kModeButton);
    EXPECT_EQ(Visible(), Page("FeetRowsPopup"));
    EXPECT_FALSE(Width().IsRowsMode());
    EXPECT_TRUE(Sent(0x0201002E, 4).empty());
    MaskManagerCloseAllPopupsAndWarnings();

    // With the flag gone, the same button switches to rows and sends its commit at once, with no
    // step to the next page needed.
    Coordinator().OnRulesFlagsChanged(0);
    Release(KXImplementWidth::kModeButton);
    EXPECT_TRUE(Width().IsRowsMode());
    const std::vector<Bytes> commits = Sent(0x0201002E, 4);
    ASSERT_EQ(commits.size(), 1u);
    ASSERT_EQ(commits[0].size(), 288u);
    // The defaults: 30 ft, 12 rows, 30 in, 30 ft, 12 rows, 30 in; rows flag set.
    const double values[] = {30.0, 12.0, 30.0, 30.0, 12.0, 30.0};
    // Six numbers of 24 bytes from offset 32 end at 32 + 6 * 24 = 176, which is where the rows
    // flag follows.
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(DoubleAt(commits[0], 32 + 24 * i), values[i], 1e-9) << i;
    EXPECT_EQ(commits[0][176], 1);
}

TEST_F(ImplementSteps, AWidthValueThatCannotBeReadCommitsNothing)
{
    Width().RequestRefresh(true);
    Pump();
    Drain(currentSetupQueue);
    UINumericField* const fields[] = {&Width().GetWidthField(),       &Width().GetRowsField(),
                                      &Width().GetRowWidthField(),    &Width().GetSpacingField(),
                                      &Width().GetSpacingRowsField(), &Width().GetSpacingRowWidthField()};
    for (UINumericField* field : fields) {
        SCOPED_TRACE(field->GetObjectId());
        // A field that is not drawn gives no value. Just one of the six is in that state on each
        // pass, so each of them alone must be enough to stop the commit, whether it comes from the
        // wizard or from the mode button.
        field->SetDrawn(false);
        Width().CommitWizardValues();
        Release(KXImplementWidth::kModeButton);
        EXPECT_TRUE(Sent(0x0201002E, 4).empty());
        field->SetDrawn(true);
    }
    // The counter-check: with all six readable again, the same call sends one commit, so the
    // silence in the loop was due to the field.
    Width().CommitWizardValues();
    EXPECT_EQ(Sent(0x0201002E, 4).size(), 1u);
}

TEST_F(ImplementSteps, EitherRowWidthInputChangesTheOther)
{
    Width().RequestRefresh(true);
    Pump();
    // Gives -1 when the field cannot be read, which none of the comparisons below would accept as
    // a row width.
    const auto inches = [](UINumericField& field) {
        double value = -1.0;
        field.GetValueInUnit("in", value);
        return value;
    };
    ASSERT_NEAR(inches(Width().GetRowWidthField()), 30.0, 1e-3);
    Route(NumberChange(KXImplementWidth::kRowWidth, 220));
    const double typed = inches(Width().GetRowWidthField());
    // Makes sure that the typed number really changed the field. Otherwise two fields that both
    // stayed at 30 in would pass the comparison that follows.
    EXPECT_GT(std::abs(typed - 30.0), 0.05);
    EXPECT_NEAR(inches(Width().GetSpacingRowWidthField()), typed, 1e-3);
    // Now the other way round, with a different raw number, so that the first field has to move
    // again and cannot pass with the value it already had.
    Route(NumberChange(KXImplementWidth::kSpacingRowWidth, 150));
    const double again = inches(Width().GetSpacingRowWidthField());
    EXPECT_GT(std::abs(again - typed), 0.05);
    EXPECT_NEAR(inches(Width().GetRowWidthField()), again, 1e-3);
}

}  // namespace
}  // namespace uiapp_test
