/*
 * Searches C++ sources as plain text for calls that name a display object by number and reports
 * those whose object is absent from the pool or has an unsuitable type. CodeOnly blanks comments
 * and literals without moving anything, then the constants, arrays, tables and typed aliases of
 * all files are collected, because a write in one file may use a constant of another.
 * CheckCodeAgainstPool then walks the files, finds calls by name, cuts out their arguments and
 * hands them to its lambda check, which turns an argument into ids for checkId to compare with the
 * pool. An argument it cannot follow is passed over silently.
 */
#include "PoolCodeCheck.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "PoolTypes.hpp"

namespace poolgen {
namespace {

namespace fs = std::filesystem;

// Object types by their ISO 11783-6 numbers.
enum : std::uint8_t {
    // These values are compared directly with SourceObject::type. Type 3 has no name here, so the
    // tables below write it as a plain 3.
    kKey = 5, kButton = 6, kInputBoolean = 7, kInputString = 8, kInputNumber = 9, kInputList = 10,
    kOutputString = 11, kOutputNumber = 12, kLine = 13, kMeter = 17, kLinearBarGraph = 18, kArchedBarGraph = 19,
    kNumberVariable = 21, kStringVariable = 22, kFontAttributes = 23, kLineAttributes = 24, kFillAttributes = 25,
    kInputAttributes = 26, kObjectPointer = 27,
};

// What a command's object may be; empty: any object, as long as there is one.
struct Command {
    // Compared with the whole identifier after "UIManager::", so the entry ChangeNumericValue does
    // not catch a call of ChangeNumericValueShort.
    const char* name;
    std::vector<std::uint8_t> types;
    // When set, HoldsPlacedChildren decides whether the object fits and the list of types is not
    // looked at.
    bool placesChildren = false;
};

// The object pointer is in the list because a numeric value written to it is the id it points at;
// the AddNumericValue check relies on the same thing.
const std::vector<std::uint8_t> kNumeric = {kInputBoolean, kInputNumber,  kInputList,      kOutputNumber,  kMeter,
                                            kLinearBarGraph, kArchedBarGraph, kNumberVariable, kObjectPointer};
const std::vector<std::uint8_t> kInput = {kKey, kButton, kInputBoolean, kInputString, kInputNumber, kInputList};
const std::vector<std::uint8_t> kStrings = {kInputString, kOutputString, kStringVariable, kInputAttributes};
// What the terminal enables and disables: input fields and buttons (ISO
// 11783-6 gives keys no enabled state).
const std::vector<std::uint8_t> kEnableable = {kButton, kInputBoolean, kInputString, kInputNumber, kInputList};

// The display commands of the user interface whose first parameter is an
// object given as a plain number.
const std::vector<Command>& Commands()
{
    // A command without an entry here is not checked at all, so a new command that takes an object
    // id first has to be added with the types it accepts.
    static const std::vector<Command> commands = {
        {"ShowHideObject", {3}},
        {"EnableDisableObject", kEnableable},
        {"SelectInputObject", kInput},
        {"ActivateInputObject", kInput},
        {"ChangeNumericValue", kNumeric},
        {"ChangeNumericValueShort", kNumeric},
        {"ChangeNumericValueShortIfChanged", kNumeric},
        {"ChangeInputBooleanValue", {kInputBoolean}},
        {"ChangeInputListValue", {kInputList}},
        {"ChangeMeterValue", {kMeter}},
        {"ChangeLinearBarGraphValue", {kLinearBarGraph}},
        {"ChangeArchedBarGraphValue", {kArchedBarGraph}},
        {"ChangeStringValue", kStrings},
        {"RequestStringValue", kStrings},
        {"ChangeFontAttributes", {kFontAttributes}},
        {"ChangeLineAttributes", {kLineAttributes}},
        {"ChangeFillAttributes", {kFillAttributes}},
        {"ChangeEndPoint", {kLine}},
        {"ChangeChildPosition", {}, true},
        {"ChangeChildLocation", {}, true},
        {"ChangeBackgroundColour", {}},
        {"ChangeSize", {}},
        {"ChangeMaskSize", {}},
        {"ChangeAttribute", {}},
        {"ChangeAttribute203", {}},
    };
    return commands;
}

// The generic pages of the user interface, each with the places (counted
// from 0) of its constructor's arguments that name string variables: the
// page points the shared mask's strings at them when shown.
struct PageConstructor {
    std::string name;
    // For UIGenericWarningPage {2, 3, 10} means the third, fourth and eleventh argument. A place
    // beyond the arguments a call gives is skipped.
    std::vector<std::size_t> strings;
};

const std::vector<PageConstructor>& PageConstructors()
{
    // This table is the seed for WithDerivedPages, which adds the classes that pass their own
    // parameters on to these pages.
    static const std::vector<PageConstructor> pages = {
        {"UIGenericHelpPage", {2}},
        {"UIGenericLeftRegionPopupPage", {2, 3}},
        {"UIGenericPopupPage", {2, 3, 8, 10, 12}},
        {"UIGenericWarningPage", {2, 3, 10}},
        {"UIGenericHazardPage", {2}},
    };
    return pages;
}

std::string ReadText(const fs::path& path)
{
    // Binary mode leaves carriage returns in the text; Trimmed strips them from arguments and
    // items later on.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Comments and literals become blanks, lines stay where they were: what is
// left is code, and a position still gives its line.
std::string CodeOnly(const std::string& text)
{
    // Decisions are made on the untouched input and blanks go into the copy. Both keep the same
    // length, so an offset in one is valid in the other.
    std::string out = text;
    enum { kCode, kLineComment, kBlockComment, kString, kChar } state = kCode;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (state) {
        case kCode:
            // An apostrophe after a hexadecimal digit is taken as a digit separator: in 1'000 it
            // follows the 1 and must not open a character literal, or the code after it would be
            // blanked. Ordinary code leaves the switch through continue and so keeps its
            // character.
            if (c == '/' && next == '/')
                state = kLineComment;
            else if (c == '/' && next == '*')
                state = kBlockComment;
            else if (c == '"')
                state = kString;
            else if (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))))
                state = kChar;
            else
                continue;
            out[i] = ' ';
            break;
        case kLineComment:
            // The newline that ends the comment is kept, since LineAt counts newlines to find a
            // line.
            if (c == '\n')
                state = kCode;
            else
                out[i] = ' ';
            break;
        case kBlockComment:
            if (c == '*' && next == '/') {
                // Both characters are consumed at once, so the closing slash cannot be read again
                // as the start of another comment.
                out[i] = out[i + 1] = ' ';
                ++i;
                state = kCode;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case kString:
        case kChar:
            // A backslash takes the next character with it, so the quote in "a\"b" does not end
            // the literal.
            if (c == '\\' && next != '\0') {
                out[i] = out[i + 1] = ' ';
                ++i;
            } else {
                if ((state == kString && c == '"') || (state == kChar && c == '\''))
                    state = kCode;
                if (c != '\n')
                    out[i] = ' ';
            }
            break;
        }
    }
    return out;
}

// Lines count from 1: an offset before the first newline gives 1, one just after it gives 2. The
// text is counted from its start on each call.
int LineAt(const std::string& text, std::size_t at)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The path without its extension: "a/Page.cpp" and "a/Page.hpp" both give "a/Page". Sharing this
// key is what lets a source file use the constants and page members found in its header.
std::string Stem(const std::string& path) { return (fs::path(path).parent_path() / fs::path(path).stem()).string(); }

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Reads an unsigned literal, with base 0 letting the prefix choose: "4001u" gives 4001, "0x10"
// gives 16 and "010" gives 8. A minus sign, any suffix other than a single u or U, or a name gives
// nullopt.
std::optional<std::uint32_t> Number(const std::string& token)
{
    if (token.empty() || !std::isdigit(static_cast<unsigned char>(token[0])))
        return std::nullopt;
    try {
        std::size_t used = 0;
        const unsigned long value = std::stoul(token, &used, 0);
        std::string rest = token.substr(used);
        if (!rest.empty() && rest != "u" && rest != "U")
            return std::nullopt;
        return static_cast<std::uint32_t>(value);
    } catch (...) {
        // std::stoul throws when the value does not fit its type; such a token counts as no
        // number.
        return std::nullopt;
    }
}

// The top-level arguments of the call whose '(' is at 'open', each as its
// text and where it starts; empty when the call does not close.
std::vector<std::pair<std::size_t, std::string>> Arguments(const std::string& code, std::size_t open)
{
    std::vector<std::pair<std::size_t, std::string>> arguments;
    int depth = 0;
    // The offsets returned refer to the whole code, and the texts are left untrimmed. "(r, F(1,
    // 2), 70)" gives three arguments, as the inner comma lies at depth 1, and "()" gives one empty
    // argument, so an empty result does mean that the call was not closed.
    std::size_t start = open + 1;
    for (std::size_t at = open + 1; at < code.size(); ++at) {
        const char c = code[at];
        if (c == '(' || c == '{' || c == '[') {
            // All three kinds of bracket share one counter; it is enough to know whether a comma
            // or ')' belongs to the call itself.
            ++depth;
        } else if ((c == ')' || c == '}' || c == ']') && depth > 0) {
            --depth;
        } else if (c == ')' || (c == ',' && depth == 0)) {
            arguments.emplace_back(start, code.substr(start, at - start));
            if (c == ')')
                return arguments;
            start = at + 1;
        } else if (c == ';' || c == '}') {
            // A semicolon at any depth ends the search, so a call with a lambda body among its
            // arguments yields no arguments and is not checked.
            break;
        }
    }
    return {};
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // Text of nothing but white space becomes empty, which callers use to drop it.
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The items of a braced list, each trimmed.
std::vector<std::string> ListItems(const std::string& list)
{
    // Empty pieces are dropped, so the trailing comma in "1, 2," adds no item. This splits at
    // every comma and suits lists without nested brackets; TopLevelItems handles the others.
    std::vector<std::string> items;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        if (std::string trimmed = Trimmed(item); !trimmed.empty())
            items.push_back(trimmed);
    return items;
}

// A range-for over a braced list or a named array: the name it binds, the
// list (or the array's name) and where its body starts and ends.
struct RangeLoop {
    // A write uses the loop when its argument is this name, or a field of it, and the write lies
    // between bodyStart and bodyEnd.
    std::string variable;
    std::vector<std::string> items;
    // Empty when the loop runs over a braced list; the test for that decides whether items or the
    // array's constants are used.
    std::string array;
    std::size_t bodyStart = 0;
    std::size_t bodyEnd = 0;
};

// Gives the offset of the brace that closes the body or, for a body without braces, of its first
// semicolon. When neither is found the body reaches to the end of the code.
std::size_t BodyEnd(const std::string& code, std::size_t at)
{
    while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at])))
        ++at;
    if (at < code.size() && code[at] == '{') {
        int depth = 0;
        for (; at < code.size(); ++at) {
            if (code[at] == '{')
                ++depth;
            else if (code[at] == '}' && --depth == 0)
                return at;
        }
        return code.size();
    }
    const std::size_t end = code.find(';', at);
    return end == std::string::npos ? code.size() : end;
}

std::vector<RangeLoop> CollectRangeLoops(const std::string& code)
{
    // Accepts "for (std::uint16_t id : {4001, kPage})" and "for (const auto& page : kPages)". A
    // named range must begin with k and be a plain name, so loops over members, calls or
    // structured bindings are not collected.
    static const std::regex loop(
        R"(\bfor\s*\(\s*(?:const\s+)?[\w:]+(?:\s+const)?\s*&?\s*(\w+)\s*:\s*(?:\{([^{}]*)\}|(k\w+))\s*\))");
    std::vector<RangeLoop> loops;
    for (std::sregex_iterator it(code.begin(), code.end(), loop), end; it != end; ++it) {
        RangeLoop range;
        range.variable = (*it)[1];
        // The group also matches when the braces are empty, so "matched" tells a list from an
        // array where the text alone would not.
        if ((*it)[2].matched)
            range.items = ListItems((*it)[2]);
        else
            range.array = (*it)[3];
        range.bodyStart = static_cast<std::size_t>(it->position(0) + it->length(0));
        range.bodyEnd = BodyEnd(code, range.bodyStart);
        // Loops are stored in the order they start in the text; the search for the innermost loop
        // depends on that order.
        loops.push_back(std::move(range));
    }
    return loops;
}

// Filled once by CollectConstants and only read afterwards. An ambiguous name is kept as nullopt
// instead of being erased, so that a lookup can tell "several values" from "not known here" and
// does not go on to guess.
struct Constants {
    // Per file stem, then by name; nullopt where the file and its header
    // give one name several values (constants of different classes).
    std::map<std::string, std::map<std::string, std::optional<std::uint32_t>>> byStem;
    // By name over all files; nullopt where files disagree.
    std::map<std::string, std::optional<std::uint32_t>> global;
    // Constant arrays of ids, by file stem and over all files alike.
    std::map<std::string, std::map<std::string, std::optional<std::vector<std::string>>>> arraysByStem;
    std::map<std::string, std::optional<std::vector<std::string>>> arrays;
    // Constant arrays of structs given as braced initialisers, each element
    // as its items in the order of the struct's fields; the fields' names by
    // struct. By file stem only: such tables are a file's own.
    std::map<std::string, std::map<std::string, std::pair<std::string, std::vector<std::vector<std::string>>>>>
        tablesByStem;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> fieldsByStem;

    // The items of field 'field' of each element of the table 'name'.
    std::vector<std::string> Column(const std::string& stem, const std::string& name, const std::string& field) const
    {
        // A stem, table, struct or field that is not known gives an empty column, and the write is
        // then not checked. With the fields {name, text}, asking for "text" takes item 1 of each
        // element, for instance 4001 from {"a", 4001}.
        const auto tables = tablesByStem.find(stem);
        const auto structs = fieldsByStem.find(stem);
        if (tables == tablesByStem.end() || structs == fieldsByStem.end())
            return {};
        const auto table = tables->second.find(name);
        if (table == tables->second.end())
            return {};
        const auto fields = structs->second.find(table->second.first);
        if (fields == structs->second.end())
            return {};
        const auto at = std::find(fields->second.begin(), fields->second.end(), field);
        if (at == fields->second.end())
            return {};
        const auto index = static_cast<std::size_t>(at - fields->second.begin());
        std::vector<std::string> column;
        // An element that leaves out its last fields has no item for them and is skipped, so the
        // column can be shorter than the table.
        for (const std::vector<std::string>& element : table->second.second)
            if (index < element.size())
                column.push_back(element[index]);
        return column;
    }

    std::vector<std::string> Array(const std::string& stem, const std::string& name) const
    {
        // The file's own array wins over one of the same name elsewhere. If the file and its
        // header disagree about it, the result is empty and the arrays of all files are not
        // consulted.
        if (auto local = arraysByStem.find(stem); local != arraysByStem.end())
            if (auto it = local->second.find(name); it != local->second.end())
                return it->second.value_or(std::vector<std::string>());
        if (auto it = arrays.find(name); it != arrays.end())
            return it->second.value_or(std::vector<std::string>());
        return {};
    }

    std::optional<std::uint32_t> Resolve(const std::string& stem, const std::string& token) const
    {
        // Numbers come first, as a token such as "4001" needs no lookup. Everything after this
        // line deals with names.
        if (auto number = Number(token))
            return number;
        std::string name = token;
        std::string scope;
        // Only the last scope matters: "kx3::Ids::kPage" is split into the name "kPage" and the
        // scope "Ids".
        if (const std::size_t colon = token.rfind("::"); colon != std::string::npos) {
            name = token.substr(colon + 2);
            scope = token.substr(0, colon);
            if (const std::size_t inner = scope.rfind("::"); inner != std::string::npos)
                scope = scope.substr(inner + 2);
        }
        // Anything that does not begin with k is not taken for a constant; this leaves ordinary
        // variables to the loop lookup in check.
        if (name.size() < 2 || name[0] != 'k')
            return std::nullopt;
        // An unscoped name is looked for under its own stem first. A nullopt found there is
        // returned as it is, so a name with several values in this file does not borrow a value
        // from the global table.
        const auto local = byStem.find(scope.empty() ? stem : std::string());
        if (scope.empty() && local != byStem.end())
            if (auto it = local->second.find(name); it != local->second.end())
                return it->second;
        // A scope is taken as a class that lives in a file of the same name: "Ids::kPage" is
        // sought in the constants of any file whose stem ends in "Ids". The first such file in
        // path order that has the name decides.
        if (!scope.empty())
            for (const auto& [fileStem, names] : byStem)
                if (fs::path(fileStem).filename() == scope)
                    if (auto it = names.find(name); it != names.end())
                        return it->second;
        // The last resort holds one value per name, or nullopt where files disagree, so a name
        // used for different ids in unrelated files stays unresolved.
        if (auto it = global.find(name); it != global.end())
            return it->second;
        return std::nullopt;
    }
};

// The items of a braced list split at its top-level commas, each trimmed;
// nested braces stay whole.
std::vector<std::string> TopLevelItems(const std::string& list)
{
    std::vector<std::string> items;
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= list.size(); ++at) {
        // One comma is imagined past the end, so that the last item is closed by the same branch
        // as the others.
        const char c = at < list.size() ? list[at] : ',';
        if (c == '{' || c == '(' || c == '[')
            ++depth;
        else if ((c == '}' || c == ')' || c == ']') && depth > 0)
            --depth;
        else if (c == ',' && depth == 0) {
            // Empty items are kept here, unlike in ListItems. A string literal has been blanked by
            // now, so {"a", 4001} arrives as blanks, a comma and 4001; the empty first item keeps
            // 4001 at index 1, where Column expects it.
            items.push_back(Trimmed(list.substr(start, at - start)));
            start = at + 1;
        }
    }
    // A trailing comma, or an empty list, leaves one empty item at the end, which is no element.
    if (!items.empty() && items.back().empty())
        items.pop_back();
    return items;
}

// Plain structs' fields in order ("struct Page { const char* name; std::uint16_t text; };",
// several names to a declaration too) and constant arrays of them given as
// braced elements ("constexpr Page kPages[] = {{"a", 4001}, ...};").
void CollectTables(const std::string& stem, const std::string& code, Constants& constants)
{
    // Matches a struct without a base whose body has no braces. One with member functions or
    // braced defaults is not recorded, and its tables give no columns.
    static const std::regex structure(R"(\bstruct\s+(\w+)\s*\{([^{}]*)\})");
    for (std::sregex_iterator it(code.begin(), code.end(), structure), end; it != end; ++it) {
        std::vector<std::string> fields;
        std::istringstream declarations((*it)[2].str());
        for (std::string declaration; std::getline(declarations, declaration, ';');) {
            if (Trimmed(declaration).empty())
                continue;
            std::istringstream names(declaration);
            for (std::string name; std::getline(names, name, ',');) {
                // The default value is cut off and the last word before it is the field's name.
                // From "std::uint16_t text, help = 0" this takes "text" and then "help", in the
                // order the initialisers follow.
                name = Trimmed(name.substr(0, name.find('=')));
                std::size_t first = name.size();
                while (first > 0 && IsWordChar(name[first - 1]))
                    --first;
                fields.push_back(name.substr(first));
            }
        }
        constants.fieldsByStem[stem][(*it)[1]] = fields;
    }
    static const std::regex table(R"(\b(?:constexpr|const)\s+(\w+)\s+(k[A-Z]\w*)\s*\[\s*\w*\s*\]\s*=\s*\{)");
    for (std::sregex_iterator it(code.begin(), code.end(), table), end; it != end; ++it) {
        // The expression ends with the opening brace, so the last matched character is where the
        // counting of braces has to begin.
        const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0)) - 1;
        int depth = 0;
        std::size_t close = open;
        for (; close < code.size(); ++close) {
            if (code[close] == '{')
                ++depth;
            else if (code[close] == '}' && --depth == 0)
                break;
        }
        // The braces never closed, so there is no reliable end to the table.
        if (close >= code.size())
            continue;
        std::vector<std::vector<std::string>> elements;
        for (const std::string& element : TopLevelItems(code.substr(open + 1, close - open - 1)))
            if (element.size() >= 2 && element.front() == '{' && element.back() == '}')
                elements.push_back(TopLevelItems(element.substr(1, element.size() - 2)));
        // Arrays of plain values such as "const int kIds[] = {1, 2}" match the expression too, but
        // have no braced elements; they are left to the array expressions in CollectConstants.
        if (!elements.empty())
            constants.tablesByStem[stem][(*it)[2]] = {(*it)[1], elements};
    }
}

Constants CollectConstants(const std::vector<std::pair<std::string, std::string>>& files)
{
    // The value has to be a literal number. A constant computed from others, or set from another
    // constant, is not collected, and writes that use it are not checked.
    static const std::regex constant(
        R"(\b(?:constexpr|const)\s+(?:std::)?(?:uint16_t|uint32_t|int32_t|int|unsigned)\s+(k[A-Z]\w*)\s*=\s*(0[xX][0-9A-Fa-f]+|\d+)[uU]?\s*;)");
    static const std::regex array(
        R"(\b(?:constexpr|const)\s+(?:std::)?(?:uint16_t|uint32_t|int32_t|int|unsigned)\s+(k[A-Z]\w*)\s*\[\s*\w*\s*\]\s*=\s*\{([^{}]*)\})");
    // std::array<std::uint16_t, N> kName = {...}, with or without "=" and
    // with the inner braces of aggregate initialisation.
    static const std::regex stdArray(
        R"(\b(?:constexpr|const)\s+std::array\s*<\s*(?:std::)?(?:uint16_t|uint32_t|int32_t|int|unsigned)\s*,\s*[\w:.()]+\s*>\s+(k[A-Z]\w*)\s*=?\s*\{\s*\{?([^{}]*)\}?\s*\})");
    Constants constants;
    for (const auto& [path, code] : files) {
        for (const std::regex* form : {&array, &stdArray})
            for (std::sregex_iterator it(code.begin(), code.end(), *form), end; it != end; ++it) {
                const std::string name = (*it)[1];
                const std::vector<std::string> items = ListItems((*it)[2]);
                // Each array is entered twice, under its file's stem and under its name alone,
                // with the same rule for conflicts.
                for (auto* names : {&constants.arraysByStem[Stem(path)], &constants.arrays}) {
                    auto [entry, added] = names->emplace(name, items);
                    // The same name with the same items is no conflict. Items are compared as
                    // text, so 4001 and a constant worth 4001 count as different. Once nullopt, an
                    // entry stays so, because nullopt differs from any list that comes later.
                    if (!added && entry->second != items)
                        entry->second = std::nullopt;
                }
            }
        CollectTables(Stem(path), code, constants);
        std::istringstream lines(code);
        std::string line;
        while (std::getline(lines, line)) {
            // A cheap test that spares most lines the regular expression.
            if (line.find("const") == std::string::npos)
                continue;
            for (std::sregex_iterator it(line.begin(), line.end(), constant), end; it != end; ++it) {
                const std::string name = (*it)[1];
                const std::uint32_t value = *Number((*it)[2]);
                for (auto* names : {&constants.byStem[Stem(path)], &constants.global}) {
                    auto [entry, added] = names->emplace(name, value);
                    // As with arrays, repeated equal values are accepted and the first different
                    // one makes the name ambiguous for good.
                    if (!added && entry->second != value)
                        entry->second = std::nullopt;
                }
            }
        }
    }
    return constants;
}

// Aliases of typed ids: "using Rectangle = kx3::PoolObject<kx3::VTType::Rectangle>;".
std::map<std::string, std::uint8_t> CollectTypedNames(const std::vector<std::pair<std::string, std::string>>& files)
{
    static const std::regex alias(R"(\busing\s+(\w+)\s*=\s*(?:kx3::)?PoolObject<\s*(?:kx3::)?VTType::(\w+)\s*>)");
    std::map<std::string, std::uint8_t> names;
    for (const auto& [path, code] : files) {
        (void)path;
        // The alias is entered by its bare name, without scope or file, and if two files give one
        // alias different types the later file decides. An alias whose element TypeOfElement does
        // not know is left out.
        for (std::sregex_iterator it(code.begin(), code.end(), alias), end; it != end; ++it)
            if (auto type = TypeOfElement(std::string((*it)[2])))
                names[(*it)[1]] = *type;
    }
    // Ids may also be wrapped without an alias, so the written-out template name is entered for
    // each type code from 0 to 28.
    for (std::uint8_t type = 0; type <= 28; ++type)
        names[std::string("PoolObject<kx3::VTType::") + ElementOfType(type) + ">"] = type;
    return names;
}

std::string TypeList(const std::vector<std::uint8_t>& types)
{
    std::string text;
    for (std::uint8_t type : types)
        text += (text.empty() ? "" : ", ") + std::string(ElementOfType(type));
    return text;
}

// The generic pages and the classes whose constructors hand their own
// parameters on to one of them as string variables
// ("KXPopup::KXPopup(UIHandlerRouter* r, std::uint16_t text) : UIGenericPopupPage(r, "P", 70, text, ...)"):
// such a parameter names a string variable of the derived class too.
std::vector<PageConstructor> WithDerivedPages(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::vector<PageConstructor> pages = PageConstructors();
    static const std::regex definition(R"(\b(\w+)\s*::\s*(\w+)\s*\()");
    // Repeated until a pass adds nothing: a class derived from a derived page is recognised once
    // its base is in the list, whatever the order of the files. It ends because a class already
    // listed is skipped and the files hold a limited number of classes.
    for (bool grown = true; grown;) {
        grown = false;
        for (const auto& [path, text] : files) {
            (void)path;
            for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it) {
                const std::string derived = (*it)[1];
                // A constructor is told by its two equal names, as in "KXPopup::KXPopup("; other
                // member functions fall out here.
                if ((*it)[2] != derived ||
                    std::any_of(pages.begin(), pages.end(), [&](const PageConstructor& p) { return p.name == derived; }))
                    continue;
                const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0)) - 1;
                const auto parameters = Arguments(text, open);
                std::size_t close = open;
                // Arguments does not return where the call closes, so the matching ')' is found by
                // a count of its own.
                for (int depth = 0; close < text.size(); ++close) {
                    if (text[close] == '(')
                        ++depth;
                    else if (text[close] == ')' && --depth == 0)
                        break;
                }
                std::size_t colon = close + 1;
                while (colon < text.size() && std::isspace(static_cast<unsigned char>(text[colon])))
                    ++colon;
                // Without a ':' directly after the parameters there is no initialiser list, and so
                // nothing handed on to a base.
                if (colon >= text.size() || text[colon] != ':' || parameters.empty())
                    continue;
                std::vector<std::string> names;
                for (const auto& [at, parameter] : parameters) {
                    (void)at;
                    // The default value is cut off and the last word kept: "std::uint16_t text"
                    // gives "text". These names stand in the order of the parameters, so an index
                    // here is a place in the derived constructor.
                    std::string declared = Trimmed(parameter.substr(0, parameter.find('=')));
                    std::size_t first = declared.size();
                    while (first > 0 && IsWordChar(declared[first - 1]))
                        --first;
                    names.push_back(declared.substr(first));
                }
                std::size_t baseAt = colon + 1;
                while (baseAt < text.size() && std::isspace(static_cast<unsigned char>(text[baseAt])))
                    ++baseAt;
                std::size_t baseEnd = baseAt;
                while (baseEnd < text.size() && IsWordChar(text[baseEnd]))
                    ++baseEnd;
                // Only the first entry of the initialiser list is taken as the base, by its
                // unqualified name and with its arguments in round brackets.
                const std::string base = text.substr(baseAt, baseEnd - baseAt);
                const auto page =
                    std::find_if(pages.begin(), pages.end(), [&](const PageConstructor& p) { return p.name == base; });
                if (page == pages.end() || baseEnd >= text.size() || text[baseEnd] != '(')
                    continue;
                const auto arguments = Arguments(text, baseEnd);
                PageConstructor found{derived, {}};
                // Translates the base's places into the derived class's. For KXPopup(r, text) :
                // UIGenericPopupPage(r, "P", 70, text, ...), place 3 holds "text", which is
                // parameter 1, so KXPopup is recorded with {1}. An argument that is not simply a
                // parameter is not carried over; the base call itself is checked where it stands.
                for (std::size_t place : page->strings)
                    if (place < arguments.size()) {
                        const auto named = std::find(names.begin(), names.end(), Trimmed(arguments[place].second));
                        if (named != names.end() && !named->empty())
                            found.strings.push_back(static_cast<std::size_t>(named - names.begin()));
                    }
                if (!found.strings.empty()) {
                    // Adding to the vector can move its elements, so "page" must not be used after
                    // this line.
                    pages.push_back(std::move(found));
                    grown = true;
                }
            }
        }
    }
    return pages;
}

} // namespace

std::vector<CodeFile> ReadCodeFiles(const std::vector<std::string>& directories, Diagnostics& diagnostics)
{
    std::vector<CodeFile> files;
    for (const std::string& directory : directories) {
        std::error_code error;
        if (!fs::is_directory(directory, error)) {
            diagnostics.Error({directory, 0}, "no such directory of code to check");
            continue;
        }
        for (auto it = fs::recursive_directory_iterator(directory, error); it != fs::recursive_directory_iterator();
             it.increment(error)) {
            // Directories named "tests" are left out at any depth below the given one. A given
            // directory that is itself called "tests" is still read, because only its entries are
            // compared.
            if (it->is_directory() && it->path().filename() == "tests") {
                it.disable_recursion_pending();
                continue;
            }
            const std::string extension = it->path().extension().string();
            if (it->is_regular_file() && (extension == ".cpp" || extension == ".hpp"))
                files.push_back({it->path().string(), ReadText(it->path())});
        }
    }
    // The order of directory entries is unspecified. Sorting keeps the reports in a steady order
    // and fixes which write of a missing object comes first and is reported.
    std::sort(files.begin(), files.end(), [](const CodeFile& a, const CodeFile& b) { return a.path < b.path; });
    return files;
}

// Reads ids separated by white space, several to a line if wanted, with '#' starting a comment.
// Numbers follow the rules of Number, so 0x1F4 and 500 name the same object.
std::set<std::uint16_t> ReadIdList(const std::string& path, Diagnostics& diagnostics)
{
    std::set<std::uint16_t> ids;
    std::ifstream in(path);
    if (!in) {
        diagnostics.Error({path, 0}, "cannot read the list of ids");
        return ids;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Without a '#' find gives npos, and substr then keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            const auto id = Number(word);
            // 0xFFFF is refused because it stands for "no object"; 0xFFFE is the highest id
            // accepted. A bad word is reported with its line and the reading goes on.
            if (!id || *id > 0xFFFE)
                diagnostics.Error({path, number}, "'" + word + "' is no object id");
            else
                ids.insert(static_cast<std::uint16_t>(*id));
        }
    }
    return ids;
}

CodeCheckResult CheckCodeAgainstPool(const PoolDefinition& pool, const std::vector<CodeFile>& code,
                                     const std::set<std::uint16_t>& knownMissing, Diagnostics& diagnostics)
{
    // Points into the pool, which has to outlive the check. If two objects share an id, the later
    // one is kept.
    std::map<std::uint16_t, const SourceObject*> objects;
    for (const SourceObject& object : pool.objects)
        objects[object.id] = &object;
    // Ids in the reserved ranges of the pool's settings are exempt: they need not be in the pool.
    // A pool without settings reserves none.
    const auto runTime = [&pool](std::uint32_t id) {
        if (pool.settings)
            for (const IdRange& range : pool.settings->reserved)
                if (range.Holds(id))
                    return true;
        return false;
    };

    std::vector<std::pair<std::string, std::string>> files;
    for (const CodeFile& file : code)
        files.emplace_back(file.path, CodeOnly(file.text));
    const Constants constants = CollectConstants(files);
    const std::map<std::string, std::uint8_t> typedNames = CollectTypedNames(files);

    CodeCheckResult result;
    std::set<std::uint16_t> missingSeen;
    // Judges a single id. Reserved ids and 0xFFFF pass uncounted; a missing object is an error
    // once per id, but a wrong type is an error at every write, because each place may need a
    // different type.
    const auto checkId = [&](const SourcePlace& place, const std::string& what, const std::string& token,
                             std::uint32_t value, const std::vector<std::uint8_t>& types, bool placesChildren) {
        // This also keeps the conversion to 16 bits below from cutting off a larger value and
        // hitting an unrelated object.
        if (value >= 0xFFFF || runTime(value))
            return;
        const auto id = static_cast<std::uint16_t>(value);
        ++result.writesChecked;
        const auto found = objects.find(id);
        if (found == objects.end()) {
            // Listed ids are noted in the result instead of being reported, so the list silences
            // errors without hiding that the write exists.
            if (knownMissing.count(id) != 0) {
                result.knownMissing.insert(id);
                return;
            }
            if (missingSeen.insert(id).second)
                diagnostics.Error(place, what + " writes object " + std::to_string(id) + " (" + token +
                                             "), which the pool does not have");
            return;
        }
        // The object exists, so its type decides. An empty list of types accepts any object, but
        // placed children are tested first and take no notice of the list.
        const std::uint8_t type = found->second->type;
        const bool fits = placesChildren ? HoldsPlacedChildren(type)
                                         : types.empty() || std::find(types.begin(), types.end(), type) != types.end();
        // The list covers objects of the wrong type too. Such an id is also put in listedAndWrong,
        // which keeps it out of nowPresent at the end.
        if (!fits && knownMissing.count(id) != 0) {
            result.knownMissing.insert(id);
            result.listedAndWrong.insert(id);
            return;
        }
        if (!fits)
            diagnostics.Error(place, what + " writes object " + std::to_string(id) + " (" + token + "), a " +
                                         ElementOfType(type) + " named " + found->second->name + ", but needs " +
                                         (placesChildren ? std::string("an object with placed children")
                                                         : "one of " + TypeList(types)));
    };
    // An argument is followed when it is one number or constant, an element
    // of a constant array, or the variable of a range-for over a list of
    // them whose body holds the write.
    const auto check = [&](const std::string& path, const std::string& text, const std::vector<RangeLoop>& loops,
                           std::size_t at, const std::string& what, const std::string& argument,
                           const std::vector<std::uint8_t>& types, bool placesChildren) {
        // The stem decides whose constants win; the place refers to the start of the call, not to
        // the argument.
        const std::string stem = Stem(path);
        const SourcePlace place{path, LineAt(text, at)};
        const std::string token = Trimmed(argument);
        // Each item that resolves is checked by itself and the others are dropped, so one unknown
        // name in a list does not keep its neighbours from being checked.
        const auto checkItems = [&](const std::vector<std::string>& items, const std::string& shown) {
            for (const std::string& item : items)
                if (auto value = constants.Resolve(stem, item))
                    checkId(place, what, shown + " " + item, *value, types, placesChildren);
        };
        // Handles "kIds[2]", where one element is checked, and "kIds[i]", where i could be
        // anything and each element has to fit.
        static const std::regex element(R"(^(k\w+)\s*\[([^\]]*)\]$)");
        std::smatch match;
        if (std::regex_match(token, match, element)) {
            std::vector<std::string> items = constants.Array(stem, match[1]);
            // A fixed index names one element; any other each of them.
            if (const auto index = Number(Trimmed(match[2]))) {
                // An index past the end names no element. The list is also empty when the array is
                // unknown or ambiguous, and then this returns for any index.
                if (*index >= items.size())
                    return;
                items = {items[*index]};
            }
            checkItems(items, std::string(match[1]) + "[]:");
            return;
        }
        // A field of the variable of a range-for over a table of structs.
        static const std::regex field(R"(^(\w+)\s*\.\s*(\w+)$)");
        if (std::regex_match(token, match, field)) {
            // For "page.text" inside "for (const auto& page : kPages)", the text field of each row
            // of kPages is checked. The position has to lie in the loop's body, as the same
            // variable name may serve other loops in the file.
            for (const RangeLoop& loop : loops)
                if (loop.variable == match[1] && !loop.array.empty() && loop.bodyStart <= at && at <= loop.bodyEnd)
                    checkItems(constants.Column(stem, loop.array, match[2]), token + " of " + loop.array + ":");
            return;
        }
        // Sums, casts, calls and anything else beyond a plain or scoped name stop here and are not
        // counted as checked. Parameters in a declaration, such as "std::uint16_t id", drop out
        // the same way because of the blank.
        if (token.empty() || !std::all_of(token.begin(), token.end(), [](char c) { return IsWordChar(c) || c == ':'; }))
            return;
        // Constants are tried before loop variables; a name that resolves here is not looked for
        // among the loops.
        if (auto value = constants.Resolve(stem, token)) {
            checkId(place, what, token, *value, types, placesChildren);
            return;
        }
        // The loops are in the order they start, so the last one that holds the position is the
        // innermost, the one whose variable the code sees.
        const RangeLoop* inner = nullptr;
        for (const RangeLoop& loop : loops)
            if (loop.variable == token && loop.bodyStart <= at && at <= loop.bodyEnd)
                inner = &loop;
        if (inner == nullptr)
            return;
        if (inner->array.empty())
            checkItems(inner->items, token + " of a list:");
        else
            checkItems(constants.Array(stem, inner->array), token + " of " + inner->array + ":");
    };

    // What a disposition's list does to an object: the argument counted from
    // the last (the flag or value of a boolean or integer disposition comes
    // first), the types it may be, and the value's, where the value names an
    // object too.
    struct ListCommand {
        const char* name;
        // Counting from the end makes an optional leading argument harmless. With 1, the object is
        // argument 1 of the three in (flag, id, value) and argument 0 of the two in (id, value).
        std::size_t fromLast;
        std::vector<std::uint8_t> types;
        // Empty when the value is an ordinary number or there is none; otherwise the value is an
        // id of its own and is checked against these types.
        std::optional<std::vector<std::uint8_t>> valueTypes;
        // The value names an object when the object is a pointer.
        bool pointsWhenPointer = false;
    };
    static const std::vector<ListCommand> listCommands = {
        {"AddShowObject", 0, {3}, std::nullopt},
        {"AddHideObject", 0, {3}, std::nullopt},
        {"AddEnableObject", 0, kEnableable, std::nullopt},
        {"AddDisableObject", 0, kEnableable, std::nullopt},
        {"AddNumericValue", 1, kNumeric, std::nullopt, true},
        {"AddVariableReference", 1, {kOutputString}, std::vector<std::uint8_t>{kStringVariable}},
    };

    for (const auto& [path, text] : files) {
        const std::vector<RangeLoop> loops = CollectRangeLoops(text);
        // UIManager::Command(first, ...
        for (std::size_t at = text.find("UIManager::"); at != std::string::npos;
             at = text.find("UIManager::", at + 1)) {
            // 11 is the length of "UIManager::".
            std::size_t name = at + 11;
            std::size_t end = name;
            while (end < text.size() && IsWordChar(text[end]))
                ++end;
            if (end >= text.size() || text[end] != '(')
                continue;
            const std::string command = text.substr(name, end - name);
            // The definition of such a command has the same form and gets this far, but its first
            // parameter, a type and a name, is turned away by check.
            for (const Command& c : Commands())
                if (command == c.name)
                    if (const auto arguments = Arguments(text, end); !arguments.empty())
                        check(path, text, loops, at, "UIManager::" + command, arguments.front().second, c.types,
                              c.placesChildren);
        }
        // list.AddShowObject(..., id), list.AddNumericValue(..., id, value)
        for (const ListCommand& c : listCommands) {
            const std::string name = c.name;
            for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + name.size())) {
                const std::size_t open = at + name.size();
                // The call has to be made on an object, through '.' or '->', which keeps out the
                // declarations of these functions and longer names that end the same way.
                if (at == 0 || (text[at - 1] != '.' && text[at - 1] != '>') || open >= text.size() ||
                    text[open] != '(')
                    continue;
                const auto arguments = Arguments(text, open);
                // Too few arguments to hold the object; the subtraction below would wrap around
                // without this test.
                if (arguments.size() <= c.fromLast)
                    continue;
                const std::string& object = arguments[arguments.size() - 1 - c.fromLast].second;
                check(path, text, loops, at, name, object, c.types, false);
                // The object was the last argument, so no value follows it.
                if (c.fromLast == 0)
                    continue;
                const std::string& value = arguments.back().second;
                if (c.valueTypes) {
                    check(path, text, loops, at, name + "'s value", value, *c.valueTypes, false);
                } else if (c.pointsWhenPointer) {
                    // Whether the value is an id depends on the object, which has to be known here
                    // as a single number or constant; elements of arrays and loop variables are
                    // not followed for this. A value of 0xFFFF, pointing at nothing, is let
                    // through by checkId.
                    const auto id = constants.Resolve(Stem(path), Trimmed(object));
                    const auto found = id ? objects.find(static_cast<std::uint16_t>(*id)) : objects.end();
                    if (found != objects.end() && found->second->type == kObjectPointer)
                        check(path, text, loops, at, name + " points " + Trimmed(object) + " at", value, {}, false);
                }
            }
        }
        // TypedName{id}
        for (const auto& [typedName, type] : typedNames) {
            for (std::size_t at = text.find(typedName); at != std::string::npos;
                 at = text.find(typedName, at + typedName.size())) {
                const std::size_t after = at + typedName.size();
                // An alias must not be the tail of a longer word, and the brace has to follow at
                // once. The written-out template names contain '<' and need no such test.
                if ((at > 0 && IsWordChar(text[at - 1]) && typedName.find('<') == std::string::npos) ||
                    after >= text.size() || text[after] != '{')
                    continue;
                const std::size_t close = text.find('}', after);
                if (close == std::string::npos)
                    continue;
                // The alias itself states the type, so the object has to be of exactly that one.
                // Empty braces give an empty token, which check ignores.
                check(path, text, loops, at, typedName + "{}", text.substr(after + 1, close - after - 1), {type},
                      false);
            }
        }
    }
    // The generic pages: constructed by name ("UIGenericHelpPage(...)", also
    // as make_unique's type or a base) or as a member its class's header
    // declares and the constructor's initialiser list gives its arguments.
    const std::vector<PageConstructor> pages = WithDerivedPages(files);
    // Collected in a pass of its own, as the header that declares a member sorts after its .cpp
    // and would otherwise be read too late. The pointers lead into "pages", which must not change
    // from here on.
    std::map<std::string, std::map<std::string, const PageConstructor*>> membersByStem;
    for (const auto& [path, text] : files)
        for (const PageConstructor& page : pages) {
            // Only members held by value match; a pointer or smart pointer has its page
            // constructed elsewhere by name, which the loop below finds.
            const std::regex member(R"(\b)" + page.name + R"(\s+(m_\w+)\s*;)");
            for (std::sregex_iterator it(text.begin(), text.end(), member), end; it != end; ++it)
                membersByStem[Stem(path)][(*it)[1]] = &page;
        }
    const auto checkPage = [&](const std::string& path, const std::string& text, const std::vector<RangeLoop>& loops,
                               std::size_t at, std::size_t open, const PageConstructor& page) {
        const auto arguments = Arguments(text, open);
        // Places count from 0 in the table and from 1 in the message.
        for (std::size_t place : page.strings)
            if (place < arguments.size())
                check(path, text, loops, at, page.name + "'s argument " + std::to_string(place + 1),
                      arguments[place].second, {kStringVariable}, false);
    };
    for (const auto& [path, text] : files) {
        const std::vector<RangeLoop> loops = CollectRangeLoops(text);
        for (const PageConstructor& page : pages) {
            const std::string name = page.name;
            for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + name.size())) {
                std::size_t open = at + name.size();
                // Refuses parts of longer names, and names after a ':', so that in
                // "KXPopup::KXPopup(" the constructor's own parameters are not taken for
                // arguments.
                if ((at > 0 && (IsWordChar(text[at - 1]) || text[at - 1] == ':')) ||
                    (open < text.size() && IsWordChar(text[open])))
                    continue;
                // Steps over the bracket in "std::make_unique<UIGenericHelpPage>(...)", whose
                // arguments are the page's.
                if (open < text.size() && text[open] == '>')
                    ++open;
                while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open])))
                    ++open;
                // "UIGenericHelpPage page(...)": a page of its own name.
                while (open < text.size() && IsWordChar(text[open]))
                    ++open;
                while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open])))
                    ++open;
                if (open < text.size() && text[open] == '(')
                    checkPage(path, text, loops, at, open, page);
            }
        }
        const auto members = membersByStem.find(Stem(path));
        if (members == membersByStem.end())
            continue;
        for (const auto& [member, page] : members->second)
            for (std::size_t at = text.find(member); at != std::string::npos;
                 at = text.find(member, at + member.size())) {
                std::size_t open = at + member.size();
                // The name has to stand alone: m_page must match neither inside m_pageTwo nor
                // behind another word character.
                if ((at > 0 && IsWordChar(text[at - 1])) || open >= text.size() || IsWordChar(text[open]))
                    continue;
                while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open])))
                    ++open;
                // Only an initialiser: "m_page(" after ':' or ',' of the list.
                std::size_t before = at;
                // Looks back over blanks and line breaks for the character that shows whether this
                // is an entry of an initialiser list.
                while (before > 0 && std::isspace(static_cast<unsigned char>(text[before - 1])))
                    --before;
                // A single ':' opens the list and a ',' continues it, while "::" is a scope and is
                // refused. A later use such as "m_page.Show(" does not have its '(' directly after
                // the name.
                if (open < text.size() && text[open] == '(' && before > 0 &&
                    (text[before - 1] == ':' || text[before - 1] == ',') && (before < 2 || text[before - 2] != ':'))
                    checkPage(path, text, loops, at, open, *page);
            }
    }
    // Listed ids whose object exists and was not written with a wrong type: their entries no
    // longer excuse anything. This has to come after all the checks, since they fill
    // listedAndWrong.
    for (std::uint16_t id : knownMissing)
        if (objects.count(id) != 0 && result.listedAndWrong.count(id) == 0)
            result.nowPresent.insert(id);
    return result;
}

} // namespace poolgen
