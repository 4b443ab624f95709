// Loaded into the program under test ahead of its own libraries: one of the
// libraries' initialisers signals its own process, which is the moment of a
// stop asked for while the program is still being loaded. The signal is named
// in the environment; the hook leaves the environment without itself so that
// nothing the program starts gets it too.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

[[gnu::constructor]] void SignalWhileLoading()
{
    const char* number = std::getenv("NRV_TEST_EARLY_SIGNAL");
    const int signal = number != nullptr ? std::atoi(number) : 0;
    ::unsetenv("NRV_TEST_EARLY_SIGNAL");
    ::unsetenv("LD_PRELOAD");
    if (signal <= 0)
        return;
    static const char kNote[] = "early signal hook: signalling while the libraries start\n";
    [[maybe_unused]] const ssize_t written = ::write(2, kNote, std::strlen(kNote));
    std::raise(signal);
}

}  // namespace
