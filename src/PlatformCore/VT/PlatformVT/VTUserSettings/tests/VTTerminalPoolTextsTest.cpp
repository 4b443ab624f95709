#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "TestSupport/TempDir.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTOutputString.hpp"
#include "VTTextFit.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kPools = fs::path(NRV_GENERATED_CONTENT_DIR) / "NAND Flash" / "sys" / "V_VERSION" / "PlatformVT";

// The terminal's own pools, each with its language files.
struct TerminalPool {
    const char* folder;
    const char* file;
};
constexpr TerminalPool kTerminalPools[] = {
    {"KX3UserSettings", "KX3UserSettings"}, {"KX3Controls", "KX3Controls"},
    {"KX3LayoutManager", "KX3LayoutManager"}, {"NumberPad", "NumberPad"},
    {"KX3KeyBoard", "KX3KeyBoard"},         {"KX3AuxControls", "KX3auxcontrol"},
};

std::uint32_t ParseFile(VTObjectPool& pool, const fs::path& path)
{
    const std::string bytes = testsupport::ReadFileBytes(path);
    return pool.ParseObjects(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                             static_cast<std::uint32_t>(bytes.size()));
}

std::string TrimmedText(const VTObjectPool& pool, std::uint16_t id)
{
    const auto* shown = dynamic_cast<const VTOutputString*>(pool.FindObject(id));
    if (shown == nullptr)
        return {};
    std::string text = shown->GetShownText();
    text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
    return text;
}

// Every text of every mask of the terminal's pools, in each language, drawn
// whole where it stands, as on the display application's pool.
TEST(TerminalPoolTexts, EveryMaskShowsItsTextsWholeInEachLanguage)
{
    for (const TerminalPool& terminalPool : kTerminalPools) {
        for (const char* language : {"en", "de"}) {
            SCOPED_TRACE(std::string(terminalPool.file) + "." + language);
            const fs::path folder = kPools / terminalPool.folder;
            VTObjectPool pool;
            ASSERT_EQ(ParseFile(pool, folder / (std::string(terminalPool.file) + ".iop")), 0u) << pool.FormatErrors();
            ASSERT_EQ(ParseFile(pool, folder / (std::string(terminalPool.file) + "." + language + ".iop")), 0u)
                << pool.FormatErrors();
            for (const std::string& failure : vtobjects_test::VTTextFit(pool).Check())
                ADD_FAILURE() << failure;
        }
    }
}

// The settings page in German has no English word left: each of its texts
// reads otherwise than in English.
TEST(TerminalPoolTexts, TheDisplayPageInGermanHasNoEnglishWord)
{
    const fs::path folder = kPools / "KX3UserSettings";
    VTObjectPool english, german;
    ASSERT_EQ(ParseFile(english, folder / "KX3UserSettings.iop"), 0u);
    ASSERT_EQ(ParseFile(english, folder / "KX3UserSettings.en.iop"), 0u);
    ASSERT_EQ(ParseFile(german, folder / "KX3UserSettings.iop"), 0u);
    ASSERT_EQ(ParseFile(german, folder / "KX3UserSettings.de.iop"), 0u);
    // The page (2325), its day and night pictures, the cab source texts, the
    // day/night button and the balance page (2108).
    std::vector<std::uint16_t> ids = {2106, 2107, 2084, 2152, 2091};
    for (std::uint16_t mask : {2325, 2108, 1456}) {
        const auto* parent = dynamic_cast<const VTParent*>(english.FindObject(mask));
        ASSERT_NE(parent, nullptr) << mask;
        for (const VTObjectRef& child : parent->GetChildren()) {
            ids.push_back(child.objectId);
            if (const auto* button = dynamic_cast<const VTParent*>(english.FindObject(child.objectId)))
                for (const VTObjectRef& label : button->GetChildren())
                    ids.push_back(label.objectId);
        }
    }
    // Words that read the same in both languages.
    const std::vector<std::string> shared = {"OK", "Info", "Aux"};
    std::size_t compared = 0;
    for (std::uint16_t id : ids) {
        const std::string inEnglish = TrimmedText(english, id);
        if (inEnglish.empty() || std::find(shared.begin(), shared.end(), inEnglish) != shared.end())
            continue;
        ++compared;
        EXPECT_NE(TrimmedText(german, id), inEnglish) << "object " << id;
    }
    EXPECT_GE(compared, 16u);
}

} // namespace
