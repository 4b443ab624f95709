/*
 * Checks blank trimming, rounding to a 16-bit range and the adapters that connect the SAX parser
 * to the pattern reader. The first two are table tests on plain values. The adapter tests parse
 * small documents in memory: a pattern callback sees each matching element, and the test compares
 * what the callback recorded or printed. Length limits show up as parse errors that carry the
 * adapter's own code.
 */
#include "UnitSystem/CommonFunctions.hpp"

#include "NRVUtilities/Win32Allocator.hpp"
#include "QBXMLUtilities/XMLPatternReader.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

TEST(TrimSpaces, RemovesOnlyBlanksAtBothEnds)
{
    // Only the space character is trimmed, so tabs and line feeds stay. The last case passes its
    // length of 6 explicitly to get a zero character into the string; the result stops before it
    // and then loses the blank, giving "ab".
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"  a b  ", "a b"},     {"   ", ""},     {"", ""},
        {"\ta b\t", "\ta b\t"}, {" \nx", "\nx"}, {std::string("ab \0cd", 6), "ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimSpaces(c.in), c.out) << "input [" << c.in << "]";
}

// A tie goes to the odd neighbour: 2.5 lies between 2 and 3 and gives 3, while 3.5 lies between 3
// and 4 and also gives 3.
TEST(RoundHalfToOdd, TiesGoToTheOddNeighbourSymmetricallyAboutZero)
{
    struct Case {
        double in;
        int out;
    } cases[] = {
        {0.4, 0},
        {0.6, 1},
        {2.5, 3},
        {3.5, 3},
        {1.5, 1},
        {0.5, 1},
        {4.0, 4},
        {-0.4, 0},
        {-0.6, -1},
        {-1.6, -2},
        {-2.4, -2},
        {-2.5, -3},
        {-3.5, -3},
        {-0.5, -1},
        {-4.0, -4},
        {0.0, 0},
        {32767.0, 32767},
        {-32768.0, -32768},
        // Outside the 16-bit range the result is the nearest end, not wrapped.
        {1e9, 32767},
        {-1e9, -32768},
        {std::numeric_limits<double>::infinity(), 32767},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfToOdd(c.in), c.out) << "input " << c.in;
    // NaN fails every ordered comparison, so clamping to the range cannot be relied on to catch
    // it; 0 is the required result.
    EXPECT_EQ(RoundHalfToOdd(std::nan("")), 0);
}

TEST(RoundHalfToOdd, NegativeIsTheMirrorOfPositive)
{
    // Steps of 0.125 are exact in binary, so real ties are hit between -50 and 50: i = 20 gives
    // 2.5, which must round to 3, and -2.5 to -3.
    for (int i = -400; i <= 400; ++i) {
        const double x = i * 0.125;
        EXPECT_EQ(RoundHalfToOdd(-x), -RoundHalfToOdd(x)) << x;
    }
}

namespace {

struct Seen {
    std::vector<std::string> lines;
};

// Writes one line per element, such as "a[] one=1 two=2". Returning 0 lets the parse go on to the
// next element.
std::int32_t Record(std::int32_t, XMLPatternNode*, XMLPatternNode* current, void* userData, std::int32_t*)
{
    auto* seen = static_cast<Seen*>(userData);
    std::string line = std::string(current->GetName()) + "[" + current->GetText() + "]";
    for (std::int32_t i = 0; i < current->GetAttributeCount(); ++i)
        line += std::string(" ") + current->GetAttribute(i)->GetName() + "=" +
                current->GetAttribute(i)->GetValue();
    seen->lines.push_back(line);
    return 0;
}

// Parses a document through the adapters into a reader whose catch-all
// pattern records every element below the root.
std::int32_t ParseThroughAdapters(const std::string& document, Seen& seen, XMLSAXError& error)
{
    // Declared before the reader so that it is destroyed after it.
    Win32Allocator allocator;
    XMLPatternReader reader(&allocator);
    // EXPECT is used because ASSERT needs a function that returns void. The reader keeps working
    // with the address of seen during the parse, so seen has to outlive it.
    EXPECT_EQ(reader.AddPattern("any", 1, &Record, &seen, 1), 0);
    XMLSAXContentHandlers content{};
    XMLSAXLexicalHandlers lexical{};
    XMLSAXErrorHandlers errors{};
    XMLSetPatternReaderHandlers(content, lexical, errors);
    // Callers pass an error they have not initialised, so it is reset before the parse.
    error = XMLSAXError{};
    const std::int32_t result =
        XMLSAXParse(document.c_str(), document.size(), &reader, &content, &lexical, &errors, &error);
    reader.Reset();
    return result;
}

} // namespace

TEST(XMLAdapters, ElementsAttributesAndTexts)
{
    Seen seen;
    XMLSAXError error;
    ASSERT_EQ(ParseThroughAdapters("<r><!-- c --><?pi x?><a one=\"1\" two=\"2\"/><b>   </b><c>\n  x  </c>"
                                   "<d>  lead</d><e><![CDATA[]]></e><f><![CDATA[ q ]]></f></r>",
                                   seen, error),
              0);
    // The root, the comment and the processing instruction leave no line. Leading blanks are
    // dropped and trailing ones kept, also in CDATA: " q " becomes "q ". The text of c starts with
    // a line feed, which ends the stripping, so its later blanks survive.
    const std::vector<std::string> expected = {"a[] one=1 two=2", "b[]", "c[\n  x  ]",
                                               "d[lead]",         "e[]", "f[q ]"};
    EXPECT_EQ(seen.lines, expected);
}

TEST(XMLAdapters, TextsLongerThanTheBuffersEndTheParse)
{
    // Element names and attribute values fit up to 999 characters, element texts only up to 998.
    // One character more ends the parse instead of cutting the text.
    struct Case {
        std::string document;
        bool accepted;
    } cases[] = {
        {"<r><" + std::string(999, 'n') + "/></r>", true},
        {"<r><" + std::string(1000, 'n') + "/></r>", false},
        {"<r><a v=\"" + std::string(999, 'v') + "\"/></r>", true},
        {"<r><a v=\"" + std::string(1000, 'v') + "\"/></r>", false},
        {"<r><a " + std::string(1000, 'k') + "=\"1\"/></r>", false},
        {"<r><a>" + std::string(998, 't') + "</a></r>", true},
        {"<r><a>" + std::string(999, 't') + "</a></r>", false},
        {"<r><a>" + std::string(100000, 't') + "</a></r>", false},
    };
    for (const auto& c : cases) {
        Seen seen;
        XMLSAXError error;
        const std::int32_t result = ParseThroughAdapters(c.document, seen, error);
        if (c.accepted) {
            EXPECT_EQ(result, 0) << c.document.size();
            EXPECT_EQ(seen.lines.size(), 1u);
        } else {
            EXPECT_EQ(result, -1) << c.document.size();
            // The parser reports only that a callback failed; the reason travels separately in
            // callbackResult.
            EXPECT_EQ(error.code, XMLSAX_ERR_CALLBACK);
            EXPECT_EQ(static_cast<std::int32_t>(error.callbackResult), kXMLAdapterTextTooLong);
        }
    }
}

TEST(XMLAdapters, DumpWritesTheChainToTheRoot)
{
    // A static member function of a local struct has a plain function address, which AddPattern
    // accepts.
    struct Dumper {
        static std::int32_t Dump(std::int32_t, XMLPatternNode*, XMLPatternNode* current, void*, std::int32_t*)
        {
            DumpXMLNodePath(current);
            return 0;
        }
    };
    Win32Allocator allocator;
    XMLPatternReader reader(&allocator);
    ASSERT_EQ(reader.AddPattern("r/a/b", 1, &Dumper::Dump, nullptr, 0), 0);
    XMLSAXContentHandlers content{};
    XMLSAXLexicalHandlers lexical{};
    XMLSAXErrorHandlers errors{};
    XMLSetPatternReaderHandlers(content, lexical, errors);
    XMLSAXError error{};
    const std::string document = "<r k=\"v\"><a>t<b x=\"1\">u</b></a></r>";
    testing::internal::CaptureStdout();
    XMLSAXParse(document.c_str(), document.size(), &reader, &content, &lexical, &errors, &error);
    const std::string out = testing::internal::GetCapturedStdout();
    reader.Reset();
    // Each node prints its name and text, then its attributes, from the matched element up to the
    // root. The root has no text of its own, so its line ends after the two blanks.
    EXPECT_EQ(out, "b  u\nx  1\na  t\nr  \nk  v\n");
}
