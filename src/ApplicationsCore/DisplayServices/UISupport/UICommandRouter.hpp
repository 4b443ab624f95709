#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The display services' half of the road from the terminal to the handlers:
// it sees every terminal message of the application's working set, keeps a
// small picture of what is shown, turns some input into page events and
// forwards what the user interface needs, as UI support messages, to the
// queues subscribed to it. Used through the CommandRouter functions below,
// which serialise every caller on "CommandRouterAPISem".
class UICommandRouter {
public:
    UICommandRouter() = default;
    UICommandRouter(const UICommandRouter&) = delete;
    UICommandRouter& operator=(const UICommandRouter&) = delete;
    virtual ~UICommandRouter() = default;

    void HandleVTMessage(const std::uint8_t* bytes, std::int32_t length);
    void ForwardMessage(const std::uint8_t* bytes, std::int32_t length);
    // maskId: the data mask of a left-region page (event 118).
    void SendPageEvent(std::uint8_t code, std::uint16_t id, std::uint16_t maskId = 0xFFFF);
    void SendDataMaskEvent(std::uint8_t code, std::uint16_t maskId);
    void Subscribe(std::uint32_t queue);
    void ClearSubscribers() { m_subscribers.clear(); }
    void CompareVisibleMasks(const std::vector<std::uint16_t>& visible);
    void TerminalState(std::uint8_t ownAddress, std::uint8_t activeMaster, std::uint16_t maskId,
                       std::uint8_t state);

    const std::vector<std::uint16_t>& GetVisibleMasks() const { return m_visibleMasks; }
    const std::vector<std::uint32_t>& GetSubscribers() const { return m_subscribers; }
    bool IsPageShown() const { return m_pageShown; }
    std::uint16_t GetCurrentPage() const { return m_currentPage; }
    bool IsLeftPageShown() const { return m_leftPageShown; }
    std::uint16_t GetLeftPage() const { return m_leftPage; }
    std::uint16_t GetLeftPageMask() const { return m_leftPageMask; }
    bool IsWorkingSetActive() const { return m_workingSetActive; }

private:
    void MapReleasedKey(const std::uint8_t* bytes, std::int32_t length);
    bool IsLeftPageMask(std::uint16_t mask) const { return mask == m_leftPageMask || mask == m_previousLeftMask; }

    std::vector<std::uint16_t> m_visibleMasks;
    std::vector<std::uint32_t> m_subscribers;
    bool m_pageShown = false;
    std::uint16_t m_currentPage = 0xFFFF;
    bool m_leftPageShown = false;
    std::uint16_t m_leftPage = 0xFFFF;
    std::uint16_t m_leftPageMask = 0xFFFF;
    std::uint16_t m_previousLeftPage = 0xFFFF;
    std::uint16_t m_previousLeftMask = 0xFFFF;
    bool m_workingSetActive = false;
    bool m_stateEventSent = false;
};

// The program's router.
UICommandRouter& TheUICommandRouter();

// Callable from any task. Each takes the router's lock (created on first
// use), does its work on the program's router and gives the lock back;
// without the lock it does nothing.
void CommandRouterSubscribe(std::uint32_t queue);
void CommandRouterHandleVTMessage(const std::uint8_t* bytes, std::int32_t length);
void CommandRouterClearSubscribers();
void CommandRouterPageShown(std::uint16_t handle);
void CommandRouterPageHidden(std::uint16_t handle);
void CommandRouterLeftPageShown(std::uint16_t handle, std::uint16_t maskId);
void CommandRouterLeftPageHidden(std::uint16_t handle);
void CommandRouterWizardEnded();
void CommandRouterUnitSystemChanged(const std::string& name);
void CommandRouterLanguageChanged(const std::string& code);
void CommandRouterTerminalState(std::uint8_t ownAddress, std::uint8_t activeMaster, std::uint16_t maskId,
                                std::uint8_t state);
void CommandRouterVisibleMasks(const std::vector<std::uint16_t>& visible);
// Whether the terminal's last state named this display's working set active.
bool CommandRouterIsWorkingSetActive();
// At the end of the display services task; a later caller creates it anew.
void CommandRouterDestroyLock();
