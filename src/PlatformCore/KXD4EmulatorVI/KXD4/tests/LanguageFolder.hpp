#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/IO_NRV.hpp"
#include "LanFile.hpp"
#include "TestSupport/TempDir.hpp"

// The English file the build ships.
inline std::filesystem::path ShippedEnglishFile()
{
    return std::filesystem::path(NRV_BINARY_DIR) / "content" / "NAND Flash" / "sys" / "V_VERSION" / "KXD4EmulatorVI" /
           "LANGUAGE" / "LANG01.LAN";
}

// A folder of language files built by the same tool as the shipped one, set
// as the firmware's language folder; the firmware's language state starts
// fresh and is released at the end.
class LanguageFiles {
public:
    using Bytes = std::vector<std::uint8_t>;

    // quietHal: a clock that never moves, for tests that set none of their own.
    explicit LanguageFiles(bool quietHal = true) : m_quietHal(quietHal)
    {
        LangReset();
        std::filesystem::create_directories(m_root.Path() / "LANGUAGE");
        // The firmware's own form of the folder name, as the host builds it.
        NRV().languagePath = m_root.Str() + "\\LANGUAGE\\";
        if (m_quietHal)
            NRVSetHal(&kQuietHal);
    }
    ~LanguageFiles()
    {
        LangFree();
        LangReset();
        if (m_quietHal)
            NRVSetHal(nullptr);
    }
    LanguageFiles(const LanguageFiles&) = delete;
    LanguageFiles& operator=(const LanguageFiles&) = delete;

    std::filesystem::path PathOf(unsigned number) const { return m_root.Path() / "LANGUAGE" / lan::FileName(number); }

    static Bytes Build(const lan::Language& language)
    {
        Bytes file;
        std::string error;
        EXPECT_TRUE(lan::BuildFile(language, file, error)) << error;
        return file;
    }
    // Language `number` with texts 0 to count - 1, each one item "<prefix><n>"
    // in font 16 (kind 2), or the source given.
    static lan::Language Numbered(std::uint16_t number, std::uint16_t count, const std::string& prefix)
    {
        lan::Language language;
        language.number = number;
        language.code = static_cast<std::uint16_t>('e' << 8 | 'n');
        language.name = "Language " + std::to_string(number);
        for (std::uint16_t n = 0; n < count; ++n)
            language.records.push_back({n, 2, {{16, 0, 0, prefix + std::to_string(n)}}});
        return language;
    }
    void Write(unsigned number, const Bytes& bytes) const
    {
        std::ofstream out(PathOf(number), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Write(const lan::Language& language) const { Write(language.number, Build(language)); }
    // The shipped English file.
    void InstallShipped() const
    {
        std::filesystem::copy_file(ShippedEnglishFile(), PathOf(1), std::filesystem::copy_options::overwrite_existing);
    }
    // Whether p points into the half of the language block at `start`.
    static bool Within(const void* p, const std::uint8_t* start)
    {
        const auto* byte = static_cast<const std::uint8_t*>(p);
        return p != nullptr && byte >= start && byte < start + kLangHalfBytes;
    }

    static inline const KXD4Hal kQuietHal{
        [] { return std::uint32_t{0}; }, [](std::uint32_t) { return false; }, [] { return std::uint32_t{0}; },
        [] {}, [](std::uint32_t) {}, [] { return true; },
    };
private:
    testsupport::TempDir m_root;
    bool m_quietHal;
};

class LanguageFolder : public ::testing::Test, protected LanguageFiles {};
