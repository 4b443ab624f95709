#pragma once

#include <cstdint>

// The key of one handler registration. Keys order and compare by event type,
// object id and page handle only; the registration handle rides along so a
// registration can be found for removal. 0xFFFF in object id or page handle
// means "any" when registering and is also looked up as a value of its own.
class UIHandlerKey {
public:
    static constexpr std::uint32_t kNoHandle = 0x0FFFFFFF;

    UIHandlerKey() = default;
    UIHandlerKey(std::uint8_t eventType, std::uint16_t objectId, std::uint16_t pageHandle,
                 std::uint32_t registrationHandle = kNoHandle)
        : m_eventType(eventType), m_objectId(objectId), m_pageHandle(pageHandle), m_handle(registrationHandle)
    {
    }
    UIHandlerKey(const UIHandlerKey&) = default;
    UIHandlerKey& operator=(const UIHandlerKey&) = default;
    virtual ~UIHandlerKey() = default;

    void SetEventType(std::uint8_t type) { m_eventType = type; }
    void SetObjectId(std::uint16_t id) { m_objectId = id; }
    void SetPageHandle(std::uint16_t handle) { m_pageHandle = handle; }
    void SetRegistrationHandle(std::uint32_t handle) { m_handle = handle; }
    void SetObjectAndPage(std::uint16_t objectId, std::uint16_t pageHandle)
    {
        m_objectId = objectId;
        m_pageHandle = pageHandle;
    }

    std::uint8_t GetEventType() const { return m_eventType; }
    std::uint16_t GetObjectId() const { return m_objectId; }
    std::uint16_t GetPageHandle() const { return m_pageHandle; }
    std::uint32_t GetRegistrationHandle() const { return m_handle; }

    bool operator<(const UIHandlerKey& other) const
    {
        if (m_eventType != other.m_eventType)
            return m_eventType < other.m_eventType;
        if (m_objectId != other.m_objectId)
            return m_objectId < other.m_objectId;
        return m_pageHandle < other.m_pageHandle;
    }
    bool operator==(const UIHandlerKey& other) const
    {
        return m_eventType == other.m_eventType && m_objectId == other.m_objectId &&
               m_pageHandle == other.m_pageHandle;
    }

private:
    std::uint8_t m_eventType = 255;
    std::uint16_t m_objectId = 0xFFFF;
    std::uint16_t m_pageHandle = 0xFFFF;
    std::uint32_t m_handle = kNoHandle;
};
