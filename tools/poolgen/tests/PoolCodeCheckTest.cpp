#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "PoolCodeCheck.hpp"
#include "PoolCompiler.hpp"
#include "PoolSourceReader.hpp"
#include "PoolTextReader.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

// A pool with one of each kind the commands below address; ids 300 to 399
// are the user interface's own at run time.
const std::string kSource = R"(<?xml version="1.0" encoding="UTF-8"?>
<ObjectPool file="Test.iop" folder="TestApp" namespace="test::pool" ids="100-199" reserved="300-399">
  <FontAttributes name="Font" id="20" colour="black" size="2"/>
  <DataMask name="Mask" id="10" background="white">
    <Container name="Box" id="30" x="0" y="0" width="10" height="10"/>
    <OutputString name="Label" id="40" x="0" y="20" width="50" height="20" font="Font" value="x"/>
    <OutputNumber name="Value" id="50" x="0" y="40" width="50" height="20" font="Font"/>
    <InputNumber name="Entry" id="60" x="0" y="60" width="50" height="20" font="Font"/>
    <ObjectPointer name="Pointer" id="80" x="0" y="80"/>
  </DataMask>
  <StringVariable name="Words" id="70" value="w"/>
  <Key name="Press" id="90" keyCode="1"/>
  <SoftKeyMask name="Keys" id="91" background="silver"><Child ref="Press"/></SoftKeyMask>
  <WorkingSet name="Set" id="0" activeMask="Mask"><Child ref="Label" x="0" y="0"/></WorkingSet>
</ObjectPool>
)";

const std::string kEnglish = R"(<?xml version="1.0" encoding="UTF-8"?>
<Texts>
</Texts>
)";

struct Checked {
    poolgen::Diagnostics diagnostics;
    poolgen::CodeCheckResult result;

    std::string Errors() const
    {
        std::string all;
        for (const std::string& error : diagnostics.Errors())
            all += error + "\n";
        return all;
    }
};

class PoolCodeCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::WriteFileBytes((dir.Path() / "Pool.xml").string(), kSource);
        testsupport::WriteFileBytes((dir.Path() / "Text.en.xml").string(), kEnglish);
        poolgen::PoolSourceReader(pool, diagnostics).ReadFile((dir.Path() / "Pool.xml").string());
        std::vector<poolgen::LanguageTexts> texts(1);
        poolgen::PoolTextReader(texts[0], diagnostics).ReadFile((dir.Path() / "Text.en.xml").string());
        poolgen::CompiledPool compiled;
        ASSERT_TRUE(poolgen::PoolCompiler(pool, texts, diagnostics).Compile(compiled));
    }

    Checked Check(const std::vector<poolgen::CodeFile>& code, const std::set<std::uint16_t>& gaps = {})
    {
        Checked checked;
        checked.result = poolgen::CheckCodeAgainstPool(pool, code, gaps, checked.diagnostics);
        return checked;
    }

    testsupport::TempDir dir{"poolcodecheck"};
    poolgen::Diagnostics diagnostics;
    poolgen::PoolDefinition pool;
};

// Each way the code writes an object by number, against the pool.
TEST_F(PoolCodeCheckTest, EachWriteOfAMissingOrMistypedObjectFailsAtItsLine)
{
    struct Case {
        const char* name;
        std::string header;  // Page.hpp
        std::string code;    // Page.cpp, the write on line 2
        std::string error;   // empty: accepted
        int line = 2;        // of the write
    };
    const Case cases[] = {
        {"a number the pool has", "", "void F() {\n  UIManager::ShowHideObject(30, true);\n}", ""},
        {"a number it lacks", "", "void F() {\n  UIManager::ShowHideObject(31, true);\n}",
         "Page.cpp:2: error: UIManager::ShowHideObject writes object 31 (31), which the pool does not have"},
        {"a constant of the header", "static constexpr std::uint16_t kBox = 32;",
         "void F() {\n  UIManager::ShowHideObject(kBox, true);\n}", "object 32 (kBox), which the pool does not"},
        {"a constant of the class", "struct Page { static constexpr std::uint16_t kBox = 33; };",
         "void F() {\n  UIManager::ShowHideObject(Page::kBox, true);\n}", "object 33 (Page::kBox)"},
        {"another type than the command changes", "",
         "void F() {\n  UIManager::ShowHideObject(40, true);\n}",
         "object 40 (40), a OutputString named Label, but needs one of Container"},
        {"a typed wrapper", "using Number = kx3::PoolObject<kx3::VTType::OutputNumber>;",
         "void F() {\n  UIManager::ChangeOutputNumberScale(Number{40}, 2);\n}", "a OutputString named Label"},
        {"a string to a number", "", "void F() {\n  UIManager::ChangeStringValue(0x32, \"a\");\n}",
         "object 50 (0x32), a OutputNumber named Value"},
        {"a number to a number", "", "void F() {\n  UIManager::ChangeNumericValue(50, 1);\n}", ""},
        {"in a comment", "", "void F() {\n  // UIManager::ShowHideObject(31, true);\n}", ""},
        {"in a text", "", "void F() {\n  Log(\"UIManager::ShowHideObject(31, true)\");\n}", ""},
        {"an id of its own at run time", "", "void F() {\n  UIManager::ShowHideObject(301, true);\n}", ""},
        {"no object", "", "void F() {\n  UIManager::ShowHideObject(0xFFFF, true);\n}", ""},
        {"a computed id is not followed", "", "void F(int i) {\n  UIManager::ShowHideObject(kBase + i, true);\n}",
         ""},
        {"one name, two values in one file", "struct A { static constexpr std::uint16_t kBox = 30; };\n"
                                             "struct B { static constexpr std::uint16_t kBox = 31; };",
         "void F() {\n  UIManager::ShowHideObject(kBox, true);\n}", ""},
        {"a list shows a number it lacks", "", "void F() {\n  m_list.AddShowObject(2, 34);\n}",
         "Page.cpp:2: error: AddShowObject writes object 34 (34), which the pool does not have"},
        {"a list hides another type", "", "void F() {\n  m_list->AddHideObject(40);\n}",
         "object 40 (40), a OutputString named Label, but needs one of Container"},
        {"a list shows what the pool has", "", "void F() {\n  m_list.AddShowObject(true, 30);\n}", ""},
        {"a loop over a list", "",
         "void F() {\n  for (std::uint16_t id : {30, 35}) m_list.AddShowObject(1, id);\n}",
         "object 35 (id of a list: 35)"},
        {"a loop over a constant array", "constexpr std::uint16_t kShown[] = {30,\n 36};",
         "void F() {\n  for (std::uint16_t id : kShown)\n    UIManager::ShowHideObject(id, true);\n}",
         "object 36 (id of kShown: 36)", 3},
        {"an element of a constant array", "static constexpr std::uint16_t kBoxes[2] = {37, 30};",
         "void F(int i) {\n  UIManager::ShowHideObject(kBoxes[i - 1], true);\n}", "object 37 (kBoxes[]: 37)"},
        {"a typed wrapper in a table", "using Font = kx3::PoolObject<kx3::VTType::FontAttributes>;",
         "int F(int i) {\n  switch (i) { case 1: return Font{20}; case 2: return Font{21}; }\n}",
         "object 21 (21), which the pool"},
        {"a loop's variable outside its body is not followed", "",
         "void F(std::uint16_t id) {\n  for (std::uint16_t id : {38}) G(id);\n  UIManager::ShowHideObject(id, 1);\n}",
         ""},
        {"a parameter of the same name as a loop elsewhere", "",
         "void F(std::uint16_t id) {\n  UIManager::ShowHideObject(id, 1);\n}\n"
         "void G() {\n  for (std::uint16_t id : {39}) UIManager::ShowHideObject(id, 1);\n}",
         "Page.cpp:5: error: UIManager::ShowHideObject writes object 39", 5},
        {"a list enables an input", "", "void F() {\n  m_list.AddEnableObject(true, 60);\n}", ""},
        {"a list disables what it lacks", "", "void F() {\n  m_list.AddDisableObject(3, 61);\n}",
         "Page.cpp:2: error: AddDisableObject writes object 61 (61), which the pool does not have"},
        {"a list enables a key", "", "void F() {\n  m_list.AddEnableObject(11001, 90);\n}",
         "object 90 (90), a Key named Press, but needs one of Button, InputBoolean, InputString, InputNumber, "
         "InputList"},
        {"a numeric value of a number", "", "void F() {\n  m_list.AddNumericValue(2, 50, 7);\n}", ""},
        {"a numeric value of a string", "", "void F() {\n  m_list.AddNumericValue(40, 7);\n}",
         "object 40 (40), a OutputString named Label"},
        {"a pointer set to what the pool has", "", "void F() {\n  m_list.AddNumericValue(1, 80, 30);\n}", ""},
        {"a pointer set to nothing", "", "void F() {\n  m_list.AddNumericValue(1, 80, 0xFFFF);\n}", ""},
        {"a pointer set to what it lacks", "", "void F() {\n  m_list.AddNumericValue(1, 80, 62);\n}",
         "Page.cpp:2: error: AddNumericValue points 80 at writes object 62 (62), which the pool does not have"},
        {"a number's value is no object", "", "void F() {\n  m_list.AddNumericValue(1, 50, 62);\n}", ""},
        {"a variable reference", "", "void F() {\n  m_list.AddVariableReference(0, 40, 70);\n}", ""},
        {"a variable reference of a number", "", "void F() {\n  m_list.AddVariableReference(0, 50, 70);\n}",
         "AddVariableReference writes object 50 (50), a OutputNumber named Value, but needs one of OutputString"},
        {"a variable reference to a string", "", "void F() {\n  m_list.AddVariableReference(0, 40, 40);\n}",
         "AddVariableReference's value writes object 40 (40), a OutputString named Label, but needs one of "
         "StringVariable"},
        {"a loop over a std::array", "struct Page { static constexpr std::array<std::uint16_t, 2> kTexts = {70, 63}; };",
         "void F() {\n  for (std::uint16_t id : kTexts)\n    UIManager::RequestStringValue(id);\n}",
         "object 63 (id of kTexts: 63)", 3},
        {"an element of a std::array", "const std::array<std::uint16_t, kCount> kBoxes{{30, 64}};",
         "void F(int i) {\n  m_list.AddShowObject(i, kBoxes[i]);\n}", "object 64 (kBoxes[]: 64)"},
        {"a fixed element names only itself", "const std::array<std::uint16_t, 2> kBoxes = {30, 65};",
         "void F() {\n  UIManager::ShowHideObject(kBoxes[0], true);\n}", ""},
        {"the other fixed element", "const std::array<std::uint16_t, 2> kBoxes = {30, 65};",
         "void F() {\n  UIManager::ShowHideObject(kBoxes[1], true);\n}", "object 65 (kBoxes[]: 65)"},
        {"a help page's text the pool lacks", "",
         "void F(UIHandlerRouter* r) {\n  UIGenericHelpPage page(r, \"Help\", 66);\n}",
         "Page.cpp:2: error: UIGenericHelpPage's argument 3 writes object 66 (66), which the pool does not have"},
        {"a help page's text the pool has", "",
         "void F(UIHandlerRouter* r) {\n  auto p = std::make_unique<UIGenericHelpPage>(r, \"Help\", 70);\n}", ""},
        {"a help page's text of another type", "",
         "void F(UIHandlerRouter* r) {\n  auto p = std::make_unique<UIGenericHelpPage>(r, \"Help\", 40);\n}",
         "object 40 (40), a OutputString named Label, but needs one of StringVariable"},
        {"a table of pages", "struct Help {\n  const char* name;\n  std::uint16_t text;\n};",
         "constexpr Help kHelps[] = {{\"A\", 70}, {\"B, b\", 67}};\nvoid F(UIHandlerRouter* r) {\n"
         "  for (const Help& help : kHelps) m_pages.push_back(std::make_unique<UIGenericHelpPage>(r, help.name, "
         "help.text));\n}",
         "object 67 (help.text of kHelps: 67)", 3},
        {"a table's fields of one declaration", "struct Left { const char* name; std::uint16_t title, text; };",
         "constexpr Left kLeft[] = {\n  {\"A\", 70, 68},\n};\nvoid F(UIHandlerRouter* r) {\n"
         "  for (const Left& l : kLeft)\n    m_p.push_back(std::make_unique<UIGenericLeftRegionPopupPage>(r, l.name, "
         "l.title, l.text, 5));\n}",
         "UIGenericLeftRegionPopupPage's argument 4 writes object 68 (l.text of kLeft: 68)", 6},
        {"a member page's initialiser", "class Page { UIGenericPopupPage m_popup; UIGenericWarningPage m_alarm; };",
         "Page::Page(UIHandlerRouter* r)\n    : m_popup(r, \"Popup\", kTitle, 70, 1, 2, 3),\n"
         "      m_alarm(r, \"Alarm\", 70, 70, 64, 1, 2, 3, 4, 5, 69) {}\nconstexpr std::uint16_t kTitle = 70;",
         "UIGenericWarningPage's argument 11 writes object 69 (69)", 3},
        {"a member's other use is no initialiser", "class Page { UIGenericHazardPage m_hazard; };",
         "void Page::F() {\n  Show(m_hazard(71));\n}", ""},
        {"a page's own parameters are not followed", "",
         "KXPage::KXPage(UIHandlerRouter* r, std::uint16_t text)\n    : UIGenericHazardPage(r, \"Hazard\", text) {}",
         ""},
        {"a page that hands its parameters on", "class Main { KXPage m_page; };",
         "KXPage::KXPage(UIHandlerRouter* r, const std::string& name, std::uint16_t title,\n"
         "               std::uint16_t text = 0xFFFF)\n    : UIGenericPopupPage(r, name, title, text, 1, 2, 3) {}\n"
         "Main::Main(UIHandlerRouter* r) : m_page(r, \"Page\", 70, 72) {}",
         "KXPage's argument 4 writes object 72 (72)", 4},
        {"and a page built on that one", "",
         "KXPage::KXPage(UIHandlerRouter* r, std::uint16_t title, std::uint16_t text)\n"
         "    : UIGenericWarningPage(r, \"W\", title, text, 64, 1, 2, 3) {}\n"
         "KXOwn::KXOwn(UIHandlerRouter* r, std::uint16_t text) : KXPage(r, 70, text) {}\n"
         "void F(UIHandlerRouter* r) { KXOwn own(r, 73); }",
         "KXOwn's argument 2 writes object 73 (73)", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Checked checked = Check({{"ui/Page.hpp", c.header}, {"ui/Page.cpp", c.code}});
        if (c.error.empty()) {
            EXPECT_FALSE(checked.diagnostics.Failed()) << checked.Errors();
        } else {
            ASSERT_TRUE(checked.diagnostics.Failed());
            EXPECT_NE(checked.Errors().find(c.error), std::string::npos) << checked.Errors();
            EXPECT_NE(checked.Errors().find("ui/Page.cpp:" + std::to_string(c.line) + ":"), std::string::npos)
                << checked.Errors();
        }
    }
}

// The list of known gaps turns a refusal into a report, and says when an
// id it names is no longer needed.
TEST_F(PoolCodeCheckTest, KnownGapsAreReportedAndPresentOnesNamed)
{
    const std::vector<poolgen::CodeFile> code = {
        {"ui/Page.cpp", "void F() {\n  UIManager::ShowHideObject(31, true);\n  UIManager::ShowHideObject(40, true);\n"
                        "  UIManager::ShowHideObject(32, true);\n}"}};
    const Checked checked = Check(code, {31, 40, 30});
    EXPECT_NE(checked.Errors().find("object 32"), std::string::npos) << "not listed: refused";
    EXPECT_EQ(checked.diagnostics.Errors().size(), 1u) << checked.Errors();
    EXPECT_EQ(checked.result.knownMissing, (std::set<std::uint16_t>{31, 40}));
    EXPECT_EQ(checked.result.listedAndWrong, (std::set<std::uint16_t>{40}));
    EXPECT_EQ(checked.result.nowPresent, (std::set<std::uint16_t>{30}));
}

// In the build: the generator run on a folder of code fails and names the
// place; with the id listed as a known gap it passes.
TEST_F(PoolCodeCheckTest, TheGeneratorRefusesTheCodeAndTakesTheListedGaps)
{
    const std::filesystem::path code = dir.Path() / "code";
    std::filesystem::create_directories(code / "tests");
    testsupport::WriteFileBytes((code / "Page.cpp").string(), "void F() {\n  UIManager::ShowHideObject(31, true);\n}\n");
    testsupport::WriteFileBytes((code / "tests" / "PageTest.cpp").string(),
                                "void T() {\n  UIManager::ShowHideObject(77, true);\n}\n");
    const std::string gaps = (dir.Path() / "gaps.txt").string();
    testsupport::WriteFileBytes(gaps, "# none yet\n");
    const auto run = [&](const std::string& err) {
        const std::string command = std::string(POOLGEN_PROGRAM) + " --check-code '" + code.string() +
                                    "' --known-missing '" + gaps + "' --texts '" + (dir.Path() / "Text.en.xml").string() +
                                    "' '" + (dir.Path() / "Pool.xml").string() + "' >/dev/null 2>'" + err + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string err = (dir.Path() / "err.txt").string();
    EXPECT_EQ(run(err), 1);
    const std::string errors = testsupport::ReadFileBytes(err);
    EXPECT_NE(errors.find("Page.cpp:2: error: UIManager::ShowHideObject writes object 31"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("77"), std::string::npos) << "tests are not the user interface's code";
    testsupport::WriteFileBytes(gaps, "# the box comes later\n31\n");
    EXPECT_EQ(run(err), 0) << testsupport::ReadFileBytes(err);
}

} // namespace
