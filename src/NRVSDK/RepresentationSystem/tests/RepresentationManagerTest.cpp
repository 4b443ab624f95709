#include "RepresentationSystem/RepresentationManager.hpp"

#include "RepTestSupport.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/UnitOfMeasurePreference.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

std::string Document(const std::string& versions, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
           "<RepresentationSystem xmlns=\"urn:schemas-quenby-com:Representation\">\n" +
           versions + "<Representations>\n" + body + "</Representations>\n</RepresentationSystem>\n";
}

std::string Versions(const char* schemaMajor, const char* schemaMinor, const char* contentMajor,
                     const char* contentMinor)
{
    return std::string("<SchemaVersion major=\"") + schemaMajor + "\" minor=\"" + schemaMinor + "\"/>\n" +
           "<ContentVersion major=\"" + contentMajor + "\" minor=\"" + contentMinor + "\"/>\n";
}

const std::string kCurrent = Versions("3", "1", "4", "131");

const std::string kWidth =
    "<VariableRepresentation domainID=\"width\" domainTag=\"20\" useThousandSeparators=\"true\" digits=\"6\" "
    "decimal=\"2\" unitOfMeasure=\"m\">\n"
    "  <Name description=\"The width\" prefix=\"W\" postfix=\"!\" alternateLabel=\"wd\">Width</Name>\n"
    "  <UnitTypeRef unitType=\"utLength\"/>\n"
    "  <PresentationRange minValue=\"0\" maxValue=\"100.5\"/>\n"
    "  <UnitOfMeasureDefault unitOfMeasure=\"m\" unitOfMeasureSystem=\"umsMetric\" minValue=\"0\" "
    "maxValue=\"50\"/>\n"
    "  <UnitOfMeasurePreference unitOfMeasure=\"cm\" unitOfMeasureSystem=\"umsMetric\" digits=\"4\" "
    "decimal=\"0\">\n"
    "    <PresentationRange minValue=\"1\" maxValue=\"900\"/>\n"
    "  </UnitOfMeasurePreference>\n"
    "  <UnitOfMeasureDefault unitOfMeasure=\"ft\" unitOfMeasureSystem=\"umsEnglish\">\n"
    "    <PresentationRange minValue=\"0\" maxValue=\"330\"/>\n"
    "  </UnitOfMeasureDefault>\n"
    "</VariableRepresentation>\n";

const std::string kDirection =
    "<DefinedTypeRepresentation domainID=\"direction\" domainTag=\"1007\">\n"
    "  <Name description=\"Which way\">Direction</Name>\n"
    "  <DefinedTypeInstance domainID=\"ahead\" domainTag=\"5026\"><Name>Ahead</Name></DefinedTypeInstance>\n"
    "  <DefinedTypeInstance domainID=\"behind\" "
    "domainTag=\"5027\"><Name>Behind</Name></DefinedTypeInstance>\n"
    "</DefinedTypeRepresentation>\n"
    "<DefinedTypeRepresentation domainID=\"kind\" domainTag=\"1032\">\n"
    "  <Name>Kind</Name>\n"
    "  <DefinedTypeInstance domainID=\"other\" domainTag=\"5150\"><Name>Other</Name></DefinedTypeInstance>\n"
    "  <DefinedTypeRepresentationRef definedTypeRepresentationID=\"direction\"/>\n"
    "</DefinedTypeRepresentation>\n";

class RepresentationFiles : public RepFilesFixture {
protected:
    void SetUp() override
    {
        RepFilesFixture::SetUp();
        InstallUnitsOnly();
    }
    void InstallUnitsOnly()
    {
        InstallShippedContent();
        // The tests write their own representation files.
        for (const char* name :
             {"RepresentationSystemBase.xml", "RepresentationSystem.en.xml", "RepresentationSystem.de.xml"})
            FSDeleteFile(FSGetPath(1, 0, "KX3Applications", name).c_str());
        units.LoadUnitSystem("en", false);
    }
    std::int32_t LoadBase(const std::string& document)
    {
        WriteContentFile("RepresentationSystemBase.xml", document);
        manager = std::make_unique<RepresentationManager>(&units);
        return manager->Load(false, "en");
    }

    UnitSystemManager units;
    std::unique_ptr<RepresentationManager> manager;
};

} // namespace

TEST_F(RepresentationFiles, BaseFileBuildsTheCatalogue)
{
    ASSERT_EQ(LoadBase(Document(kCurrent, kWidth + kDirection)), SC_SUCCESS);
    EXPECT_EQ(manager->GetSchemaVersionMajor(), "3");
    EXPECT_EQ(manager->GetSchemaVersionMinor(), "1");
    EXPECT_EQ(manager->GetContentVersionMajor(), "4");
    EXPECT_EQ(manager->GetContentVersionMinor(), "131");
    EXPECT_EQ(manager->GetContentVersion(), "4.131");

    auto* width = dynamic_cast<VariableRepresentation*>(manager->FindRepresentation(20));
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(manager->FindRepresentationById("width"), width);
    EXPECT_EQ(width->GetName(), "Width");
    EXPECT_EQ(width->GetDescription(), "The width");
    EXPECT_EQ(width->GetPrefix(), "W");
    EXPECT_EQ(width->GetPostfix(), "!");
    EXPECT_EQ(width->GetAlternateLabel(), "wd");
    EXPECT_EQ(width->GetNameLanguage(), "en");
    EXPECT_TRUE(width->UsesThousandSeparators());
    EXPECT_EQ(width->GetUnitType(), units.FindUnitType("utLength"));
    EXPECT_EQ(width->GetDigits(), 6);
    EXPECT_EQ(width->GetDecimals(), 2);

    double minimum = -1, maximum = -1;
    EXPECT_TRUE(width->GetPresentationRange(units.FindUnitOfMeasure("m"), minimum, maximum));
    EXPECT_EQ(maximum, 50.0);
    EXPECT_TRUE(width->GetPresentationRange(units.FindUnitOfMeasure("cm"), minimum, maximum));
    EXPECT_EQ(minimum, 1.0);
    EXPECT_EQ(maximum, 900.0);
    EXPECT_TRUE(width->GetPresentationRange(units.FindUnitOfMeasure("ft"), minimum, maximum));
    EXPECT_EQ(maximum, 330.0);
    // No preference for km: the own range, 0 to 100.5 m, read with rounding to nearest.
    EXPECT_TRUE(width->GetPresentationRange(units.FindUnitOfMeasure("km"), minimum, maximum));
    EXPECT_DOUBLE_EQ(maximum, 0.1005);

    UnitOfMeasurePreference* centimetres = width->GetPreference("cm", "umsMetric");
    ASSERT_NE(centimetres, nullptr);
    EXPECT_EQ(centimetres->GetDigits(), 4);
    EXPECT_EQ(centimetres->GetDecimals(), 0);
    EXPECT_EQ(width->GetDefaultPreference("umsMixed"), nullptr);

    auto* kind = dynamic_cast<DefinedRepresentation*>(manager->FindRepresentation(1032));
    auto* direction = dynamic_cast<DefinedRepresentation*>(manager->FindRepresentation(1007));
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(direction, nullptr);
    EXPECT_TRUE(kind->HasReference(1007));
    EXPECT_EQ(direction->FindMember(5026)->GetName(), "Ahead");
    EXPECT_EQ(direction->FindMemberById("behind")->GetDomainTag(), 5027u);
    // Members are not in the catalogue.
    EXPECT_EQ(manager->FindRepresentation(5026), nullptr);
    EXPECT_EQ(manager->FindRepresentation(0), nullptr);
    EXPECT_EQ(manager->FindRepresentationById(""), nullptr);
}

TEST_F(RepresentationFiles, VersionsDecideWhetherTheContentIsRead)
{
    struct Case {
        const char* schemaMajor;
        const char* schemaMinor;
        const char* contentMajor;
        const char* contentMinor;
        bool accepted;
    };
    const Case cases[] = {
        {"3", "1", "4", "131", true},  {"3", "1", "5", "0", true},    {"3", "2", "4", "200", true},
        {"3", "1", "4", "130", false}, {"3", "1", "3", "999", false}, {"3", "0", "4", "131", false},
        {"2", "9", "4", "131", false}, {"4", "1", "4", "131", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.schemaMajor) + "." + c.schemaMinor + " / " + c.contentMajor + "." +
                     c.contentMinor);
        testsupport::OutputCapture console;
        const std::int32_t status = LoadBase(
            Document(Versions(c.schemaMajor, c.schemaMinor, c.contentMajor, c.contentMinor), kWidth));
        EXPECT_EQ(manager->FindRepresentation(20) != nullptr, c.accepted);
        EXPECT_EQ(status, c.accepted ? SC_SUCCESS : SC_FAIL);
        EXPECT_EQ(console.Contains(" or later (line "), !c.accepted);
        // A refused schema stops the parse before the content version is read.
        const bool schemaRead = std::string(c.schemaMajor) == "3" && std::string(c.schemaMinor) != "0";
        EXPECT_EQ(manager->GetContentVersionMinor(), schemaRead ? c.contentMinor : "");
        EXPECT_EQ(manager->GetSchemaVersion(), std::string(c.schemaMajor) + "." + c.schemaMinor);
    }
}

TEST_F(RepresentationFiles, UnknownUnitLeavesTheRepresentationOut)
{
    const std::string bad = "<VariableRepresentation domainID=\"bad\" domainTag=\"30\" digits=\"3\" "
                            "decimal=\"1\" unitOfMeasure=\"furlong\">\n"
                            "  <Name>Bad</Name>\n"
                            "</VariableRepresentation>\n";
    testsupport::OutputCapture console;
    EXPECT_EQ(LoadBase(Document(kCurrent, bad + kWidth)), SC_FAIL);
    EXPECT_TRUE(console.Contains("NULL != uom (line "));
    EXPECT_TRUE(console.Contains("NULL != pVarRep (line "));
    EXPECT_EQ(manager->FindRepresentation(30), nullptr);
    // The parse stopped at the orphan Name.
    EXPECT_EQ(manager->FindRepresentation(20), nullptr);
}

TEST_F(RepresentationFiles, FirstRepresentationOfATagStays)
{
    const std::string second = "<VariableRepresentation domainID=\"other\" domainTag=\"20\" digits=\"3\" "
                               "decimal=\"1\" unitOfMeasure=\"sec\"/>\n";
    ASSERT_EQ(LoadBase(Document(kCurrent, kWidth + second)), SC_SUCCESS);
    EXPECT_EQ(manager->FindRepresentation(20)->GetDomainId(), "width");
    EXPECT_EQ(manager->FindRepresentationById("other"), nullptr);
}

TEST_F(RepresentationFiles, FaultyElementsAreReported)
{
    struct Case {
        const char* name;
        std::string body;
        const char* report;
        bool stops;
    };
    const Case cases[] = {
        {"tag 0",
         "<VariableRepresentation domainID=\"z\" domainTag=\"0\" digits=\"3\" decimal=\"1\" "
         "unitOfMeasure=\"m\"/>",
         "0 != vrDomainTag", false},
        {"unit outside its system",
         "<VariableRepresentation domainID=\"w\" domainTag=\"21\" digits=\"3\" decimal=\"1\" "
         "unitOfMeasure=\"m\">"
         "<UnitOfMeasureDefault unitOfMeasure=\"ft\" "
         "unitOfMeasureSystem=\"umsMetric\"/></VariableRepresentation>",
         "uomDefault->Contains(uoms)", true},
        {"unknown unit type",
         "<VariableRepresentation domainID=\"w\" domainTag=\"21\" digits=\"3\" decimal=\"1\" "
         "unitOfMeasure=\"m\">"
         "<UnitTypeRef unitType=\"utNothing\"/></VariableRepresentation>",
         "NULL != pUnitType", true},
        {"range of a missing preference",
         "<VariableRepresentation domainID=\"w\" domainTag=\"21\" digits=\"3\" decimal=\"1\" "
         "unitOfMeasure=\"m\">"
         "<UnitOfMeasurePreference unitOfMeasure=\"cm\" unitOfMeasureSystem=\"umsMetric\"/>"
         "<UnitOfMeasureDefault unitOfMeasure=\"m\" unitOfMeasureSystem=\"umsMixed\"><PresentationRange "
         "minValue=\"0\" "
         "maxValue=\"1\"/></UnitOfMeasureDefault>"
         "<UnitOfMeasurePreference unitOfMeasure=\"km\" unitOfMeasureSystem=\"umsMetric\"/>"
         "<UnitOfMeasureDefault unitOfMeasure=\"m\" unitOfMeasureSystem=\"umsMetric\"/>"
         "<UnitOfMeasurePreference unitOfMeasure=\"mm\" unitOfMeasureSystem=\"umsMixed\">"
         "<PresentationRange minValue=\"0\"/></UnitOfMeasurePreference></VariableRepresentation>",
         "NULL != pAttr", true},
        {"unknown unit-of-measure system of a default",
         "<VariableRepresentation domainID=\"w\" domainTag=\"21\" digits=\"3\" decimal=\"1\" "
         "unitOfMeasure=\"m\"><UnitOfMeasureDefault unitOfMeasure=\"m\" "
         "unitOfMeasureSystem=\"umsNowhere\"/></VariableRepresentation>",
         "NULL != uoms", false},
        {"unknown unit-of-measure system of a range",
         "<VariableRepresentation domainID=\"w\" domainTag=\"21\" digits=\"3\" decimal=\"1\" "
         "unitOfMeasure=\"m\"><UnitOfMeasureDefault unitOfMeasure=\"m\" unitOfMeasureSystem=\"umsNowhere\">"
         "<PresentationRange minValue=\"0\" maxValue=\"1\"/></UnitOfMeasureDefault></VariableRepresentation>",
         "NULL != uoms", true},
        {"no digits",
         "<VariableRepresentation domainID=\"w\" domainTag=\"21\" digits=\"0\" decimal=\"1\" "
         "unitOfMeasure=\"m\"/>",
         "Initialize() == SC_SUCCESS", false},
        {"negative decimals",
         "<VariableRepresentation domainID=\"w\" domainTag=\"21\" digits=\"3\" decimal=\"-1\" "
         "unitOfMeasure=\"m\"/>",
         "Initialize() == SC_SUCCESS", false},
        {"unit type other than the unit's",
         "<VariableRepresentation domainID=\"w\" domainTag=\"21\" digits=\"3\" decimal=\"1\" "
         "unitOfMeasure=\"m\"><UnitTypeRef unitType=\"utMass\"/></VariableRepresentation>",
         "uomDefault->GetUnitType() == pUnitType", false},
        {"unknown referenced type",
         "<DefinedTypeRepresentation domainID=\"d\" domainTag=\"1001\"><DefinedTypeRepresentationRef "
         "definedTypeRepresentationID=\"nothing\"/></DefinedTypeRepresentation>",
         "NULL != pDefRepFromMgr", true},
        {"member tag 0",
         "<DefinedTypeRepresentation domainID=\"d\" domainTag=\"1001\"><DefinedTypeInstance domainID=\"m\" "
         "domainTag=\"0\"/></DefinedTypeRepresentation>",
         "0 != enumDomainTag", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Logged, never an assertion: the boot reads this file on the system
        // manager's thread (outside a recorder every assertion fails the test).
        testsupport::OutputCapture console;
        EXPECT_EQ(LoadBase(Document(kCurrent, c.body + kDirection)), c.stops ? SC_FAIL : SC_SUCCESS);
        EXPECT_TRUE(console.Contains(std::string("RepresentationManager: ERROR - Load() - ") + c.report + " (line "))
            << console.Text();
        EXPECT_EQ(manager->FindRepresentation(1007) != nullptr, !c.stops);
    }
}

TEST_F(RepresentationFiles, TextBeforeTheFirstElementIsSkipped)
{
    ASSERT_EQ(LoadBase("\xEF\xBB\xBFjunk " + Document(kCurrent, kWidth)), SC_SUCCESS);
    EXPECT_NE(manager->FindRepresentation(20), nullptr);
}

// The boot loads this file on the system manager's thread: a missing file is
// logged and returned, never an assertion that would stop that thread.
TEST_F(RepresentationFiles, MissingBaseFileIsReported)
{
    manager = std::make_unique<RepresentationManager>(&units);
    AssertionRecorder recorder;
    EXPECT_EQ(manager->Load(false, "en"), SC_FILE_OPEN_ERROR);
    EXPECT_FALSE(recorder.Saw("NULL != file"));
    EXPECT_TRUE(manager->GetCatalogue().empty());
}

TEST_F(RepresentationFiles, TranslationRelabelsListedRepresentations)
{
    ASSERT_EQ(LoadBase(Document(kCurrent, kWidth + kDirection)), SC_SUCCESS);
    WriteContentFile("RepresentationSystem.de.xml",
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                     "<RepresentationSystemTranslation>\n"
                     " <VariableRepresentationTranslation><Name>No tag: "
                     "ignored</Name></VariableRepresentationTranslation>\n"
                     " <VariableRepresentationTranslation domainTag=\"20\"><Name postfix=\"?\">Breite</Name>"
                     "</VariableRepresentationTranslation>\n"
                     " <DefinedTypeRepresentationTranslation domainTag=\"1007\"><Name "
                     "description=\"Wohin\">Richtung</Name>\n"
                     "  <DefinedTypeInstanceRepresentationTranslation domainTag=\"5026\"><Name>Vorne</Name>"
                     "</DefinedTypeInstanceRepresentationTranslation>\n"
                     " </DefinedTypeRepresentationTranslation>\n"
                     " <VariableRepresentationTranslation domainTag=\"99\"><Name>Unknown: stops</Name>"
                     "</VariableRepresentationTranslation>\n"
                     " <DefinedTypeRepresentationTranslation domainTag=\"1032\"><Name>Art</Name>"
                     "</DefinedTypeRepresentationTranslation>\n"
                     "</RepresentationSystemTranslation>\n");
    testsupport::OutputCapture console;
    EXPECT_EQ(manager->Load(true, "de"), SC_FAIL);
    EXPECT_TRUE(console.Contains("NULL != pVarRep (line "));

    auto* width = dynamic_cast<VariableRepresentation*>(manager->FindRepresentation(20));
    EXPECT_EQ(width->GetName(), "Breite");
    EXPECT_EQ(width->GetNameLanguage(), "de");
    EXPECT_EQ(width->GetPostfix(), "?");
    EXPECT_EQ(width->GetPrefix(), "W");
    EXPECT_EQ(width->GetDescription(), "The width");
    auto* direction = dynamic_cast<DefinedRepresentation*>(manager->FindRepresentation(1007));
    EXPECT_EQ(direction->GetName(), "Richtung");
    EXPECT_EQ(direction->GetDescription(), "Wohin");
    EXPECT_EQ(direction->FindMember(5026)->GetName(), "Vorne");
    EXPECT_EQ(direction->FindMember(5027)->GetName(), "Behind");
    // After the stop nothing more was translated.
    EXPECT_EQ(manager->FindRepresentation(1032)->GetName(), "Kind");
    EXPECT_EQ(manager->GetLanguage(), "en");
}

TEST_F(RepresentationFiles, LanguageWithoutFileChangesNothing)
{
    ASSERT_EQ(LoadBase(Document(kCurrent, kWidth)), SC_SUCCESS);
    AssertionRecorder recorder;
    EXPECT_EQ(manager->Load(true, "fr"), SC_SUCCESS);
    EXPECT_TRUE(recorder.Empty());
    EXPECT_EQ(manager->FindRepresentation(20)->GetName(), "Width");
    EXPECT_EQ(manager->FindRepresentation(20)->GetNameLanguage(), "en");
}

// The language code becomes part of a file name.
TEST_F(RepresentationFiles, OnlyTwoLetterLanguageCodesNameAFile)
{
    ASSERT_EQ(LoadBase(Document(kCurrent, kWidth)), SC_SUCCESS);
    // A file that a path-like code could reach.
    WriteContentFile(
        "x.xml",
        "<RepresentationSystemTranslation><VariableRepresentationTranslation domainTag=\"20\">"
        "<Name>Hijacked</Name></VariableRepresentationTranslation></RepresentationSystemTranslation>");
    for (const char* code : {"../x", "/x", "\\x", "d", "deu", "d.", "..", "", "1a", "d\xe9"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(manager->Load(true, code), SC_PARAMETER_ERROR);
    }
    EXPECT_EQ(manager->Load(true, nullptr), SC_PARAMETER_ERROR);
    EXPECT_EQ(manager->FindRepresentation(20)->GetName(), "Width");
    std::string name;
    EXPECT_TRUE(RepresentationManager::TranslationFileName("DE", name));
    EXPECT_EQ(name, "RepresentationSystem.DE.xml");
    EXPECT_EQ(RepresentationManager::BaseFileName(), "RepresentationSystemBase.xml");
}

TEST(RepresentationManagerLifecycle, CreatedOnceAndSharedByEveryCaller)
{
    RepresentationManager* manager = RepresentationManager::GetManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(RepresentationManager::GetManager(), manager);
    EXPECT_EQ(manager->GetNamespace(), "urn:schemas-quenby-com:Representation");
    EXPECT_EQ(manager->GetNamespacePrefix(), "ns");
    AssertionRecorder recorder;
    EXPECT_EQ(RepresentationManagerCreate(), 0);
    EXPECT_TRUE(recorder.Saw("false == bOnce"));
    EXPECT_EQ(RepresentationManager::GetManager(), manager);
}
