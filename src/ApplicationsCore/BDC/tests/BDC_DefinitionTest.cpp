/*
 * Exercises machine and implement definitions in three ways: through their setters and getters,
 * through writing a setup file and loading it back, and through loading hand-written XML
 * fragments. Two builders fill a definition with values that the round-trip test later looks for
 * in the file text and in the reloaded objects, so a changed number there has to change in the
 * assertions too. Two string helpers wrap a fragment in a type and a model, giving the loader
 * tests a small document around the element of interest. A load status of 32 stands for a finished
 * load and 33 for an abandoned one, after which the tree under m_root is expected to be empty. The
 * tests share that root, so objects are looked up by id again after a load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "BDC/BDC_DefinitionPatterns.hpp"
#include "BDC/BDC_Implement.hpp"
#include "BDC/BDC_ImplementModel.hpp"
#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_Machine.hpp"
#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_SequenceDefinition.hpp"
#include "BDC/BDC_XMLLoaderPathTable.hpp"
#include "NRVUtilities/AllocatorFactory.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "SetupFileFixture.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

using namespace setupfile;

namespace {

using Definitions = SetupFileFixture;

// Gives 0 when the value has no enumeration member, so a comparison with a real tag fails as an
// ordinary mismatch instead of crashing on a null pointer.
std::uint32_t MemberOf(const DefinedTypeValue& value)
{
    const EnumerationMember* member = value.GetEnumerationMember();
    return member != nullptr ? member->GetDomainTag() : 0;
}

// The value starts at -1 so that a conversion which writes nothing shows up as a mismatch. None of
// the expectations that go through this helper is -1, so keep it that way when adding one.
double In(const VariableNumber& number, const char* unit)
{
    double value = -1;
    number.GetValueInUnit(&value, unit);
    return value;
}

// Connection types (the catalogue is loaded only once the tests run).
DefinedTypeValue ThreePoint() { return Member(1009, 5031); }
// This type and the three-point one are set on the same offsets in the builder below. They must
// stay different members, because distances are kept by type and an equal type would overwrite the
// first entry.
DefinedTypeValue Drawbar() { return Member(1009, 5032); }
DefinedTypeValue TwoPoint() { return Member(1009, 5146); }

// A machine definition with everything set.
BDC_MachineDefinition FullMachineDefinition()
{
    BDC_MachineDefinition definition;
    BDC_MachineSettings* settings = nullptr;
    // The pointer handed back refers to the block inside the definition, so the setters that
    // follow change the definition itself. Returning the definition by value must therefore carry
    // these nested blocks along.
    definition.CreateMachineSettings(settings);
    settings->SetHitchType(ThreePoint());
    BDC_MachineOffsets* offsets = nullptr;
    settings->GetOffsets(offsets);
    // Negative offsets are stored with their sign; this one is expected in the file as
    // value="-4.000000" with the unit still "in".
    offsets->SetReceiverOffset(Number(142, "in", -4));
    offsets->SetGPSToNonSteeringAxleOffset(Number(166, "in", 30));
    offsets->SetNonSteeringAxleLocation(Member(1031, 5144));
    offsets->SetMachineReceiverVerticalOffset(Number(211, "ft", 10.5));
    // The distance is given as a magnitude plus a direction. Member 5025 turns 4 ft into a stored
    // -4, which is the value the written file must show, while 5027 on the next call leaves 2 ft
    // positive.
    offsets->SetConnectionDistance(Number(167, "ft", 4), Member(1007, 5025), ThreePoint());
    offsets->SetConnectionDistance(Number(167, "ft", 2), Member(1007, 5027), Drawbar());
    BDC_MachineAutomationSettings* automation = nullptr;
    definition.CreateMachineAutomationSettings(automation);
    automation->SetTurnSensitivity(7);
    automation->SetTurnRadius(Number(160, "ft", 18));
    return definition;
}

// Callers may pass ids of existing sequences or undefined ids. The expectations inside must hold
// for both, since one test builds the definition with two default-constructed ids and still needs
// status 0 from the sequence setters.
BDC_ImplementDefinition FullImplementDefinition(const BDC_ERID& enter, const BDC_ERID& exit)
{
    BDC_ImplementDefinition definition;
    BDC_ImplementSettings* settings = nullptr;
    definition.CreateImplementSettings(settings);
    // The width is given as rows, not as a length: 12 rows of 30 in make 360 in, the figure the
    // round-trip test reads back through GetDistance.
    settings->SetImplementWidthRows(Number(97, "row", 12), Number(88, "in", 30));
    BDC_WidthSetting* spacing = nullptr;
    settings->GetTrackSpacing(spacing);
    // Setting a distance switches the track spacing away from rows, so the file shows
    // useRows="false" here and useRows="true" for the implement width. The builder covers both
    // forms this way.
    spacing->SetDistance(Number(21, "ft", 60));
    settings->SetPhysicalImplementWidth(Number(20, "ft", 31));
    BDC_ImplementOffsets* offsets = nullptr;
    settings->GetOffsets(offsets);
    offsets->SetImplementLength(Number(167, "ft", 8));
    offsets->SetImplementFrontOffset(Number(167, "ft", -1.5));
    offsets->SetVerticalReceiverToCuttingEdgeOffset(Number(211, "ft", 3));
    offsets->SetVerticalCuttingEdgeToGroundOffset(Number(211, "ft", 0.5));
    BDC_OffsetPoint* point = nullptr;
    offsets->GetControlPoint(point);
    point->SetLateralOffset(Number(167, "ft", 0.25));
    point->SetInlineOffset(Number(167, "ft", -6));
    // The same pointer variable is redirected to a different point by this call. From here on the
    // setters fill the receiver point, and after the next create the rear connection point, so
    // moving a setter across a create changes which point it fills.
    offsets->CreateReceiverPoint(point);
    point->SetLateralOffset(Number(167, "ft", 1));
    offsets->CreateRearConnectionPoint(point);
    point->SetInlineOffset(Number(167, "ft", -9));
    BDC_ImplementAutomationSettings* automation = nullptr;
    definition.CreateImplementAutomationSettings(automation);
    // Member 5034 is the one that appears in the file as "skipOne".
    automation->SetSkipPattern(Member(1026, 5034));
    automation->SetNumberOfSkippedTracks(1);
    automation->SetTurnRadius(Number(160, "ft", 25));
    automation->SetHeadlandCoverageSetting(Member(1027, 5038));
    automation->SetPassableCoverageSetting(Member(1027, 5039));
    automation->SetEndTurnOffset(Number(167, "ft", 2));
    BDC_BoundarySequence headland;
    headland.SetEnterSequenceRef(enter);
    headland.SetEnterDistance(Number(167, "ft", 15));
    headland.SetExitSequenceRef(exit);
    headland.SetExitDistance(Number(167, "ft", 5));
    EXPECT_EQ(automation->SetHeadlandSequences(headland), 0u);
    BDC_BoundarySequence passable;
    // With just an exit reference set, the written Passable element has to open directly with
    // ExitSequenceRef, which one of the expected text pieces relies on.
    passable.SetExitSequenceRef(exit);
    EXPECT_EQ(automation->SetPassableSequences(passable), 0u);
    return definition;
}

// The erid has to match the machineTypeRef spelled out in MachineModelWith; the implement type
// below is tied to ImplementModelWith in the same way.
const char* kMachineType = "<MachineType erid=\"{00000000-0000-1000-4000-e1e1e1000001}\" name=\"t\" />";
const char* kImplementType = "<ImplementType erid=\"{00000000-0000-1000-4000-e1e1e1000002}\" name=\"i\" />";
// Shared by the machine model and the implement model, so a test finds its model by one id
// whichever wrapper it used. The two wrappers can't be joined in one document without giving two
// models the same id.
const char* kModelERID = "{00000000-0000-1000-4000-e1e1e1000003}";

// The type element is placed ahead of the model that refers to it. The argument is pasted in as
// raw XML, and an empty string yields an empty MachineDefinition element, a case tested
// separately.
std::string MachineModelWith(const std::string& definition)
{
    return std::string(kMachineType) + "<MachineModel erid=\"" + kModelERID +
           "\" name=\"m\" machineModelId=\"1\" machineTypeRef=\"{00000000-0000-1000-4000-e1e1e1000001}\">"
           "<MachineDefinition>" +
           definition + "</MachineDefinition></MachineModel>";
}

// Mirrors the machine wrapper, with implement names in the elements and attributes and the
// implement type's erid as the reference.
std::string ImplementModelWith(const std::string& definition)
{
    return std::string(kImplementType) + "<ImplementModel erid=\"" + kModelERID +
           "\" name=\"m\" implementModelId=\"1\" implementTypeRef=\"{00000000-0000-1000-4000-e1e1e1000002}\">"
           "<ImplementDefinition>" +
           definition + "</ImplementDefinition></ImplementModel>";
}

}  // namespace

TEST_F(Definitions, WriteLoadWriteGivesTheSameBytes)
{
    BDC_ERID tractors, sprayers, machineModel, machine, bare, implementModel, implement, enter, exit;
    m_root->NewMachineType("Tractors", tractors);
    m_root->NewImplementType("Sprayers", sprayers, tractors);
    m_root->NewSequenceDefinition("enter", enter);
    m_root->NewSequenceDefinition("exit", exit);
    m_root->NewMachineModel("M7", machineModel, tractors, nullptr);
    m_root->NewMachine(tractors, "Tractor", machine, machineModel, "VIN");
    // Has neither a model nor a definition, so the writer's and the loader's treatment of an
    // absent definition can be checked next to a full one.
    m_root->NewMachine(tractors, "No definition", bare, BDC_ERID(), "");
    m_root->NewImplementModel("R4038", implementModel, sprayers, nullptr);
    m_root->NewImplement(sprayers, "Sprayer", implement, implementModel);
    const BDC_MachineDefinition machineDefinition = FullMachineDefinition();
    const BDC_ImplementDefinition implementDefinition = FullImplementDefinition(enter, exit);
    auto* m7 = Find<BDC_MachineModel>(m_root, machineModel);
    BDC_MachineDefinition* block = nullptr;
    m7->CreateMachineDefinition(block);
    m7->SetMachineDefinition(machineDefinition);
    Find<BDC_Machine>(m_root, machine)->SetMachineDefinition(machineDefinition);
    Find<BDC_ImplementModel>(m_root, implementModel)->SetImplementDefinition(implementDefinition);
    Find<BDC_Implement>(m_root, implement)->SetImplementDefinition(implementDefinition);

    ASSERT_EQ(Write("first.fds"), 0);
    const std::string first = testsupport::ReadFileBytes(PathOf("first.fds"));
    // xmllint exits with 0 when the file is well-formed XML, and --noout keeps it from printing
    // the document. The tool must be on the path for this test to pass.
    ASSERT_EQ(std::system(("xmllint --noout '" + PathOf("first.fds") + "'").c_str()), 0) << first;
    ASSERT_EQ(LoadFile(PathOf("first.fds")), 32u) << Log();
    ASSERT_EQ(Write("second.fds"), 0);
    // Comparing bytes catches a value, attribute or order that is lost or changed between reading
    // and writing. It can't catch an element the writer leaves out both times, which is why fixed
    // pieces of text are also searched for below.
    EXPECT_EQ(testsupport::ReadFileBytes(PathOf("second.fds")), first);

    // The elements whose written form other readers of the file depend on.
    for (const char* piece :
         {"<MachineSettings><dtHitchType value=\"threePointHitch\" definedTypeRepresentation=\"connectionType\" />"
          "<Offsets><vrReceiverOffset value=\"-4.000000\" sourceUOM=\"in\" variableRepresentation=\"hitchOffset\" />",
          "<ConnectionDistance><vrNonSteeringAxleToConnectionOffset value=\"-4.000000\" sourceUOM=\"ft\" "
          "variableRepresentation=\"implementOffset\" /><ConnectionType value=\"threePointHitch\" "
          "definedTypeRepresentation=\"connectionType\" /></ConnectionDistance>",
          "<MachineAutomationSettings turnSensitivity=\"7\"><vrTurnRadius ",
          "<ImplementWidth useRows=\"true\"><RowDistance><vrNumberOfRows value=\"12.000000\" sourceUOM=\"row\" ",
          "<TrackSpacing useRows=\"false\"><vrDistance value=\"60.000000\" ",
          "<ReceiverPoint><vrLateralOffset ", "<RearConnectionPointOffset><vrInlineOffset ",
          "<ImplementAutomationSettings numberOfSkippedTracks=\"1\"><dtSkipPattern value=\"skipOne\" ",
          "<BoundarySequences><Headland><EnterSequenceRef eridRef=", "</Headland><Passable><ExitSequenceRef ",
          "</BoundarySequences><vrEndTurnOffset "}) {
        // Several pieces stop in the middle of a tag on purpose: they pin down the nesting, the
        // order of elements and the leading attributes while leaving the rest of the tag open.
        EXPECT_NE(first.find(piece), std::string::npos) << piece << "\n" << first;
    }
    // Cuts the text from the bare machine's name to the next "/>". If a definition had been
    // written inside that machine, its opening tag would come before the first self-closed child
    // and so fall within the cut.
    const std::size_t bareAt = first.find("name=\"No definition\"");
    EXPECT_EQ(first.substr(bareAt, first.find("/>", bareAt) - bareAt).find("MachineDefinition"), std::string::npos);

    // Read back into both owners.
    auto* tractor = Find<BDC_Machine>(m_root, machine);
    ASSERT_TRUE(tractor->HasMachineDefinition());
    EXPECT_FALSE(Find<BDC_Machine>(m_root, bare)->HasMachineDefinition());
    // Tree objects are fetched anew after the load. This pointer was last set on the model built
    // by hand, and here it is redirected to the machine's definition as it came from the file.
    tractor->GetMachineDefinition(block);
    BDC_MachineOffsets* offsets = nullptr;
    BDC_MachineSettings* settings = nullptr;
    ASSERT_EQ(block->GetMachineSettings(settings), 0u);
    settings->GetOffsets(offsets);
    EXPECT_EQ(offsets->GetConnectionDistanceCount(), 2u);
    VariableNumber magnitude;
    DefinedTypeValue direction;
    // The lookup goes by connection type, not by position. The drawbar entry was stored as +2 ft,
    // so it splits into magnitude 2 and direction 5027.
    ASSERT_EQ(offsets->GetConnectionDistanceByType(magnitude, direction, Drawbar()), 0u);
    EXPECT_DOUBLE_EQ(In(magnitude, "ft"), 2);
    EXPECT_EQ(MemberOf(direction), 5027u);
    BDC_MachineAutomationSettings* automation = nullptr;
    ASSERT_EQ(block->GetMachineAutomationSettings(automation), 0u);
    EXPECT_EQ(automation->GetTurnSensitivity(), 7u);
    BDC_ImplementDefinition* implementBlock = nullptr;
    ASSERT_EQ(Find<BDC_ImplementModel>(m_root, implementModel)->GetImplementDefinition(implementBlock), 0u);
    BDC_ImplementSettings* implementSettings = nullptr;
    ASSERT_EQ(implementBlock->GetImplementSettings(implementSettings), 0u);
    BDC_WidthSetting* width = nullptr;
    implementSettings->GetImplementWidth(width);
    VariableNumber distance;
    ASSERT_EQ(width->GetDistance(distance), 0u);
    // No length was ever set for the implement width; 12 rows times 30 in gives 360.
    EXPECT_DOUBLE_EQ(In(distance, "in"), 360);
    BDC_ImplementAutomationSettings* implementAutomation = nullptr;
    ASSERT_EQ(implementBlock->GetImplementAutomationSettings(implementAutomation), 0u);
    BDC_BoundarySequence* headland = nullptr;
    ASSERT_EQ(implementAutomation->GetHeadlandSequences(headland), 0u);
    BDC_SequenceDefinition* sequence = nullptr;
    EXPECT_EQ(headland->GetEnterSequence(sequence), 0u);
    // Compares addresses: the boundary block must resolve its reference to the very object held in
    // the tree, not to an equal copy.
    EXPECT_EQ(sequence, Find<BDC_SequenceDefinition>(m_root, enter));

    // A partial write of the implement takes the sequences it plays.
    BDC_InclusionList list;
    list.AddEntity(m_root->FindEntity(implement));
    // The implement itself is put in the list by hand; this call adds what it refers to. The two
    // sequences are named only inside the definition's boundary blocks, so finding them shows that
    // the collection goes down into those blocks.
    m_root->FindEntity(implement)->CollectReferences(&list);
    EXPECT_TRUE(list.Contains(enter));
    EXPECT_TRUE(list.Contains(exit));
    EXPECT_TRUE(list.Contains(implementModel));
}

TEST_F(Definitions, LoaderOutcomes)
{
    // The console text is matched as a substring, so an entry may stop early, as the
    // turnSensitivity one does after "not loaded:".
    struct Case {
        const char* what;
        std::string setup;
        std::uint32_t status;
        const char* console;
    };
    // Each fragment is complete except for one required attribute: useRows, turnSensitivity,
    // variableRepresentation or eridRef. The message must name the pattern of the element at which
    // the load stopped.
    const Case cases[] = {
        {"width without useRows",
         ImplementModelWith("<ImplementSettings><ImplementWidth><vrDistance value=\"1\" sourceUOM=\"ft\" "
                            "variableRepresentation=\"20\" /></ImplementWidth></ImplementSettings>"),
         33, "XML Loader: XML_PATTERN_MA_IMPLEMENTWIDTH - Setup.fds file not loaded: Use Rows Attribute Not Found \n"},
        {"automation without turnSensitivity",
         MachineModelWith("<MachineAutomationSettings><vrTurnRadius value=\"1\" sourceUOM=\"ft\" "
                          "variableRepresentation=\"160\" /></MachineAutomationSettings>"),
         33, "XML Loader: XML_PATTERN_MA_MACHINEAUTOMATIONSETTINGS - Setup.fds file not loaded:"},
        {"an offset without representation",
         MachineModelWith("<MachineSettings><Offsets><vrReceiverOffset value=\"1\" sourceUOM=\"in\" />"
                          "</Offsets></MachineSettings>"),
         33,
         "XML Loader: XML_PATTERN_MA_MACHINESETTINGS_OFFSET_RECEIVER - Setup.fds file not loaded: Invalid Variable "
         "Number Value \n"},
        {"a sequence reference without eridRef",
         ImplementModelWith("<ImplementAutomationSettings><BoundarySequences><Headland><EnterSequenceRef />"
                            "</Headland></BoundarySequences></ImplementAutomationSettings>"),
         33,
         "XML Loader: XML_PATTERN_MA_BOUNDARYSEQUENCES_HEADLAND_ENTERSEQUENCEREF - Setup.fds file not loaded: Bad "
         "Attribute Pointer \n"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, opened before the load, keeps a message from an earlier
        // case from satisfying the check.
        testsupport::OutputCapture console;
        EXPECT_EQ(LoadText(Document(c.setup)), c.status) << c.what << "\n" << Log();
        EXPECT_TRUE(console.Contains(c.console)) << c.what << "\n" << console.Text();
        if (c.status != 32) {
            // The type element stands ahead of the faulty model in the text, yet it must be gone
            // as well: an abandoned load leaves no partial tree behind.
            EXPECT_TRUE(m_root->EridMap().empty()) << c.what;
        }
    }

    // Values as they are read: 8 bits, an old name, a width from rows.
    ASSERT_EQ(LoadText(Document(MachineModelWith("<MissionAutomationSettings turnSensitivity=\"300\"><vrTurnRadius "
                                                 "value=\"20\" sourceUOM=\"ft\" variableRepresentation=\"160\" />"
                                                 "</MissionAutomationSettings>"))),
              32u)
        << Log();
    auto* machineModel = Find<BDC_MachineModel>(m_root, BDC_UUID(kModelERID).GetERID());
    BDC_MachineDefinition* machineDefinition = nullptr;
    ASSERT_EQ(machineModel->GetMachineDefinition(machineDefinition), 0u);
    // The fragment held automation settings alone, so the other block must be reported as absent
    // and not as present with defaults.
    EXPECT_FALSE(machineDefinition->HasMachineSettings());
    BDC_MachineAutomationSettings* machineAutomation = nullptr;
    // The element called MissionAutomationSettings fills the same block as
    // MachineAutomationSettings.
    ASSERT_EQ(machineDefinition->GetMachineAutomationSettings(machineAutomation), 0u);
    // Only the low 8 bits of the attribute are kept: 300 - 256 = 44. The value is neither refused
    // nor capped at 255.
    EXPECT_EQ(machineAutomation->GetTurnSensitivity(), 44u);
    VariableNumber radius;
    ASSERT_EQ(machineAutomation->GetTurnRadius(radius), 0u);
    EXPECT_DOUBLE_EQ(In(radius, "ft"), 20);

    // The number of skipped tracks is cut to 8 bits as well, so 260 becomes 260 - 256 = 4. Leaving
    // the attribute out gives 0 and the load still succeeds, unlike a missing turnSensitivity,
    // which abandons it.
    for (const auto& [attribute, tracks] :
         {std::pair<std::string, unsigned>{" numberOfSkippedTracks=\"260\"", 4u}, {"", 0u}}) {
        ASSERT_EQ(LoadText(Document(ImplementModelWith(
                      "<ImplementSettings><ImplementWidth useRows=\"true\"><RowDistance><vrRowWidth value=\"30\" "
                      "sourceUOM=\"in\" variableRepresentation=\"88\" /></RowDistance></ImplementWidth>"
                      "</ImplementSettings><ImplementAutomationSettings" +
                      attribute + " />"))),
                  32u)
            << Log();
        auto* model = Find<BDC_ImplementModel>(m_root, BDC_UUID(kModelERID).GetERID());
        BDC_ImplementDefinition* definition = nullptr;
        ASSERT_EQ(model->GetImplementDefinition(definition), 0u);
        BDC_ImplementAutomationSettings* automation = nullptr;
        ASSERT_EQ(definition->GetImplementAutomationSettings(automation), 0u);
        EXPECT_EQ(automation->GetNumberOfSkippedTracks(), tracks) << attribute;
        BDC_ImplementSettings* settings = nullptr;
        ASSERT_EQ(definition->GetImplementSettings(settings), 0u);
        BDC_WidthSetting* width = nullptr;
        settings->GetImplementWidth(width);
        VariableNumber rows, distance;
        // The fragment gives a row width but no number of rows. The count still has to come back
        // as a valid number, with its representation (97) in place and a value of 0.
        ASSERT_EQ(width->GetNumberOfRows(rows), 0u);
        ASSERT_TRUE(rows.IsValid());
        EXPECT_EQ(rows.GetRepresentation()->GetDomainTag(), 97u);
        EXPECT_DOUBLE_EQ(rows.GetSourceValue(), 0);
        // The width is derived as 0 rows times 30 in, and the result takes over the unit of the
        // row width. A missing row count thus leads to a zero width, not to an error status.
        ASSERT_EQ(width->GetDistance(distance), 0u);
        EXPECT_DOUBLE_EQ(distance.GetSourceValue(), 0);
        EXPECT_EQ(distance.GetSourceUnitOfMeasure()->GetDomainId(), "in");
        BDC_WidthSetting* spacing = nullptr;
        settings->GetTrackSpacing(spacing);
        // The fragment says nothing about track spacing, so this is the default: by rows, until a
        // distance is set.
        EXPECT_TRUE(spacing->GetUseRows());
    }

    // An empty definition element makes the definition present, nothing more.
    ASSERT_EQ(LoadText(Document(MachineModelWith(""))), 32u);
    // Looked up again because further loads have run since this pointer was last set.
    machineModel = Find<BDC_MachineModel>(m_root, BDC_UUID(kModelERID).GetERID());
    ASSERT_TRUE(machineModel->HasMachineDefinition());
    machineModel->GetMachineDefinition(machineDefinition);
    EXPECT_FALSE(machineDefinition->HasMachineSettings());
    EXPECT_FALSE(machineDefinition->HasMachineAutomationSettings());
}

TEST_F(Definitions, DirectionForms)
{
    // The stored number carries its direction in its sign. For each of the two representations one
    // member stands for a negative value, one for zero and one for a positive value, and the six
    // rows cover both sets.
    struct Case {
        std::uint32_t representation;
        double stored;
        std::uint32_t member;
    };
    // Lateral (1008) on the receiver offset, inline (1007) on the axle offset.
    for (const Case& c : {Case{1008, -2, 5028}, Case{1008, 0, 5029}, Case{1008, 3, 5030}, Case{1007, -2, 5025},
                          Case{1007, 0, 5026}, Case{1007, 3, 5027}}) {
        SCOPED_TRACE(std::to_string(c.representation) + " " + std::to_string(c.stored));
        BDC_MachineOffsets offsets;
        VariableNumber magnitude;
        DefinedTypeValue direction;
        const bool lateral = c.representation == 1008;
        if (lateral) {
            offsets.SetReceiverOffset(Number(142, "in", c.stored));
            // Splits the signed value: a stored -2 must come back as magnitude 2 with member 5028,
            // and the unit must stay the one it was stored in.
            ASSERT_EQ(offsets.GetReceiverOffsetWithDirection(magnitude, direction), 0u);
        } else {
            offsets.SetGPSToNonSteeringAxleOffset(Number(166, "in", c.stored));
            ASSERT_EQ(offsets.GetGPSToNonSteeringAxleOffsetWithDirection(magnitude, direction), 0u);
        }
        EXPECT_DOUBLE_EQ(magnitude.GetSourceValue(), std::abs(c.stored));
        EXPECT_EQ(magnitude.GetSourceUnitOfMeasure()->GetDomainId(), "in");
        EXPECT_EQ(MemberOf(direction), c.member);

        // The reverse way, on a fresh object so that nothing stored by the first half can make it
        // pass: magnitude 2 with member 5028 must be stored as -2. For zero the sign doesn't
        // matter, as the comparison treats 0 and -0 as equal.
        BDC_MachineOffsets set;
        VariableNumber stored;
        const VariableNumber given = Number(lateral ? 142 : 166, "in", std::abs(c.stored));
        if (lateral) {
            ASSERT_EQ(set.SetReceiverOffsetWithDirection(given, Member(1008, c.member)), 0u);
            set.GetReceiverOffset(stored);
        } else {
            ASSERT_EQ(set.SetGPSToNonSteeringAxleOffsetWithDirection(given, Member(1007, c.member)), 0u);
            set.GetGPSToNonSteeringAxleOffset(stored);
        }
        EXPECT_DOUBLE_EQ(stored.GetSourceValue(), c.stored);
    }
    BDC_OffsetPoint point;
    VariableNumber magnitude;
    DefinedTypeValue direction;
    // Nothing has been set on this new point, so asking for the offset gives 4 and not a zero
    // value.
    EXPECT_EQ(point.GetLateralOffsetWithDirection(magnitude, direction), 4u);
    // A lateral offset doesn't accept a direction from the inline representation (1007), even
    // though the number itself is fine.
    EXPECT_EQ(point.SetLateralOffsetWithDirection(Number(167, "ft", 1), Member(1007, 5025)), 4u);
    EXPECT_EQ(point.SetLateralOffsetWithDirection(VariableNumber(), Member(1008, 5028)), 4u);
    // Still absent after the two refused calls, which shows that a refusal stores nothing.
    EXPECT_EQ(point.GetLateralOffset(magnitude), 4u);
    // The same number and direction that the lateral offset refused are valid here, and 1 ft with
    // member 5025 is stored as -1.
    EXPECT_EQ(point.SetInlineOffsetWithDirection(Number(167, "ft", 1), Member(1007, 5025)), 0u);
    ASSERT_EQ(point.GetInlineOffset(magnitude), 0u);
    EXPECT_DOUBLE_EQ(magnitude.GetSourceValue(), -1);
}

TEST_F(Definitions, ConnectionDistancesMergeByType)
{
    BDC_MachineOffsets source, target;
    source.SetConnectionDistance(Number(167, "ft", 1), Member(1007, 5027), ThreePoint());  // A
    source.SetConnectionDistance(Number(167, "ft", 2), Member(1007, 5025), Drawbar());     // B
    target.SetConnectionDistance(Number(167, "ft", 7), Member(1007, 5027), Drawbar());     // B
    target.SetConnectionDistance(Number(167, "ft", 8), Member(1007, 5027), TwoPoint());    // D
    // Assignment merges by connection type and doesn't replace the list. The target holds B = 7
    // and D = 8, the source A = 1 and B = -2; afterwards A = 1 is added, B is overwritten with -2
    // and D = 8 stays, making three entries.
    target = source;
    ASSERT_EQ(target.GetConnectionDistanceCount(), 3u);
    const struct {
        DefinedTypeValue type;
        double value;
    } expected[] = {{ThreePoint(), 1}, {Drawbar(), -2}, {TwoPoint(), 8}};
    for (const auto& e : expected) {
        VariableNumber magnitude;
        DefinedTypeValue direction;
        ASSERT_EQ(target.GetConnectionDistanceByType(magnitude, direction, e.type), 0u);
        // Puts magnitude and direction back together as a signed number, so that the drawbar's
        // magnitude 2 with member 5025 compares equal to -2.
        EXPECT_DOUBLE_EQ(MemberOf(direction) == 5025 ? -magnitude.GetSourceValue() : magnitude.GetSourceValue(),
                         e.value);
    }
    // A set needs a valid number and a valid direction. Either one missing gives 5, even when an
    // entry of that type already exists.
    EXPECT_EQ(target.SetConnectionDistance(VariableNumber(), Member(1007, 5027), Drawbar()), 5u);
    EXPECT_EQ(target.SetConnectionDistance(Number(167, "ft", 1), DefinedTypeValue(), Drawbar()), 5u);
    BDC_ConnectionDistance* entry = nullptr;
    // The three entries have indices 0 to 2, so 3 is the first index out of range.
    EXPECT_EQ(target.GetConnectionDistance(3, entry), 5u);

    // Two elements of one type load as two entries; one set changes both.
    const std::string distance = "<ConnectionDistance><vrNonSteeringAxleToConnectionOffset value=\"3\" "
                                 "sourceUOM=\"ft\" variableRepresentation=\"167\" /><ConnectionType "
                                 "value=\"drawbar\" definedTypeRepresentation=\"connectionType\" />"
                                 "</ConnectionDistance>";
    ASSERT_EQ(LoadText(Document(MachineModelWith("<MachineSettings><Offsets>" + distance + distance +
                                                 "</Offsets></MachineSettings>"))),
              32u)
        << Log();
    BDC_MachineDefinition* definition = nullptr;
    Find<BDC_MachineModel>(m_root, BDC_UUID(kModelERID).GetERID())->GetMachineDefinition(definition);
    BDC_MachineSettings* settings = nullptr;
    ASSERT_EQ(definition->GetMachineSettings(settings), 0u);
    BDC_MachineOffsets* offsets = nullptr;
    settings->GetOffsets(offsets);
    ASSERT_EQ(offsets->GetConnectionDistanceCount(), 2u);
    ASSERT_EQ(offsets->SetConnectionDistance(Number(167, "ft", 5), Member(1007, 5027), Drawbar()), 0u);
    ASSERT_EQ(offsets->GetConnectionDistanceCount(), 2u);
    // Both positions are checked because a set that stopped at the first match would leave the
    // second entry at 3. The unchanged count shows that no third entry was appended either.
    for (std::uint32_t i = 0; i < 2; ++i) {
        offsets->GetConnectionDistance(i, entry);
        VariableNumber offset;
        ASSERT_EQ(entry->GetOffset(offset), 0u);
        EXPECT_DOUBLE_EQ(offset.GetSourceValue(), 5);
    }
}

TEST_F(Definitions, BoundarySequencesFollowTheirSequences)
{
    BDC_ERID enter, exit;
    m_root->NewSequenceDefinition("enter", enter);
    m_root->NewSequenceDefinition("exit", exit);
    // An id that was never given to an entity, so a reference to it can't be resolved.
    const BDC_ERID nowhere = BDC_ERID::FromWords(9, 9, 9, 9);

    // Stands on its own, with no owner and no root passed to it, yet its setter must tell ids of
    // existing sequences from unknown ones.
    BDC_ImplementAutomationSettings automation;
    BDC_BoundarySequence both;
    both.SetEnterSequenceRef(nowhere);
    both.SetExitSequenceRef(BDC_ERID::FromWords(8, 8, 8, 8));
    // Refused because neither of the two references leads to a sequence; the next check shows that
    // the refused block wasn't stored.
    EXPECT_EQ(automation.SetHeadlandSequences(both), 5u);
    EXPECT_FALSE(automation.HasHeadlandSequences());
    BDC_BoundarySequence one;
    one.SetEnterSequenceRef(enter);
    one.SetExitSequenceRef(nowhere);
    // One reference that resolves is enough, even though the exit still leads nowhere.
    EXPECT_EQ(automation.SetHeadlandSequences(one), 0u);
    EXPECT_TRUE(automation.HasHeadlandSequences());
    // A block without references is accepted too. The refusal above is about references that are
    // given but can't be found, not about empty ones.
    EXPECT_EQ(automation.SetPassableSequences(BDC_BoundarySequence()), 0u);

    // A deleted enter sequence: neither its reference nor its distance is
    // written, and the block reads back without it.
    BDC_ERID types, implementType, model;
    m_root->NewMachineType("t", types);
    m_root->NewImplementType("i", implementType, types);
    m_root->NewImplementModel("m", model, implementType, nullptr);
    BDC_ImplementDefinition definition;
    BDC_ImplementAutomationSettings* settings = nullptr;
    definition.CreateImplementAutomationSettings(settings);
    BDC_BoundarySequence headland;
    headland.SetEnterSequenceRef(enter);
    headland.SetEnterDistance(Number(167, "ft", 12));
    headland.SetExitSequenceRef(exit);
    headland.SetExitDistance(Number(167, "ft", 4));
    ASSERT_EQ(settings->SetHeadlandSequences(headland), 0u);
    Find<BDC_ImplementModel>(m_root, model)->SetImplementDefinition(definition);
    // The deletion comes after the definition has been stored in the model, so the writer meets a
    // reference whose target is no longer in the tree.
    ASSERT_EQ(m_root->DeleteEntity(enter), 0u);
    ASSERT_EQ(Write("deleted.fds"), 0);
    const std::string written = testsupport::ReadFileBytes(PathOf("deleted.fds"));
    EXPECT_EQ(written.find("EnterSequenceRef"), std::string::npos) << written;
    EXPECT_EQ(written.find("vrEnterSequenceDistanceOffset"), std::string::npos);
    // The exit half of the same block must survive, now as the first child of Headland.
    EXPECT_NE(written.find("<Headland><ExitSequenceRef eridRef="), std::string::npos) << written;
    ASSERT_EQ(LoadFile(PathOf("deleted.fds")), 32u) << Log();
    BDC_ImplementDefinition* read = nullptr;
    ASSERT_EQ(Find<BDC_ImplementModel>(m_root, model)->GetImplementDefinition(read), 0u);
    ASSERT_EQ(read->GetImplementAutomationSettings(settings), 0u);
    BDC_BoundarySequence* block = nullptr;
    ASSERT_EQ(settings->GetHeadlandSequences(block), 0u);
    EXPECT_TRUE(block->EnterSequenceRef().IsUndefined());
    EXPECT_FALSE(block->HasEnterSequence());
    EXPECT_TRUE(block->HasExitSequence());
    VariableNumber distance;
    // The 12 ft were set before the write, so status 4 here confirms that the distance went away
    // together with its reference.
    EXPECT_EQ(block->GetEnterDistance(distance), 4u);
}

TEST_F(Definitions, ValuesAfterConstructionAndReset)
{
    BDC_MachineDefinition machine;
    EXPECT_FALSE(machine.HasMachineSettings());
    BDC_MachineSettings* settings = nullptr;
    // Getting an absent block reports 4 and doesn't create it; CreateMachineSettings is what makes
    // it present.
    EXPECT_EQ(machine.GetMachineSettings(settings), 4u);
    EXPECT_EQ(machine.CreateMachineSettings(settings), 0u);
    BDC_MachineOffsets* offsets = nullptr;
    settings->GetOffsets(offsets);
    VariableNumber value;
    // A newly created block already holds a number with its representation and unit, so status 0
    // here doesn't mean that someone has set a value.
    ASSERT_EQ(offsets->GetReceiverOffset(value), 0u);
    EXPECT_EQ(value.GetRepresentation()->GetDomainTag(), 142u);
    EXPECT_EQ(value.GetSourceUnitOfMeasure()->GetDomainId(), "in");
    ASSERT_EQ(offsets->GetMachineReceiverVerticalOffset(value), 0u);
    EXPECT_EQ(value.GetRepresentation()->GetDomainTag(), 211u);
    DefinedTypeValue hitch;
    // The hitch type, unlike the offsets, has no default and reads as absent until it is set.
    // Setting it to an empty value is refused with 5 and can't be used to clear it.
    EXPECT_EQ(settings->GetHitchType(hitch), 4u);
    EXPECT_EQ(settings->SetHitchType(DefinedTypeValue()), 5u);
    // Appends an entry without a type or a distance from the caller; its offset nevertheless comes
    // with representation 167.
    offsets->AddConnectionDistance();
    BDC_ConnectionDistance* entry = nullptr;
    ASSERT_EQ(offsets->GetConnectionDistance(0, entry), 0u);
    ASSERT_EQ(entry->GetOffset(value), 0u);
    EXPECT_EQ(value.GetRepresentation()->GetDomainTag(), 167u);
    EXPECT_EQ(entry->Reset(), 0u);
    // A reset empties the list; Create resets.
    machine.CreateMachineSettings(settings);
    // The offsets pointer was taken before the second create and is used again here. Create must
    // therefore reset the existing block in place; replacing the block would leave this pointer
    // dangling.
    EXPECT_EQ(offsets->GetConnectionDistanceCount(), 0u);

    BDC_MachineAutomationSettings automation;
    // Construction and reset give different states: a new block has no turn radius and answers 4,
    // while after Reset the radius is present with representation 160.
    EXPECT_EQ(automation.GetTurnRadius(value), 4u);
    automation.SetTurnSensitivity(9);
    automation.Reset();
    ASSERT_EQ(automation.GetTurnRadius(value), 0u);
    EXPECT_EQ(value.GetRepresentation()->GetDomainTag(), 160u);
    EXPECT_EQ(automation.GetTurnSensitivity(), 0u);
    machine.Reset();
    EXPECT_FALSE(machine.HasMachineSettings());

    // An implement's creates: the definition's clears both flags, the
    // settings' keeps their values.
    BDC_ERID types, implementType, implement;
    m_root->NewMachineType("t", types);
    m_root->NewImplementType("i", implementType, types);
    m_root->NewImplement(implementType, "i1", implement, BDC_ERID());
    auto* owner = Find<BDC_Implement>(m_root, implement);
    // The stored definition carries a physical width of 31 ft, a skip pattern, one skipped track
    // and a turn radius of 25 ft. The checks below sort out which of these outlive the creates.
    ASSERT_EQ(owner->SetImplementDefinition(FullImplementDefinition(BDC_ERID(), BDC_ERID())), 0u);
    BDC_ImplementDefinition* definition = nullptr;
    ASSERT_EQ(owner->CreateImplementDefinition(definition), 0u);
    EXPECT_FALSE(definition->HasImplementSettings());
    BDC_ImplementSettings* implementSettings = nullptr;
    definition->CreateImplementSettings(implementSettings);
    // The definition's create took away the "has settings" flag but not the numbers behind it, so
    // once the settings are created again the old 31 ft reappear.
    ASSERT_EQ(implementSettings->GetPhysicalImplementWidth(value), 0u);
    EXPECT_DOUBLE_EQ(In(value, "ft"), 31);
    BDC_ImplementAutomationSettings* implementAutomation = nullptr;
    definition->CreateImplementAutomationSettings(implementAutomation);
    DefinedTypeValue skip;
    // Creating the automation settings clears the skip pattern, the skipped tracks and the
    // headland block, but leaves the turn radius at 25 ft as checked further down. Code that needs
    // a blank block can't count on create alone.
    EXPECT_EQ(implementAutomation->GetSkipPattern(skip), 4u);
    EXPECT_EQ(implementAutomation->GetNumberOfSkippedTracks(), 0u);
    EXPECT_FALSE(implementAutomation->HasHeadlandSequences());
    ASSERT_EQ(implementAutomation->GetTurnRadius(value), 0u);
    EXPECT_DOUBLE_EQ(In(value, "ft"), 25);
}

// The owner lookup of a definition element: an owner of another class (or
// none) abandons the load with the owner kind's text; at model level the
// settings element also leaves its own line in the loader's history.
TEST_F(Definitions, AnElementWithoutItsOwnerAbandonsTheLoad)
{
    // The tree gets an implement but neither a machine nor a machine model. Its id later serves as
    // one that exists but belongs to the wrong class of owner.
    BDC_ERID types, implementType, implement;
    m_root->NewMachineType("t", types);
    m_root->NewImplementType("i", implementType, types);
    m_root->NewImplement(implementType, "i1", implement, BDC_ERID());
    // A null history means that no history line is looked for, as in the machine case, where the
    // console text is the whole check.
    struct Case {
        const char* owner;
        std::int32_t pattern;
        const char* console;
        const char* history;
    };
    const Case cases[] = {
        {"Machine", XML_PATTERN_MA_MACHINE_MACHINESETTINGS,
         "XML Loader: XML_PATTERN_MA_MACHINE_MACHINESETTINGS - Setup.fds file not loaded: Referenced Machine Not "
         "Found in BDC \n",
         nullptr},
        {"MachineModel", XML_PATTERN_MA_MACHINESETTINGS,
         "XML Loader: XML_PATTERN_MA_MACHINESETTINGS - Setup.fds file not loaded: Referenced Machine Model Not Found "
         "in BDC \n",
         "XML Loader: XML_PATTERN_MA_MACHINESETTINGS - Setup.fds file not loaded: Referenced Machine Model Not Found "
         "in BDC \n"},
    };
    // Supplies the memory for the pattern nodes of both cases. It is declared outside the loop and
    // so outlives the nodes, which are destroyed at the end of each pass.
    std::unique_ptr<Win32Allocator> allocator(AllocatorFactory::CreateAllocator(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        // The first case ends with an emptied tree, so the second pass has to build the implement
        // again, and with it a valid id in the variable.
        if (m_root->EridMap().empty()) {
            m_root->NewMachineType("t", types);
            m_root->NewImplementType("i", implementType, types);
            m_root->NewImplement(implementType, "i1", implement, BDC_ERID());
        }
        // Emptied before each case, so that a line found afterwards was left by this read and not
        // by the previous one.
        BDC_SetupTaskHistory().Clear();
        // The owner's element names an implement: not a machine, not a model.
        XMLPatternNode* owner = XMLPatternNode::Create(allocator.get(), c.owner);
        owner->AddAttribute("erid", BDC_UUID(implement).ToString(true).c_str());
        XMLPatternNode* definition = XMLPatternNode::Create(allocator.get(), "MachineDefinition");
        owner->AddChild(definition);
        XMLPatternNode* settings = XMLPatternNode::Create(allocator.get(), "MachineSettings");
        // The nodes form the chain owner, MachineDefinition, MachineSettings. Just the innermost
        // one is handed to the reader, which has to find the owner's erid by going up from there,
        // so the chain must be complete before the call.
        definition->AddChild(settings);
        // The pattern number in the context tells the reader which kind of owner to expect, since
        // the element itself is called MachineSettings in both cases.
        BDC_XMLLoadContext context{nullptr, m_root, c.pattern};
        std::int32_t stop = 0;
        testsupport::OutputCapture console;
        // Called directly, without a file. A nonzero stop tells the caller to give up, and the
        // status of 33 and the emptied tree must already be in place when the call returns.
        BDC_ReadDefinitionElement(settings, context, &stop);
        EXPECT_NE(stop, 0);
        EXPECT_TRUE(console.Contains(c.console)) << console.Text();
        if (c.history != nullptr) {
            EXPECT_NE(Log().find(c.history), std::string::npos) << Log();
        }
        EXPECT_EQ(m_root->GetLoadStatus(), 33u);
        EXPECT_TRUE(m_root->EridMap().empty());
        XMLPatternNode::Destroy(owner);
    }

    // A machine's create keeps what its definition holds.
    m_root->NewMachineType("t", types);
    BDC_ERID machine;
    m_root->NewMachine(types, "m", machine, BDC_ERID(), "");
    auto* owner = Find<BDC_Machine>(m_root, machine);
    owner->SetMachineDefinition(FullMachineDefinition());
    BDC_MachineDefinition* kept = nullptr;
    // Differs from the implement's create, which clears both flags of its definition: here both
    // blocks must still be reported as present.
    ASSERT_EQ(owner->CreateMachineDefinition(kept), 0u);
    EXPECT_TRUE(kept->HasMachineSettings());
    EXPECT_TRUE(kept->HasMachineAutomationSettings());
}
