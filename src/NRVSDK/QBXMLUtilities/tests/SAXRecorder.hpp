/*
 * Turns the callbacks of XMLSAXParse into a flat list of short strings, so that a test can compare
 * a whole parse with an expected list. Parse hands the object itself to the parser as the user
 * pointer, together with static handler tables, and the handlers cast that pointer back to find
 * their recorder. Markup events append a line at once, while character data waits in a buffer
 * until the next such event or the end of Parse. Warnings and errors go to lists of their own.
 */
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "QBXMLUtilities/XMLSAXParse.hpp"

// One line per event, so that whole event streams can be compared.
// Consecutive character data is joined: where the text is cut into pieces is
// not part of what a document means.
struct SAXEventLines {
    std::vector<std::string> events;
    std::string pendingText;
    // Kept apart from pendingText, because text reported as empty still has to give a bare "T"
    // line.
    bool havePendingText = false;

    void Flush()
    {
        if (havePendingText)
            events.push_back("T" + pendingText);
        pendingText.clear();
        havePendingText = false;
    }

    // Flushing first keeps the text ahead of the event that ended it: pieces "a" and "b" followed
    // by an end tag give "Tab" and then the "E" line.
    void Add(std::string e)
    {
        Flush();
        events.push_back(std::move(e));
    }

    void AddText(std::string_view text)
    {
        pendingText += text;
        havePendingText = true;
    }
};

// Records what XMLSAXParse reports.
struct SAXRecorder : SAXEventLines {
    std::vector<XMLSAXError> warnings;
    std::vector<XMLSAXError> errors;
    // Counts the calls before joining, so a test can still see how often text was reported
    // although the events hide it.
    int characterCalls = 0;
    // When true, attributes are listed in name order and xmlns attributes
    // are left out (the namespace events carry them), as libexpat reports.
    bool canonical = false;

    // A range is inclusive, with last on its final character, hence the + 1: "abc" has last ==
    // first + 2 and length 3. A null range and a range with a null first both give an empty
    // string, so the record does not tell absent from empty.
    static std::string Str(const XMLSAXRange* r)
    {
        if (r == nullptr || r->first == nullptr)
            return {};
        return std::string(r->first, static_cast<std::size_t>(r->last - r->first + 1));
    }

    static SAXRecorder& Of(void* user) { return *static_cast<SAXRecorder*>(user); }

    static std::int32_t OnCharacters(void* u, const XMLSAXRange* t)
    {
        auto& r = Of(u);
        ++r.characterCalls;
        r.AddText(Str(t));
        return 0;
    }
    static std::int32_t OnEndDocument(void* u, std::int32_t open, std::int32_t state)
    {
        Of(u).Add("ED" + std::to_string(open) + "," + std::to_string(state));
        return 0;
    }
    static std::int32_t OnEndElement(void* u, const XMLSAXRange* ns, const XMLSAXRange* local, const XMLSAXRange* q)
    {
        Of(u).Add("E" + Str(ns) + "|" + Str(local) + "|" + Str(q));
        return 0;
    }
    static std::int32_t OnEndPrefix(void* u, const XMLSAXRange* prefix)
    {
        Of(u).Add("NE" + Str(prefix));
        return 0;
    }
    static std::int32_t OnPI(void* u, const XMLSAXRange* target, const XMLSAXRange* data)
    {
        Of(u).Add("P" + Str(target) + "|" + Str(data));
        return 0;
    }
    static std::int32_t OnStartDocument(void* u, std::int32_t a, std::int32_t b)
    {
        Of(u).Add("SD" + std::to_string(a) + "," + std::to_string(b));
        return 0;
    }
    static std::int32_t OnStartElement(void* u, const XMLSAXRange* ns, const XMLSAXRange* local, const XMLSAXRange* q,
                                       const XMLSAXAttributeList* attrs)
    {
        auto& r = Of(u);
        std::vector<std::string> list;
        for (int i = 0; i < attrs->count; ++i) {
            const XMLSAXAttribute& a = attrs->entries[i];
            const std::string qn = Str(&a.qualifiedName);
            // rfind from position 0 can match only at the start, so "xmlns:a" is left out and
            // "xmlnsa" is kept.
            if (r.canonical && (qn == "xmlns" || qn.rfind("xmlns:", 0) == 0))
                continue;
            std::string n = Str(&a.nameSpace);
            // The short form is replaced by the URI which the XML namespaces standard binds to the
            // xml prefix, so that both ways of reporting compare equal.
            if (r.canonical && n == "xml")
                n = "http://www.w3.org/XML/1998/namespace";
            list.push_back(" " + n + "|" + Str(&a.localName) + "|" + qn + "=" + Str(&a.value));
        }
        // The finished strings are compared, and the namespace stands first in them, so it weighs
        // before the local name.
        if (r.canonical)
            std::sort(list.begin(), list.end());
        std::string e = "S" + Str(ns) + "|" + Str(local) + "|" + Str(q);
        for (auto& s : list)
            e += s;
        r.Add(e);
        return 0;
    }
    static std::int32_t OnStartPrefix(void* u, const XMLSAXRange* prefix, const XMLSAXRange* uri)
    {
        Of(u).Add("NS" + Str(prefix) + "=" + Str(uri));
        return 0;
    }
    static std::int32_t OnComment(void* u, const XMLSAXRange* t)
    {
        Of(u).Add("C" + Str(t));
        return 0;
    }
    static std::int32_t OnEndCData(void* u)
    {
        Of(u).Add("CE");
        return 0;
    }
    static std::int32_t OnEndDTD(void* u, const char*)
    {
        Of(u).Add("DE");
        return 0;
    }
    static std::int32_t OnStartCData(void* u)
    {
        Of(u).Add("CS");
        return 0;
    }
    static std::int32_t OnStartDTD(void* u, const XMLSAXRange* name, const XMLSAXRange* pub, const XMLSAXRange* sys)
    {
        Of(u).Add("DS" + Str(name) + "|" + Str(pub) + "|" + Str(sys));
        return 0;
    }
    // Does not go through Add, so a warning between two pieces of text leaves them joined in one
    // "T" line.
    static std::int32_t OnWarning(void* u, const XMLSAXError* e)
    {
        Of(u).warnings.push_back(*e);
        return 0;
    }
    static std::int32_t OnError(void* u, const XMLSAXError* e)
    {
        Of(u).errors.push_back(*e);
        return 0;
    }

    // The initializers are positional and must follow the member order of the struct. The two null
    // entries leave those events unrecorded. One table can serve all recorders because the state
    // travels in the user pointer.
    static const XMLSAXContentHandlers& Content()
    {
        static const XMLSAXContentHandlers h{OnCharacters, OnEndDocument, OnEndElement, OnEndPrefix, nullptr,
                                             OnPI,         nullptr,       OnStartDocument, OnStartElement, OnStartPrefix};
        return h;
    }
    static const XMLSAXLexicalHandlers& Lexical()
    {
        static const XMLSAXLexicalHandlers h{OnComment, OnEndCData, OnEndDTD, OnStartCData, OnStartDTD};
        return h;
    }
    static const XMLSAXErrorHandlers& Errors()
    {
        static const XMLSAXErrorHandlers h{OnWarning, OnError, nullptr};
        return h;
    }

    // Parses a document; returns XMLSAXParse's result and keeps the record.
    std::int32_t Parse(const std::string& doc, XMLSAXError* record = nullptr)
    {
        // Gives the parser a record to write to when the caller did not ask for one.
        XMLSAXError scratch{};
        const std::int32_t rc = XMLSAXParse(doc.c_str(), doc.size(), this, &Content(), &Lexical(), &Errors(),
                                            record != nullptr ? record : &scratch);
        // Text with no event after it, as when a parse stops early, would otherwise be missing
        // from events. Nothing is cleared here or before the parse, so a second Parse on the same
        // recorder appends to the first.
        Flush();
        return rc;
    }
};
