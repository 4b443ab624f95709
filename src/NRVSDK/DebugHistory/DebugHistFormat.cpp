/*
 * Rebuilds a printf message from a format and the argument words logged with it. The formatter
 * copies plain text, takes each conversion apart and assembles a new one whose length modifier
 * fits the type it then hands to snprintf. Words are consumed in the order of the conversions, so
 * one that took too many or too few would shift the arguments after it. The text is gathered whole
 * and cut to the caller's buffer only at the end.
 */
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"

namespace {

enum class Length { Default, Char, Short, Long, LongLong, LongDouble, IntMax, Size, PtrDiff };

// One value through one printf conversion ("%08x" and the like); a conversion is
// kept to a few thousand characters, far beyond any line of a dump.
template <typename V>
void Emit(std::string& out, const std::string& conversion, V value)
{
    constexpr int kMax = 4096;
    char small[128];
    const int n = std::snprintf(small, sizeof(small), conversion.c_str(), value);
    if (n < 0)
        return;
    // snprintf's count leaves out the terminator: 127 characters still fit here, 128 need the
    // second pass.
    if (n < static_cast<int>(sizeof(small))) {
        out.append(small, static_cast<std::size_t>(n));
        return;
    }
    // One byte more than is kept, for the terminator: a length of 200 gives 201 bytes, a length of
    // 10000 gives 4097 and is cut to 4096 characters.
    std::string big(static_cast<std::size_t>(n < kMax ? n : kMax) + 1, '\0');
    std::snprintf(big.data(), big.size(), conversion.c_str(), value);
    out.append(big.data(), big.size() - 1);
}

// "-0" where a logged integer part stands for a value between -1 and 0.
void EmitNegativeZero(std::string& out, const std::string& conversion)
{
    std::string text;
    Emit(text, conversion + "d", 0);
    const auto digit = text.find('0');
    // A precision of 0 prints the value zero without digits, so there may be no place for a sign.
    if (digit == std::string::npos) {
        out += text;
        return;
    }
    // The sign replaces padding or a plus so that the width holds: "%3d" gives "  0", then " -0".
    // With nothing in front, "0" grows to "-0".
    if (digit > 0 && (text[digit - 1] == ' ' || text[digit - 1] == '+'))
        text[digit - 1] = '-';
    else
        text.insert(digit, 1, '-');
    out += text;
}

bool IsWide(Length len)
{
    // Long counts as 64 bits even where the platform's long has 32, since a logged word is already
    // extended to 64.
    return len == Length::Long || len == Length::LongLong || len == Length::IntMax || len == Length::Size ||
           len == Length::PtrDiff || len == Length::LongDouble;
}

}  // namespace

std::size_t DebugHistFormatMessage(char* buffer, std::size_t size, const char* format, const std::uint64_t* words,
                                   std::size_t count)
{
    std::string out;
    std::size_t next = 0;
    auto word = [&]() -> std::uint64_t {
        // A conversion without a word left reads 0, so a "%s" too many prints "(null)".
        const std::uint64_t w = (words != nullptr && next < count) ? words[next] : 0;
        ++next;
        return w;
    };

    const char* p = format != nullptr ? format : "";
    while (*p != '\0') {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        std::string conversion = "%";
        // strchr also finds the terminator of its own string, so the end of the format must be
        // ruled out first.
        while (*p != '\0' && std::strchr("-+ #0'", *p) != nullptr)
            conversion += *p++;
        if (*p == '*') {
            // A negative width works as in printf: -8 is written out as "-8", which reads as the
            // left-justify flag and width 8.
            conversion += std::to_string(static_cast<int>(static_cast<std::uint32_t>(word())));
            ++p;
        } else {
            while (std::isdigit(static_cast<unsigned char>(*p)))
                conversion += *p++;
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                const int precision = static_cast<int>(static_cast<std::uint32_t>(word()));
                // printf treats a negative precision as if none were given, so the point is
                // dropped with it.
                if (precision >= 0) {
                    conversion += '.';
                    conversion += std::to_string(precision);
                }
                ++p;
            } else {
                conversion += '.';
                while (std::isdigit(static_cast<unsigned char>(*p)))
                    conversion += *p++;
            }
        }
        // The length modifier is parsed but not copied into the conversion; each case below adds
        // the one that matches its argument. Two-letter forms are tested first, or the second "l"
        // of "ll" would be taken for the conversion.
        Length len = Length::Default;
        if (p[0] == 'h' && p[1] == 'h') {
            len = Length::Char;
            p += 2;
        } else if (p[0] == 'l' && p[1] == 'l') {
            len = Length::LongLong;
            p += 2;
        } else if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            len = Length::LongLong;
            p += 3;
        } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
            p += 3;
        } else {
            switch (*p) {
            case 'h': len = Length::Short; ++p; break;
            case 'l': len = Length::Long; ++p; break;
            case 'q': len = Length::LongLong; ++p; break;
            case 'L': len = Length::LongDouble; ++p; break;
            case 'j': len = Length::IntMax; ++p; break;
            case 'z': len = Length::Size; ++p; break;
            case 't': len = Length::PtrDiff; ++p; break;
            default: break;
            }
        }
        const char conv = *p;
        // A format ending inside a conversion keeps that piece as written: "50%" stays "50%".
        if (conv == '\0') {
            out.append(start, p);
            break;
        }
        ++p;
        switch (conv) {
        case 'd':
        case 'i': {
            const std::uint64_t w = word();
            // The marker is compared as a full 64-bit word, before the cut to 32 bits, and only
            // for conversions that are not wide.
            if (IsWide(len)) {
                Emit(out, conversion + "lld", static_cast<long long>(w));
            } else if (w == LOG_NEGATIVE_ZERO_WORD) {
                EmitNegativeZero(out, conversion);
            } else {
                const int v = static_cast<int>(static_cast<std::uint32_t>(w));
                Emit(out, conversion + (len == Length::Char ? "hhd" : len == Length::Short ? "hd" : "d"), v);
            }
            break;
        }
        case 'o':
        case 'u':
        case 'x':
        case 'X': {
            const std::uint64_t w = word();
            if (IsWide(len)) {
                Emit(out, conversion + "ll" + conv, static_cast<unsigned long long>(w));
            } else {
                // A negative int was sign-extended when logged; the cut makes -1 under "%x" print
                // ffffffff, not sixteen digits.
                const unsigned v = static_cast<std::uint32_t>(w);
                Emit(out, conversion + (len == Length::Char ? "hh" : len == Length::Short ? "h" : "") + conv, v);
            }
            break;
        }
        case 'c':
            if (len == Length::Long)
                Emit(out, conversion + "lc", static_cast<wint_t>(word()));
            else
                Emit(out, conversion + "c", static_cast<int>(static_cast<std::uint32_t>(word())));
            break;
        case 's': {
            const auto address = static_cast<std::uintptr_t>(word());
            // The substitute is narrow text, so it goes through "s" even for "%ls".
            if (address == 0)
                Emit(out, conversion + "s", "(null)");
            else if (len == Length::Long)
                Emit(out, conversion + "ls", reinterpret_cast<const wchar_t*>(address));
            else
                Emit(out, conversion + "s", reinterpret_cast<const char*>(address));
            break;
        }
        case 'p':
            Emit(out, conversion + "p", reinterpret_cast<void*>(static_cast<std::uintptr_t>(word())));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            // Floating-point arguments were logged as the bits of a double, so a long double is
            // widened back from that.
            const double v = std::bit_cast<double>(word());
            if (len == Length::LongDouble)
                Emit(out, conversion + "L" + conv, static_cast<long double>(v));
            else
                Emit(out, conversion + conv, v);
            break;
        }
        // The word is still consumed, which keeps later conversions on their own arguments.
        case 'n':
            // Never write through a logged address.
            word();
            break;
        default:
            out.append(start, p);
            break;
        }
    }

    if (buffer != nullptr && size > 0) {
        const std::size_t n = out.size() < size - 1 ? out.size() : size - 1;
        std::memcpy(buffer, out.data(), n);
        buffer[n] = '\0';
    }
    // The uncut length lets a caller see that text was lost: 20 characters into a size of 10 store
    // 9 and return 20.
    return out.size();
}
