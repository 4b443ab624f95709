#include "QBXMLUtilities/XMLEncoding.hpp"

#include <array>
#include <cstring>
#include <mutex>

#include "OSWrapper/WideChar.hpp"

namespace {

std::mutex g_languageLock;
std::string g_language;

// Whether the page shows every ASCII character as its own byte, as the ISO
// 8859 pages do: then an ASCII text needs no conversion at all. Asked of the
// page itself once, so the short cut can never give other bytes than the
// conversion would.
bool AsciiPassesThrough(std::uint32_t codePage)
{
    constexpr std::size_t kPages = CP_ISO_8859_LAST - CP_ISO_8859_FIRST + 1;
    if (codePage < CP_ISO_8859_FIRST || codePage > CP_ISO_8859_LAST)
        return false;
    static std::array<std::once_flag, kPages> once;
    static std::array<bool, kPages> passes{};
    const std::size_t index = codePage - CP_ISO_8859_FIRST;
    std::call_once(once[index], [codePage, index] {
        WideChar wide[127];
        char narrow[128];
        for (int i = 0; i < 127; ++i)
            wide[i] = static_cast<WideChar>(i + 1);
        std::size_t written = 0;
        bool same = WideToNarrowCP(codePage, wide, 127, narrow, sizeof narrow, &written) != nullptr && written == 127;
        for (int i = 0; same && i < 127; ++i)
            same = static_cast<unsigned char>(narrow[i]) == i + 1;
        passes[index] = same;
    });
    return passes[index];
}

}  // namespace

std::uint32_t XMLDecodeUTF8(const char** cursor)
{
    const auto* p = reinterpret_cast<const unsigned char*>(*cursor);
    const unsigned char lead = p[0];
    if (lead < 0x80) {
        *cursor += 1;
        return lead;
    }
    int continuation;
    std::uint32_t value;
    std::uint32_t smallest;
    if ((lead & 0xE0) == 0xC0) {
        continuation = 1, value = lead & 0x1Fu, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuation = 2, value = lead & 0x0Fu, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3, value = lead & 0x07u, smallest = 0x10000;
    } else if ((lead & 0xFC) == 0xF8) {
        continuation = 4, value = lead & 0x03u, smallest = 0x200000;
    } else if ((lead & 0xFE) == 0xFC) {
        continuation = 5, value = lead & 0x01u, smallest = 0x4000000;
    } else {
        *cursor += 1;
        return 0xFFFF;
    }
    for (int i = 1; i <= continuation; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            *cursor += i;
            return 0xFFFF;
        }
        value = (value << 6) | (p[i] & 0x3Fu);
    }
    *cursor += continuation + 1;
    return value < smallest ? 0xFFFF : value;
}

std::size_t XMLConvertUTF8ToCodePage(char* text, std::size_t length, std::uint32_t codePage)
{
    constexpr std::size_t maxUnits = kXMLMaxConvertedUnits;
    bool ascii = true;
    for (std::size_t i = 0; i < length && ascii; ++i)
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii && AsciiPassesThrough(codePage)) {
        if (length > maxUnits) {
            length = maxUnits;
            text[length] = '\0';
        }
        return length;
    }
    WideChar wide[maxUnits];
    std::size_t count = 0;
    const char* p = text;
    while (*p != '\0' && count < maxUnits) {
        std::uint32_t value = XMLDecodeUTF8(&p);
        if (value > 0xFFFF)
            value = '?';
        else if (value >= 0xD800 && value <= 0xDFFF)
            value = 0xFFFF;  // a surrogate written as UTF-8 is not a character
        wide[count++] = static_cast<WideChar>(value);
    }
    // One byte per character: the result fits where the text was.
    std::size_t written = 0;
    char narrow[maxUnits + 1];
    if (WideToNarrowCP(codePage, wide, static_cast<int>(count), narrow, sizeof narrow, &written) == nullptr ||
        written > length)
        return length;
    std::memcpy(text, narrow, written);
    text[written] = '\0';
    return written;
}

std::int32_t XMLCodePageGroupForLanguage(const char* languageCode)
{
    if (languageCode == nullptr)
        return XML_ENC_ISO_8859_1;
    struct Entry {
        const char* code;
        std::int32_t group;
    };
    static const Entry kTable[] = {
        {"hu", 2}, {"cs", 2}, {"sk", 2}, {"pl", 2}, {"hr", 2}, {"ro", 2}, {"sr", 2}, {"sl", 2},
        {"lv", 3}, {"lt", 3}, {"et", 3}, {"ru", 4}, {"bg", 4}, {"el", 5}, {"tr", 6},
    };
    for (const Entry& e : kTable)
        if (std::strcmp(languageCode, e.code) == 0)
            return e.group;
    return XML_ENC_ISO_8859_1;
}

const char* XMLEncodingName(std::int32_t group)
{
    static const char* const names[] = {"UTF-8",      "ISO-8859-1", "ISO-8859-2", "ISO-8859-4",
                                        "ISO-8859-5", "ISO-8859-7", "ISO-8859-9", "ISO-8859-15"};
    return group >= 0 && group < 8 ? names[group] : "ISO-8859-1";
}

std::uint32_t XMLCodePageForGroup(std::int32_t group)
{
    switch (group) {
    case XML_ENC_ISO_8859_2:
        return 28592;
    case XML_ENC_ISO_8859_4:
        return 28594;
    case XML_ENC_ISO_8859_5:
        return 28595;
    case XML_ENC_ISO_8859_7:
        return 28597;
    case XML_ENC_ISO_8859_9:
        return 28599;
    case XML_ENC_ISO_8859_15:
        return 28605;
    default:
        return 28591;
    }
}

void XMLSetLanguage(const char* languageCode)
{
    std::lock_guard<std::mutex> lock(g_languageLock);
    g_language = languageCode != nullptr ? languageCode : "";
}

std::string XMLGetLanguage()
{
    std::lock_guard<std::mutex> lock(g_languageLock);
    return g_language;
}
