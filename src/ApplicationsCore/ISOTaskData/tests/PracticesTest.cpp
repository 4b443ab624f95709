// Cultural practices with the operation techniques they admit, operation
// techniques, and the practices of a task in the task data model.
#include "ElementTestSupport.hpp"
#include "ISOTaskData/CulturalPracticeElement.hpp"
#include "ISOTaskData/OperTechPracticeElement.hpp"
#include "ISOTaskData/OperationTechniqueElement.hpp"
#include "TestSupport/HistoryEnvironment.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment* const kHistories =
    ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using namespace elementtest;
using testsupport::ImportTaskDataXml;

using PracticesTest = ElementTest;

TEST_F(PracticesTest, InsertStatementsAndRowsReadBack)
{
    CulturalPracticeElement ploughing;
    ploughing.SetElementTypeAndId(11, 2);
    ploughing.SetParentTypeAndId(24, 1);
    ploughing.SetDesignator("Ploughing");
    EXPECT_EQ(Rendered(ploughing),
              "INSERT INTO TASKDATA_CPC_ELEMENT_TABLE VALUES (2, 11, 1, 24, 'Ploughing');");
    OperationTechniqueReferenceElement reference;
    reference.SetElementTypeAndId(27, -1);
    reference.SetParentTypeAndId(11, 2);
    reference.SetOperationTechniqueIdRef(26, 3);
    EXPECT_EQ(Rendered(reference), "INSERT INTO TASKDATA_OTR_ELEMENT_TABLE VALUES (-1, 27, 2, 11, 3, 26);");
    OperTechPracticeElement practice;
    practice.SetElementTypeAndId(28, -1);
    practice.SetParentTypeAndId(37, 1);
    practice.SetCulturalPracticeIdRef(11, 2);
    EXPECT_EQ(Rendered(practice),
              "INSERT INTO TASKDATA_OTP_ELEMENT_TABLE VALUES (-1, 28, 1, 37, 2, 11, 0, 0);");
    for (BaseDataElement* element : std::vector<BaseDataElement*>{&ploughing, &reference, &practice})
        ASSERT_EQ(Store(*element), "0");

    std::vector<std::unique_ptr<CulturalPracticeElement>> practices;
    LoadChildElements(TASKDATA_CPC_ELEMENT_TABLE, {24, 1}, practices);
    ASSERT_EQ(practices.size(), 1u);
    practices[0]->LoadOperationTechniqueReferences();
    ASSERT_EQ(practices[0]->GetOperationTechniqueReferences().size(), 1u);
    EXPECT_EQ(practices[0]->GetOperationTechniqueReferences()[0]->GetOperationTechniqueIdRef(),
              (ElementRef{26, 3}));
    std::vector<std::unique_ptr<OperTechPracticeElement>> ofTheTask;
    LoadChildElements(TASKDATA_OTP_ELEMENT_TABLE, {37, 1}, ofTheTask);
    ASSERT_EQ(ofTheTask.size(), 1u);
    EXPECT_EQ(ofTheTask[0]->GetCulturalPracticeIdRef(), (ElementRef{11, 2}));
    EXPECT_EQ(ofTheTask[0]->GetOperationTechniqueIdRef(), (ElementRef{0, 0}));
}

TEST_F(PracticesTest, ReadingEachKind)
{
    struct Case {
        const char* name;
        std::string elements;
        std::vector<std::string> messages; // empty: accepted
    };
    const std::vector<Case> cases = {
        {"practice with a designator of 200", "<CPC A=\"CPC0\" B=\"" + std::string(200, 'p') + "\"/>", {}},
        {"practice with an empty designator",
         "<CPC A=\"CPC0\" B=\"\"/>",
         {"2 11 Designator attribute is empty 1"}},
        {"technique without an id",
         "<OTQ B=\"T\"/>",
         {"0 26 A attribute can't be read from XML file 0", "2 26 Invalid element id 0"}},
        {"reference to a practice's id",
         "<CPC A=\"CPC1\" B=\"P\"><OTR A=\"CPC1\"/></CPC>",
         {"0 27 A attribute can't be read from XML file 0",
          "2 27 OperationTechniqueIdRef attribute isn't valid 0"}},
        {"task practice without its practice",
         kTask + "<OTP B=\"OTQ0\"/></TSK>",
         {"0 28 A attribute can't be read from XML file 0",
          "2 28 CulturalPracticeIdRef attribute isn't valid 0"}},
        {"task practice with a practice's id as its technique",
         kTask + "<OTP A=\"CPC0\" B=\"CPC1\"/></TSK>",
         {"0 28 B attribute can't be read from XML file 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearElements();
        const auto outcome = ImportTaskDataXml(Document(c.elements));
        EXPECT_EQ(Messages(TakeImportErrors()), c.messages);
        EXPECT_EQ(outcome.parsed, c.messages.empty());
    }
}

// References of the references: each missing one is reported with the
// element's own id; a task practice without a technique queries nothing for it.
TEST_F(PracticesTest, ReferencesAreCheckedAfterTheImport)
{
    const auto missing = ImportTaskDataXml(Document("<CPC A=\"CPC0\" B=\"P\"><OTR A=\"OTQ4\"/></CPC>"));
    EXPECT_TRUE(missing.parsed);
    EXPECT_FALSE(missing.referencesOk);
    EXPECT_EQ(Messages(TakeImportErrors()),
              std::vector<std::string>{
                  "2 27 Missing or invalid reference within attribute A, OperationTechniqueIdRef -1"});

    ClearElements();
    const auto ofTask = ImportTaskDataXml(Document(kTask + "<OTP A=\"CPC2\" B=\"OTQ3\"/></TSK>"));
    EXPECT_TRUE(ofTask.parsed);
    EXPECT_FALSE(ofTask.referencesOk);
    EXPECT_EQ(Messages(TakeImportErrors()),
              (std::vector<std::string>{
                  "2 28 Missing or invalid reference within attribute A, CulturalPracticeIdRef -1",
                  "2 28 Missing or invalid reference within attribute B, OperationTechniqueIdRef "
                  "-1"}));
    const auto found = ImportTaskDataXml(Document("<CPC A=\"CPC2\" B=\"Q\"/><OTQ A=\"OTQ3\" B=\"T\"/>"));
    EXPECT_TRUE(found.parsed);
    EXPECT_TRUE(found.referencesOk);
    OperTechPracticeElement withoutTechnique;
    withoutTechnique.SetElementTypeAndId(28, -9);
    withoutTechnique.SetCulturalPracticeIdRef(11, 3); // CPC2
    EXPECT_TRUE(withoutTechnique.CheckReferences());
}

// Cultural practices with their references (which get ids of their own kind)
// and operation techniques: into the database and out again byte for byte,
// and read by an independent reader, the references included.
TEST_F(PracticesTest, FileRoundTripsByteForByte)
{
    ExpectRoundTrip(
        "PracticesRoundTrip.xml",
        "CulturalPractice CulturalPracticeDesignator=Ploughing OperationTechniqueReference=["
        "OperationTechniqueIdRef=OTQ0; OperationTechniqueIdRef=OTQ1; OperationTechniqueIdRef=OTQ2]\n"
        "CulturalPractice CulturalPracticeDesignator=Minimum tillage\n"
        "OperationTechnique OperationTechniqueDesignator=Mouldboard plough\n"
        "OperationTechnique OperationTechniqueDesignator=Chisel plough\n"
        "OperationTechnique OperationTechniqueDesignator=Disc harrow\n");
    EXPECT_EQ(PythonRows("SELECT ElementIdValue, ParentIdValue, OperationTechniqueIdRef_ID_VALUE FROM "
                         "TASKDATA_OTR_ELEMENT_TABLE ORDER BY ElementIdValue DESC"),
              "(-1, 1, 1)\n(-2, 1, 2)\n(-3, 1, 3)\n");
}

} // namespace
