#include "KXD4/FwLang.hpp"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "FileSystem/FSFiles.hpp"
#include "KXD4/IO_NRV.hpp"
#include "OSWrapper/DebugPrint.hpp"

namespace {

constexpr std::uint32_t kBlockBytes = 2 * kLangHalfBytes;
constexpr std::uint16_t kMarker = 0xFFFF;
constexpr char kVersionPrefix[] = "1.9";
constexpr std::uint32_t kInitPauseMs = 20;

LangState g_lang;

std::uint16_t Get16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t Get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t{p[3]} << 24;
}

std::string LanguagePath(std::uint16_t number)
{
    char name[16];
    std::snprintf(name, sizeof name, "LANG%02u.LAN", static_cast<unsigned>(number));
    return NRV().languagePath + name;
}

// The header rules; sizeLimit is the first size refused.
bool HeaderValid(const std::uint8_t* header, std::uint32_t sizeLimit)
{
    const std::uint32_t size = Get32(header);
    return size != 0 && size < sizeLimit && size >= kLangHeaderBytes && size % 2 == 0 &&
           Get16(header + 12) != 0 && Get16(header + 14) == kMarker &&
           std::memcmp(header + 16, kVersionPrefix, 3) == 0;
}

bool StringInside(const std::uint8_t* file, std::uint32_t size, std::uint32_t offset)
{
    return offset < size && std::memchr(file + offset, 0, size - offset) != nullptr;
}

bool ItemInside(const std::uint8_t* file, std::uint32_t size, std::uint32_t at)
{
    return at <= size && size - at >= kLangItemBytes && StringInside(file, size, Get32(file + at));
}

// Why a whole file cannot be used, or null. Every record's first item (and
// every item of an item list, whose count is known) is checked here; further
// items of other kinds are checked when they are read.
const char* FileDamage(const std::uint8_t* file, std::uint32_t size, std::uint16_t& text)
{
    if (size < kLangHeaderBytes || !HeaderValid(file, size + 1))
        return "its header is not a language file's";
    const std::uint32_t table = Get16(file + 4);
    const std::uint32_t count = Get16(file + 6);
    if (table + 4 * count > size)
        return "its record table lies outside the file";
    for (text = 0; text < count; ++text) {
        const std::uint32_t at = Get32(file + table + 4 * text);
        if (at > size || size - at < 8)
            return "a text lies outside the file";
        if (Get16(file + at) == 1) {
            const std::uint32_t items = Get16(file + at + 2);
            if (8 + kLangItemBytes * items > size - at)
                return "a text lies outside the file";
            for (std::uint32_t i = 0; i < items; ++i)
                if (!StringInside(file, size, Get32(file + at + 8 + kLangItemBytes * i)))
                    return "a text's string does not end inside the file";
        } else if (!ItemInside(file, size, at + 10)) {
            return size - at < 10 + kLangItemBytes ? "a text lies outside the file"
                                                   : "a text's string does not end inside the file";
        }
    }
    return nullptr;
}

int ReadLanguageFile(const std::string& path, std::uint8_t* buffer, bool whole, std::uint32_t& size)
{
    std::FILE* file = FSOpenFile(path.c_str(), "rb");
    if (file == nullptr) {
        DebugPrintf("KXD4E: ERROR - Can't open language file '%s'\n", path.c_str());
        return 1;
    }
    struct Closer {
        std::FILE* file;
        ~Closer() { std::fclose(file); }
    } closer{file};
    size = kLangHeaderBytes;
    if (whole) {
        if (std::fseek(file, 0, SEEK_END) != 0) {
            DebugPrintf("KXD4E: ERROR - Can't seek in language file '%s'\n", path.c_str());
            return 2;
        }
        const long end = std::ftell(file);
        if (end < 0) {
            DebugPrintf("KXD4E: ERROR - Can't ftell language file '%s'\n", path.c_str());
            return 3;
        }
        if (std::fseek(file, 0, SEEK_SET) != 0) {
            DebugPrintf("KXD4E: ERROR - Can't seek to 0 in language file '%s'\n", path.c_str());
            return 4;
        }
        if (end > static_cast<long>(kLangHalfBytes)) {
            DebugPrintf("KXD4E: ERROR - Language file '%s' is too big\n", path.c_str());
            return 5;
        }
        size = static_cast<std::uint32_t>(end);
    }
    if (std::fread(buffer, 1, size, file) != size) {
        DebugPrintf("KXD4E: ERROR - Can't read language file '%s'\n", path.c_str());
        return 6;
    }
    return 0;
}

std::uint32_t SizeOf(const std::uint8_t* file)
{
    if (file == nullptr)
        return 0;
    if (file == g_lang.langPrimary)
        return g_lang.primarySize;
    if (file == g_lang.langSecondary)
        return g_lang.secondarySize;
    return 0;
}

}  // namespace

LangState& Lang()
{
    return g_lang;
}

void LangReset()
{
    g_lang = LangState{};
}

int LangLoadFile(std::uint16_t number, std::uint8_t* buffer, bool whole, std::uint32_t* size)
{
    const std::string path = LanguagePath(number);
    std::uint32_t read = 0;
    if (const int result = ReadLanguageFile(path, buffer, whole, read); result != 0)
        return result;
    if (size != nullptr)
        *size = read;
    if (!whole)
        return 0;
    std::uint16_t text = 0;
    if (const char* damage = FileDamage(buffer, read, text); damage != nullptr) {
        DebugPrintf("KXD4E: ERROR - Language file '%s' is damaged: %s (text %u)\n", path.c_str(), damage,
                    static_cast<unsigned>(text));
        return 7;
    }
    return 0;
}

std::uint8_t* LangLoad(std::uint16_t number)
{
    if (g_lang.block == nullptr)
        return nullptr;
    // Read aside first: a failed load must not spoil the language in use.
    std::vector<std::uint8_t> scratch(kLangHalfBytes);
    std::uint32_t size = 0;
    if (LangLoadFile(number, scratch.data(), true, &size) != 0)
        return nullptr;
    const bool primary = number == 1;
    std::uint8_t* half = primary ? g_lang.langPrimary : g_lang.langSecondary;
    std::memcpy(half, scratch.data(), size);
    (primary ? g_lang.primarySize : g_lang.secondarySize) = size;
    return half;
}

int LangInit()
{
    LangFree();
    g_lang.block.reset(new (std::nothrow) std::uint8_t[kBlockBytes]());
    if (g_lang.block == nullptr)
        return 1;
    g_lang.langPrimary = g_lang.block.get();
    g_lang.langSecondary = g_lang.block.get() + kLangHalfBytes;
    if (LangLoad(1) == nullptr)
        return 2;
    g_lang.currentLanguage = 1;
    g_lang.langCurrent = g_lang.langPrimary;
    g_lang.langCurrentTable = g_lang.langPrimary + Get16(g_lang.langPrimary + 4);
    NRVHal().pause(kInitPauseMs);
    g_lang.langCount = static_cast<std::uint16_t>(LangCountFiles() + 1);
    for (std::uint16_t i = 0; i < g_lang.langCount; ++i)
        if (LangLoadFile(g_lang.langList[i], g_lang.langHeaders[i].data(), false) != 0)
            return 3;
    return 0;
}

void LangFree()
{
    g_lang.block.reset();
    g_lang.langPrimary = nullptr;
    g_lang.langSecondary = nullptr;
    g_lang.primarySize = 0;
    g_lang.secondarySize = 0;
    g_lang.langCurrent = nullptr;
    g_lang.langCurrentTable = nullptr;
}

std::uint8_t LangCountFiles()
{
    if (g_lang.langExtraCount != 0)
        return g_lang.langExtraCount;
    g_lang.langList[0] = 1;
    std::uint8_t count = 1;
    for (std::uint16_t n = 2; n <= 254; ++n) {
        const std::string path = LanguagePath(n);
        std::FILE* file = FSOpenFile(path.c_str(), "rb");
        if (file == nullptr)
            continue;
        std::fclose(file);
        // The header table has room for language 1 and 34 others.
        if (count > kLangMaxExtra) {
            DebugPrintf("KXD4E: Warning - Language file '%s' not listed: at most %u further languages\n",
                        path.c_str(), static_cast<unsigned>(kLangMaxExtra));
            continue;
        }
        g_lang.langList[count++] = n;
    }
    g_lang.langExtraCount = static_cast<std::uint8_t>(count - 1);
    return g_lang.langExtraCount;
}

const std::uint8_t* LangNextHeader(const std::uint8_t* header)
{
    std::size_t next = 1;
    if (header != g_lang.langPrimary) {
        const auto* first = g_lang.langHeaders[0].data();
        if (header < first || header >= first + sizeof g_lang.langHeaders)
            return nullptr;
        next = static_cast<std::size_t>(header - first) / kLangHeaderBytes + 1;
    }
    // Only listed languages are offered, whichever header the walk starts at.
    if (next >= g_lang.langCount)
        return nullptr;
    const std::uint8_t* candidate = g_lang.langHeaders[next].data();
    return HeaderValid(candidate, kLangHalfBytes) ? candidate : nullptr;
}

const std::uint8_t* LangGetRecord(std::uint16_t number, const std::uint8_t** file)
{
    if (file != nullptr)
        *file = nullptr;
    if (g_lang.langPrimary == nullptr || g_lang.primarySize == 0)
        return nullptr;
    const std::uint8_t* chosen = g_lang.langPrimary;
    if (g_lang.currentLanguage != 1 && g_lang.langCurrent != nullptr &&
        number < Get16(g_lang.langCurrent + 6))
        chosen = g_lang.langCurrent;
    if (number >= Get16(chosen + 6))
        return nullptr;
    if (file != nullptr)
        *file = chosen;
    return chosen + Get32(chosen + Get16(chosen + 4) + 4u * number);
}

const char* LangStringAt(const std::uint8_t* file, std::uint32_t offset)
{
    const std::uint32_t size = SizeOf(file);
    return StringInside(file, size, offset) ? reinterpret_cast<const char*>(file + offset) : nullptr;
}

int LangSelect(std::uint16_t number)
{
    if (g_lang.langPrimary == nullptr || g_lang.primarySize == 0)
        return 0;
    if (number != 1 && FSGetFileSize(LanguagePath(number).c_str()) < 0) {
        // Only English ships: a language without its file is shown in English.
        DebugPrintf("KXD4E: No file for language %u ('%s'); showing English.\n", static_cast<unsigned>(number),
                    LanguagePath(number).c_str());
        LangSelect(1);
        return 0;
    }
    const std::uint8_t* file = number == 1 ? g_lang.langPrimary : LangLoad(number);
    if (file == nullptr)
        return 0;
    g_lang.langCurrent = file;
    g_lang.currentLanguage = number;
    g_lang.langCurrentTable = file + Get16(file + 4);
    return 1;
}

const char* LangGetItem(std::uint16_t number, std::uint16_t index, std::uint8_t item[10])
{
    std::memset(item, 0, kLangItemBytes);
    const std::uint8_t* file = nullptr;
    const std::uint8_t* record = LangGetRecord(number, &file);
    if (record == nullptr)
        return nullptr;
    std::uint32_t at = static_cast<std::uint32_t>(record - file) + 10 + kLangItemBytes * index;
    if (Get16(record) == 1) {
        if (index >= Get16(record + 2))
            return nullptr;
        at -= 2;
    }
    // Items beyond the first of a record other than an item list were not
    // checked at load: one that does not lie in the file reads as empty.
    const std::uint32_t size = SizeOf(file);
    if (!ItemInside(file, size, at))
        return nullptr;
    std::memcpy(item, file + at, kLangItemBytes);
    return LangStringAt(file, Get32(item));
}

const char* LangText(std::uint16_t number)
{
    std::uint8_t item[kLangItemBytes];
    return LangGetItem(number, 0, item);
}

const char* LangTextAt(std::uint16_t number, std::uint16_t index)
{
    std::uint8_t item[kLangItemBytes];
    return LangGetItem(number, index, item);
}

std::uint16_t LangCurrentNumber()
{
    return g_lang.currentLanguage;
}

int LangRefreshList()
{
    return 0;
}

std::uint8_t* MemCopy(std::uint8_t* destination, const std::uint8_t* source, std::uint16_t count)
{
    for (std::uint16_t i = 0; i < count; ++i)
        *destination++ = *source++;
    return destination;
}

std::uint8_t* MemFill(std::uint8_t* destination, std::uint8_t value, std::uint16_t count)
{
    for (std::uint16_t i = 0; i < count; ++i)
        *destination++ = value;
    return destination;
}

char* StrCopy80(char* destination, const char* source)
{
    for (int i = 0; i < 80; ++i)
        if ((destination[i] = source[i]) == '\0')
            break;
    return destination;
}

std::uint8_t HexDigitValue(char character)
{
    auto value = static_cast<std::int8_t>(character - '0');
    if (value > 9)
        value = static_cast<std::int8_t>(value - 7);
    return static_cast<std::uint8_t>(value);
}
