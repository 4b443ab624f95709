#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "QBXMLUtilities/XMLSAXParse.hpp"
#include "SAXRecorder.hpp"

namespace {

using Events = std::vector<std::string>;

Events Without(const Events& all, const std::vector<std::string>& prefixes)
{
    Events out;
    for (const auto& e : all) {
        bool skip = false;
        for (const auto& p : prefixes)
            skip = skip || e.rfind(p, 0) == 0;
        if (!skip)
            out.push_back(e);
    }
    return out;
}

struct StreamCase {
    const char* name;
    std::string doc;
    Events expected;  // without the SD/ED framing
};

TEST(XMLSAXParse, ReportsTheEventStreamOfWellFormedDocuments)
{
    const std::vector<StreamCase> cases = {
        {"empty element", "<a/>", {"S|a|a", "E|a|a"}},
        {"declaration gives no callback, PI does",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?proc  some data ?><r/>",
         {"Pproc|some data ", "S|r|r", "E|r|r"}},
        {"PI without data", "<r><?go?></r>", {"S|r|r", "Pgo|", "E|r|r"}},
        {"references in text", "<a>&#65;&#x41;&lt;&gt;&apos;&quot;</a>", {"S|a|a", "TAA<>'\"", "E|a|a"}},
        {"line ends in text become line feeds", "<a>1\r\n2\r3\n4</a>", {"S|a|a", "T1\n2\n3\n4", "E|a|a"}},
        {"attribute line ends become blanks",
         "<a v=\"x\ny\r\nz\rw\" s='q&amp;&#66;'/>",
         {"S|a|a |v|v=x y z w |s|s=q&B", "E|a|a"}},
        {"character data, comment and CDATA",
         "<a> t <!-- note --><![CDATA[<b>&amp;</b>]]></a>",
         {"S|a|a", "T t ", "C note ", "CS", "T<b>&amp;</b>", "CE", "E|a|a"}},
        {"nested elements", "<a><b>x</b><c k=\"1\"/></a>",
         {"S|a|a", "S|b|b", "Tx", "E|b|b", "S|c|c |k|k=1", "E|c|c", "E|a|a"}},
        {"end tag may have blanks", "<a></a \n>", {"S|a|a", "E|a|a"}},
        {"namespaces",
         "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:x p:a=\"1\" b=\"2\"/><y/></r>",
         {"NS=urn:d", "NSp=urn:p", "Surn:d|r|r |xmlns|xmlns=urn:d xmlns|p|xmlns:p=urn:p",
          "Surn:p|x|p:x urn:p|a|p:a=1 |b|b=2", "Eurn:p|x|p:x", "Surn:d|y|y", "Eurn:d|y|y", "Eurn:d|r|r", "NEp",
          "NE"}},
        {"inner declaration hides outer one",
         "<p:a xmlns:p=\"u1\"><p:b xmlns:p=\"u2\"/><p:c/></p:a>",
         {"NSp=u1", "Su1|a|p:a xmlns|p|xmlns:p=u1", "NSp=u2", "Su2|b|p:b xmlns|p|xmlns:p=u2", "Eu2|b|p:b", "NEp",
          "Su1|c|p:c", "Eu1|c|p:c", "Eu1|a|p:a", "NEp"}},
        {"document type with entities and defaults",
         "<!DOCTYPE r SYSTEM \"r.dtd\" [\n"
         "  <!ENTITY e \"E-text\">\n"
         "  <!ENTITY % pe \"<!ENTITY f 'from-pe'>\">\n"
         "  %pe;\n"
         "  <!ATTLIST r v CDATA \"dv\" w CDATA #IMPLIED x (a|b) #FIXED 'a' y CDATA #REQUIRED>\n"
         "  <!ELEMENT r (#PCDATA)>\n"
         "  <!-- in dtd -->\n"
         "]>\n"
         "<r w=\"1\" a=\"&e;&f;\">&e;|&f;</r>",
         {"DSr||r.dtd", "C in dtd ", "DE", "S|r|r |w|w=1 |a|a=E-textfrom-pe |v|v=dv |x|x=a", "TE-text|from-pe",
          "E|r|r"}},
        {"public id", "<!DOCTYPE r PUBLIC 'pub' 'sys'><r/>", {"DSr|pub|sys", "DE", "S|r|r", "E|r|r"}},
        {"first entity declaration wins", "<!DOCTYPE r [<!ENTITY e 'one'><!ENTITY e 'two'>]><r>&e;</r>",
         {"DSr||", "DE", "S|r|r", "Tone", "E|r|r"}},
        {"declared entity in text is not parsed", "<!DOCTYPE r [<!ENTITY e '&amp;x'>]><r>&e;</r>",
         {"DSr||", "DE", "S|r|r", "T&amp;x", "E|r|r"}},
        {"byte-order mark and non-ASCII text", "\xEF\xBB\xBF<r a=\"\xC3\xA9\">\xC3\xA9</r>",
         {"S|r|r |a|a=\xC3\xA9", "T\xC3\xA9", "E|r|r"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SAXRecorder r;
        ASSERT_EQ(r.Parse(c.doc), 0) << (r.errors.empty() ? 0u : r.errors[0].code);
        ASSERT_GE(r.events.size(), 2u);
        EXPECT_EQ(r.events.front(), "SD0,7");
        EXPECT_EQ(r.events.back(), "ED0,7");
        EXPECT_EQ(Events(r.events.begin() + 1, r.events.end() - 1), c.expected);
        EXPECT_TRUE(r.errors.empty());
        EXPECT_TRUE(r.warnings.empty());
    }
}

// Where one piece of text ends and the next begins is visible to a loader
// that keeps only the last piece, so the cut points are checked too.
TEST(XMLSAXParse, CutsCharacterDataAtReferencesAndCarriageReturns)
{
    struct Piece {
        const char* doc;
        std::vector<std::string> pieces;
    };
    const std::vector<Piece> cases = {
        {"<a>x&amp;y</a>", {"x", "&", "y"}},
        {"<a>ab\r\ncd</a>", {"ab", "\n", "cd"}},
        {"<a>ab\ncd</a>", {"ab\ncd"}},
        {"<a/>", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> pieces;
        XMLSAXContentHandlers h{};
        h.Characters = [](void* u, const XMLSAXRange* t) -> std::int32_t {
            static_cast<std::vector<std::string>*>(u)->push_back(SAXRecorder::Str(t));
            return 0;
        };
        XMLSAXLexicalHandlers l{};
        XMLSAXErrorHandlers e{};
        XMLSAXError rec{};
        ASSERT_EQ(XMLSAXParse(c.doc, 0, &pieces, &h, &l, &e, &rec), 0) << c.doc;
        EXPECT_EQ(pieces, c.pieces) << c.doc;
    }
}

TEST(XMLSAXParse, EmptyElementReportsTheSameRangesForStartAndEnd)
{
    struct Seen {
        XMLSAXRange startName{}, endName{};
        int starts = 0, ends = 0;
    } seen;
    XMLSAXContentHandlers h{};
    h.StartElement = [](void* u, const XMLSAXRange*, const XMLSAXRange*, const XMLSAXRange* q,
                        const XMLSAXAttributeList*) -> std::int32_t {
        auto* s = static_cast<Seen*>(u);
        s->startName = *q;
        ++s->starts;
        return 0;
    };
    h.EndElement = [](void* u, const XMLSAXRange*, const XMLSAXRange*, const XMLSAXRange* q) -> std::int32_t {
        auto* s = static_cast<Seen*>(u);
        s->endName = *q;
        ++s->ends;
        return 0;
    };
    XMLSAXLexicalHandlers l{};
    XMLSAXErrorHandlers e{};
    XMLSAXError rec{};
    const char* doc = "<root/>";
    ASSERT_EQ(XMLSAXParse(doc, 7, &seen, &h, &l, &e, &rec), 0);
    EXPECT_EQ(seen.starts, 1);
    EXPECT_EQ(seen.ends, 1);
    EXPECT_EQ(seen.startName.first, doc + 1);
    EXPECT_EQ(seen.startName.last, doc + 4);
    EXPECT_EQ(seen.endName.first, seen.startName.first);
    EXPECT_EQ(seen.endName.last, seen.startName.last);
}

std::string ManyAttributes(int n)
{
    std::string d = "<a";
    for (int i = 0; i < n; ++i)
        d += " a" + std::to_string(i) + "=\"v\"";
    return d + "/>";
}

std::string Nested(int depth)
{
    std::string d;
    for (int i = 0; i < depth; ++i)
        d += "<e>";
    for (int i = 0; i < depth; ++i)
        d += "</e>";
    return d;
}

std::string NamespaceAttributes(int n)
{
    std::string d;
    for (int i = 0; i < n; ++i)
        d += " xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
    return d;
}

std::string ManyNamespaces(int n)
{
    return "<a" + NamespaceAttributes(n) + "/>";
}

const std::string kNestedNamespaces = "<o" + NamespaceAttributes(13) + "><a" + NamespaceAttributes(13) + "/></o>";

struct ErrorCase {
    const char* name;
    std::string doc;
    std::uint32_t code;
    std::uint32_t line;
    std::uint32_t column;
};

TEST(XMLSAXParse, ReportsErrorsWithCodeLineAndColumn)
{
    const std::vector<ErrorCase> cases = {
        {"end tag does not match", "<a></b>", 2, 1, 7},
        {"end tag mismatch on a later line", "<a>\n  <b>\n</c  >", 2, 3, 4},
        {"end tag without open element", "<a/></a>", 2, 1, 8},
        {"unclosed element at the end", "<a><b></b>", 2, 1, 11},
        {"unclosed element, end on a new line", "<a>\n<b/>\n", 2, 3, 1},
        {"out of memory: entity nested too deep in attribute",
         "<!DOCTYPE a [<!ENTITY e1 '&e2;'><!ENTITY e2 '&e3;'><!ENTITY e3 '&e4;'><!ENTITY e4 '&e5;'>"
         "<!ENTITY e5 '&e6;'><!ENTITY e6 'x'>]>\n<a v=\"&e1;\"/>",
         4, 2, 7},
        {"second colon", "<a:b:c/>", 5, 1, 5},
        {"document ends inside a tag", "<a x=\"1\"", 7, 1, 9},
        {"document ends inside a comment", "<a><!-- x", 7, 1, 10},
        {"document ends inside CDATA", "<a><![CDATA[x", 7, 1, 14},
        {"document ends in the document type", "<!DOCTYPE a [<!ENTITY e 'x'>", 7, 1, 29},
        {"empty document", "", 7, 1, 1},
        {"only a prolog", "<?xml version=\"1.0\"?>\n", 7, 2, 1},
        {"name starts with a digit", "<1a/>", 8, 1, 2},
        {"non-ASCII name", "<\xC3\xA9/>", 8, 1, 2},
        {"upper-case XML target", "<?XML version=\"1.0\"?><a/>", 8, 1, 3},
        {"missing =", "<a b \"1\"/>", 9, 1, 6},
        {"unquoted value", "<a b=1/>", 9, 1, 6},
        {"< in value", "<a b=\"x<y\"/>", 9, 1, 8},
        {"51 open elements", Nested(51), 10, 1, 151},
        {"26 attributes", ManyAttributes(26), 11, 1, static_cast<std::uint32_t>(ManyAttributes(26).find("a25") + 1)},
        {"26 attributes with a default",
         "<!DOCTYPE a [<!ATTLIST a d CDATA 'x'>]>" + ManyAttributes(25), 11, 1,
         static_cast<std::uint32_t>(ManyAttributes(25).find("/>") + 40)},
        {"26 namespace declarations in scope", kNestedNamespaces, 12, 1,
         static_cast<std::uint32_t>(kNestedNamespaces.rfind("xmlns:p12") + 1)},
        {"bad character in character reference", "<a>&#x4G;</a>", 13, 1, 8},
        {"reference without semicolon", "<a>&amp </a>", 13, 1, 8},
        {"empty character reference", "<a>&#;</a>", 13, 1, 6},
        {"character reference above 255", "<a>&#256;</a>", 14, 1, 4},
        {"hex reference above 255 in attribute", "<a\n b='&#x100;'/>", 14, 2, 5},
        {"huge character reference does not overflow", "<a>&#99999999999999999999999;</a>", 14, 1, 4},
        {"undeclared entity", "<a>x&nbsp;</a>", 15, 1, 5},
        {"undeclared entity in attribute", "<a v='&nope;'/>", 15, 1, 7},
        {"undeclared parameter entity", "<!DOCTYPE a [%p;]><a/>", 15, 1, 14},
        {"text before the root", "x<a/>", 16, 1, 1},
        {"text after the root", "<a/>\n x", 16, 2, 2},
        {"second root is text after the root", "<a/>&amp;", 16, 1, 5},
        {"start tag not ended", "<a b='1'/ >", 16, 1, 10},
        {"no blank between attributes", "<a b='1'c='2'/>", 16, 1, 9},
        {"bad declaration in content", "<a><!ELEMENT a ANY></a>", 16, 1, 6},
        {"entity value without quote", "<!DOCTYPE a [<!ENTITY e x>]><a/>", 19, 1, 25},
        {"tag inside the document type", "<!DOCTYPE a [<a/>]><a/>", 19, 1, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SAXRecorder r;
        XMLSAXError rec{};
        ASSERT_EQ(r.Parse(c.doc, &rec), -1);
        EXPECT_EQ(rec.code, c.code);
        EXPECT_EQ(rec.line, c.line);
        EXPECT_EQ(rec.column, c.column);
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].code, c.code);
        EXPECT_EQ(r.events.back().rfind("ED", 0), std::string::npos) << "no end of document after an error";
    }
}

TEST(XMLSAXParse, ElementsAndAttributesAtTheLimitsAreAccepted)
{
    for (const std::string& doc : {Nested(50), ManyAttributes(25), ManyNamespaces(25)}) {
        SAXRecorder r;
        EXPECT_EQ(r.Parse(doc), 0) << doc.substr(0, 60);
    }
}

TEST(XMLSAXParse, UnboundPrefixWarnsOnceAndGoesOn)
{
    SAXRecorder r;
    XMLSAXError rec{};
    ASSERT_EQ(r.Parse("<r>\n <p:x>t</p:x></r>", &rec), 0);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0].code, 17u);
    EXPECT_EQ(r.warnings[0].line, 2u);
    EXPECT_EQ(r.warnings[0].column, 3u);
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(Without(r.events, {"SD", "ED"}), (Events{"S|r|r", "T\n ", "Sp|x|p:x", "Tt", "Ep|x|p:x", "E|r|r"}));
}

TEST(XMLSAXParse, CallbackResultStopsTheParseWithoutCallingTheErrorHandler)
{
    SAXRecorder r;
    XMLSAXContentHandlers h = SAXRecorder::Content();
    h.StartElement = [](void* u, const XMLSAXRange* ns, const XMLSAXRange* l, const XMLSAXRange* q,
                        const XMLSAXAttributeList* a) -> std::int32_t {
        SAXRecorder::OnStartElement(u, ns, l, q, a);
        return SAXRecorder::Str(q) == "stop" ? -6 : 0;
    };
    XMLSAXError rec{};
    const std::string doc = "<a>\n<b/>\n  <stop/><c/></a>";
    ASSERT_EQ(XMLSAXParse(doc.c_str(), doc.size(), &r, &h, &SAXRecorder::Lexical(), &SAXRecorder::Errors(), &rec), -1);
    EXPECT_EQ(rec.code, 23u);
    EXPECT_EQ(static_cast<std::int32_t>(rec.callbackResult), -6);
    EXPECT_EQ(rec.line, 3u);
    EXPECT_EQ(rec.column, 3u);
    EXPECT_TRUE(r.errors.empty());
    r.Flush();
    EXPECT_EQ(r.events.back(), "S|stop|stop");
}

TEST(XMLSAXParse, NullTableFailsWithoutTouchingTheRecord)
{
    XMLSAXContentHandlers h{};
    XMLSAXLexicalHandlers l{};
    XMLSAXErrorHandlers e{};
    XMLSAXError rec{99, 98, 97, 96};
    EXPECT_EQ(XMLSAXParse("<a/>", 4, nullptr, nullptr, &l, &e, &rec), -1);
    EXPECT_EQ(XMLSAXParse("<a/>", 4, nullptr, &h, nullptr, &e, &rec), -1);
    EXPECT_EQ(XMLSAXParse("<a/>", 4, nullptr, &h, &l, nullptr, &rec), -1);
    EXPECT_EQ(rec.code, 99u);
    EXPECT_EQ(rec.callbackResult, 96u);
    // All-null handler tables are valid: nothing is reported.
    EXPECT_EQ(XMLSAXParse("<a>t</a>", 8, nullptr, &h, &l, &e, &rec), 0);
}

// ---- hostile documents ---------------------------------------------------------

std::string Laughs(const std::string& use)
{
    std::string d = "<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
    std::string prev = "lol";
    for (int i = 1; i <= 9; ++i) {
        const std::string name = "lol" + std::to_string(i);
        d += " <!ENTITY " + name + " \"";
        for (int k = 0; k < 10; ++k)
            d += "&" + prev + ";";
        d += "\">\n";
        prev = name;
    }
    return d + "]>\n" + use;
}

// Five levels of wide fan-out: within the depth limit, but 1000^4 bytes.
std::string WideBomb()
{
    std::string d = "<!DOCTYPE r [<!ENTITY w0 \"xxxxxxxxxx\">";
    for (int i = 1; i <= 5; ++i) {
        d += "<!ENTITY w" + std::to_string(i) + " \"";
        for (int k = 0; k < 1000; ++k)
            d += "&w" + std::to_string(i - 1) + ";";
        d += "\">";
    }
    return d + "]><r a=\"&w5;\"/>";
}

std::string ParameterBomb()
{
    std::string d = "<!DOCTYPE r [<!ENTITY % p0 \"<!-- c -->\">";
    for (int i = 1; i <= 5; ++i) {
        d += "<!ENTITY % p" + std::to_string(i) + " \"";
        for (int k = 0; k < 500; ++k)
            d += "%p" + std::to_string(i - 1) + ";";
        d += "\">";
    }
    return d + "%p5;]><r/>";
}

TEST(XMLSAXParse, EntityBombsStopFastWithError4)
{
    struct Bomb {
        const char* name;
        std::string doc;
    };
    const std::vector<Bomb> bombs = {
        {"billion laughs in an attribute", Laughs("<lolz a=\"&lol9;\"/>")},
        {"self-referencing entity", "<!DOCTYPE r [<!ENTITY a \"x&a;\">]><r v=\"&a;\"/>"},
        {"mutually referencing entities", "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"&a;\">]><r v=\"&a;\"/>"},
        {"wide fan-out within the depth limit", WideBomb()},
        {"self-referencing parameter entity", "<!DOCTYPE r [<!ENTITY % p \"%p;\">%p;]><r/>"},
        {"exponential parameter entities", ParameterBomb()},
    };
    for (const auto& b : bombs) {
        SCOPED_TRACE(b.name);
        SAXRecorder r;
        XMLSAXError rec{};
        EXPECT_EQ(r.Parse(b.doc, &rec), -1);
        EXPECT_EQ(rec.code, 4u);
        EXPECT_GE(rec.line, 1u);
    }
}

// Tens of thousands of declarations with names that a byte-sum hash would
// crowd into a few slots, and defaults of other elements: a start tag must
// not walk them all. (Quadratic handling made such a file take minutes.)
TEST(XMLSAXParse, ManyDeclarationsStayCheapToLookUp)
{
    constexpr int n = 50000;
    std::string doc = "<!DOCTYPE r [";
    for (int i = 0; i < n; ++i) {
        char decl[96];
        std::snprintf(decl, sizeof(decl), "<!ENTITY e%06d 'v%d'><!ATTLIST x%06d a CDATA 'd%d'>", i, i, i, i);
        doc += decl;
    }
    doc += "]><r>&e049999;";
    for (int i = 0; i < n; ++i)
        doc += "<y/>";
    doc += "<x000007/><x049999 a=\"own\"/></r>";
    SAXRecorder r;
    ASSERT_EQ(r.Parse(doc), 0);
    const Events body = Without(r.events, {"SD", "ED", "DS", "DE", "S|y", "E|y"});
    EXPECT_EQ(body, (Events{"S|r|r", "Tv49999", "S|x000007|x000007 |a|a=d7", "E|x000007|x000007",
                            "S|x049999|x049999 |a|a=own", "E|x049999|x049999", "E|r|r"}));
}

TEST(XMLSAXParse, BillionLaughsInTextIsDeliveredUnexpanded)
{
    // Text entities are handed over as written, so the bomb cannot go off here.
    SAXRecorder r;
    ASSERT_EQ(r.Parse(Laughs("<lolz>&lol9;</lolz>")), 0);
    const Events body = Without(r.events, {"SD", "ED", "DS", "DE"});
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[1], "T&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;");
}

TEST(XMLSAXParse, DeepNestingStopsAtTheLimit)
{
    SAXRecorder r;
    XMLSAXError rec{};
    EXPECT_EQ(r.Parse(Nested(10000), &rec), -1);
    EXPECT_EQ(rec.code, 10u);
}

TEST(XMLSAXParse, TenMegabyteAttributeIsReadInPlace)
{
    const std::size_t size = 10u * 1024u * 1024u;
    std::string doc = "<a v=\"" + std::string(size, 'x') + "\" w=\"" + std::string(size / 2, 'y') + "&amp;\"/>";
    struct Sizes {
        std::size_t v = 0, w = 0;
        bool inPlace = false;
        const char* doc = nullptr;
    } sizes;
    sizes.doc = doc.c_str();
    XMLSAXContentHandlers h{};
    h.StartElement = [](void* u, const XMLSAXRange*, const XMLSAXRange*, const XMLSAXRange*,
                        const XMLSAXAttributeList* a) -> std::int32_t {
        auto* s = static_cast<Sizes*>(u);
        s->v = SAXRecorder::Str(&a->entries[0].value).size();
        s->w = SAXRecorder::Str(&a->entries[1].value).size();
        s->inPlace = a->entries[0].value.first == s->doc + 6;
        return 0;
    };
    XMLSAXLexicalHandlers l{};
    XMLSAXErrorHandlers e{};
    XMLSAXError rec{};
    ASSERT_EQ(XMLSAXParse(doc.c_str(), doc.size(), &sizes, &h, &l, &e, &rec), 0);
    EXPECT_EQ(sizes.v, size);
    EXPECT_EQ(sizes.w, size / 2 + 1);
    EXPECT_TRUE(sizes.inPlace);

    doc.resize(doc.size() / 3);  // cut inside the first value
    SAXRecorder r;
    ASSERT_EQ(r.Parse(doc, &rec), -1);
    EXPECT_EQ(rec.code, 7u);
}

TEST(XMLSAXParse, EveryTruncationOfADocumentIsAnError)
{
    const std::string doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE ISO11783_TaskData [<!ENTITY v \"4\"><!ATTLIST TSK G CDATA '1'>]>\n"
        "<ISO11783_TaskData VersionMajor=\"&v;\" xmlns:x=\"urn:x\">\n"
        "  <!-- tasks -->\n"
        "  <TSK A=\"TSK1\" B=\"Spray &amp; go\"><x:TIM A=\"2024-01-01T00:00:00\" D=\"4\"/>"
        "<![CDATA[raw]]><?pi data?>&#65;</TSK>\n"
        "</ISO11783_TaskData>";
    {
        SAXRecorder whole;
        ASSERT_EQ(whole.Parse(doc), 0);
    }
    for (std::size_t n = 0; n < doc.size(); ++n) {
        SAXRecorder r;
        XMLSAXError rec{};
        ASSERT_EQ(r.Parse(doc.substr(0, n), &rec), -1) << "cut at " << n;
        EXPECT_TRUE(rec.code == 2 || rec.code == 7 || rec.code == 8 || rec.code == 13 || rec.code == 16)
            << "cut at " << n << " code " << rec.code;
    }
}

TEST(XMLSAXParse, InvalidUTF8IsTextButNeverAName)
{
    // Bytes of 128 and above are data in text and values; a loader decodes them.
    SAXRecorder ok;
    ASSERT_EQ(ok.Parse("<a v=\"\xFF\xC3\">\xC3\x28\xE2\x82\xFE</a>"), 0);
    const std::vector<std::string> bad = {"<\xFF/>", "<a\xC3\xA9/>", "<a \xFE=\"1\"/>", "<a></\x80>"};
    for (const auto& d : bad) {
        SAXRecorder r;
        XMLSAXError rec{};
        EXPECT_EQ(r.Parse(d, &rec), -1);
        EXPECT_TRUE(rec.code == 8 || rec.code == 16) << rec.code;
    }
}

}  // namespace

namespace {

// Seeded byte mutations of a document that uses every construct: each must
// end in success or a known error code, never in a crash (this runs under
// AddressSanitizer in the test build).
TEST(XMLSAXParse, MutatedDocumentsEndInSuccessOrAKnownError)
{
    const std::string seed =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE r [<!ENTITY e 'E&amp;'><!ENTITY % p \"<!ENTITY f 'F'>\">%p;"
        "<!ATTLIST r d CDATA 'dv' x (a|b) #IMPLIED><!ELEMENT r ANY><!-- c -->]>\n"
        "<r xmlns='urn:d' xmlns:q=\"urn:q\" a=\"&e;&f;&#65;\r\n\"><q:s q:k='1'>t&lt;&#x42;&e;\r\n"
        "<![CDATA[<x>]]><?pi d?><!-- k --></q:s><u/></r>\n";
    const std::vector<std::uint32_t> known = {2, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19};
    const std::string alphabet = std::string("<>/&;#x='\"![]?-:% \r\nae") + '\0' + "\xC3\xFF";
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    };
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string doc = seed;
        const int edits = 1 + static_cast<int>(next() % 4);
        for (int k = 0; k < edits; ++k) {
            const std::size_t at = next() % doc.size();
            const char c = alphabet[next() % (alphabet.size())];
            switch (next() % 3) {
            case 0:
                doc[at] = c;
                break;
            case 1:
                doc.insert(doc.begin() + static_cast<std::ptrdiff_t>(at), c);
                break;
            default:
                doc.erase(at, 1 + next() % 8);
                break;
            }
            if (doc.empty())
                doc = "<";
        }
        SAXRecorder r;
        XMLSAXError rec{};
        const std::int32_t rc = r.Parse(doc, &rec);
        if (rc == 0) {
            ++accepted;
            EXPECT_TRUE(r.errors.empty());
            continue;
        }
        ASSERT_EQ(rc, -1);
        ASSERT_NE(std::find(known.begin(), known.end(), rec.code), known.end()) << "code " << rec.code;
        ASSERT_EQ(r.errors.size(), 1u);
        ASSERT_GE(rec.line, 1u);
        ASSERT_GE(rec.column, 1u);
    }
    EXPECT_GT(accepted, 100);
}

}  // namespace
