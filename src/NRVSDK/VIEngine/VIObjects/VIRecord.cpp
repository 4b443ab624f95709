#include "VIObjects/VIRecord.hpp"

#include <new>

#include "OSWrapper/DebugPrint.hpp"
#include "VIAPI/VIObjectPool.hpp"

namespace virecord {
namespace {

template <class List> std::size_t Kept(const List& list, std::uint16_t id, const char* what)
{
    if (list.size() <= kMaxListEntries)
        return list.size();
    DebugPrintf("VIObject %u: %zu %s, only the first %zu written\n", unsigned(id), list.size(), what,
                kMaxListEntries);
    return kMaxListEntries;
}

} // namespace

std::vector<vtpoolwriter::Child> Children(const VIChildList& children, std::uint16_t id)
{
    std::vector<vtpoolwriter::Child> out;
    std::size_t left = Kept(children, id, "children");
    for (auto it = children.begin(); left > 0; ++it, --left)
        out.push_back({static_cast<std::uint16_t>(it->GetId()), it->GetX(), it->GetY()});
    return out;
}

std::vector<std::uint16_t> Items(const VIChildList& items, std::uint16_t id)
{
    std::vector<std::uint16_t> out;
    std::size_t left = Kept(items, id, "list items");
    for (auto it = items.begin(); left > 0; ++it, --left)
        out.push_back(static_cast<std::uint16_t>(it->GetId()));
    return out;
}

std::vector<vtpoolwriter::MacroRef> Macros(const std::vector<VIMacroRef>& macros, std::uint16_t id)
{
    std::vector<vtpoolwriter::MacroRef> out;
    const std::size_t kept = Kept(macros, id, "macros");
    for (std::size_t i = 0; i < kept; ++i)
        out.push_back({macros[i].GetEventId(), macros[i].GetMacroId()});
    return out;
}

std::string Text(const char* text, std::size_t length, std::uint16_t id)
{
    if (text == nullptr)
        return {};
    if (length > kMaxTextLength) {
        DebugPrintf("VIObject %u: text of %zu bytes cut to %zu\n", unsigned(id), length, kMaxTextLength);
        length = kMaxTextLength;
    }
    return std::string(text, length);
}

void AppendBytes(VIObjectPool* pool, const vtpoolwriter::Bytes& record)
{
    pool->AppendPoolData(record.data(), static_cast<std::uint32_t>(record.size()));
}

void LogNoMemory(std::uint16_t id) { DebugPrintf("VIObject %u: no memory for its record\n", unsigned(id)); }

} // namespace virecord
