/*
 * Checks how catalog records become XML item elements and how such elements become records again.
 * Write captures what a record's WriteXML produces, Document wraps item elements into a whole
 * catalog, and RowReader parses that catalog through the pattern table and rebuilds the records.
 * The golden cases join these paths: a record must write an exact text, libexpat must accept it,
 * and the record read from it must write the same text again. Other tests feed in hand-written
 * elements, check constructed defaults, and pin the text helpers and tables. The record tests run
 * under a fixed time zone bias, because written times depend on it.
 */
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <expat.h>
#include <gtest/gtest.h>

#include "NRVUtilities/AllocatorFactory.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/XMLPatternReader.hpp"
#include "QBXMLUtilities/XMLSAXParse.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "SpatialCatalog/ABCurveSpatialData.hpp"
#include "SpatialCatalog/ABLineSpatialData.hpp"
#include "SpatialCatalog/BoundarySpatialData.hpp"
#include "SpatialCatalog/CircleTrackSpatialData.hpp"
#include "SpatialCatalog/CurveTrackSpatialData.hpp"
#include "SpatialCatalog/FlagSessionSpatialData.hpp"
#include "SpatialCatalog/HeadlandSpatialData.hpp"
#include "SpatialCatalog/PrescriptionSpatialData.hpp"
#include "SpatialCatalog/ReferenceSpatialData.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "SpatialCatalog/SpatialCatalogPatterns.hpp"
#include "SpatialCatalog/VarietyLocatorSpatialData.hpp"
#include "UnitSystem/CommonFunctions.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

// The four ids all differ, so a record that mixes up its own id, its source node and its
// references cannot match the expected text.
const char* const kItemId = "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}";
const char* const kNodeId = "{11111111-2222-3333-4444-555555555555}";
const char* const kOtherId = "{9f8e7d6c-5b4a-3928-1706-f5e4d3c2b1a0}";
const char* const kFourthId = "{00000001-0002-0003-0004-000000000005}";
// 2026-03-04 10:20:30 UTC, two hours behind the local time the tests set.
constexpr std::uint32_t kChangedAt = 1772619630;
// The attribute holds local time: 10:20:30 UTC plus the two-hour bias gives 12:20:30. These
// attributes open each golden element, and their values must stay in step with SetIdentity.
const std::string kCommon = std::string("lastModified=\"2026-03-04T12:20:30Z\" sourceNode=\"") + kNodeId +
                            "\" erid=\"" + kItemId + "\"";

// The tag selects the representation and the unit must suit it, for example 127 with cm for an
// east shift. A refused pair fails the test with tag and unit in the message, but does not stop
// it.
VariableNumber Number(std::uint32_t tag, const char* unit, double value)
{
    VariableNumber number;
    EXPECT_EQ(number.SetValueWithUnitId(tag, unit, value), SC_SUCCESS) << tag << " " << unit;
    return number;
}

// The tag selects the defined type and the member one of its values: 1005 with 5014 is written as
// aPlusHeading of abLineSaveMethod.
DefinedTypeValue Member(std::uint32_t tag, std::uint32_t member)
{
    DefinedTypeValue value;
    EXPECT_EQ(value.SetValue(tag, member), SC_SUCCESS);
    return value;
}

// Sets the same three values that kCommon spells out as text. A change to one needs the same
// change to the other, or every golden comparison fails.
void SetIdentity(SpatialData& record)
{
    record.erid = ERIDFromText(kItemId);
    record.sourceNode = ERIDFromText(kNodeId);
    record.lastModified = DateTime(kChangedAt);
}

// The Extent arguments run north, south, east, west, as kMBR shows. The unit is set by a separate
// call; a box without one is written with an empty uomSource.
void SetMBR(SpatialData& record)
{
    record.MBR = Extent(45.3, 45.1, -93.2, -93.6);
    record.MBR.SetUnitOfMeasureById("arcdeg");
}

const std::string kMBR =
    "<spatial:MBR uomSource=\"arcdeg\" north=\"45.30000000\" south=\"45.10000000\" east=\"-93.20000000\" "
    "west=\"-93.60000000\" />";

// What the writer hands over, kept in memory.
class StringSink : public IQBByteWriter {
public:
    std::int32_t Write(const void* bytes, std::uint32_t length) override
    {
        // The bytes are taken by length, so a chunk needs no terminating null, and successive
        // chunks join into one text.
        text.append(static_cast<const char*>(bytes), length);
        return 0;
    }
    std::string text;
};

// The item element a record writes into a catalog's item list.
struct Written {
    // What WriteXML returned. It is kept apart from the text so that a test can check that a
    // refusal both reports false and leaves no output.
    bool result;
    std::string fragment;
};
// Gives the record a temporary SpatialItems parent and cuts that wrapper off again. The opening
// tag has 14 characters and the closing one 15, so a text of 129 characters yields the 100 that
// start at offset 14.
Written Write(const SpatialData& record)
{
    StringSink sink;
    QBXMLWRTRElement items;
    EXPECT_EQ(items.Open("SpatialItems", &sink), 0);
    const bool result = record.WriteXML(&items);
    // The text is complete only after this call, since closing the parent writes its end.
    items.Close();
    const std::string open = "<SpatialItems>";
    const std::string close = "</SpatialItems>";
    // A parent that received no child closes in the short form, which lacks the two tags the cut
    // below counts on. It means that the record wrote nothing.
    if (sink.text == "<SpatialItems />")
        return {result, ""};
    EXPECT_EQ(sink.text.compare(0, open.size(), open), 0) << sink.text;
    EXPECT_GE(sink.text.size(), open.size() + close.size());
    return {result, sink.text.substr(open.size(), sink.text.size() - open.size() - close.size())};
}

// Declares the default namespace and the two prefixes that the fragments use. The items sit below
// two elements, so in document order the first item is the third element, index 2.
std::string Document(const std::string& items)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
           "<SpatialCatalog xmlns=\"urn:schemas-quenby-com:NRV:SpatialCatalog\" "
           "xmlns:nrvscbase=\"urn:schemas-quenby-com:NRV:SpatialCatalog:Base\" "
           "xmlns:spatial=\"urn:schemas-quenby-com:SpatialTypes\"><SpatialItems>" +
           items + "</SpatialItems></SpatialCatalog>";
}

// The item elements as an independent parser (libexpat) sees them: every
// element's name and attributes, in document order.
struct ExpatElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
};
// Collects elements through the start handler only. When parsing fails partway, the elements seen
// up to that point are still returned and wellFormed is false, so callers have to look at both.
std::vector<ExpatElement> ParseWithExpat(const std::string& document, bool& wellFormed)
{
    std::vector<ExpatElement> elements;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &elements);
    // The lambda captures nothing, because libexpat takes a plain function pointer. The vector
    // reaches it through the user data pointer set above.
    XML_SetStartElementHandler(parser, [](void* user, const XML_Char* name, const XML_Char** attributes) {
        ExpatElement element{name, {}};
        // The array alternates names and values and ends with a null, hence the step of two.
        for (int i = 0; attributes[i] != nullptr; i += 2)
            element.attributes.emplace_back(attributes[i], attributes[i + 1]);
        static_cast<std::vector<ExpatElement>*>(user)->push_back(std::move(element));
    });
    // The final 1 tells libexpat that no more data follows, so an element left open counts as an
    // error instead of as input still to come.
    wellFormed = XML_Parse(parser, document.data(), static_cast<int>(document.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return elements;
}

// The catalog loader's road through the records: the element paths with
// their rows, a record created at each creating row and filled by the rows
// that follow.
class RowReader {
public:
    // Registers the pattern rows, parses the wrapped items and hands over the records in the order
    // they were created. One reader serves one document: m_current keeps pointing at records that
    // then belong to the caller, so each use in these tests builds a new reader.
    std::vector<std::unique_ptr<SpatialData>> Read(const std::string& items)
    {
        std::unique_ptr<Win32Allocator> allocator(AllocatorFactory::CreateAllocator(0));
        XMLPatternReader reader(allocator.get());
        for (const SpatialCatalogPattern& pattern : SpatialCatalogPatterns)
            EXPECT_EQ(reader.AddPattern(pattern.path, pattern.row, &RowReader::Matched, this, 0), XMLPR_OK);
        const std::string document = Document(items);
        // Points into document, which therefore has to live until the parse is done.
        const char* start = std::strchr(document.c_str(), '<');
        reader.DetectEncoding(start);
        reader.SetCodePageGroup(1);
        XMLSAXContentHandlers content{};
        XMLSAXLexicalHandlers lexical{};
        XMLSAXErrorHandlers errors{};
        // The three handler tables start out zeroed and are filled here, so this has to come
        // before the parse that receives them.
        XMLSetLocalNamePatternReaderHandlers(content, lexical, errors);
        XMLSAXError error{};
        EXPECT_EQ(XMLSAXParse(start, std::strlen(start), &reader, &content, &lexical, &errors, &error), 0)
            << "line " << error.line << " column " << error.column << " code " << error.code;
        reader.Reset();
        // The move must be spelled out: a returned member is not moved by itself, and a vector of
        // unique_ptr cannot be copied.
        return std::move(m_records);
    }

private:
    // Handles one match of a pattern row. A creating row first appends a record and makes it the
    // current one of its type. The row's read function then fills the current record, so a
    // creating row also delivers data of its own.
    static std::int32_t Matched(std::int32_t row, XMLPatternNode*, XMLPatternNode* current, void* user,
                                std::int32_t*)
    {
        auto* self = static_cast<RowReader*>(user);
        // The row number doubles as the index into the table, which holds only while each row
        // carries its own position; the check below and the last test both guard this. The at call
        // throws for a number outside the table.
        const SpatialCatalogPattern& pattern = SpatialCatalogPatterns.at(static_cast<std::size_t>(row));
        EXPECT_EQ(pattern.row, row);
        // A row without a read function has nothing to deliver, so it neither creates nor fills a
        // record here.
        if (pattern.read == nullptr)
            return 0;
        const auto type = static_cast<std::size_t>(pattern.itemType);
        if (pattern.creates) {
            self->m_records.push_back(CreateSpatialData(static_cast<std::uint8_t>(type), 0));
            // The raw pointer stays good while the vector grows, because growing moves the
            // unique_ptr and not the record it owns.
            self->m_current[type] = self->m_records.back().get();
        }
        // Data that arrives before a record of its type exists is dropped. An AB line without an A
        // point shows this: its B point and heading match, but no record was created to take them.
        if (self->m_current[type] != nullptr)
            pattern.read(*self->m_current[type], current);
        return 0;
    }

    std::vector<std::unique_ptr<SpatialData>> m_records;
    // One slot for each item type, null until the first record of that type is created. The slots
    // do not own the records; m_records does.
    std::array<SpatialData*, TypeCount> m_current{};
};

template <class Record>
const Record* Only(const std::vector<std::unique_ptr<SpatialData>>& records)
{
    // A wrong count and a record of another type both end in a null result, which callers catch
    // with ASSERT_NE. The returned pointer is good only as long as the vector passed in.
    EXPECT_EQ(records.size(), 1u);
    return records.size() == 1 ? dynamic_cast<const Record*>(records.front().get()) : nullptr;
}

class SpatialDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bias is shared by the whole process, so the value found here is kept for TearDown.
        m_bias = DateTime::GetTimeZoneBias();
        // With two hours, kChangedAt is written as 12:20:30 and the default time as 02:00:00 on 1
        // January 1980.
        DateTime::SetTimeZoneBias(2, 0);
    }
    // Puts the saved bias back entirely through the second argument: it is divided by 60 and the
    // hours stay 0.
    void TearDown() override { DateTime::SetTimeZoneBias(0, m_bias / 60); }

    std::int32_t m_bias = 0;
};

// One record of each written type with values set, and the element it must
// write, to the byte.
struct GoldenCase {
    const char* label;
    // A function instead of a finished record, so that each test that goes through the cases
    // builds fresh records.
    std::function<std::unique_ptr<SpatialData>()> make;
    std::string golden;
};

// The order of the cases matters, since the field test below picks records by position: 0 is the
// AB line, 3 the boundary, 4 the flag session with a width and 7 the AB curve. That test also
// expects exactly eight, so a new case means changing the count, and adding it at the end keeps
// the positions.
std::vector<GoldenCase> GoldenCases()
{
    std::vector<GoldenCase> cases;
    cases.push_back({"AB line",
                     [] {
                         auto r = std::make_unique<ABLineSpatialData>(0);
                         SetIdentity(*r);
                         // Set so that its absence can be seen: the golden element has neither a
                         // file name nor a geometry type, because an AB line does not write these
                         // common fields.
                         r->fileName = "NotWritten";
                         r->spatialGeometryType = GEOMETRY_LINE;
                         // Holds the characters that must be escaped in the output, so the golden
                         // text contains &amp;, &lt; and &gt;.
                         r->name = "North & South <1>";
                         r->active = 0;
                         // Has nine decimals while the output has eight, so it is written rounded
                         // as 45.12345679.
                         r->aLatitude = 45.123456789;
                         r->aLongitude = -93.5;
                         r->bLatitude = 45.2;
                         r->bLongitude = -93.4;
                         r->heading = Number(3, "arcdeg", 12.5);
                         r->saveMethod = Member(1005, 5014);
                         // The two shifts use different units on purpose. Each number is written
                         // in the unit it was set with, so 0.15 m must not turn into 15 cm.
                         r->eastShift = Number(127, "m", 0.15);
                         r->northShift = Number(128, "cm", -20.0);
                         return r;
                     },
                     "<ABLine " + kCommon +
                         " name=\"North &amp; South &lt;1&gt;\" active=\"false\">"
                         "<nrvscbase:APoint latitude=\"45.12345679\" longitude=\"-93.50000000\" />"
                         "<nrvscbase:BPoint latitude=\"45.20000000\" longitude=\"-93.40000000\" />"
                         "<nrvscbase:vrABLineHeading value=\"12.50000000\" sourceUOM=\"arcdeg\" "
                         "variableRepresentation=\"heading\" />"
                         "<nrvscbase:dtABLineSaveMethod value=\"aPlusHeading\" "
                         "definedTypeRepresentation=\"abLineSaveMethod\" />"
                         "<nrvscbase:vrABLineEastShiftComponent value=\"0.15000000\" sourceUOM=\"m\" "
                         "variableRepresentation=\"eastShift\" />"
                         "<nrvscbase:vrABLineNorthShiftComponent value=\"-20.00000000\" sourceUOM=\"cm\" "
                         "variableRepresentation=\"northShift\" />"
                         "</ABLine>"});
    cases.push_back({"curved track",
                     [] {
                         auto r = std::make_unique<CurveTrackSpatialData>(0);
                         SetIdentity(*r);
                         SetMBR(*r);
                         // Unlike the AB line, this type does write the geometry type and the file
                         // name, and its box comes before the other children.
                         r->spatialGeometryType = GEOMETRY_LINE;
                         r->fileName = "CurveTrack0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
                         r->eastShift = Number(127, "cm", 12.5);
                         r->northShift = Number(128, "cm", -7.25);
                         r->referenceLatitude = Number(76, "arcdeg", 45.2);
                         r->referenceLongitude = Number(77, "arcdeg", -93.4);
                         return r;
                     },
                     "<CurvedTrackLine " + kCommon +
                         " spatialGeometryType=\"line\" fileName=\"CurveTrack0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9\">" +
                         kMBR +
                         "<nrvscbase:vrEastShiftComponent value=\"12.50000000\" sourceUOM=\"cm\" "
                         "variableRepresentation=\"eastShift\" />"
                         "<nrvscbase:vrNorthShiftComponent value=\"-7.25000000\" sourceUOM=\"cm\" "
                         "variableRepresentation=\"northShift\" />"
                         "<nrvscbase:vrReferenceLatitude value=\"45.20000000\" sourceUOM=\"arcdeg\" "
                         "variableRepresentation=\"latitude\" />"
                         "<nrvscbase:vrReferenceLongitude value=\"-93.40000000\" sourceUOM=\"arcdeg\" "
                         "variableRepresentation=\"longitude\" />"
                         "</CurvedTrackLine>"});
    cases.push_back({"headland",
                     [] {
                         auto r = std::make_unique<HeadlandSpatialData>(0);
                         SetIdentity(*r);
                         r->fileName = "NotWritten";
                         r->name = "Inner";
                         // The other flag, useDrivenExteriorHeadland, is left alone and must still
                         // be written, as false.
                         r->useAsTurnPredictor = 1;
                         // Its element is written without the nrvscbase prefix, unlike the number
                         // elements of the AB line, the tracks and the curve.
                         r->headlandOffset = Number(14, "ft", 30.0);
                         return r;
                     },
                     "<HeadLand " + kCommon +
                         " name=\"Inner\" useAsTurnPredictor=\"true\" useDrivenExteriorHeadland=\"false\">"
                         "<vrHeadlandOffset value=\"30.00000000\" sourceUOM=\"ft\" "
                         "variableRepresentation=\"lateralOffset\" />"
                         "</HeadLand>"});
    cases.push_back({"boundary",
                     [] {
                         auto r = std::make_unique<BoundarySpatialData>(0);
                         SetIdentity(*r);
                         SetMBR(*r);
                         r->spatialGeometryType = GEOMETRY_POLYGON;
                         r->fileName = "Boundary0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
                         // The entries go in with 7 before 2 but are written with 2 first, since
                         // the map sorts by key. The first two members are passable and
                         // useDrivenHeadland, so {1, 0} gives passable true and useDrivenHeadland
                         // false.
                         r->boundaryNames[7] = {1, 0, "Pond"};
                         r->boundaryNames[2] = {0, 1, "Outer \"A\""};
                         // Also added in reverse, 5 before 1, and written in key order. All
                         // lookups follow after the last name pair.
                         r->headlandRefs[5] = ERIDFromText(kOtherId);
                         r->headlandRefs[1] = ERIDFromText(kFourthId);
                         return r;
                     },
                     "<Boundary " + kCommon +
                         " spatialGeometryType=\"polygon\" fileName=\"Boundary0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9\">" +
                         kMBR +
                         "<NameIDPair Name=\"Outer &quot;A&quot;\" passable=\"false\" useDrivenHeadland=\"true\" "
                         "ID=\"2\" />"
                         "<NameIDPair Name=\"Pond\" passable=\"true\" useDrivenHeadland=\"false\" ID=\"7\" />"
                         "<HeadlandLookup ID=\"1\" eridRef=\"" +
                         kFourthId + "\" /><HeadlandLookup ID=\"5\" eridRef=\"" + kOtherId +
                         "\" /></Boundary>"});
    cases.push_back({"flag session with a width column",
                     [] {
                         auto r = std::make_unique<FlagSessionSpatialData>(0);
                         SetIdentity(*r);
                         SetMBR(*r);
                         // No geometry type is set in this case, and the element must say point.
                         r->fileName = "Flag0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
                         r->flagTypeRef = ERIDFromText(kOtherId);
                         r->session = ERIDFromText(kFourthId);
                         r->flagMode = FLAG_MODE_LINE;
                         r->widthDataPlaneID = "swathWidth";
                         return r;
                     },
                     "<FlagSessionLayer " + kCommon +
                         " spatialGeometryType=\"point\" fileName=\"Flag0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9\" "
                         "eridFlagTypeRef=\"" +
                         kOtherId + "\" session=\"" + kFourthId +
                         "\" flagMode=\"line\" widthDataPlaneID=\"swathWidth\">" + kMBR + "</FlagSessionLayer>"});
    cases.push_back({"flag session without a width column",
                     [] {
                         auto r = std::make_unique<FlagSessionSpatialData>(0);
                         SetIdentity(*r);
                         SetMBR(*r);
                         r->fileName = "Flag1";
                         r->flagTypeRef = ERIDFromText(kOtherId);
                         // Neither session nor widthDataPlaneID is set here, and they are treated
                         // differently: the session is written as an id of zeros, while the width
                         // attribute is left out altogether.
                         r->flagMode = FLAG_MODE_AREA;
                         return r;
                     },
                     "<FlagSessionLayer " + kCommon +
                         " spatialGeometryType=\"point\" fileName=\"Flag1\" eridFlagTypeRef=\"" + kOtherId +
                         "\" session=\"{00000000-0000-0000-0000-000000000000}\" flagMode=\"area\">" + kMBR +
                         "</FlagSessionLayer>"});
    cases.push_back({"circle track",
                     [] {
                         auto r = std::make_unique<CircleTrackSpatialData>(0);
                         SetIdentity(*r);
                         r->fileName = "NotWritten";
                         // Like the file name above it, this must not show up in the element.
                         r->spatialGeometryType = GEOMETRY_POLYGON;
                         r->name = "Pivot 3";
                         r->saveMethod = Member(1017, 5086);
                         r->centerLatitude = 45.0;
                         r->centerLongitude = -93.0;
                         r->radiusOffset = Number(138, "m", 402.5);
                         // The radial shift is not set, so the element carries its constructed
                         // value of 0 cm.
                         r->radialHeading = Number(139, "arcdeg", 270.0);
                         return r;
                     },
                     "<CircleTrack " + kCommon +
                         " name=\"Pivot 3\" active=\"true\">"
                         "<nrvscbase:dtCircleSaveMethod value=\"circleDriven\" "
                         "definedTypeRepresentation=\"circleSaveMethod\" />"
                         "<nrvscbase:CenterPoint latitude=\"45.00000000\" longitude=\"-93.00000000\" />"
                         "<nrvscbase:vrRadiusOffset value=\"402.50000000\" sourceUOM=\"m\" "
                         "variableRepresentation=\"radiusOffset\" />"
                         "<nrvscbase:vrRadialHeading value=\"270.00000000\" sourceUOM=\"arcdeg\" "
                         "variableRepresentation=\"radialHeading\" />"
                         "<nrvscbase:vrRadialShift value=\"0.00000000\" sourceUOM=\"cm\" "
                         "variableRepresentation=\"radialShift\" />"
                         "</CircleTrack>"});
    cases.push_back({"AB curve",
                     [] {
                         auto r = std::make_unique<ABCurveSpatialData>(0);
                         SetIdentity(*r);
                         SetMBR(*r);
                         r->spatialGeometryType = GEOMETRY_LINE;
                         r->fileName = "ABCurve0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";
                         r->name = "Terrace";
                         r->numberOfSegments = 12;
                         r->eastShift = Number(127, "cm", 1.0);
                         r->northShift = Number(128, "cm", 2.0);
                         // The curve's points are numbers with a unit of their own, written as
                         // child elements inside APoint and BPoint. The AB line instead holds
                         // plain doubles and writes them as attributes.
                         r->aLatitude = Number(76, "arcdeg", 45.1);
                         r->aLongitude = Number(77, "arcdeg", -93.1);
                         r->bLatitude = Number(76, "arcdeg", 45.2);
                         r->bLongitude = Number(77, "arcdeg", -93.2);
                         // Tag 73 is written as lineHeading, whereas the AB line's heading uses
                         // tag 3 and is written as heading.
                         r->heading = Number(73, "arcdeg", 181.25);
                         return r;
                     },
                     "<ABCurve " + kCommon +
                         " spatialGeometryType=\"line\" fileName=\"ABCurve0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9\" "
                         "name=\"Terrace\" numberOfSegments=\"12\">" +
                         kMBR +
                         "<nrvscbase:vrEastShiftComponent value=\"1.00000000\" sourceUOM=\"cm\" "
                         "variableRepresentation=\"eastShift\" />"
                         "<nrvscbase:vrNorthShiftComponent value=\"2.00000000\" sourceUOM=\"cm\" "
                         "variableRepresentation=\"northShift\" />"
                         "<nrvscbase:APoint>"
                         "<spatial:vrLatitude value=\"45.10000000\" sourceUOM=\"arcdeg\" "
                         "variableRepresentation=\"latitude\" />"
                         "<spatial:vrLongitude value=\"-93.10000000\" sourceUOM=\"arcdeg\" "
                         "variableRepresentation=\"longitude\" />"
                         "</nrvscbase:APoint>"
                         "<nrvscbase:BPoint>"
                         "<spatial:vrLatitude value=\"45.20000000\" sourceUOM=\"arcdeg\" "
                         "variableRepresentation=\"latitude\" />"
                         "<spatial:vrLongitude value=\"-93.20000000\" sourceUOM=\"arcdeg\" "
                         "variableRepresentation=\"longitude\" />"
                         "</nrvscbase:BPoint>"
                         "<nrvscbase:vrHeading value=\"181.25000000\" sourceUOM=\"arcdeg\" "
                         "variableRepresentation=\"lineHeading\" />"
                         "</ABCurve>"});
    return cases;
}

TEST_F(SpatialDataTest, EachWrittenTypeWritesItsGoldenElement)
{
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.label);
        const auto record = c.make();
        const Written written = Write(*record);
        EXPECT_TRUE(written.result);
        EXPECT_EQ(written.fragment, c.golden);

        bool wellFormed = false;
        const auto elements = ParseWithExpat(Document(written.fragment), wellFormed);
        EXPECT_TRUE(wellFormed);
        // Index 2 is the item itself, after SpatialCatalog and SpatialItems. The assertion has to
        // stop the test here, because the loop below reads that element.
        ASSERT_GE(elements.size(), 3u);
        // The item element's texts as an independent parser decodes them.
        for (const auto& [name, value] : elements[2].attributes) {
            // Only the item's own lower-case name attribute is compared. Boundaries, flag sessions
            // and the curved track have none, so for them the loop checks nothing.
            if (name == "name") {
                EXPECT_TRUE(value == "North & South <1>" || value == "Inner" || value == "Pivot 3" ||
                            value == "Terrace")
                    << value;
            }
        }
    }
}

TEST_F(SpatialDataTest, EveryGoldenElementReadsBackIntoAnEqualRecord)
{
    for (const GoldenCase& c : GoldenCases()) {
        SCOPED_TRACE(c.label);
        const auto written = c.make();
        const auto records = RowReader().Read(Write(*written).fragment);
        ASSERT_EQ(records.size(), 1u);
        const SpatialData& read = *records.front();
        EXPECT_EQ(read.itemType, written->itemType);
        EXPECT_EQ(read.erid, written->erid);
        EXPECT_EQ(read.sourceNode, written->sourceNode);
        // Reading takes the bias off again, so the local 12:20:30 in the text returns as the
        // original UTC seconds.
        EXPECT_EQ(read.lastModified.GetSeconds(), kChangedAt);
        // A record that was just read must not count as changed.
        EXPECT_EQ(read.modified, 0);
        // Everything the element holds, compared through what the record
        // writes again.
        EXPECT_EQ(Write(read).fragment, c.golden);
    }
}

TEST_F(SpatialDataTest, ReadBackKeepsEachNumbersOwnUnitAndEachTypesFields)
{
    std::vector<std::unique_ptr<SpatialData>> records;
    for (const GoldenCase& c : GoldenCases())
        for (auto& record : RowReader().Read(Write(*c.make()).fragment))
            records.push_back(std::move(record));
    // One record for each golden case, in the order of the cases, which the indexes below depend
    // on.
    ASSERT_EQ(records.size(), 8u);

    const auto* line = dynamic_cast<const ABLineSpatialData*>(records[0].get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->name, "North & South <1>");
    EXPECT_EQ(line->active, 0);
    // The expected value is the rounded one from the text, not the 45.123456789 that the case
    // sets.
    EXPECT_DOUBLE_EQ(line->aLatitude, 45.12345679);
    // The constructed unit of this number is cm, so finding m shows that reading replaced the unit
    // together with the value.
    EXPECT_EQ(line->eastShift.GetSourceUnitOfMeasure()->GetDomainId(), "m");
    EXPECT_DOUBLE_EQ(line->eastShift.GetSourceValue(), 0.15);
    EXPECT_EQ(line->saveMethod, Member(1005, 5014));

    const auto* boundary = dynamic_cast<const BoundarySpatialData*>(records[3].get());
    ASSERT_NE(boundary, nullptr);
    EXPECT_EQ(boundary->spatialGeometryType, GEOMETRY_POLYGON);
    EXPECT_EQ(boundary->MBR.GetUnitOfMeasure()->GetDomainId(), "arcdeg");
    // The quotes went out as &quot; and must return as plain characters.
    EXPECT_EQ(boundary->boundaryNames.at(2), (BoundarySpatialData::BoundaryNameEntry{0, 1, "Outer \"A\""}));
    EXPECT_EQ(boundary->headlandRefs.at(5), ERIDFromText(kOtherId));

    const auto* flags = dynamic_cast<const FlagSessionSpatialData*>(records[4].get());
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(flags->flagMode, FLAG_MODE_LINE);
    EXPECT_EQ(flags->widthDataPlaneID, "swathWidth");
    EXPECT_EQ(flags->fileName, "Flag0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");

    const auto* curve = dynamic_cast<const ABCurveSpatialData*>(records[7].get());
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->numberOfSegments, 12u);
    EXPECT_DOUBLE_EQ(curve->bLongitude.GetSourceValue(), -93.2);
}

TEST_F(SpatialDataTest, AnABLineWithDefaultsWritesActiveZerosAndItsFourChildren)
{
    const Written written = Write(ABLineSpatialData(1));
    EXPECT_TRUE(written.result);
    // No identity is set, so both ids are zeros and the time is the 1980 default shifted by the
    // two-hour bias. The save method defaults to abPoints. Six children are expected: the two
    // points, then the four typed values.
    EXPECT_EQ(written.fragment,
              "<ABLine lastModified=\"1980-01-01T02:00:00Z\" sourceNode=\"{00000000-0000-0000-0000-000000000000}\" "
              "erid=\"{00000000-0000-0000-0000-000000000000}\" name=\"\" active=\"true\">"
              "<nrvscbase:APoint latitude=\"0.00000000\" longitude=\"0.00000000\" />"
              "<nrvscbase:BPoint latitude=\"0.00000000\" longitude=\"0.00000000\" />"
              "<nrvscbase:vrABLineHeading value=\"0.00000000\" sourceUOM=\"arcdeg\" "
              "variableRepresentation=\"heading\" />"
              "<nrvscbase:dtABLineSaveMethod value=\"abPoints\" definedTypeRepresentation=\"abLineSaveMethod\" />"
              "<nrvscbase:vrABLineEastShiftComponent value=\"0.00000000\" sourceUOM=\"cm\" "
              "variableRepresentation=\"eastShift\" />"
              "<nrvscbase:vrABLineNorthShiftComponent value=\"0.00000000\" sourceUOM=\"cm\" "
              "variableRepresentation=\"northShift\" />"
              "</ABLine>");
}

TEST_F(SpatialDataTest, ABoundaryWithoutNamesOrReferencesWritesOnlyTheCommonAttributesAndTheMBR)
{
    BoundarySpatialData boundary(0);
    SetIdentity(boundary);
    boundary.spatialGeometryType = GEOMETRY_POLYGON;
    boundary.fileName = "Boundary1";
    // The box is written even though it was never set, with zeros and an empty unit. Empty maps
    // add no elements at all.
    EXPECT_EQ(Write(boundary).fragment,
              "<Boundary " + kCommon +
                  " spatialGeometryType=\"polygon\" fileName=\"Boundary1\">"
                  "<spatial:MBR uomSource=\"\" north=\"0.00000000\" south=\"0.00000000\" east=\"0.00000000\" "
                  "west=\"0.00000000\" /></Boundary>");
}

TEST_F(SpatialDataTest, ReadOnlyTypesAndAMissingParentWriteNothing)
{
    PrescriptionSpatialData prescription;
    VarietyLocatorSpatialData variety;
    ReferenceSpatialData reference;
    for (const SpatialData* record : std::initializer_list<const SpatialData*>{&prescription, &variety, &reference}) {
        SCOPED_TRACE(int(record->itemType));
        // These three types start out marked as modified, and they still write nothing.
        EXPECT_EQ(record->modified, 1);
        const Written written = Write(*record);
        EXPECT_FALSE(written.result);
        EXPECT_EQ(written.fragment, "");
    }
    // Covers each type number from the AB line up to the end of the range: with no parent element,
    // WriteXML has to return false and not touch the pointer.
    for (std::uint8_t type = ITEM_TYPE_AB_LINE; type < TypeCount; ++type)
        EXPECT_FALSE(CreateSpatialData(type, 0)->WriteXML(nullptr)) << int(type);
}

TEST_F(SpatialDataTest, EveryRecordBuiltWithTheShippedCataloguesHasValidDefaults)
{
    const ABLineSpatialData line(0);
    const CurveTrackSpatialData track(0);
    const HeadlandSpatialData headland(0);
    const CircleTrackSpatialData circle(0);
    const ABCurveSpatialData curve(0);
    const PrescriptionSpatialData prescription;
    // Pairs each number with the representation tag and unit its constructor should give it. The
    // entries point into the records above, so those have to stay alive while the table is in use.
    const std::vector<std::pair<const VariableNumber*, std::pair<std::uint32_t, const char*>>> numbers{
        {&line.heading, {3, "arcdeg"}},
        {&line.eastShift, {127, "cm"}},
        {&line.northShift, {128, "cm"}},
        {&track.eastShift, {127, "cm"}},
        {&track.northShift, {128, "cm"}},
        {&track.referenceLatitude, {76, "arcdeg"}},
        {&track.referenceLongitude, {77, "arcdeg"}},
        {&headland.headlandOffset, {14, "m"}},
        {&circle.radiusOffset, {138, "cm"}},
        {&circle.radialHeading, {139, "arcdeg"}},
        {&circle.radialShift, {140, "cm"}},
        {&curve.eastShift, {127, "cm"}},
        {&curve.northShift, {128, "cm"}},
        {&curve.aLatitude, {76, "arcdeg"}},
        {&curve.aLongitude, {77, "arcdeg"}},
        {&curve.bLatitude, {76, "arcdeg"}},
        {&curve.bLongitude, {77, "arcdeg"}},
        {&curve.heading, {73, "arcdeg"}},
        {&prescription.outOfFieldRate, {31, "l1ha-1"}},
        {&prescription.lossOfGPSRate, {31, "l1ha-1"}},
        {&prescription.minimumRate, {31, "l1ha-1"}},
        {&prescription.maximumRate, {31, "l1ha-1"}},
    };
    for (const auto& [number, expected] : numbers) {
        SCOPED_TRACE(expected.first);
        // Has to stop the test on failure, because the next checks dereference the representation
        // and the unit.
        ASSERT_TRUE(number->IsValid());
        EXPECT_EQ(number->GetRepresentation()->GetDomainTag(), expected.first);
        EXPECT_EQ(number->GetSourceUnitOfMeasure()->GetDomainId(), expected.second);
        EXPECT_EQ(number->GetSourceValue(), 0.0);
    }
    // Member 5013 is the one written as abPoints in the test of the default AB line.
    EXPECT_EQ(line.saveMethod, Member(1005, 5013));
    // The default differs from 5086, which is written as circleDriven, so a circle that was really
    // given that method can be told from an untouched one.
    EXPECT_EQ(circle.saveMethod, Member(1017, 5087));
    EXPECT_EQ(line.active, 1);
    EXPECT_EQ(circle.active, 1);
    EXPECT_EQ(DateTime().GetSeconds(), line.lastModified.GetSeconds());
    EXPECT_EQ(line.SharedCopy, nullptr);
}

// Item elements as files made elsewhere hold them, read through the rows.
struct ReadCase {
    const char* label;
    std::string items;
    // Receives the whole vector and not a single record, so a case can also expect two records or
    // none.
    std::function<void(const std::vector<std::unique_ptr<SpatialData>>&)> check;
};

TEST_F(SpatialDataTest, ReadCases)
{
    // Uses no spatial prefix, although the writer puts one there. Elements are matched by local
    // name, so the box is read all the same, as the north value of 1 in the first case shows.
    const std::string mbr = "<MBR uomSource=\"arcdeg\" north=\"1\" />";
    const std::vector<ReadCase> cases{
        {"two lookups of one encoded value keep the first",
         "<PrescriptionLayer name=\"Rx\" fileName=\"Rx1\" spatialGeometryType=\"rasterGrid\">" + mbr +
             "<PrescriptionDataValue dataPlaneID=\"rate\" sourceUOM=\"l1ha-1\" targetUOM=\"nosuchunit\" "
             "variableRepresentation=\"applicationRateVolume\">"
             "<CropInputRef eridRef=\"" +
             std::string(kOtherId) +
             "\" />"
             "<ValueLookup value=\"120.5\" encodedValue=\"3\" /><ValueLookup value=\"99\" encodedValue=\"3\" />"
             "<ValueLookup value=\"80\" encodedValue=\"260\" /><ValueLookup value=\"7\" />"
             "<MinimumRate value=\"10\" sourceUOM=\"l1ha-1\" variableRepresentation=\"applicationRateVolume\" />"
             "</PrescriptionDataValue></PrescriptionLayer>",
         [](const auto& records) {
             const auto* rx = Only<PrescriptionSpatialData>(records);
             ASSERT_NE(rx, nullptr);
             EXPECT_EQ(rx->name, "Rx");
             // Reading leaves this type's modified flag at the 1 it was constructed with, while
             // the written types come out of reading with 0.
             EXPECT_EQ(rx->modified, 1);
             EXPECT_EQ(rx->spatialGeometryType, GEOMETRY_RASTER_GRID);
             EXPECT_EQ(rx->dataPlaneID, "rate");
             ASSERT_NE(rx->sourceUnit, nullptr);
             EXPECT_EQ(rx->sourceUnit->GetDomainId(), "l1ha-1");
             // An unknown unit name gives a null pointer and does not stop the rest of the element
             // from being read.
             EXPECT_EQ(rx->targetUnit, nullptr);
             ASSERT_NE(rx->representation, nullptr);
             EXPECT_EQ(rx->representation->GetDomainTag(), 31u);
             EXPECT_EQ(rx->cropInputRef, ERIDFromText(kOtherId));
             // Code 3 occurs twice and keeps the first value, 120.5. Code 260 does not fit in a
             // byte and becomes 260 - 256 = 4. The lookup without a code is dropped and not filed
             // under 0.
             EXPECT_EQ(rx->valueLookup, (std::map<std::uint8_t, double>{{3, 120.5}, {4, 80.0}}));
             EXPECT_DOUBLE_EQ(rx->minimumRate.GetSourceValue(), 10.0);
             EXPECT_DOUBLE_EQ(rx->MBR.GetNorth(), 1.0);
         }},
        {"duplicate crop input aliases keep the first",
         "<VarietyLocatorLayer fileName=\"V1\">" + mbr +
             "<VarietyDataValue dataPlaneID=\"variety\">"
             "<CropInputAlias eridCropInputRef=\"" +
             kOtherId + "\" cropInputAlias=\"2\" /><CropInputAlias eridCropInputRef=\"" + kFourthId +
             "\" cropInputAlias=\"2\" /><CropInputAlias eridCropInputRef=\"" + kFourthId +
             "\" /></VarietyDataValue></VarietyLocatorLayer>",
         [](const auto& records) {
             const auto* variety = Only<VarietyLocatorSpatialData>(records);
             ASSERT_NE(variety, nullptr);
             EXPECT_EQ(variety->dataPlaneID, "variety");
             // Alias 2 keeps the first of its two references. An entry without an alias is filed
             // under 0, unlike a prescription lookup without a code, which is dropped.
             EXPECT_EQ(variety->cropInputAliases,
                       (std::map<std::uint32_t, BDC_ERID>{{0, ERIDFromText(kFourthId)}, {2, ERIDFromText(kOtherId)}}));
         }},
        {"a reference layer keeps its target unit and representation",
         "<ReferenceLayer name=\"Yield 2025\" fileName=\"R1\">" + mbr +
             "<ReferenceDataValue dataPlaneID=\"yield\" sourceUOM=\"m\" targetUOM=\"cm\" "
             "variableRepresentation=\"nosuchrepresentation\" /></ReferenceLayer>",
         [](const auto& records) {
             const auto* reference = Only<ReferenceSpatialData>(records);
             ASSERT_NE(reference, nullptr);
             EXPECT_EQ(reference->name, "Yield 2025");
             EXPECT_EQ(reference->dataPlaneID, "yield");
             ASSERT_NE(reference->targetUnit, nullptr);
             EXPECT_EQ(reference->targetUnit->GetDomainId(), "cm");
             // The representation name is unknown and gives null, yet the unit named in the same
             // element is still resolved.
             EXPECT_EQ(reference->representation, nullptr);
         }},
        {"name pairs: one ID twice keeps the second, no ID changes nothing, 300 is 44",
         "<Boundary fileName=\"B1\">" + mbr +
             "<NameIDPair Name=\"First\" passable=\"true\" ID=\"4\" />"
             "<NameIDPair Name=\"Second\" useDrivenHeadland=\"true\" ID=\"4\" />"
             "<NameIDPair Name=\"Lost\" passable=\"true\" />"
             "<NameIDPair Name=\"Wrapped\" ID=\"300\" />"
             "<HeadlandLookup ID=\"300\" /><HeadlandLookup eridRef=\"" +
             kOtherId + "\" /></Boundary>",
         [](const auto& records) {
             const auto* boundary = Only<BoundarySpatialData>(records);
             ASSERT_NE(boundary, nullptr);
             using Entry = BoundarySpatialData::BoundaryNameEntry;
             // The second entry for ID 4 replaces the first as a whole: passable was true in First
             // and is 0 now. The pair without an ID adds nothing, and 300 wraps to 300 - 256 = 44.
             EXPECT_EQ(boundary->boundaryNames,
                       (std::map<std::uint8_t, Entry>{{4, {0, 1, "Second"}}, {44, {0, 0, "Wrapped"}}}));
             // A lookup with an ID but no reference is stored with an undefined id, while one with
             // a reference but no ID is not stored.
             EXPECT_EQ(boundary->headlandRefs, (std::map<std::uint8_t, BDC_ERID>{{44, BDC_ERID()}}));
         }},
        {"a number with an unknown unit keeps its constructed value and unit",
         "<CurvedTrackLine fileName=\"C1\">" + mbr +
             "<nrvscbase:vrEastShiftComponent value=\"5\" sourceUOM=\"furlong\" "
             "variableRepresentation=\"eastShift\" />"
             "<nrvscbase:vrNorthShiftComponent value=\"5\" sourceUOM=\"cm\" variableRepresentation=\"nosuch\" />"
             "<nrvscbase:vrReferenceLatitude value=\"5\" sourceUOM=\"cm\" variableRepresentation=\"latitude\" />"
             "<nrvscbase:vrReferenceLongitude sourceUOM=\"arcdeg\" variableRepresentation=\"longitude\" />"
             "</CurvedTrackLine>",
         [](const auto& records) {
             const auto* track = Only<CurveTrackSpatialData>(records);
             ASSERT_NE(track, nullptr);
             // The east shift names an unknown unit, the north shift an unknown representation.
             // Either one rejects the number as a whole, so the 5 in the text does not appear and
             // the constructed 0 cm stays.
             for (const VariableNumber* number : {&track->eastShift, &track->northShift}) {
                 EXPECT_EQ(number->GetSourceValue(), 0.0);
                 EXPECT_EQ(number->GetSourceUnitOfMeasure()->GetDomainId(), "cm");
             }
             // A unit that does not fit the representation is refused too.
             EXPECT_EQ(track->referenceLatitude.GetSourceUnitOfMeasure()->GetDomainId(), "arcdeg");
             EXPECT_EQ(track->referenceLongitude.GetSourceValue(), 0.0);
             // The element has a unit and a representation but no value, which leaves a valid zero
             // and not a number without a value.
             EXPECT_TRUE(track->referenceLongitude.IsValid());
         }},
        {"unknown geometry reads 0, unknown flag mode reads 2",
         "<FlagSessionLayer spatialGeometryType=\"Polygon\" flagMode=\"Area51\" fileName=\"F1\">" + mbr +
             "</FlagSessionLayer>",
         [](const auto& records) {
             const auto* flags = Only<FlagSessionSpatialData>(records);
             ASSERT_NE(flags, nullptr);
             // The comparison is case-sensitive, so Polygon is not polygon and falls back to the
             // point type. An unknown flag mode falls back to area instead.
             EXPECT_EQ(flags->spatialGeometryType, GEOMETRY_POINT);
             EXPECT_EQ(flags->flagMode, FLAG_MODE_AREA);
             EXPECT_EQ(flags->flagTypeRef, BDC_ERID());
         }},
        {"numberOfSegments 12 reads 12, a missing one reads 0",
         "<ABCurve numberOfSegments=\"12\" fileName=\"A1\">" + mbr + "</ABCurve><ABCurve fileName=\"A2\">" + mbr +
             "<nrvscbase:APoint><spatial:vrLatitude value=\"45.5\" sourceUOM=\"arcdeg\" "
             "variableRepresentation=\"latitude\" /></nrvscbase:APoint></ABCurve>",
         [](const auto& records) {
             ASSERT_EQ(records.size(), 2u);
             // The cast to a reference throws if the record has another type, which fails the test
             // without a null check.
             const auto& first = dynamic_cast<const ABCurveSpatialData&>(*records[0]);
             const auto& second = dynamic_cast<const ABCurveSpatialData&>(*records[1]);
             EXPECT_EQ(first.numberOfSegments, 12u);
             EXPECT_EQ(second.numberOfSegments, 0u);
             // The A point belongs to the second curve only. It must not land in the first, which
             // shows that creating a record moves the current slot of its type on.
             EXPECT_EQ(first.aLatitude.GetSourceValue(), 0.0);
             EXPECT_DOUBLE_EQ(second.aLatitude.GetSourceValue(), 45.5);
         }},
        {"a missing lastModified keeps 1980, a trailing zone is ignored",
         "<HeadLand name=\"H\"><vrHeadlandOffset value=\"3\" sourceUOM=\"m\" "
         "variableRepresentation=\"lateralOffset\" /></HeadLand>"
         "<HeadLand lastModified=\"2026-03-04T12:20:30-05:00\" useDrivenExteriorHeadland=\"true\">"
         "<vrHeadlandOffset /></HeadLand>",
         [](const auto& records) {
             ASSERT_EQ(records.size(), 2u);
             const auto& first = dynamic_cast<const HeadlandSpatialData&>(*records[0]);
             const auto& second = dynamic_cast<const HeadlandSpatialData&>(*records[1]);
             EXPECT_EQ(first.lastModified.GetSeconds(), DateTime().GetSeconds());
             EXPECT_EQ(first.name, "H");
             EXPECT_DOUBLE_EQ(first.headlandOffset.GetSourceValue(), 3.0);
             // The -05:00 at the end changes nothing: the time is taken as local under the
             // two-hour bias, the same as with a Z.
             EXPECT_EQ(second.lastModified.GetSeconds(), kChangedAt);
             EXPECT_EQ(second.useDrivenExteriorHeadland, 1);
             EXPECT_EQ(second.useAsTurnPredictor, 0);
         }},
        {"an AB line without an A point creates no record",
         "<ABLine name=\"NoA\"><nrvscbase:BPoint latitude=\"1\" longitude=\"2\" />"
         "<nrvscbase:vrABLineHeading value=\"5\" sourceUOM=\"arcdeg\" variableRepresentation=\"heading\" />"
         "</ABLine>",
         [](const auto& records) { EXPECT_TRUE(records.empty()); }},
        {"a circle track is made by its save method, an unknown member clears it",
         "<CircleTrack name=\"C\" active=\"TRUE\">"
         "<nrvscbase:dtCircleSaveMethod value=\"noSuchMember\" definedTypeRepresentation=\"circleSaveMethod\" />"
         "<nrvscbase:CenterPoint latitude=\"45.5\" />"
         "</CircleTrack><CircleTrack><nrvscbase:dtCircleSaveMethod value=\"circleDriven\" "
         "definedTypeRepresentation=\"noSuchType\" /></CircleTrack>",
         [](const auto& records) {
             ASSERT_EQ(records.size(), 2u);
             const auto& first = dynamic_cast<const CircleTrackSpatialData&>(*records[0]);
             const auto& second = dynamic_cast<const CircleTrackSpatialData&>(*records[1]);
             // Only the exact text true counts, so TRUE reads as 0.
             EXPECT_EQ(first.active, 0);
             // The type is known but the member is not, and this clears the stored value instead
             // of keeping the constructed one.
             EXPECT_EQ(first.saveMethod.GetEnumerationMember(), nullptr);
             EXPECT_DOUBLE_EQ(first.centerLatitude, 45.5);
             EXPECT_EQ(first.centerLongitude, 0.0);
             // Here the type itself is unknown, and the constructed default stays, even though
             // circleDriven is a valid member of circleSaveMethod.
             EXPECT_EQ(second.saveMethod, Member(1017, 5087));
         }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.label);
        c.check(RowReader().Read(c.items));
    }
}

TEST(SpatialCatalogTextTest, NumbersAndFlagsReadAndWriteByTheirRules)
{
    // The value rounds to zero at eight decimals but keeps its sign.
    EXPECT_EQ(NumberToText(-0.000000004), "-0.00000000");
    // Large numbers are written out in full with all 21 digits before the point, never with an
    // exponent.
    EXPECT_EQ(NumberToText(1e20), "100000000000000000000.00000000");
    // Reading takes the longest leading number and ignores the rest, and text without one gives 0.
    // So 0x10 stops after its first 0, and the words inf and nan are not taken as numbers.
    const std::vector<std::pair<const char*, double>> numbers{
        {"12.5abc", 12.5}, {"abc", 0.0}, {" -3.25", -3.25}, {"+.5", 0.5}, {"1e3", 1000.0},
        {"0x10", 0.0},     {"inf", 0.0}, {"nan", 0.0},      {"", 0.0},    {"-", 0.0},
    };
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(NumberFromText(text), value) << text;
    // A null text is accepted and reads as zero.
    EXPECT_EQ(NumberFromText(nullptr), 0.0);
    EXPECT_EQ(UIntFromText("12 segments"), 12u);
    EXPECT_EQ(UIntFromText("none"), 0u);
    EXPECT_TRUE(BoolFromText("true"));
    // Nothing but the exact word counts as true, so a capital letter, a leading blank or the digit
    // 1 all give false.
    for (const char* text : {"True", "1", "yes", "", " true"})
        EXPECT_FALSE(BoolFromText(text)) << text;
    EXPECT_EQ(GeometryTypeFromText("rasterGrid"), GEOMETRY_RASTER_GRID);
    EXPECT_EQ(FlagModeFromText("point"), FLAG_MODE_POINT);
    // The substring drops the braces around the 36 characters of the id, so both spellings must
    // give the same value.
    EXPECT_EQ(ERIDFromText(kItemId), ERIDFromText(std::string(kItemId).substr(1, 36).c_str()));
    // Malformed text gives the undefined id, the same value as a default-constructed one.
    EXPECT_EQ(ERIDFromText("{not-an-id}"), BDC_ERID());
}

TEST(SpatialCatalogTextTest, LayerFileStemsMustBeBareNames)
{
    // A stem may hold blanks, hyphens and digits up to kMaxLayerFileStem characters. Path
    // separators, a colon, wildcards, two dots in a row, control characters, an embedded null and
    // the empty string all rule it out.
    const std::vector<std::pair<std::string, bool>> stems{
        {"Boundary0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9", true},
        {"Yield map 2025", true},
        {std::string(kMaxLayerFileStem, 'x'), true},
        {"..\\x", false},
        {"a/b", false},
        {"C:x", false},
        {"x*", false},
        {"x?", false},
        {"a..b", false},
        {"tab\there", false},
        {std::string("nul\0x", 5), false},
        {"", false},
        {std::string(kMaxLayerFileStem + 1, 'x'), false},
        {std::string(300, 'x'), false},
    };
    for (const auto& [stem, passes] : stems)
        EXPECT_EQ(IsLayerFileStem(stem), passes) << stem;
}

TEST(SpatialCatalogTextTest, LayerFilesMaskFollowsTheTypes)
{
    // Holds one expected mask per item type, with the type number as index. The array is sized by
    // TypeCount, so a new type without a value here would silently be expected to have mask 0.
    const std::uint8_t masks[TypeCount] = {3, 3, 3, 0, 1, 0, 3, 1, 0, 1};
    for (std::uint8_t type = 0; type < TypeCount; ++type) {
        // The table has to be sorted by type number, because it is indexed with the type directly.
        EXPECT_EQ(LayerFilesMask[type].itemType, type);
        EXPECT_EQ(LayerFilesMask[type].mask, masks[type]);
        // Stops the test when a type has no record class, before the next line dereferences the
        // result.
        ASSERT_NE(CreateSpatialData(type, 0), nullptr);
        EXPECT_EQ(CreateSpatialData(type, 0)->itemType, type);
    }
    // TypeCount is the first number past the valid types, and it gives null instead of a record.
    EXPECT_EQ(CreateSpatialData(TypeCount, 0), nullptr);
    EXPECT_STREQ(LayerFileExtensions[0], ".fdShape");
    EXPECT_STREQ(LayerFileExtensions[1], ".fdData");
    // Each row number must equal its position in the table, since RowReader uses the number
    // reported for a match as an index. Inserting a pattern in the middle means renumbering the
    // rows after it.
    for (std::size_t i = 0; i < SpatialCatalogPatterns.size(); ++i)
        EXPECT_EQ(SpatialCatalogPatterns[i].row, static_cast<std::int32_t>(i));
}

}  // namespace
