/*
 * Checks that a setup tree written to XML loads back into the same tree as far as the format
 * carries it, and that a refused document leaves nothing behind. Tree tests fill m_root, write it
 * with Write or WritePartial and compare bytes. Load tests wrap XML fragments with Document, pass
 * them to LoadText, then look at the status, the log text and the entities now in m_root. A load
 * answers 32 when it succeeds; 33, 35 and 36 are the refusals expected here. The path table, the
 * scalar parsers and the value element functions are also called directly, without a whole
 * document.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "BDC/BDC_Brand.hpp"
#include "BDC/BDC_Client.hpp"
#include "BDC/BDC_Farm.hpp"
#include "BDC/BDC_Field.hpp"
#include "BDC/BDC_FlagType.hpp"
#include "BDC/BDC_Globals.hpp"
#include "BDC/BDC_Histories.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_Operator.hpp"
#include "BDC/BDC_Phone.hpp"
#include "BDC/BDC_PhoneType.hpp"
#include "BDC/BDC_SetupFileWriter.hpp"
#include "BDC/BDC_XMLLoader.hpp"
#include "BDC/BDC_XMLLoaderPathTable.hpp"
#include "BDC/BDC_XMLLoaderUtility.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "NRVUtilities/AllocatorFactory.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "QBXMLUtilities/QBXMLWriter.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SetupFileFixture.hpp"
#include "TestSupport/HistoryText.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

using namespace setupfile;
using SetupFile = SetupFileFixture;

// These fragments are joined and wrapped by Document. Their ERIDs differ in the first group of
// digits, so they can stand together in one document without a duplicate.
const char* kClient = "<Participant><Client erid=\"{00000001-0000-1000-4000-e1e1e1000000}\" name=\"C\" "
                      "active=\"true\" /></Participant>";
const char* kOperator = "<Participant><Operator erid=\"{00000002-0000-1000-4000-e1e1e1000000}\" name=\"O\" "
                        "/></Participant>";
// The clientRef is the ERID in kClient, so a document that uses this farm has to contain kClient
// as well.
const char* kFarm = "<Farm erid=\"{00000003-0000-1000-4000-e1e1e1000000}\" name=\"F\" "
                    "clientRef=\"{00000001-0000-1000-4000-e1e1e1000000}\" />";

VariableNumber Acres(double value)
{
    // EXPECT is used because ASSERT macros return without a value and do not compile in a function
    // that returns one. A failed conversion is therefore reported, and the number is still
    // returned.
    VariableNumber area;
    EXPECT_EQ(area.SetValueWithUnitIds(11, "ac", value, "ac"), 0u);
    return area;
}

}  // namespace

TEST(SetupFilePaths, TableHoldsEveryPatternOnce)
{
    // The count agrees with the id loop below: ids 0 to 283 are 284 numbers, less the absent 54 is
    // 283, plus one extra row each for 179 and 180 is 285. Together the two checks leave no room
    // for an id outside that range. A new pattern means changing both.
    EXPECT_EQ(kBDC_XMLLoaderPaths.size(), 285u);
    std::set<std::string> paths;
    std::multiset<std::int32_t> ids;
    for (const BDC_XMLLoaderPath& row : kBDC_XMLLoaderPaths) {
        // insert reports false in second when the path is already in the set, so a repeated path
        // is named in the failure text.
        EXPECT_TRUE(paths.insert(row.path).second) << row.path;
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(std::string(row.path).rfind("SetupFile/Setup/", 0), 0u) << row.path;
        ids.insert(row.id);
    }
    for (std::int32_t id = 0; id <= 283; ++id) {
        const std::size_t expected = id == 54 ? 0 : (id == 179 || id == 180) ? 2 : 1;
        EXPECT_EQ(ids.count(id), expected) << id;
    }
}

TEST_F(SetupFile, WriteLoadWriteGivesTheSameBytes)
{
    // Variables that receive the ERIDs of the new entities. The ERIDs are kept through the load,
    // so the same variables find the loaded entities afterwards.
    BDC_ERID office, mobile, clientA, clientB, phone, farm, field, bare, anOperator, flag, brand, brand2;
    m_root->NewPhoneType("office", office);
    m_root->NewPhoneType("mobile", mobile);
    // Set to inactive on purpose: the loaded phone type is expected to be active again, because
    // this flag is not carried by the file.
    dynamic_cast<BDC_PhoneType*>(m_root->FindEntity(mobile))->SetActive(false);
    m_root->NewClient("Smith & Sons", clientA);
    m_root->NewClient("Quiet", clientB);
    auto* smith = dynamic_cast<BDC_Client*>(m_root->FindEntity(clientA));
    smith->NewPhone("desk", phone);
    auto* desk = dynamic_cast<BDC_Phone*>(m_root->FindEntity(phone));
    desk->SetNumber("555-0100");
    desk->SetExtension("12");
    desk->SetPhoneTypeRef(office);
    // Reuses the phone variable, which is fine because desk was fetched before. This second phone
    // has no number, extension or type, so the writer also meets a phone with nothing but its
    // name.
    smith->NewPhone("cell", phone);
    m_root->NewOperator("Ann", anOperator);
    dynamic_cast<BDC_Operator*>(m_root->FindEntity(anOperator))->SetOperatorLicense("L-42");
    m_root->NewFarm(clientA, "North", farm);
    m_root->NewField(farm, "Big <one>", field);
    dynamic_cast<BDC_Field*>(m_root->FindEntity(field))->SetArea(Acres(12.5));
    m_root->NewField(farm, "No area", bare);
    m_root->NewFlagType("rock", flag);
    // One brand without a reference number and one with 7, to cover both the omitted and the
    // written refID attribute.
    m_root->NewBrand("NoRef", brand);
    m_root->NewBrand("Ref", brand2);
    dynamic_cast<BDC_Brand*>(m_root->FindEntity(brand2))->SetRefID(7);

    ASSERT_EQ(Write("first.fds"), 0);
    const std::string first = testsupport::ReadFileBytes(PathOf("first.fds"));
    // An independent parser judges whether the file is well formed, so a mistake shared by writer
    // and loader cannot hide. The test needs xmllint on the machine; a missing tool gives a
    // non-zero result and stops the test here.
    ASSERT_EQ(std::system(("xmllint --noout '" + PathOf("first.fds") + "'").c_str()), 0) << first;

    // Entity pointers taken before this load, such as smith and desk, are not used after it; the
    // checks below look entities up again by ERID.
    ASSERT_EQ(LoadFile(PathOf("first.fds")), 32u) << Log();
    EXPECT_TRUE(m_root->IsLoaded());
    EXPECT_EQ(m_encoding, 0);
    ASSERT_EQ(Write("second.fds"), 0);
    // Equal bytes show that nothing the writer puts out is lost or reordered by the loader. A
    // value that is never written would pass unnoticed, hence the separate checks that follow.
    EXPECT_EQ(testsupport::ReadFileBytes(PathOf("second.fds")), first);

    // What the bytes cannot show.
    EXPECT_TRUE(dynamic_cast<BDC_PhoneType*>(m_root->FindEntity(mobile))->GetActive());
    // Starts at 0 so that the -1 checked below must come from GetRefID. That -1 means no reference
    // number, and it is kept out of the file, as the search for refID="-1" confirms.
    std::int32_t refID = 0;
    dynamic_cast<BDC_Brand*>(m_root->FindEntity(brand))->GetRefID(refID);
    EXPECT_EQ(refID, -1);
    auto* quiet = dynamic_cast<BDC_Client*>(m_root->FindEntity(clientB));
    ASSERT_NE(quiet, nullptr);
    EXPECT_TRUE(quiet->Phones().empty());
    VariableNumber area;
    dynamic_cast<BDC_Field*>(m_root->FindEntity(field))->GetArea(area);
    double acres = 0;
    area.GetValueInUnit(&acres, "ac");
    // The area has been through decimal text and unit conversion, so it is compared with a
    // tolerance instead of exactly.
    EXPECT_NEAR(acres, 12.5, 1e-9);
    EXPECT_FALSE(dynamic_cast<BDC_Field*>(m_root->FindEntity(bare))->Area().IsValid());
    EXPECT_NE(first.find("<Participant><Client "), std::string::npos);
    // A client without phones closes its own tag, with no empty phone element inside.
    EXPECT_NE(first.find("name=\"Quiet\" active=\"true\" /></Participant>"), std::string::npos);
    EXPECT_NE(first.find("operatorLicense=\"L-42\""), std::string::npos);
    EXPECT_EQ(first.find("refID=\"-1\""), std::string::npos);
    // This file begins with the three bytes of the UTF-8 byte-order mark. The file written with
    // encoding 2 in the next test begins directly with its XML declaration.
    EXPECT_EQ(first.compare(0, 3, "\xEF\xBB\xBF"), 0);
}

TEST_F(SetupFile, EmptyRootAndPartialWrites)
{
    // The second argument selects the encoding: 2 declares ISO-8859-2, while 9, used further down,
    // is accepted as well and declares ISO-8859-1.
    ASSERT_EQ(Write("empty.fds", 2), 0);
    const std::string empty = testsupport::ReadFileBytes(PathOf("empty.fds"));
    EXPECT_EQ(empty.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><SetupFile ", 0), 0u) << empty;
    const std::size_t setup = empty.find("<Setup>");
    // Must stop the test on failure, since substr with npos as its start would throw.
    ASSERT_NE(setup, std::string::npos);
    // Compares everything from the Setup tag to the end of the file, which proves that an empty
    // root writes no entity elements at all. Attributes of the outer SetupFile element lie before
    // this point and are checked only by searches.
    EXPECT_EQ(empty.substr(setup),
              "<Setup><FileSchemaVersion nonProductionCode=\"0\"><bt:FileSchemaContentVersion major=\"3\" "
              "minor=\"19\" /><bt:UnitOfMeasureVersion major=\"1\" minor=\"0\" /><bt:RepresentationSystemVersion "
              "major=\"4\" minor=\"131\" /></FileSchemaVersion><bt:Synchronization><bt:NodeVersions><bt:Node "
              "uuid=\"a522dda1-a850-4ae1-9d8c-8eb57bc82496\" lastSeen=\"2005-02-24T13:38:31Z\" />"
              "</bt:NodeVersions><bt:EntityDeletions /></bt:Synchronization></Setup></SetupFile>");
    EXPECT_NE(empty.find("uuidSourceAppNode=\"{11111111-2222-2222-3333-333344444444}\""), std::string::npos);
    EXPECT_EQ(Write("odd.fds", 9), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(PathOf("odd.fds")).rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0),
              0u);

    BDC_ERID keep, skip, farm, flag, other;
    m_root->NewClient("keep", keep);
    m_root->NewClient("skip", skip);
    m_root->NewFarm(keep, "farm", farm);
    m_root->NewFlagType("unlisted", other);
    m_root->NewFlagType("listed", flag);
    BDC_InclusionList list;
    // The client called keep is never listed by name. It reaches the partial file through
    // CollectReferences, which adds what the farm refers to, and the search for the Client element
    // below depends on that.
    list.AddEntity(m_root->FindEntity(farm));
    m_root->FindEntity(farm)->CollectReferences(&list);
    list.Add(flag);
    const std::string partial = WritePartial(list);
    // Elements of a partial file carry the nrvsetup prefix, unlike those of the full file written
    // above.
    EXPECT_NE(partial.find("<nrvsetup:Participant><nrvsetup:Client "), std::string::npos) << partial;
    EXPECT_NE(partial.find("<nrvsetup:Farm "), std::string::npos);
    EXPECT_NE(partial.find("<nrvsetup:FlagTypes><nrvsetup:NamedFlagType "), std::string::npos);
    EXPECT_NE(partial.find("<nrvsetup:FileSchemaVersion "), std::string::npos);
    EXPECT_EQ(partial.find("skip"), std::string::npos);
    EXPECT_EQ(partial.find("unlisted"), std::string::npos);
}

TEST_F(SetupFile, LoaderOutcomes)
{
    // One document and its expected result: the load status, a piece of text the log must contain,
    // and the number of clients left in the root.
    struct Case {
        const char* what;
        std::string text;
        std::uint32_t status;
        const char* logged;
        std::size_t clients;
    };
    const std::string clientAndFarm = std::string(kClient) + kFarm;
    // Major schema versions 2 and 3 load, 1 is refused with 36 and 4 with 35. An element that
    // matches no pattern, like the AB line, is logged but does not stop the load. A wrong,
    // repeated or unresolved ERID refuses the whole document: with twin ERIDs the first client was
    // valid, yet 0 clients remain.
    const Case cases[] = {
        {"cut short", Document(kClient).substr(0, 400), 33, "XML Loader: No ending tag\n", 0},
        {"schema 1", Document(kClient, "1"), 36, "XML Loader: Schema version failed, expected (3.X)\n", 0},
        {"schema 2", Document(kClient, "2"), 32, "XML Loader: XML_PATTERN_SCHEMA_VERSION (2.19)\n", 1},
        {"schema 3", Document(kClient, "3"), 32, "XML Loader: XML_PATTERN_SCHEMA_VERSION (3.19)\n", 1},
        {"schema 4", Document(kClient, "4"), 35, "XML Loader: Schema version failed, expected (3.X)\n", 0},
        {"farm of an operator",
         Document(std::string(kClient) + kOperator +
                  "<Farm erid=\"{00000003-0000-1000-4000-e1e1e1000000}\" name=\"F\" "
                  "clientRef=\"{00000002-0000-1000-4000-e1e1e1000000}\" />"),
         33, "XML Loader: XML_PATTERN_FARM - Setup.fds file not loaded: Invalid Client \n", 0},
        {"AB line is not read",
         Document(clientAndFarm + "<Field erid=\"{00000004-0000-1000-4000-e1e1e1000000}\" name=\"L\" "
                                  "farmRef=\"{00000003-0000-1000-4000-e1e1e1000000}\"><ABLine /></Field>"),
         32, "XML Loader: couldn't match pattern\n", 1},
        {"unresolved phone type",
         Document("<Participant><Client erid=\"{00000001-0000-1000-4000-e1e1e1000000}\" name=\"C\"><Phone "
                  "erid=\"{00000005-0000-1000-4000-e1e1e1000000}\" name=\"p\" "
                  "phoneTypeRef=\"{00000009-0000-1000-4000-e1e1e1000000}\" /></Client></Participant>"),
         33, "XML Loader: Done Initialize\n", 0},
        {"twin ERID", Document(std::string(kClient) + kClient), 33,
         "XML Loader: XML_PATTERN_CLIENT - Setup.fds file not loaded: Duplicate ERID \n", 0},
        {"malformed ERID",
         Document("<Participant><Client erid=\"{00000001-0000-1000-4000-e1e1e1000000\" name=\"C\" /></Participant>"),
         33, "XML Loader: XML_PATTERN_CLIENT - Setup.fds file not loaded: Invalid ERID \n", 0},
        {"parser error", Document(kClient).insert(300, "<<"), 33, "XML Loader: Load\n", 0},
        {"byte-order mark", "\xEF\xBB\xBF" + Document(kClient), 32, "XML Loader: Load\n", 1},
    };
    for (const Case& c : cases) {
        // Without clearing, text logged by an earlier row, such as "XML Loader: Load", could
        // satisfy the search for a later one.
        BDC_SetupTaskHistory().Clear();
        EXPECT_EQ(LoadText(c.text), c.status) << c.what << "\n" << Log();
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.what << "\n" << Log();
        EXPECT_EQ(m_root->Clients().size(), c.clients) << c.what;
        EXPECT_EQ(m_root->IsLoaded(), c.status == 32) << c.what;
        if (c.status != 32) {
            // The map must be empty too, since an entry left there would let FindEntity reach an
            // entity of the refused document.
            EXPECT_TRUE(m_root->EridMap().empty()) << c.what;
        }
    }

    // A boundary inside a field is skipped without a word.
    BDC_SetupTaskHistory().Clear();
    EXPECT_EQ(LoadText(Document(clientAndFarm + "<Field erid=\"{00000004-0000-1000-4000-e1e1e1000000}\" "
                                                "farmRef=\"{00000003-0000-1000-4000-e1e1e1000000}\"><Boundary>"
                                                "<MBR /></Boundary></Field>")),
              32u);
    EXPECT_EQ(Log().find("couldn't match"), std::string::npos) << Log();
    // The client, the farm and the field; the boundary adds no entity.
    EXPECT_EQ(m_root->EridMap().size(), 3u);
}

TEST_F(SetupFile, ValuesAsTheyAreRead)
{
    // The name is longer than the loader keeps: of 300 characters the first 254 survive, and the
    // load still succeeds.
    const std::string longName(300, 'x');
    ASSERT_EQ(LoadText(Document("<Participant><Client erid=\"{00000001-0000-1000-4000-e1e1e1000000}\" name=\"" +
                                longName + "\" /></Participant>")),
              32u);
    ASSERT_EQ(m_root->Clients().size(), 1u);
    EXPECT_EQ(m_root->Clients()[0]->Name(), std::string(254, 'x'));

    struct Flag {
        const char* text;
        bool value;
    };
    // Text that is not recognised, including the empty string, counts as false and is not reported
    // as an error.
    for (const Flag& f : {Flag{"Yes", true}, Flag{"true", true}, Flag{"1", true}, Flag{"No", false},
                          Flag{"false", false}, Flag{"0", false}, Flag{"x", false}, Flag{"", false}})
        EXPECT_EQ(ParseBoolean(f.text), f.value) << f.text;

    DateTime time;
    // Formatting gives UTC with the milliseconds as 000. A fraction is dropped, not rounded:
    // 30.750 becomes 30.000. An offset is taken off: 12:20:30+02:00 becomes 10:20:30. A date
    // without a time, or a letter among the digits, makes the parse fail.
    ASSERT_TRUE(ParseTimeStamp("2005-02-24T13:38:31Z", time));
    EXPECT_EQ(FormatTimeStamp(time), "2005-02-24T13:38:31.000Z");
    ASSERT_TRUE(ParseTimeStamp("2009-03-01T10:20:30.750Z", time));
    EXPECT_EQ(FormatTimeStamp(time), "2009-03-01T10:20:30.000Z");
    ASSERT_TRUE(ParseTimeStamp("2009-03-01T12:20:30+02:00", time));
    EXPECT_EQ(FormatTimeStamp(time), "2009-03-01T10:20:30.000Z");
    EXPECT_FALSE(ParseTimeStamp("2009-03-01", time));
    EXPECT_FALSE(ParseTimeStamp("20x9-03-01T10:20:30Z", time));

    struct Decimal {
        const char* text;
        std::int32_t value;
    };
    // Leading blanks and a sign are accepted and reading stops at the first other character, so "
    // -12x" gives -12. Text without digits gives 0, and numbers beyond 32 bits stop at the nearest
    // limit. The lowest limit is spelled as a subtraction because 2147483648 does not fit an int
    // before the minus is applied.
    for (const Decimal& d : {Decimal{"  -12x", -12}, Decimal{"+7", 7}, Decimal{"abc", 0}, Decimal{"", 0},
                             Decimal{"99999999999", 2147483647}, Decimal{"-99999999999", -2147483647 - 1}})
        EXPECT_EQ(BDC_ParseDecimal(d.text), d.value) << d.text;

    // A variable number by representation tag and by representation id.
    const std::string fieldWith = std::string(kClient) + kFarm +
                                  "<Field erid=\"{00000004-0000-1000-4000-e1e1e1000000}\" "
                                  "farmRef=\"{00000003-0000-1000-4000-e1e1e1000000}\"><Area ";
    // fieldWith ends inside an open Area tag; each string supplies the attributes and closes it.
    // The number 167 and the name implementOffset must lead to the same representation.
    for (const char* area : {"value=\"2.500000\" sourceUOM=\"m\" variableRepresentation=\"167\" />",
                             "value=\"2.500000\" sourceUOM=\"m\" variableRepresentation=\"implementOffset\" />"}) {
        ASSERT_EQ(LoadText(Document(fieldWith + area + "</Field>")), 32u) << area << Log();
        auto* field = dynamic_cast<BDC_Field*>(
            m_root->FindEntity(BDC_UUID("00000004-0000-1000-4000-e1e1e1000000").GetERID()));
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->Area().IsValid()) << area;
        EXPECT_EQ(field->Area().GetRepresentation()->GetDomainTag(), 167u);
        EXPECT_DOUBLE_EQ(field->Area().GetSourceValue(), 2.5);
        EXPECT_EQ(field->Area().GetSourceUnitOfMeasure()->GetDomainId(), "m");
    }
    // Without variableRepresentation the area cannot be read, and that refuses the whole document
    // instead of leaving the field without an area.
    EXPECT_EQ(LoadText(Document(fieldWith + "value=\"1\" sourceUOM=\"m\" /></Field>")), 33u);
    EXPECT_NE(Log().find("Invalid Varible Number Value\n"), std::string::npos);
}

TEST_F(SetupFile, DefinedTypeValuesRoundTrip)
{
    DefinedTypeValue behind;
    // The pair of numbers that is expected to be written as "behind" of "inlineDirection" below.
    ASSERT_EQ(behind.SetValue(1007, 5027), 0u);
    const std::string path = PathOf("value.xml");
    QBXMLWriter writer;
    ASSERT_EQ(writer.BeginDoc(path.c_str()), 0);
    QBXMLWRTRElement top;
    writer.CreateRootElement("R", &top);
    // Four calls, two elements: an unset value and a default ERID write nothing. The last argument
    // decides the nrvsetup prefix, which Ref has and dtInline lacks.
    WriteDefinedTypeValueElement(&top, "dtInline", behind, false);
    WriteDefinedTypeValueElement(&top, "dtNone", DefinedTypeValue(), false);
    WriteERIDRefElement(&top, "Ref", kNode, true);
    WriteERIDRefElement(&top, "NoRef", BDC_ERID(), true);
    // The root element is closed before the document is ended, and the file is read after both, so
    // the closing tag is part of the compared bytes.
    top.Close();
    writer.EndDoc();
    EXPECT_EQ(testsupport::ReadFileBytes(path),
              "<R><dtInline value=\"behind\" definedTypeRepresentation=\"inlineDirection\" />"
              "<nrvsetup:Ref eridRef=\"{11111111-2222-2222-3333-333344444444}\" /></R>");

    // Read back from an element node as the pattern reader builds it.
    std::unique_ptr<Win32Allocator> allocator(AllocatorFactory::CreateAllocator(0));
    // Both names must be known for a read to succeed. An unknown member and an unknown
    // representation are tried separately, each beside a valid partner.
    struct Case {
        const char* member;
        const char* representation;
        bool read;
    };
    for (const Case& c : {Case{"behind", "inlineDirection", true}, Case{"nowhere", "inlineDirection", false},
                          Case{"behind", "noSuchRepresentation", false}}) {
        // Each pass creates its node from the allocator and gives it back at the end. The checks
        // in between are EXPECTs, because a failing ASSERT would leave the function before
        // Destroy.
        XMLPatternNode* node = XMLPatternNode::Create(allocator.get(), "dtInline");
        node->AddAttribute("value", c.member);
        node->AddAttribute("definedTypeRepresentation", c.representation);
        DefinedTypeValue value;
        const std::uint32_t status = ReadDefinedTypeValue(node, value);
        if (c.read) {
            EXPECT_EQ(status, 0u) << c.member;
            EXPECT_TRUE(value == behind) << c.member;
        } else {
            EXPECT_NE(status, 0u) << c.member << " " << c.representation;
        }
        XMLPatternNode::Destroy(node);
    }
}
