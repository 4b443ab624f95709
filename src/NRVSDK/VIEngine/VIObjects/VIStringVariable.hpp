#pragma once

#include <cstdint>

#include "VIAPI/VIObject.hpp"

class VIStringVariable : public VIObject {
public:
    // A text above 65535 bytes is cut to what the length field holds.
    VIStringVariable(VIObjectPool* pool, std::uint16_t id, std::uint32_t length, const char* text);
    VIStringVariable(VIObjectPool* pool, std::uint16_t id);

    std::uint8_t GetType() const override { return 22; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeStringValue(const char* text, std::uint32_t length);
    // The operator entered a text: only the bytes the message holds.
    virtual std::uint32_t OnStringValue(const std::uint8_t* text, std::uint8_t length);
    virtual std::uint32_t OnChangeStringValueResponse(std::uint8_t errorCode);
};
