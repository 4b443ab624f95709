#include "TestSupport/HexText.hpp"

#include <cstdio>

namespace testsupport {

std::string HexText(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    char part[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(part, sizeof part, "%02X ", b);
        text += part;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

} // namespace testsupport
