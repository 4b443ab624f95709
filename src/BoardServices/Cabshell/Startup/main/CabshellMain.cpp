// The display program.
#include <cstdio>
#include <string>

#include "BuildPaths.hpp"
#include "InstallLayout/InstallLayout.hpp"
#include "Startup/CabshellApp.hpp"

namespace {

void NoteEarlyStops(int, char**, char**) { CabshellNoteEarlyStops(); }

}  // namespace

// The executable's pre-initialisers run once every library is mapped and
// relocated, before any library's initialiser or static constructor. Those
// initialisers and the start before the program's own handler take its first
// milliseconds (far longer under a sanitizer), and a SIGTERM then must not end
// it by default. A sanitizer's own entry is linked in front of this one, so
// its run-time is up when this runs.
[[gnu::used, gnu::section(".preinit_array")]] void (*g_noteEarlyStops)(int, char**, char**) = &NoteEarlyStops;

int main(int argc, char** argv)
{
    CabshellOptions options;
    // An installed program reads the content installed with it; in the build
    // tree, the checkout's and the build's.
    const std::string prefix = InstallPrefixOfThisProgram();
    const std::string installed = InstalledPath(prefix, kInstalledContentFolder);
    if (installed.empty()) {
        options.contentFolder = NRV_CONTENT_DIR;
        options.generatedFolder = NRV_GENERATED_CONTENT_DIR;
    } else {
        options.contentFolder = installed;
        options.generatedFolder = InstalledPath(prefix, kInstalledGeneratedFolder);
    }
    std::string error;
    if (!CabshellParseArguments(argc, argv, options, error)) {
        std::fprintf(stderr, "cabshell: %s\n%s", error.c_str(), CabshellUsage().c_str());
        return 2;
    }
    if (options.showHelp) {
        std::printf("%s", CabshellUsage().c_str());
        return 0;
    }
    return CabshellRun(options);
}
