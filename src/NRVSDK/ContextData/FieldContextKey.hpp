#pragma once

#include "ContextData/ContextKey.hpp"

#include <cstdint>

// Keys a record by the field it belongs to: the 16 bytes of the field's
// entity id, all zero when made.
class FieldContextKey : public ContextKey {
public:
    static constexpr std::uint32_t VERSION = 1;
    static constexpr std::uint32_t ID_SIZE = 16;

    FieldContextKey() : ContextKey(VERSION) {}
    ~FieldContextKey() override = default;

    std::uint32_t GetSerializedSize() const override;
    std::uint32_t Serialize(IPCSerialize& serializer) const override;
    std::uint32_t Deserialize(IPCSerialize& serializer) override;
    bool IsSameKey(const ContextKey& other) const override;

    // The raw id bytes, as the field's entity id holds them.
    void SetFieldId(const std::uint8_t* id);
    const std::uint8_t* GetFieldId() const { return m_fieldId; }

private:
    std::uint8_t m_fieldId[ID_SIZE] = {};
};
