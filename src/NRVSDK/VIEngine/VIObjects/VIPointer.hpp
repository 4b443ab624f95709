#pragma once

#include <cstdint>

#include "VIAPI/VIObject.hpp"

class VIPointer : public VIObject {
public:
    VIPointer(VIObjectPool* pool, std::uint16_t id, std::uint16_t value);
    VIPointer(VIObjectPool* pool, std::uint16_t id);

    std::uint8_t GetType() const override { return 27; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    // Points the pointer at another object.
    virtual std::uint32_t ChangeValue(std::uint16_t objectId);
    virtual std::uint32_t OnChangeValueResponse(std::uint16_t objectId, std::uint8_t errorCode);
};
