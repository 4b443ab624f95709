// Crop types with their varieties, and coded comments with their groups and
// list values, in the task data model.
#include "ElementTestSupport.hpp"
#include "ISOTaskData/CodedCommentElement.hpp"
#include "ISOTaskData/CodedCommentGroupElement.hpp"
#include "ISOTaskData/CropTypeElement.hpp"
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

using CropsAndCommentsTest = ElementTest;

TEST_F(CropsAndCommentsTest, InsertStatementsAndRowsReadBack)
{
    CodedCommentElement weeds;
    weeds.SetElementTypeAndId(2, -1);
    weeds.SetParentTypeAndId(24, 1);
    weeds.SetDesignator("Weed's pressure");
    weeds.SetScope(7); // a row may hold what no file could give
    weeds.SetGroupIdRef(3, 4);
    EXPECT_EQ(Rendered(weeds),
              "INSERT INTO TASKDATA_CCT_ELEMENT_TABLE VALUES (-1, 2, 1, 24, 'Weed''s pressure', 7, 4, 3);");
    CodedCommentElement fresh;
    fresh.SetElementTypeAndId(2, 2);
    fresh.SetParentTypeAndId(24, 1);
    EXPECT_EQ(Rendered(fresh),
              "INSERT INTO TASKDATA_CCT_ELEMENT_TABLE VALUES (2, 2, 1, 24, '_QB_DB_N_D_', 4, 0, 0);");
    CropTypeElement wheat;
    wheat.SetElementTypeAndId(9, 1);
    wheat.SetParentTypeAndId(24, 1);
    wheat.SetDesignator("Wheat");
    EXPECT_EQ(Rendered(wheat), "INSERT INTO TASKDATA_CTP_ELEMENT_TABLE VALUES (1, 9, 1, 24, 'Wheat');");
    CropVarietyElement skyfall;
    skyfall.SetElementTypeAndId(10, 1);
    skyfall.SetParentTypeAndId(9, 1);
    skyfall.SetDesignator("Skyfall");
    EXPECT_EQ(Rendered(skyfall), "INSERT INTO TASKDATA_CVT_ELEMENT_TABLE VALUES (1, 10, 1, 9, 'Skyfall');");
    for (BaseDataElement* element : std::vector<BaseDataElement*>{&weeds, &fresh, &wheat, &skyfall})
        ASSERT_EQ(Store(*element), "0");

    std::vector<std::unique_ptr<CodedCommentElement>> comments;
    LoadChildElements(TASKDATA_CCT_ELEMENT_TABLE, {24, 1}, comments);
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[1]->GetDesignator().value, "Weed's pressure");
    EXPECT_EQ(comments[1]->GetScope(), 7);
    EXPECT_EQ(comments[1]->GetGroupIdRef(), (ElementRef{3, 4}));
    EXPECT_EQ(comments[0]->GetScope(), 4);
    EXPECT_FALSE(comments[0]->GetDesignator().isSet);
    std::vector<std::unique_ptr<CropTypeElement>> crops;
    LoadChildElements(TASKDATA_CTP_ELEMENT_TABLE, {24, 1}, crops);
    ASSERT_EQ(crops.size(), 1u);
    crops[0]->LoadCropVarieties();
    ASSERT_EQ(crops[0]->GetCropVarieties().size(), 1u);
    EXPECT_EQ(crops[0]->GetCropVarieties()[0]->GetDesignator().value, "Skyfall");

    // Only 4 means "not given": a stored 7 goes out, a 4 does not.
    EXPECT_EQ(Export(),
              Document("<CCT A=\"CCT1\" /><CCT A=\"CCT-0\" B=\"Weed&apos;s pressure\" C=\"7\" D=\"CCG3\" />"
                       "<CTP A=\"CTP0\" B=\"Wheat\"><CVT A=\"CVT0\" B=\"Skyfall\" /></CTP>"));
}

TEST_F(CropsAndCommentsTest, ReadingEachKind)
{
    struct Case {
        const char* name;
        std::string element;
        std::vector<std::string> messages; // empty: accepted
        std::string exported = {};         // accepted: the element as written back
    };
    const std::string d32(32, 'd');
    const std::string d200(200, 'd');
    const std::vector<Case> cases = {
        {"crop type name of 32",
         "<CTP A=\"CTP0\" B=\"" + d32 + "\"/>",
         {},
         "<CTP A=\"CTP0\" B=\"" + d32 + "\" />"},
        {"crop type name of 33",
         "<CTP A=\"CTP0\" B=\"" + d32 + "d\"/>",
         {"0 9 B attribute is too long 1", "2 9 Designator attribute is empty 1"}},
        {"crop type with a variety's id",
         "<CTP A=\"CVT0\" B=\"W\"/>",
         {"0 9 A attribute can't be read from XML file 0", "2 9 Invalid element id 0"}},
        {"variety without a name",
         "<CTP A=\"CTP0\" B=\"W\"><CVT A=\"CVT4\"/></CTP>",
         {"0 10 B attribute can't be read from XML file 5", "2 10 Designator attribute is empty 5"}},
        {"variety name of 33",
         "<CTP A=\"CTP0\" B=\"W\"><CVT A=\"CVT0\" B=\"" + d32 + "d\"/></CTP>",
         {"0 10 B attribute is too long 1", "2 10 Designator attribute is empty 1"}},
        {"comment without scope",
         "<CCT A=\"CCT0\" B=\"C\"/>",
         {"0 2 C attribute can't be read from XML file 1", "2 2 Scope attribute isn't valid 1"}},
        {"comment scope 0", "<CCT A=\"CCT0\" B=\"C\" C=\"0\"/>", {"2 2 Scope attribute isn't valid 1"}},
        {"comment scope 7", "<CCT A=\"CCT0\" B=\"C\" C=\"7\"/>", {"2 2 Scope attribute isn't valid 1"}},
        {"comment group of a list value's id",
         "<CCT A=\"CCT0\" B=\"C\" C=\"1\" D=\"CCL0\"/>",
         {"0 2 D attribute can't be read from XML file 1"}},
        {"comment with an empty name",
         "<CCT A=\"CCT0\" B=\"\" C=\"1\"/>",
         {"2 2 Designator attribute is empty 1"}},
        {"names of 200",
         "<CCG A=\"CCG0\" B=\"" + d200 + "\"/><CCT A=\"CCT0\" B=\"" + d200 +
             "\" C=\"3\"><CCL A=\"CCL0\" B=\"" + d200 + "\"/></CCT>",
         {},
         "<CCT A=\"CCT0\" B=\"" + d200 + "\" C=\"3\"><CCL A=\"CCL0\" B=\"" + d200 +
             "\" /></CCT><CCG A=\"CCG0\" B=\"" + d200 + "\" />"},
        {"list value without a name",
         "<CCT A=\"CCT0\" B=\"C\" C=\"1\"><CCL A=\"CCL0\"/></CCT>",
         {"0 4 B attribute can't be read from XML file 1", "2 4 Designator attribute is empty 1"}},
        // Where no kind of the model stands, an element travels as unknown.
        {"variety under the root", "<CVT A=\"CVT0\" B=\"S\"/>", {}, "<CVT A=\"CVT0\" B=\"S\" />"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReading(c.element, c.messages, c.exported);
    }
}

TEST_F(CropsAndCommentsTest, CommentGroupsAreCheckedAfterTheImport)
{
    const auto missing = ImportTaskDataXml(Document("<CCT A=\"CCT0\" B=\"C\" C=\"1\" D=\"CCG5\"/>"));
    EXPECT_TRUE(missing.parsed);
    EXPECT_FALSE(missing.referencesOk);
    EXPECT_EQ(Messages(TakeImportErrors()),
              std::vector<std::string>{"2 2 Missing or invalid reference within attribute D, GroupIdRef 1"});
    const auto found = ImportTaskDataXml(Document("<CCG A=\"CCG5\" B=\"G\"/>"));
    EXPECT_TRUE(found.parsed);
    EXPECT_TRUE(found.referencesOk);
    CodedCommentElement none;
    none.SetElementTypeAndId(2, 9);
    EXPECT_TRUE(none.CheckReferences());
}

// Groups, comments with their list values, crop types with their varieties,
// unknown attributes and elements among them, a later version's letter (CVT
// C): into the database and out again byte for byte, and read by an
// independent reader under the ISO names, children included.
TEST_F(CropsAndCommentsTest, FileRoundTripsByteForByte)
{
    ExpectRoundTrip(
        "CropsAndCommentsRoundTrip.xml",
        "CodedComment CodedCommentDesignator=Weed pressure CodedCommentScope=2 CodedCommentGroupIdRef=CCG0 "
        "CodedCommentListValue=[CodedCommentListValueDesignator=Low; CodedCommentListValueDesignator=Medium; "
        "CodedCommentListValueDesignator=High]\n"
        "CodedComment CodedCommentDesignator=Soil condition CodedCommentScope=1 CodedCommentGroupIdRef=CCG1\n"
        "CodedComment CodedCommentDesignator=Remarks CodedCommentScope=3 "
        "CodedCommentListValue=[CodedCommentListValueDesignator=None]\n"
        "CodedCommentGroup CodedCommentGroupDesignator=Weeds\n"
        "CodedCommentGroup CodedCommentGroupDesignator=Soil\n"
        "CropType CropTypeDesignator=Wheat CropVariety=[CropVarietyDesignator=Skyfall; "
        "CropVarietyDesignator=KWS Zyatt ProductIdRef=PDT0]\n"
        "CropType CropTypeDesignator=Barley\n"
        "Product ProductDesignator=Zyatt seed\n");
    EXPECT_EQ(PythonRows(
                  "SELECT ElementIdValue, ParentIdValue, ParentType FROM TASKDATA_CCL_ELEMENT_TABLE ORDER BY "
                  "ElementIdValue"),
              "(1, 1, 2)\n(2, 1, 2)\n(3, 1, 2)\n(4, 3, 2)\n");
    EXPECT_EQ(PythonRows("SELECT Name, Value FROM TASKDATA_UNKNOWN_ATTRIBUTE_TABLE WHERE ParentType = 10"),
              "(b'C', b'PDT0')\n");
}

} // namespace
