// The XML tokenizer on any bytes. Every range it reports is read whole inside
// its callback, so a range into freed or foreign memory shows under the
// address sanitizer.
#include "FuzzSupport.hpp"
#include "QBXMLUtilities/XMLSAXParse.hpp"

#include <string>

namespace {

struct Sink {
    unsigned sum = 0;
};

void Touch(void* user, const XMLSAXRange* r)
{
    if (r == nullptr || r->first == nullptr)
        return;
    if (r->last < r->first)
        fuzzsupport::Fail("a range ends before it starts");
    auto& sink = *static_cast<Sink*>(user);
    for (const char* p = r->first; p <= r->last; ++p)
        sink.sum += static_cast<unsigned char>(*p);
}

std::int32_t Text(void* u, const XMLSAXRange* t)
{
    Touch(u, t);
    return 0;
}
std::int32_t Names(void* u, const XMLSAXRange* a, const XMLSAXRange* b, const XMLSAXRange* c)
{
    Touch(u, a);
    Touch(u, b);
    Touch(u, c);
    return 0;
}
std::int32_t Start(void* u, const XMLSAXRange* ns, const XMLSAXRange* local, const XMLSAXRange* q,
                   const XMLSAXAttributeList* attributes)
{
    Names(u, ns, local, q);
    for (std::int32_t i = 0; i < attributes->count; ++i) {
        const XMLSAXAttribute& a = attributes->entries[i];
        Names(u, &a.qualifiedName, &a.nameSpace, &a.localName);
        Touch(u, &a.value);
    }
    return 0;
}
std::int32_t Pair(void* u, const XMLSAXRange* a, const XMLSAXRange* b)
{
    Touch(u, a);
    Touch(u, b);
    return 0;
}
std::int32_t Document(void*, std::int32_t, std::int32_t)
{
    return 0;
}
std::int32_t Nothing(void*)
{
    return 0;
}
std::int32_t Position(void*, const char*)
{
    return 0;
}
std::int32_t Error(void*, const XMLSAXError*)
{
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    const std::string document(reinterpret_cast<const char*>(data), size);
    XMLSAXContentHandlers content{};
    content.Characters = &Text;
    content.EndDocument = &Document;
    content.EndElement = &Names;
    content.EndPrefixMapping = &Text;
    content.ProcessingInstruction = &Pair;
    content.StartDocument = &Document;
    content.StartElement = &Start;
    content.StartPrefixMapping = &Pair;
    XMLSAXLexicalHandlers lexical{};
    lexical.Comment = &Text;
    lexical.EndCData = &Nothing;
    lexical.EndDTD = &Position;
    lexical.StartCData = &Nothing;
    lexical.StartDTD = [](void* u, const XMLSAXRange* name, const XMLSAXRange* publicId,
                          const XMLSAXRange* systemId) -> std::int32_t { return Names(u, name, publicId, systemId); };
    XMLSAXErrorHandlers errors{};
    errors.Warning = &Error;
    errors.Error = &Error;
    Sink sink;
    XMLSAXError record{};
    XMLSAXParse(document.c_str(), document.size(), &sink, &content, &lexical, &errors, &record);
    return 0;
}
