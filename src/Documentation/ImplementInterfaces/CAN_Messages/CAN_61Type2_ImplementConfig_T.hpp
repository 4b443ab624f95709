#pragma once

#include "CAN_Messages/CAN_MessageBase.hpp"

#include <cstdint>

// The implement configuration. Its layout depends on the controller that
// sends it (0xC0 seeding, 0xCE fertilizer, 0xC4 air cart); for any other
// sender the accessors give neutral values (counts 0, indexes 255). A count
// outside its range (below 4 at 0xC0, 1 or 2 at 0xCE) makes the frame
// invalid: it comes from the bus and must not be used to index anything.
class CAN_61Type2_ImplementConfig_T : public CAN_MessageBase {
public:
    explicit CAN_61Type2_ImplementConfig_T(const CAN_MessageBase& message);

    std::uint8_t GetFirstMeterCount() const;
    std::uint8_t GetSecondMeterCount() const;
    bool GetFlag() const;
    std::uint8_t GetMessageIndex() const;
    std::uint8_t GetIndexHighBits() const;
    std::uint8_t GetMeterMask() const;
    std::uint8_t GetLastMessageIndex() const;
    bool IsValid() const;
    // Bytes 2 to 7 read as three (id, value) pairs: the value of the last
    // pair with this id, 0 when none has it.
    std::uint8_t GetPairValue(std::uint8_t id) const;
};
