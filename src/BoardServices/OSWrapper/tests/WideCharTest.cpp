/*
 * Tests the conversions between UTF-16 and byte strings in the Windows ANSI page, the ISO 8859
 * pages and UTF-8. Buffer functions are checked for capacity, null and length handling, string
 * functions for their mappings. Round trips alone would miss an error made the same way in both
 * directions, so the ANSI and UTF-8 results are also compared with glibc's iconv through one
 * helper.
 */
#include "OSWrapper/WideChar.hpp"

#include <gtest/gtest.h>

#include <iconv.h>
#include <string>

namespace {

// glibc's own converter, used as the independent reference.
bool IconvToUtf16(const char* from, const std::string& in, std::u16string& out)
{
    // Names the byte order explicitly so that iconv writes no byte order mark, which would
    // otherwise appear as an extra first unit.
    iconv_t cd = iconv_open("UTF-16LE", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Four output bytes for each input byte are ample: a single byte becomes at most one two-byte
    // unit, and a four-byte UTF-8 sequence becomes two units.
    std::string buf(in.size() * 4 + 8, '\0');
    char* inPtr = const_cast<char*>(in.data());
    char* outPtr = buf.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = buf.size();
    std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1))
        return false;
    std::size_t bytes = buf.size() - outLeft;
    out.clear();
    // Joins the pairs low byte first, so AC 20 becomes 0x20AC. The casts to unsigned char matter:
    // a negative char would be sign-extended and fill the upper bits.
    for (std::size_t i = 0; i + 1 < bytes; i += 2)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buf[i]) |
                                            (static_cast<unsigned char>(buf[i + 1]) << 8)));
    return true;
}

TEST(WideChar, AnsiConversionHonoursCapacityAndNulls)
{
    WideChar wide[kWideBufferUnits];
    char narrow[kWideBufferUnits];

    // The capacity counts the terminator, so three characters need 4. Success returns the
    // destination itself and failure returns null.
    EXPECT_EQ(NarrowToWide("abc", wide, 4), wide);
    EXPECT_EQ(std::u16string(wide), u"abc");
    EXPECT_EQ(NarrowToWide("abc", wide, 3), nullptr) << "terminator must fit";
    EXPECT_EQ(NarrowToWide(nullptr, wide, 4), nullptr);
    EXPECT_EQ(NarrowToWide("abc", nullptr, 4), nullptr);

    // 255 characters plus the terminator fill the standard buffer exactly; one more character is
    // refused, not cut off.
    std::string longest(255, 'x');
    EXPECT_NE(NarrowToWide(longest.c_str(), wide, kWideBufferUnits), nullptr);
    std::string tooLong(256, 'x');
    EXPECT_EQ(NarrowToWide(tooLong.c_str(), wide, kWideBufferUnits), nullptr);

    EXPECT_EQ(WideToNarrow(u"xyz", narrow, 4), narrow);
    EXPECT_STREQ(narrow, "xyz");
    EXPECT_EQ(WideToNarrow(u"xyz", narrow, 3), nullptr);
    EXPECT_EQ(WideToNarrow(nullptr, narrow, 3), nullptr);
}

TEST(WideChar, AnsiPageRoundTripsEveryByteAndAgreesWithGlibc)
{
    // Starts at byte 1, so byte b ends up at index b - 1 in the converted string, as the
    // comparisons below rely on.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    std::u16string wide;
    ASSERT_TRUE(NarrowToWideString(CP_ACP, all, wide));
    std::string back;
    ASSERT_TRUE(WideToNarrowString(CP_ACP, wide, back));
    EXPECT_EQ(back, all);

    // glibc refuses the five bytes 1252 leaves undefined; all others must agree.
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        std::u16string ref;
        if (!IconvToUtf16("CP1252", one, ref))
            continue;
        EXPECT_EQ(wide[b - 1], ref[0]) << "byte " << b;
    }
    EXPECT_EQ(wide[0x80 - 1], u'\u20AC');
}

TEST(WideChar, IsoPagesMatchTheirStandardCharacters)
{
    struct Case {
        std::uint32_t codePage;
        unsigned char byte;
        char16_t unit;
    };
    const Case cases[] = {
        {28591, 0xE9, u'\u00E9'},  // e acute
        {28592, 0xB1, u'\u0105'},  // a ogonek
        {28595, 0xC0, u'\u0420'},  // Cyrillic ER
        {28597, 0xE1, u'\u03B1'},  // alpha
        {28599, 0xFD, u'\u0131'},  // dotless i
        {28605, 0xA4, u'\u20AC'},  // euro sign in 8859-15
    };
    for (const auto& c : cases) {
        // The length -1 used below means "up to the terminator", hence the closing 0.
        char in[2] = {static_cast<char>(c.byte), 0};
        WideChar wide[4];
        ASSERT_NE(NarrowToWideCP(c.codePage, in, -1, wide, 4), nullptr) << c.codePage;
        EXPECT_EQ(wide[0], c.unit) << c.codePage;
        char out[4];
        ASSERT_NE(WideToNarrowCP(c.codePage, wide, -1, out, 4), nullptr);
        EXPECT_EQ(static_cast<unsigned char>(out[0]), c.byte) << c.codePage;
    }
    // Every ISO page glibc knows round-trips its defined bytes.
    for (std::uint32_t cp = CP_ISO_8859_FIRST; cp <= CP_ISO_8859_LAST; ++cp) {
        if (!IsSupportedCodePage(cp))
            continue;
        std::string all;
        // Byte 0 is included here, which works because the string functions go by the string's
        // size and do not stop at a zero.
        for (int b = 0; b < 256; ++b)
            all.push_back(static_cast<char>(b));
        std::u16string wide;
        ASSERT_TRUE(NarrowToWideString(cp, all, wide));
        for (int b = 0; b < 256; ++b) {
            // A byte the page leaves undefined was converted to U+FFFD, which cannot be mapped
            // back to it.
            if (wide[b] == 0xFFFD)
                continue;
            std::string back;
            WideToNarrowString(cp, std::u16string(1, wide[b]), back);
            EXPECT_EQ(static_cast<unsigned char>(back[0]), b) << cp;
        }
    }
    EXPECT_FALSE(IsSupportedCodePage(28602)) << "there is no ISO 8859-12";
    EXPECT_FALSE(IsSupportedCodePage(437));
    WideChar wide[4];
    EXPECT_EQ(NarrowToWideCP(437, "a", -1, wide, 4), nullptr);
}

TEST(WideChar, CharactersAPageCannotShowBecomeQuestionMarks)
{
    char out[16];
    // Greek alpha in Latin-1, and a character outside the BMP as one '?'.
    const char16_t text[] = u"a\u03B1b\U0001F600c";
    // Units U+D83D and U+DE00 form one character, so the six input units give only five output
    // bytes.
    ASSERT_NE(WideToNarrowCP(28591, text, -1, out, sizeof(out)), nullptr);
    EXPECT_STREQ(out, "a?b?c");
}

TEST(WideChar, ExplicitLengthConvertsOnlyThatManyAndTerminates)
{
    WideChar wide[8];
    // Starts at 99 so that a call that did not set the count would be noticed. The count leaves
    // out the terminator.
    std::size_t written = 99;
    ASSERT_NE(NarrowToWideCP(28591, "abcdef", 3, wide, 4, &written), nullptr);
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(std::u16string(wide), u"abc");
    EXPECT_EQ(NarrowToWideCP(28591, "abcdef", 3, wide, 3), nullptr);

    char narrow[8];
    // One unit becomes the two bytes C3 A9, which with the terminator fill the capacity of 3
    // exactly; the "xyz" after it is not touched.
    ASSERT_NE(WideToNarrowCP(CP_UTF8, u"\u00E9xyz", 1, narrow, 3, &written), nullptr);
    EXPECT_EQ(written, 2u);
    EXPECT_STREQ(narrow, "\xC3\xA9");
}

TEST(WideChar, Utf8AgreesWithGlibcOverTheWholeRange)
{
    // Every code point outside the surrogates, in steps that hit each length class.
    std::u16string wide;
    // Single steps up to 0x3000 cover both length changes there, at 0x80 and 0x800; larger steps
    // then sample the rest, including the four-byte range.
    for (char32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x3000 ? 1 : 97)) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        if (cp < 0x10000) {
            wide.push_back(static_cast<char16_t>(cp));
        } else {
            // Splits the 20 bits above 0x10000 into two halves of ten: U+10FFFF leaves 0xFFFFF,
            // giving U+DBFF and U+DFFF.
            wide.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            wide.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    std::string utf8;
    ASSERT_TRUE(WideToNarrowString(CP_UTF8, wide, utf8));
    std::u16string reference;
    // The reference is decoded from our own UTF-8 output, so iconv both has to accept those bytes
    // and has to arrive at the original units.
    ASSERT_TRUE(IconvToUtf16("UTF-8", utf8, reference));
    EXPECT_EQ(reference, wide);
    std::u16string back;
    ASSERT_TRUE(NarrowToWideString(CP_UTF8, utf8, back));
    EXPECT_EQ(back, wide);
}

TEST(WideChar, InvalidUtf8BecomesReplacementCharacters)
{
    struct Case {
        const char* bytes;
        std::u16string expected;
    };
    // Each invalid byte yields its own U+FFFD: the cut-off pair E2 82 gives two, not one for the
    // whole sequence.
    const Case cases[] = {
        {"a\x80z", u"a\uFFFDz"},                   // stray continuation byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},             // overlong "/"
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},   // encoded surrogate
        {"\xE2\x82", u"\uFFFD\uFFFD"},             // truncated euro sign
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
    };
    for (const auto& c : cases) {
        std::u16string out;
        ASSERT_TRUE(NarrowToWideString(CP_UTF8, c.bytes, out));
        EXPECT_EQ(out, c.expected) << c.bytes;
    }
}

TEST(WideChar, ConvertsUtf8DocumentToDisplayPage)
{
    std::string out;
    // Goes through UTF-16: CE B1 is alpha, U+03B1, which is E1 in the Greek page, and beta follows
    // as E2. ASCII passes unchanged.
    ASSERT_TRUE(ConvertCodePage(CP_UTF8, 28597, "\xCE\xB1\xCE\xB2 = ab", out));
    EXPECT_EQ(out, "\xE1\xE2 = ab");
    EXPECT_FALSE(ConvertCodePage(CP_UTF8, 28602, "x", out));
}

}  // namespace
