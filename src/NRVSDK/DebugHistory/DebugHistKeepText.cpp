/*
 * Looks up, counts and inserts texts under one mutex, so that concurrent callers with equal text
 * get the same pointer.
 */
#include "DebugHistory/DebugHistKeepText.hpp"

#include <functional>
#include <mutex>
#include <set>
#include <string>

const char* DebugHistoryKeepText(std::string_view text)
{
    struct Kept {
        std::mutex mutex;
        std::set<std::string, std::less<>> texts;  // nodes never move
        std::size_t bytes = 0;
    };
    // Never destroyed: histories are still dumped while statics go away.
    static Kept* const s_kept = new Kept;
    std::lock_guard<std::mutex> guard(s_kept->mutex);
    if (const auto found = s_kept->texts.find(text); found != s_kept->texts.end())
        return found->c_str();
    // Checked after the lookup, so a text already kept is still returned at the limit. The 1
    // counts the terminator.
    if (s_kept->bytes + text.size() + 1 > DEBUG_HIST_KEPT_TEXT_LIMIT)
        return DEBUG_HIST_TEXT_NOT_KEPT;
    s_kept->bytes += text.size() + 1;
    return s_kept->texts.emplace(text).first->c_str();
}
