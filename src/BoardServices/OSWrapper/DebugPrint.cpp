#include "OSWrapper/DebugPrint.hpp"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>
#include <unordered_map>

void DebugOutputWritePiece(std::string_view view);

namespace {

constexpr std::size_t kMaxFormatted = 2047;
constexpr std::size_t kMaxOutput = 255;

std::atomic<bool> g_automationOutput{true};
std::atomic<bool> g_otherOutput{true};

std::mutex& OutputLock()
{
    static std::mutex lock;
    return lock;
}

thread_local DebugOutputCopy* t_copy = nullptr;
thread_local int t_whole = 0;

// Never destroyed, like the rate table below: static objects print from
// their destructors at exit.
DebugOutputSink& Sink()
{
    static DebugOutputSink* const sink = new DebugOutputSink;
    return *sink;
}

std::uint64_t SteadyMs()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

std::atomic<DebugClock> g_clock{&SteadyMs};

// A busy or hostile peer can make one line repeat thousands of times a
// second, which buries everything else on the console. Each kind of line
// (its format) gets kDebugLinesPerKind lines a minute; the rest are counted
// and the count printed once the minute is over, so that no kind, errors
// included, is ever silenced completely.
struct LineKind {
    std::uint32_t printed = 0;
    std::uint64_t leftOut = 0;
};

struct RateTable {
    std::uint64_t windowStart = 0;
    bool started = false;
    std::unordered_map<std::string, LineKind> kinds;
};

RateTable& Rates()
{
    static RateTable* const table = new RateTable;
    return *table;
}

// A format of conversions alone ("%s", "%s\n") says nothing of what it
// prints: its lines are told apart by their text.
bool OnlyConversions(const char* format)
{
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p == '%') {
            ++p;
            while (*p != '\0' && std::strchr("0123456789.*-+ #lhzjtL", *p) != nullptr)
                ++p;
            if (*p == '\0')
                break;
            if (*p == '%')
                return false;
            continue;
        }
        if (*p != '\n' && *p != '\r' && *p != ' ' && *p != '\t')
            return false;
    }
    return true;
}

std::string Trimmed(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text.substr(0, 120));
}

// Under OutputLock. True when the line is to be written; writes the counts
// of the minute that ended first.
bool TakeLine(const char* format, std::string_view line)
{
    RateTable& rates = Rates();
    const std::uint64_t now = g_clock.load()();
    if (!rates.started || now - rates.windowStart >= kDebugRateWindowMs) {
        for (const auto& [kind, counts] : rates.kinds) {
            if (counts.leftOut == 0)
                continue;
            char text[kMaxOutput + 1];
            std::snprintf(text, sizeof text, "DEBUG: %llu more lines like \"%s\" left out in the last minute\n",
                          static_cast<unsigned long long>(counts.leftOut), kind.c_str());
            DebugOutputWritePiece(text);
        }
        rates.kinds.clear();
        rates.windowStart = now;
        rates.started = true;
    }
    std::string key = Trimmed(OnlyConversions(format) ? line : std::string_view(format));
    // A flood of lines all different (each its own text) stays bounded too.
    if (rates.kinds.size() >= kDebugMaxKinds && rates.kinds.find(key) == rates.kinds.end())
        key = "(other lines)";
    LineKind& kind = rates.kinds[key];
    if (kind.printed < kDebugLinesPerKind) {
        ++kind.printed;
        return true;
    }
    ++kind.leftOut;
    return false;
}

void FormatAndWrite(const char* format, va_list args, bool appendNewline, bool limited = true)
{
    char buffer[kMaxFormatted + 2];
    int n = std::vsnprintf(buffer, kMaxFormatted + 1, format, args);
    if (n < 0)
        return;
    std::size_t len = static_cast<std::size_t>(n) > kMaxFormatted ? kMaxFormatted : static_cast<std::size_t>(n);
    if (appendNewline)
        buffer[len++] = '\n';
    buffer[len] = '\0';
    std::string_view view(buffer, len);
    if (view.size() > kMaxOutput)
        view = view.substr(0, kMaxOutput);
    std::lock_guard<std::mutex> guard(OutputLock());
    // What a debug command prints goes back to its sender whole.
    if (limited && t_copy == nullptr && t_whole == 0 && !TakeLine(format, view))
        return;
    DebugOutputWritePiece(view);
}

}  // namespace

// Hands one piece of at most kMaxOutput characters to the copies and the
// console; the caller holds OutputLock.
void DebugOutputWritePiece(std::string_view view)
{
    for (DebugOutputCopy* copy = t_copy; copy != nullptr; copy = copy->m_outer)
        copy->m_text.append(view);
    if (Sink()) {
        Sink()(view);
        return;
    }
    std::size_t done = 0;
    while (done < view.size()) {
        ssize_t w = ::write(STDERR_FILENO, view.data() + done, view.size() - done);
        if (w <= 0)
            break;
        done += static_cast<std::size_t>(w);
    }
}

void NarrowOutputDebugString(const char* text)
{
    if (text == nullptr)
        return;
    std::string_view view(text);
    if (view.size() > kMaxOutput)
        view = view.substr(0, kMaxOutput);
    std::lock_guard<std::mutex> guard(OutputLock());
    DebugOutputWritePiece(view);
}

void DebugWriteAutomationText(std::string_view text)
{
    if (!g_automationOutput.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> guard(OutputLock());
    for (std::size_t at = 0; at < text.size(); at += kMaxOutput)
        DebugOutputWritePiece(text.substr(at, kMaxOutput));
}

void DebugPrintf(const char* format, ...)
{
    if (!g_otherOutput.load(std::memory_order_relaxed) || format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    FormatAndWrite(format, args, false);
    va_end(args);
}

void DebugPrintfLine(const char* format, ...)
{
    if (!g_otherOutput.load(std::memory_order_relaxed) || format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    FormatAndWrite(format, args, true);
    va_end(args);
}

void DebugPrintfAutomation(const char* format, ...)
{
    if (!g_automationOutput.load(std::memory_order_relaxed) || format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    FormatAndWrite(format, args, false, false);  // read by tools: never left out
    va_end(args);
}

const char* DebugPrintfOff(const char* format, ...)
{
    return format;
}

DebugClock SetDebugClock(DebugClock clock)
{
    std::lock_guard<std::mutex> guard(OutputLock());
    Rates() = RateTable{};
    return g_clock.exchange(clock != nullptr ? clock : &SteadyMs);
}

void DebugSetOutputSwitches(bool automationOutput, bool otherOutput)
{
    g_automationOutput = automationOutput;
    g_otherOutput = otherOutput;
}

bool DebugAutomationOutputOn() { return g_automationOutput; }
bool DebugOtherOutputOn() { return g_otherOutput; }

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink)
{
    std::lock_guard<std::mutex> guard(OutputLock());
    DebugOutputSink previous = std::move(Sink());
    Sink() = std::move(sink);
    Rates() = RateTable{};
    return previous;
}

DebugWholeOutput::DebugWholeOutput() { ++t_whole; }

DebugWholeOutput::~DebugWholeOutput() { --t_whole; }

DebugOutputCopy::DebugOutputCopy(std::string& text) : m_text(text), m_outer(t_copy) { t_copy = this; }

DebugOutputCopy::~DebugOutputCopy() { t_copy = m_outer; }
