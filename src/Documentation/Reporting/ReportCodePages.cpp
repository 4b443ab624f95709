#include "Reporting/ReportCodePages.hpp"

#include "OSWrapper/WideChar.hpp"
#include "QBXMLUtilities/XMLEncoding.hpp"

const std::uint32_t kTaskDataCodePage = CP_ISO_8859_FIRST;

std::uint32_t ReportDisplayCodePage(const char* languageCode)
{
    return XMLCodePageForGroup(XMLCodePageGroupForLanguage(languageCode));
}

std::string ReportUtf8(std::uint32_t codePage, const std::string& text)
{
    bool ascii = true;
    for (const char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return text;
    std::string utf8;
    if (!ConvertCodePage(codePage, CP_UTF8, text, utf8))
        return text;
    return utf8;
}
