#pragma once

#include <cstdint>

#include "VIAPI/VIObject.hpp"

class VINumberVariable : public VIObject {
public:
    VINumberVariable(VIObjectPool* pool, std::uint16_t id, std::uint32_t value);
    VINumberVariable(VIObjectPool* pool, std::uint16_t id);

    std::uint8_t GetType() const override { return 21; }
    // Messages other than its own two are dropped without a hook.
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeValue(std::uint32_t value);
    virtual std::uint32_t OnChangeValueResponse(std::uint32_t value, std::uint8_t errorCode);
    // The operator changed the value.
    virtual std::uint32_t OnValueChanged(std::uint32_t value);
};
