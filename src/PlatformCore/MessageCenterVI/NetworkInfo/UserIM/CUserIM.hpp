#pragma once

#include <atomic>
#include <cstdint>

#include "NetworkInfo/NIMEvent.hpp"

class CNIMApp;
class CMsgHandler;

// The Network Info task's side: start-up, the event loop, switching between
// the two pages, suspend and resume, and the long press of the controllers
// key that turns the hidden view on.
class CUserIM {
public:
    explicit CUserIM(CNIMApp& app) : m_app(app) {}
    CUserIM(const CUserIM&) = delete;
    CUserIM& operator=(const CUserIM&) = delete;

    std::uint32_t Initialize();
    std::uint32_t Run();
    std::uint32_t Suspend();
    std::uint32_t Resume();
    std::uint32_t SelectHandler(std::uint32_t index);
    std::uint32_t HandleToolEvent(const NIMEvent_T& event);
    void TrackLongPress(std::uint16_t button, bool pressed);

    // Read by the message center's thread.
    bool IsBusy() const { return m_busy; }
    bool IsSuspended() const { return m_suspended; }
    bool HiddenView() const { return m_hiddenView; }
    bool ClearRequested() const { return m_clearRequested; }
    std::uint32_t LongPressState() const { return m_longPress; }
    CMsgHandler* ActiveHandler() const { return m_active; }
    std::uint8_t SelectedAddress() const { return m_selectedAddress; }
    void SetSelectedAddress(std::uint8_t address) { m_selectedAddress = address; }
    std::int32_t SelectedBus() const { return m_selectedBus; }
    void SetSelectedBus(std::int32_t bus) { m_selectedBus = bus; }

private:
    void Started();
    void BusyCursor(bool on);
    std::uint32_t Fail(std::uint32_t code);

    CNIMApp& m_app;
    CMsgHandler* m_active = nullptr;
    std::atomic<bool> m_suspended{true};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_clearRequested{false};
    std::uint32_t m_longPress = 0;
    std::uint32_t m_pressStart = 0;
    std::uint32_t m_startTime = 0;
    std::atomic<bool> m_hiddenView{false};
    std::atomic<std::int32_t> m_selectedBus{-1};
    std::atomic<std::uint8_t> m_selectedAddress{255};
};
