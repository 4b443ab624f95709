#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ISOTaskData/ElementTypeCodes.hpp"
#include "ISOTaskData/TaskDataAttributeFormats.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

namespace {

class StringSink : public IQBByteWriter {
public:
    std::int32_t Write(const void* bytes, std::uint32_t length) override
    {
        text.append(static_cast<const char*>(bytes), length);
        return 0;
    }
    std::string text;
};

// The element "<X .../>" with what the writer call added.
template <typename Write>
std::string Written(Write write)
{
    StringSink sink;
    QBXMLWRTRElement element;
    element.Open("X", &sink);
    write(&element);
    element.Close();
    return sink.text;
}

TEST(TaskDataAttributeFormats, IdValuesAndTheirXmlIds)
{
    BuildElementTypeCodeTables();
    struct Case {
        std::int32_t type;
        std::int32_t value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {22, 1, "FRM0"},  {22, 2, "FRM1"}, {22, -1, "FRM-0"}, {22, -2, "FRM-1"}, {22, 6, "FRM5"}, {22, -6, "FRM-5"},
        {22, 2147483647, "FRM2147483646"}, {22, -2147483647 - 1, "FRM-2147483647"}, {37, 1, "TSK0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Written([&](QBXMLWRTRElement* e) { WriteXmlIdAttribute(e, "A", c.type, c.value); }),
                  std::string("<X A=\"") + c.text + "\" />");
        ASSERT_TRUE(IsValidXmlId(c.text, c.type));
        std::int32_t type = 0;
        std::int32_t value = 0;
        ParseXmlId(c.text, type, value);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(value, c.value);
    }
    // A polygon has no XML code; a reference to one still shows its number.
    EXPECT_EQ(Written([](QBXMLWRTRElement* e) { WriteXmlIdAttribute(e, "I", 31, 5); }),
              "<X I=\"Invalid_Element_Type4\" />");
    EXPECT_EQ(Written([](QBXMLWRTRElement* e) { WriteXmlIdAttribute(e, "I", 0, 5); }), "<X />");
    WriteXmlIdAttribute(nullptr, "A", 22, 1);
}

TEST(TaskDataAttributeFormats, XmlIdChecks)
{
    struct Case {
        const char* text;
        std::int32_t expected;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"FRM", 22, false},
        {"FRM123456789012", 22, false},  // 15 characters
        {"FRM1A", 22, false},
        {"CTR3", 22, false},
        {"CTR3", 12, true},
        {"frm1", 22, false},
        {"FRM+1", 22, false},
        {"FRM 1", 22, false},
        {"FRM-", 22, true},
        {"FRM2147483647", 22, false},   // one past the largest id value
        {"FRM-2147483648", 22, false},  // one below the smallest
        {"FRM12345678901", 22, false},  // 14 characters, far past 32 bits
        {"XYZ1", 22, false},
        {"", 22, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidXmlId(c.text, c.expected), c.valid) << c.text;
    EXPECT_FALSE(IsValidXmlId(nullptr, 22));
    std::int32_t type = 0;
    std::int32_t value = 0;
    ParseXmlId("FRM-", type, value);
    EXPECT_EQ(value, -1);
}

TEST(TaskDataAttributeFormats, Checkers)
{
    EXPECT_TRUE(IsHexString("00ff", 4));
    EXPECT_TRUE(IsHexString("00FF", 4));
    EXPECT_TRUE(IsHexString("", 4));
    EXPECT_FALSE(IsHexString("00fg", 4));
    EXPECT_FALSE(IsHexString("000ff", 4));

    struct Range {
        const char* text;
        bool inRange;
    };
    for (const Range& c : std::vector<Range>{{"-5", false}, {"5", true}, {"5x", false}, {"0", true}, {"10", true},
                                             {"11", false}, {"5.9", true}, {" 5", false}})
        EXPECT_EQ(IsSignedDecimalInRange(c.text, 0, 10), c.inRange) << c.text;
    EXPECT_FALSE(IsSignedDecimalInRange("99999999999999999999", INT64_MIN, INT64_MAX));
    EXPECT_TRUE(IsSignedDecimalInRange("-9223372036854775808", INT64_MIN, INT64_MAX));
    EXPECT_FALSE(IsUnsignedDecimalInRange("-1", 0, 10));
    EXPECT_FALSE(IsUnsignedDecimalInRange("18446744073709551616", 0, UINT64_MAX));
    EXPECT_TRUE(IsUnsignedDecimalInRange("18446744073709551615", 0, UINT64_MAX));
    EXPECT_TRUE(IsDoubleInRange("2.5", 0.0, 2.5));
    EXPECT_FALSE(IsDoubleInRange("2.6", 0.0, 2.5));
    EXPECT_FALSE(IsDoubleInRange("nan", -1e300, 1e300));

    EXPECT_TRUE(FitsLength("0123456789", 10));
    EXPECT_FALSE(FitsLength("01234567890", 10));

    struct Date {
        const char* text;
        bool valid;
    };
    for (const Date& c : std::vector<Date>{{"2010-05-31T13:45:07", true},
                                           {"2010-05-31 13:45:07", false},
                                           {"2010-05-31T13:45:0", false},
                                           {"2010-05-31T13:45:07Z", false},
                                           {"2010/05/31T13:45:07", false},
                                           {"2010-05-3xT13:45:07", false},
                                           {"2010-13-99T99:99:99", true}})
        EXPECT_EQ(IsIsoDateTime(c.text), c.valid) << c.text;
}

TEST(TaskDataAttributeFormats, Writers)
{
    struct Case {
        std::string written;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {Written([](QBXMLWRTRElement* e) { WriteHexAttribute(e, "H", 0xab, 4); }), "<X H=\"00AB\" />"},
        {Written([](QBXMLWRTRElement* e) { WriteHexAttribute(e, "H", 0xab, 14); }), "<X H=\"000000000000AB\" />"},
        {Written([](QBXMLWRTRElement* e) { WriteHexAttribute(e, "H", 0xab, 16); }), "<X H=\"00000000000000AB\" />"},
        {Written([](QBXMLWRTRElement* e) { taskdata::WriteIntAttribute(e, "I", -7); }), "<X I=\"-7\" />"},
        {Written([](QBXMLWRTRElement* e) { WriteUInt8Attribute(e, "U", 255); }), "<X U=\"255\" />"},
        {Written([](QBXMLWRTRElement* e) { WriteInt64Attribute(e, "L", -5000000000LL); }), "<X L=\"-5000000000\" />"},
        {Written([](QBXMLWRTRElement* e) { WriteDoubleAttribute(e, "D", 1.5); }), "<X D=\"1.500000000\" />"},
        {Written([](QBXMLWRTRElement* e) { taskdata::WriteStringAttribute(e, "S", "a<b"); }), "<X S=\"a&lt;b\" />"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.written, c.expected);
    EXPECT_EQ(ParseHex64Text("00AB"), 0xabu);
    EXPECT_EQ(taskdata::WriteStringAttribute(nullptr, "S", "x"), 0);
}

TEST(TaskDataAttributeFormats, DateTimesRoundTrip)
{
    DateTime value;
    ASSERT_TRUE(ParseIsoDateTime("2010-05-31T13:45:07", value));
    EXPECT_EQ(Written([&](QBXMLWRTRElement* e) { WriteDateTimeAttribute(e, "T", value); }),
              "<X T=\"2010-05-31T13:45:07\" />");
    // Texts of the right shape that name no date or time are refused, not
    // stored as some other date.
    for (const char* text : {"2009-13-01T12:30:00", "2009-04-31T12:30:00", "2009-06-01T24:00:00",
                             "1969-12-31T23:59:59", "2070-01-01T00:00:00", "2009-02-29T00:00:00"}) {
        DateTime kept = value;
        EXPECT_FALSE(ParseIsoDateTime(text, kept)) << text;
        EXPECT_EQ(kept.GetLocalYear(), 2010) << text;
    }
    EXPECT_TRUE(ParseIsoDateTime("2008-02-29T23:59:59", value));
}

}  // namespace
