#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UICommandRouter.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace uisupport_test {

using Bytes = std::vector<std::uint8_t>;

inline std::uint8_t Lo(std::uint32_t v) { return static_cast<std::uint8_t>(v); }
inline std::uint8_t Hi(std::uint32_t v) { return static_cast<std::uint8_t>(v >> 8); }

// Commands as ISO 11783-6 lays them out (bytes not given are 0xFF).
inline Bytes StringValue(std::uint16_t id, const std::string& text)
{
    Bytes b = {0xB3, Lo(id), Hi(id), Lo(text.size()), Hi(text.size())};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}
inline Bytes Numeric(std::uint16_t id, std::uint32_t v)
{
    return {0xA8, Lo(id), Hi(id), 0xFF, Lo(v), Hi(v), Lo(v >> 16), Hi(v >> 16)};
}
inline Bytes Attribute(std::uint16_t id, std::uint8_t attribute, std::uint32_t v)
{
    return {0xAF, Lo(id), Hi(id), attribute, Lo(v), Hi(v), Lo(v >> 16), Hi(v >> 16)};
}
inline Bytes ListItem(std::uint16_t list, std::uint8_t index, std::uint16_t item)
{
    return {0xB1, Lo(list), Hi(list), index, Lo(item), Hi(item), 0xFF, 0xFF};
}
inline Bytes EnableDisable(std::uint16_t id, bool enable)
{
    return {0xA1, Lo(id), Hi(id), std::uint8_t(enable ? 1 : 0), 0xFF, 0xFF, 0xFF, 0xFF};
}
inline Bytes ShowHide(std::uint16_t id, bool show)
{
    return {0xA0, Lo(id), Hi(id), std::uint8_t(show ? 1 : 0), 0xFF, 0xFF, 0xFF, 0xFF};
}
inline Bytes OpenForInput(std::uint16_t id) { return {0xA2, Lo(id), Hi(id), 0x00, 0xFF, 0xFF, 0xFF, 0xFF}; }
inline Bytes Escape() { return {0x92, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}; }
inline Bytes ChildMove(std::uint16_t parent, std::uint16_t child, int dy)
{
    return {0xA5, Lo(parent), Hi(parent), Lo(child), Hi(child), 127, std::uint8_t(127 + dy), 0xFF};
}

// Terminal messages as the router receives them.
inline Bytes ButtonActivation(std::uint16_t id, std::uint8_t code, std::uint16_t mask = 0xFFFF)
{
    return {0x01, code, Lo(id), Hi(id), Lo(mask), Hi(mask), 0x01, 0xFF};
}
inline Bytes NumberChange(std::uint16_t id, std::uint32_t v)
{
    return {0x05, Lo(id), Hi(id), 0xFF, Lo(v), Hi(v), Lo(v >> 16), Hi(v >> 16)};
}
inline Bytes StringChange(std::uint16_t id, const std::string& text)
{
    Bytes b = {0x08, Lo(id), Hi(id), Lo(text.size())};
    b.insert(b.end(), text.begin(), text.end());
    while (b.size() < 8)
        b.push_back(0xFF);
    return b;
}
inline Bytes EscMessage(std::uint16_t id) { return {0x04, Lo(id), Hi(id), 0x00, 0xFF, 0xFF, 0xFF, 0xFF}; }
inline Bytes NumberResponse(std::uint16_t id, std::uint8_t error, std::uint32_t v)
{
    return {0xA8, Lo(id), Hi(id), error, Lo(v), Hi(v), Lo(v >> 16), Hi(v >> 16)};
}
inline Bytes EnableResponse(std::uint16_t id, bool enabled, std::uint8_t error)
{
    return {0xA1, Lo(id), Hi(id), std::uint8_t(enabled ? 1 : 0), error, 0xFF, 0xFF, 0xFF};
}
inline Bytes StringValueReply(std::uint16_t id, const std::string& text)
{
    Bytes b = {0x66, Lo(id), Hi(id), Lo(text.size()), Hi(text.size())};
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

inline void Deliver(UIHandlerRouter& router, const Bytes& message)
{
    router.Decode(message.data(), static_cast<std::int32_t>(message.size()));
}

// The page events the command router posts, read from a queue of the
// test's own: {code, page handle}.
class PageEvents {
public:
    PageEvents() : m_queue(MsgQCreate(64, 64)) { CommandRouterSubscribe(m_queue); }
    ~PageEvents()
    {
        CommandRouterClearSubscribers();
        MsgQDelete(m_queue);
    }
    PageEvents(const PageEvents&) = delete;
    PageEvents& operator=(const PageEvents&) = delete;

    std::vector<std::pair<std::uint8_t, std::uint16_t>> Take()
    {
        std::vector<std::pair<std::uint8_t, std::uint16_t>> events;
        std::uint8_t b[64];
        int n;
        while ((n = MsgQReceive(m_queue, b, sizeof b, 0)) > 0)
            if (IPCMessage(b, std::size_t(n)).Type() == UISupportMessage)
                events.emplace_back(b[24], std::uint16_t(b[25] | b[26] << 8));
        return events;
    }

private:
    std::uint32_t m_queue;
};

// A page in the program's manager for as long as a test needs it: a name
// finds the first page registered under it, so the next test's page of that
// name must not find this one.
class ProgramPage {
public:
    explicit ProgramPage(const UIPageRef& page) : handle(MaskManagerRegisterPage(page)) {}
    ~ProgramPage() { MaskManagerUnregisterPage(handle); }
    ProgramPage(const ProgramPage&) = delete;
    ProgramPage& operator=(const ProgramPage&) = delete;

    const std::uint16_t handle;
};

} // namespace uisupport_test
