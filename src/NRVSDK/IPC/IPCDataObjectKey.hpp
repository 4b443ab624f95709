#pragma once

#include <cstdint>

#include "IPC/IPCIds.hpp"

// Names a data object kind by the message type of its updates. Kinds may
// derive their own key class.
class IPCDataObjectKey {
public:
    IPCDataObjectKey() = default;
    explicit IPCDataObjectKey(std::uint32_t value) : m_value(value) {}
    IPCDataObjectKey(const IPCDataObjectKey&) = default;
    IPCDataObjectKey& operator=(const IPCDataObjectKey&) = default;
    virtual ~IPCDataObjectKey() = default;

    // True when the other key exists and has the same value.
    virtual bool operator==(const IPCDataObjectKey* other) const { return other != nullptr && other->m_value == m_value; }
    bool operator==(const IPCDataObjectKey& other) const { return *this == &other; }

    std::uint32_t GetValue() const { return m_value; }
    void SetValue(std::uint32_t value) { m_value = value; }

private:
    std::uint32_t m_value = IPC_NULL_DATA_OBJECT_KEY;
};
