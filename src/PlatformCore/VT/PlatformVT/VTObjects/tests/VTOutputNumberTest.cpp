/*
 * Loads VTOutputNumber objects from written pool records and checks how they format, convert,
 * validate, change, serialise and draw. Parse loads a record built with id 12 and returns a
 * pointer into the pool; Format then turns a display value into text while watching the end of the
 * buffer. The pool type matters: the bus type gets strict checks, while the proprietary type lets
 * extreme values through. The drawing tests use a derived fixture that installs a fake font
 * factory for the length of a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Fonts/Font.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTGALTestSupport.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTOutputNumber.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kProprietaryPool = VT_POOL_USER_SETTINGS;
constexpr std::uint16_t kFont = 23;

class OutputNumberTest : public ObjectsTest {
protected:
    // The number as the pool parsed it, with a font of size 0 (6 pixels a
    // character).
    VTOutputNumber* Parse(VTObjectPool& pool, const pw::OutputNumber& record)
    {
        // The font attributes go in beside the number so that records naming kFont resolve. Their
        // colour 1 is the ink the drawing tests look for.
        const std::uint32_t result = Load(pool, {pw::FontAttributes(kFont).Colour(1), record});
        EXPECT_EQ(result, 0u);
        return static_cast<VTOutputNumber*>(pool.FindObject(12));
    }
    // The text for the number's own value, checked to stay inside the
    // formatter's buffer.
    static std::string Format(const VTOutputNumber& number, double display)
    {
        // The 64 extra bytes are a guard zone filled with 0x5A, so a formatter that runs past
        // kTextSize is noticed.
        char text[VTOutputNumber::kTextSize + 64];
        std::memset(text, 0x5A, sizeof text);
        const std::size_t length = number.FormatDisplayValue(display, 0, text);
        for (std::size_t i = VTOutputNumber::kTextSize; i < sizeof text; ++i)
            EXPECT_EQ(text[i], 0x5A) << "written past the buffer at " << i;
        // Strictly less, because the terminating zero has to fit in kTextSize too.
        EXPECT_LT(length, VTOutputNumber::kTextSize);
        EXPECT_EQ(std::strlen(text), length);
        return text;
    }
};

TEST_F(OutputNumberTest, NumbersFormatAsTheTerminalShowsThem)
{
    struct Case {
        const char* name;
        pw::OutputNumber record;
        std::int32_t decimalFormat;
        std::string text;
    };
    // The shown value is (raw + offset) * scale: 1234 * 0.1 gives 123.4, and 5 - 10 gives -5.
    // Leading zeros (option 2) pad to the field: 36 pixels at 6 a character make six places
    // including the sign, so -00005. A 120 pixel field has room for 20, yet padding stops at ten,
    // the digits of 4294967295. In exponent form 123 * 0.00001 is 0.00123, shown as 1.23E-3.
    const Case cases[] = {
        {"scaled, decimal point", pw::OutputNumber(12).Value(1234).Scale(0.1f).Decimals(1), 1, "123.4"},
        {"scaled, decimal comma", pw::OutputNumber(12).Value(1234).Scale(0.1f).Decimals(1), 0, "123,4"},
        {"negative, leading zeros to the field", pw::OutputNumber(12).Size(36, 10).Options(2).Value(5).Offset(-10), 1,
         "-00005"},
        {"leading zeros to the widest value", pw::OutputNumber(12).Size(120, 10).Options(2).Value(5), 1,
         "0000000005"},
        {"exponent below one", pw::OutputNumber(12).Value(123).Scale(0.00001f).Decimals(2).Format(1), 1, "1.23E-3"},
        {"exponent above one", pw::OutputNumber(12).Value(12345).Decimals(2).Format(1), 1, "1.23E+4"},
        {"negative exponent form", pw::OutputNumber(12).Value(0).Offset(-12345).Decimals(2).Format(1), 1,
         "-1.23E+4"},
        {"zero in exponent form", pw::OutputNumber(12).Value(0).Decimals(1).Format(1), 1, "0.0E+0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The separator comes from the services and not from the record: 1 gives a point, 0 a
        // comma.
        services.decimalFormat = c.decimalFormat;
        VTObjectPool pool(kBusPool);
        VTOutputNumber* number = Parse(pool, c.record);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(Format(*number, number->ToDisplay(number->GetValue())), c.text)
            << number->GetValue() << " " << number->GetScaleAsDouble() << " " << number->GetOffset();
    }
}

TEST_F(OutputNumberTest, NoValueOrDecimalsWriteBeyondTheBuffer)
{
    // A proprietary pool keeps 255 decimals; the field is as wide as can be.
    VTObjectPool pool(kProprietaryPool);
    // At 6 pixels a character this field has room for 10922 characters, so its width puts no limit
    // on the text. Ten digits, a separator and 255 decimals would come to 266.
    VTOutputNumber* number =
        Parse(pool, pw::OutputNumber(12).Size(65535, 10).Options(2).Value(0xFFFFFFFF).Decimals(255));
    ASSERT_NE(number, nullptr);
    EXPECT_GT(number->GetMaximumTextLength(), 200);
    const std::string text = Format(*number, number->ToDisplay(0xFFFFFFFF));
    EXPECT_EQ(text.substr(0, 11), "4294967295.");

    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (std::uint8_t format : {std::uint8_t{0}, std::uint8_t{1}}) {
        for (float scale : {infinity, -infinity, nan}) {
            VTObjectPool other(kProprietaryPool);
            VTOutputNumber* odd =
                Parse(other, pw::OutputNumber(12).Size(65535, 10).Options(2).Value(7).Scale(scale).Format(format).Decimals(255));
            ASSERT_NE(odd, nullptr);
            const std::string shown = Format(*odd, odd->ToDisplay(7));
            // find_first_of matches any one character of the set, so inf, -inf and nan pass while
            // plain digits do not.
            EXPECT_NE(shown.find_first_of("ni"), std::string::npos) << shown;
        }
    }
}

TEST_F(OutputNumberTest, DisplayValuesConvertBothWays)
{
    VTObjectPool pool(kBusPool);
    VTOutputNumber* number = Parse(pool, pw::OutputNumber(12).Scale(0.1f).Offset(-5));
    EXPECT_EQ(number->GetScaleAsDouble(), 0.1) << "the float's printed form, not its widened bits";
    // (105 - 5) * 0.1 is 10, and the way back is 10 / 0.1 + 5 = 105.
    EXPECT_DOUBLE_EQ(number->ToDisplay(105), 10.0);
    std::uint32_t raw = 77;
    EXPECT_EQ(number->FromDisplay(10.0, raw), 1);
    EXPECT_EQ(raw, 105u);
    // -3 / 0.1 + 5 is -25, which an unsigned raw value cannot hold, so the call returns 0. A value
    // that is too large is clamped to the highest raw value instead and returns 1.
    EXPECT_EQ(number->FromDisplay(-3.0, raw), 0);
    EXPECT_EQ(raw, 0u) << "below zero gives raw 0";
    EXPECT_EQ(number->FromDisplay(1e30, raw), 1);
    EXPECT_EQ(raw, 0xFFFFFFFFu);
    EXPECT_EQ(number->FromDisplay(std::nan(""), raw), 0);
}

TEST_F(OutputNumberTest, LoadedNumbersAreChecked)
{
    struct Case {
        std::uint16_t pool;
        pw::OutputNumber record;
        // Low byte of the expected pool error; 0 means that the error list is not looked at.
        std::uint8_t code;
        std::uint32_t result;
    };
    const Case cases[] = {
        {kBusPool, pw::OutputNumber(12), 24, VT_RESULT_BAD_REFERENCE},
        {kBusPool, pw::OutputNumber(12).Font(99), 25, VT_RESULT_BAD_REFERENCE},
        {kBusPool, pw::OutputNumber(12).Font(kFont).Variable(98), 5, VT_RESULT_BAD_REFERENCE},
        {kBusPool, pw::OutputNumber(12).Font(kFont).Decimals(9), 29, VT_RESULT_INVALID_VALUE},
        {kBusPool, pw::OutputNumber(12).Font(kFont).Justification(3), 30, VT_RESULT_INVALID_VALUE},
        {kBusPool, pw::OutputNumber(12).Font(kFont).Format(2), 31, VT_RESULT_INVALID_VALUE},
        {kBusPool, pw::OutputNumber(12).Font(kFont).Options(0x40), 6, VT_RESULT_INVALID_VALUE},
        {kProprietaryPool, pw::OutputNumber(12), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        VTObjectPool pool(c.pool);
        VTOutputNumber* number = Parse(pool, c.record);
        // Loading has already accepted these records; the rules are applied by this separate pass,
        // which also enters the error in the pool.
        EXPECT_EQ(number->CheckReferences(), c.result);
        if (c.code != 0) {
            ASSERT_EQ(pool.GetErrorCount(), 1u);
            EXPECT_EQ(pool.GetError(0) & 0xFF, c.code);
        }
    }
}

TEST_F(OutputNumberTest, AttributesChangeTheNumberWithinTheirRules)
{
    VTObjectPool pool(kBusPool);
    VTOutputNumber* number = Parse(pool, pw::OutputNumber(12).Font(kFont).Size(60, 10));
    // Sends command 0xAF with the object id, the attribute id and a four byte value, low bytes
    // first. The result holds the answers of both command stages.
    auto attribute = [&](std::uint8_t id, std::uint32_t value) {
        return SendBothStages(pool, {0xAF, 12, 0, id, static_cast<std::uint8_t>(value),
                                     static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value >> 16),
                                     static_cast<std::uint8_t>(value >> 24)});
    };
    EXPECT_EQ(attribute(5, 0x40).first, VT_RESULT_INVALID_VALUE) << "bit 6 is the input number's";
    EXPECT_EQ(attribute(9, 16).first, VT_RESULT_INVALID_VALUE);
    // The command is more lenient than the load check: a bus pool record with 9 decimals fails
    // with code 29, yet here 9 passes and 16 is refused.
    EXPECT_EQ(attribute(9, 9).second, 0u) << "nine decimals by command are accepted";
    EXPECT_EQ(number->GetDecimals(), 9);
    // Ten digits, a separator and nine decimals make 20.
    EXPECT_EQ(number->GetMaximumTextLength(), 20);
    EXPECT_EQ(attribute(4, 99).first, VT_RESULT_INVALID_VALUE);
    EXPECT_EQ(attribute(6, 0xFFFF).first, VT_RESULT_SECOND_STAGE) << "no variable is the current one";
    float half = 0.5f;
    std::uint32_t bits = 0;
    // A scale travels as the bits of a float inside the 32-bit value, so it is copied and not
    // converted as a number.
    std::memcpy(&bits, &half, sizeof bits);
    EXPECT_EQ(attribute(8, bits).second, 0u);
    EXPECT_EQ(number->GetScaleAsDouble(), 0.5);
    EXPECT_EQ(attribute(7, static_cast<std::uint32_t>(-3)).second, 0u);
    EXPECT_EQ(number->GetOffset(), -3);
    EXPECT_EQ(attribute(1, 90).second, 0u);
    EXPECT_EQ(number->GetWidth(), 90);
    EXPECT_TRUE(number->UsesObject(kFont));
    // 0xFFFF means no object, so it must not count as a use even when the number holds it as its
    // variable.
    EXPECT_FALSE(number->UsesObject(0xFFFF));
}

TEST_F(OutputNumberTest, TheRecordIsWrittenBackByteForByte)
{
    const pw::Bytes record = pw::OutputNumber(12)
                                 .Size(100, 20)
                                 .Background(3)
                                 .Font(kFont)
                                 .Options(5)
                                 .Variable(0xFFFF)
                                 .Value(0x12345678)
                                 .Offset(-100)
                                 .Scale(0.25f)
                                 .Decimals(2)
                                 .Format(1)
                                 .Justification(2)
                                 .Macros({{16, 1}});
    VTObjectPool pool(kBusPool);
    ASSERT_EQ(Load(pool, {record}), 0u);
    VTObject* number = pool.FindObject(12);
    ASSERT_EQ(number->GetSerializedSize(), record.size());
    // Emit leaves out the two byte id and the type byte, though GetSerializedSize counts them.
    // They are copied from the record, and the rest is preset to 0xEE so that a byte Emit skips
    // shows up.
    pw::Bytes written(record.begin(), record.begin() + 3);
    written.resize(record.size(), 0xEE);
    EXPECT_EQ(number->Emit(written.data() + 3), record.size() - 3);
    EXPECT_EQ(written, record);
}

class OutputNumberDrawTest : public OutputNumberTest {
protected:
    void SetUp() override
    {
        OutputNumberTest::SetUp();
        // The factory is set on the class and not on one surface, so it would stay in force for
        // later tests if TearDown did not clear it.
        VTGALWin32::SetFontFactory(MakeFakeFontFactory());
    }
    void TearDown() override
    {
        VTGALWin32::SetFontFactory(nullptr);
        OutputNumberTest::TearDown();
    }
    // The columns holding the font colour.
    static std::pair<int, int> InkColumns(const VTGALWin32& surface, std::uint8_t ink)
    {
        int first = -1;
        int last = -1;
        // Columns run in the outer loop from left to right, so the first hit fixes first and the
        // final hit leaves the highest column in last. Without any ink both stay -1.
        for (int x = 0; x < surface.GetWidth(); ++x)
            for (int y = 0; y < surface.GetHeight(); ++y)
                if (surface.GetPixel(x, y) == ink) {
                    first = first < 0 ? x : first;
                    last = x;
                }
        return {first, last};
    }
};

TEST_F(OutputNumberDrawTest, ARightJustifiedNumberEndsAtTheRightEdge)
{
    VTObjectPool pool(kBusPool);
    VTOutputNumber* number = Parse(pool, pw::OutputNumber(12).Size(120, 16).Background(4).Font(kFont).Value(42).Justification(2));
    VTGALWin32 surface;
    ASSERT_TRUE(surface.Create(120, 16));
    // Colour 7 is neither the background 4 nor the ink 1, so a 4 found later was painted by the
    // number.
    surface.FillRect(7, 0, 0, 120, 16);
    number->Draw(surface, 0, 0);
    const auto [first, last] = InkColumns(surface, 1);
    EXPECT_GE(last, 110) << "two characters at the right edge";
    EXPECT_GE(first, 100);
    EXPECT_EQ(surface.GetPixel(0, 0), 4) << "the background filled";
}

TEST_F(OutputNumberDrawTest, ZeroAsBlankFillsOnlyTheBackground)
{
    // Bit 2 shows zero as blank and bit 0 makes the background transparent, so 4 fills the box and
    // 5 paints nothing.
    for (std::uint8_t options : {std::uint8_t{4}, std::uint8_t{5}}) {
        VTObjectPool pool(kBusPool);
        VTOutputNumber* number = Parse(pool, pw::OutputNumber(12).Size(40, 16).Background(4).Font(kFont).Options(options));
        VTGALWin32 surface;
        ASSERT_TRUE(surface.Create(40, 16));
        surface.FillRect(7, 0, 0, 40, 16);
        number->Draw(surface, 0, 0);
        const std::uint8_t expected = options == 5 ? 7 : 4;  // transparent: nothing at all
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(surface.GetPixel(x, y), expected) << x << "," << y;
    }
}

TEST_F(OutputNumberDrawTest, GoldenRightJustifiedNumber)
{
    VTObjectPool pool(kBusPool);
    VTOutputNumber* number = Parse(
        pool, pw::OutputNumber(12).Size(80, 16).Background(4).Font(kFont).Value(1234).Scale(0.1f).Decimals(1).Justification(2));
    // The 80 x 16 box sits at (2, 2) with 2 pixels free around it, so drawing outside the box
    // would change the image too.
    VTGALWin32 surface = vtgaltest::Surface(84, 20, 7);
    number->Draw(surface, 2, 2);
    vtgaltest::ExpectMatchesGolden(surface, "output-number-right-justified.png");
}

} // namespace
