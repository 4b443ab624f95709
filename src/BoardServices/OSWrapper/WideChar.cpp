#include "OSWrapper/WideChar.hpp"

#include <array>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <unordered_map>

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char kDefaultChar = '?';

// A single-byte code page as a table: byte -> UTF-16 unit (kReplacement for a
// byte the page leaves undefined), and the reverse map for what it can show.
struct SingleBytePage {
    bool valid = false;
    std::array<char16_t, 256> toWide{};
    std::unordered_map<char16_t, unsigned char> toNarrow;

    void BuildReverse()
    {
        for (int b = 255; b >= 0; --b)
            if (toWide[b] != kReplacement)
                toNarrow[toWide[b]] = static_cast<unsigned char>(b);
    }
};

// Windows-1252 as the device's MultiByteToWideChar sees it: the five bytes the
// page leaves undefined map to the C1 control of the same value, so every byte
// survives a round trip.
const SingleBytePage& Page1252()
{
    static const SingleBytePage page = [] {
        static constexpr char16_t high[32] = {
            0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
        SingleBytePage p;
        for (int b = 0; b < 256; ++b)
            p.toWide[b] = static_cast<char16_t>(b);
        for (int b = 0; b < 32; ++b)
            p.toWide[0x80 + b] = high[b];
        p.valid = true;
        p.BuildReverse();
        return p;
    }();
    return page;
}

// The ISO 8859 pages are taken from the C library's iconv once, byte by byte,
// so that conversion itself needs no iconv state and no locking.
SingleBytePage BuildIsoPage(int part)
{
    SingleBytePage p;
    std::string name = "ISO-8859-" + std::to_string(part);
    iconv_t cd = iconv_open("UTF-16LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return p;
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        unsigned char out[8];
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof(out);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        if (r == static_cast<std::size_t>(-1) || sizeof(out) - outLeft != 2)
            p.toWide[b] = kReplacement;
        else
            p.toWide[b] = static_cast<char16_t>(out[0] | (out[1] << 8));
    }
    iconv_close(cd);
    p.valid = true;
    p.BuildReverse();
    return p;
}

const SingleBytePage* IsoPage(std::uint32_t codePage)
{
    constexpr std::size_t kCount = CP_ISO_8859_LAST - CP_ISO_8859_FIRST + 1;
    static std::array<std::once_flag, kCount> once;
    static std::array<SingleBytePage, kCount> pages;
    std::size_t index = codePage - CP_ISO_8859_FIRST;
    std::call_once(once[index], [index] { pages[index] = BuildIsoPage(static_cast<int>(index) + 1); });
    return pages[index].valid ? &pages[index] : nullptr;
}

enum class Kind { Unsupported, SingleByte, Utf8 };

Kind PageKind(std::uint32_t codePage, const SingleBytePage** page)
{
    if (codePage == CP_ACP || codePage == CP_WINDOWS_1252) {
        *page = &Page1252();
        return Kind::SingleByte;
    }
    if (codePage == CP_UTF8)
        return Kind::Utf8;
    if (codePage >= CP_ISO_8859_FIRST && codePage <= CP_ISO_8859_LAST) {
        *page = IsoPage(codePage);
        return *page ? Kind::SingleByte : Kind::Unsupported;
    }
    return Kind::Unsupported;
}

void AppendUtf16(char32_t cp, std::u16string& out)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Strict UTF-8 decoding: overlong forms, surrogates and values above U+10FFFF
// are invalid; each invalid byte becomes one replacement character.
void DecodeUtf8(std::string_view text, std::u16string& out)
{
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, minimum = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        bool ok = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        AppendUtf16(cp, out);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

void EncodeUtf8(std::u16string_view text, std::string& out)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

void EncodeSingleByte(const SingleBytePage& page, std::u16string_view text, std::string& out)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        // A surrogate pair is one character the page cannot show: one '?'.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        auto it = page.toNarrow.find(u);
        out.push_back(it == page.toNarrow.end() ? kDefaultChar : static_cast<char>(it->second));
    }
}

// Copies a converted text and its terminator into the caller's buffer; the
// terminator always takes one unit. nullptr when it does not fit.
template <typename Char, typename String>
Char* CopyTerminated(const String& converted, Char* buffer, std::size_t capacity, std::size_t* written)
{
    if (converted.size() + 1 > capacity)
        return nullptr;
    std::memcpy(buffer, converted.data(), converted.size() * sizeof(Char));
    buffer[converted.size()] = 0;
    if (written != nullptr)
        *written = converted.size();
    return buffer;
}

}  // namespace

bool IsSupportedCodePage(std::uint32_t codePage)
{
    const SingleBytePage* page = nullptr;
    return PageKind(codePage, &page) != Kind::Unsupported;
}

bool NarrowToWideString(std::uint32_t codePage, std::string_view text, std::u16string& out)
{
    out.clear();
    const SingleBytePage* page = nullptr;
    switch (PageKind(codePage, &page)) {
    case Kind::Unsupported:
        return false;
    case Kind::Utf8:
        DecodeUtf8(text, out);
        return true;
    case Kind::SingleByte:
        out.reserve(text.size());
        for (char c : text)
            out.push_back(page->toWide[static_cast<unsigned char>(c)]);
        return true;
    }
    return false;
}

bool WideToNarrowString(std::uint32_t codePage, std::u16string_view text, std::string& out)
{
    out.clear();
    const SingleBytePage* page = nullptr;
    switch (PageKind(codePage, &page)) {
    case Kind::Unsupported:
        return false;
    case Kind::Utf8:
        EncodeUtf8(text, out);
        return true;
    case Kind::SingleByte:
        EncodeSingleByte(*page, text, out);
        return true;
    }
    return false;
}

bool ConvertCodePage(std::uint32_t fromCodePage, std::uint32_t toCodePage, std::string_view text,
                     std::string& out)
{
    std::u16string wide;
    out.clear();
    if (!IsSupportedCodePage(toCodePage) || !NarrowToWideString(fromCodePage, text, wide))
        return false;
    return WideToNarrowString(toCodePage, wide, out);
}

WideChar* NarrowToWideCP(std::uint32_t codePage, const char* text, int length, WideChar* buffer,
                         std::size_t capacity, std::size_t* written)
{
    if (text == nullptr || buffer == nullptr || length < -1)
        return nullptr;
    std::string_view source = length == -1 ? std::string_view(text) : std::string_view(text, length);
    std::u16string wide;
    if (!NarrowToWideString(codePage, source, wide))
        return nullptr;
    return CopyTerminated(wide, buffer, capacity, written);
}

char* WideToNarrowCP(std::uint32_t codePage, const WideChar* text, int length, char* buffer,
                     std::size_t capacity, std::size_t* written)
{
    if (text == nullptr || buffer == nullptr || length < -1)
        return nullptr;
    std::u16string_view source = length == -1 ? std::u16string_view(text) : std::u16string_view(text, length);
    std::string narrow;
    if (!WideToNarrowString(codePage, source, narrow))
        return nullptr;
    return CopyTerminated(narrow, buffer, capacity, written);
}

WideChar* NarrowToWide(const char* text, WideChar* buffer, std::size_t capacity)
{
    return NarrowToWideCP(CP_ACP, text, -1, buffer, capacity);
}

char* WideToNarrow(const WideChar* text, char* buffer, std::size_t capacity)
{
    return WideToNarrowCP(CP_ACP, text, -1, buffer, capacity);
}
