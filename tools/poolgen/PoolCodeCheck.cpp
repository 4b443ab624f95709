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
    kKey = 5, kButton = 6, kInputBoolean = 7, kInputString = 8, kInputNumber = 9, kInputList = 10,
    kOutputString = 11, kOutputNumber = 12, kLine = 13, kMeter = 17, kLinearBarGraph = 18, kArchedBarGraph = 19,
    kNumberVariable = 21, kStringVariable = 22, kFontAttributes = 23, kLineAttributes = 24, kFillAttributes = 25,
    kInputAttributes = 26, kObjectPointer = 27,
};

// What a command's object may be; empty: any object, as long as there is one.
struct Command {
    const char* name;
    std::vector<std::uint8_t> types;
    bool placesChildren = false;
};

const std::vector<std::uint8_t> kNumeric = {kInputBoolean, kInputNumber,  kInputList,      kOutputNumber,  kMeter,
                                            kLinearBarGraph, kArchedBarGraph, kNumberVariable, kObjectPointer};
const std::vector<std::uint8_t> kInput = {kKey, kButton, kInputBoolean, kInputString, kInputNumber, kInputList};
const std::vector<std::uint8_t> kStrings = {kInputString, kOutputString, kStringVariable, kInputAttributes};

// The display commands of the user interface whose first parameter is an
// object given as a plain number.
const std::vector<Command>& Commands()
{
    static const std::vector<Command> commands = {
        {"ShowHideObject", {3}},
        {"EnableDisableObject", {kButton, kInputBoolean, kInputString, kInputNumber, kInputList}},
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

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Comments and literals become blanks, lines stay where they were: what is
// left is code, and a position still gives its line.
std::string CodeOnly(const std::string& text)
{
    std::string out = text;
    enum { kCode, kLineComment, kBlockComment, kString, kChar } state = kCode;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (state) {
        case kCode:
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
            if (c == '\n')
                state = kCode;
            else
                out[i] = ' ';
            break;
        case kBlockComment:
            if (c == '*' && next == '/') {
                out[i] = out[i + 1] = ' ';
                ++i;
                state = kCode;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case kString:
        case kChar:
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

int LineAt(const std::string& text, std::size_t at)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

std::string Stem(const std::string& path) { return (fs::path(path).parent_path() / fs::path(path).stem()).string(); }

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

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
        return std::nullopt;
    }
}

// The whole argument starting at 'at' when it is one name or one number.
std::optional<std::string> SimpleArgument(const std::string& code, std::size_t at)
{
    while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at])))
        ++at;
    const std::size_t start = at;
    while (at < code.size() && (IsWordChar(code[at]) || code[at] == ':'))
        ++at;
    if (at == start)
        return std::nullopt;
    const std::string token = code.substr(start, at - start);
    while (at < code.size() && std::isspace(static_cast<unsigned char>(code[at])))
        ++at;
    if (at >= code.size() || (code[at] != ',' && code[at] != ')' && code[at] != '}'))
        return std::nullopt;
    return token;
}

struct Constants {
    // Per file stem, then by name; nullopt where the file and its header
    // give one name several values (constants of different classes).
    std::map<std::string, std::map<std::string, std::optional<std::uint32_t>>> byStem;
    // By name over all files; nullopt where files disagree.
    std::map<std::string, std::optional<std::uint32_t>> global;

    std::optional<std::uint32_t> Resolve(const std::string& stem, const std::string& token) const
    {
        if (auto number = Number(token))
            return number;
        std::string name = token;
        std::string scope;
        if (const std::size_t colon = token.rfind("::"); colon != std::string::npos) {
            name = token.substr(colon + 2);
            scope = token.substr(0, colon);
            if (const std::size_t inner = scope.rfind("::"); inner != std::string::npos)
                scope = scope.substr(inner + 2);
        }
        if (name.size() < 2 || name[0] != 'k')
            return std::nullopt;
        const auto local = byStem.find(scope.empty() ? stem : std::string());
        if (scope.empty() && local != byStem.end())
            if (auto it = local->second.find(name); it != local->second.end())
                return it->second;
        if (!scope.empty())
            for (const auto& [fileStem, names] : byStem)
                if (fs::path(fileStem).filename() == scope)
                    if (auto it = names.find(name); it != names.end())
                        return it->second;
        if (auto it = global.find(name); it != global.end())
            return it->second;
        return std::nullopt;
    }
};

Constants CollectConstants(const std::vector<std::pair<std::string, std::string>>& files)
{
    static const std::regex constant(
        R"(\b(?:constexpr|const)\s+(?:std::)?(?:uint16_t|uint32_t|int32_t|int|unsigned)\s+(k[A-Z]\w*)\s*=\s*(0[xX][0-9A-Fa-f]+|\d+)[uU]?\s*;)");
    Constants constants;
    for (const auto& [path, code] : files) {
        std::istringstream lines(code);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find("const") == std::string::npos)
                continue;
            for (std::sregex_iterator it(line.begin(), line.end(), constant), end; it != end; ++it) {
                const std::string name = (*it)[1];
                const std::uint32_t value = *Number((*it)[2]);
                for (auto* names : {&constants.byStem[Stem(path)], &constants.global}) {
                    auto [entry, added] = names->emplace(name, value);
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
        for (std::sregex_iterator it(code.begin(), code.end(), alias), end; it != end; ++it)
            if (auto type = TypeOfElement(std::string((*it)[2])))
                names[(*it)[1]] = *type;
    }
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
            if (it->is_directory() && it->path().filename() == "tests") {
                it.disable_recursion_pending();
                continue;
            }
            const std::string extension = it->path().extension().string();
            if (it->is_regular_file() && (extension == ".cpp" || extension == ".hpp"))
                files.push_back({it->path().string(), ReadText(it->path())});
        }
    }
    std::sort(files.begin(), files.end(), [](const CodeFile& a, const CodeFile& b) { return a.path < b.path; });
    return files;
}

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
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            const auto id = Number(word);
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
    std::map<std::uint16_t, const SourceObject*> objects;
    for (const SourceObject& object : pool.objects)
        objects[object.id] = &object;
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
    const auto check = [&](const std::string& path, const std::string& text, std::size_t at, const std::string& what,
                           const std::string& token, const std::vector<std::uint8_t>& types, bool placesChildren) {
        const auto value = constants.Resolve(Stem(path), token);
        if (!value || *value >= 0xFFFF || runTime(*value))
            return;
        const auto id = static_cast<std::uint16_t>(*value);
        ++result.writesChecked;
        const SourcePlace place{path, LineAt(text, at)};
        const auto found = objects.find(id);
        if (found == objects.end()) {
            if (knownMissing.count(id) != 0) {
                result.knownMissing.insert(id);
                return;
            }
            if (missingSeen.insert(id).second)
                diagnostics.Error(place, what + " writes object " + std::to_string(id) + " (" + token +
                                             "), which the pool does not have");
            return;
        }
        const std::uint8_t type = found->second->type;
        const bool fits = placesChildren ? HoldsPlacedChildren(type)
                                         : types.empty() || std::find(types.begin(), types.end(), type) != types.end();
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

    for (const auto& [path, text] : files) {
        // UIManager::Command(first, ...
        for (std::size_t at = text.find("UIManager::"); at != std::string::npos;
             at = text.find("UIManager::", at + 1)) {
            std::size_t name = at + 11;
            std::size_t end = name;
            while (end < text.size() && IsWordChar(text[end]))
                ++end;
            if (end >= text.size() || text[end] != '(')
                continue;
            const std::string command = text.substr(name, end - name);
            for (const Command& c : Commands())
                if (command == c.name)
                    if (auto token = SimpleArgument(text, end + 1))
                        check(path, text, at, "UIManager::" + command, *token, c.types, c.placesChildren);
        }
        // TypedName{id}
        for (const auto& [typedName, type] : typedNames) {
            for (std::size_t at = text.find(typedName); at != std::string::npos;
                 at = text.find(typedName, at + typedName.size())) {
                const std::size_t after = at + typedName.size();
                if ((at > 0 && IsWordChar(text[at - 1]) && typedName.find('<') == std::string::npos) ||
                    after >= text.size() || text[after] != '{')
                    continue;
                if (auto token = SimpleArgument(text, after + 1))
                    check(path, text, at, typedName + "{}", *token, {type}, false);
            }
        }
    }
    for (std::uint16_t id : knownMissing)
        if (objects.count(id) != 0 && result.listedAndWrong.count(id) == 0)
            result.nowPresent.insert(id);
    return result;
}

} // namespace poolgen
