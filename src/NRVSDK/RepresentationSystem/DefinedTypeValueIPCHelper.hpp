#pragma once

#include "OSWrapper/StatusCodes.hpp"

#include <cstddef>
#include <cstdint>

class DefinedTypeValue;
class IPCSerialize;

// A DefinedTypeValue in a message or record: by pointer (the representation
// and the member as pointer-width addresses, 0 when none), for use within one
// run, or by id (u32 representation tag, u32 member tag; both 0 unless the
// value has a representation and a member), for anything stored or sent out.
namespace DefinedTypeValueIPCHelper {

constexpr std::size_t kPointerFormSize = 2 * sizeof(void*);
constexpr std::size_t kIdFormSize = 8;

std::uint32_t SerializeByPointer(IPCSerialize* pSerialize, const DefinedTypeValue& value);
std::uint32_t DeserializeByPointer(IPCSerialize* pSerialize, DefinedTypeValue* pdtv);
std::uint32_t SerializeById(IPCSerialize* pSerialize, const DefinedTypeValue& value);
std::uint32_t DeserializeById(IPCSerialize* pSerialize, DefinedTypeValue* pdtv);
// The id form as a stored record holds it: a form cut short
// (SC_BUFFER_TOO_SMALL) or naming a defined type this program does not have
// (SC_PARAMETER_ERROR) is answered by its status alone, without the failure
// report DeserializeById makes: a damaged file is no programming error.
std::uint32_t DeserializeStoredById(IPCSerialize* pSerialize, DefinedTypeValue* pdtv);

} // namespace DefinedTypeValueIPCHelper
