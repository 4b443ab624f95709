#pragma once

#include <cstdint>

class VTMessage;

// A client-side mirror of one object of a client's own pool, held by its
// VIObjectPool under its object id. The pool hands it the terminal's
// messages that name it.
class VIObject {
public:
    virtual ~VIObject() = default;
    virtual std::uint16_t GetObjectId() const = 0;
    // The ISO 11783-6 object type (0 to 33).
    virtual std::uint8_t GetType() const = 0;
    virtual std::uint32_t HandleMessage(VTMessage* message) = 0;
};
