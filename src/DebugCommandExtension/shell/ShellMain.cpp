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

#include "CopyDataChannel/CopyDataChannel.hpp"

namespace {

// The program's command id for the simulated board.
constexpr std::uint32_t kBoardCommandId = 1000;

using ParseCommandFn = int (*)(const wchar_t*, const wchar_t*, int (*)(const wchar_t*, ...));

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

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    if (argc < 2) {
        std::fprintf(stderr, "usage: shellbridge <command> [arguments...] | shellbridge --board ignition on|off\n");
        return 2;
    }
    // The simulated board is worked by hand through the program's channel
    // directly: "shellbridge --board ignition off".
    if (std::string(argv[1]) == "--board") {
        std::u16string text;
        for (int i = 2; i < argc; ++i) {
            if (i > 2)
                text.push_back(u' ');
            for (const char* c = argv[i]; *c != '\0'; ++c)
                text.push_back(static_cast<unsigned char>(*c));
        }
        int result = 0;
        if (CopyDataSend(kBoardCommandId, &text, &result) != CopyDataSendStatus::Sent) {
            std::printf("Could not find KX3 window.\n0\n");
            return 0;
        }
        std::printf("%d\n", result);
        return 0;
    }
    const char* library = std::getenv("SHELLBRIDGE_LIBRARY");
    std::string path = library != nullptr ? library : std::string(SHELLBRIDGE_DEFAULT_LIBRARY);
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
    int result = parse(name.c_str(), arguments.c_str(), &ShellOutput);
    std::printf("%d\n", result);
    ::dlclose(handle);
    return 0;
}
