// Value presentations, colour legends and their colour ranges in the task
// data model.
#include "ElementTestSupport.hpp"
#include "ISOTaskData/ColourLegendElement.hpp"
#include "ISOTaskData/ValuePresentationElement.hpp"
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

using PresentationsTest = ElementTest;

TEST_F(PresentationsTest, InsertStatementsAndRowsReadBack)
{
    ValuePresentationElement rate;
    rate.SetElementTypeAndId(41, -1);
    rate.SetParentTypeAndId(24, 1);
    rate.SetOffset(-5);
    rate.SetScale(0.001);
    rate.SetNumberOfDecimals(2);
    rate.SetUnitDesignator("l/ha");
    rate.SetColourLegendIdRef(5, 1);
    EXPECT_EQ(
        Rendered(rate),
        "INSERT INTO TASKDATA_VPN_ELEMENT_TABLE VALUES (-1, 41, 1, 24, -5, 0.001000000, 2, 'l/ha', 1, 5);");
    // Made through the setters without the values a file must give.
    ValuePresentationElement bare;
    bare.SetElementTypeAndId(41, -2);
    bare.SetParentTypeAndId(24, 1);
    EXPECT_EQ(Rendered(bare), "INSERT INTO TASKDATA_VPN_ELEMENT_TABLE VALUES (-2, 41, 1, 24, '_QB_DB_N_D_', "
                              "'_QB_DB_N_D_', '_QB_DB_N_D_', '_QB_DB_N_D_', 0, 0);");
    ColourLegendElement legend;
    legend.SetElementTypeAndId(5, 1);
    legend.SetParentTypeAndId(24, 1);
    EXPECT_EQ(Rendered(legend),
              "INSERT INTO TASKDATA_CLD_ELEMENT_TABLE VALUES (1, 5, 1, 24, '_QB_DB_N_D_');");
    ColourRangeElement range;
    range.SetElementTypeAndId(6, 1);
    range.SetParentTypeAndId(5, 1);
    range.SetMinimum(-5);
    range.SetMaximum(-10); // not compared with the minimum
    range.SetColour(12);
    EXPECT_EQ(Rendered(range), "INSERT INTO TASKDATA_CRG_ELEMENT_TABLE VALUES (1, 6, 1, 5, -5, -10, 12);");
    for (BaseDataElement* element : std::vector<BaseDataElement*>{&rate, &bare, &legend, &range})
        ASSERT_EQ(Store(*element), "0");

    std::vector<std::unique_ptr<ValuePresentationElement>> presentations;
    LoadChildElements(TASKDATA_VPN_ELEMENT_TABLE, {24, 1}, presentations);
    ASSERT_EQ(presentations.size(), 2u);
    EXPECT_EQ(presentations[0]->GetOffset().value, -5);
    EXPECT_EQ(presentations[0]->GetScale().value, 0.001);
    EXPECT_EQ(presentations[0]->GetNumberOfDecimals().value, 2);
    EXPECT_EQ(presentations[0]->GetUnitDesignator().value, "l/ha");
    EXPECT_EQ(presentations[0]->GetColourLegendIdRef(), (ElementRef{5, 1}));
    EXPECT_FALSE(presentations[1]->GetOffset().isSet);
    EXPECT_FALSE(presentations[1]->GetScale().isSet);
    EXPECT_FALSE(presentations[1]->GetNumberOfDecimals().isSet);
    std::vector<std::unique_ptr<ColourLegendElement>> legends;
    LoadChildElements(TASKDATA_CLD_ELEMENT_TABLE, {24, 1}, legends);
    ASSERT_EQ(legends.size(), 1u);
    EXPECT_FALSE(legends[0]->GetDefaultColour().isSet);
    legends[0]->LoadColourRanges();
    ASSERT_EQ(legends[0]->GetColourRanges().size(), 1u);
    EXPECT_EQ(legends[0]->GetColourRanges()[0]->GetMinimum().value, -5);
    EXPECT_EQ(legends[0]->GetColourRanges()[0]->GetColour().value, 12);

    // A presentation without offset, scale or decimals writes none of them.
    EXPECT_EQ(Export(),
              Document("<CLD A=\"CLD0\"><CRG A=\"-5\" B=\"-10\" C=\"12\" /></CLD>"
                       "<VPN A=\"VPN-0\" B=\"-5\" C=\"0.001000000\" D=\"2\" E=\"l/ha\" F=\"CLD0\" />"
                       "<VPN A=\"VPN-1\" />"));
}

TEST_F(PresentationsTest, ReadingEachKind)
{
    struct Case {
        const char* name;
        std::string attributes;            // of a VPN, or a whole element when it starts with '<'
        std::vector<std::string> messages; // empty: accepted
        std::string exported = {};         // accepted: the element as written back
    };
    const std::string e32(32, 'u');
    const std::vector<Case> cases = {
        {"lowest offset",
         "B=\"-2147483648\" C=\"1\" D=\"0\"",
         {},
         "<VPN A=\"VPN0\" B=\"-2147483648\" C=\"1.000000000\" D=\"0\" />"},
        {"highest offset",
         "B=\"2147483647\" C=\"1\" D=\"0\"",
         {},
         "<VPN A=\"VPN0\" B=\"2147483647\" C=\"1.000000000\" D=\"0\" />"},
        {"offset past 32 bits",
         "B=\"2147483648\" C=\"1\" D=\"0\"",
         {"0 41 B attribute invalid / out of range 1"}},
        {"offset with a fraction",
         "B=\"12.7\" C=\"1\" D=\"0\"",
         {},
         "<VPN A=\"VPN0\" B=\"12\" C=\"1.000000000\" D=\"0\" />"},
        {"offset with a letter", "B=\"12a\" C=\"1\" D=\"0\"", {"0 41 B attribute invalid / out of range 1"}},
        {"smallest scale",
         "B=\"0\" C=\"0.000000001\" D=\"0\"",
         {},
         "<VPN A=\"VPN0\" B=\"0\" C=\"0.000000001\" D=\"0\" />"},
        {"largest scale",
         "B=\"0\" C=\"100000000\" D=\"0\"",
         {},
         "<VPN A=\"VPN0\" B=\"0\" C=\"100000000.000000000\" D=\"0\" />"},
        {"scale 0", "B=\"0\" C=\"0\" D=\"0\"", {"0 41 C attribute invalid / out of range 1"}},
        {"scale past the largest",
         "B=\"0\" C=\"100000000.5\" D=\"0\"",
         {"0 41 C attribute invalid / out of range 1"}},
        {"scale abc", "B=\"0\" C=\"abc\" D=\"0\"", {"0 41 C attribute invalid / out of range 1"}},
        {"7 decimals", "B=\"0\" C=\"1\" D=\"7\"", {}, "<VPN A=\"VPN0\" B=\"0\" C=\"1.000000000\" D=\"7\" />"},
        {"8 decimals", "B=\"0\" C=\"1\" D=\"8\"", {"0 41 D attribute invalid / out of range 1"}},
        {"-1 decimals", "B=\"0\" C=\"1\" D=\"-1\"", {"0 41 D attribute invalid / out of range 1"}},
        {"unit of 32",
         "B=\"0\" C=\"1\" D=\"0\" E=\"" + e32 + "\"",
         {},
         "<VPN A=\"VPN0\" B=\"0\" C=\"1.000000000\" D=\"0\" E=\"" + e32 + "\" />"},
        {"unit of 33", "B=\"0\" C=\"1\" D=\"0\" E=\"" + e32 + "u\"", {"0 41 E attribute is too long 1"}},
        {"legend of a product's id",
         "B=\"0\" C=\"1\" D=\"0\" F=\"PDT0\"",
         {"0 41 F attribute can't be read from XML file 1"}},
        {"nothing but the id",
         "",
         {"0 41 B attribute can't be read from XML file 1", "0 41 C attribute can't be read from XML file 1",
          "0 41 D attribute can't be read from XML file 1"}},
        {"legend without a default colour", "<CLD A=\"CLD0\"/>", {}, "<CLD A=\"CLD0\" />"},
        {"legend colour past 8 bits", "<CLD A=\"CLD0\" B=\"300\"/>", {}, "<CLD A=\"CLD0\" B=\"44\" />"},
        {"range without a colour",
         "<CLD A=\"CLD0\"><CRG A=\"1\" B=\"2\"/></CLD>",
         {"0 6 C attribute can't be read from XML file 0"}},
        {"range with the minimum above the maximum",
         "<CLD A=\"CLD0\"><CRG A=\"-5\" B=\"-10\" C=\"1\"/></CLD>",
         {},
         "<CLD A=\"CLD0\"><CRG A=\"-5\" B=\"-10\" C=\"1\" /></CLD>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string element = !c.attributes.empty() && c.attributes[0] == '<'
                                        ? c.attributes
                                        : "<VPN A=\"VPN0\" " + c.attributes + "/>";
        ExpectReading(element, c.messages, c.exported);
    }
}

TEST_F(PresentationsTest, LegendsAreCheckedAfterTheImport)
{
    const auto missing = ImportTaskDataXml(Document("<VPN A=\"VPN0\" B=\"0\" C=\"1\" D=\"0\" F=\"CLD3\"/>"));
    EXPECT_TRUE(missing.parsed);
    EXPECT_FALSE(missing.referencesOk);
    EXPECT_EQ(Messages(TakeImportErrors()),
              std::vector<std::string>{
                  "2 41 Missing or invalid reference within attribute F, ColourLegendIdRef 1"});
    const auto found = ImportTaskDataXml(Document("<CLD A=\"CLD3\"/>"));
    EXPECT_TRUE(found.parsed);
    EXPECT_TRUE(found.referencesOk);
    ValuePresentationElement none;
    none.SetElementTypeAndId(41, 9);
    EXPECT_TRUE(none.CheckReferences());
}

// Legends with their ranges (which get ids of their own kind, in document
// order) and presentations at the ends of their ranges: into the database
// and out again byte for byte, and read by an independent reader.
TEST_F(PresentationsTest, FileRoundTripsByteForByte)
{
    ExpectRoundTrip(
        "PresentationsRoundTrip.xml",
        "ColourLegend DefaultColor=3 ColourRange=[MinimumValue=-5 MaximumValue=0 Colour=12; MinimumValue=1 "
        "MaximumValue=100 Colour=2; MinimumValue=101 MaximumValue=2147483647 Colour=10]\n"
        "ColourLegend \n"
        "ValuePresentation Offset=-2147483648 Scale=0.001 NumberOfDecimals=2 UnitDesignator=l/ha "
        "ColourLegendIdRef=CLD0\n"
        "ValuePresentation Offset=2147483647 Scale=100000000 NumberOfDecimals=7\n"
        "ValuePresentation Offset=0 Scale=1e-9 NumberOfDecimals=0\n");
    EXPECT_EQ(PythonRows("SELECT ElementIdValue, ParentIdValue, ParentType, Minimum, Colour FROM "
                         "TASKDATA_CRG_ELEMENT_TABLE ORDER BY ElementIdValue DESC"),
              "(-1, 1, 5, b'-5', b'12')\n(-2, 1, 5, b'1', b'2')\n(-3, 1, 5, b'101', b'10')\n");
}

} // namespace
