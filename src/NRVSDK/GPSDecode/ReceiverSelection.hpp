#pragma once

#include "ISO11783/ISOName.hpp"

#include <cstdint>

// What the choice of the machine and the implement receiver looks at.
struct GpsCanCandidate {
    bool active = false;
    ISO_NAME name{};
    std::uint8_t sourceAddress = 0;
};

// Receiver slots 0 to 3 are CAN, 4 and 5 serial; -1 = none.
struct GpsRoles {
    int high = -1;
    int second = -1;
};

// A CAN receiver scores for the machine role by not being of the implement
// device class (2), sitting at the machine receiver's address (28) and
// carrying the maker's code; for the implement role by the implement class,
// the implement receiver's address (156) and the maker's code. Ties keep the
// lower slot; a lone implement-class receiver takes only the implement role.
// Serial receivers then fill the roles left empty, port slot order.
GpsRoles GpsSelectRoles(const GpsCanCandidate (&can)[4], const bool (&serialActive)[2]);
