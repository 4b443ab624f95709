#pragma once

#include <cstdint>

#include "NetworkInfo/NIMEvent.hpp"

class VI;

// A page's event handler. Every operation returns 0 or an error code.
class CMsgHandler {
public:
    explicit CMsgHandler(std::uint32_t index) : m_index(index) {}
    virtual ~CMsgHandler() = default;
    virtual std::uint32_t Activate()
    {
        m_active = true;
        return 0;
    }
    virtual std::uint32_t HandleEvent(const NIMEvent_T& event) = 0;
    virtual std::uint32_t Enter() { return 0; }
    virtual std::uint32_t Exit() { return 0; }
    virtual void Deactivate() { m_active = false; }
    virtual void SelectBus(std::int32_t busId) { (void)busId; }
    virtual void OnResetButton() {}

    std::uint32_t Index() const { return m_index; }
    bool IsActive() const { return m_active; }

private:
    std::uint32_t m_index;
    bool m_active = false;
};

// The pages of the tool as the core sees them: the object pool, the two
// handlers (0 controllers page, 1 bus page) and the controllers list.
class CNIMPages {
public:
    virtual ~CNIMPages() = default;

    virtual std::uint32_t InitializeObjects(VI* client, char letter1, char letter2) = 0;
    virtual std::uint32_t LoadLanguage(char letter1, char letter2) = 0;
    virtual void ShowMask(std::uint16_t mask) = 0;
    virtual void SetBusyCursor(bool on) = 0;
    virtual void ShowExtendedViewIndicator(bool on) = 0;
    virtual void ClearDetailLines() = 0;
    virtual CMsgHandler& Handler(std::uint32_t index) = 0;

    // The controllers list: the item at an index (its address and bus),
    // the first visible index, the number of visible rows and the cursor.
    virtual bool ControllerAt(std::uint32_t index, std::uint8_t& address, std::int32_t& bus) = 0;
    virtual std::uint32_t FirstVisible() = 0;
    virtual std::uint32_t VisibleRows() = 0;
    virtual std::uint32_t CursorIndex() = 0;
};
