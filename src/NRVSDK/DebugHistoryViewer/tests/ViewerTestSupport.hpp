#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistoryViewer/DebugHistoryList.hpp"
#include "TestSupport/OutputCapture.hpp"

using testsupport::OutputCapture;

// A list of histories that the viewer and the command see as the list of all.
class TestHistoryList {
public:
    explicit TestHistoryList(int count)
    {
        for (int i = 0; i < count; ++i) {
            m_names.push_back("History " + std::to_string(i));
            m_histories.push_back(std::make_unique<DebugHistory>(m_names.back().c_str(), 8, false, true));
        }
        for (auto& h : m_histories)
            m_list.push_back(h.get());
        s_current = this;
        DebugHistoryViewerSetListAccess(&Access);
    }
    ~TestHistoryList()
    {
        DebugHistoryViewerSetListAccess(nullptr);
        s_current = nullptr;
    }
    DebugHistory& operator[](std::size_t i) { return *m_histories[i]; }
    std::size_t Size() const { return m_histories.size(); }
    int Accesses() const { return m_accesses; }

private:
    static void Access(const DebugHistoryListAction& action)
    {
        std::lock_guard<std::mutex> guard(s_lock);
        ++s_current->m_accesses;
        action(s_current->m_list);
    }

    static inline TestHistoryList* s_current = nullptr;
    // Static, not a member: test objects reuse stack addresses, and the thread
    // checker would take a new lock at an old lock's address for the old one.
    static inline std::mutex s_lock;
    int m_accesses = 0;
    std::vector<std::string> m_names;  // histories keep at most 32 characters of their own
    std::vector<std::unique_ptr<DebugHistory>> m_histories;
    DebugHistoryList m_list;
};

// The history's entries as printed in dump format 2 (": message" lines).
inline std::string Lines(DebugHistory& history)
{
    while (history.GetDumpFormat() != 2)
        history.CycleDumpFormat();
    OutputCapture output;
    history.Print();
    const std::string text = output.Text();
    while (history.GetDumpFormat() != 0)
        history.CycleDumpFormat();
    return text;
}
