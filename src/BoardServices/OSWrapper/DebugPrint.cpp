#include "OSWrapper/DebugPrint.hpp"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>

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

DebugOutputSink& Sink()
{
    static DebugOutputSink sink;
    return sink;
}

void FormatAndWrite(const char* format, va_list args, bool appendNewline)
{
    char buffer[kMaxFormatted + 2];
    int n = std::vsnprintf(buffer, kMaxFormatted + 1, format, args);
    if (n < 0)
        return;
    std::size_t len = static_cast<std::size_t>(n) > kMaxFormatted ? kMaxFormatted : static_cast<std::size_t>(n);
    if (appendNewline)
        buffer[len++] = '\n';
    buffer[len] = '\0';
    NarrowOutputDebugString(buffer);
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
    FormatAndWrite(format, args, false);
    va_end(args);
}

const char* DebugPrintfOff(const char* format, ...)
{
    return format;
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
    return previous;
}

DebugOutputCopy::DebugOutputCopy(std::string& text) : m_text(text), m_outer(t_copy) { t_copy = this; }

DebugOutputCopy::~DebugOutputCopy() { t_copy = m_outer; }
