#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PoolCompiler.hpp"
#include "PoolOutputs.hpp"
#include "PoolSourceReader.hpp"
#include "PoolTextReader.hpp"

// poolgen --content DIR --header FILE [--texts Text.ll.xml]... SOURCE.xml...
//
// Builds one object pool from its sources: the pool file, one file per
// language, the VT+ file (below DIR as the data root lays them out) and the
// header of typed object ids. Refusals go to stderr as "file:line: error:
// ..." and end the run with status 1; texts English stands in for are listed
// on stdout.
int main(int argc, char** argv)
{
    std::string content;
    std::string header;
    std::vector<std::string> textFiles;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--content" || arg == "--header" || arg == "--texts") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--content")
                content = value;
            else if (arg == "--header")
                header = value;
            else
                textFiles.push_back(value);
        } else if (!arg.empty() && arg[0] != '-') {
            sources.push_back(arg);
        } else {
            std::fprintf(stderr, "poolgen: unknown argument '%s'\n", arg.c_str());
            return 2;
        }
    }
    if (content.empty() || header.empty() || sources.empty()) {
        std::fprintf(stderr, "usage: poolgen --content DIR --header FILE [--texts Text.ll.xml]... SOURCE.xml...\n");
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
    const bool built = !diagnostics.Failed() && poolgen::PoolCompiler(pool, texts, diagnostics).Compile(compiled) &&
                       poolgen::WritePoolOutputs(compiled, content, header, diagnostics);
    for (const std::string& note : diagnostics.Notes())
        std::printf("poolgen: %s\n", note.c_str());
    for (const std::string& error : diagnostics.Errors())
        std::fprintf(stderr, "%s\n", error.c_str());
    return built ? 0 : 1;
}
