#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "NetworkInfo/CNIMPages.hpp"

class CNIMApp;
class DebugHistory;

// Pages for the tests without a terminal: they log every page call in the
// history "Network Info stand-in", and their two handlers do what the pages'
// bus selection does: the controllers page opens the engine on the first
// present CAN bus, scans it and lists its nodes by address; the bus page
// shows the first present bus; both run the data updater for their bus and
// log what it reports.
class CNIMPagesStandIn : public CNIMPages {
public:
    static constexpr std::uint32_t kVisibleRows = 6;

    explicit CNIMPagesStandIn(CNIMApp& app);

    std::uint32_t InitializeObjects(VI* client, char letter1, char letter2) override;
    std::uint32_t LoadLanguage(char letter1, char letter2) override;
    void ShowMask(std::uint16_t mask) override;
    void SetBusyCursor(bool on) override;
    void ShowExtendedViewIndicator(bool on) override;
    void ClearDetailLines() override;
    CMsgHandler& Handler(std::uint32_t index) override;
    bool ControllerAt(std::uint32_t index, std::uint8_t& address, std::int32_t& bus) override;
    std::uint32_t FirstVisible() override { return 0; }
    std::uint32_t VisibleRows() override { return kVisibleRows; }
    std::uint32_t CursorIndex() override { return m_cursor.load(); }

    // The operator moves the controllers list's cursor to a row (the "NIM"
    // task's work, done on the caller's thread).
    void MoveCursor(std::uint32_t row);
    std::vector<std::uint8_t> Listed() const;

private:
    class Handler_ : public CMsgHandler {
    public:
        Handler_(CNIMPagesStandIn& pages, std::uint32_t index) : CMsgHandler(index), m_pages(pages) {}
        std::uint32_t HandleEvent(const NIMEvent_T& event) override;
        std::uint32_t Enter() override;
        std::uint32_t Exit() override;
        void SelectBus(std::int32_t busId) override;
        void OnResetButton() override;

    private:
        CNIMPagesStandIn& m_pages;
    };

    std::int32_t FirstPresentBus(bool canOnly);
    void List(std::int32_t busId);
    void LogNodes(std::int32_t busId);
    void LogStatus(std::int32_t busId);

    CNIMApp& m_app;
    Handler_ m_controllers{*this, 0};
    Handler_ m_bus{*this, 1};
    mutable std::mutex m_lock;
    std::vector<std::uint8_t> m_listed;
    std::int32_t m_listedBus = -1;
    std::atomic<std::uint32_t> m_cursor{0};
};

DebugHistory& NIMStandInLog();
