#include "PoolXmlDocument.hpp"

#include <fstream>
#include <sstream>

#include "QBXMLUtilities/XMLSAXParse.hpp"

namespace poolgen {
namespace {

std::string Text(const XMLSAXRange* range)
{
    if (range == nullptr || range->first == nullptr)
        return {};
    return std::string(range->first, static_cast<std::size_t>(range->last - range->first + 1));
}

} // namespace

struct PoolXmlCallbacks {
    static std::int32_t Start(void* user, const XMLSAXRange*, const XMLSAXRange* localName, const XMLSAXRange*,
                              const XMLSAXAttributeList* attributes)
    {
        auto* document = static_cast<PoolXmlDocument*>(user);
        std::map<std::string, std::string> values;
        for (std::int32_t i = 0; attributes != nullptr && i < attributes->count; ++i)
            values[Text(&attributes->entries[i].localName)] = Text(&attributes->entries[i].value);
        const SourcePlace place{document->m_path, document->LineOf(localName->first)};
        document->OnStart(Text(localName), values, place);
        return 0;
    }
    static std::int32_t End(void* user, const XMLSAXRange*, const XMLSAXRange* localName, const XMLSAXRange*)
    {
        static_cast<PoolXmlDocument*>(user)->OnEnd(Text(localName));
        return 0;
    }
    static std::int32_t Characters(void* user, const XMLSAXRange* text)
    {
        static_cast<PoolXmlDocument*>(user)->OnText(Text(text));
        return 0;
    }
};

int PoolXmlDocument::LineOf(const char* position)
{
    // Elements arrive in document order, so counting goes on from the last.
    if (position == nullptr || position < m_counted)
        return m_line;
    for (; m_counted < position && *m_counted != '\0'; ++m_counted)
        if (*m_counted == '\n')
            ++m_line;
    return m_line;
}

bool PoolXmlDocument::Read(const std::string& path, Diagnostics& diagnostics)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        diagnostics.Error({path, 0}, "cannot read the file");
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    m_path = path;
    m_text = text.c_str();
    m_counted = m_text;
    m_line = 1;

    XMLSAXContentHandlers handlers{};
    handlers.StartElement = &PoolXmlCallbacks::Start;
    handlers.EndElement = &PoolXmlCallbacks::End;
    handlers.Characters = &PoolXmlCallbacks::Characters;
    XMLSAXLexicalHandlers lexical{};
    XMLSAXErrorHandlers errors{};
    XMLSAXError error{};
    const bool read = XMLSAXParse(m_text, text.size(), this, &handlers, &lexical, &errors, &error) == 0;
    m_text = nullptr;
    m_counted = nullptr;
    if (!read)
        diagnostics.Error({path, static_cast<int>(error.line)},
                          "not well-formed XML (error " + std::to_string(error.code) + " at column " +
                              std::to_string(error.column) + ")");
    return read;
}

} // namespace poolgen
