#include "Board/BoardRegistry.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "Board/Board.hpp"
#include "Board/SimDevice.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/HostFile.hpp"

namespace {

struct Value {
    std::string name;
    std::uint32_t dword = 0;
};

struct Key {
    std::string name;
    std::vector<Value> values;
};

struct Registry {
    std::mutex lock;             // the values; never held across a write of the file
    std::mutex fileLock;         // one write of the file at a time
    std::filesystem::path file;  // empty: values live in memory only
    bool madeThisStart = false;  // no file stood when it was attached
    std::vector<Key> keys;
};

Registry& Reg()
{
    static Registry registry;
    return registry;
}

bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

Key* FindKey(Registry& r, std::string_view name)
{
    for (Key& k : r.keys)
        if (SameName(k.name, name))
            return &k;
    return nullptr;
}

void Load(Registry& r)
{
    r.keys.clear();
    std::ifstream in(r.file, std::ios::binary);
    r.madeThisStart = !in;
    if (!in)
        return;  // no file yet: an empty registry
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every write ends the file with a line end; a file without one was cut
    // by a power cut, and its last value may be half of itself. It reads as
    // no file, as a file that was never written does.
    if (!bytes.empty() && (bytes.back() != '\n' || bytes.find('\0') != std::string::npos)) {
        DebugPrintf("Board: WARNING - %s was cut short; read as empty\n", r.file.c_str());
        return;
    }
    std::istringstream text(bytes);
    std::string line;
    Key* current = nullptr;
    int lineNumber = 0;
    while (std::getline(text, line)) {
        ++lineNumber;
        line = Trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            const std::string name = line.substr(1, line.size() - 2);
            current = FindKey(r, name);
            if (current == nullptr) {
                r.keys.push_back({name, {}});
                current = &r.keys.back();
            }
            continue;
        }
        const auto eq = line.find('=');
        const std::string prefix = "dword:";
        if (current == nullptr || eq == std::string::npos || line.compare(eq + 1, prefix.size(), prefix) != 0) {
            DebugPrintf("Board: WARNING - %s line %d ignored\n", r.file.c_str(), lineNumber);
            continue;
        }
        const std::string digits = line.substr(eq + 1 + prefix.size());
        char* end = nullptr;
        errno = 0;
        const unsigned long v = std::strtoul(digits.c_str(), &end, 16);
        if (digits.empty() || *end != '\0' || errno != 0 || v > 0xFFFFFFFFul) {
            DebugPrintf("Board: WARNING - %s line %d ignored\n", r.file.c_str(), lineNumber);
            continue;
        }
        const std::string name = Trim(line.substr(0, eq));
        bool replaced = false;
        for (Value& value : current->values)
            if (SameName(value.name, name)) {
                value.dword = static_cast<std::uint32_t>(v);
                replaced = true;
            }
        if (!replaced)
            current->values.push_back({name, static_cast<std::uint32_t>(v)});
    }
}

std::string Text(const Registry& r)
{
    std::ostringstream text;
    for (const Key& k : r.keys) {
        text << '[' << k.name << "]\n";
        for (const Value& v : k.values) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08x", v.dword);
            text << v.name << "=dword:" << hex << '\n';
        }
    }
    return text.str();
}

// A file the start made holds, until "Boot completed", only what the start
// set; a power cut that loses it loses nothing, the next start sets it again.
// Every other write waits for the storage before it replaces the file.
bool WriteFile(const std::filesystem::path& file, const std::string& bytes, bool durable)
{
    const std::filesystem::path temp = file.string() + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ok = ok && (!durable || HostSyncDescriptor(fd));
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temp.c_str(), file.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

// Writes the values as they are when its turn comes, so that the last write
// always holds the latest values; readers and setters never wait for the
// storage.
bool Save(Registry& r)
{
    std::lock_guard<std::mutex> writing(r.fileLock);
    std::filesystem::path file;
    std::string bytes;
    bool durable = true;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        if (r.file.empty())
            return true;
        file = r.file;
        bytes = Text(r);
        durable = !(r.madeThisStart && HostStartWritesAreOpen());
    }
    if (WriteFile(file, bytes, durable))
        return true;
    DebugPrintf("Board: ERROR - cannot write %s (%s)\n", file.c_str(), std::strerror(errno));
    return false;
}

}  // namespace

void BoardRegistryAttach(const std::filesystem::path& systemFolder)
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    r.file = systemFolder / BOARD_REGISTRY_FILE_NAME;
    Load(r);
}

void BoardRegistryDetach()
{
    Registry& r = Reg();
    std::lock_guard<std::mutex> writing(r.fileLock);
    std::lock_guard<std::mutex> guard(r.lock);
    r.file.clear();
}

bool BoardRegQueryDword(std::string_view key, std::string_view valueName, std::uint32_t* value)
{
    if (value == nullptr)
        return false;
    Registry& r = Reg();
    std::lock_guard<std::mutex> guard(r.lock);
    const Key* k = FindKey(r, key);
    if (k == nullptr)
        return false;
    for (const Value& v : k->values)
        if (SameName(v.name, valueName)) {
            *value = v.dword;
            return true;
        }
    return false;
}

bool BoardRegSetDword(std::string_view key, std::string_view valueName, std::uint32_t value)
{
    return BoardRegSetDwords(key, {{valueName, value}});
}

bool BoardRegSetDwords(std::string_view key, std::initializer_list<BoardRegDword> values)
{
    if (key.empty() || key.find_first_of("\n[]") != std::string_view::npos)
        return false;
    for (const BoardRegDword& value : values)
        if (value.name.empty() || value.name.find_first_of("=\n[]") != std::string_view::npos)
            return false;
    Registry& r = Reg();
    {
        std::lock_guard<std::mutex> guard(r.lock);
        Key* k = FindKey(r, key);
        if (k == nullptr) {
            r.keys.push_back({std::string(key), {}});
            k = &r.keys.back();
        }
        for (const BoardRegDword& value : values) {
            bool stored = false;
            for (Value& v : k->values)
                if (SameName(v.name, value.name)) {
                    v.dword = value.value;
                    stored = true;
                }
            if (!stored)
                k->values.push_back({std::string(value.name), value.value});
        }
        if (r.file.empty())
            return true;
    }
    return Save(r);
}
