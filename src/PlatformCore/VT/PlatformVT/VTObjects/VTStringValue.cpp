/*
 * Checks the declared text length against the message before handing out a pointer, and leaves
 * complete false when either check fails.
 */
#include "VTObjects/VTStringValue.hpp"

#include "MessageLibrary/VTMessage.hpp"

namespace {
constexpr std::uint32_t kTextOffset = 5;
}

VTStringValue VTReadStringValue(const VTMessage& message)
{
    VTStringValue value;
    if (message.GetMessageLength() < kTextOffset)
        return value;
    const std::uint16_t length = message.GetUSHRT(3);
    // A length of 4 needs at least 9 bytes.
    if (kTextOffset + std::uint32_t{length} > message.GetMessageLength())
        return value;
    value.length = length;
    value.text = length > 0 ? message.GetDataAt(kTextOffset) : nullptr;
    value.complete = true;
    return value;
}
