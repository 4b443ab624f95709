#include "DebugHistory/DebugHistory.hpp"

#include <algorithm>
#include <cstring>
#include <list>
#include <thread>
#include <vector>

#include "FileSystem/FSFiles.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Dumps show the time of day six hours back.
constexpr std::int64_t kDumpTimeShift = 21600;
constexpr std::size_t kLineSize = 512;
constexpr std::size_t kFileBufferSize = 2048;

std::atomic<DebugHistoryClock> g_clock{nullptr};

// The list of all histories and the module's state. Never destroyed: static
// histories of other modules unregister from their destructors at exit.
struct Registry {
    std::mutex mutex;  // guards the fields below
    std::vector<DebugHistory*> list;
    MutualExclusionSemaphore* listLock = nullptr;  // "ListOfAllLock" between init and shut-down
    bool initialised = false;
    std::mutex lifeMutex;  // serialises init and shut-down
    std::uint32_t major = 0, minor = 0, build = 0;
    const char* label = "";
    const char* buildTime = "";
    // Entries point at these texts, so every text ever set stays.
    std::list<std::string> texts;
    DebugHistoryRootFolderFunction rootFolder = nullptr;
};

Registry& Reg()
{
    static auto* registry = new Registry;
    return *registry;
}

MutualExclusionSemaphore* ListLock()
{
    auto& r = Reg();
    std::lock_guard<std::mutex> guard(r.mutex);
    return r.listLock;
}

std::vector<DebugHistory*> ListCopy()
{
    auto& r = Reg();
    std::lock_guard<std::mutex> guard(r.mutex);
    return r.list;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// One reading gives the second and the millisecond both: taken apart (or from
// two clocks) an entry near a second's end shows the next second's
// milliseconds and the dump looks out of order.
void Stamp(DebugHistElement& slot)
{
    const DebugHistoryClock clock = g_clock.load(std::memory_order_relaxed);
    const std::int64_t ms = clock != nullptr ? clock() : DateTime::SystemLocalMilliseconds();
    const std::int64_t seconds = FloorDiv(ms, 1000);
    slot.secondsOfDay = static_cast<std::uint32_t>(seconds - FloorDiv(seconds, kSecondsPerDay) * kSecondsPerDay);
    slot.reserved = 0;
    slot.millisecond = static_cast<std::uint32_t>(ms - seconds * 1000);
}

struct VersionWords {
    std::uint32_t major, minor, build;
    const char* label;
    const char* buildTime;
};

VersionWords Version()
{
    auto& r = Reg();
    std::lock_guard<std::mutex> guard(r.mutex);
    return {r.major, r.minor, r.build, r.label, r.buildTime};
}

}  // namespace

DebugHistory::DebugHistory(const char* name, std::uint32_t entries, bool threadSafe, bool enabled)
    : m_queue(entries), m_enabled(enabled), m_lock(threadSafe ? std::make_unique<std::mutex>() : nullptr)
{
    std::memset(m_name, 0, sizeof(m_name));
    if (name != nullptr)
        std::strncpy(m_name, name, DEBUG_HIST_NAME_LENGTH);
}

DebugHistory::~DebugHistory()
{
    // A history that goes away must not be dumped afterwards; a dump under way
    // holds the list lock, so wait for it.
    MutualExclusionSemaphore* lock = ListLock();
    if (lock != nullptr)
        lock->Take();
    {
        auto& r = Reg();
        std::lock_guard<std::mutex> guard(r.mutex);
        r.list.erase(std::remove(r.list.begin(), r.list.end(), this), r.list.end());
    }
    if (lock != nullptr)
        lock->Give();
}

void DebugHistory::Append(const char* format, const std::uint64_t* words, std::size_t count)
{
    if (count > DEBUG_HIST_MAX_ARGS)
        count = DEBUG_HIST_MAX_ARGS;
    // Announcing the append before looking at the flag lets Disable wait for
    // appends that saw the history enabled, without a lock on this path.
    m_writers.fetch_add(1);
    if (m_enabled.load()) {
        std::unique_lock<std::mutex> guard;
        if (m_lock)
            guard = std::unique_lock<std::mutex>(*m_lock);
        if (DebugHistElement* slot = m_queue.NextSlot()) {
            slot->format = format;
            for (std::size_t i = 0; i < DEBUG_HIST_MAX_ARGS; ++i)
                slot->args[i] = i < count ? words[i] : 0;
            // Under the lock: the ring's order is then the order of the times.
            Stamp(*slot);
        }
    }
    m_writers.fetch_sub(1, std::memory_order_release);

    if (this == &DebugHistorySevereLog()) {
        char message[kLineSize];
        DebugHistFormatMessage(message, kLineSize - 1, format, words, count);  // at most 510 characters
        DebugPrintf("MESSAGE ADDED TO SEVERE LOG\n   %s\n", message);
    }
}

void DebugHistory::Enable()
{
    m_enabled.store(true);
}

void DebugHistory::Disable()
{
    m_enabled.store(false);
    while (m_writers.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

// Holds the history still for one reader and puts its enabled state back.
class DebugHistory::ReadPause {
public:
    explicit ReadPause(DebugHistory& history) : m_history(history), m_guard(history.m_readLock)
    {
        m_wasEnabled = history.IsEnabled();
        history.Disable();
    }
    ~ReadPause()
    {
        if (m_wasEnabled)
            m_history.Enable();
    }
    ReadPause(const ReadPause&) = delete;
    ReadPause& operator=(const ReadPause&) = delete;
    void EnableAfterwards() { m_wasEnabled = true; }

private:
    DebugHistory& m_history;
    std::lock_guard<std::mutex> m_guard;
    bool m_wasEnabled = false;
};

void DebugHistory::Clear()
{
    ReadPause pause(*this);
    m_queue.Clear();
}

void DebugHistory::ResetAndStart()
{
    ReadPause pause(*this);
    m_queue.Clear();
    pause.EnableAfterwards();
}

void DebugHistory::CycleDumpFormat()
{
    m_dumpFormat.store((m_dumpFormat.load() + 1) % 4);
}

std::size_t DebugHistory::FormatEntry(const DebugHistElement& entry, char* buffer, std::size_t size) const
{
    const bool withTime = GetDumpFormat() < 2;
    const std::size_t prefix = withTime ? 16 : 2;
    if (buffer == nullptr || size < prefix + 2) {
        if (buffer != nullptr && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    std::size_t pos = 0;
    if (withTime) {
        std::int64_t s = static_cast<std::int64_t>(entry.secondsOfDay % kSecondsPerDay) - kDumpTimeShift;
        if (s < 0)
            s += kSecondsPerDay;
        const std::uint32_t ms = entry.millisecond;
        const char text[] = {
            static_cast<char>('0' + (s / 36000) % 3), static_cast<char>('0' + (s / 3600) % 10), ':',
            static_cast<char>('0' + (s / 600) % 6),   static_cast<char>('0' + (s / 60) % 10),   ':',
            static_cast<char>('0' + (s / 10) % 6),    static_cast<char>('0' + s % 10),          '.',
            static_cast<char>('0' + (ms / 100) % 10), static_cast<char>('0' + (ms / 10) % 10),  static_cast<char>('0' + ms % 10),
            ' ',                                      ':',
        };
        std::memcpy(buffer, text, sizeof(text));
        pos = sizeof(text);
    }
    buffer[pos++] = ':';
    buffer[pos++] = ' ';
    const std::size_t room = size - prefix - 2;
    const std::size_t n = DebugHistFormatMessage(buffer + prefix, room + 1, entry.format, entry.args.data(),
                                                 entry.args.size());
    if (n > room)
        pos = prefix - 1;  // the message is left out, and the prefix's last space with it
    else
        pos = prefix + n;
    buffer[pos++] = '\n';
    buffer[pos] = '\0';
    return pos;
}

void DebugHistory::WriteToFile(std::FILE* file)
{
    if (file == nullptr)
        return;
    ReadPause pause(*this);
    char buffer[kFileBufferSize];
    std::size_t gathered = 0;
    const std::uint32_t count = m_queue.GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (gathered + kLineSize >= kFileBufferSize) {
            std::fwrite(buffer, 1, gathered, file);
            gathered = 0;
        }
        gathered += FormatEntry(m_queue.Entry(i), buffer + gathered, kFileBufferSize - gathered);
    }
    if (gathered > 0)
        std::fwrite(buffer, 1, gathered, file);
}

void DebugHistory::Print()
{
    ReadPause pause(*this);
    const std::uint32_t count = m_queue.GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        char line[kLineSize];
        FormatEntry(m_queue.Entry(i), line, sizeof(line));
        DebugPrintf("%s", line);
    }
}

DebugHistory& DebugHistorySevereLog()
{
    // Not destroyed at exit: other modules' destructors may still log.
    static auto* history = new DebugHistory("Severe Log", 256, true, true);
    return *history;
}

DebugHistory& DebugHistoryIPCDebug()
{
    // Every task logs its message traffic here, so it must be thread-safe.
    static auto* history = new DebugHistory("IPC Debug", 1024, true, true);
    return *history;
}

StatusCode DebugHistoryRegister(DebugHistory* history)
{
    if (history == nullptr)
        return SC_PARAMETER_ERROR;
    MutualExclusionSemaphore* lock = ListLock();
    if (lock == nullptr)
        DebugPrintf("ERROR - DebugHistoryInit() needs to be called before using DebugHistory.\n");
    else
        lock->Take();
    {
        auto& r = Reg();
        std::lock_guard<std::mutex> guard(r.mutex);
        r.list.push_back(history);
    }
    if (lock == nullptr)
        DebugPrintf("ERROR - DebugHistoryInit() needs to be called before using DebugHistory.\n");
    else
        lock->Give();
    return SC_SUCCESS;
}

void DebugHistorySetVersion(const DebugHistoryVersion& version)
{
    auto& r = Reg();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.major = version.major;
    r.minor = version.minor;
    r.build = version.build;
    r.label = r.texts.emplace_back(version.label != nullptr ? version.label : "").c_str();
    r.buildTime = r.texts.emplace_back(version.buildTime != nullptr ? version.buildTime : "").c_str();
}

void DebugHistoryInit(std::uint32_t)
{
    auto& r = Reg();
    std::lock_guard<std::mutex> life(r.lifeMutex);
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        if (r.initialised)
            return;
        r.listLock = new MutualExclusionSemaphore("ListOfAllLock");
    }
    DebugHistoryRegister(&DebugHistorySevereLog());
    const VersionWords v = Version();
    DebugHistoryLog(DebugHistorySevereLog(), "Version %u.%u.%u %s built on %s", v.major, v.minor, v.build, v.label,
                    v.buildTime);
    std::lock_guard<std::mutex> guard(r.mutex);
    r.initialised = true;
}

void DebugHistoryShutdown()
{
    auto& r = Reg();
    std::lock_guard<std::mutex> life(r.lifeMutex);
    MutualExclusionSemaphore* lock;
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        if (!r.initialised)
            return;
        lock = r.listLock;
    }
    lock->Take();
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        r.list.clear();
        r.listLock = nullptr;
        r.initialised = false;
    }
    lock->Give();
    delete lock;
}

void DebugHistoryWithListOfAll(const std::function<void(const std::vector<DebugHistory*>&)>& fn)
{
    // The shut-down deletes the list lock: it waits for this reader, and a
    // reader after it finds no lock and an empty list.
    std::lock_guard<std::mutex> life(Reg().lifeMutex);
    MutualExclusionSemaphore* lock = ListLock();
    if (lock != nullptr)
        lock->Take();
    const std::vector<DebugHistory*> histories = ListCopy();
    fn(histories);
    if (lock != nullptr)
        lock->Give();
}

StatusCode HistoryDumpAllToFile(const char* path)
{
    const VersionWords v = Version();
    DebugHistoryLog(DebugHistorySevereLog(), "DebugHistory: HistoryDumpAllToFile start (Version %u.%u.%u %s built on %s)",
                    v.major, v.minor, v.build, v.label, v.buildTime);
    StatusCode status = SC_SUCCESS;
    const char* shown = path != nullptr ? path : "";
    {
        // Held for the whole dump: a shut-down that empties the list waits for
        // the dump to end, so a dump holds either every history or none.
        auto& r = Reg();
        std::lock_guard<std::mutex> life(r.lifeMutex);
        bool listed;
        {
            std::lock_guard<std::mutex> guard(r.mutex);
            listed = r.initialised;
        }
        std::FILE* file = nullptr;
        if (!listed) {
            DebugPrintf("Histories are not available (shut down); nothing written to %s\n\r", shown);
            status = SC_FAIL;
        } else if ((file = path != nullptr ? FSOpenFile(path, "w") : nullptr) == nullptr) {
            DebugPrintf("Opening file %s failed\n\r", shown);
            status = SC_FILE_OPEN_ERROR;
        } else {
            MutualExclusionSemaphore* lock = ListLock();
            lock->Take();
            const std::vector<DebugHistory*> histories = ListCopy();
            for (std::size_t i = 0; i < histories.size(); ++i) {
                std::fprintf(file, "\n\n\nHistory %d: %s *********************************\n", static_cast<int>(i),
                             histories[i]->GetName());
                histories[i]->WriteToFile(file);
            }
            lock->Give();
            // A full disk or a lost medium shows in the stream's error flag,
            // or only when the last buffer goes out at the flush or close.
            bool whole = std::ferror(file) == 0;
            whole = std::fflush(file) == 0 && whole;
            whole = std::fclose(file) == 0 && whole;
            if (!whole) {
                DebugPrintf("Writing file %s failed; the dump is incomplete\n\r", shown);
                status = SC_FILE_WRITE_ERROR;
            }
        }
    }
    DebugHistoryLog(DebugHistorySevereLog(), "DebugHistory: HistoryDumpAllToFile end");
    return status;
}

void DebugHistorySetRootFolderFunction(DebugHistoryRootFolderFunction function)
{
    auto& r = Reg();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.rootFolder = function;
}

StatusCode HistoryDumpAllToDefaultFile(std::string* writtenPath)
{
    DebugHistoryRootFolderFunction rootFolder;
    {
        auto& r = Reg();
        std::lock_guard<std::mutex> guard(r.mutex);
        rootFolder = r.rootFolder;
    }
    const std::string folder = (rootFolder != nullptr ? rootFolder() : std::string(".")) + "/DebugFiles";
    FSCreateDirectoryTree(folder.c_str(), false);
    const DateTime now = DateTime::Now();
    char name[64];
    std::snprintf(name, sizeof(name), "KXDDBGHSTY_%04u%02u%02u-%02u%02u%02u.log", unsigned{now.GetLocalYear()},
                  unsigned{now.GetLocalMonth()}, unsigned{now.GetLocalDay()}, unsigned{now.GetLocalHour()},
                  unsigned{now.GetLocalMinute()}, unsigned{now.GetLocalSecond()});
    const std::string path = folder + "/" + name;
    if (writtenPath != nullptr)
        *writtenPath = path;
    return HistoryDumpAllToFile(path.c_str());
}

void DebugHistorySetClock(DebugHistoryClock clock)
{
    g_clock.store(clock, std::memory_order_relaxed);
}

const char* DebugHistoryPassFormat(const char* format, std::uint32_t)
{
    return format;
}
