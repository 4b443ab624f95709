#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "DebugHistory/DebugHistElement.hpp"
#include "DebugHistory/DebugHistoryQueue.hpp"
#include "OSWrapper/StatusCodes.hpp"

// Named ring buffers that every module logs into. An entry keeps the format
// and the raw argument words and is formatted only when the history is dumped,
// so logging costs a copy of a few words. The price: an argument must still
// mean the same thing at dump time. A "%s" argument must point to text that
// outlives the history (in practice a constant text); std::string and other
// objects are refused at compile time.
//
//     static DebugHistory s_log("My Task", 1024, false, true);
//     DebugHistoryRegister(&s_log);               // once, when the task starts
//     DebugHistoryLog(&s_log, "state %d -> %d", from, to);

constexpr std::size_t DEBUG_HIST_NAME_LENGTH = 32;

class DebugHistory {
public:
    DebugHistory(const char* name, std::uint32_t entries, bool threadSafe, bool enabled);
    virtual ~DebugHistory();
    DebugHistory(const DebugHistory&) = delete;
    DebugHistory& operator=(const DebugHistory&) = delete;

    // Appends one entry of `count` argument words (DebugHistoryLog is the
    // usual way in). A history that is not thread-safe has one writing task.
    void Append(const char* format, const std::uint64_t* words, std::size_t count);

    // Disabling waits for an append that is under way, so that the entries
    // may be read or cleared afterwards.
    void Enable();
    void Disable();
    bool IsEnabled() const { return m_enabled.load(std::memory_order_relaxed); }
    void Clear();
    // Disable, clear, enable.
    void ResetAndStart();
    // 0, 1, 2, 3, then 0 again. Formats 0 and 1 show the time of day.
    void CycleDumpFormat();
    std::uint32_t GetDumpFormat() const { return m_dumpFormat.load(std::memory_order_relaxed); }
    const char* GetName() const { return m_name; }
    bool IsThreadSafe() const { return m_lock != nullptr; }
    std::uint32_t GetCapacity() const { return m_queue.GetCapacity(); }
    std::uint32_t GetCount() const { return m_queue.GetCount(); }

    // Every entry, oldest first; entries logged meanwhile are dropped.
    void WriteToFile(std::FILE* file);
    // The same, one line per entry on the debug output.
    void Print();

    // One entry as a line ending in "\n" into buffer (size bytes with the
    // terminator): the time of day in formats 0 and 1, then ": " and the
    // message. A message too long for the buffer is left out. Returns the
    // characters written.
    std::size_t FormatEntry(const DebugHistElement& entry, char* buffer, std::size_t size) const;

private:
    char m_name[DEBUG_HIST_NAME_LENGTH + 1];
    DebugHistoryQueue m_queue;
    std::atomic<bool> m_enabled;
    std::atomic<std::uint32_t> m_dumpFormat{0};
    // Appends under way; Disable waits for them to end.
    std::atomic<std::uint32_t> m_writers{0};
    std::unique_ptr<std::mutex> m_lock;  // only when thread-safe
    // One reader (dump, print, clear) at a time: each disables the history
    // and enables it again, so two at once would let the first to finish
    // re-enable appends while the other still reads.
    std::mutex m_readLock;

    class ReadPause;
};

// Formats a message from its format and argument words as printf would have
// formatted it from the original arguments. Conversions take one word each
// ("*" widths too); "%n" writes nothing. Returns the full length of the
// message; at most size - 1 characters and a terminator are stored.
std::size_t DebugHistFormatMessage(char* buffer, std::size_t size, const char* format, const std::uint64_t* words,
                                   std::size_t count);

namespace debughist_detail {

template <typename T>
concept HasOwnWord = requires(const T& t) {
    { t.DebugHistWord() } -> std::convertible_to<std::uint64_t>;
};

template <typename T>
inline constexpr bool kUnsupported = false;

// One argument as one 64-bit word: integers sign- or zero-extended, floating
// point as the bits of a double, pointers as their address.
template <typename T>
std::uint64_t ToWord(T value)
{
    using U = std::remove_cv_t<T>;
    if constexpr (HasOwnWord<U>)
        return value.DebugHistWord();
    else if constexpr (std::is_enum_v<U>)
        return ToWord(static_cast<std::underlying_type_t<U>>(value));
    else if constexpr (std::is_same_v<U, bool>)
        return value ? 1u : 0u;
    else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>)
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    else if constexpr (std::is_integral_v<U>)
        return static_cast<std::uint64_t>(value);
    else if constexpr (std::is_floating_point_v<U>)
        return std::bit_cast<std::uint64_t>(static_cast<double>(value));
    else if constexpr (std::is_pointer_v<U>)
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value));
    else if constexpr (std::is_null_pointer_v<U>)
        return 0;
    else
        static_assert(kUnsupported<U>,
                      "DebugHistoryLog keeps numbers and pointers only; pass text as a constant const char*");
}

}  // namespace debughist_detail

// Appends one entry to a history (nothing for a null history). Safe from any
// task for a thread-safe history, else from its one writer. The "Severe Log"
// also prints the message at once, whether enabled or not.
template <typename... Args>
void DebugHistoryLog(DebugHistory* history, const char* format, Args... args)
{
    static_assert(sizeof...(Args) <= DEBUG_HIST_MAX_ARGS, "a history entry keeps at most 16 arguments");
    if (history == nullptr)
        return;
    if constexpr (sizeof...(Args) == 0) {
        history->Append(format, nullptr, 0);
    } else {
        const std::uint64_t words[] = {debughist_detail::ToWord(args)...};
        history->Append(format, words, sizeof...(Args));
    }
}

template <typename... Args>
void DebugHistoryLog(DebugHistory& history, const char* format, Args... args)
{
    DebugHistoryLog(&history, format, args...);
}

// The two histories every module may log into. Both are thread-safe and live
// until the program ends.
DebugHistory& DebugHistorySevereLog();  // "Severe Log", 256 entries
DebugHistory& DebugHistoryIPCDebug();   // "IPC Debug", 1024 entries

// Adds a history to the list of all (dumped by HistoryDumpAllToFile). 0.
StatusCode DebugHistoryRegister(DebugHistory* history);

// The version the dumps name; set by the start-up before DebugHistoryInit.
// The texts are copied.
struct DebugHistoryVersion {
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    const char* label = "";
    const char* buildTime = "";
};
void DebugHistorySetVersion(const DebugHistoryVersion& version);

// Once, at the cold boot: creates "ListOfAllLock", registers the "Severe Log"
// first and logs the version into it. Later calls do nothing.
void DebugHistoryInit(std::uint32_t unused = 0);
// At quit: empties the list and deletes its lock.
void DebugHistoryShutdown();

// Runs fn on a copy of the list of all histories while holding "ListOfAllLock",
// so that no history of the copy goes away meanwhile (the viewer and DbgHist
// address histories by their index in it).
void DebugHistoryWithListOfAll(const std::function<void(const std::vector<DebugHistory*>&)>& fn);

// Every registered history into a new file at path (a host path). Success
// only when the whole dump is in the file: SC_FILE_OPEN_ERROR when the file
// cannot be created, SC_FILE_WRITE_ERROR when a write, the flush or the close
// fails, SC_FAIL when the histories are not listed (before the start or after
// the shut-down; no file is made). Each failure is also printed.
StatusCode HistoryDumpAllToFile(const char* path);

// The folder under which "DebugFiles" is made: the root of medium 0. The file
// system registers it at start; until then the current folder is used.
using DebugHistoryRootFolderFunction = std::string (*)();
void DebugHistorySetRootFolderFunction(DebugHistoryRootFolderFunction function);
// <root>/DebugFiles/KXDDBGHSTY_<yyyymmdd-hhmmss>.log in local time. The path
// written is returned through writtenPath when given.
StatusCode HistoryDumpAllToDefaultFile(std::string* writtenPath = nullptr);

// Where entries take their time from: local time in milliseconds (since the
// epoch, in the program's time zone and clock setting). Tests put a clock of
// their own here; null restores the program's clock.
using DebugHistoryClock = std::int64_t (*)();
void DebugHistorySetClock(DebugHistoryClock clock);

// Returns the format unchanged (stands in for a log call).
const char* DebugHistoryPassFormat(const char* format, std::uint32_t word);
