#include "BuildPaths.hpp"
#include "LanFile.hpp"

#include "KXD4/FwCmdBuf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The build's own check of language 1 sees only direct lookups; the pages
// mostly pass their text numbers through drawing helpers, so a text they
// draw could be missing and its row stay empty on the display.
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The helper calls that draw a text item, with the argument positions that
// hold a text number; a helper local to one file is named with the file.
struct TextHelper {
    const char* file;  // nullptr: every file
    const char* name;
    std::vector<std::size_t> arguments;
    bool choiceList = false;
};

const std::vector<TextHelper>& Helpers()
{
    static const std::vector<TextHelper> helpers = {
        {nullptr, "LangText", {0}},
        {nullptr, "LangTextAt", {0}},
        {nullptr, "PageHeader", {2}},
        {nullptr, "ItemDraw", {0}},
        {nullptr, "ItemDrawRow", {0}},
        {nullptr, "ItemDrawNumber", {0}},
        {nullptr, "AlarmPopup", {2, 3, 4}},
        {nullptr, "AlarmPopupQuiet", {2, 3, 4}},
        {nullptr, "AlarmPopupChoice", {2, 3, 4}},
        {nullptr, "EntryError", {0}},
        {nullptr, "XferMessage", {0}},
        {nullptr, "InitFixed", {2}},
        {nullptr, "ChoiceField", {3}, true},
        {nullptr, "ChoiceNext", {1}, true},
        {"FwGuidancePage.cpp", "Text", {0}},
        {"FwRunQueue.cpp", "Text", {0}},
        {"FwRunQueue.cpp", "ElementCentred", {1}},
        {"FwInfo.cpp", "Row", {1}},
        {"FwInfo.cpp", "Bottom", {0}},
        {"FwInfo.cpp", "Header", {2}},
        {"FwInfo.cpp", "KeyTab", {1}},
        {"FwLinePage.cpp", "Row", {0}},
        {"FwLinePage.cpp", "Message", {0}},
        {"FwSetupMode.cpp", "RowText", {1}},
        {"FwSoftkeySetup.cpp", "Page", {0}},
        {"FwTransferPages.cpp", "RowText", {1}},
        {"FwTransferPages.cpp", "InverseText", {0}},
        {"FwTransferPages.cpp", "CentredText", {1}},
    };
    return helpers;
}

// The top-level arguments of the call whose '(' ends just before `at`.
std::vector<std::string> Arguments(const std::string& code, std::size_t at)
{
    std::vector<std::string> out(1);
    int depth = 0;
    for (; at < code.size(); ++at) {
        const char c = code[at];
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        if (c == ')' || c == ']' || c == '}') {
            if (depth == 0)
                return out;
            --depth;
        }
        if (c == ',' && depth == 0)
            out.emplace_back();
        else
            out.back() += c;
    }
    return {};
}

// Every literal text number of an argument: a plain number or each branch
// of a choice such as `metric ? 45 : 44`.
std::vector<unsigned> Numbers(const std::string& argument)
{
    static const std::regex kNumber(R"((^|[^\w.])(\d+)(?![\w.]))");
    std::vector<unsigned> numbers;
    for (auto it = std::sregex_iterator(argument.begin(), argument.end(), kNumber); it != std::sregex_iterator(); ++it)
        numbers.push_back(static_cast<unsigned>(std::stoul((*it)[2].str())));
    return numbers;
}

std::string WithoutComments(const std::string& code)
{
    static const std::regex kComment(R"(//[^\n]*)");
    return std::regex_replace(code, kComment, "");
}

// An argument that is only the name of a constant of the file stands for
// the constant's value.
std::string Constant(const std::string& code, const std::string& argument)
{
    static const std::regex kName(R"(^\s*(k\w+)\s*$)");
    std::smatch name;
    if (!std::regex_match(argument, name, kName))
        return argument;
    const std::regex definition("constexpr[^;=]*\\b" + name[1].str() + R"(\s*=\s*(\d+)\s*;)");
    std::smatch value;
    return std::regex_search(code, value, definition) ? value[1].str() : argument;
}

struct Use {
    std::string where;
    bool choiceList = false;
    int room = 0;  // 0: not measured
};

// text number -> the places that draw it.
std::map<unsigned, std::vector<Use>> DrawnTexts(const std::string& file, const std::string& code)
{
    std::map<unsigned, std::vector<Use>> drawn;
    static const std::vector<std::regex> calls = [] {
        std::vector<std::regex> out;
        for (const TextHelper& helper : Helpers())
            out.emplace_back(std::string(R"((^|[^\w.>:])()") + helper.name + R"()\s*\()");
        return out;
    }();
    for (std::size_t h = 0; h < Helpers().size(); ++h) {
        const TextHelper& helper = Helpers()[h];
        if (helper.file != nullptr && file != helper.file)
            continue;
        const std::regex& call = calls[h];
        for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
            const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0));
            const std::vector<std::string> arguments = Arguments(code, open);
            const auto line = 1 + std::count(code.begin(), code.begin() + it->position(0), '\n');
            for (std::size_t index : helper.arguments) {
                if (index >= arguments.size())
                    continue;
                for (unsigned number : Numbers(Constant(code, arguments[index])))
                    drawn[number].push_back({file + ":" + std::to_string(line) + " " + helper.name, helper.choiceList});
            }
        }
    }
    return drawn;
}

// The constant tables whose rows name the texts a page draws later: the
// alarm pop-ups' title, body, key and choice, and the warnings' row text.
struct TextTable {
    const char* file;
    const char* name;
    std::vector<std::size_t> fields;
    // Pixels each field's lines may take: a pop-up's title is centred
    // right of its symbol, its key and question rows end at a row marker,
    // the other rows start at the left edge.
    std::vector<int> rooms;
};

const std::vector<TextTable>& Tables()
{
    static const std::vector<TextTable> tables = {
        {"FwDiag.cpp", "kContents", {3, 4, 5, 6}, {110, 198, 172, 172}},
        {"FwDiag.cpp", "kWarnTexts", {1}, {198}},
    };
    return tables;
}

// text number -> the table rows that name it; a 0 field names no text.
std::map<unsigned, std::vector<Use>> TableTexts(const std::string& file, const std::string& code)
{
    std::map<unsigned, std::vector<Use>> named;
    for (const TextTable& table : Tables()) {
        if (file != table.file)
            continue;
        const std::regex start(std::string(R"(\b)") + table.name + R"(\s*\[\s*\]\s*=\s*\{)");
        std::smatch match;
        if (!std::regex_search(code, match, start))
            continue;
        const std::size_t open = static_cast<std::size_t>(match.position(0) + match.length(0));
        const auto line = 1 + std::count(code.begin(), code.begin() + match.position(0), '\n');
        for (std::string row : Arguments(code, open)) {
            const std::size_t brace = row.find('{');
            if (brace == std::string::npos)
                continue;
            const std::vector<std::string> fields = Arguments(row, brace + 1);
            for (std::size_t f = 0; f < table.fields.size(); ++f) {
                if (table.fields[f] >= fields.size())
                    continue;
                for (unsigned number : Numbers(fields[table.fields[f]]))
                    if (number != 0)
                        named[number].push_back(
                            {file + ":" + std::to_string(line) + " " + table.name, false, table.rooms[f]});
            }
        }
    }
    return named;
}

lan::Language English()
{
    lan::Language language;
    std::string error;
    EXPECT_TRUE(lan::ParseSource(ReadAll(fs::path(KXD4_SOURCE_DIR) / "Language" / "English.lang"), language, error))
        << error;
    return language;
}

std::set<unsigned> TextsWithItems(const lan::Language& language)
{
    std::set<unsigned> present;
    for (const lan::Record& record : language.records)
        if (!record.items.empty())
            present.insert(record.number);
    return present;
}

}  // namespace

TEST(PageTexts, TheHelperScanFindsTheNumbersOfEveryForm)
{
    const std::string code = "void F() {\n"
                             "    Text(metric ? 45 : 44, 210, 0, 1);\n"
                             "    // Text(999, 1, 2, 3);\n"
                             "    PageHeader(1, 199, 42, kSetupLayer, 12);\n"
                             "    g.Text(77, 1, 1, 1);\n"
                             "    RowText(row, 16);\n"
                             "    AlarmPopup(3, 1, 300, EeMetric() ? 301 : 302, kNoText, 4);\n"
                             "    ItemDrawRow(kFrameText);\n"
                             "}\n"
                             "constexpr std::uint16_t kFrameText = 313;\n";
    const auto guidance = DrawnTexts("FwGuidancePage.cpp", WithoutComments(code));
    std::set<unsigned> numbers;
    for (const auto& [number, where] : guidance)
        numbers.insert(number);
    EXPECT_EQ(numbers, (std::set<unsigned>{42, 44, 45, 300, 301, 302, 313}));
    // A helper local to another file is not taken for this file's.
    EXPECT_EQ(DrawnTexts("FwSetupMode.cpp", "RowText(row, 16);").count(16), 1u);
    const auto choice = DrawnTexts("FwGuidancePage.cpp", "ChoiceField(252, index, 0, 43);");
    ASSERT_EQ(choice.count(43), 1u);
    EXPECT_TRUE(choice.at(43).front().choiceList);
    EXPECT_EQ(DrawnTexts("FwGuidancePage.cpp", "RowText(row, 16);").count(16), 0u);

    const std::string tables = "constexpr PopupContent kContents[] = {\n"
                               "    {200, PopupKind::Plain, 4, 154, 155, 156, 0},\n"
                               "    // {201, PopupKind::Choice, 4, 901, 902, 903, 904},\n"
                               "    {239, PopupKind::Plain, 7, 487, 488, kNoText, 0},\n"
                               "};\n"
                               "constexpr WarnText kWarnTexts[] = {{10, 215}, {31, 453}};\n";
    std::set<unsigned> named;
    for (const auto& [number, where] : TableTexts("FwDiag.cpp", WithoutComments(tables)))
        named.insert(number);
    EXPECT_EQ(named, (std::set<unsigned>{154, 155, 156, 215, 453, 487, 488}));
    EXPECT_TRUE(TableTexts("FwInfo.cpp", tables).empty());
}

TEST(PageTexts, EveryTextThePagesDrawIsInLanguageOne)
{
    const lan::Language english = English();
    const std::set<unsigned> present = TextsWithItems(english);
    // Choice lists whose choices are still to be worded: the spacing in
    // both units and the guidance sub-mode.
    const std::set<unsigned> choicesToCome = {64, 332, 338};
    ASSERT_FALSE(present.empty());
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(KXD4_SOURCE_DIR))
        if (entry.path().extension() == ".cpp")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 20u);
    std::size_t checked = 0;
    std::ostringstream missing;
    for (const fs::path& file : files) {
        const std::string code = WithoutComments(ReadAll(file));
        for (const auto& [number, where] : TableTexts(file.filename().string(), code)) {
            ++checked;
            if (present.count(number) == 0)
                missing << "text " << number << " named at " << where.front().where << "\n";
        }
        for (const auto& [number, where] : DrawnTexts(file.filename().string(), code)) {
            ++checked;
            if (present.count(number) == 0)
                missing << "text " << number << " drawn at " << where.front().where << "\n";
            for (const Use& use : where)
                if (use.choiceList && english.choiceLists.count(static_cast<std::uint16_t>(number)) == 0 &&
                    choicesToCome.count(number) == 0)
                    missing << "text " << number << " is no choice list at " << use.where << "\n";
        }
    }
    // The setup list, the guidance pages and the run page each draw dozens.
    EXPECT_GT(checked, 150u);
    EXPECT_EQ(missing.str(), "");
}

TEST(PageTexts, EveryPopupAndWarningLineFitsItsRow)
{
    const lan::Language english = English();
    const fs::path diag = fs::path(KXD4_SOURCE_DIR) / "FwDiag.cpp";
    const auto named = TableTexts("FwDiag.cpp", WithoutComments(ReadAll(diag)));
    ASSERT_GT(named.size(), 90u);
    std::ostringstream wide;
    for (const lan::Record& record : english.records) {
        const auto it = named.find(record.number);
        if (it == named.end())
            continue;
        for (const Use& use : it->second)
            for (const lan::Item& item : record.items) {
                // A number drawn into a line takes up to five digits.
                std::string shown = std::regex_replace(item.text, std::regex("%d"), "00000");
                const int width = TxtWidth(shown.c_str(), 0, static_cast<std::uint8_t>(item.code));
                if (width > use.room)
                    wide << "text " << record.number << " \"" << item.text << "\" is " << width << " of "
                         << use.room << " pixels at " << use.where << "\n";
            }
    }
    EXPECT_EQ(wide.str(), "");
}
