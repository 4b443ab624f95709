#include "TestSupport/AssertionRecorder.hpp"
#include "UnitFilesFixture.hpp"
#include "UnitSystem/CompositeUnitRepresentation.hpp"
#include "UnitSystem/UnitOfMeasureComposite.hpp"
#include "UnitSystem/UnitOfMeasureScalar.hpp"
#include "UnitSystem/UnitOfMeasureSystem.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "UnitSystem/UnitType.hpp"

#include <gtest/gtest.h>

namespace {

std::string Version(const char* schemaMajor = "1", const char* contentMajor = "1")
{
    return std::string("<SchemaVersion major=\"") + schemaMajor + "\" minor=\"2\"/><ContentVersion major=\"" +
           contentMajor + "\" minor=\"3\"/>";
}

const char* const kLength = "<UnitType domainID=\"utLength\"><Name>Length</Name>"
                            "<UnitTypeRepresentation domainID=\"lin\">"
                            "<UnitOfMeasure domainID=\"m\" scale=\"1\" baseOffset=\"0\"><Name label=\"m\" "
                            "plural=\"metres\">metre</Name>"
                            "</UnitOfMeasure>"
                            "<UnitOfMeasure domainID=\"ft\" scale=\"0.3048\" baseOffset=\"0\"><Name "
                            "label=\"ft\" plural=\"feet\">foot</Name>"
                            "</UnitOfMeasure>"
                            "</UnitTypeRepresentation></UnitType>";

const char* const kTime =
    "<UnitType domainID=\"utTime\"><Name>Time</Name><UnitTypeRepresentation domainID=\"lin\">"
    "<UnitOfMeasure domainID=\"sec\" scale=\"1\" baseOffset=\"0\"><Name label=\"s\" "
    "plural=\"seconds\">second</Name>"
    "</UnitOfMeasure></UnitTypeRepresentation></UnitType>";

const char* const kSpeed = "<UnitType domainID=\"utSpeed\"><Name>Speed</Name>"
                           "<CompositeUnitTypeRepresentation domainID=\"c\" scale=\"1\" baseOffset=\"0\">"
                           "<UnitTypeRef unitTypeRef=\"utLength\" baseUnitOfMeasureRef=\"m\"/>"
                           "<UnitTypeRef unitTypeRef=\"utTime\" power=\"-1\" baseUnitOfMeasureRef=\"sec\"/>"
                           "</CompositeUnitTypeRepresentation></UnitType>";

std::string Base(const std::string& versions, const std::string& types, const std::string& systems = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UnitSystem>" + versions + "<UnitTypes>" + types +
           "</UnitTypes><UnitOfMeasureSystems>" + systems + "</UnitOfMeasureSystems></UnitSystem>\n";
}

class UnitFiles : public UnitFilesFixture {
protected:
    void Load(const std::string& base)
    {
        WriteUnitFile("UnitSystemBase.xml", base);
        manager.LoadUnitSystem("en", false);
    }

    UnitSystemManager manager;
};

} // namespace

TEST_F(UnitFiles, SmallCatalogueWithVersionsAndASystem)
{
    Load(Base(Version(), std::string(kLength) + kTime + kSpeed,
              "<UnitOfMeasureSystem domainID=\"umsMetric\"><Name label=\"Met\">Metric</Name>"
              "<UnitOfMeasureRef unitOfMeasureRef=\"m\"/><UnitOfMeasureRef unitOfMeasureRef=\"sec\"/>"
              "</UnitOfMeasureSystem>"));
    EXPECT_EQ(m_log, "");
    EXPECT_EQ(manager.GetLanguage(), "en");
    EXPECT_EQ(manager.GetSchemaVersionMajor(), "1");
    EXPECT_EQ(manager.GetSchemaVersionMinor(), "2");
    EXPECT_EQ(manager.GetContentVersionMajor(), "1");
    EXPECT_EQ(manager.GetContentVersionMinor(), "3");
    UnitOfMeasure* ft = manager.FindUnitOfMeasure("ft");
    ASSERT_NE(ft, nullptr);
    EXPECT_EQ(ft->GetName(), "foot");
    EXPECT_EQ(ft->GetPlural(), "feet");
    EXPECT_EQ(ft->GetLanguage(), "en");
    EXPECT_EQ(dynamic_cast<UnitOfMeasureScalar*>(ft)->GetScale(), 0.3048);
    EXPECT_EQ(manager.FindUnitType("utLength")->GetName(), "Length");
    UnitOfMeasureSystem* metric = manager.FindUnitOfMeasureSystem("umsMetric");
    ASSERT_NE(metric, nullptr);
    EXPECT_EQ(metric->GetLabel(), "Met");
    EXPECT_TRUE(manager.FindUnitOfMeasure("m")->IsInUnitOfMeasureSystem(metric));
    EXPECT_FALSE(ft->IsInUnitOfMeasureSystem(metric));

    // A UnitTypeRef without power counts once.
    auto* speed = dynamic_cast<CompositeUnitRepresentation*>(
        manager.FindUnitType("utSpeed")->FindUnitRepresentation("c"));
    ASSERT_NE(speed, nullptr);
    ASSERT_EQ(speed->GetTypeComponentCount(), 2u);
    EXPECT_EQ(speed->GetTypeComponents()[0].GetPower(), 1.0);
    EXPECT_EQ(speed->GetBaseComponents()[1].GetExponent(), -1.0);
    UnitOfMeasure* mps = manager.FindUnitOfMeasure("m1sec-1");
    ASSERT_NE(mps, nullptr);
    EXPECT_TRUE(mps->IsInUnitOfMeasureSystem(metric));
}

TEST_F(UnitFiles, UnsupportedVersionMajorStopsTheLoad)
{
    struct Case {
        const char* schema;
        const char* content;
    } cases[] = {{"2", "1"}, {"1", "2"}, {"0", "1"}, {"x", "1"}};
    for (const auto& c : cases) {
        UnitSystemManager fresh;
        m_log.clear();
        WriteUnitFile("UnitSystemBase.xml", Base(Version(c.schema, c.content), kLength));
        fresh.LoadUnitSystem("en", false);
        EXPECT_TRUE(Logged("major is not 1")) << m_log;
        EXPECT_EQ(fresh.FindUnitType("utLength"), nullptr) << c.schema << c.content;
        EXPECT_EQ(fresh.FindUnitOfMeasure("m"), nullptr);
        // The file was read: the language is set and the version recorded.
        EXPECT_EQ(fresh.GetLanguage(), "en");
        EXPECT_EQ(fresh.GetSchemaVersionMajor(), c.schema);
    }
}

TEST_F(UnitFiles, MissingBaseFileIsLoggedAndRetried)
{
    testsupport::AssertionRecorder recorder;
    manager.LoadUnitSystem("en", false);
    EXPECT_TRUE(Logged("NULL != file")) << m_log;
    EXPECT_TRUE(recorder.Expressions().empty());
    EXPECT_EQ(manager.GetLanguage(), "");
    EXPECT_EQ(manager.FindUnitOfMeasure("m"), nullptr);
    EXPECT_EQ(manager.FindUnitOfMeasure("m1sec-1"), nullptr);

    Load(Base(Version(), kLength));
    EXPECT_EQ(manager.GetLanguage(), "en");
    EXPECT_NE(manager.FindUnitOfMeasure("m"), nullptr);
}

TEST_F(UnitFiles, FaultyElementsAreLoggedAndNeverAsserted)
{
    struct Case {
        const char* what;
        std::string types;
        const char* logged;
        const char* present; // unit defined before the fault
        const char* absent;  // unit defined after it
    } cases[] = {
        {"unit on another path",
         "<UnitType domainID=\"utLength\"><Name>L</Name><UnitTypeRepresentation domainID=\"lin\">"
         "<UnitOfMeasure domainID=\"m\" scale=\"1\" baseOffset=\"0\"><Name label=\"m\" plural=\"m\">m</Name>"
         "</UnitOfMeasure></UnitTypeRepresentation>"
         "<Wrapper><UnitOfMeasure domainID=\"x\" scale=\"1\" baseOffset=\"0\"/></Wrapper>"
         "<UnitTypeRepresentation domainID=\"two\"><UnitOfMeasure domainID=\"ft\" scale=\"0.3048\" "
         "baseOffset=\"0\"/>"
         "</UnitTypeRepresentation></UnitType>",
         nullptr, "ft", "x"},
        {"zero scale",
         "<UnitType domainID=\"utLength\"><Name>L</Name><UnitTypeRepresentation domainID=\"lin\">"
         "<UnitOfMeasure domainID=\"m\" scale=\"1\" baseOffset=\"0\"/>"
         "<UnitOfMeasure domainID=\"zero\" scale=\"0\" baseOffset=\"0\"/>"
         "<UnitOfMeasure domainID=\"ft\" scale=\"0.3048\" "
         "baseOffset=\"0\"/></UnitTypeRepresentation></UnitType>",
         "scale > 0", "m", "ft"},
        {"negative scale",
         "<UnitType domainID=\"utLength\"><Name>L</Name><UnitTypeRepresentation domainID=\"lin\">"
         "<UnitOfMeasure domainID=\"m\" scale=\"1\" baseOffset=\"0\"/>"
         "<UnitOfMeasure domainID=\"neg\" scale=\"-2\" baseOffset=\"0\"/>"
         "<UnitOfMeasure domainID=\"ft\" scale=\"0.3048\" "
         "baseOffset=\"0\"/></UnitTypeRepresentation></UnitType>",
         "scale > 0", "m", "ft"},
        {"unit without scale",
         "<UnitType domainID=\"utLength\"><Name>L</Name><UnitTypeRepresentation domainID=\"lin\">"
         "<UnitOfMeasure domainID=\"m\" scale=\"1\" baseOffset=\"0\"/>"
         "<UnitOfMeasure domainID=\"noscale\" baseOffset=\"0\"/>"
         "<UnitOfMeasure domainID=\"ft\" scale=\"0.3048\" "
         "baseOffset=\"0\"/></UnitTypeRepresentation></UnitType>",
         "NULL != pAttrScale", "m", "ft"},
        {"name of an unknown unit type",
         "<UnitType domainID=\"utLength\"><Name>L</Name><UnitTypeRepresentation domainID=\"lin\">"
         "<UnitOfMeasure domainID=\"m\" scale=\"1\" baseOffset=\"0\"/></UnitTypeRepresentation></UnitType>"
         "<UnitType><Name>nameless</Name></UnitType>"
         "<UnitType domainID=\"utTime\"><UnitTypeRepresentation domainID=\"lin\">"
         "<UnitOfMeasure domainID=\"sec\" scale=\"1\" baseOffset=\"0\"/></UnitTypeRepresentation></UnitType>",
         "NULL != pAttr", "m", "sec"},
        {"representation of a unit type without domainID",
         std::string(kLength) +
             "<UnitType><UnitTypeRepresentation domainID=\"lin\"><UnitOfMeasure domainID=\"x\" scale=\"1\" "
             "baseOffset=\"0\"/></UnitTypeRepresentation></UnitType>" +
             kTime,
         "representation outside a unit type with domainID", "m", "sec"},
        {"name of a unit type with an empty domainID",
         std::string(kLength) + "<UnitType domainID=\"\"><Name>empty</Name></UnitType>" + kTime,
         "iterUTDHT != manager->_unitTypesDomainIdHT->end()", "m", "sec"},
        {"reference to an undefined base unit",
         std::string(kLength) + kTime +
             "<UnitType domainID=\"utSpeed\"><CompositeUnitTypeRepresentation domainID=\"c\" scale=\"1\" "
             "baseOffset=\"0\"><UnitTypeRef unitTypeRef=\"utLength\" baseUnitOfMeasureRef=\"km\"/>"
             "</CompositeUnitTypeRepresentation></UnitType>",
         "NULL != pBaseUOMRef", "sec", nullptr},
        {"composite representation with zero scale",
         std::string(kLength) + kTime +
             "<UnitType domainID=\"utSpeed\"><CompositeUnitTypeRepresentation domainID=\"c\" scale=\"0\" "
             "baseOffset=\"0\"><UnitTypeRef unitTypeRef=\"utLength\" baseUnitOfMeasureRef=\"m\"/>"
             "</CompositeUnitTypeRepresentation></UnitType>",
         "scale > 0", "sec", nullptr},
        {"repeated base unit",
         std::string(kLength) + kTime +
             "<UnitType domainID=\"utSpeed\"><CompositeUnitTypeRepresentation domainID=\"c\" scale=\"1\" "
             "baseOffset=\"0\"><UnitTypeRef unitTypeRef=\"utLength\" baseUnitOfMeasureRef=\"m\"/>"
             "<UnitTypeRef unitTypeRef=\"utLength\" power=\"2\" baseUnitOfMeasureRef=\"m\"/>"
             "</CompositeUnitTypeRepresentation></UnitType>",
         "!bFound", "sec", nullptr},
        {"repeated unit type", std::string(kLength) + "<UnitType domainID=\"utLength\"/>" + kTime,
         "iterUTDHT == _unitTypesDomainIdHT->end()", "m", nullptr},
        {"repeated unit id",
         "<UnitType domainID=\"utLength\"><UnitTypeRepresentation domainID=\"lin\">"
         "<UnitOfMeasure domainID=\"m\" scale=\"1\" baseOffset=\"0\"/>"
         "<UnitOfMeasure domainID=\"m\" scale=\"2\" baseOffset=\"0\"/>"
         "<UnitOfMeasure domainID=\"ft\" scale=\"0.3048\" "
         "baseOffset=\"0\"/></UnitTypeRepresentation></UnitType>",
         "repeated", "ft", nullptr},
    };
    for (const auto& c : cases) {
        testsupport::AssertionRecorder recorder;
        UnitSystemManager fresh;
        m_log.clear();
        WriteUnitFile("UnitSystemBase.xml", Base(Version(), c.types));
        fresh.LoadUnitSystem("en", false);
        EXPECT_TRUE(recorder.Expressions().empty()) << c.what;
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged)) << c.what << ": " << m_log;
        }
        if (c.present) {
            EXPECT_NE(fresh.FindUnitOfMeasure(c.present), nullptr) << c.what;
        }
        if (c.absent) {
            EXPECT_EQ(fresh.FindUnitOfMeasure(c.absent), nullptr) << c.what;
        }
        EXPECT_EQ(fresh.GetLanguage(), "en") << c.what;
    }
}

TEST_F(UnitFiles, SystemNameWithoutLabelChangesNothing)
{
    Load(Base(Version(), kLength,
              "<UnitOfMeasureSystem domainID=\"umsMetric\"><Name>Metric</Name>"
              "<UnitOfMeasureRef unitOfMeasureRef=\"m\"/></UnitOfMeasureSystem>"));
    EXPECT_EQ(m_log, "");
    UnitOfMeasureSystem* metric = manager.FindUnitOfMeasureSystem("umsMetric");
    ASSERT_NE(metric, nullptr);
    EXPECT_EQ(metric->GetName(), "");
    EXPECT_EQ(metric->GetLabel(), "");
    EXPECT_EQ(metric->GetLanguage(), "");
    EXPECT_TRUE(metric->Contains(manager.FindUnitOfMeasure("m")));
}

TEST_F(UnitFiles, UnknownSystemMemberStopsTheLoad)
{
    Load(Base(Version(), kLength,
              "<UnitOfMeasureSystem domainID=\"umsMetric\"><Name label=\"M\">Metric</Name>"
              "<UnitOfMeasureRef unitOfMeasureRef=\"km\"/><UnitOfMeasureRef unitOfMeasureRef=\"m\"/>"
              "</UnitOfMeasureSystem>"));
    EXPECT_TRUE(Logged("NULL != pUOM")) << m_log;
    EXPECT_FALSE(manager.FindUnitOfMeasureSystem("umsMetric")->Contains(manager.FindUnitOfMeasure("m")));
}

TEST_F(UnitFiles, LanguageFileRules)
{
    Load(Base(Version(), std::string(kLength) + kTime));
    ASSERT_EQ(m_log, "");
    // An unknown unit id changes nothing and the file goes on; an unknown unit
    // type id stops it.
    WriteUnitFile("UnitSystem.de.xml",
                  "<UnitSystemTranslation>"
                  "<UnitOfMeasureTranslation domainID=\"xyz\"><Name label=\"X\" plural=\"X\">X</Name>"
                  "</UnitOfMeasureTranslation>"
                  "<UnitOfMeasureTranslation domainID=\"m\"><Name label=\"Me\" plural=\"Meter\">Meter</Name>"
                  "</UnitOfMeasureTranslation>"
                  "<UnitTypeTranslation domainID=\"utNothing\"><Name>Nichts</Name></UnitTypeTranslation>"
                  "<UnitOfMeasureTranslation domainID=\"ft\"><Name label=\"Fu\" plural=\"Fuss\">Fuss</Name>"
                  "</UnitOfMeasureTranslation>"
                  "</UnitSystemTranslation>");
    manager.LoadUnitSystem("de", true);
    EXPECT_TRUE(Logged("utNothing")) << m_log;
    EXPECT_FALSE(Logged("xyz")) << m_log;
    EXPECT_EQ(manager.FindUnitOfMeasure("m")->GetLabel(), "Me");
    EXPECT_EQ(manager.FindUnitOfMeasure("m")->GetLanguage(), "de");
    EXPECT_EQ(manager.FindUnitOfMeasure("ft")->GetLabel(), "ft");
    EXPECT_EQ(manager.FindUnitOfMeasure("ft")->GetLanguage(), "en");
    EXPECT_EQ(manager.GetLanguage(), "de");
    // ft and sec were not renamed, so they cannot be found by label.
    EXPECT_TRUE(Logged("unit ft cannot be found by its label")) << m_log;
    EXPECT_EQ(manager.FindUnitOfMeasureByLabel("Me"), manager.FindUnitOfMeasure("m"));
}

TEST_F(UnitFiles, TwoUnitsWithOneLabel)
{
    Load(Base(Version(), "<UnitType domainID=\"utLength\"><UnitTypeRepresentation domainID=\"lin\">"
                         "<UnitOfMeasure domainID=\"m\" scale=\"1\" baseOffset=\"0\">"
                         "<Name label=\"L\" plural=\"x\">x</Name></UnitOfMeasure>"
                         "<UnitOfMeasure domainID=\"m2nd\" scale=\"1\" baseOffset=\"0\">"
                         "<Name label=\"L\" plural=\"x\">x</Name></UnitOfMeasure>"
                         "</UnitTypeRepresentation></UnitType>"));
    EXPECT_EQ(manager.FindUnitOfMeasureByLabel("L"), manager.FindUnitOfMeasure("m"));
    EXPECT_TRUE(Logged("unit m2nd cannot be found by its label")) << m_log;
}

TEST_F(UnitFiles, ByteOrderMarkAndMalformedDocuments)
{
    Load("\xEF\xBB\xBF" + Base(Version(), kLength));
    EXPECT_EQ(m_log, "");
    EXPECT_NE(manager.FindUnitOfMeasure("ft"), nullptr);

    // A document cut short keeps what was read before the cut and says where.
    UnitSystemManager cut;
    std::string text = Base(Version(), std::string(kLength) + kTime);
    WriteUnitFile("UnitSystemBase.xml", text.substr(0, text.find("utTime") + 20));
    cut.LoadUnitSystem("en", false);
    EXPECT_TRUE(Logged("XML error")) << m_log;
    EXPECT_NE(cut.FindUnitOfMeasure("ft"), nullptr);
    EXPECT_EQ(cut.FindUnitOfMeasure("sec"), nullptr);

    // A text longer than the adapters' buffers ends the parse.
    m_log.clear();
    UnitSystemManager longName;
    WriteUnitFile("UnitSystemBase.xml",
                  Base(Version(), "<UnitType domainID=\"utLength\"><Name>" + std::string(5000, 'x') +
                                      "</Name></UnitType>" + kTime));
    longName.LoadUnitSystem("en", false);
    EXPECT_TRUE(Logged("character data longer than")) << m_log;
    EXPECT_EQ(longName.FindUnitOfMeasure("sec"), nullptr);

    UnitSystemManager empty;
    WriteUnitFile("UnitSystemBase.xml", "");
    empty.LoadUnitSystem("en", false);
    EXPECT_EQ(empty.FindUnitOfMeasure("m"), nullptr);
}
