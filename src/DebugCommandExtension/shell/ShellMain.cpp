// Stand-in for the device's command shell: loads the debug-command extension
// and hands it one command line ("shellbridge <command> [arguments...]").
#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <dlfcn.h>
#include <string>

#include "BuildPaths.hpp"
#include "CopyDataChannel/CopyDataChannel.hpp"
#include "CopyDataChannel/DebugCommandId.hpp"
#include "InstallLayout/InstallLayout.hpp"

namespace {

using ParseCommandFn = int (*)(const wchar_t*, const wchar_t*, int (*)(const wchar_t*, ...));

constexpr const char* kUsage =
    "usage: shellbridge <command> [arguments...]\n"
    "       shellbridge --board ignition on|off\n"
    "       shellbridge --board touch X Y [down|up]\n"
    "       shellbridge --board key NAME[+NAME...]\n"
    "       shellbridge --board ccd-send HEX [HEX...]\n"
    "       shellbridge --board ccd-sent\n"
    "       shellbridge --help\n"
    "Runs one debug command in the running display program (cabshell) and prints\n"
    "what the command printed there. \"shellbridge KX3Help\" lists the commands.\n"
    "--board works the simulated board by hand: the ignition key, a touch (press\n"
    "and release, or with down the press held until a touch with up) at X Y of the\n"
    "800 x 480 screen, or bezel keys held in order and\n"
    "released in reverse (home, f9, up, down, escape, enter, a-z; home+f9 takes\n"
    "the screen snapshot), a frame of 1 to 30 hex bytes from a machine on the CCD\n"
    "bus (the bus counts as wired from then on), or the frames the display put on\n"
    "the CCD bus since the last look, one a line.\n"
    "The program is found through the socket in $KX3_RUN_DIR (default\n"
    "/tmp/kx3-display-<uid>). Exit status: 0 when the command ran; 1 when the\n"
    "command is unknown, printed its usage, or the program is not running or did\n"
    "not answer in time; 2 for a bad command line.\n";

bool g_printed = false;

int ShellOutput(const wchar_t* format, ...)
{
    wchar_t buffer[4096];
    va_list args;
    va_start(args, format);
    int n = std::vswprintf(buffer, sizeof buffer / sizeof buffer[0], format, args);
    va_end(args);
    if (n < 0)
        return n;
    std::string narrow;
    for (const wchar_t* p = buffer; *p != L'\0'; ++p) {
        char out[MB_LEN_MAX];
        std::mbstate_t state{};
        std::size_t len = std::wcrtomb(out, *p, &state);
        if (len == static_cast<std::size_t>(-1))
            narrow.push_back('?');
        else
            narrow.append(out, len);
    }
    std::fputs(narrow.c_str(), stdout);
    std::fflush(stdout);
    g_printed = true;
    return n;
}

std::wstring Widen(const char* text)
{
    std::wstring out;
    std::mbstate_t state{};
    const char* p = text;
    std::size_t left = std::char_traits<char>::length(text);
    while (left > 0) {
        wchar_t wc;
        std::size_t len = std::mbrtowc(&wc, p, left, &state);
        if (len == static_cast<std::size_t>(-1) || len == static_cast<std::size_t>(-2)) {
            wc = static_cast<unsigned char>(*p);
            len = 1;
            state = {};
        }
        out.push_back(wc);
        p += len;
        left -= len;
    }
    return out;
}

// "--board ignition off": sent to the program's channel directly; the
// debug-command library does not know this command.
int RunBoardCommand(int argc, char** argv)
{
    std::u16string text;
    for (int i = 2; i < argc; ++i) {
        if (i > 2)
            text.push_back(u' ');
        for (const char* c = argv[i]; *c != '\0'; ++c)
            text.push_back(static_cast<unsigned char>(*c));
    }
    CopyDataReply reply;
    switch (CopyDataSend(DebugCommandId::BoardSimulation, &text, &reply)) {
    case CopyDataSendStatus::Sent:
        std::fputs(reply.output.c_str(), stdout);
        return reply.result != 0 ? 0 : 1;
    case CopyDataSendStatus::NotFound:
        std::printf("Could not find KX3 window.\n");
        return 1;
    case CopyDataSendStatus::TimedOut:
        std::printf("KX3 window did not answer in time.\n");
        return 1;
    default:
        std::printf("KX3 window did not answer.\n");
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (first == "--board")
        return RunBoardCommand(argc, argv);
    if (first.rfind("--", 0) == 0) {
        std::fprintf(stderr, "shellbridge: unknown option '%s'\n%s", argv[1], kUsage);
        return 2;
    }
    const char* library = std::getenv("SHELLBRIDGE_LIBRARY");
    // An installed shell loads the library installed with it, one in the build
    // tree the build's.
    std::string path = library != nullptr ? library
                                          : InstalledPath(InstallPrefixOfThisProgram(), kInstalledShellbridgeLibrary);
    if (path.empty())
        path = SHELLBRIDGE_DEFAULT_LIBRARY;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "shellbridge: cannot load %s: %s\n", path.c_str(), ::dlerror());
        return 2;
    }
    auto parse = reinterpret_cast<ParseCommandFn>(::dlsym(handle, "ParseCommand"));
    if (parse == nullptr) {
        std::fprintf(stderr, "shellbridge: %s exports no ParseCommand\n", path.c_str());
        ::dlclose(handle);
        return 2;
    }
    std::wstring arguments;
    for (int i = 2; i < argc; ++i) {
        if (i > 2)
            arguments.push_back(L' ');
        arguments += Widen(argv[i]);
    }
    std::wstring name = Widen(argv[1]);
    const int result = parse(name.c_str(), arguments.c_str(), &ShellOutput);
    ::dlclose(handle);
    if (result != 0)
        return 0;
    // The library says nothing about a name it does not know.
    if (!g_printed)
        std::fprintf(stderr, "shellbridge: unknown command '%s' (\"shellbridge KX3Help\" lists them)\n", argv[1]);
    return 1;
}
