#pragma once

#include "OSWrapper/StatusCodes.hpp"

#include <cstddef>
#include <cstdint>

class IPCSerialize;
class VariableNumber;

// A VariableNumber in a message or record. The pointer form carries the
// addresses of the representation and units, which live until shut-down, and
// is only for messages and data objects within one run; the id form carries
// the representation's tag and the units' domain ids and is the one for
// anything stored or leaving the process.
//
// Pointer form: u32 valid flag (an invalid number ends here), f64 source
// value, then the representation, source unit and display unit (0 when none)
// as pointer-width addresses. Id form: u32 valid flag, f64 source value, u32
// representation tag, source unit id and display unit id (empty when none)
// as IPCSerialize strings.
namespace VariableNumberIPCHelper {

constexpr std::size_t kFlagSize = 4;
constexpr std::size_t kPointerFormSize = 4 + 8 + 3 * sizeof(void*);
constexpr std::size_t kIdFormFixedSize = 4 + 8 + 4 + 4 + 4;

std::uint32_t SerializeByPointer(IPCSerialize* pSerialize, const VariableNumber& number);
std::uint32_t DeserializeByPointer(IPCSerialize* pSerialize, VariableNumber* pvn);
std::uint32_t SerializeById(IPCSerialize* pSerialize, const VariableNumber& number);
std::uint32_t DeserializeById(IPCSerialize* pSerialize, VariableNumber* pvn);
// The id form as a stored record holds it: a form cut short
// (SC_BUFFER_TOO_SMALL) or naming a representation or unit this program does
// not have (SC_PARAMETER_ERROR) is answered by its status alone, without the
// failure report DeserializeById makes: a damaged file is no programming
// error. Read into a number of no value to keep.
std::uint32_t DeserializeStoredById(IPCSerialize* pSerialize, VariableNumber* pvn);

} // namespace VariableNumberIPCHelper
