#include "QBXMLUtilities/XMLEncoding.hpp"

#include <cstring>
#include <mutex>

namespace {

std::mutex g_languageLock;
std::string g_language;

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
