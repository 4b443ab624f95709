#include "FileSystem/SettingsFile.hpp"

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "NRVUtilities/ScopedRoundToNearest.hpp"
#include "OSWrapper/DebugPrint.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kEncodeLimit = 4096;  // longest encoded value
constexpr std::size_t kReadWindow = 4272;   // longest key line read for a value

struct IndexEntry {
    bool section;
    std::uint32_t offset;  // of the "[" or the key's first character
    std::uint32_t length;  // of the name text up to the "]" or "="
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

// One change a handle made, kept so that it can be made again on the file as
// it is when the handle writes back.
struct SettingsChange {
    bool remove;        // SDDeleteEntry, else SDSetValue
    bool wholeSection;  // a removal without key
    std::string section;
    std::string key;
    std::string text;   // the encoded value
};

struct SettingsFile {
    std::string path;  // the host path
    std::int32_t writable = 0;
    std::int32_t direct = 0;
    bool changed = false;
    std::string content;
    std::vector<IndexEntry> index;
    std::vector<SettingsChange> changes;
};

namespace {

// One pass over the text: a name starts at the first character of a line (or
// at "[") and ends at "=" or "]"; everything else on a line is value or comment.
void BuildIndex(SettingsFile& f)
{
    f.index.clear();
    bool atLineStart = true;
    bool inName = false;
    bool isSection = false;
    std::uint32_t start = 0;
    const std::string& s = f.content;
    for (std::uint32_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (IsLineEnd(c)) {
            atLineStart = true;
            continue;
        }
        if (atLineStart || inName) {
            if (c == '=' || c == ']') {
                if (inName)
                    f.index.push_back({isSection, start, i - start});
                inName = false;
            } else if (c == '[') {
                start = i;
                isSection = true;
                inName = true;
            } else if (atLineStart) {
                start = i;
                isSection = false;
                inName = true;
            }
        }
        atLineStart = false;
    }
}

// Index of the section entry, or -1.
long FindSection(const SettingsFile& f, const char* section)
{
    std::size_t n = std::strlen(section);
    for (std::size_t i = 0; i < f.index.size(); ++i) {
        const IndexEntry& e = f.index[i];
        if (e.section && e.length == n + 1 && e.offset + n + 1 < f.content.size() &&
            f.content.compare(e.offset + 1, n, section) == 0 && f.content[e.offset + n + 1] == ']')
            return static_cast<long>(i);
    }
    return -1;
}

std::uint32_t EntryEnd(const SettingsFile& f, std::size_t entryIndex)
{
    return entryIndex + 1 < f.index.size() ? f.index[entryIndex + 1].offset
                                           : static_cast<std::uint32_t>(f.content.size());
}

// End of a section: the next section's "[" or the end of the content.
std::uint32_t SectionEnd(const SettingsFile& f, std::size_t sectionIndex)
{
    for (std::size_t j = sectionIndex + 1; j < f.index.size(); ++j)
        if (f.index[j].section)
            return f.index[j].offset;
    return static_cast<std::uint32_t>(f.content.size());
}

long FindKey(const SettingsFile& f, long sectionIndex, const char* key)
{
    std::size_t n = std::strlen(key);
    for (std::size_t j = static_cast<std::size_t>(sectionIndex) + 1; j < f.index.size(); ++j) {
        const IndexEntry& e = f.index[j];
        if (e.section)
            break;
        std::size_t after = e.offset + n;
        if (after < f.content.size() && f.content.compare(e.offset, n, key) == 0 &&
            (IsBlank(f.content[after]) || f.content[after] == '='))
            return static_cast<long>(j);
    }
    return -1;
}

struct Span {
    std::uint32_t start;
    std::uint32_t stop;
};

// The value text of a key line: after the name, blanks and "=", up to "//" or
// the line end, without trailing blanks. Reading looks no further than the read
// window; a change replaces the whole value however long it is, or the rest of
// an overlong one would stay behind.
Span LocateValue(const SettingsFile& f, std::size_t keyEntry, std::size_t keyLength, bool wholeLine = false)
{
    const std::string& s = f.content;
    std::uint32_t offset = f.index[keyEntry].offset;
    std::uint32_t end = EntryEnd(f, keyEntry);
    if (!wholeLine)
        end = std::min<std::uint32_t>(end, static_cast<std::uint32_t>(offset + kReadWindow));
    std::uint32_t p = static_cast<std::uint32_t>(offset + keyLength);
    while (p < end && (IsBlank(s[p]) || s[p] == '='))
        ++p;
    std::uint32_t start = p;
    while (p < end && !IsLineEnd(s[p]) && !(s[p] == '/' && p + 1 < end && s[p + 1] == '/'))
        ++p;
    while (p > start && IsBlank(s[p - 1]))
        --p;
    return {start, p};
}

// --- value encodings ---

bool DecodeString(const std::string& v, std::string& out)
{
    if (v.empty() || v[0] != '"')
        return false;
    out.clear();
    for (std::size_t i = 1; i < v.size() && v[i] != '"'; ++i) {
        char c = v[i];
        if (c != '\\' || i + 1 >= v.size()) {
            out.push_back(c);
            continue;
        }
        char e = v[++i];
        switch (e) {
        case 'b': out.push_back('\b'); break;
        case 't': out.push_back('\t'); break;
        case 'n': out.push_back('\n'); break;
        case 'v': out.push_back('\v'); break;
        case 'f': out.push_back('\f'); break;
        case 'r': out.push_back('\r'); break;
        case 'x': {
            int value = 0;
            int digits = 0;
            while (digits < 2 && i + 1 < v.size() && HexValue(v[i + 1]) >= 0) {
                value = value * 16 + HexValue(v[++i]);
                ++digits;
            }
            out.push_back(digits > 0 ? static_cast<char>(value) : 'x');
            break;
        }
        default:  // \" and \\, and the character itself for unknown escapes
            out.push_back(e);
            break;
        }
    }
    return true;
}

std::string EncodeString(const char* text, std::size_t length)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::string piece;
        switch (c) {
        case '\b': piece = "\\b"; break;
        case '\t': piece = "\\t"; break;
        case '\n': piece = "\\n"; break;
        case '\v': piece = "\\v"; break;
        case '\f': piece = "\\f"; break;
        case '\r': piece = "\\r"; break;
        case '"': piece = "\\\""; break;
        case '\\': piece = "\\\\"; break;
        default:
            // "//" ends every value, even inside quotes, so a slash that follows
            // a slash is written as an escape; readers decode it as "/".
            if (c < 32 || (c == '/' && i > 0 && text[i - 1] == '/')) {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                piece = hex;
            } else {
                piece.assign(1, static_cast<char>(c));
            }
        }
        if (out.size() + piece.size() + 1 > kEncodeLimit)
            break;
        out += piece;
    }
    out += '"';
    return out;
}

bool DecodeUnsigned(const std::string& v, std::uint32_t& value)
{
    if (v.empty() || v.find_first_not_of("0123456789-") != std::string::npos)
        return false;
    // As the device's strtoul: a leading "-" negates, conversion stops at the
    // first non-digit, an overflow gives the largest value.
    std::size_t i = 0;
    bool negative = v[0] == '-';
    if (negative)
        ++i;
    std::uint64_t magnitude = 0;
    bool any = false;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        any = true;
        magnitude = std::min<std::uint64_t>(magnitude * 10 + static_cast<std::uint64_t>(v[i] - '0'), 0x100000000ull);
    }
    if (!any)
        value = 0;
    else if (magnitude > 0xFFFFFFFFull)
        value = 0xFFFFFFFFu;
    else
        value = negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(magnitude))
                         : static_cast<std::uint32_t>(magnitude);
    return true;
}

bool DecodeFloat(const std::string& v, float& value)
{
    if (v.empty() || v.find_first_not_of("0123456789-.") != std::string::npos)
        return false;
    // Parsed straight to float inside the scope: a double's conversion to
    // float is an instruction the optimiser may move past the restoring
    // call, which would round it toward zero (0.001 read as 0.000999999).
    ScopedRoundToNearest nearest;
    value = std::strtof(v.c_str(), nullptr);
    return true;
}

bool DecodeBinary(const std::string& v, std::string& out)
{
    if (v.size() < 10 || v.compare(0, 2, "0x") != 0)
        return false;
    std::uint32_t count = 0;
    for (std::size_t i = 2; i < 10; ++i) {
        int h = HexValue(v[i]);
        if (h < 0)
            return false;
        count = count * 16 + static_cast<std::uint32_t>(h);
    }
    if ((v.size() - 10) / 2 != count)
        return false;
    out.clear();
    for (std::uint32_t k = 0; k < count; ++k) {
        int hi = HexValue(v[10 + 2 * k]);
        int lo = HexValue(v[11 + 2 * k]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

bool Encode(std::int32_t type, const void* source, std::uint32_t size, std::string& text)
{
    const auto* bytes = static_cast<const unsigned char*>(source);
    if (source == nullptr && size > 0)
        return false;
    char buffer[64];
    switch (type) {
    case SD_TYPE_STRING:
        text = EncodeString(static_cast<const char*>(source),
                            source ? strnlen(static_cast<const char*>(source), size) : 0);
        return true;
    case SD_TYPE_UNSIGNED: {
        std::uint32_t value = 0;
        for (std::uint32_t i = 0; i < size && i < 4; ++i)
            value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
        std::snprintf(buffer, sizeof buffer, "%u", value);
        text = buffer;
        return true;
    }
    case SD_TYPE_FLOAT: {
        if (size < sizeof(float))
            return false;
        float value;
        std::memcpy(&value, source, sizeof value);
        ScopedRoundToNearest nearest;
        std::vector<char> wide(400);
        std::snprintf(wide.data(), wide.size(), "%f", static_cast<double>(value));
        text = wide.data();
        return true;
    }
    case SD_TYPE_BINARY: {
        std::uint32_t count = std::min<std::uint32_t>(size, (kEncodeLimit - 10) / 2);
        std::snprintf(buffer, sizeof buffer, "0x%8.8X", count);
        text = buffer;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::snprintf(buffer, sizeof buffer, "%02X", bytes[i]);
            text += buffer;
        }
        return true;
    }
    default:
        return false;
    }
}

// --- content changes and writing ---

// The whole content replaces the file through a temporary one, so that a power
// loss leaves the old file or the new one, and the file is never longer than
// its content.
bool WriteBack(SettingsFile& f)
{
    const std::string temporary = f.path + ".tmp";
    if (FSWriteFileSafely(f.path.c_str(), temporary.c_str(), f.content.data(), f.content.size()) !=
        FSSafeWriteResult::Written)
        return false;
    f.changed = false;
    return true;
}

void Replace(SettingsFile& f, std::uint32_t position, std::uint32_t oldLength, const std::string& text)
{
    f.content.replace(position, oldLength, text);
    f.changed = true;
    BuildIndex(f);
}

std::string ReadAll(std::FILE* stream, bool& ok)
{
    std::string content;
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, stream)) > 0)
        content.append(block, n);
    ok = std::ferror(stream) == 0;
    return content;
}

// The number (from 1) of the first line that is neither blank, a "//"
// comment, a "[section]" nor a "key = value" line; 0 when there is none.
std::uint32_t FirstDamagedLine(const std::string& content)
{
    std::uint32_t number = 0;
    std::size_t at = 0;
    while (at < content.size()) {
        std::size_t end = content.find('\n', at);
        if (end == std::string::npos)
            end = content.size();
        ++number;
        std::string_view line(content.data() + at, end - at);
        while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r'))
            line.remove_suffix(1);
        std::size_t first = 0;
        while (first < line.size() && IsBlank(line[first]))
            ++first;
        const std::string_view text = line.substr(first);
        const bool fine = text.empty() || text.substr(0, 2) == "//" ||
                          (line[0] == '[' && line.find(']') != std::string_view::npos) ||
                          (first == 0 && line.find('=') != std::string_view::npos && line[0] != '=');
        if (!fine || line.find('\0') != std::string_view::npos)
            return number;
        at = end + 1;
    }
    return 0;
}

// A damaged file still gives what can be read from it; its readers fall back
// to their defaults for the rest, which is said once per file and run here so
// that a broken file does not pass unnoticed nor flood the console.
void ReportDamage(const std::string& hostPath, const std::string& content)
{
    const std::uint32_t line = FirstDamagedLine(content);
    if (line == 0)
        return;
    static std::mutex lock;
    static std::set<std::string> reported;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!reported.insert(hostPath).second)
            return;
    }
    DebugPrintf("Settings: ERROR - '%s' is damaged (line %u is not a [section] or key = value line); values that "
                "cannot be read from it take their defaults\n",
                hostPath.c_str(), line);
}

SettingsFile* OpenHandle(const std::string& hostPath, const char* mode, std::int32_t writable, std::int32_t direct)
{
    std::FILE* stream = std::fopen(hostPath.c_str(), mode);
    if (stream == nullptr)
        return nullptr;
    bool ok = true;
    std::string content = ReadAll(stream, ok);
    // The stream only proves the file can be opened as asked; changes are
    // written back through a new file.
    std::fclose(stream);
    if (!ok || content.size() > 0xFFFFFFF0u)
        return nullptr;
    ReportDamage(hostPath, content);
    auto* f = new SettingsFile;
    f->path = hostPath;
    f->writable = writable;
    f->direct = direct;
    f->content = std::move(content);
    BuildIndex(*f);
    return f;
}

bool BuildSettingsPath(std::int32_t medium, std::int32_t kind, const char* folder, const char* file, char* path)
{
    // Folder and file names of settings files reach us from manifests on the
    // card and from messages too: they must stay inside their medium.
    return FSGetSafePath(medium, kind, folder, file, path, kFSMaxPath, true) > 0;
}

}  // namespace

SettingsFile* SDOpenSharedData(std::int32_t medium, std::int32_t kind, const char* folder, const char* file,
                               std::int32_t writable, std::int32_t direct)
{
    char path[kFSMaxPath];
    if (!BuildSettingsPath(medium, kind, folder, file, path))
        return nullptr;
    return OpenHandle(FSHostPath(path), writable == 1 ? "r+b" : "rb", writable, direct);
}

SettingsFile* SDCreateSharedData(std::int32_t medium, std::int32_t kind, const char* folder, const char* file,
                                 std::int32_t direct)
{
    char path[kFSMaxPath];
    if (!BuildSettingsPath(medium, kind, folder, file, path))
        return nullptr;
    if (!FSCreateDirectoryTree(path, true))
        return nullptr;
    return OpenHandle(FSHostPath(path), "w+b", 1, direct);
}

std::uint32_t SDGetValue(SettingsFile* handle, const char* section, const char* key, std::int32_t type,
                         void* destination, std::uint32_t size)
{
    if (handle == nullptr || section == nullptr || key == nullptr)
        return 0;
    long s = FindSection(*handle, section);
    long k = s < 0 ? -1 : FindKey(*handle, s, key);
    if (k < 0)
        return 0;
    Span span = LocateValue(*handle, static_cast<std::size_t>(k), std::strlen(key));
    std::string value = handle->content.substr(span.start, span.stop - span.start);
    auto* out = static_cast<unsigned char*>(destination);

    switch (type) {
    case SD_TYPE_STRING: {
        std::string text;
        if (!DecodeString(value, text))
            return 0;
        std::uint32_t needed = static_cast<std::uint32_t>(text.size() + 1);
        if (size == 0)
            return needed;
        if (out == nullptr || size < needed)
            return 0;
        std::memcpy(out, text.c_str(), needed);
        return needed;
    }
    case SD_TYPE_UNSIGNED: {
        std::uint32_t v = 0;
        if (!DecodeUnsigned(value, v))
            return 0;
        std::uint32_t width = v <= 0xFF ? 1 : (v <= 0xFFFF ? 2 : 4);
        if (size == 0)
            return width;
        if (out == nullptr || size < width)
            return 0;
        for (std::uint32_t i = 0; i < size; ++i)
            out[i] = i < 4 ? static_cast<unsigned char>(v >> (8 * i)) : 0;
        return size;
    }
    case SD_TYPE_FLOAT: {
        float v = 0.0f;
        if (!DecodeFloat(value, v))
            return 0;
        if (size == 0)
            return sizeof v;
        if (out == nullptr || size < sizeof v)
            return 0;
        std::memcpy(out, &v, sizeof v);
        return sizeof v;
    }
    case SD_TYPE_BINARY: {
        std::string bytes;
        if (!DecodeBinary(value, bytes))
            return 0;
        std::uint32_t needed = static_cast<std::uint32_t>(bytes.size());
        if (size == 0)
            return needed;
        if (out == nullptr || size < needed)
            return 0;
        std::memcpy(out, bytes.data(), needed);
        return needed;
    }
    default:
        return 0;
    }
}

namespace {

// The length of the key line written, 0 when the section could not be found
// again after adding it.
std::uint32_t ApplySet(SettingsFile& f, const char* section, const char* key, const std::string& text)
{
    long s = FindSection(f, section);
    long k = s < 0 ? -1 : FindKey(f, s, key);
    if (k >= 0) {
        Span span = LocateValue(f, static_cast<std::size_t>(k), std::strlen(key), true);
        Replace(f, span.start, span.stop - span.start, text);
        return static_cast<std::uint32_t>(text.size());
    }

    auto endsWithLine = [&f] {
        std::size_t n = f.content.size();
        return n < 2 || (f.content[n - 2] == '\r' && f.content[n - 1] == '\n');
    };
    if (s < 0) {
        std::string sectionLine = endsWithLine() ? "" : "\r\n";
        sectionLine += std::string("[") + section + "]\r\n";
        Replace(f, static_cast<std::uint32_t>(f.content.size()), 0, sectionLine);
        s = FindSection(f, section);
        if (s < 0)
            return 0;
    }
    // The new line goes just before the next section's line. A section entry
    // can stand inside a line ("abc[Next]" indexes "[Next]"); inserting at its
    // "[" would glue the key onto that line's start, where it is no key.
    const IndexEntry& header = f.index[static_cast<std::size_t>(s)];
    const std::uint32_t headerEnd = header.offset + header.length + 1;
    std::uint32_t at = SectionEnd(f, static_cast<std::size_t>(s));
    while (at < f.content.size() && at > headerEnd && !IsLineEnd(f.content[at - 1]))
        --at;
    std::string line = std::string(key) + "=" + text + "\r\n";
    std::string insert = line;
    if (at == f.content.size() ? !endsWithLine() : at > 0 && !IsLineEnd(f.content[at - 1]))
        insert = "\r\n" + line;
    Replace(f, at, 0, insert);
    return static_cast<std::uint32_t>(line.size());
}

// False when there was nothing to remove.
bool ApplyDelete(SettingsFile& f, const char* section, const char* key)
{
    long s = FindSection(f, section);
    if (s < 0)
        return false;
    std::uint32_t from;
    std::uint32_t to;
    if (key == nullptr) {
        from = f.index[static_cast<std::size_t>(s)].offset;
        to = SectionEnd(f, static_cast<std::size_t>(s));
    } else {
        long k = FindKey(f, s, key);
        if (k < 0)
            return false;
        from = f.index[static_cast<std::size_t>(k)].offset;
        to = EntryEnd(f, static_cast<std::size_t>(k));
    }
    Replace(f, from, to - from, "");
    return true;
}

// Several handles of one file may be open at once, on several threads (two
// tasks keep their sections in one file and both write at stop). Each write
// therefore takes the file's lock, reads the file as it is now and makes the
// handle's own changes on it, so that no handle writes back what it read at
// open over what another wrote since.
std::mutex& FileLock(const std::string& hostPath)
{
    static std::mutex guard;
    static std::map<std::string, std::unique_ptr<std::mutex>> locks;
    std::lock_guard<std::mutex> held(guard);
    std::unique_ptr<std::mutex>& lock = locks[hostPath];
    if (!lock)
        lock = std::make_unique<std::mutex>();
    return *lock;
}

bool WriteChanges(SettingsFile& f)
{
    std::lock_guard<std::mutex> held(FileLock(f.path));
    bool alreadyOnFile = false;
    if (std::FILE* stream = std::fopen(f.path.c_str(), "rb")) {
        bool ok = true;
        std::string current = ReadAll(stream, ok);
        std::fclose(stream);
        // A file that cannot be read now is written from what this handle
        // holds, as before.
        if (ok) {
            f.content = current;
            BuildIndex(f);
            for (const SettingsChange& c : f.changes) {
                if (c.remove)
                    ApplyDelete(f, c.section.c_str(), c.wholeSection ? nullptr : c.key.c_str());
                else
                    ApplySet(f, c.section.c_str(), c.key.c_str(), c.text);
            }
            alreadyOnFile = f.content == current;
        }
    }
    // Values set again as they are change nothing: writing them would only
    // wait for the storage (a task's save at a stop sets every value, one
    // write each in direct mode).
    if (alreadyOnFile)
        f.changed = false;
    else if (!WriteBack(f))
        return false;
    f.changes.clear();
    return true;
}

bool NoteChange(SettingsFile& f, SettingsChange change)
{
    if (f.writable != 1)
        return true;
    f.changes.push_back(std::move(change));
    return f.direct == 0 || WriteChanges(f);
}

}  // namespace

std::uint32_t SDSetValue(SettingsFile* handle, const char* section, const char* key, std::int32_t type,
                         const void* source, std::uint32_t size)
{
    if (handle == nullptr || section == nullptr || key == nullptr || key[0] == '\0')
        return 0;
    std::string text;
    if (!Encode(type, source, size, text))
        return 0;
    const std::uint32_t written = ApplySet(*handle, section, key, text);
    if (written == 0 || !NoteChange(*handle, {false, false, section, key, text}))
        return 0;
    return written;
}

std::uint32_t SDListNames(SettingsFile* handle, const char* section, char* destination, std::uint32_t size)
{
    if (handle == nullptr)
        return 0;
    const SettingsFile& f = *handle;
    std::vector<std::string> names;
    if (section == nullptr || section[0] == '\0') {
        for (const IndexEntry& e : f.index)
            if (e.section)
                names.push_back(f.content.substr(e.offset + 1, e.length - 1));
    } else {
        long s = FindSection(f, section);
        if (s < 0)
            return 0;
        for (std::size_t j = static_cast<std::size_t>(s) + 1; j < f.index.size() && !f.index[j].section; ++j) {
            std::string name = f.content.substr(f.index[j].offset, f.index[j].length);
            // A commented-out line holding "=" is indexed but is no key.
            if (name.compare(0, 2, "//") == 0)
                continue;
            while (!name.empty() && IsBlank(name.back()))
                name.pop_back();
            names.push_back(name);
        }
    }
    std::uint32_t total = 1;
    std::uint32_t written = 0;
    for (const std::string& name : names) {
        std::uint32_t n = static_cast<std::uint32_t>(name.size() + 1);
        total += n;
        if (destination != nullptr && written + n + 1 <= size) {
            std::memcpy(destination + written, name.c_str(), n);
            written += n;
        }
    }
    if (destination != nullptr && written < size)
        destination[written] = '\0';
    if (size != 0 && total > size)
        return 0;
    return total;
}

int SDDeleteEntry(SettingsFile* handle, const char* section, const char* key)
{
    if (handle == nullptr || section == nullptr)
        return 1;
    if (!ApplyDelete(*handle, section, key))
        return 1;
    return NoteChange(*handle, {true, key == nullptr, section, key != nullptr ? key : "", ""}) ? 1 : 0;
}

int SDCloseSharedData(SettingsFile* handle)
{
    if (handle == nullptr)
        return 1;
    if (handle->writable == 1 && handle->direct == 0 && handle->changed)
        WriteChanges(*handle);
    delete handle;
    return 1;
}

std::string SDGetText(const SettingsFile* handle) { return handle == nullptr ? std::string() : handle->content; }

const char* SDGetPath(const SettingsFile* handle)
{
    return handle != nullptr ? handle->path.c_str() : "";
}

std::string SDMergeStrayCopy(std::int32_t medium, std::int32_t kind, std::int32_t strayMedium, std::int32_t strayKind,
                             const char* folder, const char* file)
{
    ScopedSettingsFile stray(SDOpenSharedData(strayMedium, strayKind, folder, file, 0, 0));
    if (!stray)
        return "";
    std::unique_ptr<SettingsFile> into(SDOpenSharedData(medium, kind, folder, file, 1, 0));
    if (!into)
        into.reset(SDCreateSharedData(medium, kind, folder, file, 0));
    // Without the file it belongs in, the stray copy stays as it is: nothing
    // of it is lost, and the next start tries again.
    if (!into)
        return "";
    const SettingsFile& from = *stray.Get();
    std::string section;
    for (std::size_t i = 0; i < from.index.size(); ++i) {
        const IndexEntry& e = from.index[i];
        if (e.section) {
            section = from.content.substr(e.offset + 1, e.length - 1);
            continue;
        }
        std::string key = from.content.substr(e.offset, e.length);
        while (!key.empty() && IsBlank(key.back()))
            key.pop_back();
        // Keys before the first section are read by no one; commented-out
        // lines are no keys.
        if (section.empty() || key.empty() || key.compare(0, 2, "//") == 0)
            continue;
        const long s = FindSection(*into, section.c_str());
        if (s >= 0 && FindKey(*into, s, key.c_str()) >= 0)
            continue;
        const Span value = LocateValue(from, i, key.size(), true);
        const std::string text = from.content.substr(value.start, value.stop - value.start);
        if (ApplySet(*into, section.c_str(), key.c_str(), text) != 0)
            into->changes.push_back({false, false, section, key, text});
    }
    if (!into->changes.empty() && !WriteChanges(*into))
        return "";
    return FSSetAsideDamagedFile(from.path.c_str());
}
