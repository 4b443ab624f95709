#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The device's debug output. On this host it is standard error; a test (or a
// debug tool) may install a sink that receives every whole line instead.

// Formats (at most 2047 characters kept) and writes when "other output" is on.
// Each kind of line (its format; its text for a format of conversions alone)
// is written at most kDebugLinesPerKind times a minute; the lines left out
// are counted, and the count of each kind is written by the first line after
// the minute. What a debug command prints (under a DebugOutputCopy) is never
// left out, nor what the constructing thread prints while a DebugWholeOutput
// lives.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with "\n" appended.
void DebugPrintfLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same as DebugPrintf, gated by the automation output switch instead.
void DebugPrintfAutomation(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints nothing; stands in for DebugPrintf where a module's printing is off.
const char* DebugPrintfOff(const char* format, ...);
// Writes one text (at most 255 characters kept) under the debug output lock, so
// the lines of different tasks never interleave.
void NarrowOutputDebugString(const char* text);

// A text of any length while "automation output" is on: written in pieces of
// at most 255 characters, which together are the text unchanged, and which no
// other output comes between.
void DebugWriteAutomationText(std::string_view text);

inline constexpr std::uint32_t kDebugLinesPerKind = 50;
inline constexpr std::uint64_t kDebugRateWindowMs = 60000;
// Kinds told apart in one minute; the lines of further kinds count as one.
inline constexpr std::size_t kDebugMaxKinds = 1024;
// The milliseconds the rate limit counts its minutes by (the steady clock
// unless a test sets its own; null restores it). Starts a new minute with no
// line counted; returns the previous clock.
using DebugClock = std::uint64_t (*)();
DebugClock SetDebugClock(DebugClock clock);

// Console output switches, both on at start.
void DebugSetOutputSwitches(bool automationOutput, bool otherOutput);
bool DebugAutomationOutputOn();
bool DebugOtherOutputOn();

using DebugOutputSink = std::function<void(std::string_view)>;
// Replaces the debug output (an empty function restores standard error) and
// returns the previous sink. The new output starts a minute of its own, no
// line counted.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

// While it lives, the constructing thread's lines are never left out: a
// listing (a table of tasks, a dump) is printed whole however alike its rows.
class DebugWholeOutput {
public:
    DebugWholeOutput();
    ~DebugWholeOutput();
    DebugWholeOutput(const DebugWholeOutput&) = delete;
    DebugWholeOutput& operator=(const DebugWholeOutput&) = delete;
};

// While it lives, everything the constructing thread prints (what reaches the
// console or the sink) is also appended to `text`: a debug command's output
// goes back to its sender, and the debug dump into its file, this way. Copies
// nest; each one gets the text.
class DebugOutputCopy {
public:
    explicit DebugOutputCopy(std::string& text);
    ~DebugOutputCopy();
    DebugOutputCopy(const DebugOutputCopy&) = delete;
    DebugOutputCopy& operator=(const DebugOutputCopy&) = delete;

private:
    friend void DebugOutputWritePiece(std::string_view view);
    std::string& m_text;
    DebugOutputCopy* m_outer;
};
