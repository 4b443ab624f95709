#include "ISOBUSHandler/ISOProcessDataMessage.hpp"

#include <new>

int ISOProcessDataMessage::SetDataLength(std::uint32_t length)
{
    data.reset();
    dataLength = 0;
    if (length == 0)
        return 0;
    // A peer's announced length decides this size, so running out of memory
    // is an answer, not the end of the program.
    data.reset(new (std::nothrow) std::uint8_t[length]);
    if (!data)
        return 0;
    dataLength = length;
    return 1;
}
