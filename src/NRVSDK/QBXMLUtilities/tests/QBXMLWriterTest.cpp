#include <gtest/gtest.h>

#include <expat.h>

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "OSWrapper/Assert.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/QBXMLWriter.hpp"
#include "SAXRecorder.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

// Collects the bytes in memory; can be told to fail from the n-th write on.
struct StringSink : IQBByteWriter {
    std::string bytes;
    int writes = 0;
    int failFrom = -1;
    std::int32_t Write(const void* b, std::uint32_t n) override
    {
        if (failFrom >= 0 && writes >= failFrom)
            return QBXMLWRTR_SHORT_FILE_WRITE;
        ++writes;
        bytes.append(static_cast<const char*>(b), n);
        return 0;
    }
};

// The writer's destructors assert on unclosed documents and elements; the
// default handler would stop the test thread, so the tests count instead.
struct AssertionCounter {
    static inline std::vector<std::string> seen;
    AssertionHandler previous;
    AssertionCounter()
    {
        seen.clear();
        previous = SetAssertionHandler([](const char* e, const char*, int) { seen.emplace_back(e); });
    }
    ~AssertionCounter() { SetAssertionHandler(previous); }
};

std::string Format(const char* format, double value, int precision = -1)
{
    char text[400];
    if (precision < 0)
        std::snprintf(text, sizeof(text), format, value);
    else
        std::snprintf(text, sizeof(text), format, precision, value);
    return text;
}

TEST(QBXMLWRTRElement, WritesElementsEscapedAndNested)
{
    struct Case {
        const char* name;
        void (*build)(StringSink&);
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"empty element", [](StringSink& s) {
             QBXMLWRTRElement e;
             ASSERT_EQ(e.Open("Empty", &s), 0);
             ASSERT_EQ(e.Close(), 0);
         }, "<Empty />"},
        {"attribute value escaped", [](StringSink& s) {
             QBXMLWRTRElement e;
             ASSERT_EQ(e.Open("E", &s), 0);
             ASSERT_EQ(e.AddAttribute("v", "a<b"), 0);
             ASSERT_EQ(e.Close(), 0);
         }, "<E v=\"a&lt;b\" />"},
        {"all five markup characters in text and attribute", [](StringSink& s) {
             QBXMLWRTRElement e;
             ASSERT_EQ(e.Open("E", &s), 0);
             ASSERT_EQ(e.AddAttribute("v", "<>&'\""), 0);
             ASSERT_EQ(e.AddText("x<>&'\"y"), 0);
             ASSERT_EQ(e.Close(), 0);
         }, "<E v=\"&lt;&gt;&amp;&apos;&quot;\">x&lt;&gt;&amp;&apos;&quot;y</E>"},
        {"TAB, LF and CR by reference in attributes, raw in text", [](StringSink& s) {
             QBXMLWRTRElement e;
             ASSERT_EQ(e.Open("E", &s), 0);
             ASSERT_EQ(e.AddAttribute("v", "a\tb\nc\rd"), 0);
             ASSERT_EQ(e.AddText("a\tb\nc"), 0);
             ASSERT_EQ(e.Close(), 0);
         }, "<E v=\"a&#9;b&#10;c&#13;d\">a\tb\nc</E>"},
        {"two texts, one >", [](StringSink& s) {
             QBXMLWRTRElement e;
             ASSERT_EQ(e.Open("T", &s), 0);
             ASSERT_EQ(e.AddText("one"), 0);
             ASSERT_EQ(e.AddText("two"), 0);
             ASSERT_EQ(e.Close(), 0);
         }, "<T>onetwo</T>"},
        {"numbers and booleans", [](StringSink& s) {
             QBXMLWRTRElement e;
             ASSERT_EQ(e.Open("N", &s), 0);
             ASSERT_EQ(e.AddIntAttribute("i", INT32_MIN), 0);
             ASSERT_EQ(e.AddUIntAttribute("u", UINT32_MAX), 0);
             ASSERT_EQ(e.AddFloatAttribute("f", 2.5, 255), 0);
             ASSERT_EQ(e.AddFloatAttribute("g", -0.125, 1), 0);
             ASSERT_EQ(e.AddFloatAttribute("z", 3.0, 0), 0);
             ASSERT_EQ(e.AddBoolAttribute("t", true), 0);
             ASSERT_EQ(e.AddBoolAttribute("b", false), 0);
             ASSERT_EQ(e.Close(), 0);
         }, "<N i=\"-2147483648\" u=\"4294967295\" f=\"2.500000\" g=\"" + Format("%.*f", -0.125, 1) +
                "\" z=\"3\" t=\"true\" b=\"false\" />"},
        {"children nest", [](StringSink& s) {
             QBXMLWRTRElement root, a, b;
             ASSERT_EQ(root.Open("R", &s), 0);
             ASSERT_EQ(root.AddAttribute("k", "1"), 0);
             ASSERT_EQ(root.AddChildElement("A", &a), 0);
             ASSERT_EQ(a.AddText("t"), 0);
             ASSERT_EQ(a.AddChildElement("B", &b), 0);
             ASSERT_EQ(b.Close(), 0);
             ASSERT_EQ(a.Close(), 0);
             ASSERT_EQ(root.AddChildElement("B", &b), 0);  // an element object can be reused once closed
             ASSERT_EQ(b.Close(), 0);
             ASSERT_EQ(root.Close(), 0);
         }, "<R k=\"1\"><A>t<B /></A><B /></R>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StringSink sink;
        c.build(sink);
        EXPECT_EQ(sink.bytes, c.expected);
    }
}

TEST(QBXMLWRTRElement, FloatFormatsFollowPrintf)
{
    struct Case {
        double value;
        std::uint8_t precision;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {1.005, 2, Format("%.*f", 1.005, 2)},
        {1.005, 255, Format("%f", 1.005)},
        {-123456.789, 3, Format("%.*f", -123456.789, 3)},
        {0.1, 20, Format("%.*f", 0.1, 20)},
        {DBL_MAX, 255, Format("%f", DBL_MAX)},
    };
    for (const auto& c : cases) {
        StringSink sink;
        QBXMLWRTRElement e;
        ASSERT_EQ(e.Open("F", &sink), 0);
        ASSERT_EQ(e.AddFloatAttribute("v", c.value, c.precision), 0);
        ASSERT_EQ(e.Close(), 0);
        EXPECT_EQ(sink.bytes, "<F v=\"" + c.expected + "\" />");
    }
    EXPECT_EQ(Format("%f", 1.005).size(), 8u);  // six decimals

    // A number too wide for the formatting buffer is refused, not cut.
    StringSink sink;
    QBXMLWRTRElement e;
    ASSERT_EQ(e.Open("F", &sink), 0);
    EXPECT_EQ(e.AddFloatAttribute("v", DBL_MAX, 200), QBXMLWRTR_FORMAT_ERROR);
    EXPECT_EQ(e.Close(), 0);
    EXPECT_EQ(sink.bytes, "<F />");
}

TEST(QBXMLWRTRElement, EscapesLongTextAcrossTheBufferBoundary)
{
    // 299 plain bytes then entities: every entity straddles a refill.
    std::string text(299, 'a');
    std::string expected(299, 'a');
    for (int i = 0; i < 200; ++i) {
        text += "&<\"x";
        expected += "&amp;&lt;&quot;x";
    }
    StringSink sink;
    QBXMLWRTRElement e;
    ASSERT_EQ(e.Open("L", &sink), 0);
    ASSERT_EQ(e.AddText(text.c_str()), 0);
    ASSERT_EQ(e.Close(), 0);
    EXPECT_EQ(sink.bytes, "<L>" + expected + "</L>");
}

TEST(QBXMLWRTRElement, MisuseReturnsWrongStateAndWritesNothing)
{
    StringSink sink;
    QBXMLWRTRElement e, child, fresh;
    EXPECT_EQ(fresh.AddAttribute("a", "1"), QBXMLWRTR_WRONG_STATE);
    EXPECT_EQ(fresh.AddText("t"), QBXMLWRTR_WRONG_STATE);
    EXPECT_EQ(fresh.AddChildElement("c", &child), QBXMLWRTR_WRONG_STATE);
    EXPECT_EQ(fresh.Close(), QBXMLWRTR_WRONG_STATE);

    ASSERT_EQ(e.Open("E", &sink), 0);
    EXPECT_EQ(e.Open("E", &sink), QBXMLWRTR_WRONG_STATE);
    ASSERT_EQ(e.AddText("t"), 0);
    const std::string before = sink.bytes;
    EXPECT_EQ(e.AddAttribute("late", "1"), QBXMLWRTR_WRONG_STATE);
    EXPECT_EQ(sink.bytes, before);
    ASSERT_EQ(e.AddChildElement("C", &child), 0);
    EXPECT_EQ(e.AddChildElement("D", &child), QBXMLWRTR_WRONG_STATE);  // child still open
    EXPECT_EQ(child.Close(), 0);
    EXPECT_EQ(e.AddText("after child"), QBXMLWRTR_WRONG_STATE);
    EXPECT_EQ(e.AddAttribute("late", "1"), QBXMLWRTR_WRONG_STATE);
    EXPECT_EQ(e.Close(), 0);
    EXPECT_EQ(e.Close(), QBXMLWRTR_WRONG_STATE);
    EXPECT_EQ(sink.bytes, "<E>t<C /></E>");
}

TEST(QBXMLWRTRElement, WriteFailuresAreReturnedAndTheStateIsKept)
{
    AssertionCounter asserts;
    {
        QBXMLWRTRElement e;
        EXPECT_EQ(e.Open("E", nullptr), QBXMLWRTR_WRITE_ERROR);
        EXPECT_EQ(e.State(), QBXMLWRTRElement::kClosed);
    }
    StringSink sink;
    QBXMLWRTRElement e;
    ASSERT_EQ(e.Open("E", &sink), 0);
    sink.failFrom = sink.writes;
    EXPECT_EQ(e.AddAttribute("a", "1"), QBXMLWRTR_WRITE_ERROR);
    EXPECT_EQ(e.State(), QBXMLWRTRElement::kStartTagOpen);
    EXPECT_EQ(e.AddIntAttribute("a", 1), QBXMLWRTR_WRITE_ERROR);
    EXPECT_EQ(e.Close(), QBXMLWRTR_CLOSE_ERROR);
    EXPECT_EQ(e.State(), QBXMLWRTRElement::kStartTagOpen);
    sink.failFrom = -1;
    EXPECT_EQ(e.Close(), 0);
    EXPECT_TRUE(asserts.seen.empty());

    {
        QBXMLWRTRElement left;
        ASSERT_EQ(left.Open("Left", &sink), 0);
    }
    EXPECT_EQ(asserts.seen, std::vector<std::string>{"State == _QBXMLWRTR_ELEMENT_STATE_CLOSED_"});
}

// ---- files -------------------------------------------------------------------

bool HaveXmllint()
{
    return std::system("xmllint --version >/dev/null 2>&1") == 0;
}

// Returns xmllint's verdict and its messages.
bool XmllintAccepts(const std::filesystem::path& file, std::string& messages)
{
    const std::filesystem::path log = file.string() + ".lint";
    const std::string cmd = "xmllint --noout '" + file.string() + "' >'" + log.string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    messages = testsupport::ReadFileBytes(log);
    return rc == 0;
}

TEST(QBXMLWriter, DeclarationAndByteOrderMark)
{
    testsupport::TempDir dir;
    struct Case {
        const char* encoding;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"UTF-8", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><R />"},
        {"utf-8", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><R />"},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R />"},
        {nullptr, "<?xml version=\"1.0\"?><R />"},
    };
    int i = 0;
    for (const auto& c : cases) {
        // The same document into a file and into memory.
        for (const bool inMemory : {false, true}) {
            const auto path = dir.Path() / ("d" + std::to_string(i++) + ".xml");
            QBXMLWriter w;
            ASSERT_EQ(inMemory ? w.BeginMemoryDoc() : w.BeginDoc(path.c_str()), 0);
            EXPECT_EQ(w.BeginMemoryDoc(), QBXMLWRTR_WRONG_STATE);
            ASSERT_EQ(w.WriteDeclaration("1.0", c.encoding), 0);
            EXPECT_EQ(w.WriteDeclaration("1.0", c.encoding), QBXMLWRTR_WRONG_STATE) << "only at the start";
            QBXMLWRTRElement root;
            ASSERT_EQ(w.CreateRootElement("R", &root), 0);
            ASSERT_EQ(root.Close(), 0);
            ASSERT_EQ(w.CloseRootElement(&root), 0);
            ASSERT_EQ(w.EndDoc(), 0);
            EXPECT_EQ(inMemory ? w.Bytes() : testsupport::ReadFileBytes(path), c.expected);
            EXPECT_EQ(inMemory, !std::filesystem::exists(path));
        }
    }
}

// The root closed by the writer always ends with its end tag, however little
// it holds; one its caller already closed is left as it is.
TEST(QBXMLWriter, CloseRootElementEndsTheRootWithItsEndTag)
{
    const struct {
        const char* name;
        std::function<void(QBXMLWRTRElement&)> fill;
        bool closedByCaller;
        const char* expected;
    } kCases[] = {
        {"empty", [](QBXMLWRTRElement&) {}, false, "<R></R>"},
        {"attributes", [](QBXMLWRTRElement& r) { r.AddAttribute("A", "1"); }, false, "<R A=\"1\"></R>"},
        {"text", [](QBXMLWRTRElement& r) { r.AddText("t"); }, false, "<R>t</R>"},
        {"child",
         [](QBXMLWRTRElement& r) {
             QBXMLWRTRElement child;
             r.AddChildElement("C", &child);
             child.Close();
         },
         false, "<R><C /></R>"},
        {"closed by its caller", [](QBXMLWRTRElement&) {}, true, "<R />"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        QBXMLWriter w;
        ASSERT_EQ(w.BeginMemoryDoc(), 0);
        QBXMLWRTRElement root;
        ASSERT_EQ(w.CreateRootElement("R", &root), 0);
        c.fill(root);
        if (c.closedByCaller) {
            ASSERT_EQ(root.Close(), 0);
        }
        EXPECT_EQ(w.CloseRootElement(&root), 0);
        EXPECT_EQ(root.State(), QBXMLWRTRElement::kClosed);
        ASSERT_EQ(w.EndDoc(), 0);
        EXPECT_EQ(w.Bytes(), c.expected);
    }
}

TEST(QBXMLWriter, DocumentStateAndFileErrors)
{
    testsupport::TempDir dir;
    const auto path = dir.Path() / "held.xml";
    testsupport::WriteFileBytes(path, "old");

    QBXMLWriter w;
    QBXMLWRTRElement root;
    EXPECT_EQ(w.CreateRootElement("R", &root), QBXMLWRTR_WRONG_STATE);
    EXPECT_EQ(w.WriteDeclaration("1.0", "UTF-8"), QBXMLWRTR_WRONG_STATE);
    EXPECT_EQ(w.EndDoc(), QBXMLWRTR_WRONG_STATE);
    EXPECT_EQ(w.BeginDoc((dir.Path() / "no" / "such" / "folder.xml").c_str()), QBXMLWRTR_OPEN_ERROR);

    ASSERT_EQ(w.BeginDoc(path.c_str()), 0);
    EXPECT_EQ(w.BeginDoc(path.c_str()), QBXMLWRTR_WRONG_STATE);
    // Not at position 0: the file already holds bytes, and they are kept.
    EXPECT_EQ(w.WriteDeclaration("1.0", "UTF-8"), QBXMLWRTR_WRONG_STATE);
    ASSERT_EQ(w.CreateRootElement("R", &root), 0);
    ASSERT_EQ(root.Close(), 0);
    ASSERT_EQ(w.EndDoc(), 0);
    EXPECT_EQ(testsupport::ReadFileBytes(path), "old<R />");
}

TEST(QBXMLWriter, FullMediumIsReportedAtTheEnd)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this host";
    QBXMLWriter w;
    ASSERT_EQ(w.BeginDoc("/dev/full"), 0);
    QBXMLWRTRElement root;
    ASSERT_EQ(w.CreateRootElement("R", &root), 0);
    ASSERT_EQ(root.Close(), 0);
    EXPECT_EQ(w.EndDoc(), QBXMLWRTR_SHORT_WRITE_AT_END);
}

TEST(QBXMLWriter, AssertsWhenDestroyedWithAnOpenDocument)
{
    AssertionCounter asserts;
    testsupport::TempDir dir;
    {
        QBXMLWriter w;
        ASSERT_EQ(w.BeginDoc((dir.Path() / "open.xml").c_str()), 0);
    }
    {
        QBXMLWriter w;
        ASSERT_EQ(w.BeginDoc((dir.Path() / "v.xml").c_str()), 0);
        EXPECT_EQ(w.WriteDeclaration("", "UTF-8"), QBXMLWRTR_WRONG_STATE);
        EXPECT_EQ(w.EndDoc(), 0);
    }
    EXPECT_EQ(asserts.seen, (std::vector<std::string>{"State == _QBXMLWRITER_STATE_DOC_CLOSED_", "verLen > 0"}));
}

// What the writer produces must be read back by independent tools and by our
// own parser with exactly the names, values and texts that were written.
TEST(QBXMLWriter, OutputPassesXmllintAndRoundTrips)
{
    struct Written {
        std::string name;
        std::vector<std::pair<std::string, std::string>> attributes;
        std::string text;
    };
    const std::vector<Written> rows = {
        {"CTR", {{"A", "CTR1"}, {"B", "Smith & Sons <\"Farm\"> 'North'"}}, ""},
        {"PFD", {{"A", "PFD1"}, {"C", "Feld \xE9t\xE9 \xFC"}}, "text with <markup> & 'quotes' \"both\""},
        {"TSK", {{"A", "TSK1"}, {"B", ""}}, std::string(1000, 'z') + "&&&"},
        {"WKR", {{"A", "WKR1"}, {"B", "tab\tline\ncarriage\rend"}}, ""},
    };
    testsupport::TempDir dir;
    for (const char* encoding : {"ISO-8859-1", "UTF-8"}) {
        SCOPED_TRACE(encoding);
        const auto path = dir.Path() / (std::string(encoding) + ".xml");
        {
            QBXMLWriter w;
            ASSERT_EQ(w.BeginDoc(path.c_str()), 0);
            ASSERT_EQ(w.WriteDeclaration("1.0", encoding), 0);
            QBXMLWRTRElement root;
            ASSERT_EQ(w.CreateRootElement("ISO11783_TaskData", &root), 0);
            ASSERT_EQ(root.AddIntAttribute("VersionMajor", 4), 0);
            ASSERT_EQ(root.AddFloatAttribute("Scale", 0.25, 3), 0);
            ASSERT_EQ(root.AddBoolAttribute("Flag", true), 0);
            for (const auto& r : rows) {
                QBXMLWRTRElement e;
                ASSERT_EQ(root.AddChildElement(r.name.c_str(), &e), 0);
                for (const auto& [n, v] : r.attributes)
                    ASSERT_EQ(e.AddAttribute(n.c_str(), v.c_str()), 0);
                if (!r.text.empty()) {
                    ASSERT_EQ(e.AddText(r.text.c_str()), 0);
                }
                ASSERT_EQ(e.Close(), 0);
            }
            ASSERT_EQ(root.Close(), 0);
            ASSERT_EQ(w.EndDoc(), 0);
        }
        const std::string bytes = testsupport::ReadFileBytes(path);
        // Only the ISO-8859-1 file is valid as written with 8-bit texts; the
        // UTF-8 one is checked by our parser, which takes bytes as they are.
        if (std::string(encoding) == "ISO-8859-1") {
            if (HaveXmllint()) {
                std::string messages;
                EXPECT_TRUE(XmllintAccepts(path, messages)) << messages;
            } else {
                std::printf("xmllint not installed: skipping its check\n");
            }
            XML_Parser p = XML_ParserCreate(nullptr);
            EXPECT_EQ(XML_Parse(p, bytes.data(), static_cast<int>(bytes.size()), 1), XML_STATUS_OK)
                << XML_ErrorString(XML_GetErrorCode(p));
            XML_ParserFree(p);
        }

        SAXRecorder r;
        ASSERT_EQ(r.Parse(bytes), 0);
        std::vector<std::string> expected = {"SD0,7",
                                             "S|ISO11783_TaskData|ISO11783_TaskData |VersionMajor|VersionMajor=4 "
                                             "|Scale|Scale=" + Format("%.*f", 0.25, 3) + " |Flag|Flag=true"};
        for (const auto& row : rows) {
            std::string s = "S|" + row.name + "|" + row.name;
            for (const auto& [n, v] : row.attributes)
                s += " |" + n + "|" + n + "=" + v;
            expected.push_back(s);
            if (!row.text.empty())
                expected.push_back("T" + row.text);
            expected.push_back("E|" + row.name + "|" + row.name);
        }
        expected.push_back("E|ISO11783_TaskData|ISO11783_TaskData");
        expected.push_back("ED0,7");
        EXPECT_EQ(r.events, expected);
    }
}

TEST(QBXMLWriter, Utf8OutputWithUtf8TextPassesXmllint)
{
    if (!HaveXmllint())
        GTEST_SKIP() << "xmllint not installed";
    testsupport::TempDir dir;
    const auto path = dir.Path() / "u.xml";
    QBXMLWriter w;
    ASSERT_EQ(w.BeginDoc(path.c_str()), 0);
    ASSERT_EQ(w.WriteDeclaration("1.0", "UTF-8"), 0);
    QBXMLWRTRElement root, child;
    ASSERT_EQ(w.CreateRootElement("UnitSystem", &root), 0);
    ASSERT_EQ(root.AddAttribute("name", "M\xC3\xA9trique & <co>"), 0);
    ASSERT_EQ(root.AddChildElement("Unit", &child), 0);
    ASSERT_EQ(child.AddText("\xE2\x82\xAC / \xC2\xB0"), 0);
    ASSERT_EQ(child.Close(), 0);
    ASSERT_EQ(root.Close(), 0);
    ASSERT_EQ(w.EndDoc(), 0);
    std::string messages;
    EXPECT_TRUE(XmllintAccepts(path, messages)) << messages;
}

}  // namespace
