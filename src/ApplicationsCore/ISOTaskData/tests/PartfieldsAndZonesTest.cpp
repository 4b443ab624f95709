// Partfields with their polygons, line strings and points, and the treatment
// zones, process data variables and grids of tasks.
#include "BuildPaths.hpp"
#include "ElementTestSupport.hpp"
#include "ISOTaskData/GridElement.hpp"
#include "ISOTaskData/PartfieldElement.hpp"
#include "ISOTaskData/TreatmentZoneElement.hpp"
#include "TestSupport/HistoryEnvironment.hpp"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment* const kHistories =
    ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using namespace elementtest;
using testsupport::ImportTaskDataXml;

using PartfieldsAndZonesTest = ElementTest;

TEST_F(PartfieldsAndZonesTest, PartfieldStatementAndAnAreaPastTheSignedRange)
{
    PartfieldElement north;
    north.SetElementTypeAndId(29, 1);
    north.SetParentTypeAndId(24, 1);
    north.SetDesignator("North");
    north.SetArea(52000);
    north.SetCustomerIdRef(12, 1);
    EXPECT_EQ(Rendered(north), "INSERT INTO TASKDATA_PFD_ELEMENT_TABLE VALUES (1, 29, 1, 24, '_QB_DB_N_D_', 'North', "
                               "52000, 1, 12, 0, 0, 0, 0, 0, 0, 0, 0);");

    ASSERT_TRUE(ImportTaskDataXml(Document("<PFD A=\"PFD0\" C=\"Big\" D=\"3000000000\"/>")).parsed);
    EXPECT_EQ(PythonRows("SELECT Area FROM TASKDATA_PFD_ELEMENT_TABLE"), "(b'-1294967296',)\n");
    std::vector<std::unique_ptr<PartfieldElement>> partfields;
    LoadChildElements(TASKDATA_PFD_ELEMENT_TABLE, {24, 1}, partfields);
    ASSERT_EQ(partfields.size(), 1u);
    EXPECT_EQ(partfields[0]->GetArea().value, 3000000000u);
    EXPECT_EQ(Export(), Document("<PFD A=\"PFD0\" C=\"Big\" D=\"3000000000\" />"));
}

TEST_F(PartfieldsAndZonesTest, ReadingPartfields)
{
    struct Case {
        const char* name;
        std::string partfield;
        std::vector<std::string> messages;
        std::string exported;
    };
    const std::vector<Case> cases = {
        {"largest area", "<PFD A=\"PFD0\" C=\"N\" D=\"4294967294\"/>", {}, "<PFD A=\"PFD0\" C=\"N\" D=\"4294967294\" />"},
        {"area of 32 bits all set", "<PFD A=\"PFD0\" C=\"N\" D=\"4294967295\"/>",
         {"0 29 D attribute invalid / out of range 1"}, ""},
        {"negative area", "<PFD A=\"PFD0\" C=\"N\" D=\"-1\"/>", {"0 29 D attribute invalid / out of range 1"}, ""},
        {"area with a fraction", "<PFD A=\"PFD0\" C=\"N\" D=\"12.5\"/>", {}, "<PFD A=\"PFD0\" C=\"N\" D=\"12\" />"},
        {"empty area", "<PFD A=\"PFD0\" C=\"N\" D=\"\"/>", {}, "<PFD A=\"PFD0\" C=\"N\" D=\"0\" />"},
        {"no designator", "<PFD A=\"PFD0\" D=\"1\"/>",
         {"0 29 C attribute can't be read from XML file 1", "2 29 Designator attribute is empty 1"}, ""},
        {"code of 33", "<PFD A=\"PFD0\" B=\"" + std::string(33, 'c') + "\" C=\"N\" D=\"1\"/>",
         {"0 29 B attribute is too long 1"}, ""},
        {"a partfield as its field, and a letter past I",
         "<PFD A=\"PFD2\" C=\"F\" D=\"9\"/><PFD A=\"PFD0\" J=\"x\" C=\"N\" D=\"1\" I=\"PFD2\"/>", {},
         "<PFD A=\"PFD0\" C=\"N\" D=\"1\" I=\"PFD2\" J=\"x\" /><PFD A=\"PFD2\" C=\"F\" D=\"9\" />"},
        {"a farm as its field", "<PFD A=\"PFD0\" C=\"N\" D=\"1\" I=\"FRM2\"/>",
         {"0 29 I attribute can't be read from XML file 1"}, ""},
        {"a worker as customer", "<PFD A=\"PFD0\" C=\"N\" D=\"1\" E=\"WKR1\"/>",
         {"0 29 E attribute can't be read from XML file 1"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReading(c.partfield, c.messages, c.exported);
    }
}

TEST_F(PartfieldsAndZonesTest, EveryReferenceOfAPartfieldIsChecked)
{
    const auto outcome = ImportTaskDataXml(
        Document("<PFD A=\"PFD0\" C=\"N\" D=\"1\" E=\"CTR1\" F=\"FRM1\" G=\"CTP1\" H=\"CVT1\" I=\"PFD1\"/>"));
    EXPECT_TRUE(outcome.parsed);
    EXPECT_FALSE(outcome.referencesOk);
    EXPECT_EQ(Messages(TakeImportErrors()),
              (std::vector<std::string>{"2 29 Missing or invalid reference within attribute E, CustomerIdRef 1",
                                        "2 29 Missing or invalid reference within attribute F, FarmIdRef 1",
                                        "2 29 Missing or invalid reference within attribute G, CropTypeIdRef 1",
                                        "2 29 Missing or invalid reference within attribute H, VarietyIdRef 1",
                                        "2 29 Missing or invalid reference within attribute I, FieldIdRef 1"}));
    // Its own field is a partfield that is stored.
    PartfieldElement own;
    own.SetElementTypeAndId(29, 2);
    own.SetFieldIdRef(29, 1);
    EXPECT_TRUE(own.CheckReferences());
}

TEST_F(PartfieldsAndZonesTest, GeometryIsWrittenNestedInKindOrderAndOnlyOnce)
{
    const auto outcome = ImportTaskDataXml(Document(
        "<PFD A=\"PFD0\" C=\"N\" D=\"1\"><P1_First/><PNT A=\"1\" C=\"1\" D=\"2\"/>"
        "<LSG A=\"3\"><PNT A=\"2\" C=\"3\" D=\"4\"/></LSG>"
        "<PLN A=\"1\"><LSG A=\"1\"><PNT A=\"2\" C=\"1\" D=\"1\"/><PNT A=\"2\" C=\"1\" D=\"2\"/>"
        "<PNT A=\"2\" C=\"1\" D=\"3\"/></LSG></PLN>"
        "<PLN A=\"2\"><LSG A=\"2\"><PNT A=\"2\" C=\"2\" D=\"1\"/><PNT A=\"2\" C=\"2\" D=\"2\"/>"
        "<PNT A=\"2\" C=\"2\" D=\"3\"/><PNT A=\"2\" C=\"2\" D=\"4\"/></LSG></PLN></PFD>"));
    ASSERT_TRUE(outcome.parsed);
    auto point = [](int north, int east, int type = 2) {
        return "<PNT A=\"" + std::to_string(type) + "\" C=\"" + std::to_string(north) + ".000000000\" D=\"" +
               std::to_string(east) + ".000000000\" />";
    };
    const std::string expected = Document(
        "<PFD A=\"PFD0\" C=\"N\" D=\"1\">"
        "<PLN A=\"1\"><LSG A=\"1\">" + point(1, 1) + point(1, 2) + point(1, 3) + "</LSG></PLN>"
        "<PLN A=\"2\"><LSG A=\"2\">" + point(2, 1) + point(2, 2) + point(2, 3) + point(2, 4) + "</LSG></PLN>"
        "<LSG A=\"3\">" + point(3, 4) + "</LSG>" + point(1, 2, 1) + "<P1_First /></PFD>");
    EXPECT_EQ(Export(), expected);
    EXPECT_EQ(Export(), expected);

    std::vector<std::unique_ptr<PartfieldElement>> partfields;
    LoadChildElements(TASKDATA_PFD_ELEMENT_TABLE, {24, 1}, partfields);
    ASSERT_EQ(partfields.size(), 1u);
    partfields[0]->LoadChildren();
    partfields[0]->LoadChildren();
    ASSERT_EQ(partfields[0]->GetPolygons().size(), 2u);
    EXPECT_EQ(partfields[0]->GetLineStrings().size(), 1u);
    EXPECT_EQ(partfields[0]->GetPoints().size(), 1u);
    PolygonElement* second = partfields[0]->GetPolygons()[1];
    second->LoadLineStrings();
    ASSERT_EQ(second->GetLineStrings().size(), 1u);
    second->GetLineStrings()[0]->LoadPoints();
    EXPECT_EQ(second->GetLineStrings()[0]->GetPoints().size(), 4u);
}

TEST_F(PartfieldsAndZonesTest, ReadingGeometry)
{
    struct Case {
        const char* name;
        std::string geometry;  // inside a partfield
        std::vector<std::string> messages;
        std::string exported;
    };
    const std::vector<Case> cases = {
        {"point without a type", "<PNT C=\"1\" D=\"2\"/>",
         {"0 30 A attribute can't be read from XML file 0", "2 30 Type attribute isn't valid 0"}, ""},
        {"point without north and east", "<PNT A=\"1\"/>",
         {"0 30 C attribute can't be read from XML file 0", "0 30 D attribute can't be read from XML file 0"}, ""},
        {"point of type 3", "<PNT A=\"3\" C=\"1\" D=\"2\"/>", {"2 30 Type attribute isn't valid 0"}, ""},
        {"point as read", "<PNT A=\"1\" B=\"it's\" C=\"52.5\" D=\"-0.1234567891\" E=\"-1500\" F=\"300\" G=\"x\"/>", {},
         "<PNT A=\"1\" B=\"it&apos;s\" C=\"52.500000000\" D=\"-0.123456789\" E=\"-1500\" F=\"44\" G=\"x\" />"},
        {"colour 255", "<PNT A=\"1\" C=\"0\" D=\"0\" F=\"255\"/>", {},
         "<PNT A=\"1\" C=\"0.000000000\" D=\"0.000000000\" F=\"255\" />"},
        {"line string of type 9", "<LSG A=\"9\"/>", {"2 25 Type attribute isn't valid 0"}, ""},
        {"line string of type 0", "<LSG A=\"0\"/>", {"2 25 Type attribute isn't valid 0"}, ""},
        {"line string as read", "<LSG A=\"8\" B=\"\" C=\"4294967295\" D=\"12\" E=\"7\" F=\"1\"/>", {},
         "<LSG A=\"8\" B=\"\" C=\"4294967295\" D=\"12\" E=\"7\" F=\"1\" />"},
        {"polygon with a lower-case a", "<PLN a=\"1\"/>",
         {"0 31 A attribute can't be read from XML file 0", "2 31 Type attribute isn't valid 0"}, ""},
        {"polygon as read", "<PLN A=\"1\" a=\"2\" C=\"3000000000\" D=\"300\" E=\"9\"/>", {},
         "<PLN A=\"1\" C=\"3000000000\" D=\"44\" a=\"2\" E=\"9\" />"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectReading("<PFD A=\"PFD0\" C=\"N\" D=\"1\">" + c.geometry + "</PFD>", c.messages,
                      "<PFD A=\"PFD0\" C=\"N\" D=\"1\">" + c.exported + "</PFD>");
    }
    // A refused point leaves nothing stored.
    ClearElements();
    EXPECT_FALSE(ImportTaskDataXml(Document("<PFD A=\"PFD0\" C=\"N\" D=\"1\"><PNT C=\"1\" D=\"2\"/></PFD>")).parsed);
    TakeImportErrors();
    EXPECT_EQ(QueryCell("SELECT count(*) FROM TASKDATA_PNT_ELEMENT_TABLE;"), "0");
}

TEST_F(PartfieldsAndZonesTest, GeometryStatementsKeepTheirBits)
{
    PointElement point;
    point.SetElementTypeAndId(30, -1);
    point.SetParentTypeAndId(29, 1);
    point.SetNorth(52.5);
    point.SetEast(5.25);
    point.SetUp(-1500);
    EXPECT_EQ(Rendered(point), "INSERT INTO TASKDATA_PNT_ELEMENT_TABLE VALUES (-1, 30, 1, 29, 0, '_QB_DB_N_D_', "
                               "52.500000000, 5.250000000, -1500, '_QB_DB_N_D_');");
    LineStringElement line;
    line.SetElementTypeAndId(25, -1);
    line.SetParentTypeAndId(31, -1);
    line.SetLineStringType(2);
    line.SetWidth(4000000000u);
    line.SetColour(255);
    EXPECT_EQ(Rendered(line), "INSERT INTO TASKDATA_LSG_ELEMENT_TABLE VALUES (-1, 25, -1, 31, 2, '_QB_DB_N_D_', "
                              "-294967296, '_QB_DB_N_D_', 255);");
    PolygonElement polygon;
    polygon.SetElementTypeAndId(31, -1);
    polygon.SetParentTypeAndId(29, 1);
    polygon.SetDesignator("Bob's pond");
    EXPECT_EQ(Rendered(polygon), "INSERT INTO TASKDATA_PLN_ELEMENT_TABLE VALUES (-1, 31, 1, 29, 0, 'Bob''s pond', "
                                 "'_QB_DB_N_D_', '_QB_DB_N_D_');");
    for (BaseDataElement* element : std::vector<BaseDataElement*>{&point, &line, &polygon})
        ASSERT_EQ(Store(*element), "0");
    std::vector<std::unique_ptr<LineStringElement>> lines;
    LoadChildElements(TASKDATA_LSG_ELEMENT_TABLE, {31, -1}, lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->GetWidth().value, 4000000000u);
    EXPECT_FALSE(lines[0]->GetLength().isSet);
    EXPECT_EQ(lines[0]->GetColour().value, 255);
    std::vector<std::unique_ptr<PointElement>> points;
    LoadChildElements(TASKDATA_PNT_ELEMENT_TABLE, {29, 1}, points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0]->GetPointType(), PointElement::kTypeNotSet);
    EXPECT_EQ(points[0]->GetUp().value, -1500);
    EXPECT_FALSE(points[0]->GetDesignator().isSet);
}

TEST_F(PartfieldsAndZonesTest, ReadingTreatmentZonesAndVariables)
{
    struct Case {
        const char* name;
        std::string zone;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"highest code", "<TZN A=\"254\" B=\"" + std::string(32, 'z') + "\" C=\"254\"/>", {}},
        {"code 255", "<TZN A=\"255\"/>", {"0 40 A attribute invalid / out of range 0"}},
        {"no code", "<TZN B=\"Z\"/>", {"0 40 A attribute can't be read from XML file 0"}},
        {"designator of 33", "<TZN A=\"1\" B=\"" + std::string(33, 'z') + "\"/>", {"0 40 B attribute is too long 0"}},
        {"colour 255", "<TZN A=\"1\" C=\"255\"/>", {"0 40 C attribute invalid / out of range 0"}},
        {"lowest value", "<TZN A=\"1\"><PDV A=\"0001\" B=\"-2147483648\"/></TZN>", {}},
        {"value past 32 bits", "<TZN A=\"1\"><PDV A=\"0001\" B=\"2147483648\"/></TZN>",
         {"0 33 B attribute invalid / out of range 0"}},
        {"empty DDI", "<TZN A=\"1\"><PDV A=\"\" B=\"1\"/></TZN>", {}},
        {"DDI of five digits", "<TZN A=\"1\"><PDV A=\"00010\" B=\"1\"/></TZN>",
         {"0 33 A attribute has no valid hex value 0"}},
        {"variable without letters", "<TZN A=\"1\"><PDV/></TZN>",
         {"0 33 A attribute can't be read from XML file 0", "0 33 B attribute can't be read from XML file 0"}},
        {"a device as product", "<TZN A=\"1\"><PDV A=\"1\" B=\"1\" C=\"DVC0\"/></TZN>",
         {"0 33 C attribute can't be read from XML file 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectTaskChildren(c.zone, c.messages);
    }
}

TEST_F(PartfieldsAndZonesTest, AZoneWritesItsPolygonsThenItsVariables)
{
    ExpectTaskChildren("<TZN A=\"7\" P1_z=\"u\" B=\"Wet\" C=\"3\"><P1_Last/><PDV A=\"0006\" B=\"1\"/>"
                       "<PLN A=\"1\"><LSG A=\"1\"><PNT A=\"2\" C=\"1\" D=\"1\"/></LSG></PLN>"
                       "<PDV A=\"0007\" B=\"2\"/><PLN A=\"2\"/><PDV A=\"DFFE\" B=\"-3\"/></TZN>",
                       {});
    EXPECT_EQ(WrittenTasks(),
              kTask + "<TZN A=\"7\" B=\"Wet\" C=\"3\" P1_z=\"u\"><PLN A=\"1\"><LSG A=\"1\">"
              "<PNT A=\"2\" C=\"1.000000000\" D=\"1.000000000\" /></LSG></PLN><PLN A=\"2\" />"
              "<PDV A=\"0006\" B=\"1\" /><PDV A=\"0007\" B=\"2\" /><PDV A=\"DFFE\" B=\"-3\" />"
              "<P1_Last /></TZN></TSK>");
    EXPECT_EQ(PythonRows("SELECT ProcessDataDDI, Value, ProductIdRef_ID_VALUE, ProductIdRef_TYPE FROM "
                         "TASKDATA_PDV_ELEMENT_TABLE ORDER BY ElementIdValue DESC"),
              "(b'0000000000000006', b'1', 0, 0)\n(b'0000000000000007', b'2', 0, 0)\n(b'000000000000DFFE', b'-3', 0, 0)\n");
}

TEST_F(PartfieldsAndZonesTest, AVariablesProductMustBeStored)
{
    ClearElements();
    const auto missing = ImportTaskDataXml(
        Document(kTask + "<TZN A=\"1\"><PDV A=\"0001\" B=\"5\" C=\"PDT0\"/></TZN></TSK>"));
    EXPECT_TRUE(missing.parsed);
    EXPECT_FALSE(missing.referencesOk);
    EXPECT_EQ(Messages(TakeImportErrors()),
              std::vector<std::string>{"2 33 Missing or invalid reference within attribute C, ProductIdRef -1"});
    std::vector<std::unique_ptr<ProcessDataVariableElement>> variables;
    {
        TaskDataStatement query;
        query.Append("SELECT * FROM TASKDATA_PDV_ELEMENT_TABLE;");
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        TaskDataQueryResult result;
        ASSERT_EQ(accessor.RunQuery(query, &result), TASKDATA_DB_OK);
        ASSERT_EQ(result.rowCount, 1);
        variables.push_back(std::make_unique<ProcessDataVariableElement>());
        variables.back()->ReadFromTableRow(&result, 1);
        accessor.FreeResult(result.cells);
    }
    EXPECT_EQ(variables[0]->GetProductIdRef(), (ElementRef{34, 1}));
    EXPECT_EQ(variables[0]->GetProcessDataDDI().value, 1u);
    EXPECT_EQ(variables[0]->GetValue().value, 5);

    ASSERT_TRUE(ImportTaskDataXml(Document("<PDT A=\"PDT0\" B=\"Seed\"/>")).parsed);
    TakeImportErrors();
    EXPECT_TRUE(variables[0]->CheckReferences());
}

TEST_F(PartfieldsAndZonesTest, AVariableWritesOneNestedVariableOnly)
{
    struct Row {
        std::int32_t id;
        ElementRef parent;
        std::uint64_t ddi;
    };
    // One variable nested under the first, two under the second.
    for (const Row& row : {Row{-1, {40, -1}, 1}, Row{-2, {33, -1}, 2}, Row{-3, {40, -1}, 3}, Row{-4, {33, -3}, 4},
                           Row{-5, {33, -3}, 5}}) {
        ProcessDataVariableElement element;
        element.SetElementTypeAndId(33, row.id);
        element.SetParentTypeAndId(row.parent.type, row.parent.id);
        element.SetProcessDataDDI(row.ddi);
        element.SetValue(static_cast<std::int32_t>(row.ddi));
        ASSERT_EQ(Store(element), "0");
    }
    TaskElement task;
    task.SetElementTypeAndId(37, -1);
    task.SetParentTypeAndId(24, 1);
    task.SetStatus(1);
    ASSERT_EQ(Store(task), "0");
    TreatmentZoneElement zone;
    zone.SetElementTypeAndId(40, -1);
    zone.SetParentTypeAndId(37, -1);
    zone.SetCode(1);
    ASSERT_EQ(Store(zone), "0");
    const std::string written = WrittenTasks();
    EXPECT_NE(written.find("<TZN A=\"1\"><PDV A=\"0001\" B=\"1\"><PDV A=\"0002\" B=\"2\" /></PDV>"
                           "<PDV A=\"0003\" B=\"3\" /></TZN>"),
              std::string::npos)
        << written;
}

TEST_F(PartfieldsAndZonesTest, ReadingGrids)
{
    const std::string required = "A=\"48.1\" B=\"11.5\" C=\"0.0001\" D=\"0.0002\" E=\"4294967295\" F=\"20\" G=\"GRD00001\"";
    struct Case {
        const char* name;
        std::string grid;
        std::vector<std::string> messages;
    };
    const std::vector<Case> cases = {
        {"type 1", "<GRD " + required + " I=\"1\"/>", {}},
        {"type 2 without a zone code", "<GRD " + required + " I=\"2\"/>", {}},
        {"type 3", "<GRD " + required + " I=\"3\"/>", {"2 23 Type attribute isn't valid 0"}},
        {"type 0", "<GRD " + required + " I=\"0\"/>", {"2 23 Type attribute isn't valid 0"}},
        {"empty file name", "<GRD A=\"1\" B=\"1\" C=\"1\" D=\"1\" E=\"1\" F=\"1\" G=\"\" I=\"1\"/>",
         {"2 23 Filename attribute is empty 0"}},
        {"nothing given", "<GRD H=\"1\"/>",
         {"0 23 A attribute can't be read from XML file 0", "0 23 B attribute can't be read from XML file 0",
          "0 23 C attribute can't be read from XML file 0", "0 23 D attribute can't be read from XML file 0",
          "0 23 E attribute can't be read from XML file 0", "0 23 F attribute can't be read from XML file 0",
          "0 23 G attribute can't be read from XML file 0", "0 23 I attribute can't be read from XML file 0",
          "2 23 Filename attribute is empty 0", "2 23 Type attribute isn't valid 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectTaskChildren(c.grid, c.messages);
    }

    ExpectTaskChildren("<GRD " + required + " I=\"1\"/><GRD " + required + " H=\"77\" I=\"2\" J=\"260\" P1_v=\"1\"/>",
                       {});
    EXPECT_EQ(PythonRows("SELECT MaximumColumns, Filelength, TreatmentZoneCode FROM TASKDATA_GRD_ELEMENT_TABLE "
                         "ORDER BY ElementIdValue DESC"),
              "(b'-1', b'_QB_DB_N_D_', b'_QB_DB_N_D_')\n(b'-1', b'77', b'4')\n");
    const std::string written =
        "A=\"48.100000000\" B=\"11.500000000\" C=\"0.000100000\" D=\"0.000200000\" E=\"4294967295\" F=\"20\" "
        "G=\"GRD00001\"";
    EXPECT_EQ(WrittenTasks(),
              kTask + "<GRD " + written + " I=\"1\" /><GRD " + written + " H=\"77\" I=\"2\" J=\"4\" P1_v=\"1\" /></TSK>");
    // The grid file named is left alone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(FSHostPath(ExportPath())).parent_path() / "GRD00001.BIN"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(FSHostPath(ExportPath())).parent_path() / "GRD00001"));
}

TEST_F(PartfieldsAndZonesTest, FileRoundTripsByteForByte)
{
    // What the isoxml package read from the fixture, kept beside it: a few
    // hundred points are too many to spell out here.
    ExpectRoundTrip("PartfieldsRoundTrip.xml",
                    ReadBytes(std::string(ISOTASKDATA_TEST_DATA) + "/PartfieldsRoundTrip.isoxml.txt"));
}

}  // namespace
