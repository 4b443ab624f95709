#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport/TempDir.hpp"
#include "BuildPaths.hpp"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string errors;
};

// The generator over the icon files, its exit status and what it printed.
Outcome Generate(const std::vector<fs::path>& icons, const fs::path& out, const std::string& sans = KXD4_SANS_FONT)
{
    std::string command = std::string(KXD4GLYPHS_PROGRAM) + " --sans '" + sans + "' --mono '" + KXD4_MONO_FONT +
                          "' --out '" + out.string() + "'";
    for (const fs::path& icon : icons)
        command += " '" + icon.string() + "'";
    const fs::path errors = out.string() + ".err";
    const int status = std::system((command + " 2>'" + errors.string() + "'").c_str());
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

std::vector<fs::path> IconsIn(const fs::path& dir)
{
    std::vector<fs::path> icons;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".txt")
            icons.push_back(entry.path());
    return icons;
}

// A broken input fails the build's generation step and leaves no source
// behind for the build to compile.
TEST(GlyphGeneratorTest, ABrokenIconOrFontFailsAndWritesNothing)
{
    testsupport::TempDir dir;
    const fs::path out = dir.Path() / "Glyphs.cpp";
    ASSERT_EQ(Generate(IconsIn(KXD4_ICON_DIR), out).status, 0);
    EXPECT_TRUE(fs::exists(out));

    const fs::path icons = dir.Path() / "icons";
    fs::copy(KXD4_ICON_DIR, icons);
    struct Case {
        const char* what;
        const char* content;
        const char* message;
    };
    const Case cases[] = {
        {"a mask of another shape", "#.#\n.#.\n\n###\n", "the mask has another shape"},
        {"no mask", "#.#\n.#.\n", "its image, a blank line and its mask"},
        {"another character", "#x#\n\n###\n", "only '#' and '.'"},
        {"rows of different lengths", "#.#\n#.\n\n###\n##.\n", "rows of different lengths"},
    };
    for (const Case& c : cases) {
        std::ofstream(icons / "symbol05_alarm_triangle.txt", std::ios::trunc) << c.content;
        fs::remove(out);
        const Outcome run = Generate(IconsIn(icons), out);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.what << ": " << run.errors;
        EXPECT_FALSE(fs::exists(out)) << c.what;
    }
    std::vector<fs::path> twenty = IconsIn(KXD4_ICON_DIR);
    twenty.pop_back();
    EXPECT_EQ(Generate(twenty, out).status, 1);
    EXPECT_EQ(Generate(IconsIn(KXD4_ICON_DIR), out, "/nonexistent/font.ttf").status, 1);
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
