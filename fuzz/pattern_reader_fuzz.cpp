// The element-path reader the loaders use, on a pattern and a document of the
// fuzzer's choosing: "pattern\ndocument". The first input byte picks the code
// page group, so the UTF-8 conversion runs too.
#include "FuzzSupport.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "QBXMLUtilities/XMLEncoding.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "QBXMLUtilities/XMLPatternReader.hpp"
#include "QBXMLUtilities/XMLSAXParse.hpp"
#include "UnitSystem/CommonFunctions.hpp"

#include <cstring>
#include <string>

namespace {

const char* const kPatterns[] = {
    "UnitSystem/UnitTypes/UnitType",
    "UnitSystem/UnitTypes/UnitType/Name",
    "a/b[@id='x']",
    "a/b[c]/d",
    "a",
};

std::int32_t Matched(std::int32_t patternId, XMLPatternNode* root, XMLPatternNode* current, void* user,
                     std::int32_t* abort)
{
    unsigned sum = 0;
    for (const XMLPatternNode* node = current; node != nullptr; node = node->GetParent()) {
        for (const char* t = node->GetText(); *t != '\0'; ++t)
            sum += static_cast<unsigned char>(*t);
        for (std::int32_t i = 0; i < node->GetAttributeCount(); ++i)
            if (const XMLPatternAttribute* a = node->GetAttribute(i); a != nullptr && a->GetValue() != nullptr)
                sum += static_cast<unsigned>(std::strlen(a->GetValue()));
    }
    *static_cast<unsigned*>(user) += sum + (root != nullptr ? 1u : 0u);
    // One pattern stops the parse, as loaders do on a fault.
    if (patternId == 4 && abort != nullptr && sum % 7 == 0)
        *abort = 1;
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    if (size == 0)
        return 0;
    const std::int32_t group = data[0] % 3 == 0 ? 0 : XMLCodePageGroupForLanguage(data[0] % 3 == 1 ? "de" : "ru");
    const fuzzsupport::Split input = fuzzsupport::SplitAt(data + 1, size - 1, '\n');
    const std::string pattern(input.head);
    const std::string document(input.body);

    Win32Allocator allocator;
    XMLPatternReader reader(&allocator);
    unsigned seen = 0;
    for (std::size_t i = 0; i < std::size(kPatterns); ++i)
        reader.AddPattern(kPatterns[i], static_cast<std::int32_t>(i) + 1, &Matched, &seen, 0);
    reader.AddPattern(pattern.c_str(), 99, &Matched, &seen, 1);
    reader.DetectEncoding(document.c_str());
    reader.SetCodePageGroup(group);
    XMLSAXContentHandlers content{};
    XMLSAXLexicalHandlers lexical{};
    XMLSAXErrorHandlers errors{};
    XMLSetPatternReaderHandlers(content, lexical, errors);
    XMLSAXError record{};
    XMLSAXParse(document.c_str(), document.size(), &reader, &content, &lexical, &errors, &record);
    reader.Reset();
    return 0;
}
