// Builds the emulated display's language files from their readable sources,
// and prints a file back in the source form.
//
//   lantool build SOURCE OUTPUT [--check-code DIR]...
//   lantool dump FILE
//
// With --check-code, every text number that the code in DIR names must
// have a text with at least one item in SOURCE, else nothing is written and
// the build fails.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>

#include "LanFile.hpp"

namespace fs = std::filesystem;

namespace {

bool ReadAll(const fs::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int Usage()
{
    std::cerr << "usage: lantool build SOURCE OUTPUT [--check-code DIR]...\n       lantool dump FILE\n";
    return 2;
}

// The texts the code names that the language lacks, one line each.
std::vector<std::string> MissingTexts(const lan::Language& language, const std::vector<fs::path>& dirs)
{
    std::map<std::uint16_t, bool> present;
    for (const lan::Record& record : language.records)
        present[record.number] = !record.items.empty();
    std::vector<std::string> missing;
    for (const fs::path& dir : dirs) {
        std::vector<fs::path> files;
        // The folder's own sources: its tests name the texts of the
        // languages they build themselves.
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.is_regular_file() &&
                (entry.path().extension() == ".cpp" || entry.path().extension() == ".hpp"))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            std::string code;
            if (!ReadAll(file, code))
                continue;
            for (const lan::TextUse& use : lan::FindTextUses(code, file.string()))
                if (!present[use.number])
                    missing.push_back("text " + std::to_string(use.number) + " (" + use.where + ")");
        }
    }
    return missing;
}

int Build(const fs::path& sourcePath, const fs::path& output, const std::vector<fs::path>& checkDirs)
{
    std::string source;
    if (!ReadAll(sourcePath, source)) {
        std::cerr << "lantool: cannot read " << sourcePath.string() << "\n";
        return 1;
    }
    lan::Language language;
    std::string error;
    if (!lan::ParseSource(source, language, error)) {
        std::cerr << sourcePath.string() << ": " << error << "\n";
        return 1;
    }
    const std::vector<std::string> missing = MissingTexts(language, checkDirs);
    for (const std::string& line : missing)
        std::cerr << sourcePath.string() << ": the firmware uses " << line << ", which this language lacks\n";
    if (!missing.empty())
        return 1;
    std::vector<std::uint8_t> file;
    if (!lan::BuildFile(language, file, error)) {
        std::cerr << sourcePath.string() << ": " << error << "\n";
        return 1;
    }
    std::error_code ec;
    fs::create_directories(output.parent_path(), ec);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out.flush()) {
        std::cerr << "lantool: cannot write " << output.string() << "\n";
        return 1;
    }
    return 0;
}

int Dump(const fs::path& path)
{
    std::string bytes;
    if (!ReadAll(path, bytes)) {
        std::cerr << "lantool: cannot read " << path.string() << "\n";
        return 1;
    }
    lan::Language language;
    std::string error;
    if (!lan::ReadFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), language, error)) {
        std::cerr << path.string() << ": " << error << "\n";
        return 1;
    }
    std::smatch match;
    const std::string name = path.filename().string();
    if (std::regex_match(name, match, std::regex(R"(LANG(\d{2,3})\.LAN)")))
        language.number = static_cast<std::uint16_t>(std::stoul(match[1].str()));
    std::cout << lan::WriteSource(language);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "dump")
        return Dump(args[1]);
    if (args.size() < 3 || args[0] != "build")
        return Usage();
    std::vector<fs::path> checkDirs;
    for (std::size_t i = 3; i < args.size(); i += 2) {
        if (args[i] != "--check-code" || i + 1 >= args.size())
            return Usage();
        checkDirs.emplace_back(args[i + 1]);
    }
    return Build(args[1], args[2], checkDirs);
}
