#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "PoolCodeCheck.hpp"
#include "PoolCompiler.hpp"
#include "PoolOutputs.hpp"
#include "PoolSourceReader.hpp"
#include "PoolTextReader.hpp"

// poolgen --content DIR --header FILE [--texts Text.ll.xml]... SOURCE.xml...
// poolgen --check-code DIR... [--known-missing FILE] [--texts ...] SOURCE.xml...
//
// Builds one object pool from its sources: the pool file, one file per
// language, the VT+ file (below DIR as the data root lays them out) and the
// header of typed object ids. Refusals go to stderr as "file:line: error:
// ..." and end the run with status 1; texts English stands in for are listed
// on stdout.
//
// With --check-code it writes nothing: it compiles the pool and refuses
// every object the code below the directories writes by number that the
// pool lacks or has with another type (PoolCodeCheck.hpp); the ids of
// --known-missing are only listed.
int main(int argc, char** argv)
{
    std::string content;
    std::string header;
    std::vector<std::string> textFiles;
    std::vector<std::string> sources;
    std::vector<std::string> codeDirectories;
    std::string knownMissingFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--content" || arg == "--header" || arg == "--texts" || arg == "--check-code" ||
             arg == "--known-missing") &&
            i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--content")
                content = value;
            else if (arg == "--header")
                header = value;
            else if (arg == "--check-code")
                codeDirectories.push_back(value);
            else if (arg == "--known-missing")
                knownMissingFile = value;
            else
                textFiles.push_back(value);
        } else if (!arg.empty() && arg[0] != '-') {
            sources.push_back(arg);
        } else {
            std::fprintf(stderr, "poolgen: unknown argument '%s'\n", arg.c_str());
            return 2;
        }
    }
    const bool checkOnly = !codeDirectories.empty();
    if ((!checkOnly && (content.empty() || header.empty())) || sources.empty()) {
        std::fprintf(stderr, "usage: poolgen --content DIR --header FILE [--texts Text.ll.xml]... SOURCE.xml...\n"
                             "       poolgen --check-code DIR... [--known-missing FILE] [--texts ...] SOURCE.xml...\n");
        return 2;
    }

    poolgen::Diagnostics diagnostics;
    poolgen::PoolDefinition pool;
    for (const std::string& source : sources)
        poolgen::PoolSourceReader(pool, diagnostics).ReadFile(source);
    std::vector<poolgen::LanguageTexts> texts(textFiles.size());
    for (std::size_t i = 0; i < textFiles.size(); ++i)
        poolgen::PoolTextReader(texts[i], diagnostics).ReadFile(textFiles[i]);

    poolgen::CompiledPool compiled;
    bool built = !diagnostics.Failed() && poolgen::PoolCompiler(pool, texts, diagnostics).Compile(compiled);
    if (built && checkOnly) {
        const std::set<std::uint16_t> knownMissing =
            knownMissingFile.empty() ? std::set<std::uint16_t>{} : poolgen::ReadIdList(knownMissingFile, diagnostics);
        const poolgen::CodeCheckResult checked = poolgen::CheckCodeAgainstPool(
            pool, poolgen::ReadCodeFiles(codeDirectories, diagnostics), knownMissing, diagnostics);
        for (std::uint16_t id : checked.knownMissing)
            std::printf("poolgen: object %u is written by the code and still %s (%s)\n", id,
                        checked.listedAndWrong.count(id) != 0 ? "of another type" : "missing",
                        knownMissingFile.c_str());
        for (std::uint16_t id : checked.nowPresent)
            std::printf("poolgen: object %u is in the pool now: take it off %s\n", id, knownMissingFile.c_str());
        built = !diagnostics.Failed();
    } else if (built) {
        built = poolgen::WritePoolOutputs(compiled, content, header, diagnostics);
    }
    for (const std::string& note : diagnostics.Notes())
        std::printf("poolgen: %s\n", note.c_str());
    for (const std::string& error : diagnostics.Errors())
        std::fprintf(stderr, "%s\n", error.c_str());
    return built ? 0 : 1;
}
