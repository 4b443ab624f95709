#pragma once

// A key and a data class of the simplest layouts, for the context store's
// tests and its fuzz entry point.

#include "ContextData/ContextData.hpp"
#include "ContextData/ContextKey.hpp"
#include "IPC/IPCSerialize.hpp"

#include <cstdint>
#include <string>

// A key of one 32-bit id whose layout version a test can choose.
class IdKey : public ContextKey {
public:
    explicit IdKey(std::int32_t id, std::uint32_t version = 1) : ContextKey(version), m_id(id) {}
    std::uint32_t GetSerializedSize() const override { return ContextKey::GetSerializedSize() + 4; }
    std::uint32_t Serialize(IPCSerialize& s) const override
    {
        std::uint32_t rc = ContextKey::Serialize(s);
        return rc != 0 ? rc : s.WriteBytes(&m_id, 4);
    }
    std::uint32_t Deserialize(IPCSerialize& s) override
    {
        std::uint32_t rc = ContextKey::Deserialize(s);
        return rc != 0 ? rc : s.ReadBytes(&m_id, 4);
    }
    bool IsSameKey(const ContextKey& other) const override
    {
        auto* key = dynamic_cast<const IdKey*>(&other);
        return key != nullptr && key->m_id == m_id;
    }
    std::int32_t m_id;
};

// Data of a text whose length the tests vary.
class TextData : public ContextData {
public:
    explicit TextData(std::string text = "", std::uint32_t version = 1)
        : ContextData(version), m_text(std::move(text))
    {
    }
    std::uint32_t GetSerializedSize() const override
    {
        return ContextData::GetSerializedSize() + 4 + std::uint32_t(m_text.size());
    }
    std::uint32_t Serialize(IPCSerialize& s) const override
    {
        std::uint32_t rc = ContextData::Serialize(s);
        return rc != 0 ? rc : s.WriteString(m_text);
    }
    std::uint32_t Deserialize(IPCSerialize& s) override
    {
        std::uint32_t rc = ContextData::Deserialize(s);
        return rc != 0 ? rc : s.ReadString(m_text);
    }
    std::string m_text;
};
