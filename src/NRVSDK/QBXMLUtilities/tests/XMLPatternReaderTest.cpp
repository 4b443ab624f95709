/*
 * Exercises XMLPatternReader and the encoding functions around it: which patterns fire and with
 * what content, how errors and aborts travel back, how memory is used, and how text is converted.
 * Most tests add patterns first and then run Load, which detects the encoding, sets the code page
 * group and lets XMLSAXParse drive the reader through Adapter; others send events straight to
 * HandleSAXEvent. Fired turns the callbacks into strings that are compared with expected lists.
 * CountingAllocator stands in for the plain heap where live blocks or refused requests matter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "NRVUtilities/IQBMemAllocator.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "QBXMLUtilities/XMLEncoding.hpp"
#include "QBXMLUtilities/XMLPatternReader.hpp"
#include "QBXMLUtilities/XMLSAXParse.hpp"

namespace {

// Counts live blocks and can refuse the n-th allocation.
class CountingAllocator : public IQBMemAllocator {
public:
    void* Allocate(std::uint32_t size) override
    {
        if (failAt >= 0 && allocations++ == failAt)
            return nullptr;
        void* p = heap.Allocate(size);
        // A request the heap itself turns down is not counted, so live is the number of blocks
        // still owed to Free.
        if (p != nullptr) {
            ++live;
            peak = std::max(peak, live);
        }
        return p;
    }
    void Free(void* block) override
    {
        --live;
        heap.Free(block);
    }
    virtual ~CountingAllocator() = default;

    Win32Allocator heap;
    int live = 0;
    int peak = 0;
    int allocations = 0;
    // Zero-based number of the request to refuse, so 0 refuses the very first. Only that one is
    // refused and later ones go to the heap again. A negative value refuses none.
    int failAt = -1;
};

// The range is inclusive, so its length is last - first + 1. A null first gives an empty string,
// but r itself must not be null.
std::string Str(const XMLSAXRange* r)
{
    return r->first == nullptr ? std::string() : std::string(r->first, static_cast<std::size_t>(r->last - r->first + 1));
}

// The loaders' adapter: names and texts copied into terminated strings,
// leading blanks of texts dropped, empty texts skipped.
struct Adapter {
    // The element has to be started before its attributes are sent, because the reader attaches
    // them to the current element. The loop ends at the first nonzero result, which goes back to
    // the parser and stops the parse. The strings behind c_str() live only until the end of the
    // call they are passed to.
    static std::int32_t Start(void* u, const XMLSAXRange*, const XMLSAXRange*, const XMLSAXRange* q,
                              const XMLSAXAttributeList* attrs)
    {
        auto* reader = static_cast<XMLPatternReader*>(u);
        std::int32_t rc = reader->HandleSAXEvent(XMLPR_EVENT_ELEMENT_START, Str(q).c_str(), nullptr);
        for (int i = 0; i < attrs->count && rc == 0; ++i)
            rc = reader->HandleSAXEvent(XMLPR_EVENT_ATTRIBUTE, Str(&attrs->entries[i].qualifiedName).c_str(),
                                        Str(&attrs->entries[i].value).c_str());
        return rc;
    }
    static std::int32_t End(void* u, const XMLSAXRange*, const XMLSAXRange*, const XMLSAXRange* q)
    {
        return static_cast<XMLPatternReader*>(u)->HandleSAXEvent(XMLPR_EVENT_ELEMENT_END, Str(q).c_str(), nullptr);
    }
    static std::int32_t Chars(void* u, const XMLSAXRange* t)
    {
        std::string text = Str(t);
        // For a text of blanks only, find_first_not_of gives npos and erase removes everything, so
        // the text is then skipped. Only the space character counts: a leading tab or line break
        // stays and protects the blanks behind it.
        text.erase(0, text.find_first_not_of(' '));
        if (!text.empty())
            static_cast<XMLPatternReader*>(u)->HandleSAXEvent(XMLPR_EVENT_TEXT, nullptr, text.c_str());
        return 0;
    }
};

// The loader protocol: from the first "<", detect the encoding, set the code
// page of the language group, parse.
std::int32_t Load(XMLPatternReader& reader, const std::string& doc, std::int32_t group, XMLSAXError* rec = nullptr)
{
    // Starting at the first "<" steps over a byte order mark or anything else before the markup.
    // Without a "<" the reader is left untouched.
    const char* text = std::strchr(doc.c_str(), '<');
    if (text == nullptr)
        return -1;
    reader.DetectEncoding(text);
    reader.SetCodePageGroup(group);
    // Value initialization sets the remaining handlers to null, so only characters, element starts
    // and element ends reach the reader.
    XMLSAXContentHandlers h{};
    h.Characters = Adapter::Chars;
    h.StartElement = Adapter::Start;
    h.EndElement = Adapter::End;
    XMLSAXLexicalHandlers l{};
    XMLSAXErrorHandlers e{};
    XMLSAXError scratch{};
    // The length is given as 0, so the end of the document is found from its terminating zero. The
    // text pointer looks into doc, which therefore has to stay alive for the whole parse.
    return XMLSAXParse(text, 0, &reader, &h, &l, &e, rec != nullptr ? rec : &scratch);
}

// What each callback saw: "id:path text [attr=value ...]".
struct Fired {
    std::vector<std::string> calls;
    // Pattern id whose callback asks for an abort. The tests use positive ids, so -1 matches none
    // of them.
    int abortOn = -1;
    static std::int32_t Callback(std::int32_t id, XMLPatternNode* root, XMLPatternNode* current, void* user,
                                 std::int32_t* abort)
    {
        auto* f = static_cast<Fired*>(user);
        std::string path;
        // Walks from the current node up to the root and puts each name in front: Y, then its
        // parent X, gives "/X/Y".
        for (XMLPatternNode* n = current; n != nullptr; n = n->GetParent())
            path = "/" + std::string(n->GetName()) + path;
        // The blank after the path is written even when there is no text. An empty element thus
        // reads "1:/X/Y " and one with only an attribute has two blanks, as in "1:/X/Y  id=b".
        std::string s = std::to_string(id) + ":" + path + " " + current->GetText();
        for (int i = 0; i < current->GetAttributeCount(); ++i)
            s += std::string(" ") + current->GetAttribute(i)->GetName() + "=" + current->GetAttribute(i)->GetValue();
        EXPECT_EQ(root->GetParent(), nullptr);
        // The callback comes before a first child is attached or, for an element without children,
        // at its end, so there is never a child to see.
        EXPECT_EQ(current->GetChildCount(), 0);
        f->calls.push_back(s);
        if (id == f->abortOn)
            *abort = 1;
        // A result derived from the id lets a test tell which callback ran last. It is nonzero for
        // the ids used here and yet does not stop the parse; only *abort does that.
        return id * 10;
    }
};

struct FiringCase {
    const char* name;
    std::vector<std::pair<std::string, std::int32_t>> patterns;  // id < 0: catch-all with id -id
    std::string doc;
    std::vector<std::string> expected;
};

TEST(XMLPatternReader, FiresTheFirstMatchingPatternOncePerElement)
{
    // Patterns are tried in the order they were added and the first match takes the element, which
    // is why a leading catch-all hides "X/Y". The catch-all does not fire for the root, so "7:/X "
    // is missing from its lists. In "one&amp;two" the reference splits the text into several
    // calls, and the node keeps the last piece, "two". Text after a first child, such as "post",
    // comes too late for the callback.
    const std::vector<FiringCase> cases = {
        {"X/Y: direct children of the root only",
         {{"X/Y", 1}},
         "<X><Y>a</Y><Y><Z/></Y><Q><Y>no</Y></Q><Y/></X>",
         {"1:/X/Y a", "1:/X/Y ", "1:/X/Y "}},
        {"element with children fires before them with the text before the first child",
         {{"X/Y", 1}, {"X/Y/Z", 2}},
         "<X><Y k=\"v\">pre<Z>z1</Z>post<Z>z2</Z></Y></X>",
         {"1:/X/Y pre k=v", "2:/X/Y/Z z1", "2:/X/Y/Z z2"}},
        {"later text chunk replaces the earlier one",
         {{"X/T", 1}},
         "<X><T>one&amp;two</T></X>",
         {"1:/X/T two"}},
        {"catch-all added first hides every other pattern",
         {{"*", -7}, {"X/Y", 1}},
         "<X><Y><Z/></Y></X>",
         {"7:/X/Y ", "7:/X/Y/Z "}},
        {"catch-all added last catches what the others leave",
         {{"X/Y", 1}, {"*", -7}},
         "<X><Y/><W/></X>",
         {"1:/X/Y ", "7:/X/W "}},
        {"root name is matched exactly",
         {{"Unit/Y", 1}, {"unitsystem/Y", 2}, {"UnitSystem/Y", 3}},
         "<UnitSystem><Y/></UnitSystem>",
         {"3:/UnitSystem/Y "}},
        {"the root itself",
         {{"X", 1}},
         "<X><Y/></X>",
         {"1:/X "}},
        {"attribute predicate",
         {{"X/Y[@id='b']", 1}, {"/ X / Y [ @id = 'c']", 2}},
         "<X><Y id=\"a\"/><Y id=\"b\"/><Y id=\"c\"/><Y idx=\"b\"/></X>",
         {"1:/X/Y  id=b", "2:/X/Y  id=c"}},
        {"child predicate is accepted and not checked",
         {{"X/Y[Name='q']", 1}},
         "<X><Y/><Y><Name>r</Name></Y></X>",
         {"1:/X/Y ", "1:/X/Y "}},
        {"first matching pattern wins",
         {{"X/Y", 1}, {"X/Y", 2}},
         "<X><Y/></X>",
         {"1:/X/Y "}},
        {"the node of an ended element keeps nothing of it for the next one",
         {{"R/E", 1}, {"R/C/D", 2}},
         "<R><E a=\"a long value of the first\" b=\"2\">first text</E><E c=\"3\"/><E>t</E>"
         "<A><B x=\"1\">bt</B></A><C><D/></C></R>",
         {"1:/R/E first text a=a long value of the first b=2", "1:/R/E  c=3", "1:/R/E t", "2:/R/C/D "}},
        {"deep path",
         {{"UnitSystem/UnitTypes/UnitType/Units/Unit", 4}},
         "<UnitSystem><UnitTypes><UnitType id=\"utLength\"><Units><Unit id=\"m\">metre</Unit><Unit id=\"km\"/>"
         "</Units></UnitType></UnitTypes></UnitSystem>",
         {"4:/UnitSystem/UnitTypes/UnitType/Units/Unit metre id=m", "4:/UnitSystem/UnitTypes/UnitType/Units/Unit  id=km"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the reader and so destroyed after it: the reader gives its blocks back
        // to this heap when it goes.
        Win32Allocator heap;
        XMLPatternReader reader(&heap);
        Fired fired;
        // The sign in the table only marks a catch-all: -7 is registered as id 7 with a last
        // argument of 1, while 1 is registered as id 1 with 0.
        for (const auto& [text, id] : c.patterns)
            ASSERT_EQ(reader.AddPattern(text.c_str(), id < 0 ? -id : id, Fired::Callback, &fired, id < 0 ? 1 : 0), 0)
                << text;
        ASSERT_EQ(Load(reader, c.doc, 1), 0);
        EXPECT_EQ(fired.calls, c.expected);
        reader.Reset();
    }
}

// A null callback is accepted when the pattern is added, but such a pattern does not use up the
// match: the second one with the same path still fires.
TEST(XMLPatternReader, PatternWithoutCallbackIsSkipped)
{
    Win32Allocator heap;
    XMLPatternReader reader(&heap);
    Fired fired;
    ASSERT_EQ(reader.AddPattern("X/Y", 1, nullptr, nullptr, 0), 0);
    ASSERT_EQ(reader.AddPattern("X/Y", 2, Fired::Callback, &fired, 0), 0);
    ASSERT_EQ(Load(reader, "<X><Y/></X>", 1), 0);
    EXPECT_EQ(fired.calls, std::vector<std::string>{"2:/X/Y "});
    // Fired returns ten times the id, so 20 means that pattern 2 ran last.
    EXPECT_EQ(reader.GetLastCallbackResult(), 20);
}

// Leading slashes and blanks around names are ignored, whereas an empty or blank name in the
// middle or at the end gives -5. A predicate needs a name, "=" and a quoted value, which may be
// empty, and after "]" only a further step or the end may follow.
TEST(XMLPatternReader, PatternSyntax)
{
    struct Case {
        const char* pattern;
        std::int32_t expected;
    };
    const std::vector<Case> cases = {
        {"A", 0},
        {"A/B/C", 0},
        {"///A/B", 0},
        {"  A  /  B  ", 0},
        {"A/B[@id='x']", 0},
        {"A/B[ @id = 'x']/C", 0},
        {"A/B[id='x']", 0},
        {"A/B[@a='']", 0},
        {"", -5},
        {"/", -5},
        {"A//B", -5},
        {"A/", -5},
        {"A/ /B", -5},
        {"A/B[@id='x'", -5},
        {"A/B[@id=x]", -5},
        {"A/B[@id='x' ]", -5},  // the closing quote must come right before "]"
        {"A/B[@='x']", -5},
        {"A/B[@a'x']", -5},
        {"A/B[a=]", -5},
        {"A/B[@id='x']C", -5},
    };
    for (const auto& c : cases) {
        // A fresh reader for each pattern keeps a rejected one from influencing the next. The null
        // user pointer does no harm because no document is parsed here, so the callback does not
        // run.
        Win32Allocator heap;
        XMLPatternReader reader(&heap);
        EXPECT_EQ(reader.AddPattern(c.pattern, 1, Fired::Callback, nullptr, 0), c.expected) << c.pattern;
    }
    Win32Allocator heap;
    XMLPatternReader reader(&heap);
    EXPECT_EQ(reader.AddPattern(nullptr, 1, Fired::Callback, nullptr, 0), -5);
}

TEST(XMLPatternReader, AbortingCallbackStopsTheParse)
{
    Win32Allocator heap;
    XMLPatternReader reader(&heap);
    Fired fired;
    fired.abortOn = 2;
    ASSERT_EQ(reader.AddPattern("X/A", 1, Fired::Callback, &fired, 0), 0);
    ASSERT_EQ(reader.AddPattern("X/B", 2, Fired::Callback, &fired, 0), 0);
    XMLSAXError rec{};
    // The second element sets *abort, the reader answers the event with -6, and the parser gives
    // up with -1. The record keeps the reader's own answer in callbackResult next to code 23, and
    // the third element is never reported.
    ASSERT_EQ(Load(reader, "<X><A/><B/><A/></X>", 1, &rec), -1);
    EXPECT_EQ(rec.code, 23u);
    EXPECT_EQ(static_cast<std::int32_t>(rec.callbackResult), -6);
    EXPECT_EQ(fired.calls, (std::vector<std::string>{"1:/X/A ", "2:/X/B "}));
}

TEST(XMLPatternReader, EventsWithoutCurrentElementAndUnknownEvents)
{
    Win32Allocator heap;
    XMLPatternReader reader(&heap);
    // Text, an end tag and an attribute all need a current element, and before the first start
    // there is none. An unknown event number has its own result, -3.
    EXPECT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_TEXT, nullptr, "t"), -2);
    EXPECT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_ELEMENT_END, "a", nullptr), -2);
    EXPECT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_ATTRIBUTE, "a", "v"), -2);
    EXPECT_EQ(reader.HandleSAXEvent(7, "a", nullptr), -3);
    ASSERT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_ELEMENT_START, "r", nullptr), 0);
    // A null value is stored as an empty string, so GetValue can be read without a null check, as
    // GetText can for an element that had no text.
    ASSERT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_ATTRIBUTE, "k", nullptr), 0);
    XMLPatternNode* root = reader.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetText(), "");
    EXPECT_STREQ(root->FindAttribute("k")->GetValue(), "");
    // Names are compared with case. A missing name or an index outside the list gives null, not an
    // error.
    EXPECT_EQ(root->FindAttribute("K"), nullptr);
    EXPECT_EQ(root->GetAttribute(1), nullptr);
    EXPECT_EQ(root->GetChild(0), nullptr);
    EXPECT_EQ(root->GetChild(-1), nullptr);
    ASSERT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_ELEMENT_END, "r", nullptr), 0);
    EXPECT_EQ(reader.GetRoot(), root);  // kept until Reset
    // A second root has nothing to hang on.
    EXPECT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_ELEMENT_START, "r2", nullptr), -2);
    // The refused second root has not become the current element, so text for it is refused as
    // well.
    EXPECT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_TEXT, nullptr, "t"), -2);
}

TEST(XMLPatternReader, NestingDeeperThanTheFlagsIsRefused)
{
    CountingAllocator heap;
    {
        XMLPatternReader reader(&heap);
        Fired fired;
        ASSERT_EQ(reader.AddPattern("*", 1, Fired::Callback, &fired, 1), 0);
        for (int depth = 0; depth < XMLPatternReader::kMaxDepth; ++depth)
            ASSERT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_ELEMENT_START, "e", nullptr), 0) << depth;
        // A refused start must leave the current element as it was. After 10000 refusals exactly
        // kMaxDepth end events are still accepted below, which shows that none of the refused
        // elements was counted.
        for (int i = 0; i < 10000; ++i)
            ASSERT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_ELEMENT_START, "e", nullptr), -4);
        for (int depth = 0; depth < XMLPatternReader::kMaxDepth; ++depth)
            ASSERT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_ELEMENT_END, "e", nullptr), 0) << depth;
        // The number is kMaxDepth less the root, which a catch-all does not report: 100 - 1 = 99.
        // It has to change together with the limit.
        EXPECT_EQ(fired.calls.size(), 99u);  // every element but the root
    }
    // Checked after the inner scope has ended, because the reader holds on to its blocks until it
    // is destroyed or reset.
    EXPECT_EQ(heap.live, 0);
}

TEST(XMLPatternReader, MemoryFollowsDepthNotLength)
{
    std::string doc = "<TaskData>";
    // Each round adds two elements and closes both, so however long the document gets, no more
    // than three elements are open at once.
    for (int i = 0; i < 5000; ++i)
        doc += "<TSK A=\"TSK" + std::to_string(i) + "\" B=\"name\"><TIM D=\"4\"/></TSK>";
    doc += "</TaskData>";
    CountingAllocator heap;
    {
        XMLPatternReader reader(&heap);
        Fired fired;
        ASSERT_EQ(reader.AddPattern("TaskData/TSK/TIM", 1, Fired::Callback, &fired, 0), 0);
        ASSERT_EQ(Load(reader, doc, 1), 0);
        EXPECT_EQ(fired.calls.size(), 5000u);
        // A loose bound that covers the pattern as well as the nodes. Keeping a node for each
        // ended element would need more than 10000 blocks at the same time.
        EXPECT_LT(heap.peak, 40);
    }
    EXPECT_EQ(heap.live, 0);
}

TEST(XMLPatternReader, AllocatesForTheFirstElementsOnly)
{
    // Nodes, attributes and their buffers of ended elements serve the next
    // ones: ten times the elements take not one allocation more.
    std::vector<int> allocations;
    for (int count : {100, 1000}) {
        std::string doc = "<TaskData>";
        for (int i = 0; i < count; ++i)
            doc += "<TSK A=\"TSK" + std::to_string(i) + "\" B=\"name\">text<TIM D=\"4\" E=\"" + std::to_string(i) +
                   "\"/></TSK><PFD/>";
        doc += "</TaskData>";
        CountingAllocator heap;
        {
            XMLPatternReader reader(&heap);
            Fired fired;
            ASSERT_EQ(reader.AddPattern("TaskData/TSK/TIM", 1, Fired::Callback, &fired, 0), 0);
            ASSERT_EQ(Load(reader, doc, 1), 0);
            EXPECT_EQ(fired.calls.size(), static_cast<std::size_t>(count));
            // The last callback must show the values of its own element, for 100 rounds "E=99",
            // and nothing left over from the elements whose node it took over.
            EXPECT_EQ(fired.calls.back(), "1:/TaskData/TSK/TIM  D=4 E=" + std::to_string(count - 1));
        }
        EXPECT_EQ(heap.live, 0);
        allocations.push_back(heap.allocations);
    }
    EXPECT_EQ(allocations[0], allocations[1]);
}

// The loaders hand the parser's ranges over as they are: a range is read to
// its end and not beyond, and a NUL in it ends it as it ends a C string.
TEST(XMLPatternReader, RangesAreReadToTheirEndOrFirstNul)
{
    struct Case {
        const char* name;
        std::string_view element;
        std::string_view attributeName;
        std::string_view value;
        std::string_view text;
        std::string expected;
    };
    // The length is spelled out because a view made from the literal alone would end at the NUL.
    // substr(2) covers "GH", the NUL and "IJ" and is expected to read as "GH"; substr(1) likewise
    // reads as "FGH".
    const std::string_view buffer("EFGH\0IJ", 7);
    const std::vector<Case> cases = {
        {"ranges inside longer text", buffer.substr(0, 1), std::string_view("kx", 1), std::string_view("vwxyz", 2),
         std::string_view("txt and more", 3), "1:/R/E txt k=vw"},
        {"a NUL ends a value and a text", "E", "k", buffer.substr(2), buffer.substr(1), "1:/R/E FGH k=GH"},
        {"a NUL ends a name", std::string_view("E\0F", 3), std::string_view("k\0z", 3), "v", "", "1:/R/E  k=v"},
        {"empty ranges", "E", "k", std::string_view(), std::string_view(), "1:/R/E  k="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Win32Allocator heap;
        XMLPatternReader reader(&heap);
        Fired fired;
        ASSERT_EQ(reader.AddPattern("R/E", 1, Fired::Callback, &fired, 0), 0);
        // The view covers only the "R" of "Rx". If the reader went on to the terminating zero, the
        // root would be called "Rx" and the pattern "R/E" would not match.
        ASSERT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_ELEMENT_START, std::string_view("Rx", 1), std::string_view()), 0);
        ASSERT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_ELEMENT_START, c.element, std::string_view()), 0);
        ASSERT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_ATTRIBUTE, c.attributeName, c.value), 0);
        // An empty text is not sent at all, just as Adapter skips it.
        if (!c.text.empty()) {
            ASSERT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_TEXT, std::string_view(), c.text), 0);
        }
        ASSERT_EQ(reader.HandleSAXEvent(XMLPR_EVENT_ELEMENT_END, c.element, std::string_view()), 0);
        EXPECT_EQ(fired.calls, std::vector<std::string>{c.expected});
    }
}

TEST(XMLPatternReader, EveryAllocationFailureIsReportedWithoutLeaks)
{
    const std::string doc = "<X a=\"1\"><Y b=\"2\" c=\"3\">text<Z/></Y><Y/></X>";
    int failures = 0;
    // Each pass refuses a later request than the one before, starting with the first, so the
    // failure moves through adding the patterns and then through the parse. The limit of 200 ends
    // the loop even if no pass ever succeeds.
    for (int failAt = 0; failAt < 200; ++failAt) {
        CountingAllocator heap;
        heap.failAt = failAt;
        std::int32_t rc = 0;
        {
            XMLPatternReader reader(&heap);
            Fired fired;
            // A failure while adding a pattern comes back directly as -1, and then nothing is
            // parsed.
            rc = reader.AddPattern("X/Y[@b='2']", 1, Fired::Callback, &fired, 0);
            if (rc == 0)
                rc = reader.AddPattern("X/Y/Z", 2, Fired::Callback, &fired, 0);
            if (rc == 0) {
                XMLSAXError rec{};
                rc = Load(reader, doc, 1, &rec);
                // During the parse the failure takes a longer way: the reader answers an event
                // with -1, and the parser stores that in callbackResult under code 23.
                if (rc != 0) {
                    EXPECT_EQ(rec.code, 23u);
                    EXPECT_EQ(static_cast<std::int32_t>(rec.callbackResult), -1);
                }
            } else {
                EXPECT_EQ(rc, -1);
            }
        }
        // The reader has been destroyed by now, so whatever it had built before the refused
        // request must have been given back.
        EXPECT_EQ(heap.live, 0) << "fail at " << failAt;
        if (rc == 0)
            break;  // past the last allocation
        ++failures;
    }
    // Makes sure that the loop did not end after a few passes and so leave most of the failure
    // points untried.
    EXPECT_GT(failures, 10);
}

// ---- encodings -----------------------------------------------------------------
// Expected bytes of the code pages were taken from Python's codecs.

TEST(XMLPatternReader, DetectsTheDeclaredEncoding)
{
    struct Case {
        const char* declaration;
        std::int32_t group;
    };
    // The encoding name is matched without regard to case, in either kind of quotes and with
    // blanks around "=". It counts only inside the XML declaration: the attribute of the same name
    // on the element "a" is ignored.
    const std::vector<Case> cases = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0},
        {"<?xml version=\"1.0\" encoding = 'UTF-8'?>", 0},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>", 2},
        {"<?xml version=\"1.0\" encoding=\"iso-8859-4\"?>", 3},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-5\"?>", 4},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-7\"?>", 5},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-9\"?>", 6},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>", 7},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 1},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", 99},
        {"<?xml version=\"1.0\"?><a encoding=\"UTF-8\"/>", 99},
        {"<a/>", 99},
    };
    for (const auto& c : cases) {
        Win32Allocator heap;
        XMLPatternReader reader(&heap);
        EXPECT_EQ(reader.GetEncodingGroup(), 1);
        reader.DetectEncoding(c.declaration);
        // 99 stands for a declaration that is not recognized, after which the group must still
        // have its initial value 1. ISO-8859-1 ends at 1 too, so these cases cannot be told apart
        // by the group.
        EXPECT_EQ(reader.GetEncodingGroup(), c.group == 99 ? 1 : c.group) << c.declaration;
    }
}

TEST(XMLPatternReader, CodePageGroupsAndLanguages)
{
    Win32Allocator heap;
    XMLPatternReader reader(&heap);
    EXPECT_EQ(reader.GetCodePageGroup(), 1);
    EXPECT_EQ(reader.GetCodePage(), 28591u);
    // Groups 2 to 7 have pages of their own. The others tried here, 0, 8 and -1, fall back to
    // 28591, the page of group 1.
    const std::vector<std::pair<std::int32_t, std::uint32_t>> pages = {
        {0, 28591}, {1, 28591}, {2, 28592}, {3, 28594}, {4, 28595}, {5, 28597}, {6, 28599}, {7, 28605}, {8, 28591}, {-1, 28591}};
    for (const auto& [group, page] : pages) {
        reader.SetCodePageGroup(group);
        EXPECT_EQ(reader.GetCodePage(), page) << group;
    }
    // Language codes are matched in lower case only, so "HU" falls back to group 1, as do unlisted
    // codes, the empty string and null.
    const std::vector<std::pair<const char*, std::int32_t>> languages = {
        {"hu", 2}, {"cs", 2}, {"sk", 2}, {"pl", 2}, {"hr", 2}, {"ro", 2}, {"sr", 2}, {"sl", 2}, {"lv", 3},
        {"lt", 3}, {"et", 3}, {"ru", 4}, {"bg", 4}, {"el", 5}, {"tr", 6}, {"de", 1}, {"en", 1}, {"", 1},
        {"HU", 1}, {nullptr, 1}};
    for (const auto& [code, group] : languages)
        EXPECT_EQ(XMLCodePageGroupForLanguage(code), group) << (code ? code : "null");
    XMLSetLanguage("ru");
    EXPECT_EQ(XMLGetLanguage(), "ru");
    EXPECT_EQ(XMLCodePageGroupForLanguage(XMLGetLanguage().c_str()), 4);
    // The language is set by free functions and not held by a reader, so it would stay set for
    // later tests. Null clears it to the empty string.
    XMLSetLanguage(nullptr);
    EXPECT_EQ(XMLGetLanguage(), "");
}

TEST(XMLPatternReader, DecodesUTF8Sequences)
{
    struct Case {
        std::string bytes;
        std::uint32_t value;
        std::size_t advance;
    };
    // For C3 A9 the payload bits are 3 and 0x29, and 3 * 64 + 0x29 = 0xE9. The old five- and
    // six-byte forms are decoded too, while overlong forms, stray continuation bytes and cut
    // sequences give 0xFFFF.
    const std::vector<Case> cases = {
        {"A", 0x41, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF8\x88\x80\x80\x80", 0x200000, 5},
        {"\xFC\x84\x80\x80\x80\x80", 0x4000000, 6},
        {"\xC0\x80", 0xFFFF, 2},          // overlong NUL
        {"\xE0\x80\xAF", 0xFFFF, 3},      // overlong "/"
        {"\xF0\x80\x80\xAF", 0xFFFF, 4},  // overlong
        {"\xC3(", 0xFFFF, 1},             // missing continuation: stop at "("
        {"\xE2\x82", 0xFFFF, 2},          // cut at the end: stop at the zero byte
        {"\x80", 0xFFFF, 1},
        {"\xFE", 0xFFFF, 1},
        {"\xFF", 0xFFFF, 1},
    };
    for (const auto& c : cases) {
        const char* cursor = c.bytes.c_str();
        EXPECT_EQ(XMLDecodeUTF8(&cursor), c.value) << testing::PrintToString(c.bytes);
        // The cursor stops at the byte that broke a sequence, not behind it. In C3 followed by "("
        // it moves by 1, so "(" is read next as a character of its own. At a cut end it stays on
        // the zero byte, so a loop over the text still finds its end.
        EXPECT_EQ(static_cast<std::size_t>(cursor - c.bytes.c_str()), c.advance) << testing::PrintToString(c.bytes);
    }
}

struct TextCase {
    const char* name;
    std::string declaration;
    // Selects the target page. Together with the declared encoding it decides whether anything is
    // converted: in these cases that takes a UTF-8 declaration and a group other than 0.
    std::int32_t group;
    std::string text;
    std::string expected;
};

TEST(XMLPatternReader, ConvertsTextsAndValuesIntoTheCodePage)
{
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const std::vector<TextCase> cases = {
        {"e acute in 28591", utf8, 1, "caf\xC3\xA9", "caf\xE9"},
        {"emoji becomes ?", utf8, 1, "a\xF0\x9F\x98\x80z", "a?z"},
        {"euro in 28605", utf8, 7, "\xE2\x82\xAC", "\xA4"},
        {"cyrillic in 28595", utf8, 4, "\xD0\x94\xD0\xB0", "\xB4\xD0"},
        {"greek in 28597", utf8, 5, "\xCE\xA9", "\xD9"},
        {"polish in 28592", utf8, 2, "\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xA3\xF3" "d\xBC"},
        {"turkish in 28599", utf8, 6, "\xC4\x9F", "\xF0"},
        {"character outside the page becomes ?", utf8, 1, "\xD0\x94", "?"},
        {"invalid UTF-8 becomes ?", utf8, 1, "a\xC3(b\xFF\xC0\x80z", "a?(b??z"},
        {"UTF-8 encoded surrogate becomes ?", utf8, 1, "\xED\xA0\x80", "?"},
        {"ISO-8859-1 document passes unchanged", latin, 1, "caf\xE9 \xC3\xA9", "caf\xE9 \xC3\xA9"},
        {"group 0 switches conversion off", utf8, 0, "caf\xC3\xA9", "caf\xC3\xA9"},
        {"plain ASCII in 28595", utf8, 4, "Field 12 (a+b)", "Field 12 (a+b)"},
        {"long text cut to 1000 characters", utf8, 1, std::string(600, 'a') + std::string(600, 'b'),
         std::string(600, 'a') + std::string(400, 'b')},
        {"long text of two-byte characters", utf8, 1, [] {
             std::string s;
             for (int i = 0; i < 1500; ++i)
                 s += "\xC3\xA9";
             return s;
         }(), std::string(1000, '\xE9')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Win32Allocator heap;
        XMLPatternReader reader(&heap);
        struct Seen {
            std::string text, value;
        } seen;
        // A lambda without captures converts to the plain function pointer AddPattern takes, so
        // its results have to leave through the user pointer. It copies the strings, because the
        // node is used again for later elements.
        ASSERT_EQ(reader.AddPattern("R/E", 1,
                                    [](std::int32_t, XMLPatternNode*, XMLPatternNode* e, void* u, std::int32_t*) {
                                        auto* s = static_cast<Seen*>(u);
                                        s->text = e->GetText();
                                        s->value = e->FindAttribute("v")->GetValue();
                                        return 0;
                                    },
                                    &seen, 0),
                  0);
        // The same text goes into the attribute and the content, so one expected string checks
        // both. It is inserted without escaping and so must not contain quotes or markup. The
        // three bytes in front are a UTF-8 byte order mark, which Load steps over.
        const std::string doc = "\xEF\xBB\xBF" + c.declaration + "<R><E v=\"" + c.text + "\">" + c.text + "</E></R>";
        ASSERT_EQ(Load(reader, doc, c.group), 0);
        EXPECT_EQ(seen.text, c.expected);
        EXPECT_EQ(seen.value, c.expected);
    }
}

// A value of a UTF-8 document is converted when first read, and a value a
// pattern compares is compared as converted: the predicate and every later
// read, of the element and of its ancestors, see the same bytes.
TEST(XMLPatternReader, ValuesAreConvertedOnceWhenFirstRead)
{
    Win32Allocator heap;
    XMLPatternReader reader(&heap);
    std::vector<std::string> seen;
    // The value in the predicate is written in code page bytes, not in UTF-8. "caf\xC3\xA9" in the
    // document is converted to "caf\xE9" before the comparison and matches; "cafe" does not, so
    // the callback runs once.
    ASSERT_EQ(reader.AddPattern("R/P/E[@v='caf\xE9']", 1,
                                [](std::int32_t, XMLPatternNode*, XMLPatternNode* e, void* u, std::int32_t*) {
                                    auto* s = static_cast<std::vector<std::string>*>(u);
                                    // Reading everything twice would expose a second conversion: a
                                    // lone E9 is not valid UTF-8, so "caf\xE9" would come back as
                                    // "caf?".
                                    for (int i = 0; i < 2; ++i) {
                                        s->push_back(e->FindAttribute("v")->GetValue());
                                        s->push_back(e->GetText());
                                        s->push_back(e->GetParent()->GetAttribute(0)->GetValue());
                                        s->push_back(e->GetParent()->GetText());
                                    }
                                    return 0;
                                },
                                &seen, 0),
              0);
    const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><P w=\"\xC5\x81\xC3\xB3" "d\xC5\xBA\">"
                            "\xC3\xA9t\xC3\xA9<E v=\"caf\xC3\xA9\">\xE2\x82\xAC</E><E v=\"cafe\"/></P></R>";
    // Group 2 selects page 28592, which has the Polish letters of the attribute but no euro sign,
    // hence the "?" in the expected list.
    ASSERT_EQ(Load(reader, doc, 2), 0);
    const std::vector<std::string> once = {"caf\xE9", "?", "\xA3\xF3" "d\xBC", "\xE9t\xE9"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(seen, twice);
}

TEST(XMLPatternReader, HugeAttributeInAUTF8DocumentIsCut)
{
    // The first value is 10 * 2^20 characters long, far beyond the limit for converted text. The
    // short second one shows that the reader still works normally after the cut.
    const std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><E v=\"" + std::string(10u << 20, 'x') +
                            "\"/><E v=\"\xC3\xA9\"/></R>";
    Win32Allocator heap;
    XMLPatternReader reader(&heap);
    std::vector<std::size_t> sizes;
    ASSERT_EQ(reader.AddPattern("R/E", 1,
                                [](std::int32_t, XMLPatternNode*, XMLPatternNode* e, void* u, std::int32_t*) {
                                    static_cast<std::vector<std::size_t>*>(u)->push_back(
                                        std::strlen(e->FindAttribute("v")->GetValue()));
                                    return 0;
                                },
                                &sizes, 0),
              0);
    ASSERT_EQ(Load(reader, doc, 1), 0);
    // The huge value is cut to 1000 characters. The second is two bytes in UTF-8 but one byte in
    // page 28591, so its length is 1.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1000, 1}));
}

}  // namespace
