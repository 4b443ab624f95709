/*
 * Tests machines, implements, their types and models, and sequences through their whole life:
 * creation under the root, writing, loading, resolving references and deletion. Most tests build
 * entities with the root's New calls or from small hand-made XML strings, then compare return
 * codes, log text and written bytes. A load ends in status 32 when the file is accepted and 33
 * when it is refused, and a refused file leaves the ERID map empty. Links between entities are
 * stored as ERIDs and looked up through the root, so the tests also check what a getter answers
 * when the target is missing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BDC/BDC_EquipmentPatterns.hpp"
#include "BDC/BDC_Implement.hpp"
#include "BDC/BDC_ImplementModel.hpp"
#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_Machine.hpp"
#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_SequenceDefinition.hpp"
#include "NRVUtilities/AllocatorFactory.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/QBXMLWriter.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "SetupFileFixture.hpp"
#include "TestSupport/OutputCapture.hpp"

using namespace setupfile;

namespace {

using Equipment = SetupFileFixture;

// A text that does not parse fails the calling test and shows the text, but the function still
// returns an ERID, so the caller carries on.
BDC_ERID Id(const char* text)
{
    BDC_UUID id;
    EXPECT_TRUE(id.Parse(text)) << text;
    return id.GetERID();
}

// Keeps the order of the list, so a comparison with the result also checks the order in which the
// root hands out its pairs.
std::vector<std::string> Names(const std::vector<BDC_NameIDPair>& list)
{
    std::vector<std::string> names;
    for (const BDC_NameIDPair& pair : list)
        names.push_back(pair.GetName());
    return names;
}

// Elements of a hand-made file. ERIDs end in the number given.
std::string Erid(int n)
{
    char text[48];
    std::snprintf(text, sizeof text, "{00000000-0000-1000-4000-e1e1e1%06d}", n);
    return text;
}

// Without children the element closes itself; with them they go between the tags unescaped, so
// they must be well-formed XML. The last argument adds raw attributes.
std::string MachineTypeElement(int n, const std::string& children = "", const char* more = "")
{
    return "<MachineType erid=\"" + Erid(n) + "\" name=\"mt" + std::to_string(n) + "\" " + more +
           (children.empty() ? "/>" : ">" + children + "</MachineType>");
}

// The refID gives the implement type a value, in contrast to MachineTypeElement, which has none
// unless the caller passes it.
std::string ImplementTypeElement(int n)
{
    return "<ImplementType erid=\"" + Erid(n) + "\" name=\"it" + std::to_string(n) + "\" refID=\"4\" />";
}

std::string TypeRef(int n) { return "<ImplementTypeRef eridRef=\"" + Erid(n) + "\" />"; }

// A complete function definition with a type and nothing more. Repeating it fills a sequence up to
// or past its limit without bringing in another reason for a refusal.
const char* kDefaultFunction = "<FunctionDefinition><dtFunctionType value=\"functionType2\" "
                               "definedTypeRepresentation=\"machineFunctionType\" /></FunctionDefinition>";

}  // namespace

// Builds one of each kind of equipment, writes it, loads the result and writes again. Equal bytes
// show that the loader drops nothing the writer puts out; the searches after that pin the layout,
// and the getters check what lies behind the bytes.
TEST_F(Equipment, WriteLoadWriteGivesTheSameBytes)
{
    BDC_ERID tractors, combines, sprayers, planters;
    ASSERT_EQ(m_root->NewMachineType("Tractors", tractors), 0u);
    ASSERT_EQ(m_root->NewMachineType("Combines", combines), 0u);
    ASSERT_EQ(m_root->NewImplementType("Sprayers", sprayers, tractors), 0u);
    ASSERT_EQ(m_root->NewImplementType("Planters", planters, tractors), 0u);
    auto* tractorType = Find<BDC_MachineType>(m_root, tractors);
    tractorType->SetMachineTypeValue(MACHINE_TYPE_TRACTOR);
    Find<BDC_MachineType>(m_root, combines)->SetMachineTypeValue(2);
    Find<BDC_ImplementType>(m_root, sprayers)->SetImplementTypeValue(IMPLEMENT_TYPE_SPRAYER);
    // Added in this order, sprayers before planters, which is the order expected from
    // GetImplementTypesOfMachineType after the load.
    EXPECT_EQ(tractorType->AddImplementTypeRef(sprayers), 0u);
    EXPECT_EQ(tractorType->AddImplementTypeRef(planters), 0u);

    BDC_ERID headland;
    ASSERT_EQ(m_root->NewSequenceDefinition("Headland in", headland), 0u);
    auto* sequence = Find<BDC_SequenceDefinition>(m_root, headland);
    BDC_SequenceFunction lift;
    // Member 5091 is written as functionType1, as the search for the function's bytes further down
    // shows. This step has a value and a distance, the next an action and a time, so both kinds of
    // function and both kinds of activation make the round trip.
    lift.SetFunctionType(Member(1019, 5091));
    lift.SetFunctionValue(Number(81, "mi1hr-1", 6.5));
    lift.SetActivationDistance(Number(167, "ft", 12));
    BDC_SequenceFunction markers;
    markers.SetFunctionType(Member(1019, 5093));
    markers.SetFunctionAction(Member(1020, 5104));
    markers.SetActivationTime(Number(82, "sec", 1.5));
    ASSERT_EQ(sequence->AddFunction(lift), 0u);
    ASSERT_EQ(sequence->AddFunction(markers), 0u);
    // A step left at its defaults must survive the trip too; it is the third of the three
    // functions counted after the load.
    ASSERT_EQ(sequence->AddFunction(BDC_SequenceFunction()), 0u);

    BDC_ERID machineModel, implementModel, zeroTypeModel;
    ASSERT_EQ(m_root->NewMachineModel("M7", machineModel, tractors, nullptr), 0u);
    auto* m7 = Find<BDC_MachineModel>(m_root, machineModel);
    m7->SetMachineModelId(712);
    EXPECT_EQ(m7->AddFunctionTypeChoice(Member(1019, 5091)), 0u);
    EXPECT_EQ(m7->AddFunctionTypeChoice(Member(1019, 5092)), 0u);
    ASSERT_EQ(m_root->NewImplementModel("R4038", implementModel, sprayers, nullptr), 0u);
    Find<BDC_ImplementModel>(m_root, implementModel)->SetImplementModelId(38);
    // A model without a machine type still writes machineTypeRef, with the all-zero ERID. A
    // machine without a model differs: its machineModelRef is left out.
    ASSERT_EQ(m_root->NewMachineModel("No type", zeroTypeModel, BDC_ERID(), nullptr), 0u);

    // Made out of the written order: the writer groups them by type.
    BDC_ERID combine, tractorA, tractorB, planter, sprayer;
    ASSERT_EQ(m_root->NewMachine(combines, "Combine 1", combine, BDC_ERID(), "VIN-C"), 0u);
    ASSERT_EQ(m_root->NewMachine(tractors, "Tractor A", tractorA, machineModel, "VIN-A"), 0u);
    // An empty serial number is still written as an empty attribute, yet it gives no VIN pair:
    // three machines are made, and two pairs are expected at the end of the test.
    ASSERT_EQ(m_root->NewMachine(tractors, "Tractor B", tractorB, BDC_ERID(), ""), 0u);
    ASSERT_EQ(m_root->NewImplement(planters, "Planter 1", planter, BDC_ERID()), 0u);
    ASSERT_EQ(m_root->NewImplement(sprayers, "Sprayer 1", sprayer, implementModel), 0u);

    ASSERT_EQ(Write("first.fds"), 0);
    const std::string first = testsupport::ReadFileBytes(PathOf("first.fds"));
    // Lets an outside parser confirm that the file is well-formed before the loader sees it, so a
    // writer error isn't mistaken for a loader error. This needs xmllint on the path; the quotes
    // keep a directory name with spaces in one piece.
    ASSERT_EQ(std::system(("xmllint --noout '" + PathOf("first.fds") + "'").c_str()), 0) << first;
    ASSERT_EQ(LoadFile(PathOf("first.fds")), 32u) << Log();
    ASSERT_EQ(Write("second.fds"), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(PathOf("second.fds")), first);

    // The root's order: types, then one Equipment with the machines of the
    // first type before the second's and the implements after them, then
    // sequences and models.
    std::vector<std::size_t> at;
    for (const char* piece : {"<MachineType ", "name=\"Combines\"", "<ImplementType ", "<Equipment>",
                              "name=\"Tractor A\"", "name=\"Tractor B\"", "name=\"Combine 1\"", "name=\"Sprayer 1\"",
                              "name=\"Planter 1\"", "</Equipment>", "<Sequence ", "<MachineModel ",
                              "<ImplementModel "}) {
        // Each position is the first match in the whole file, so a piece must not occur earlier by
        // chance. The trailing space in the tag pieces, as in the one for MachineType, keeps
        // longer names with the same start from matching.
        at.push_back(first.find(piece));
        EXPECT_NE(at.back(), std::string::npos) << piece << "\n" << first;
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << first;
    // Index 3 is the Equipment tag in the list of pieces. Searching again from one character past
    // it proves that there is no second one, so the list must keep that tag in fourth place.
    EXPECT_EQ(first.find("<Equipment>", at[3] + 1), std::string::npos);
    EXPECT_NE(first.find("name=\"Planters\" active=\"true\" />"), std::string::npos) << "no refID for 0";
    EXPECT_NE(first.find("name=\"Tractor B\" active=\"true\" serialNumber=\"\" machineTypeRef="), std::string::npos);
    // The search runs from Tractor B to the end of the file, past Combine 1, which has no model
    // either. Tractor A does have one and stands before the starting point.
    EXPECT_EQ(first.find("machineModelRef", first.find("name=\"Tractor B\"")), std::string::npos);
    EXPECT_NE(first.find("machineTypeRef=\"{00000000-0000-0000-0000-000000000000}\""), std::string::npos);
    EXPECT_NE(first.find("<FunctionDefinition><dtFunctionType value=\"functionType1\" "
                         "definedTypeRepresentation=\"machineFunctionType\" /><vrFunctionValue "),
              std::string::npos)
        << first;

    // What the bytes cannot show: values and links made by the resolution.
    tractorType = Find<BDC_MachineType>(m_root, tractors);
    MachineType_E value = 0;
    // The return value is compared with the type itself here, not with a success code of 0.
    EXPECT_EQ(tractorType->GetMachineTypeValue(value), MACHINE_TYPE_TRACTOR);
    std::vector<BDC_NameIDPair> list;
    EXPECT_EQ(m_root->GetImplementTypesOfMachineType(tractors, list), 0u);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Sprayers", "Planters"}));
    list.clear();
    EXPECT_EQ(m_root->GetMachinesOfModel(machineModel, list), 0u);
    EXPECT_EQ(Names(list), std::vector<std::string>{"Tractor A"});
    list.clear();
    EXPECT_EQ(m_root->GetMachineModelsOfType(tractors, list), 0u);
    EXPECT_EQ(Names(list), std::vector<std::string>{"M7"});
    list.clear();
    EXPECT_EQ(m_root->GetImplementsOfModel(implementModel, list), 0u);
    EXPECT_EQ(Names(list), std::vector<std::string>{"Sprayer 1"});
    m7 = Find<BDC_MachineModel>(m_root, machineModel);
    EXPECT_EQ(m7->GetMachineModelId(), 712u);
    EXPECT_EQ(m7->GetFunctionTypeChoiceCount(), 2u);
    sequence = Find<BDC_SequenceDefinition>(m_root, headland);
    ASSERT_EQ(sequence->GetFunctionCount(), 3u);
    BDC_SequenceFunction* function = nullptr;
    ASSERT_EQ(sequence->GetFunction(0, function), 0u);
    EXPECT_TRUE(function->IsValueFunction());
    EXPECT_TRUE(function->IsDistanceActivated());
    VariableNumber number;
    EXPECT_EQ(function->GetFunctionValue(number), 0u);
    EXPECT_DOUBLE_EQ(number.GetSourceValue(), 6.5);
    ASSERT_EQ(sequence->GetFunction(1, function), 0u);
    EXPECT_TRUE(function->IsActionFunction());
    EXPECT_EQ(function->GetActivationTime(number), 0u);
    EXPECT_DOUBLE_EQ(number.GetSourceValue(), 1.5);
    // This step was given a time, so asking for a distance answers 4. The call passes the same
    // number object that held the time, which is why the time is checked first.
    EXPECT_EQ(function->GetActivationDistance(number), 4u);
    auto* machine = Find<BDC_Machine>(m_root, tractorA);
    BDC_MachineModel* model = nullptr;
    EXPECT_EQ(machine->GetMachineModel(model), 0u);
    // The machine must lead to the very object found by ERID, not to another with equal contents.
    EXPECT_EQ(model, m7);
    BDC_MachineType* type = nullptr;
    EXPECT_EQ(machine->GetMachineType(type), 0u);
    EXPECT_EQ(type, tractorType);
    std::vector<BDC_VINTagIDPair> tags;
    m_root->GetVINTagIDPairList(tags);
    EXPECT_EQ(tags.size(), 2u);
}

// A partial write takes the entities in the inclusion list and leaves the rest out. The list
// starts with one implement, and CollectReferences adds the type and model it names.
TEST_F(Equipment, PartialWriteTakesWhatAnImplementNames)
{
    BDC_ERID tractors, sprayers, other, model, sprayer, otherImplement;
    m_root->NewMachineType("Tractors", tractors);
    m_root->NewImplementType("Sprayers", sprayers, tractors);
    m_root->NewImplementType("Other", other, tractors);
    m_root->NewImplementModel("R4038", model, sprayers, nullptr);
    m_root->NewImplement(sprayers, "Sprayer 1", sprayer, model);
    m_root->NewImplement(other, "Other 1", otherImplement, BDC_ERID());
    BDC_InclusionList list;
    list.AddEntity(m_root->FindEntity(sprayer));
    m_root->FindEntity(sprayer)->CollectReferences(&list);
    EXPECT_TRUE(list.Contains(sprayers));
    EXPECT_TRUE(list.Contains(model));
    // Nothing links the sprayer to this type, and being a sibling under the same machine type is
    // not enough to bring it in.
    EXPECT_FALSE(list.Contains(other));

    const std::string partial = WritePartial(list);
    EXPECT_NE(partial.find("<nrvsetup:ImplementType "), std::string::npos) << partial;
    EXPECT_NE(partial.find("<nrvsetup:Equipment><nrvsetup:Implement "), std::string::npos);
    EXPECT_NE(partial.find("<nrvsetup:ImplementModel "), std::string::npos);
    EXPECT_NE(partial.find("<nrvsetup:ImplementDefinition />"), std::string::npos);
    // The implement type was created with Tractors, but the partial file does not follow that
    // link. The word Other rules out both the second type and its implement, Other 1.
    for (const char* absent : {"Tractors", "Other", "<nrvsetup:MachineType"})
        EXPECT_EQ(partial.find(absent), std::string::npos) << absent;
}

TEST_F(Equipment, LoaderOutcomes)
{
    const std::string sequence = "<Sequence erid=\"" + Erid(30) + "\" name=\"s\">";
    // One function more than a sequence can hold; the test with twenty further down covers the
    // accepted side of the limit.
    std::string twentyOne;
    for (int i = 0; i < 21; ++i)
        twentyOne += kDefaultFunction;
    struct Case {
        const char* what;
        std::string setup;
        std::uint32_t status;
        const char* logged;
    };
    // Each case pairs a small setup with the status and a piece of the log. The second one ends in
    // 33 and still logs Done: the reading finishes, and the failure comes when the references are
    // resolved, which is reported on the console instead. The others with 33 are refused while an
    // element is being read, so the log names the pattern at fault.
    const Case cases[] = {
        {"a type without refID, one reference kept once",
         ImplementTypeElement(2) + MachineTypeElement(1, TypeRef(2) + TypeRef(2)), 32, "XML Loader: Done"},
        {"a compatible type that is nowhere", MachineTypeElement(1, TypeRef(9)), 33, "XML Loader: Done"},
        {"21 functions", sequence + twentyOne + "</Sequence>", 33,
         "XML Loader: XML_PATTERN_MA_FUNCTION_DEFINITION - Setup.fds file not loaded: Too Many Functions in Setup "
         "File \n"},
        {"a function type of no member",
         sequence + "<FunctionDefinition><dtFunctionType value=\"none\" definedTypeRepresentation="
                    "\"machineFunctionType\" /></FunctionDefinition></Sequence>",
         33,
         "XML Loader: XML_PATTERN_MA_FUNCTION_DEFINITION_FUNCTION_TYPE - Setup.fds file not loaded: Defined Type "
         "Value could not be read. \n"},
        {"a machine of an implement type",
         ImplementTypeElement(2) + "<Equipment><Machine erid=\"" + Erid(5) + "\" name=\"m\" machineTypeRef=\"" +
             Erid(2) + "\" /></Equipment>",
         33, "XML Loader: XML_PATTERN_MACHINE - Setup.fds file not loaded: Invalid MachineTypeValue \n"},
        {"a machine without type", "<Equipment><Machine erid=\"" + Erid(5) + "\" name=\"m\" /></Equipment>", 33,
         "XML Loader: XML_PATTERN_MACHINE - Setup.fds file not loaded: Invalid MachineTypeValue \n"},
        {"an implement of a machine type",
         MachineTypeElement(1) + "<Equipment><Implement erid=\"" + Erid(6) + "\" name=\"i\" implementTypeRef=\"" +
             Erid(1) + "\" /></Equipment>",
         33, "XML Loader: XML_PATTERN_IMPLEMENT - Setup.fds file not loaded: Invalid ImplementTypeValue \n"},
        {"a choice of no member",
         "<MachineModel erid=\"" + Erid(40) +
             "\" name=\"x\"><dtFunctionTypeChoice value=\"nothing\" "
             "definedTypeRepresentation=\"machineFunctionType\" /></MachineModel>",
         33,
         "XML Loader: XML_PATTERN_MA_MACHINE_FUNCTION_TYPE_CHOICES - Setup.fds file not loaded: Invalid "
         "DefinedTypeValue \n"},
        {"a twin type", MachineTypeElement(1) + MachineTypeElement(1), 33,
         "XML Loader: XML_PATTERN_MACHINE_TYPE - Setup.fds file not loaded: Duplicate ERID \n"},
    };
    for (const Case& c : cases) {
        // The history gathers text across loads, so without clearing it a message from an earlier
        // case could satisfy the search for this one.
        BDC_SetupTaskHistory().Clear();
        testsupport::OutputCapture console;
        EXPECT_EQ(LoadText(Document(c.setup)), c.status) << c.what << "\n" << Log();
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.what << "\n" << Log();
        // A refused file must leave nothing behind, not even the entities that were read before
        // the error.
        if (c.status != 32) {
            EXPECT_TRUE(m_root->EridMap().empty()) << c.what;
        }
        // The case is picked by its description, so rewording that text in the table would
        // silently skip this check.
        if (std::string(c.what) == "a compatible type that is nowhere") {
            EXPECT_TRUE(console.Contains("Invalid Setup File - imlementTypeReference failed to resolve in MachineType"))
                << console.Text();
        }
    }

    // The first case again, looked at.
    ASSERT_EQ(LoadText(Document(ImplementTypeElement(2) + MachineTypeElement(1, TypeRef(2) + TypeRef(2)))), 32u);
    auto* type = Find<BDC_MachineType>(m_root, Id(Erid(1).c_str()));
    ASSERT_NE(type, nullptr);
    // Starts at a value the type can't have here, so the 0 checked below must have been written by
    // the call.
    MachineType_E value = 99;
    EXPECT_EQ(type->GetMachineTypeValue(value), 0u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(type->ImplementTypeRefs().size(), 1u);
    // The reference is already there from the file, so adding it by hand is refused with 3; the
    // loader met the same duplicate and went on.
    EXPECT_EQ(type->AddImplementTypeRef(Id(Erid(2).c_str())), 3u);

    // Twenty functions fit; two equal choices are one.
    std::string twenty;
    for (int i = 0; i < 20; ++i)
        twenty += kDefaultFunction;
    const std::string choice =
        "<dtFunctionTypeChoice value=\"functionType3\" definedTypeRepresentation=\"machineFunctionType\" />";
    ASSERT_EQ(LoadText(Document(sequence + twenty + "</Sequence><MachineModel erid=\"" + Erid(40) +
                                "\" name=\"m\" machineModelId=\"70000x\">" + choice + choice + "</MachineModel>")),
              32u)
        << Log();
    EXPECT_EQ(Find<BDC_SequenceDefinition>(m_root, Id(Erid(30).c_str()))->GetFunctionCount(), 20u);
    auto* model = Find<BDC_MachineModel>(m_root, Id(Erid(40).c_str()));
    EXPECT_EQ(model->GetFunctionTypeChoiceCount(), 1u);
    // The digits are read up to the x, giving 70000, and the id is kept in 16 bits: 70000 - 65536
    // = 4464.
    EXPECT_EQ(model->GetMachineModelId(), std::uint16_t(70000));
}

// The children of a function definition work on the last function of their
// sequence; a sequence without one is refused.
TEST_F(Equipment, AFunctionChildNeedsAFunction)
{
    BDC_ERID erid;
    m_root->NewSequenceDefinition("empty", erid);
    BDC_UUID id(erid);
    char text[40];
    id.ToString(text, true);
    // The nodes come from this allocator, so it has to outlive them. The tree is destroyed
    // explicitly at the end of the test, before the allocator goes out of scope.
    std::unique_ptr<Win32Allocator> allocator(AllocatorFactory::CreateAllocator(0));
    XMLPatternNode* sequence = XMLPatternNode::Create(allocator.get(), "Sequence");
    // The reader has to find the sequence in the root, so the node carries the ERID of the one
    // just created, which holds no functions.
    sequence->AddAttribute("erid", text);
    XMLPatternNode* function = XMLPatternNode::Create(allocator.get(), "FunctionDefinition");
    sequence->AddChild(function);
    XMLPatternNode* type = XMLPatternNode::Create(allocator.get(), "dtFunctionType");
    function->AddChild(type);
    type->AddAttribute("value", "functionType1");
    type->AddAttribute("definedTypeRepresentation", "machineFunctionType");

    BDC_XMLLoadContext context{nullptr, m_root};
    std::int32_t stop = 0;
    // Calls the reader for the child directly. In this tree the FunctionDefinition node was never
    // read itself, so no function was added to the sequence and there is no last one to fill in.
    BDC_ReadFunctionType(type, context, &stop);
    EXPECT_NE(stop, 0);
    EXPECT_NE(Log().find("XML Loader: XML_PATTERN_MA_FUNCTION_DEFINITION_FUNCTION_TYPE - Setup.fds file not loaded: "
                         "Could not get SequenceFunction from BDC. \n"),
              std::string::npos)
        << Log();
    EXPECT_EQ(m_root->GetLoadStatus(), 33u);
    // The other two nodes hang below this one through AddChild, so the top node is the one handed
    // over for destruction.
    XMLPatternNode::Destroy(sequence);
}

// A missing model is treated more gently than a missing compatible type: the file loads with 32,
// the machine keeps the ERID, and the gap shows when the model is asked for.
TEST_F(Equipment, AMachineWhoseModelIsGoneLoadsAndClearsNothing)
{
    ASSERT_EQ(LoadText(Document(MachineTypeElement(1) + "<Equipment><Machine erid=\"" + Erid(5) +
                                "\" name=\"m\" machineTypeRef=\"" + Erid(1) + "\" machineModelRef=\"" + Erid(9) +
                                "\" /></Equipment>")),
              32u)
        << Log();
    auto* machine = Find<BDC_Machine>(m_root, Id(Erid(5).c_str()));
    ASSERT_NE(machine, nullptr);
    // Tells that a model is named, not that it exists; the getter below answers 4 for the same
    // machine.
    EXPECT_TRUE(machine->HasMachineModel());
    testsupport::OutputCapture console;
    BDC_MachineModel* model = nullptr;
    EXPECT_EQ(machine->GetMachineModel(model), 4u);
    EXPECT_EQ(console.Text(), "BDC_Machine: Invalid Machine Model \n");
    // The machine type and the machine; the failed lookup neither removed them nor added a
    // placeholder for the model.
    EXPECT_EQ(m_root->EridMap().size(), 2u);
    EXPECT_TRUE(m_root->IsLoaded());
}

// A type reference that names nothing is reported; the setup data stay (the
// callers hold pointers into them).
TEST_F(Equipment, ATypeOutOfReachClearsNothing)
{
    BDC_ERID tractors, sprayers;
    m_root->NewMachineType("Tractors", tractors);
    m_root->NewImplementType("Sprayers", sprayers, tractors);
    // Both are built without a type and then put into a type's list. The getters still fail with
    // 4, because they go by the entity's own reference and not by the list that holds it. The test
    // hands over the raw pointers and does not delete them.
    auto* machine = new BDC_Machine("m", BDC_ERID::FromWords(1, 2, 3, 4), nullptr);
    Find<BDC_MachineType>(m_root, tractors)->AddMachine(machine);
    auto* implement = new BDC_Implement("i", BDC_ERID::FromWords(5, 6, 7, 8), nullptr);
    Find<BDC_ImplementType>(m_root, sprayers)->AddImplement(implement);
    // Sets the state of a finished load by hand, so that the checks below would notice a getter
    // that resets it.
    m_root->SetLoaded(true);
    m_root->SetLoadStatus(32);

    testsupport::OutputCapture console;
    BDC_MachineType* machineType = nullptr;
    EXPECT_EQ(machine->GetMachineType(machineType), 4u);
    BDC_ImplementType* implementType = nullptr;
    EXPECT_EQ(implement->GetImplementType(implementType), 4u);
    EXPECT_EQ(console.Text(), "BDC_Machine: Invalid Machine Type \nBDC_Implement: Invalid Implement Type \n");
    // The two types, the machine and the implement.
    EXPECT_EQ(m_root->EridMap().size(), 4u);
    EXPECT_EQ(m_root->GetLoadStatus(), 32u);
    EXPECT_TRUE(m_root->IsLoaded());

    // Named by ERID, the type is found without a resolution first.
    machine->SetMachineTypeRef(tractors);
    EXPECT_EQ(machine->GetMachineType(machineType), 0u);
    EXPECT_EQ(machineType, Find<BDC_MachineType>(m_root, tractors));

    // A model given a type whose own references fail stores the ERID and
    // nothing else: the type is not listed twice.
    auto* tractorType = Find<BDC_MachineType>(m_root, tractors);
    // No entity has this ERID, so the type now carries a reference that can't be resolved.
    // SetMachineType has to return 0 all the same.
    tractorType->AddImplementTypeRef(BDC_ERID::FromWords(9, 9, 9, 9));
    BDC_ERID model;
    m_root->NewMachineModel("M", model, BDC_ERID(), nullptr);
    EXPECT_EQ(Find<BDC_MachineModel>(m_root, model)->SetMachineType(tractorType), 0u);
    EXPECT_EQ(Find<BDC_MachineModel>(m_root, model)->MachineTypeRef().ERID(), tractors);
    EXPECT_EQ(m_root->MachineTypes().size(), 1u);
}

// Covers a sequence apart from any file: removal and the limit first, then how a single step
// decides between value and action and between distance and time, and last what a default step
// writes.
TEST_F(Equipment, SequenceFunctions)
{
    BDC_SequenceDefinition sequence("s", BDC_ERID::FromWords(1, 1, 1, 1));
    for (std::uint32_t member : {5091u, 5092u, 5093u}) {
        BDC_SequenceFunction function;
        function.SetFunctionType(Member(1019, member));
        ASSERT_EQ(sequence.AddFunction(function), 0u);
    }
    // With three functions the valid indexes are 0 to 2. Removing a bad index answers 5, while
    // GetFunction answers 4 for one.
    EXPECT_EQ(sequence.RemoveFunction(3), 5u);
    ASSERT_EQ(sequence.RemoveFunction(0), 0u);
    ASSERT_EQ(sequence.GetFunctionCount(), 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        BDC_SequenceFunction* function = nullptr;
        ASSERT_EQ(sequence.GetFunction(i, function), 0u);
        DefinedTypeValue type;
        function->GetFunctionType(type);
        // Removing the first closes the gap: 5092 moves to index 0 and 5093 to index 1, so the
        // expected tag is 5092 + i.
        EXPECT_EQ(type.GetEnumerationMember()->GetDomainTag(), 5092u + i);
    }
    BDC_SequenceFunction* function = nullptr;
    EXPECT_EQ(sequence.GetFunction(2, function), 4u);
    while (sequence.GetFunctionCount() < BDC_SequenceDefinition::kMaxFunctions)
        ASSERT_EQ(sequence.AddFunction(BDC_SequenceFunction()), 0u);
    // The sequence is full, so this one is refused with 1 and the loop above must have stopped at
    // exactly the limit.
    EXPECT_EQ(sequence.AddFunction(BDC_SequenceFunction()), 1u);
    EXPECT_EQ(sequence.ClearFunctions(), 0u);
    EXPECT_EQ(sequence.GetFunctionCount(), 0u);

    // Value or action, as the type and the last setter say.
    BDC_SequenceFunction step;
    EXPECT_FALSE(step.IsValueFunction());
    EXPECT_TRUE(step.IsDistanceActivated());
    EXPECT_EQ(step.SetFunctionType(DefinedTypeValue()), 5u);
    // A representation without a member is a different failure from an undefined value: 4 here, 5
    // above.
    DefinedTypeValue noMember;
    ASSERT_EQ(noMember.SetRepresentation(1019), 0u);
    EXPECT_EQ(step.SetFunctionType(noMember), 4u);
    EXPECT_EQ(step.SetFunctionType(Member(1019, 5091)), 0u);
    EXPECT_TRUE(step.IsValueFunction());
    // The action setter turns the step into an action function, although the type set just before
    // had made it a value function.
    EXPECT_EQ(step.SetFunctionAction(Member(1020, 5103)), 0u);
    EXPECT_TRUE(step.IsActionFunction());
    // A refused value must not switch the step back, so the kind changes only after the argument
    // has been accepted.
    EXPECT_EQ(step.SetFunctionValue(VariableNumber()), 5u);
    EXPECT_TRUE(step.IsActionFunction());
    VariableNumber activation;
    // A new step counts as distance activated before a distance has been set, so asking for the
    // number answers 4.
    EXPECT_EQ(step.GetActivationDistance(activation), 4u);
    EXPECT_EQ(step.SetActivationTime(Number(82, "sec", 2)), 0u);
    EXPECT_TRUE(step.IsTimeActivated());

    // A default step writes its type and action and no activation, and so
    // does a function definition alone.
    sequence.AddFunction(BDC_SequenceFunction());
    const std::string path = PathOf("sequence.xml");
    QBXMLWriter writer;
    ASSERT_EQ(writer.BeginDoc(path.c_str()), 0);
    QBXMLWRTRElement top;
    writer.CreateRootElement("R", &top);
    sequence.WriteXML(&top, nullptr, false);
    BDC_FunctionDefinition alone;
    alone.SetFunctionAction(Member(1020, 5103));
    EXPECT_EQ(alone.WriteXML(&top, false), 0u);
    // The root element must be closed and the document ended before the file is read back, or the
    // text could be incomplete.
    top.Close();
    writer.EndDoc();
    const std::string written = testsupport::ReadFileBytes(path);
    const std::string defaultStep =
        "<FunctionDefinition><dtFunctionType value=\"functionType1\" definedTypeRepresentation=\"machineFunctionType\" "
        "/><dtFunctionAction value=\"functionAction1\" definedTypeRepresentation=\"machineFunctionAction\" />"
        "</FunctionDefinition>";
    // The search runs from the end of the opening tag to the closing tag, so it also proves that
    // nothing else, such as an activation, was written in between.
    EXPECT_NE(written.find("\" name=\"s\">" + defaultStep + "</Sequence>"), std::string::npos) << written;
    EXPECT_NE(written.find("<FunctionDefinition><dtFunctionType value=\"functionType1\" definedTypeRepresentation="
                           "\"machineFunctionType\" /><dtFunctionAction value=\"functionAction2\" "
                           "definedTypeRepresentation=\"machineFunctionAction\" /></FunctionDefinition></R>"),
              std::string::npos)
        << written;
}

// Every destroyed entity leaves every list and the ERID map (run under ASan:
// a freed pointer left in a list is read by the later steps).
TEST_F(Equipment, DeletedEquipmentLeavesEveryList)
{
    BDC_ERID tractors, sprayers, machineModel, implementModel, tractor, second, sprayer;
    m_root->NewMachineType("Tractors", tractors);
    m_root->NewImplementType("Sprayers", sprayers, tractors);
    m_root->NewMachineModel("M7", machineModel, tractors, nullptr);
    m_root->NewImplementModel("R4038", implementModel, sprayers, nullptr);
    m_root->NewMachine(tractors, "a", tractor, machineModel, "VIN-A");
    m_root->NewMachine(tractors, "b", second, machineModel, "VIN-B");
    m_root->NewImplement(sprayers, "s", sprayer, implementModel);
    auto* type = Find<BDC_MachineType>(m_root, tractors);
    auto* m7 = Find<BDC_MachineModel>(m_root, machineModel);
    auto* r4038 = Find<BDC_ImplementModel>(m_root, implementModel);
    // The later checks for shorter lists mean something only if the models listed their machines
    // and implements to begin with.
    ASSERT_EQ(m7->Machines().size(), 2u);
    ASSERT_EQ(r4038->Implements().size(), 1u);

    EXPECT_EQ(type->DeleteMachine(tractor), 0u);
    // The first call took the ERID out, so a second one finds nothing and answers 4.
    EXPECT_EQ(type->DeleteMachine(tractor), 4u);
    EXPECT_EQ(type->Machines().size(), 1u);
    EXPECT_EQ(m_root->Machines().size(), 1u);
    EXPECT_EQ(m7->Machines().size(), 1u);

    EXPECT_EQ(m_root->DeleteMachineModel(machineModel), 0u);
    EXPECT_TRUE(type->MachineModels().empty());
    BDC_MachineModel* gone = nullptr;
    // The second machine was created with this model and outlives it. Its getter has to report 4
    // instead of following a pointer to the deleted object.
    EXPECT_EQ(Find<BDC_Machine>(m_root, second)->GetMachineModel(gone), 4u);

    // The type's implements go with it, which empties the list of the model although the model
    // itself stays.
    EXPECT_EQ(m_root->DeleteImplementType(sprayers), 0u);
    EXPECT_TRUE(r4038->Implements().empty());
    std::vector<BDC_NameIDPair> list;
    m_root->GetImplementsOfModel(implementModel, list);
    EXPECT_TRUE(list.empty());

    // Deletion through the general call has to work like the specific ones: the remaining machine,
    // b, disappears together with its type.
    EXPECT_EQ(m_root->DeleteEntity(tractors), 0u);
    EXPECT_TRUE(m_root->MachineTypes().empty());
    EXPECT_TRUE(m_root->Machines().empty());
    EXPECT_TRUE(m_root->ImplementTypes().empty());
    for (const BDC_ERID& erid : {tractors, sprayers, machineModel, tractor, second, sprayer})
        EXPECT_EQ(m_root->FindEntity(erid), nullptr);
    EXPECT_EQ(m_root->EridMap().size(), 1u);  // the implement model alone
}
