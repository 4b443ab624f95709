/*
 * Parses a NUL-terminated XML text in one forward pass and reports what it finds through tables of
 * optional callbacks. A cursor passes from the document loop to one reader per kind of markup, and
 * each reader leaves it behind what it consumed. Names, values and texts travel as inclusive
 * pointer ranges, mostly into the caller's text, so that text must stay in place during the parse.
 * Declarations in the document type fill hash tables that later references and start tags look
 * things up in. Failures fill one error record and unwind as false through every reader; running
 * out of memory arrives as an exception and ends in the same record.
 */
#include "QBXMLUtilities/XMLSAXParse.hpp"

#include <array>
#include <cstring>
#include <deque>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kStateContent = 7;

// NUL is not a space, so a loop that skips spaces stops at the end of the text without a length
// check.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Names are ASCII only: a byte of 0x80 or above neither begins nor continues one. A colon cannot
// begin a name either, which is what lets ReadName refuse an empty prefix.
bool IsNameStart(char c)
{
    return IsLetter(c) || c == '_';
}

// The colon counts as a name character here; ReadName limits it to one, while EntityName accepts
// any number.
bool IsNameChar(char c)
{
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '-' || c == '.' || c == ':';
}

// Single characters produced by references and line-end folding are reported
// as ranges into this table, so nothing is allocated for them.
struct ByteTable {
    // Entry i holds byte i, so the address of entry 10 is a ready one-character range for a line
    // feed.
    char bytes[256];
    constexpr ByteTable() : bytes()
    {
        for (int i = 0; i < 256; ++i)
            bytes[i] = static_cast<char>(i);
    }
};
// Static storage keeps these one-character ranges valid for the whole run of the program, unlike a
// range to a local variable.
constexpr ByteTable kBytes;

// Bytes that end a run of character data inside an element.
struct ContentStops {
    // A line feed is not a stop, since it needs no change and can stay inside a run. A carriage
    // return is one because it must be replaced, and NUL because it ends the text.
    bool stop[256];
    constexpr ContentStops() : stop()
    {
        stop[0] = true;
        stop[static_cast<unsigned char>('<')] = true;
        stop[static_cast<unsigned char>('&')] = true;
        stop[static_cast<unsigned char>('\r')] = true;
    }
};
constexpr ContentStops kContentStops;

// Turns a half-open pair into the inclusive form handlers get: begin 100 and end 103 become first
// 100 and last 102. An empty stretch has no inclusive form, so it becomes two null pointers; the
// rest of the code tests first for null to recognise it.
XMLSAXRange MakeRange(const char* begin, const char* end)
{
    if (begin == nullptr || end <= begin)
        return XMLSAXRange{nullptr, nullptr};
    return XMLSAXRange{begin, end - 1};
}

// Only the low eight bits count. The result is one byte, whatever encoding the document uses.
XMLSAXRange CharRange(unsigned value)
{
    const char* c = &kBytes.bytes[value & 0xFF];
    return XMLSAXRange{c, c};
}

// The last pointer is included, hence the added one; a null range has length 0.
std::size_t RangeLength(const XMLSAXRange& r)
{
    return r.first == nullptr ? 0 : static_cast<std::size_t>(r.last - r.first + 1);
}

// The length test comes first so that memcmp is not handed the null pointers of empty ranges. Two
// empty ranges are equal, which lets tables with a single key pass a null second key.
bool RangeEquals(const XMLSAXRange& a, const XMLSAXRange& b)
{
    const std::size_t n = RangeLength(a);
    return n == RangeLength(b) && (n == 0 || std::memcmp(a.first, b.first, n) == 0);
}

bool RangeEquals(const XMLSAXRange& a, const char* text)
{
    const std::size_t n = std::strlen(text);
    return n == RangeLength(a) && (n == 0 || std::memcmp(a.first, text, n) == 0);
}

// The comparison stops at the first difference, and a NUL in the text differs from any marker
// character. Nothing is read beyond the end of a text shorter than the marker.
bool StartsWith(const char* p, const char* marker)
{
    return std::strncmp(p, marker, std::strlen(marker)) == 0;
}

// Open addressing keyed by one range (entities) or two (attribute defaults:
// element name and attribute name). The first declaration of a key wins, as
// XML asks.
class DeclTable {
public:
    struct Slot {
        // The table itself only tells 0 from the rest. A lookup does not compare kinds, so entries
        // that must not be confused have to be kept in separate tables.
        int kind = 0;  // 0 free, 1 entity, 2 attribute default, 3 chain of an element's defaults
        XMLSAXRange key{};
        XMLSAXRange key2{};
        XMLSAXRange value{};
        std::size_t first = 0;  // chain ends, for kind 3
        std::size_t last = 0;
    };

    // Probes linearly from the hashed slot until the key or a free slot turns up. It ends because
    // Insert keeps free slots in the table: 17 slots hold at most 9 entries before the table
    // grows.
    const Slot* Find(const XMLSAXRange& key, const XMLSAXRange& key2) const
    {
        // Also covers the table without any slots yet, where the modulo in Hash would divide by
        // zero.
        if (m_used == 0)
            return nullptr;
        std::size_t i = Hash(key, key2, m_slots.size());
        while (m_slots[i].kind != 0) {
            if (RangeEquals(m_slots[i].key, key) && RangeEquals(m_slots[i].key2, key2))
                return &m_slots[i];
            i = (i + 1) % m_slots.size();
        }
        return nullptr;
    }

    // The pointer is good only until the next Insert, which may move all slots to a larger vector.
    Slot* Find(const XMLSAXRange& key, const XMLSAXRange& key2)
    {
        return const_cast<Slot*>(static_cast<const DeclTable*>(this)->Find(key, key2));
    }

    // False when the key was already declared.
    bool Insert(int kind, const XMLSAXRange& key, const XMLSAXRange& key2, const XMLSAXRange& value)
    {
        // The first slots are allocated with the first declaration, so a document without
        // declarations pays nothing for its tables.
        if (m_slots.empty())
            m_slots.resize(17);
        if (Find(key, key2) != nullptr)
            return false;
        // Tested before the new entry is counted: with 17 slots, the tenth entry finds 9 in use,
        // and 18 exceeds 17, so the table grows to 35 first.
        if (m_used * 2 > m_slots.size())
            Grow();
        Place(m_slots, Slot{kind, key, key2, value, 0, 0});
        ++m_used;
        return true;
    }

private:
    // FNV-1a over the key bytes. A plain byte sum puts every name of one
    // length in a handful of slots, and a document with many thousands of
    // declarations then takes minutes to read.
    static std::size_t Hash(const XMLSAXRange& key, const XMLSAXRange& key2, std::size_t capacity)
    {
        std::uint64_t h = 14695981039346656037ull;
        for (const XMLSAXRange* r : {&key, &key2}) {
            const std::size_t n = RangeLength(*r);
            for (std::size_t i = 0; i < n; ++i) {
                h ^= static_cast<unsigned char>(r->first[i]);
                h *= 1099511628211ull;
            }
            h ^= 0xFF;  // keeps ("ab", "c") apart from ("a", "bc")
            h *= 1099511628211ull;
        }
        return static_cast<std::size_t>(h % capacity);
    }

    // Expects that the key is absent and that a slot is free; it checks neither, and a full table
    // would keep it looping.
    static void Place(std::vector<Slot>& slots, const Slot& slot)
    {
        std::size_t i = Hash(slot.key, slot.key2, slots.size());
        while (slots[i].kind != 0)
            i = (i + 1) % slots.size();
        slots[i] = slot;
    }

    // Every entry is placed anew because its slot depends on the capacity. Sizes run 17, 35, 71
    // and so on. Pointers from earlier lookups are invalid afterwards.
    void Grow()
    {
        std::vector<Slot> bigger(m_slots.size() * 2 + 1);
        for (const Slot& s : m_slots)
            if (s.kind != 0)
                Place(bigger, s);
        m_slots.swap(bigger);
    }

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
};

// For "a:b" the qualified name is "a:b", the prefix "a" and the local name "b". Without a colon
// the prefix is a null range and the local name equals the qualified one.
struct QName {
    XMLSAXRange qualified{};
    XMLSAXRange prefix{};
    XMLSAXRange local{};
};

// Kept from a start tag to its end tag, so the end can be matched by qualified name and reported
// with the namespace found at the start.
struct OpenElement {
    QName name;
    // May point into the ownedUri of a declaration, which is why an element's end is reported
    // before its scopes are closed.
    XMLSAXRange nameSpace{};
};

// Ends a chain of defaults. Chains use indexes instead of pointers because the vector that holds
// them moves its contents as it grows.
constexpr std::size_t kNoDefault = static_cast<std::size_t>(-1);

struct DefaultAttribute {
    XMLSAXRange name{};
    XMLSAXRange value{};
    std::size_t next = kNoDefault;
};

struct NamespaceDecl {
    // The number of elements open around the declaring one: 0 for a declaration on the root, 1 on
    // its child. EndScopes relies on it to find what an ending element declared.
    int depth = 0;
    // A null range marks the default namespace.
    XMLSAXRange prefix{};
    // Null when the declared value is empty. A default declaration with an empty value hides an
    // outer one, since Resolve stops at the newest match.
    XMLSAXRange uri{};
    // A normalised URI lives in a per-attribute buffer that the next start tag
    // reuses, yet the binding is read until the declaring element ends; such a
    // URI is copied here (the array slot does not move while it is in scope).
    std::string ownedUri;
};

class Parser {
public:
    // The handler tables and the record are held by reference and must outlive the parser. The
    // document ends at its first NUL, as strlen sees it.
    Parser(const char* text, void* user, const XMLSAXContentHandlers& content,
           const XMLSAXLexicalHandlers& lexical, const XMLSAXErrorHandlers& errors, XMLSAXError& record)
        : m_doc(text), m_docEnd(text + std::strlen(text)), m_user(user), m_content(content),
          m_lexical(lexical), m_errors(errors), m_record(record)
    {
    }

    std::int32_t Run()
    {
        try {
            // On false the record has already been filled where the failure was found, so nothing
            // is added here.
            return RunDocument() ? 0 : -1;
        } catch (const std::bad_alloc&) {
            // Strings and vectors throw this when they cannot grow. Other exceptions, such as one
            // thrown by a handler, pass through to the caller of the parse. If no markup was met
            // yet, m_markup is null and Locate falls back to the document's start.
            Fail(XMLSAX_ERR_MEMORY, m_markup);
            return -1;
        }
    }

private:
    // ---- error reporting ----------------------------------------------------

    bool InDocument(const char* p) const { return p >= m_doc && p <= m_docEnd; }

    void Locate(const char* pos, XMLSAXError& e) const
    {
        // Errors inside an entity's replacement text are placed at the
        // reference that brought it in: that is what the author can fix.
        if (m_anchor != nullptr)
            pos = m_anchor;
        else if (!InDocument(pos))
            pos = m_markup;
        // Catches the case where no markup has been read yet and m_markup is still null.
        if (!InDocument(pos))
            pos = m_doc;
        std::uint32_t line = 1;
        const char* lineStart = m_doc;
        for (const char* q = m_doc; q < pos;) {
            const void* nl = std::memchr(q, '\n', static_cast<std::size_t>(pos - q));
            if (nl == nullptr)
                break;
            ++line;
            q = static_cast<const char*>(nl) + 1;
            lineStart = q;
        }
        e.line = line;
        e.column = static_cast<std::uint32_t>(pos - lineStart) + 1;
    }

    // Returns false in all cases, so a reader can report and leave with one statement. The record
    // is complete before the error handler sees it. Call it once per failure and then unwind, or
    // the handler hears of the same failure twice.
    bool Fail(std::uint32_t code, const char* pos)
    {
        m_record.code = code;
        // Cleared so that a value here can only come from a handler that stopped the parse.
        m_record.callbackResult = 0;
        Locate(pos, m_record);
        if (m_errors.Error != nullptr)
            m_errors.Error(m_user, &m_record);
        return false;
    }

    void Warn(std::uint32_t code, const char* pos)
    {
        // A record of its own, so that a warning leaves the caller's error record as it was and
        // the parse goes on.
        XMLSAXError warning{code, 0, 0, 0};
        Locate(pos, warning);
        if (m_errors.Warning != nullptr)
            m_errors.Warning(m_user, &warning);
    }

    // A handler's non-zero result stops the parse; no error handler is called.
    bool Check(std::int32_t result, const char* pos)
    {
        if (result == 0)
            return true;
        m_record.code = XMLSAX_ERR_CALLBACK;
        Locate(pos, m_record);
        // The cast keeps the bits of a negative result: -1 is handed on as 4294967295.
        m_record.callbackResult = static_cast<std::uint32_t>(result);
        return false;
    }

    // Where the document ended early the error is 7; otherwise the given code.
    bool FailAt(std::uint32_t code, const char* pos)
    {
        // Reads the character at pos, so pos must be where reading stopped, at the latest on the
        // terminating NUL.
        return Fail(*pos == '\0' ? XMLSAX_ERR_UNEXPECTED_END : code, pos);
    }

    // ---- small readers --------------------------------------------------------

    static void SkipSpace(const char*& p)
    {
        while (IsSpace(*p))
            ++p;
    }

    // At least one space is needed; all that follow are skipped as well.
    bool RequireSpace(const char*& p)
    {
        if (!IsSpace(*p))
            return FailAt(XMLSAX_ERR_SYNTAX, p);
        SkipSpace(p);
        return true;
    }

    // Accepts one name with at most one colon and leaves p on the first character after it.
    // "a:b:c" fails at its second colon and "a:1" at the "1", because the local part must begin
    // like a name too. On success neither the qualified nor the local range is empty, which
    // callers rely on when they use first without a null test.
    bool ReadName(const char*& p, QName& name)
    {
        const char* start = p;
        if (!IsNameStart(*p))
            return FailAt(XMLSAX_ERR_BAD_NAME, p);
        const char* colon = nullptr;
        ++p;
        while (IsNameChar(*p)) {
            if (*p == ':') {
                if (colon != nullptr)
                    return Fail(XMLSAX_ERR_SECOND_COLON, p);
                // Looking one character ahead is allowed because the current one is a colon, so at
                // worst the next is the NUL.
                if (!IsNameStart(p[1]))
                    return FailAt(XMLSAX_ERR_BAD_NAME, p + 1);
                colon = p;
            }
            ++p;
        }
        name.qualified = MakeRange(start, p);
        if (colon != nullptr) {
            name.prefix = MakeRange(start, colon);
            name.local = MakeRange(colon + 1, p);
        } else {
            name.prefix = XMLSAXRange{nullptr, nullptr};
            name.local = name.qualified;
        }
        return true;
    }

    // Hands out the raw text between the quotes, with references left unread. The other kind of
    // quote may occur inside. An empty literal gives a null range, the same as a value that was
    // not given at all.
    bool ReadQuoted(const char*& p, XMLSAXRange& value)
    {
        const char quote = *p;
        if (quote != '"' && quote != '\'')
            return FailAt(XMLSAX_ERR_QUOTE_EXPECTED, p);
        const char* start = ++p;
        const char* end = std::strchr(start, quote);
        if (end == nullptr)
            return Fail(XMLSAX_ERR_UNEXPECTED_END, start + std::strlen(start));
        value = MakeRange(start, end);
        p = end + 1;
        return true;
    }

    // Finds a terminator such as "-->"; the document ending first is error 7.
    bool FindEnd(const char* from, const char* terminator, const char*& end)
    {
        // Leaves the cursor alone; the caller moves it past the terminator, whose length it knows.
        end = std::strstr(from, terminator);
        if (end == nullptr)
            return Fail(XMLSAX_ERR_UNEXPECTED_END, from + std::strlen(from));
        return true;
    }

    // ---- document -------------------------------------------------------------

    bool RunDocument()
    {
        // Called before the first byte is looked at, so a handler sees the document start even
        // when the text then proves to be empty.
        if (m_content.StartDocument != nullptr && !Check(m_content.StartDocument(m_user, 0, kStateContent), m_doc))
            return false;
        const char* p = m_doc;
        // A UTF-8 document may begin with a byte-order mark (our writer puts one there).
        if (StartsWith(p, "\xEF\xBB\xBF"))
            p += 3;
        while (true) {
            // Outside all elements only markup may stand, and spaces between it are dropped.
            // Reaching the NUL here is the one regular way out of the loop; inside an element the
            // same NUL is an error.
            if (m_depth == 0) {
                SkipSpace(p);
                if (*p == '\0')
                    break;
                if (*p != '<')
                    return Fail(XMLSAX_ERR_SYNTAX, p);
                if (!Markup(p))
                    return false;
                continue;
            }
            const char* run = p;
            // No length test is needed, as NUL is one of the stops.
            while (!kContentStops.stop[static_cast<unsigned char>(*p)])
                ++p;
            // Text goes out before the character that ended it is handled, which keeps the reports
            // in document order. "a", CR, LF, "b" arrives as three calls: "a", a line feed, "b".
            if (p != run && !Characters(MakeRange(run, p), run))
                return false;
            switch (*p) {
            case '\0':
                return Fail(XMLSAX_ERR_OPEN_ELEMENTS, p);
            case '<':
                if (!Markup(p))
                    return false;
                break;
            case '&':
                if (!ContentReference(p))
                    return false;
                break;
            default:  // carriage return, alone or before a line feed, is one line feed
                if (!Characters(CharRange('\n'), p))
                    return false;
                // Steps over the line feed of a CR LF pair too, or the pair would be reported as
                // two line ends.
                p += p[1] == '\n' ? 2 : 1;
                break;
            }
        }
        // A file with no element at all (empty, or cut off before its root)
        // is not a document; loaders must not take it for an empty one.
        if (!m_rootSeen)
            return Fail(XMLSAX_ERR_UNEXPECTED_END, p);
        // Reached only after a complete parse. A failed one has returned earlier, so handlers
        // cannot count on this call for their cleanup.
        if (m_content.EndDocument != nullptr)
            return Check(m_content.EndDocument(m_user, 0, kStateContent), p);
        return true;
    }

    // Empty text causes no call, so the handler gets no null range. One stretch of text can arrive
    // in several calls: "a&amp;b" makes three, and a handler has to join them itself.
    bool Characters(const XMLSAXRange& text, const char* pos)
    {
        if (m_content.Characters == nullptr || text.first == nullptr)
            return true;
        return Check(m_content.Characters(m_user, &text), pos);
    }

    // The order of the tests matters: the three longer forms that begin with "<!" have to come
    // before the short one, which refuses whatever is left.
    bool Markup(const char*& p)
    {
        // Remembered as the place to name when an error has no position of its own inside the
        // document.
        m_markup = p;
        if (StartsWith(p, "<!DOCTYPE")) {
            // At most one document type is accepted, and only before the first element.
            if (m_rootSeen || m_doctypeSeen)
                return Fail(XMLSAX_ERR_SYNTAX, p);
            return Doctype(p);
        }
        if (StartsWith(p, "<![CDATA[")) {
            if (m_depth == 0)
                return Fail(XMLSAX_ERR_SYNTAX, p);
            return CData(p);
        }
        if (StartsWith(p, "<!--"))
            return Comment(p);
        if (StartsWith(p, "<?"))
            return ProcessingInstruction(p);
        // With nothing after the "<!" this becomes the error for an early end.
        if (StartsWith(p, "<!"))
            return FailAt(XMLSAX_ERR_SYNTAX, p + 2);
        if (StartsWith(p, "</"))
            return EndTag(p);
        return StartTag(p);
    }

    bool CData(const char*& p)
    {
        // Skips the nine characters of the opening marker.
        const char* start = p + 9;
        const char* end = nullptr;
        // Called before the end is searched for, so in an unterminated section StartCData is not
        // followed by EndCData.
        if (m_lexical.StartCData != nullptr && !Check(m_lexical.StartCData(m_user), p))
            return false;
        if (!FindEnd(start, "]]>", end))
            return false;
        // The content goes out as it is written: ampersands are plain text here and carriage
        // returns are not folded. An empty section yields only the start and end calls.
        if (!Characters(MakeRange(start, end), start))
            return false;
        if (m_lexical.EndCData != nullptr && !Check(m_lexical.EndCData(m_user), end))
            return false;
        p = end + 3;
        return true;
    }

    // Serves both the document and the declarations of a document type, where p may point into the
    // copy of an entity's text. The comment ends at the first "-->".
    bool Comment(const char*& p)
    {
        const char* start = p + 4;
        const char* end = nullptr;
        if (!FindEnd(start, "-->", end))
            return false;
        // Unlike Characters, this calls the handler for an empty comment too, with a null range.
        if (m_lexical.Comment != nullptr) {
            const XMLSAXRange text = MakeRange(start, end);
            if (!Check(m_lexical.Comment(m_user, &text), p))
                return false;
        }
        p = end + 3;
        return true;
    }

    bool ProcessingInstruction(const char*& p)
    {
        const char* q = p + 2;
        QName target;
        if (!ReadName(q, target))
            return false;
        const std::size_t n = RangeLength(target.qualified);
        // Only the first three letters are compared, so a target such as xml-stylesheet is passed
        // over in the same way.
        if (n >= 3 && std::strncmp(target.qualified.first, "xml", 3) == 0) {
            // The XML declaration: nothing to report.
            const char* end = nullptr;
            if (!FindEnd(q, "?>", end))
                return false;
            p = end + 2;
            return true;
        }
        // Setting bit 0x20 turns an ASCII capital into its small letter, so "XML" and "Xml" are
        // refused here. The exact "xml" has already returned above.
        if (n == 3 && (target.qualified.first[0] | 0x20) == 'x' && (target.qualified.first[1] | 0x20) == 'm' &&
            (target.qualified.first[2] | 0x20) == 'l')
            return Fail(XMLSAX_ERR_BAD_NAME, target.qualified.first);
        // Stays null for an instruction that is only a target. Otherwise the data begins at the
        // first character that is not a space and keeps its trailing spaces.
        XMLSAXRange data{nullptr, nullptr};
        const char* end = nullptr;
        if (StartsWith(q, "?>")) {
            end = q;
        } else {
            if (!RequireSpace(q))
                return false;
            if (!FindEnd(q, "?>", end))
                return false;
            data = MakeRange(q, end);
        }
        if (m_content.ProcessingInstruction != nullptr &&
            !Check(m_content.ProcessingInstruction(m_user, &target.qualified, &data), p))
            return false;
        p = end + 2;
        return true;
    }

    // ---- references -----------------------------------------------------------

    // p is at "&#"; on success p is past the ";".
    bool CharReference(const char*& p, unsigned& value)
    {
        // Kept for the range error, which points at the whole reference; a malformed one is
        // reported at the character that broke it.
        const char* start = p;
        const char* q = p + 2;
        // Only a small "x" announces hexadecimal digits; a capital one is no digit and ends in the
        // error for a bad reference.
        const bool hex = *q == 'x';
        if (hex)
            ++q;
        unsigned v = 0;
        bool tooBig = false;
        const char* digits = q;
        while (true) {
            const char c = *q;
            unsigned d;
            if (IsDigit(c))
                d = static_cast<unsigned>(c - '0');
            else if (hex && c >= 'a' && c <= 'f')
                d = static_cast<unsigned>(c - 'a' + 10);
            else if (hex && c >= 'A' && c <= 'F')
                d = static_cast<unsigned>(c - 'A' + 10);
            else
                break;
            // "&#x41;" goes 4, then 4 * 16 + 1 = 65. "&#300;" goes 3, 30, 300, is held at 256 and
            // refused after the semicolon was seen.
            v = v * (hex ? 16u : 10u) + d;
            if (v > 255) {
                tooBig = true;
                v = 256;  // saturate: no overflow however many digits follow
            }
            ++q;
        }
        // Catches a reference without digits as well as one without its semicolon.
        if (q == digits || *q != ';')
            return FailAt(XMLSAX_ERR_BAD_REFERENCE, q);
        // XML 1.0 has no control characters but TAB, LF and CR, not even
        // by reference; a NUL would also end every text it got into.
        const bool forbidden = v < 0x20 && v != 0x09 && v != 0x0A && v != 0x0D;
        if (tooBig || forbidden)
            return Fail(XMLSAX_ERR_CHARREF_RANGE, start);
        value = v;
        p = q + 1;
        return true;
    }

    // p is at "&" of a named reference; reads the name up to ";".
    bool EntityName(const char*& p, XMLSAXRange& name)
    {
        // Steps over the first character without looking at it, so ParameterReference can use this
        // for a name after "%" as well.
        const char* q = p + 1;
        if (!IsNameStart(*q))
            return FailAt(XMLSAX_ERR_BAD_REFERENCE, q);
        const char* start = q;
        while (IsNameChar(*q))
            ++q;
        if (*q != ';')
            return FailAt(XMLSAX_ERR_BAD_REFERENCE, q);
        name = MakeRange(start, q);
        p = q + 1;
        return true;
    }

    // Asked before the table of declared entities, so a document that declares "lt" or "amp"
    // itself does not change their meaning. -1 stands for any other name.
    static int PredefinedEntity(const XMLSAXRange& name)
    {
        if (RangeEquals(name, "amp"))
            return '&';
        if (RangeEquals(name, "lt"))
            return '<';
        if (RangeEquals(name, "gt"))
            return '>';
        if (RangeEquals(name, "apos"))
            return '\'';
        if (RangeEquals(name, "quot"))
            return '"';
        return -1;
    }

    bool ContentReference(const char*& p)
    {
        // The readers below move p, so the start is kept for messages.
        const char* start = p;
        if (p[1] == '#') {
            unsigned value = 0;
            if (!CharReference(p, value))
                return false;
            return Characters(CharRange(value), start);
        }
        XMLSAXRange name{};
        if (!EntityName(p, name))
            return false;
        const int c = PredefinedEntity(name);
        if (c >= 0)
            return Characters(CharRange(static_cast<unsigned>(c)), start);
        const DeclTable::Slot* entity = m_generalEntities.Find(name, XMLSAXRange{nullptr, nullptr});
        // Also the outcome for an external entity: its declaration is skipped without being
        // recorded.
        if (entity == nullptr)
            return Fail(XMLSAX_ERR_UNDECLARED_ENTITY, start);
        // Declared entities are delivered as written; their value is not parsed.
        return Characters(entity->value, start);
    }

    // The sum covers the whole document and is not lowered when an expansion ends. Attribute
    // values and parameter entities draw on the same budget. Entities in element content are not
    // charged, since they are reported as ranges and not copied. Reaching the limit exactly is
    // still accepted.
    bool ChargeExpansion(std::size_t bytes, const char* pos)
    {
        m_expanded += bytes;
        if (m_expanded > kXMLSAXMaxEntityExpansion)
            return Fail(XMLSAX_ERR_MEMORY, pos);
        return true;
    }

    // Appends the normalised form of [p, end) to out. References inside
    // entity values are followed, at most kXMLSAXMaxEntityDepth levels deep
    // and within the document's expansion budget: a self-referencing or
    // exponentially growing entity stops there with error 4.
    bool Normalise(const char* p, const char* end, int depth, std::string& out)
    {
        while (p < end) {
            const char* run = p;
            // Everything up to the next reference or line end is copied in one piece.
            while (p < end && *p != '&' && *p != '\r' && *p != '\n')
                ++p;
            out.append(run, static_cast<std::size_t>(p - run));
            if (p == end)
                break;
            if (*p == '\r') {
                // A line end in a value becomes a space, and CR LF becomes a single one.
                out.push_back(' ');
                p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
                continue;
            }
            if (*p == '\n') {
                out.push_back(' ');
                ++p;
                continue;
            }
            // A reference must end inside the value it is written in.
            const char* semicolon = static_cast<const char*>(std::memchr(p, ';', static_cast<std::size_t>(end - p)));
            // Beyond the message, this protects the reads that follow: the reference readers do
            // not know where the value ends, but both stop at a semicolon or earlier. Having found
            // one before end, they cannot run past it.
            if (semicolon == nullptr)
                return Fail(XMLSAX_ERR_BAD_REFERENCE, end);
            const char* start = p;
            if (p[1] == '#') {
                unsigned value = 0;
                if (!CharReference(p, value))
                    return false;
                // Added as it is and not looked at again, so "&#10;" keeps a real line feed in the
                // value while a typed one turns into a space.
                out.push_back(static_cast<char>(value));
                continue;
            }
            XMLSAXRange name{};
            if (!EntityName(p, name))
                return false;
            const int c = PredefinedEntity(name);
            if (c >= 0) {
                // The character is not read again as markup: "&amp;lt;" gives the four characters
                // "&lt;" and not "<".
                out.push_back(static_cast<char>(c));
                continue;
            }
            const DeclTable::Slot* entity = m_generalEntities.Find(name, XMLSAXRange{nullptr, nullptr});
            if (entity == nullptr)
                return Fail(XMLSAX_ERR_UNDECLARED_ENTITY, start);
            // The attribute value itself is level 0, an entity named in it level 1. An entity that
            // names itself climbs one level per round until it is refused here.
            if (depth + 1 > kXMLSAXMaxEntityDepth)
                return Fail(XMLSAX_ERR_MEMORY, start);
            const std::size_t n = RangeLength(entity->value);
            // Charged before the text is read, with the length as declared. Each use pays again,
            // so an entity used ten times costs ten times its length.
            if (!ChargeExpansion(n, start))
                return false;
            if (n > 0) {
                // Only the outermost reference sets the anchor, as it alone is sure to stand in
                // the tag or default being read. Restoring the old value lets later errors in the
                // same value use their own position.
                const char* savedAnchor = m_anchor;
                if (m_anchor == nullptr)
                    m_anchor = start;
                // The stored range includes its last character, while this method takes an
                // exclusive end.
                const bool ok = Normalise(entity->value.first, entity->value.last + 1, depth + 1, out);
                m_anchor = savedAnchor;
                if (!ok)
                    return false;
            }
        }
        return true;
    }

    // ---- tags -----------------------------------------------------------------

    // Resolves a prefix against the declarations in scope, newest first.
    void Resolve(const XMLSAXRange& prefix, bool isElement, const char* pos, XMLSAXRange& nameSpace)
    {
        // Without a prefix, an element takes the default namespace but an attribute has none. The
        // search runs backwards so that an inner declaration hides an outer one.
        if (prefix.first == nullptr) {
            nameSpace = XMLSAXRange{nullptr, nullptr};
            if (!isElement)
                return;
            for (int i = m_namespaceCount - 1; i >= 0; --i)
                if (m_namespaces[i].prefix.first == nullptr) {
                    nameSpace = m_namespaces[i].uri;
                    return;
                }
            return;
        }
        // The answer if nothing better is found: the prefix stands in for its own namespace. That
        // holds for "xml" and "xmlns", and for an undeclared prefix, which draws a warning but
        // does not stop the parse.
        nameSpace = prefix;
        if (RangeEquals(prefix, "xml") || RangeEquals(prefix, "xmlns"))
            return;
        for (int i = m_namespaceCount - 1; i >= 0; --i)
            if (RangeEquals(m_namespaces[i].prefix, prefix)) {
                nameSpace = m_namespaces[i].uri;
                return;
            }
        Warn(XMLSAX_WARN_UNBOUND_PREFIX, pos);
    }

    // Takes back the declarations made at this depth. They lie together on top of the stack, so
    // the loop can stop at the first one of another depth. Mappings end in the reverse order of
    // their start.
    bool EndScopes(int depth, const char* pos)
    {
        while (m_namespaceCount > 0 && m_namespaces[m_namespaceCount - 1].depth == depth) {
            // Still valid after the count drops: the slot is not overwritten before another start
            // tag declares a namespace.
            const NamespaceDecl& d = m_namespaces[m_namespaceCount - 1];
            --m_namespaceCount;
            if (m_content.EndPrefixMapping != nullptr && !Check(m_content.EndPrefixMapping(m_user, &d.prefix), pos))
                return false;
        }
        return true;
    }

    // Works in passes whose order matters. Written attributes come first, since they override
    // defaults; defaults come before namespaces, since a default may declare one; values are
    // normalised before they are bound as URIs. All bindings are made before any prefix is
    // resolved, because a tag may use a prefix ahead of its declaration. Only then is anything
    // reported as an element.
    bool StartTag(const char*& p)
    {
        const char* q = p + 1;
        QName element;
        if (!ReadName(q, element))
            return false;

        int count = 0;
        // Where each attribute begins, for messages in the later passes, when q has moved on.
        std::array<const char*, kXMLSAXMaxAttributes> positions{};
        std::array<XMLSAXRange, kXMLSAXMaxAttributes> prefixes{};
        while (true) {
            // Tells whether a space came before the next attribute: in a="1"b="2" the cursor has
            // not moved at "b", and the tag is refused.
            const char* beforeSpace = q;
            SkipSpace(q);
            if (*q == '\0')
                return Fail(XMLSAX_ERR_UNEXPECTED_END, q);
            if (*q == '>' || *q == '/')
                break;
            if (q == beforeSpace)
                return Fail(XMLSAX_ERR_SYNTAX, q);
            // Tested before the slot is used, as the arrays have room for exactly this many.
            if (count == kXMLSAXMaxAttributes)
                return Fail(XMLSAX_ERR_TOO_MANY_ATTRIBUTES, q);
            XMLSAXAttribute& a = m_attributes[count];
            positions[count] = q;
            QName name;
            if (!ReadName(q, name))
                return false;
            // Compares the names as written, prefix included. Each new attribute is held against
            // all earlier ones, which the fixed maximum keeps affordable.
            for (int i = 0; i < count; ++i)
                if (RangeEquals(m_attributes[i].qualifiedName, name.qualified))
                    return Fail(XMLSAX_ERR_ATTRIBUTE_SYNTAX, positions[count]);
            SkipSpace(q);
            if (*q != '=')
                return FailAt(XMLSAX_ERR_ATTRIBUTE_SYNTAX, q);
            ++q;
            SkipSpace(q);
            const char quote = *q;
            if (quote != '"' && quote != '\'')
                return FailAt(XMLSAX_ERR_ATTRIBUTE_SYNTAX, q);
            const char* start = ++q;
            while (*q != quote) {
                if (*q == '\0')
                    return Fail(XMLSAX_ERR_UNEXPECTED_END, q);
                // A bare "<" may not stand in a value. This also makes a forgotten closing quote
                // show up at the next tag and not at the end of the document.
                if (*q == '<')
                    return Fail(XMLSAX_ERR_ATTRIBUTE_SYNTAX, q);
                ++q;
            }
            a.qualifiedName = name.qualified;
            a.localName = name.local;
            a.value = MakeRange(start, q);
            prefixes[count] = name.prefix;
            ++q;
            ++count;
        }

        // Without any declared defaults the lookup, and with it the hashing of every element name,
        // is skipped.
        const DeclTable::Slot* chain =
            m_defaults.empty() ? nullptr : m_defaultChains.Find(element.qualified, XMLSAXRange{nullptr, nullptr});
        for (std::size_t d = chain != nullptr ? chain->first : kNoDefault; d != kNoDefault; d = m_defaults[d].next) {
            const DefaultAttribute& def = m_defaults[d];
            // An attribute written in the tag wins over the declared default.
            bool written = false;
            for (int i = 0; i < count && !written; ++i)
                written = RangeEquals(m_attributes[i].qualifiedName, def.name);
            if (written)
                continue;
            if (count == kXMLSAXMaxAttributes)
                return Fail(XMLSAX_ERR_TOO_MANY_ATTRIBUTES, q);
            XMLSAXAttribute& a = m_attributes[count];
            a.qualifiedName = def.name;
            a.value = def.value;
            // Defaults are stored with their qualified name only, so prefix and local name are
            // split here. ReadName has already made sure that there is at most one colon with a
            // name on both sides.
            const char* colon = static_cast<const char*>(std::memchr(def.name.first, ':', RangeLength(def.name)));
            if (colon != nullptr) {
                prefixes[count] = MakeRange(def.name.first, colon);
                a.localName = MakeRange(colon + 1, def.name.last + 1);
            } else {
                prefixes[count] = XMLSAXRange{nullptr, nullptr};
                a.localName = def.name;
            }
            // A default has no place in the tag, so messages about it point to where the tag's
            // attributes end.
            positions[count] = q;
            ++count;
        }

        for (int i = 0; i < count; ++i) {
            XMLSAXAttribute& a = m_attributes[i];
            const std::size_t n = RangeLength(a.value);
            // A value without references or line ends is reported straight from the text it was
            // declared in; only the others are copied.
            if (n == 0 || (std::memchr(a.value.first, '&', n) == nullptr && std::memchr(a.value.first, '\r', n) == nullptr &&
                           std::memchr(a.value.first, '\n', n) == nullptr))
                continue;
            // One buffer per attribute position, used again by later tags. Handlers therefore have
            // to copy a value they want to keep beyond the call.
            std::string& out = m_normalised[i];
            out.clear();
            if (!Normalise(a.value.first, a.value.last + 1, 0, out))
                return false;
            // The pointers are taken only now that the string is finished, since it may move while
            // it grows.
            a.value = out.empty() ? XMLSAXRange{nullptr, nullptr} : XMLSAXRange{out.data(), out.data() + out.size() - 1};
        }

        for (int i = 0; i < count; ++i) {
            const XMLSAXAttribute& a = m_attributes[i];
            // A plain xmlns declares the default namespace. In "xmlns:p" the prefix is xmlns and
            // the local name p is the prefix being declared.
            const bool isDefault = RangeEquals(a.qualifiedName, "xmlns");
            if (!isDefault && !RangeEquals(prefixes[i], "xmlns"))
                continue;
            if (m_namespaceCount == kXMLSAXMaxNamespaces)
                return Fail(XMLSAX_ERR_TOO_MANY_NAMESPACES, positions[i]);
            NamespaceDecl& d = m_namespaces[m_namespaceCount++];
            // The element is not on the stack yet, so m_depth is the index it will get. EndTag
            // returns to that same number before it closes the scopes.
            d.depth = m_depth;
            d.prefix = isDefault ? XMLSAXRange{nullptr, nullptr} : a.localName;
            d.uri = a.value;
            // True for a normalised value, and for a default declared inside the copy of a
            // parameter entity's text. The length is at least 1 here, so taking 1 from the size
            // below does not wrap.
            if (d.uri.first != nullptr && !InDocument(d.uri.first)) {
                d.ownedUri.assign(d.uri.first, RangeLength(d.uri));
                d.uri = XMLSAXRange{d.ownedUri.data(), d.ownedUri.data() + d.ownedUri.size() - 1};
            }
            // Mappings are announced before the element they belong to, so its handler already
            // knows them.
            if (m_content.StartPrefixMapping != nullptr &&
                !Check(m_content.StartPrefixMapping(m_user, &d.prefix, &d.uri), positions[i]))
                return false;
        }

        XMLSAXRange elementNamespace{};
        Resolve(element.prefix, true, element.qualified.first, elementNamespace);
        // Fills the one field the earlier passes left with the value of some previous tag.
        for (int i = 0; i < count; ++i)
            Resolve(prefixes[i], false, positions[i], m_attributes[i].nameSpace);

        bool empty = false;
        if (*q == '/') {
            if (q[1] != '>')
                return FailAt(XMLSAX_ERR_SYNTAX, q + 1);
            empty = true;
            q += 2;
        } else {
            ++q;
        }

        // Set at the first start tag; from here on a document type is refused and the text counts
        // as a document.
        m_rootSeen = true;
        if (m_content.StartElement != nullptr) {
            const XMLSAXAttributeList list{count, m_attributes.data()};
            if (!Check(m_content.StartElement(m_user, &elementNamespace, &element.local, &element.qualified, &list), p))
                return false;
        }
        // An element closed in its own tag gets its end at once and its mappings are closed. It
        // takes no place on the stack, so it is accepted even when the stack is full.
        if (empty) {
            if (m_content.EndElement != nullptr &&
                !Check(m_content.EndElement(m_user, &elementNamespace, &element.local, &element.qualified), p))
                return false;
            if (!EndScopes(m_depth, p))
                return false;
        } else {
            if (m_depth == kXMLSAXMaxOpenElements)
                return Fail(XMLSAX_ERR_TOO_DEEP, p);
            // Only ranges are stored; the name itself stays in the document.
            m_open[m_depth++] = OpenElement{element, elementNamespace};
        }
        p = q;
        return true;
    }

    bool EndTag(const char*& p)
    {
        const char* q = p + 2;
        QName name;
        if (!ReadName(q, name))
            return false;
        // A mismatch is reported just behind the name, not at the start of the tag.
        const char* afterName = q;
        SkipSpace(q);
        if (*q != '>')
            return FailAt(XMLSAX_ERR_SYNTAX, q);
        // A mismatched end tag is refused before anything is reported for it.
        if (m_depth == 0 || !RangeEquals(m_open[m_depth - 1].name.qualified, name.qualified))
            return Fail(XMLSAX_ERR_OPEN_ELEMENTS, afterName);
        // Refers to an array slot that stays untouched during the handler call, although the depth
        // is lowered later.
        const OpenElement& open = m_open[m_depth - 1];
        if (m_content.EndElement != nullptr &&
            !Check(m_content.EndElement(m_user, &open.nameSpace, &name.local, &name.qualified), p))
            return false;
        // Has to come before EndScopes: declarations carry the depth from before their element was
        // pushed. For the root m_depth goes from 1 to 0, and its declarations were recorded with
        // 0.
        --m_depth;
        if (!EndScopes(m_depth, p))
            return false;
        p = q + 1;
        return true;
    }

    // ---- document type declaration ---------------------------------------------

    bool Doctype(const char*& p)
    {
        m_doctypeSeen = true;
        const char* q = p + 9;
        if (!RequireSpace(q))
            return false;
        QName name;
        if (!ReadName(q, name))
            return false;
        // Both identifiers stay null ranges if the document gives none; StartDTD is then called
        // with those.
        XMLSAXRange publicId{nullptr, nullptr};
        XMLSAXRange systemId{nullptr, nullptr};
        SkipSpace(q);
        if (StartsWith(q, "PUBLIC")) {
            q += 6;
            // A public identifier has to be followed by a system one. The chain stops at the first
            // reader that fails, so only one error is reported.
            if (!RequireSpace(q) || !ReadQuoted(q, publicId) || !RequireSpace(q) || !ReadQuoted(q, systemId))
                return false;
        } else if (StartsWith(q, "SYSTEM")) {
            q += 6;
            if (!RequireSpace(q) || !ReadQuoted(q, systemId))
                return false;
        }
        SkipSpace(q);
        if (*q != '[' && *q != '>')
            return FailAt(XMLSAX_ERR_SYNTAX, q);
        if (m_lexical.StartDTD != nullptr &&
            !Check(m_lexical.StartDTD(m_user, &name.qualified, &publicId, &systemId), p))
            return false;
        if (*q == '[') {
            ++q;
            // Leaves q on the closing bracket, not behind it.
            if (!Subset(q, true, 0))
                return false;
            ++q;  // the "]"
            SkipSpace(q);
            if (*q != '>')
                return FailAt(XMLSAX_ERR_SYNTAX, q);
        }
        // Reading the subset moved this to its last declaration; from here on errors belong to the
        // end of the document type.
        m_markup = q;
        // Also called for a document type without an internal subset, so it pairs with StartDTD
        // whenever the declaration is read to its end.
        if (m_lexical.EndDTD != nullptr && !Check(m_lexical.EndDTD(m_user, q), q))
            return false;
        p = q + 1;
        return true;
    }

    // Reads declarations up to the "]" that ends the internal subset, or to
    // the end of a parameter entity's text.
    bool Subset(const char*& p, bool topLevel, int depth)
    {
        // Each reader called below has to move p past what it read, or the loop would see the same
        // declaration again.
        while (true) {
            SkipSpace(p);
            const char c = *p;
            // In an entity's text the NUL is the regular end; in the document it means that the
            // bracket is missing.
            if (c == '\0')
                return topLevel ? Fail(XMLSAX_ERR_UNEXPECTED_END, p) : true;
            // Only the document itself may close the subset. A bracket from an entity's text is
            // refused.
            if (c == ']') {
                if (topLevel)
                    return true;
                return Fail(XMLSAX_ERR_SYNTAX, p);
            }
            // Inside an entity's copy the last place in the document is kept, since a pointer into
            // the copy has no line or column.
            if (InDocument(p))
                m_markup = p;
            bool ok;
            if (c == '%')
                ok = ParameterReference(p, depth);
            else if (StartsWith(p, "<!--"))
                ok = Comment(p);
            else if (StartsWith(p, "<?"))
                ok = ProcessingInstruction(p);
            else if (StartsWith(p, "<!ENTITY"))
                ok = EntityDecl(p);
            else if (StartsWith(p, "<!ATTLIST"))
                ok = AttlistDecl(p);
            else if (StartsWith(p, "<!ELEMENT") || StartsWith(p, "<!NOTATION"))
                ok = SkipDecl(p);
            else if (c == '<' && p[1] != '!')
                ok = Fail(p[1] == '\0' ? XMLSAX_ERR_UNEXPECTED_END : XMLSAX_ERR_QUOTE_EXPECTED, p + (p[1] == '\0'));
            else
                ok = FailAt(XMLSAX_ERR_SYNTAX, p);
            if (!ok)
                return false;
        }
    }

    // Reads an entity's text as declarations by calling Subset on it, which may meet further
    // references and come back here. The text is read on its own, so it has to hold whole
    // declarations: one cannot begin in the entity and end after the reference.
    bool ParameterReference(const char*& p, int depth)
    {
        const char* start = p;
        XMLSAXRange name{};
        if (!EntityName(p, name))
            return false;
        // Parameter and general entities have separate tables, so the same name can be declared
        // once as each.
        const DeclTable::Slot* entity = m_parameterEntities.Find(name, XMLSAXRange{nullptr, nullptr});
        if (entity == nullptr)
            return Fail(XMLSAX_ERR_UNDECLARED_ENTITY, start);
        if (depth + 1 > kXMLSAXMaxEntityDepth)
            return Fail(XMLSAX_ERR_MEMORY, start);
        // The slot is read only before Subset runs: declarations in the entity's text may grow
        // this table and leave the pointer dangling.
        const std::size_t n = RangeLength(entity->value);
        if (!ChargeExpansion(n, start))
            return false;
        if (n == 0)
            return true;
        // The replacement text is read from a copy that lives as long as the
        // parse: entities declared inside it keep ranges into it.
        const std::string& copy = m_entityTexts.emplace_back(entity->value.first, n);
        const char* savedAnchor = m_anchor;
        if (m_anchor == nullptr)
            m_anchor = start;
        // The NUL behind the string is what tells Subset where the text ends.
        const char* q = copy.c_str();
        const bool ok = Subset(q, false, depth + 1);
        m_anchor = savedAnchor;
        return ok;
    }

    // Stores the value as written. References in it are looked up when the entity is used in an
    // attribute value, so it may name entities that are declared later.
    bool EntityDecl(const char*& p)
    {
        const char* q = p + 8;
        if (!RequireSpace(q))
            return false;
        bool parameter = false;
        // The percent sign, followed by a space, sends the declaration to the table of parameter
        // entities.
        if (*q == '%') {
            parameter = true;
            ++q;
            if (!RequireSpace(q))
                return false;
        }
        QName name;
        if (!ReadName(q, name) || !RequireSpace(q))
            return false;
        // A value would begin with a quote, so a bare word here can only introduce an external
        // identifier. Skipping starts over from p, which has not moved.
        if (StartsWith(q, "SYSTEM") || StartsWith(q, "PUBLIC")) {
            // External entities are not read.
            return SkipDecl(p);
        }
        // An empty value stays a null range and is still recorded, so a reference to it yields
        // nothing instead of an error.
        XMLSAXRange value{};
        if (!ReadQuoted(q, value))
            return false;
        SkipSpace(q);
        if (*q != '>')
            return FailAt(XMLSAX_ERR_SYNTAX, q);
        (parameter ? m_parameterEntities : m_generalEntities)
            .Insert(1, name.qualified, XMLSAXRange{nullptr, nullptr}, value);
        p = q + 1;
        return true;
    }

    // Reads any number of attribute definitions for one element and records those with a default.
    // For b CDATA #IMPLIED c (x|y) "x" only c is recorded, with the value x.
    bool AttlistDecl(const char*& p)
    {
        const char* q = p + 9;
        if (!RequireSpace(q))
            return false;
        QName element;
        if (!ReadName(q, element))
            return false;
        while (true) {
            SkipSpace(q);
            if (*q == '>')
                break;
            QName attribute;
            if (!ReadName(q, attribute) || !RequireSpace(q))
                return false;
            // The type is either a keyword or a list in parentheses. Keywords are read but not
            // compared with the known ones, except NOTATION, after which a list must follow.
            if (*q != '(') {
                QName type;
                if (!ReadName(q, type))
                    return false;
                if (RangeEquals(type.qualified, "NOTATION")) {
                    if (!RequireSpace(q))
                        return false;
                    if (*q != '(')
                        return FailAt(XMLSAX_ERR_SYNTAX, q);
                }
            }
            if (*q == '(') {
                const char* close = std::strchr(q, ')');
                if (close == nullptr)
                    return Fail(XMLSAX_ERR_UNEXPECTED_END, q + std::strlen(q));
                // The listed values are skipped; a default is not compared with them.
                q = close + 1;
            }
            if (!RequireSpace(q))
                return false;
            // Holds when a quoted value follows: for a bare default and after #FIXED. A fixed
            // value is treated like any default, and a different one written in a tag is accepted.
            bool record = true;
            if (*q == '#') {
                ++q;
                QName keyword;
                if (!ReadName(q, keyword))
                    return false;
                if (RangeEquals(keyword.qualified, "REQUIRED") || RangeEquals(keyword.qualified, "IMPLIED")) {
                    record = false;
                } else if (RangeEquals(keyword.qualified, "FIXED")) {
                    if (!RequireSpace(q))
                        return false;
                } else {
                    return Fail(XMLSAX_ERR_SYNTAX, keyword.qualified.first);
                }
            }
            if (record) {
                XMLSAXRange value{};
                if (!ReadQuoted(q, value))
                    return false;
                AddDefault(element.qualified, attribute.qualified, value);
            }
        }
        p = q + 1;
        return true;
    }

    // Defaults are kept in declaration order, chained per element name, so
    // a start tag looks up only its own element's defaults.
    void AddDefault(const XMLSAXRange& element, const XMLSAXRange& attribute, const XMLSAXRange& value)
    {
        // The first declaration of an attribute stands. A repeated one must stop here, or the
        // chain would hold the attribute twice.
        if (!m_attributeDefaults.Insert(2, element, attribute, value))
            return;
        m_defaults.push_back(DefaultAttribute{attribute, value, kNoDefault});
        const std::size_t index = m_defaults.size() - 1;
        DeclTable::Slot* chain = m_defaultChains.Find(element, XMLSAXRange{nullptr, nullptr});
        if (chain == nullptr) {
            m_defaultChains.Insert(3, element, XMLSAXRange{nullptr, nullptr}, XMLSAXRange{nullptr, nullptr});
            // Looked up again because Insert returns no slot and may have moved them all.
            chain = m_defaultChains.Find(element, XMLSAXRange{nullptr, nullptr});
            chain->first = index;
        } else {
            // Appends at the tail without walking the chain. If defaults 0 and 2 belong to one
            // element and 1 to another, entry 0 gets next = 2 and the first chain runs 0, 2.
            m_defaults[chain->last].next = index;
        }
        chain->last = index;
    }

    // Skips a declaration up to its ">", quotes respected.
    bool SkipDecl(const char*& p)
    {
        // Begins behind the "<!". A ">" inside quotes does not end the declaration, as ReadQuoted
        // carries q past the whole literal.
        const char* q = p + 2;
        while (*q != '>') {
            if (*q == '\0')
                return Fail(XMLSAX_ERR_UNEXPECTED_END, q);
            if (*q == '"' || *q == '\'') {
                XMLSAXRange ignored{};
                if (!ReadQuoted(q, ignored))
                    return false;
                continue;
            }
            ++q;
        }
        p = q + 1;
        return true;
    }

    // Borrowed from the caller; most ranges handed to handlers point into it.
    const char* const m_doc;
    // Points at the terminating NUL, which InDocument counts as inside so that errors at the end
    // can be located.
    const char* const m_docEnd;
    void* const m_user;
    const XMLSAXContentHandlers& m_content;
    const XMLSAXLexicalHandlers& m_lexical;
    const XMLSAXErrorHandlers& m_errors;
    XMLSAXError& m_record;

    const char* m_markup = nullptr;  // start of the markup being read
    const char* m_anchor = nullptr;  // reference in the document whose expansion is being read
    bool m_rootSeen = false;
    bool m_doctypeSeen = false;

    // Number of open elements and also the index of the next free slot in m_open.
    int m_depth = 0;
    std::array<OpenElement, kXMLSAXMaxOpenElements> m_open{};
    int m_namespaceCount = 0;
    // A stack in declaration order. A fixed array keeps each ownedUri at its address while ranges
    // point to it, which a growing vector would not.
    std::array<NamespaceDecl, kXMLSAXMaxNamespaces> m_namespaces{};
    // Shared by all start tags: the list a handler gets is overwritten by the next one.
    std::array<XMLSAXAttribute, kXMLSAXMaxAttributes> m_attributes{};
    // Belongs to m_attributes position by position; empty or stale where a value needed no change.
    std::array<std::string, kXMLSAXMaxAttributes> m_normalised;

    DeclTable m_parameterEntities;
    DeclTable m_generalEntities;
    // Only detects repeated declarations, by element and attribute name; start tags go through
    // m_defaultChains.
    DeclTable m_attributeDefaults;
    DeclTable m_defaultChains;
    std::vector<DefaultAttribute> m_defaults;
    // A deque, since adding at its end leaves the earlier strings in place. A vector could move
    // them, and short strings move their characters with them.
    std::deque<std::string> m_entityTexts;
    std::size_t m_expanded = 0;
};

}  // namespace

// Returns 0 for a complete parse and -1 otherwise. The length is not used: the text has to end in
// a NUL, and the first one ends the document. Without one of the three handler tables nothing is
// reported and the error record stays untouched; single callbacks within a table may be null.
std::int32_t XMLSAXParse(const char* text, std::size_t /*length*/, void* userData,
                         const XMLSAXContentHandlers* content, const XMLSAXLexicalHandlers* lexical,
                         const XMLSAXErrorHandlers* errors, XMLSAXError* errorRecord)
{
    if (content == nullptr || lexical == nullptr || errors == nullptr)
        return -1;
    XMLSAXError scratch{};
    // Gives the parser a record to write to even if the caller wants none. A successful parse does
    // not write to it, so the caller's record tells something only after -1.
    XMLSAXError& record = errorRecord != nullptr ? *errorRecord : scratch;
    if (text == nullptr) {
        record = XMLSAXError{XMLSAX_ERR_UNEXPECTED_END, 1, 1, 0};
        if (errors->Error != nullptr)
            errors->Error(userData, &record);
        return -1;
    }
    // Lives on the stack with its fixed arrays, and everything it allocated goes with it. Ranges
    // into normalised values or entity copies end here.
    Parser parser(text, userData, *content, *lexical, *errors, record);
    return parser.Run();
}
