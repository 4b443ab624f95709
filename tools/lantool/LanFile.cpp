/*
 * Converts language texts between a line-based source and a little-endian binary file, and
 * searches C++ text for the text numbers it names. ParseSource fills a Language that BuildFile
 * lays out as header, offset table, strings and records; ReadFile and WriteSource take the way
 * back. BuildFile leans on what ParseSource has established: records in rising order of unique
 * numbers, and choice lists with more items than labels. The language number is not among the
 * written bytes, so ReadFile leaves it at its default and the caller has to supply it. Both
 * readers reset the Language first, and a failure leaves it partly filled with the reason in
 * error.
 */
#include "LanFile.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <regex>
#include <set>

namespace lan {
namespace {

// The table follows the header directly: the name field starts at 28 and takes 40 bytes, which
// ends at 68.
constexpr std::size_t kTableOffset = kHeaderBytes;
constexpr std::size_t kVersionBytes = 12;
constexpr std::size_t kNameBytes = 40;
constexpr std::uint16_t kMarker = 0xFFFF;

// The '\r' is dropped only at the back, so sources with CRLF line ends parse like those with LF.
// The result is a view into the caller's buffer and owns nothing.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The next word of s (s keeps the rest).
std::string_view Word(std::string_view& s)
{
    s = Trim(s);
    // find_first_of gives npos when the word runs to the end of s; min turns that into the length.
    // With nothing left the word is empty, which callers take as missing.
    const std::size_t end = std::min(s.find_first_of(" \t"), s.size());
    const std::string_view word = s.substr(0, end);
    s.remove_prefix(end);
    return word;
}

// Parses the whole word as decimal, or as hex after 0x, up to and including limit. Trailing
// characters, a sign, an empty word or an overflow all give false. value may already hold the
// number when only the limit was exceeded, so it counts only after true.
bool Number(std::string_view word, std::uint32_t& value, std::uint32_t limit)
{
    int base = 10;
    // A bare "0x" stays decimal and then fails, because parsing stops at the 'x'.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    return ec == std::errc() && end == word.data() + word.size() && !word.empty() && value <= limit;
}

// -1 marks a character that is no hex digit; QuotedString tests for it before it combines two
// digits.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A quoted string at the start of s; the rest must be empty or a comment.
bool QuotedString(std::string_view s, std::string& text, std::string& error)
{
    s = Trim(s);
    if (s.empty() || s.front() != '"') {
        error = "a quoted string expected";
        return false;
    }
    text.clear();
    std::size_t i = 1;
    for (; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] != '\\') {
            text += s[i];
            continue;
        }
        // A backslash as the last character leaves i at s.size(), which the check after the loop
        // reports as a missing closing quote.
        if (++i == s.size())
            break;
        // Exactly two digits are taken, so "\x0E1" is the byte 0x0E followed by the character '1'.
        // With fewer than two hex digits the escape falls through to the unknown one.
        if (s[i] == 'x' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            text += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else if (s[i] == '"' || s[i] == '\\') {
            text += s[i];
        } else {
            error = "unknown escape \\" + std::string(1, s[i]);
            return false;
        }
    }
    if (i >= s.size()) {
        error = "the string has no closing quote";
        return false;
    }
    // Strings end at a zero byte in the file, so an embedded one would cut the text short when it
    // is read back.
    if (text.find('\0') != std::string::npos) {
        error = "a string cannot hold \\x00";
        return false;
    }
    const std::string_view rest = Trim(s.substr(i + 1));
    if (!rest.empty() && rest.front() != '#') {
        error = "unexpected text after the string";
        return false;
    }
    return true;
}

std::string_view StripComment(std::string_view line)
{
    // A '#' inside a string belongs to it; only item lines hold strings and
    // they are cut by QuotedString.
    if (Trim(line).substr(0, 4) == "item")
        return line;
    return line.substr(0, std::min(line.find('#'), line.size()));
}

// Reads a field that is padded with zeros but may also fill its width with no terminator, as a
// version of 12 characters does. The caller must have checked that at + width lies inside b.
std::string FixedText(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t width)
{
    std::string text;
    for (std::size_t i = 0; i < width && b[at + i] != 0; ++i)
        text += static_cast<char>(b[at + i]);
    return text;
}

}  // namespace

// The Get and Put helpers do no bounds check; each caller compares the offset with the file's size
// first. Bytes 34 12 (hex) read as 0x1234.
std::uint16_t Get16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint32_t>(Get16(b, at)) | static_cast<std::uint32_t>(Get16(b, at + 2)) << 16;
}

// Only the low 16 bits of v are stored, which lets Put32 pass its whole value for the lower half.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    Put16(b, at, v);
    Put16(b, at + 2, v >> 16);
}

namespace {

// The index of a choice list's first choice, as the drawing counts it.
std::size_t FirstChoice(const Choices& choices)
{
    // One or two labels take a single item and three take two; types 5 and 6 put one more item
    // before the choices. So labels 3 with type 5 gives 2 + 1 = 3, and the fourth item is the
    // first choice.
    std::size_t first = choices.labels == 0 ? 0 : choices.labels <= 2 ? 1 : 2;
    if (choices.type == 5 || choices.type == 6)
        ++first;
    return first;
}

}  // namespace

bool ParseSource(std::string_view source, Language& language, std::string& error)
{
    language = Language{};
    bool numbered = false;
    std::set<std::uint16_t> seen;
    std::size_t lineNumber = 0;
    // Returns false so that a branch can report and leave in one statement. It captures lineNumber
    // by reference and so names the line being parsed.
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (!source.empty()) {
        ++lineNumber;
        const std::size_t end = std::min(source.find('\n'), source.size());
        std::string_view line = StripComment(source.substr(0, end));
        // The last line may lack its '\n'; end + 1 would then pass the end of source, hence the
        // min.
        source.remove_prefix(std::min(end + 1, source.size()));
        const std::string_view keyword = Word(line);
        if (keyword.empty())
            continue;
        std::uint32_t value = 0;
        if (keyword == "language") {
            if (!Number(Word(line), value, 254) || value == 0)
                return fail("a language number from 1 to 254 expected");
            language.number = static_cast<std::uint16_t>(value);
            numbered = true;
        } else if (keyword == "code") {
            const std::string_view word = Word(line);
            // Two characters are a letter pair unless the first is a digit: "en" becomes 0x656E,
            // while "12" is the number 12. WriteSource applies the same digit rule when it picks a
            // form.
            if (word.size() == 2 && !(word[0] >= '0' && word[0] <= '9'))
                value = static_cast<std::uint32_t>(static_cast<unsigned char>(word[0]) << 8 |
                                                   static_cast<unsigned char>(word[1]));
            else if (!Number(word, value, 0xFFFF))
                return fail("a two-letter code or a number expected");
            if (value == 0)
                return fail("the language code cannot be 0");
            language.code = static_cast<std::uint16_t>(value);
        } else if (keyword == "version") {
            // The rest of the line is taken, not one word, so a version or name may hold spaces
            // inside.
            language.version = std::string(Trim(line));
            if (language.version.empty() || language.version.size() > kVersionBytes)
                return fail("a version of 1 to 12 characters expected");
        } else if (keyword == "name") {
            language.name = std::string(Trim(line));
            // One byte less than the field, so a zero always follows the name in the file; the
            // version has no such reserve.
            if (language.name.size() >= kNameBytes)
                return fail("the name is longer than 39 characters");
        } else if (keyword == "text") {
            std::uint32_t kind = 0;
            // The limit is 0xFFFE because the file stores the highest number plus one in 16 bits.
            // The || operands run left to right, and each Word call consumes the next word, so
            // their order is the syntax.
            if (!Number(Word(line), value, 0xFFFE) || Word(line) != "kind" || !Number(Word(line), kind, 0xFFFF))
                return fail("text NUMBER kind KIND expected");
            if (!Trim(line).empty()) {
                std::uint32_t labels = 0;
                std::uint32_t type = 0;
                if (Word(line) != "choices" || !Number(Word(line), labels, 3) || !Number(Word(line), type, 6) ||
                    !Trim(line).empty())
                    return fail("text NUMBER kind KIND [choices LABELS TYPE] expected");
                // In an item list the bytes at offset 2 of the record hold the item count, the
                // place where a choice list keeps its labels and type.
                if (kind == 1)
                    return fail("an item list has no choices");
                language.choiceLists[static_cast<std::uint16_t>(value)] =
                    Choices{static_cast<std::uint8_t>(labels), static_cast<std::uint8_t>(type)};
            }
            if (!seen.insert(static_cast<std::uint16_t>(value)).second)
                return fail("text " + std::to_string(value) + " appears twice");
            language.records.push_back(
                {static_cast<std::uint16_t>(value), static_cast<std::uint16_t>(kind), {}});
        } else if (keyword == "item") {
            // Items go to the most recent text line, which is records.back() only as long as the
            // records stay in source order. That is why sorting waits until the whole source is
            // read.
            if (language.records.empty())
                return fail("an item before any text");
            std::uint32_t numbers[3] = {};
            std::size_t count = 0;
            for (std::string_view rest = Trim(line); !rest.empty() && rest.front() != '"';
                 rest = Trim(line)) {
                // The count test comes first, since a fourth number would index past numbers.
                if (count == 3 || !Number(Word(line), numbers[count], 0xFFFF))
                    return fail("item CODE [VALUE VALUE] \"TEXT\" expected");
                ++count;
            }
            // Either the code alone or the code with both values; with the code alone the two
            // values stay 0.
            if (count != 1 && count != 3)
                return fail("item CODE [VALUE VALUE] \"TEXT\" expected");
            Item item;
            item.code = static_cast<std::uint16_t>(numbers[0]);
            item.first = static_cast<std::uint16_t>(numbers[1]);
            item.second = static_cast<std::uint16_t>(numbers[2]);
            std::string why;
            if (!QuotedString(line, item.text, why))
                return fail(why);
            language.records.back().items.push_back(std::move(item));
        } else {
            return fail("unknown keyword '" + std::string(keyword) + "'");
        }
    }
    if (!numbered) {
        error = "no language number";
        return false;
    }
    if (language.code == 0) {
        error = "no language code";
        return false;
    }
    // These checks need the complete records, so they run after the last line and their messages
    // name the text instead of a line.
    for (const Record& record : language.records) {
        // Kind 1 may be empty, as its stored count can be 0. Such a record is written just like an
        // unused number, and ReadFile leaves it out.
        if (record.kind != 1 && record.items.empty()) {
            error = "text " + std::to_string(record.number) + " of kind " + std::to_string(record.kind) +
                    " has no item";
            return false;
        }
        const auto choices = language.choiceLists.find(record.number);
        // At least one item must follow the labels: labels 1 and type 0 need two items. BuildFile
        // subtracts FirstChoice from the item count and relies on this to stay above zero.
        if (choices != language.choiceLists.end() && record.items.size() <= FirstChoice(choices->second)) {
            error = "text " + std::to_string(record.number) + " has no choice after its labels";
            return false;
        }
    }
    std::sort(language.records.begin(), language.records.end(),
              [](const Record& a, const Record& b) { return a.number < b.number; });
    return true;
}

bool BuildFile(const Language& language, std::vector<std::uint8_t>& file, std::string& error)
{
    // The table has a slot for each number from 0 to the highest, which is the last record's
    // because they are sorted. Texts 3 and 5 alone give 6 slots.
    const std::size_t count = language.records.empty() ? 0 : language.records.back().number + 1u;
    // Header, table, then the strings, then the records: a record of a kind
    // other than 1 has no item count, so its items run up to the next record
    // or the end of the file, which is how ReadFile finds them.
    std::size_t size = kTableOffset + 4 * count;
    // Runs parallel to language.records, item by item; the second pass looks the offsets up with
    // the same indexes.
    std::vector<std::vector<std::uint32_t>> stringOffsets;
    for (const Record& record : language.records) {
        stringOffsets.emplace_back();
        for (const Item& item : record.items) {
            stringOffsets.back().push_back(static_cast<std::uint32_t>(size));
            size += item.text.size() + 1;
        }
    }
    // Records start at an even offset and stay even, since each takes 8 or 10 bytes plus 10 per
    // item. Example: text 1 of kind 2 with the item "On" has its string at 68 + 8 = 76, ending at
    // 79, padded to 80; the empty record 0 lies at 80, record 1 at 88, and the file ends at 108.
    size += size % 2;
    std::vector<std::size_t> recordOffsets(count, 0);
    std::size_t next = 0;
    for (std::size_t number = 0; number < count; ++number) {
        recordOffsets[number] = size;
        // next moves on only when its record's number comes up, so both passes need rising numbers
        // without duplicates.
        if (next < language.records.size() && language.records[next].number == number) {
            const Record& record = language.records[next++];
            size += (record.kind == 1 ? 8 : 10) + kItemBytes * record.items.size();
        } else {
            size += 8;
        }
    }
    // Checked before anything is written. Below this limit the slot count and the item counts also
    // fit their 16-bit fields.
    if (size >= kSizeLimit) {
        error = "the texts take " + std::to_string(size) + " bytes, the file must stay below " +
                std::to_string(kSizeLimit);
        return false;
    }
    // The zero fill is part of the format: it supplies the string terminators, the padding, the
    // unused ends of version and name, and the header fields not set below.
    file.assign(size, 0);
    Put32(file, 0, static_cast<std::uint32_t>(size));
    Put16(file, 4, kTableOffset);
    Put16(file, 6, static_cast<std::uint32_t>(count));
    Put16(file, 12, language.code);
    Put16(file, 14, kMarker);
    std::copy_n(language.version.begin(), std::min(language.version.size(), kVersionBytes),
                file.begin() + 16);
    std::copy_n(language.name.begin(), std::min(language.name.size(), kNameBytes - 1), file.begin() + 28);
    next = 0;
    for (std::size_t number = 0; number < count; ++number) {
        const std::size_t at = recordOffsets[number];
        Put32(file, kTableOffset + 4 * number, static_cast<std::uint32_t>(at));
        if (next >= language.records.size() || language.records[next].number != number) {
            // A number without a text gets an item list; its count of 0 comes from the fill.
            Put16(file, at, 1);
            continue;
        }
        const Record& record = language.records[next];
        Put16(file, at, record.kind);
        std::size_t itemAt = at + 10;
        if (const auto choices = language.choiceLists.find(record.number); choices != language.choiceLists.end()) {
            // The buttons' table is the record's own items: the drawing
            // indexes both from the first item.
            file[at + 2] = choices->second.labels;
            file[at + 3] = choices->second.type;
            // Choices only, without the items before them: three items with labels 1 and type 0
            // store 2.
            file[at + 4] = static_cast<std::uint8_t>(record.items.size() - FirstChoice(choices->second));
            // This offset is never 0, and ReadFile recognises a choice list by that. In other
            // records of a kind other than 1 these bytes stay 0.
            Put32(file, at + 6, static_cast<std::uint32_t>(itemAt));
        }
        // An item list has the shorter head, with its count at offset 2 and the items from offset
        // 8 instead of 10.
        if (record.kind == 1) {
            Put16(file, at + 2, static_cast<std::uint32_t>(record.items.size()));
            itemAt = at + 8;
        }
        for (std::size_t i = 0; i < record.items.size(); ++i, itemAt += kItemBytes) {
            const Item& item = record.items[i];
            const std::uint32_t text = stringOffsets[next][i];
            Put32(file, itemAt, text);
            Put16(file, itemAt + 4, item.code);
            Put16(file, itemAt + 6, item.first);
            Put16(file, itemAt + 8, item.second);
            std::copy(item.text.begin(), item.text.end(), file.begin() + text);
        }
        ++next;
    }
    return true;
}

bool ReadFile(const std::vector<std::uint8_t>& file, Language& language, std::string& error)
{
    language = Language{};
    const std::size_t size = file.size();
    // Covers the fixed header fields read below, including the name that ends at byte 68.
    if (size < kHeaderBytes) {
        error = "shorter than its header";
        return false;
    }
    if (Get32(file, 0) != size) {
        error = "the header's size is not the file's";
        return false;
    }
    // The table's place is taken from the header, not assumed to be kTableOffset.
    const std::size_t table = Get16(file, 4);
    const std::size_t count = Get16(file, 6);
    if (table + 4 * count > size) {
        error = "the record table runs past the end";
        return false;
    }
    language.code = Get16(file, 12);
    language.version = FixedText(file, 16, kVersionBytes);
    language.name = FixedText(file, 28, kNameBytes);
    std::vector<std::size_t> offsets(count);
    for (std::size_t n = 0; n < count; ++n)
        offsets[n] = Get32(file, table + 4 * n);
    std::vector<std::size_t> sorted = offsets;
    // The file size closes the list, so the last record also has an end to run up to.
    sorted.push_back(size);
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t at = offsets[n];
        const std::string where = "text " + std::to_string(n);
        if (at + 2 > size) {
            error = where + " lies past the end";
            return false;
        }
        Record record;
        record.number = static_cast<std::uint16_t>(n);
        record.kind = Get16(file, at);
        std::size_t first = at + 10;
        std::size_t items = 0;
        if (record.kind == 1) {
            if (at + 8 > size) {
                error = where + " lies past the end";
                return false;
            }
            items = Get16(file, at + 2);
            first = at + 8;
        } else {
            // The first offset above this record's own is its end, whatever order the table has.
            // One always exists, because at + 2 <= size puts the added file size above at. In the
            // example in BuildFile, record 1 at 88 has items from 98 to 108, which is one item.
            const std::size_t end = *std::upper_bound(sorted.begin(), sorted.end(), at);
            // The comparison keeps the unsigned subtraction from wrapping when a record is shorter
            // than its head; leftover bytes below a full item are ignored.
            items = end > first ? (end - first) / kItemBytes : 0;
            // The test on first makes sure that the four bytes at at + 6 are inside the file
            // before they are read.
            if (first <= size && Get32(file, at + 6) != 0)
                language.choiceLists[record.number] = Choices{file[at + 2], file[at + 3]};
        }
        // Must precede the loop, which reads the items' fields without further checks. For kind 1
        // the count comes straight from the file.
        if (first + kItemBytes * items > size) {
            error = where + "'s items run past the end";
            return false;
        }
        for (std::size_t i = 0; i < items; ++i) {
            const std::size_t itemAt = first + kItemBytes * i;
            Item item;
            std::size_t text = Get32(file, itemAt);
            item.code = Get16(file, itemAt + 4);
            item.first = Get16(file, itemAt + 6);
            item.second = Get16(file, itemAt + 8);
            for (; text < size && file[text] != 0; ++text)
                item.text += static_cast<char>(file[text]);
            // Also catches a string offset that starts beyond the file, as the loop above then
            // does not run.
            if (text >= size) {
                error = where + " has a string without its end inside the file";
                return false;
            }
            record.items.push_back(std::move(item));
        }
        if (record.kind != 1 || !record.items.empty())
            language.records.push_back(std::move(record));
    }
    return true;
}

std::string WriteSource(const Language& language)
{
    std::string out = "language " + std::to_string(language.number) + "\n";
    const char high = static_cast<char>(language.code >> 8);
    const char low = static_cast<char>(language.code & 0xFF);
    // Codes with a byte outside the visible ASCII range are written as numbers; this holds whether
    // char is signed or not. A leading digit also forces the number: the bytes '1' '2' come out as
    // 12594, since the parser would read "12" as twelve.
    if (high > ' ' && high < 127 && low > ' ' && low < 127 && !(high >= '0' && high <= '9'))
        out += std::string("code ") + high + low + "\n";
    else
        out += "code " + std::to_string(language.code) + "\n";
    out += "version " + language.version + "\n";
    out += "name " + language.name + "\n";
    for (const Record& record : language.records) {
        out += "\ntext " + std::to_string(record.number) + " kind " + std::to_string(record.kind);
        if (const auto choices = language.choiceLists.find(record.number); choices != language.choiceLists.end())
            out += " choices " + std::to_string(choices->second.labels) + " " + std::to_string(choices->second.type);
        out += "\n";
        for (const Item& item : record.items) {
            out += "  item " + std::to_string(item.code);
            // Both values or neither, as the parser accepts one or three numbers: values 0 and 3
            // are written as "0 3".
            if (item.first != 0 || item.second != 0)
                out += " " + std::to_string(item.first) + " " + std::to_string(item.second);
            out += " \"";
            for (const char c : item.text) {
                // As a plain char, a byte from 0x80 up could be negative and would print as more
                // than two hex digits.
                const auto byte = static_cast<unsigned char>(c);
                if (c == '"' || c == '\\') {
                    out += '\\';
                    // Control characters need the hex form below: a raw line break would end the
                    // item's line in the source.
                    out += c;
                } else if (byte < 32 || byte >= 127) {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02X", byte);
                    out += hex;
                } else {
                    out += c;
                }
            }
            out += "\"\n";
        }
    }
    return out;
}

std::string FileName(unsigned number)
{
    char name[16];
    // At least two digits, more when needed: 1 gives LANG01.LAN and 100 gives LANG100.LAN.
    std::snprintf(name, sizeof name, "LANG%02u.LAN", number);
    return name;
}

std::vector<TextUse> FindTextUses(std::string_view code, const std::string& fileName)
{
    // Group 1 catches the kTxt constants, group 2 the calls. The closing \b rejects digits that
    // run into letters, so 0x10 or 204u is not matched. This is a plain text search: matches in
    // comments and strings count too. Being static, the pattern is compiled once.
    static const std::regex kUse(
        R"(\bkTxt\w*\s*=\s*(\d+)\b|\bLang(?:Text|TextAt|GetItem|GetRecord)\s*\(\s*(\d+)\b)");
    std::vector<TextUse> uses;
    // The iterator and its matches point into this copy, so it has to outlive the loop.
    const std::string text(code);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kUse); it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        const std::string number = match[1].matched ? match[1].str() : match[2].str();
        // The line is where the match begins, counted from 1, even if its number stands on a later
        // line.
        const std::size_t line =
            1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + match.position(0), '\n'));
        uses.push_back(
            {static_cast<std::uint16_t>(std::stoul(number)), fileName + ":" + std::to_string(line)});
    }
    return uses;
}

}  // namespace lan
