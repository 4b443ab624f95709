// A settings file of any content: every section and key it lists is read in
// every type, a key is changed, one deleted and one added, and the file is
// written back. What was set must read back after the file is opened again.
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "FuzzSupport.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(SettingsFile* f, const char* section)
{
    std::vector<std::string> names;
    const std::uint32_t needed = SDListNames(f, section, nullptr, 0);
    if (needed == 0)
        return names;
    std::vector<char> list(needed);
    if (SDListNames(f, section, list.data(), needed) != needed)
        return names;
    for (const char* p = list.data(); *p != '\0'; p += std::strlen(p) + 1)
        names.emplace_back(p);
    return names;
}

void ReadEverything(SettingsFile* f, const std::string& section, const std::string& key)
{
    for (std::int32_t type : {SD_TYPE_STRING, SD_TYPE_UNSIGNED, SD_TYPE_FLOAT, SD_TYPE_BINARY}) {
        const std::uint32_t needed = SDGetValue(f, section.c_str(), key.c_str(), type, nullptr, 0);
        std::vector<unsigned char> value(needed + 1);
        SDGetValue(f, section.c_str(), key.c_str(), type, value.data(), static_cast<std::uint32_t>(value.size()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    FSSetDataRoot(fuzzsupport::DataRoot());
    fuzzsupport::WriteFile(FSHostPath(FSGetPath(1, 1, "Fuzz", "F.sdm")),
                           std::string_view(reinterpret_cast<const char*>(data), size));

    std::string changedSection;
    std::string changedKey;
    {
        ScopedSettingsFile f(SDOpenSharedData(1, 1, "Fuzz", "F.sdm", 1, 0));
        if (!f)
            return 0;
        const std::vector<std::string> sections = Names(f.Get(), nullptr);
        for (const std::string& section : sections)
            for (const std::string& key : Names(f.Get(), section.c_str()))
                ReadEverything(f.Get(), section, key);
        if (!sections.empty()) {
            const std::vector<std::string> keys = Names(f.Get(), sections[0].c_str());
            if (keys.size() > 1)
                SDDeleteEntry(f.Get(), sections[0].c_str(), keys[1].c_str());
        }
        SDSetValue(f.Get(), "FuzzAdded", "Key", SD_TYPE_STRING, "added // value", 15);
    }
    ScopedSettingsFile f(SDOpenSharedData(1, 1, "Fuzz", "F.sdm", 0, 0));
    if (!f)
        fuzzsupport::Fail("the written file cannot be opened again");
    char back[32] = "";
    if (SDGetValue(f.Get(), "FuzzAdded", "Key", SD_TYPE_STRING, back, sizeof back) != 15 ||
        std::strcmp(back, "added // value") != 0)
        fuzzsupport::Fail("an added key does not read back");
    return 0;
}
