#include "Reprogramming/RpgCommon.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "FileSystem/FSFiles.hpp"
#include "OSWrapper/Crc.hpp"

DebugHistory& RpgHistory()
{
    static DebugHistory history("Reprogramming", 1024, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

bool RpgFileCrc(const char* path, std::uint32_t& crc)
{
    std::FILE* file = FSOpenFile(path, "rb");
    if (file == nullptr)
        return false;
    std::uint32_t value = 0xFFFFFFFFu;
    unsigned char block[256];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0)
        value = Crc32Update(block, static_cast<std::uint32_t>(got), value);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    if (ok)
        crc = value;
    return ok;
}

void RpgVersionNumbers(const std::string& version, std::uint32_t numbers[3])
{
    numbers[0] = numbers[1] = numbers[2] = 0;
    int count = 0;
    std::size_t at = 0;
    while (count < 3 && at < version.size()) {
        const std::size_t end = version.find_first_of("V_.", at);
        const std::string token = version.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!token.empty())
            numbers[count++] = static_cast<std::uint32_t>(std::strtoul(token.c_str(), nullptr, 10));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
}

bool RpgIsVersionAcceptable(const std::string& version)
{
    std::uint32_t n[3];
    RpgVersionNumbers(version, n);
    return !(n[0] == 2 && n[1] == 0 && n[2] <= 600);
}

int RpgHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
