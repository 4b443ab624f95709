#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIObjects/VIObjectRef.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"

class VIObjectPool;

// What the creating constructors share: their lists and texts cut to what a
// record's count and length fields can describe (the rest is logged, never
// written), and the append of the finished record to the pool data.
namespace virecord {

constexpr std::size_t kMaxListEntries = 255;
constexpr std::size_t kMaxTextLength = 0xFFFF;

std::vector<vtpoolwriter::Child> Children(const VIChildList& children, std::uint16_t id);
// Only the ids.
std::vector<std::uint16_t> Items(const VIChildList& items, std::uint16_t id);
std::vector<vtpoolwriter::MacroRef> Macros(const std::vector<VIMacroRef>& macros, std::uint16_t id);
std::string Text(const char* text, std::size_t length, std::uint16_t id);

// Builds the record and appends it; a record that cannot be built (no
// memory) is logged and left out, the object stays.
template <class Build> void Append(VIObjectPool* pool, std::uint16_t id, Build build);
void AppendBytes(VIObjectPool* pool, const vtpoolwriter::Bytes& record);
void LogNoMemory(std::uint16_t id);

template <class Build> void Append(VIObjectPool* pool, std::uint16_t id, Build build)
{
    if (pool == nullptr)
        return;
    try {
        AppendBytes(pool, build());
    } catch (const std::bad_alloc&) {
        LogNoMemory(id);
    }
}

} // namespace virecord
