#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Bytes as upper-case hex pairs with one space between them ("0A FF 00"), the
// form in which tests compare what went on the wire.
std::string HexText(const std::vector<std::uint8_t>& bytes);

} // namespace testsupport
