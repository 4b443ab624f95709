/*
 * Packs macro references into a caller's buffer, which must hold two bytes for each.
 */
#include "VIAPI/VIMacroRef.hpp"

std::uint32_t VIWriteMacroList(const std::vector<VIMacroRef>& macros, std::uint8_t* out)
{
    std::uint32_t written = 0;
    for (const VIMacroRef& macro : macros) {
        out[written++] = macro.GetEventId();
        out[written++] = macro.GetMacroId();
    }
    return written;
}
