/*
 * Exercises tasks, plan tasks and their operations on a setup root in three ways: built in memory
 * and sent through a write and reload, loaded from handwritten XML with good and bad content, and
 * changed and deleted directly. Objects are created through the root or their parent and then
 * named by ERID, and Find turns an ERID into a typed pointer. Because a reload comes between
 * building and reading back, the round trip looks its objects up again by ERID instead of using
 * the earlier pointers. Operations are read back by position, so the order in which a test creates
 * them is part of what it checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BDC/BDC_Chemical.hpp"
#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_Field.hpp"
#include "BDC/BDC_Operation.hpp"
#include "BDC/BDC_OperationProductMix.hpp"
#include "BDC/BDC_OperationProductMixComponent.hpp"
#include "BDC/BDC_OtherTransport.hpp"
#include "BDC/BDC_PlanTask.hpp"
#include "BDC/BDC_ProductMixComponent.hpp"
#include "BDC/BDC_ProductMixTemplate.hpp"
#include "BDC/BDC_ProductTransport.hpp"
#include "BDC/BDC_Task.hpp"
#include "BDC/BDC_TankFillCalculatorMixTemplate.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "SetupFileFixture.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

using namespace setupfile;

// Passed to every NewOperation call and also added to one operation as a plain value; the round
// trip expects it in the XML as value="behind".
DefinedTypeValue Behind() { return Member(1007, 5027); }

// The result is pasted between the quotes of eridRef in the searches below, so it has to match the
// written form character for character.
std::string Text(const BDC_ERID& erid) { return BDC_UUID(erid).ToString(true); }

// The ERID members stay at their default until MakeProducts runs, and only the round trip calls
// it; the other two tests build or load what they need themselves.
class Tasks : public SetupFileFixture {
protected:
    // A chemical, a mix template of it with a carrier, and a tank-fill
    // template naming the mix.
    void MakeProducts()
    {
        // Each step uses an ERID produced by an earlier one: the type for the chemical, the
        // carrier and chemical for the mix, the mix for the tank-fill template. The calls can't be
        // reordered.
        BDC_ERID type;
        m_root->NewChemicalType("herbicides", type);
        m_root->NewCarrier("water", m_water);
        Find<BDC_ChemicalType>(m_root, type)->NewChemical("glyphosate", m_chemical);
        m_root->NewProductMixTemplate("tank", m_mixTemplate);
        auto* mix = Find<BDC_ProductMixTemplate>(m_root, m_mixTemplate);
        // The carrier goes in first. The round trip later expects components[0] to be the carrier,
        // so swapping these two lines would break that check.
        mix->AddComponent(new BDC_ProductMixComponent(m_water, AcresValue(10), true));
        mix->AddComponent(new BDC_ProductMixComponent(m_chemical, AcresValue(1), false));
        m_root->NewTankFillCalculatorMixTemplate(m_tankFill);
        Find<BDC_TankFillCalculatorMixTemplate>(m_root, m_tankFill)->SetProductMixRef(m_mixTemplate);
    }

    // Takes the common base, so it serves tasks and plan tasks alike. It uses EXPECT because the
    // ASSERT macros can only be used in functions returning void; after a failure that leaves the
    // interface null, the cast passes the null on to the caller.
    BDC_Operation* NewOperation(BDC_TaskBase* task)
    {
        BDC_OperationInterface* operation = nullptr;
        EXPECT_EQ(task->NewOperation(Behind(), operation), 0u);
        return dynamic_cast<BDC_Operation*>(operation);
    }

    BDC_ERID m_water, m_chemical, m_mixTemplate, m_tankFill;
};

}  // namespace

// Creates six operations on the task, read back later by index: 0 spray, 1 mixed, 2 filled, 3
// rows, 4 bare, 5 lone. Each takes a different form of product use, and a new one belongs at the
// end so that the indices hold.
TEST_F(Tasks, TasksAndPlanTasksRoundTrip)
{
    MakeProducts();
    BDC_ERID machineType, implementType, machine, implement1, implement2, anOperator, other, task, client, farm,
        field, planTask;
    // The types come first because the machine and the implements are created from their ERIDs,
    // and the implement type also names the machine type.
    ASSERT_EQ(m_root->NewMachineType("tractor", machineType), 0u);
    ASSERT_EQ(m_root->NewMachine(machineType, "T1", machine, BDC_ERID(), "SN1"), 0u);
    ASSERT_EQ(m_root->NewImplementType("sprayer", implementType, machineType), 0u);
    ASSERT_EQ(m_root->NewImplement(implementType, "S1", implement1, BDC_ERID()), 0u);
    ASSERT_EQ(m_root->NewImplement(implementType, "S2", implement2, BDC_ERID()), 0u);
    m_root->NewOperator("Ann", anOperator);
    m_root->NewOtherTransportType("trailer", other);

    // The ampersand here and the angle brackets in the comment below are there to be escaped; the
    // written text must hold &amp;, &lt; and &gt; in their place.
    ASSERT_EQ(m_root->NewTask("spray & seed", task), 0u);
    auto* root = Find<BDC_Task>(m_root, task);
    root->SetMachineRef(machine);
    root->AddImplementRef(implement1);
    root->AddImplementRef(implement2);
    root->SetOperatorRef(anOperator);
    root->SetComment("north <first>");
    root->SetActive(false);
    auto* product = new BDC_ProductTransport();
    product->SetProductRef(m_chemical);
    root->SetProductTransport(product);
    auto* otherTransport = new BDC_OtherTransport();
    otherTransport->SetUserDefinedTypeInstanceRef(other);
    root->SetOtherTransport(otherTransport);
    BDC_Operation* spray = NewOperation(root);
    spray->AddDefinedTypeValue(Behind());
    spray->AddVariableValue(AcresValue(3));
    spray->AddUserDefinedTypeInstanceRef(other);
    spray->SetProductERID(m_chemical);
    BDC_Operation* mixed = NewOperation(root);
    // A new operation's group equals its own id, as the spray checks below show; -1 takes this one
    // out of any group.
    mixed->SetOperationGroupID(-1);
    auto* mix = new BDC_OperationProductMix();
    mix->SetProductMixTemplateERID(m_mixTemplate);
    // Copies the components by hand, unlike the plan task's mix further down, which only names its
    // template.
    mix->CopyTemplateComponents(m_mixTemplate);
    mixed->SetProductMix(mix);
    mixed->SetProductMixInUse(true);
    BDC_Operation* filled = NewOperation(root);
    filled->SetTankFillMixInUse(true);
    filled->SetTankFillMixERID(m_tankFill);
    BDC_Operation* rows = NewOperation(root);
    rows->SetProductERID(m_chemical);
    rows->SetColor(7);
    // Added out of numeric order on purpose: the file must list 1-4, 9-12, 5-6 as added, neither
    // sorted nor merged.
    rows->AddRowRange(1, 4);
    rows->AddRowRange(9, 12);
    rows->AddRowRange(5, 6);
    // Has rows and a colour but no product, so its ProductInfo is written with an all-zero eridRef
    // and the colour survives.
    BDC_Operation* bare = NewOperation(root);
    bare->SetColor(255);
    bare->AddRowRange(2, 3);
    BDC_Operation* lone = NewOperation(root);
    lone->SetColor(255);  // no product, no rows: no product use at all

    m_root->NewClient("C", client);
    m_root->NewFarm(client, "F", farm);
    m_root->NewField(farm, "North", field);
    ASSERT_EQ(Find<BDC_Field>(m_root, field)->NewPlanTask("plan", planTask), 0u);
    auto* plan = Find<BDC_PlanTask>(m_root, planTask);
    // Larger than the signed 32-bit maximum of 2147483647. If the reference passed through a
    // signed integer it would come out as -1294967296 and the cropRef search would fail.
    plan->SetCropRef(3000000000u);
    BDC_Operation* planned = NewOperation(plan);
    // Names the template but copies no components. The two components found after the reload must
    // therefore have come from the template.
    auto* planMix = new BDC_OperationProductMix();
    planMix->SetProductMixTemplateERID(m_mixTemplate);
    planned->SetProductMix(planMix);
    planned->SetProductMixInUse(true);

    std::int32_t id = 0, group = 0;
    spray->GetID(id);
    spray->GetOperationGroupID(group);
    EXPECT_EQ(id, group);
    std::int32_t mixedId = 0;
    mixed->GetID(mixedId);
    EXPECT_NE(mixedId, id);

    // The ERIDs remain valid keys across the reload, which is why plan and root are fetched afresh
    // before they are used again.
    const std::string first = RoundTrip();
    // find gives npos, the largest value, when nothing matches, so a missing plan task fails this
    // comparison too.
    EXPECT_LT(first.find("<PlanTask "), first.find("<Products>"));
    EXPECT_NE(first.find("name=\"spray &amp; seed\" active=\"false\">"), std::string::npos) << first;
    EXPECT_EQ(CountOf(first, "<ImplementRef "), 2u);
    EXPECT_NE(first.find("<Comment>north &lt;first&gt;</Comment>"), std::string::npos);
    EXPECT_NE(first.find("<rep:DefinedTypeRepresentationValue value=\"behind\""), std::string::npos) << first;
    EXPECT_NE(first.find("<rep:VariableRepresentationValue value=\"3.000000\""), std::string::npos);
    // Matched as one unbroken string, which fixes the attribute order and the row range order as
    // well as the values.
    EXPECT_NE(first.find("<ProductInfo eridRef=\"" + Text(m_chemical) +
                         "\" color=\"7\"><RowRange start=\"1\" end=\"4\" /><RowRange start=\"9\" end=\"12\" />"
                         "<RowRange start=\"5\" end=\"6\" /></ProductInfo>"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("<ProductInfo eridRef=\"{00000000-0000-0000-0000-000000000000}\" color=\"255\">"),
              std::string::npos);
    EXPECT_NE(first.find("<ProductRef eridRef=\"" + Text(m_tankFill) + "\" />"), std::string::npos);
    // One reference comes from the task's mixed operation and one from the plan task's; the
    // tank-fill operation refers to its own template instead.
    EXPECT_EQ(CountOf(first, "<ProductRef eridRef=\"" + Text(m_mixTemplate) + "\" />"), 2u);
    EXPECT_EQ(first.find("<ProductRef />"), std::string::npos);
    EXPECT_NE(first.find("cropRef=\"3000000000\""), std::string::npos);

    // The plan task's operation holds the mix built from its template,
    // although the field came before "Products" in the file.
    plan = Find<BDC_PlanTask>(m_root, planTask);
    ASSERT_NE(plan, nullptr);
    std::vector<BDC_OperationInterface*> operations;
    ASSERT_EQ(plan->GetOperations(operations), 0u);
    ASSERT_EQ(operations.size(), 1u);
    BDC_OperationProductMix* read = nullptr;
    ASSERT_EQ(operations[0]->GetProductMix(read), 0u);
    EXPECT_TRUE(operations[0]->IsProductMixInUse());
    std::vector<BDC_OperationProductMixComponent*> components;
    ASSERT_EQ(read->GetComponents(components), 0u);
    EXPECT_EQ(components.size(), 2u);
    EXPECT_TRUE(components[0]->IsCarrier());
    BDC_ProductMixTemplateInterface* source = nullptr;
    EXPECT_EQ(read->GetProductMixTemplate(source), 0u);

    root = Find<BDC_Task>(m_root, task);
    // Still holds the plan task's single operation, which must not count towards the six expected
    // here.
    operations.clear();
    root->GetOperations(operations);
    ASSERT_EQ(operations.size(), 6u);
    EXPECT_TRUE(operations[2]->IsTankFillMixInUse());
    BDC_TankFillCalculatorMixTemplate* tankFill = nullptr;
    EXPECT_EQ(operations[2]->GetTankFillMixTemplate(tankFill), 0u);
    BDC_CropInput* input = nullptr;
    EXPECT_EQ(operations[0]->GetProductCropInput(input), 0u);
    // Without product and rows the colour has nothing to go with: it is not
    // written, and the operation reads back without a product use.
    EXPECT_EQ(operations[5]->GetColor(), 0);
    EXPECT_FALSE(operations[5]->HasProduct());
    // Same colour as the operation after it, but this one has a row range, so there was a
    // ProductInfo to carry the colour through the file.
    EXPECT_EQ(operations[4]->GetColor(), 255);
    BDC_MachineInterface* machineRead = nullptr;
    EXPECT_EQ(root->GetMachine(machineRead), 0u);
    EXPECT_FALSE(root->GetActive());
    EXPECT_TRUE(root->HasAssignments());
}

// Runs a table of small setups, each with its expected status and log text, then loads one
// accepted setup and inspects the objects it produced.
TEST_F(Tasks, TaskLoading)
{
    const std::string taskERID = "{00000061-0000-1000-4000-e1e1e1000000}";
    const std::string open = "<Task erid=\"" + taskERID + "\" name=\"t\">";
    // Status 33 doesn't by itself mean that reading broke off: the case with unresolved references
    // returns it although its log reaches "Done Initialize". The colour-only case returns 32, so a
    // ProductInfo with neither product nor rows is accepted on reading, though the writer never
    // produces one.
    const LoadCase cases[] = {
        {"row range without end",
         open + "<Operation id=\"1\"><ProductUse><ProductInfo eridRef=\"{00000000-0000-0000-0000-000000000000}\" "
                "color=\"255\"><RowRange start=\"1\" /></ProductInfo></ProductUse></Operation></Task>",
         33, "XML Loader: XML_PATTERN_TASK_PRODUCT_ROWRANGE - Setup.fds file not loaded: 'start' or 'end' attribute "
             "not found \n"},
        {"value under an operation of no such id",
         open + "<Operation id=\"1\" /><Operation id=\"2\" /><Operation id=\"3\"><dtOperationClass value=\"x\" />"
                "</Operation></Task>" +
             "<Task erid=\"{00000062-0000-1000-4000-e1e1e1000000}\" name=\"u\"><Operation id=\"4\">"
             "<ProductUse><ProductRef eridRef=\"" + taskERID + "\" /></ProductUse></Operation></Task>",
         33, "XML Loader: XML_PATTERN_TASK_OPERATIONCLASSTYPE - Setup.fds file not loaded: Invalid DefinedTypeValue \n"},
        {"references naming nothing",
         open + "<MachineRef eridRef=\"{00000071-0000-1000-4000-e1e1e1000000}\" /><ImplementRef "
                "eridRef=\"{00000072-0000-1000-4000-e1e1e1000000}\" /><OperatorRef "
                "eridRef=\"{00000073-0000-1000-4000-e1e1e1000000}\" /></Task>",
         33, "XML Loader: Done Initialize\n"},
        {"colour 255 without product or rows",
         open + "<Operation id=\"1\"><ProductUse><ProductInfo eridRef=\"{00000000-0000-0000-0000-000000000000}\" "
                "color=\"255\" /></ProductUse></Operation></Task>",
         32, nullptr},
        {"operation of a task that is not there",
         "<Task name=\"x\"><Operation id=\"1\" /></Task>", 33,
         "XML Loader: XML_PATTERN_TASK_OPERATION - Setup.fds file not loaded: Invalid Task ERID \n"},
    };
    for (const LoadCase& c : cases) {
        // Created anew for each case, so the messages checked below can only come from that case's
        // load. Unresolved references are reported on the console, one message per kind of
        // reference.
        testsupport::OutputCapture console;
        ExpectLoad(c.what, Document(c.setup), c.status, c.logged);
        if (std::string(c.what) == "references naming nothing") {
            EXPECT_TRUE(console.Contains("Invalid Setup File - MachineRef failed to resolve in Task \n"));
            EXPECT_TRUE(console.Contains("Invalid Setup File - implementRef failed to resolve in Task \n"));
            EXPECT_TRUE(console.Contains("Invalid Setup File - OperatorRef failed to resolve in Task \n"));
        }
    }

    // A value under an operation whose id matches none changes nothing.
    BDC_SetupTaskHistory().Clear();
    // Packs several edge cases into one load: two operations sharing id 1, the same implement
    // reference twice, and a value under operation 2. The implement reference names the task
    // itself, so it resolves and the status stays 32.
    ASSERT_EQ(LoadText(Document(open + "<Operation id=\"1\" /><Operation id=\"1\" /><ImplementRef "
                                       "eridRef=\"" + taskERID + "\" /><ImplementRef eridRef=\"" + taskERID +
                                       "\" /><Operation id=\"2\"><OperationalValue><rep:VariableRepresentationValue "
                                       "value=\"2\" sourceUOM=\"ac\" variableRepresentation=\"11\" />"
                                       "</OperationalValue></Operation></Task>")),
              32u)
        << Log();
    auto* task = Find<BDC_Task>(m_root, BDC_UUID(taskERID).GetERID());
    ASSERT_NE(task, nullptr);
    // Starts at 0 so that the 0xFFFFFFFF expected for a task without a crop reference must have
    // been written by the getter.
    std::uint32_t cropId = 0;
    task->GetCropRef(cropId);
    EXPECT_EQ(cropId, 0xFFFFFFFFu);
    std::vector<BDC_EntityReference*> implements;
    ASSERT_EQ(task->GetImplementRefs(implements), 0u);
    // The repeated reference is kept once, whereas operations with a repeated id are both kept,
    // giving three below.
    EXPECT_EQ(implements.size(), 1u);
    std::vector<BDC_OperationInterface*> operations;
    task->GetOperations(operations);
    ASSERT_EQ(operations.size(), 3u);
    // The value has to land on the operation that encloses it, the third in the list, and not on
    // the first.
    EXPECT_NE(operations[2]->FindVariableValue(11), nullptr);
    EXPECT_EQ(operations[0]->FindVariableValue(11), nullptr);
    EXPECT_EQ(Log().find("not loaded"), std::string::npos);
    // Two operations carry id 1, yet one call removes just one of them: three become two. An id
    // that matches none, such as 9 below, returns 4.
    EXPECT_EQ(task->DeleteOperation(1), 0u);
    operations.clear();
    task->GetOperations(operations);
    EXPECT_EQ(operations.size(), 2u);
    EXPECT_EQ(task->DeleteOperation(9), 4u);
}

TEST_F(Tasks, OperationValuesAndDestruction)
{
    BDC_ERID task, client, farm, field, planTask, planTask2;
    m_root->NewTask("t", task);
    auto* root = Find<BDC_Task>(m_root, task);
    BDC_Operation* operation = NewOperation(root);
    std::int32_t group = 0;
    operation->SetOperationGroupID(-1);
    // The getter returns 4 for an operation without a group but still fills the output: group goes
    // from 0 to -1.
    EXPECT_EQ(operation->GetOperationGroupID(group), 4u);
    EXPECT_EQ(group, -1);
    EXPECT_EQ(operation->AddUserDefinedTypeInstanceRef(BDC_ERID::FromWords(1, 1, 1, 1)), 0u);
    EXPECT_EQ(operation->AddUserDefinedTypeInstanceRef(BDC_ERID::FromWords(1, 1, 1, 1)), 3u);
    EXPECT_EQ(operation->AddERIDAssociation(BDC_ERID::FromWords(2, 2, 2, 2), BDC_ERID::FromWords(3, 3, 3, 3)), 0u);
    // The key is already taken, so the call returns 3 and the first association stays, as the
    // lookup below confirms with 3,3,3,3 rather than 4,4,4,4.
    EXPECT_EQ(operation->AddERIDAssociation(BDC_ERID::FromWords(2, 2, 2, 2), BDC_ERID::FromWords(4, 4, 4, 4)), 3u);
    BDC_ERID value;
    ASSERT_EQ(operation->GetERIDAssociation(BDC_ERID::FromWords(2, 2, 2, 2), value), 0u);
    EXPECT_EQ(value, BDC_ERID::FromWords(3, 3, 3, 3));
    EXPECT_EQ(operation->AddVariableValue(AcresValue(1)), 0u);
    // A second value of the same kind returns 1, unlike the 3 given for a repeated reference or
    // association key.
    EXPECT_EQ(operation->AddVariableValue(AcresValue(2)), 1u);
    std::uint32_t cropId = 0;
    BDC_ERID variety, brand;
    EXPECT_EQ(operation->GetCropVarietyInfo(cropId, variety, brand), 4u);
    EXPECT_EQ(operation->SetProductMix(nullptr), 4u);
    operation->SetProductMix(new BDC_OperationProductMix());
    operation->SetProductMix(new BDC_OperationProductMix());  // the first is freed

    // A field with plan tasks takes them along; the task its operations.
    m_root->NewClient("C", client);
    m_root->NewFarm(client, "F", farm);
    m_root->NewField(farm, "N", field);
    Find<BDC_Field>(m_root, field)->NewPlanTask("a", planTask);
    Find<BDC_Field>(m_root, field)->NewPlanTask("b", planTask2);
    // Gives the plan task a child, so that deleting it has to deal with an operation as well.
    NewOperation(Find<BDC_PlanTask>(m_root, planTask));
    // One plan task is deleted directly and the other is left in place for DeleteField to remove.
    ASSERT_EQ(Find<BDC_Field>(m_root, field)->DeletePlanTask(planTask), 0u);
    EXPECT_EQ(Find<BDC_Field>(m_root, field)->PlanTasks().size(), 1u);
    ASSERT_EQ(m_root->DeleteField(field), 0u);
    ASSERT_EQ(m_root->DeleteTask(task), 0u);
    // planTask2 was never deleted by its own ERID, so its absence shows that it went with its
    // field.
    for (const BDC_ERID& erid : {task, field, planTask, planTask2})
        EXPECT_EQ(m_root->FindEntity(erid), nullptr);
}
