#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NetworkInfo/CNIMApp.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"

namespace nimtest {

// Pages that only record what the core asks of them.
class RecordingPages : public CNIMPages {
public:
    class PageHandler : public CMsgHandler {
    public:
        PageHandler(RecordingPages& pages, std::uint32_t index) : CMsgHandler(index), m_pages(pages) {}
        std::uint32_t HandleEvent(const NIMEvent_T& event) override
        {
            m_pages.Record("event " + std::to_string(Index()) + " " + std::to_string(event.source) + "/" +
                           std::to_string(event.type));
            return 0;
        }
        std::uint32_t Enter() override
        {
            m_pages.Record("enter " + std::to_string(Index()));
            return 0;
        }
        std::uint32_t Exit() override
        {
            if (IsActive())
                m_pages.Record("exit " + std::to_string(Index()));
            return 0;
        }

    private:
        RecordingPages& m_pages;
    };

    std::uint32_t InitializeObjects(VI*, char, char) override { return 0; }
    std::uint32_t LoadLanguage(char a, char b) override
    {
        Record(std::string("language ") + a + b);
        return 0;
    }
    void ShowMask(std::uint16_t mask) override { Record("mask " + std::to_string(mask)); }
    void SetBusyCursor(bool) override {}
    void ShowExtendedViewIndicator(bool) override {}
    void ClearDetailLines() override {}
    CMsgHandler& Handler(std::uint32_t index) override { return index == 0 ? m_handlers[0] : m_handlers[1]; }
    bool ControllerAt(std::uint32_t, std::uint8_t&, std::int32_t&) override { return false; }
    std::uint32_t FirstVisible() override { return 0; }
    std::uint32_t VisibleRows() override { return 0; }
    std::uint32_t CursorIndex() override { return 0; }

    void Record(const std::string& line)
    {
        std::lock_guard lock(m_lock);
        m_calls.push_back(line);
    }
    std::vector<std::string> Calls()
    {
        std::lock_guard lock(m_lock);
        return m_calls;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_calls;
    PageHandler m_handlers[2] = {{*this, 0}, {*this, 1}};
};

// Moves the clock on in small steps until the condition holds, leaving
// room for the tasks that wait on it.
inline bool StepUntil(const std::function<bool()>& pred, std::uint32_t boundMs = 60000)
{
    for (std::uint32_t moved = 0; moved < boundMs; moved += 2) {
        if (pred())
            return true;
        testsupport::SteppedTimerClock().Advance(2);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return pred();
}

// Runs work on a thread of its own while the clock moves.
inline void RunStepped(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread t([&] {
        work();
        done = true;
    });
    StepUntil([&] { return done.load(); }, 600000);
    t.join();
}

}  // namespace nimtest
