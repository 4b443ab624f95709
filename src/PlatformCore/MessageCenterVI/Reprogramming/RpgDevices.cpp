#include "Reprogramming/RpgDevices.hpp"

#include <algorithm>
#include <cstdio>
#include <list>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/NonRecursiveDirectorySearcher.hpp"
#include "Reprogramming/RpgCommon.hpp"

namespace {

constexpr std::size_t kTargetLines = 6;
constexpr std::size_t kTargetLineLength = 53;
constexpr std::size_t kTargetFileBytes = 4096;
constexpr int kFolderDepth = 50;

// Text of `count` characters at data[from], when the answer holds them all.
bool TakeText(const std::uint8_t* data, std::uint32_t length, std::uint32_t from, std::uint32_t count,
              std::string& out)
{
    if (length < from + count)
        return false;
    out.assign(reinterpret_cast<const char*>(data + from), count);
    return true;
}


std::string ReadSmallFile(const std::string& path)
{
    std::string text;
    std::FILE* file = FSOpenFile(path.c_str(), "rb");
    if (file == nullptr)
        return text;
    char buffer[kTargetFileBytes];
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    text.assign(buffer, got);
    return text;
}

void ReadFolder(const std::string& folder, int depth, std::uint8_t& nextRow, std::vector<RpgTargetEntry>& targets,
                std::vector<RpgProgramImage>& images)
{
    std::uint8_t row = nextRow;
    std::vector<RpgTargetEntry> own = RpgParseTargetFile(ReadSmallFile(folder + "\\Target2.txt"), row);
    if (own.empty()) {
        row = nextRow;
        own = RpgParseTargetFile(ReadSmallFile(folder + "\\Target.txt"), row);
    }
    nextRow = row;
    NonRecursiveDirectorySearcher searcher;
    std::list<std::string> names;
    searcher.ListNames(folder.c_str(), names, "*");
    for (const std::string& name : names) {
        if (name.find(".gst") == std::string::npos && name.find(".GST") == std::string::npos)
            continue;
        for (const RpgTargetEntry& target : own)
            images.push_back({target.address, name, folder + "\\" + name});
    }
    targets.insert(targets.end(), own.begin(), own.end());
    if (depth >= kFolderDepth)
        return;
    std::list<std::string> folders;
    searcher.ListDirectories(folder.c_str(), folders, "*");
    for (const std::string& sub : folders) {
        if (sub == "." || sub == "..")
            continue;
        ReadFolder(folder + "\\" + sub, depth + 1, nextRow, targets, images);
    }
}

}  // namespace

bool RpgStoreInformation(RpgDevice& device, const std::uint8_t* data, std::uint32_t length)
{
    if (length < 2 || data[0] != 0x2D)
        return false;
    const std::uint8_t type = data[1];
    static constexpr std::uint16_t kTextFlags[8] = {0x0002, 0, 0x0004, 0, 0x0008, 0x0400, 0, 0x0020};
    std::string text;
    std::uint16_t flag = 0;
    if (type <= 7) {
        if (!TakeText(data, length, 2, 6, text))
            return false;
        device.information[type] = text;
        flag = kTextFlags[type];
    } else if (type == 8) {
        if (length < 6)
            return false;
        std::copy(data + 2, data + 6, device.information8);
        flag = 0x0040;
    } else if (type >= 9 && type <= 12) {
        if (!TakeText(data, length, 2, 5, text))
            return false;
        std::string* fields[4] = {&device.applicationVersion, &device.bootVersion, &device.information11,
                                  &device.information12};
        static constexpr std::uint16_t kFlags[4] = {0x0080, 0x0100, 0x0200, 0x0010};
        *fields[type - 9] = text;
        flag = kFlags[type - 9];
    } else if (type == 13) {
        if (length < 4)
            return false;
        device.kind = static_cast<std::uint16_t>(data[2] | (data[3] << 8));
        flag = RPG_INFO_KIND;
    } else if (type == 15) {
        if (!TakeText(data, length, 2, 5, device.partNumber))
            return false;
        flag = RPG_INFO_PART_NUMBER;
    } else if (type == 14) {
        if (length < 6 || data[2] < 1 || data[2] > RpgDevice::kLanguages)
            return false;
        device.languages[data[2] - 1].number = static_cast<std::uint16_t>((data[4] << 8) | data[5]);
        device.languageCount = data[3];
        flag = RPG_INFO_LANGUAGES;
    } else if (type >= 16 && type <= 20) {
        if (length < 8 || data[2] < 1 || data[2] > RpgDevice::kLanguages)
            return false;
        RpgLanguageEntry& entry = device.languages[data[2] - 1];
        TakeText(data, length, 3, 5, type == 20 ? entry.installed : entry.texts[type - 16]);
    } else {
        return false;
    }
    device.flags |= static_cast<std::uint16_t>(flag | RPG_INFO_ANY);
    return true;
}

void RpgNameClassFunction(const std::uint8_t (&name)[8], std::uint8_t& nameClass, std::uint8_t& nameFunction)
{
    const std::uint32_t upper = name[4] | (name[5] << 8) | (name[6] << 16) | (std::uint32_t(name[7]) << 24);
    nameClass = static_cast<std::uint8_t>((upper >> 17) & 0x7F);
    nameFunction = static_cast<std::uint8_t>((upper >> 8) & 0xFF);
}

RpgDevice& RpgDeviceList::Find(std::uint8_t address)
{
    for (RpgDevice& device : m_devices) {
        if (device.address == address) {
            device.flags |= RPG_INFO_SEEN_AGAIN;
            return device;
        }
    }
    RpgDevice device;
    device.address = address;
    m_devices.push_back(device);
    return m_devices.back();
}

void RpgDeviceList::DropStale()
{
    const auto stale = std::find_if(m_devices.begin(), m_devices.end(), [](const RpgDevice& d) {
        return d.address == 128 && (d.flags & RPG_INFO_TYPE7) == 0 && !d.bootMode;
    });
    if (stale != m_devices.end())
        m_devices.erase(stale);
}

RpgDeviceList& RpgDevices()
{
    static RpgDeviceList list;
    return list;
}

std::uint16_t RpgTargetKind(const std::string& name)
{
    struct Row {
        const char* name;
        std::uint16_t kind;
    };
    static constexpr Row kKinds[] = {
        {"Talvor Combine", 8}, {"Talvor Cotton", 9}, {"Wetcheck Probe", 0xFFFF}, {"Chopline Monitor", 2}, {"ZKVR II", 7},
    };
    for (const Row& row : kKinds)
        if (name == row.name)
            return row.kind;
    return 0xFFFF;
}

std::vector<RpgTargetEntry> RpgParseTargetFile(const std::string& text, std::uint8_t& nextRow)
{
    std::vector<RpgTargetEntry> entries;
    std::size_t at = 0;
    for (std::size_t line = 0; line < kTargetLines && at < text.size(); ++line) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string row = text.substr(at, std::min(end - at, kTargetLineLength));
        at = end + 1;
        while (!row.empty() && (row.back() == '\r' || row.back() == '\n' || row.back() == ' ' || row.back() == '\t'))
            row.pop_back();
        if (row.size() < 3)
            continue;
        const int high = RpgHexValue(row[0]);
        const int low = RpgHexValue(row[1]);
        if (high < 0 || low < 0)
            continue;
        RpgTargetEntry entry;
        entry.row = nextRow++;
        entry.address = static_cast<std::uint8_t>(high * 16 + low);
        entry.name = row.substr(3);
        entry.kind = RpgTargetKind(entry.name);
        entry.first = line == 0;
        entries.push_back(entry);
    }
    return entries;
}

void RpgReadProgramFolder(const std::string& folder, std::uint8_t& nextRow, std::vector<RpgTargetEntry>& targets,
                          std::vector<RpgProgramImage>& images)
{
    std::string root = folder;
    while (!root.empty() && (root.back() == '\\' || root.back() == '/'))
        root.pop_back();
    ReadFolder(root, 0, nextRow, targets, images);
}
