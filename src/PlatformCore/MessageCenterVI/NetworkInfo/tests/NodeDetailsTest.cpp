// A controller's details as the controllers page lists them, from fixtures
// laid out byte by byte after the standards' field tables: the NAME of
// ISO 11783-5, the identification messages of ISO 11783-12 and the
// compliance certification message.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "FileSystem/FSPaths.hpp"
#include "NetworkInfo/CNIMNode.hpp"
#include "NetworkInfo/NIMDetailLines.hpp"
#include "TestSupport/TempDir.hpp"

#include "BuildPaths.hpp"

namespace {

std::uint64_t LittleEndian(const std::array<std::uint8_t, 8>& bytes)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | bytes[std::size_t(i)];
    return value;
}

// ISO 11783-5 NAME, bytes 1 to 8: identity number 0x1ABCDE (bytes 1-3, 21
// bits), manufacturer code 1234 (byte 3 bits 6-8, byte 4), ECU instance 6
// (byte 5 bits 1-3), function instance 5 (byte 5 bits 4-8), function 130
// (byte 6), device class 4 (byte 7 bits 2-8), device class instance 3 (byte
// 8 bits 1-4), industry group 2 (byte 8 bits 5-7), self-configurable (byte 8
// bit 8).
constexpr std::array<std::uint8_t, 8> kNameBytes = {0xDE, 0xBC, 0x5A, 0x9A, 0x2E, 0x82, 0x08, 0xA3};

// Compliance certification (PGN 64834): byte 1 year 12 (bits 1-6) and the
// revision's low bits (7-8), byte 2 the revision's third bit, laboratory type
// 1 (bits 2-4) and the laboratory id's low bits (6-8), byte 3 the rest of id
// 291, bytes 4-5 the certified functions, bytes 7-8 reference number 0x1234.
std::array<std::uint8_t, 8> Certification(std::uint16_t functions, std::uint8_t revision = 1)
{
    const std::uint16_t lab = 291;
    return {std::uint8_t(12 | (revision & 3) << 6),
            std::uint8_t((revision >> 2 & 1) | 1 << 1 | (lab & 7) << 5),
            std::uint8_t(lab >> 3),
            std::uint8_t(functions),
            std::uint8_t(functions >> 8),
            0x00,
            0x34,
            0x12};
}

TEST(NIMNodeDetails, TheNameSplitsIntoTheFieldsOfItsLayoutAndBuildsBack)
{
    CISONodeDetails iso;
    const std::uint64_t name = LittleEndian(kNameBytes);
    iso.SetName(name);
    EXPECT_EQ(iso.identityNumber, 0x1ABCDEu);
    EXPECT_EQ(iso.manufacturerCode, 1234);
    EXPECT_EQ(iso.ecuInstance, 6);
    EXPECT_EQ(iso.functionInstance, 5);
    EXPECT_EQ(iso.function, 130);
    EXPECT_EQ(iso.deviceClass, 4);
    EXPECT_EQ(iso.deviceClassInstance, 3);
    EXPECT_EQ(iso.industryGroup, 2);
    EXPECT_EQ(iso.selfConfigurable, 1);
    EXPECT_EQ(iso.GetName(), name);
    // The reserved bit 49 of the layout never comes back.
    iso.SetName(name | 1ull << 48);
    EXPECT_EQ(iso.GetName(), name);
}

TEST(NIMNodeDetails, TheProtocolByteNamesItsFirstFourBits)
{
    const struct {
        std::uint8_t value;
        std::vector<std::string> names;
    } cases[] = {
        {0x00, {"No diagnostic protocol"}},
        {0x09, {"J1939-73", "ISO 11783 Level 2"}},
        {0x06, {"ISO 14230 (KWP 2000 over K line)", "ISO 15765-3 (UDS on CAN)"}},
        {0xF0, {}},
        {0xF1, {"J1939-73"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.value));
        CISONodeDetails iso;
        iso.SetProtocolByte(c.value);
        EXPECT_EQ(iso.ProtocolNames(), c.names);
    }
}

TEST(NIMNodeDetails, SoftwareFieldsSplitAtEachHash)
{
    const struct {
        std::vector<std::string> fields;
        std::vector<NIMSoftwareEntry> entries;
    } cases[] = {
        {{"A#1#2", "B"}, {{"A", {"1", "2"}}, {"B", {}}}},
        {{"A#", "", "C#3"}, {{"A", {}}, {"C", {"3"}}}},
        {{"#x"}, {{"", {"x"}}}},
    };
    for (const auto& c : cases) {
        CISONodeDetails iso;
        iso.SetSoftwareIdentification({"old"});
        iso.SetSoftwareIdentification(c.fields);
        EXPECT_EQ(iso.software, c.entries);
        for (std::uint32_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(*iso.SoftwareEntry(i), c.entries[i]);
        EXPECT_EQ(iso.SoftwareEntry(std::uint32_t(c.entries.size())), nullptr);
    }
}

TEST(NIMNodeDetails, TheCertificationGivesItsFieldsAndTexts)
{
    CISONodeDetails iso;
    for (const std::string& text : {iso.CertificationYearText(), iso.CertificationRevisionText(),
                                    iso.LaboratoryTypeText(), iso.CertifiedFunctionsText(), iso.ReferenceNumberText()})
        EXPECT_EQ(text, NIM_NO_VALUE) << "nothing received";
    EXPECT_FALSE(iso.NothingCertified());

    iso.SetCertification(LittleEndian(Certification(0x00C1)));
    EXPECT_EQ(iso.laboratoryId, 291);
    EXPECT_EQ(iso.CertificationYearText(), "2012");
    EXPECT_EQ(iso.CertificationRevisionText(), "Second Revision (Suffix A)");
    EXPECT_EQ(iso.LaboratoryTypeText(), "EU Certified Laboratory");
    EXPECT_EQ(iso.CertifiedFunctionsText(), "Minimum ECU/TECU Class 1/VT Working Set Member");
    EXPECT_EQ(iso.ReferenceNumberText(), "4660");

    const struct {
        std::uint16_t functions;
        std::string text;
    } functions[] = {
        {0x0400, ""},
        {0x8801, "VT Working Set Member/Task Controller/GPS Receiver"},
        {0xFFFF, "Minimum ECU/TECU Class 1/TECU Class 2/TECU Class 3/Class 3 ECU/Virtual Terminal/"
                 "VT Working Set Master/VT Working Set Member/Task Controller/TC Working Set Master/"
                 "TC Working Set Member/File Server/GPS Receiver"},
    };
    for (const auto& c : functions) {
        iso.SetCertification(LittleEndian(Certification(c.functions)));
        EXPECT_EQ(iso.CertifiedFunctionsText(), c.text) << c.functions;
        EXPECT_FALSE(iso.NothingCertified());
    }
    iso.SetCertification(LittleEndian(Certification(0)));
    EXPECT_TRUE(iso.NothingCertified());

    const char* revisions[] = {"First Revision (No suffix)", "Second Revision (Suffix A)",
                               "Third Revision (Suffix B)", "Fourth Revision (Suffix C)", "4", "5", "6", "7"};
    for (std::uint8_t revision = 0; revision < 8; ++revision) {
        iso.SetCertification(LittleEndian(Certification(0x80, revision)));
        EXPECT_EQ(iso.CertificationRevisionText(), revisions[revision]);
        EXPECT_EQ(iso.laboratoryType, 1) << "the revision stays out of the laboratory type";
    }
}

TEST(NIMNodeDetails, ADiagnosticTextOfThirtyTwoCharactersIsNotStored)
{
    COBDNodeDetails obd;
    const std::string fits(31, 'a');
    obd.SetByAddress(236, fits.c_str());
    EXPECT_EQ(obd.Slot(1), fits);
    obd.SetByAddress(236, std::string(32, 'b').c_str());
    EXPECT_EQ(obd.Slot(1), fits) << "the slot keeps its text";
    obd.SetByAddress(100, "not a read address");
    for (std::uint32_t slot = 0; slot < NIM_DETAIL_SLOTS; ++slot) {
        if (slot != 1) {
            EXPECT_EQ(obd.Slot(slot), "");
        }
    }
}

TEST(NIMNodeDetails, ALongTextWrapsAtFiftyEightCharacters)
{
    const std::string a(58, 'a'), b(58, 'b');
    const struct {
        std::string text;
        std::vector<std::string> values;
    } cases[] = {
        {a + b + "cccc", {a, b, "cccc"}},
        {a + b, {a, b, ""}},
        {std::string(57, 'x'), {std::string(57, 'x')}},
        {a + "   tail", {a, "tail"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        const std::vector<NIMDetailLine> lines = NIMWrapDetail({9167, c.text, 9059});
        ASSERT_EQ(lines.size(), c.values.size() + 1);
        EXPECT_EQ(lines[0], (NIMDetailLine{9167, "", NIM_NO_OBJECT}));
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            EXPECT_EQ(lines[i + 1].label, NIM_NO_OBJECT);
            EXPECT_EQ(lines[i + 1].text, c.values[i]);
        }
    }
    // A short text keeps its pool text.
    EXPECT_EQ(NIMWrapDetail({9128, "", 9059})[1].valueObject, 9059);
    // Without a label only the values.
    EXPECT_EQ(NIMWrapDetail({NIM_NO_OBJECT, "J1939-73"}), (std::vector<NIMDetailLine>{{NIM_NO_OBJECT, "J1939-73"}}));
}

TEST(NIMNodeDetails, ReceivedTextsShowControlCharactersAsQuestionMarks)
{
    EXPECT_EQ(NIMShownText(std::string("A\x01" "B\tC\x7F", 6), 64), "A?B?C?");
    EXPECT_EQ(NIMShownText(std::string("ab\0cd", 5), 64), "ab?cd");
    EXPECT_EQ(NIMShownText("abcdef", 4), "abcd");
}

class NIMDetailList : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(root.Str());
        testsupport::WriteFileBytes(
            FSHostPath(FSGetPath(1, 0, "PlatformVT", "IndustryGroupFunction.sdm")),
            testsupport::ReadFileBytes(std::string(NRV_CONTENT_DIR) +
                                       "/NAND Flash/sys/V_VERSION/PlatformVT/IndustryGroupFunction.sdm"));
        // Industry group 2, device class 0, function 130, manufacturer 1234.
        std::array<std::uint8_t, 8> bytes = kNameBytes;
        bytes[6] = 0x00;
        node.iso.SetName(LittleEndian(bytes));
        node.inNamesTable = 1;
    }

    static std::vector<std::uint16_t> Labels(const std::vector<NIMDetail>& details)
    {
        std::vector<std::uint16_t> labels;
        for (const NIMDetail& d : details)
            labels.push_back(d.label);
        return labels;
    }
    static const NIMDetail* Find(const std::vector<NIMDetail>& details, std::uint16_t label)
    {
        for (const NIMDetail& d : details)
            if (d.label == label)
                return &d;
        return nullptr;
    }

    testsupport::TempDir root{"nimdetails"};
    CNIMNode node;
};

TEST_F(NIMDetailList, TheIdentificationListsEveryFieldWithTheShippedNames)
{
    node.iso.SetECUIdentification({"PN-100", "SER-7", "Cab"});
    node.iso.SetSoftwareIdentification({"A#1#2", "B"});
    node.iso.SetProtocolByte(0x09);
    node.iso.SetCertification(LittleEndian(Certification(0x00C1)));
    const std::vector<NIMDetail> details = NIMNodeDetails(node, false);

    const std::vector<NIMDetail> expected = {
        {9167, "DEBC5A9A2E8200A3"},
        {9120, "Agricultural and Forestry Equipment (2)"},
        {9121, "Non-Specific System (0)"},
        {9122, "3"},
        {9123, "Task Controller (Mapping Computer) (130)"},
        {9124, "5"},
        {9125, "6"},
        {9126, "1234 (1234)"},
        {9127, "1752286"},
        {9128, "", 9059},
        {9168, "PN-100"},
        {9169, "SER-7"},
        {9185, "Cab"},
        {9186, "- - -"},
        {9170, "- - -"},
        {9171, "A"},
        {9172, "1"},
        {9172, "2"},
        {9171, "B"},
        {9173, "J1939-73"},
        {NIM_NO_OBJECT, "ISO 11783 Level 2"},
        {9174, "2012"},
        {9175, "Second Revision (Suffix A)"},
        {9176, "EU Certified Laboratory"},
        {9177, "291 (291)"},
        {9178, "Minimum ECU/TECU Class 1/VT Working Set Member"},
        {9180, "4660"},
    };
    EXPECT_EQ(details, expected);
}

TEST_F(NIMDetailList, MissingMessagesKeepTheirDefaultsAndAZeroFunctionFieldShowsItsPoolText)
{
    std::vector<NIMDetail> details = NIMNodeDetails(node, false);
    EXPECT_EQ(Find(details, 9168)->text, "- - -");
    EXPECT_EQ(Find(details, 9171)->text, "- - -");
    EXPECT_EQ(Find(details, 9173)->text, "No diagnostic protocol");
    EXPECT_EQ(Find(details, 9178)->text, "- - -");
    EXPECT_EQ(Find(details, 9177), nullptr) << "no laboratory before a certification";

    node.iso.SetCertification(LittleEndian(Certification(0)));
    details = NIMNodeDetails(node, false);
    EXPECT_EQ(*Find(details, 9178), (NIMDetail{9178, "", 9179}));
    node.iso.selfConfigurable = 0;
    EXPECT_EQ(Find(NIMNodeDetails(node, false), 9128)->valueObject, 9089);
}

TEST_F(NIMDetailList, DiagnosticAddressesComeFirstAndTheHiddenViewAddsTwelve)
{
    node.inNamesTable = 0;
    EXPECT_TRUE(NIMNodeDetails(node, true).empty()) << "neither capable nor named";
    node.detailsCapable = 1;
    node.obd.SetByAddress(235, "PN 4711");
    node.obd.SetByAddress(246, "last");
    const std::vector<std::uint16_t> shown = {9029, 9030, 9117, 9118, 9119, 9129, 9130, 9131, 9132};
    EXPECT_EQ(Labels(NIMNodeDetails(node, false)), shown);
    std::vector<std::uint16_t> hidden = shown;
    for (std::uint16_t label = 9133; label <= 9144; ++label)
        hidden.push_back(label);
    const std::vector<NIMDetail> all = NIMNodeDetails(node, true);
    EXPECT_EQ(Labels(all), hidden);
    EXPECT_EQ(all.front().text, "PN 4711");
    EXPECT_EQ(all.back().text, "last");

    node.inNamesTable = 1;
    const std::vector<NIMDetail> both = NIMNodeDetails(node, false);
    EXPECT_EQ(both[9].label, 9167) << "the identification follows the addresses";
}

}  // namespace
