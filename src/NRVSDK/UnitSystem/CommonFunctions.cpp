#include "UnitSystem/CommonFunctions.hpp"

#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/XMLPatternReader.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

std::string TrimSpaces(std::string_view text)
{
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::string();
    const std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

namespace {

// Truncation of a non-negative value that may lie outside the 16-bit range.
std::int32_t TruncateClamped(double a)
{
    if (a >= 32768.0)
        return 32768;
    return static_cast<std::int32_t>(a);
}

} // namespace

std::int16_t RoundHalfToOdd(double x)
{
    if (std::isnan(x))
        return 0;
    // Rounded on the magnitude and signed afterwards: rounding "x + 1" toward
    // zero is only correct for positive x (-1.6 would give 0).
    const bool negative = x < 0.0;
    const double a = std::fabs(x);
    const std::int32_t t = TruncateClamped(a);
    const double d = a - static_cast<double>(t);
    std::int32_t r = t;
    if (d > 0.5 || (d == 0.5 && (t % 2) == 0))
        r = TruncateClamped(a + 1.0);
    if (negative)
        return static_cast<std::int16_t>(r > 32768 ? -32768 : -r);
    return static_cast<std::int16_t>(r > 32767 ? 32767 : r);
}

namespace {

// The bytes of a range, handed to the reader without a copy; false when it
// is longer than limit or malformed.
bool ViewRange(const XMLSAXRange* range, std::string_view& out, std::size_t limit)
{
    out = std::string_view();
    if (!range || !range->first)
        return true;
    if (range->last < range->first)
        return false;
    const std::size_t length = static_cast<std::size_t>(range->last - range->first) + 1;
    if (length > limit)
        return false;
    out = std::string_view(range->first, length);
    return true;
}

std::int32_t TooLong(const char* what)
{
    DebugPrintf("CommonFunctions: ERROR - %s longer than %u characters refused\n", what,
                static_cast<unsigned>(kXMLAdapterBufferSize - 1));
    return kXMLAdapterTextTooLong;
}

std::int32_t StartElement(void* userData, const XMLSAXRange* elementName, const XMLSAXAttributeList* attributes)
{
    auto* reader = static_cast<XMLPatternReader*>(userData);
    std::string_view name;
    if (!ViewRange(elementName, name, kXMLAdapterBufferSize - 1))
        return TooLong("element name");
    std::int32_t status = reader->HandleSAXEvent(XMLPR_EVENT_ELEMENT_START, name, std::string_view());
    if (!attributes)
        return status;
    std::string_view value;
    for (std::int32_t i = 0; i < attributes->count && status == 0; ++i) {
        const XMLSAXAttribute& attribute = attributes->entries[i];
        if (!ViewRange(&attribute.qualifiedName, name, kXMLAdapterBufferSize - 1))
            return TooLong("attribute name");
        if (!ViewRange(&attribute.value, value, kXMLAdapterBufferSize - 1))
            return TooLong("attribute value");
        status = reader->HandleSAXEvent(XMLPR_EVENT_ATTRIBUTE, name, value);
    }
    return status;
}

std::int32_t EndElement(void* userData, const XMLSAXRange* elementName)
{
    auto* reader = static_cast<XMLPatternReader*>(userData);
    std::string_view name;
    if (!ViewRange(elementName, name, kXMLAdapterBufferSize - 1))
        return TooLong("element name");
    return reader->HandleSAXEvent(XMLPR_EVENT_ELEMENT_END, name, std::string_view());
}

} // namespace

std::int32_t XMLStartElementHandler(void* userData, const XMLSAXRange*, const XMLSAXRange*,
                                    const XMLSAXRange* qualifiedName, const XMLSAXAttributeList* attributes)
{
    return StartElement(userData, qualifiedName, attributes);
}

std::int32_t XMLEndElementHandler(void* userData, const XMLSAXRange*, const XMLSAXRange*,
                                  const XMLSAXRange* qualifiedName)
{
    return EndElement(userData, qualifiedName);
}

std::int32_t XMLStartElementLocalNameHandler(void* userData, const XMLSAXRange*, const XMLSAXRange* localName,
                                             const XMLSAXRange*, const XMLSAXAttributeList* attributes)
{
    return StartElement(userData, localName, attributes);
}

std::int32_t XMLEndElementLocalNameHandler(void* userData, const XMLSAXRange*, const XMLSAXRange* localName,
                                           const XMLSAXRange*)
{
    return EndElement(userData, localName);
}

std::int32_t XMLCharacterDataHandler(void* userData, const XMLSAXRange* s)
{
    // An empty piece (an empty CDATA section) is no text. The handler runs
    // while unit files are read at boot, so even a malformed range is only
    // logged: an assertion would stop the reading task.
    if (!s || !s->first)
        return 0;
    if (!s->last || s->last < s->first) {
        DebugPrintf("CommonFunctions: DESIGN ERROR - XMLCharacterDataHandler: s->last >= s->first\n");
        return 0;
    }

    const char* first = s->first;
    while (first <= s->last && *first == ' ')
        ++first;
    if (first > s->last)
        return 0;
    const XMLSAXRange rest{first, s->last};
    std::string_view text;
    if (!ViewRange(&rest, text, kXMLAdapterBufferSize - 2))
        return TooLong("character data");
    static_cast<XMLPatternReader*>(userData)->HandleSAXEvent(XMLPR_EVENT_TEXT, std::string_view(), text);
    return 0;
}

std::int32_t XMLIgnoreHandler(void*)
{
    return 0;
}
std::int32_t XMLIgnoreHandler(void*, const XMLSAXRange*)
{
    return 0;
}
std::int32_t XMLIgnoreHandler(void*, const XMLSAXRange*, const XMLSAXRange*)
{
    return 0;
}
std::int32_t XMLIgnoreHandler(void*, const XMLSAXRange*, const XMLSAXRange*, const XMLSAXRange*)
{
    return 0;
}
std::int32_t XMLIgnoreHandler(void*, std::int32_t, std::int32_t)
{
    return 0;
}
std::int32_t XMLIgnoreHandler(void*, const char*)
{
    return 0;
}
std::int32_t XMLIgnoreHandler(void*, const XMLSAXError*)
{
    return 0;
}

void XMLSetPatternReaderHandlers(XMLSAXContentHandlers& content, XMLSAXLexicalHandlers& lexical,
                                 XMLSAXErrorHandlers& errors)
{
    content.Characters = &XMLCharacterDataHandler;
    content.EndDocument = &XMLIgnoreHandler;
    content.EndElement = &XMLEndElementHandler;
    content.EndPrefixMapping = &XMLIgnoreHandler;
    content.Unused4 = &XMLIgnoreHandler;
    content.ProcessingInstruction = &XMLIgnoreHandler;
    content.Unused6 = &XMLIgnoreHandler;
    content.StartDocument = &XMLIgnoreHandler;
    content.StartElement = &XMLStartElementHandler;
    content.StartPrefixMapping = &XMLIgnoreHandler;
    lexical.Comment = &XMLIgnoreHandler;
    lexical.EndCData = &XMLIgnoreHandler;
    lexical.EndDTD = &XMLIgnoreHandler;
    lexical.StartCData = &XMLIgnoreHandler;
    lexical.StartDTD = &XMLIgnoreHandler;
    errors.Warning = &XMLIgnoreHandler;
    errors.Error = &XMLIgnoreHandler;
    errors.Unused2 = &XMLIgnoreHandler;
}

void XMLSetLocalNamePatternReaderHandlers(XMLSAXContentHandlers& content, XMLSAXLexicalHandlers& lexical,
                                          XMLSAXErrorHandlers& errors)
{
    XMLSetPatternReaderHandlers(content, lexical, errors);
    content.StartElement = &XMLStartElementLocalNameHandler;
    content.EndElement = &XMLEndElementLocalNameHandler;
}

void DumpXMLNodePath(const XMLPatternNode* node)
{
    for (; node; node = node->GetParent()) {
        std::printf("%s  %s\n", node->GetName() ? node->GetName() : "", node->GetText());
        std::fflush(stdout);
        for (std::int32_t i = 0; i < node->GetAttributeCount(); ++i) {
            const XMLPatternAttribute* attribute = node->GetAttribute(i);
            std::printf("%s  %s\n", attribute->GetName() ? attribute->GetName() : "",
                        attribute->GetValue() ? attribute->GetValue() : "");
            std::fflush(stdout);
        }
    }
}
