#include "ISO11783/ISOExternalNodes.hpp"

#include "OSWrapper/DebugPrint.hpp"

namespace {

void FreeRow(ISONodeEntry& e)
{
    e = ISONodeEntry{};
    e.address = ISO_NULL_ADDRESS;
    e.bus = 254;
}

}  // namespace

ISOExternalNodes::ISOExternalNodes(ISONodeEntry* table, std::uint32_t& endIndex) : m_table(table), m_end(endIndex) {}

std::uint32_t ISOExternalNodes::FindByName(std::uint8_t bus, const ISO_NAME& name) const
{
    for (std::uint32_t i = ISO_MAX_INTERNAL_NODES; i < m_end; ++i)
        if (m_table[i].inUse && m_table[i].bus == bus && ISONameEqual(m_table[i].name, name))
            return i;
    return ISO_NODE_TABLE_SIZE;
}

std::uint32_t ISOExternalNodes::TakeRow(bool mayReuse) const
{
    for (std::uint32_t i = ISO_MAX_INTERNAL_NODES; i < m_end; ++i)
        if (!m_table[i].inUse)
            return i;
    if (m_end < ISO_NODE_TABLE_SIZE)
        return m_end;
    if (!mayReuse)
        return ISO_NODE_TABLE_SIZE;
    for (std::uint32_t i = ISO_MAX_INTERNAL_NODES; i < m_end; ++i)
        if (m_table[i].address == ISO_NULL_ADDRESS && m_table[i].flags == 0)
            return i;
    return ISO_NODE_TABLE_SIZE;
}

void ISOExternalNodes::LogNotRecorded(std::uint8_t bus, std::uint8_t address, const ISO_NAME& name)
{
    const std::uint64_t value = ISONameToU64(name);
    for (std::uint32_t i = 0; i < m_loggedCount; ++i)
        if (m_logged[i] == value)
            return;
    m_logged[m_loggedNext] = value;
    m_loggedNext = (m_loggedNext + 1) % kLoggedNames;
    if (m_loggedCount < kLoggedNames)
        ++m_loggedCount;
    DebugPrintf("ISO: WARNING - NAME table full, claim of NAME %08x%08x from 0x%02x on bus %u not recorded\n",
                unsigned(value >> 32), unsigned(value & 0xFFFFFFFFu), unsigned(address), unsigned(bus));
}

bool ISOExternalNodes::RecordClaim(std::uint8_t bus, std::uint8_t address, const ISO_NAME& name)
{
    bool changed = false;
    std::uint32_t row = FindByName(bus, name);
    if (address != ISO_NULL_ADDRESS)
        for (std::uint32_t i = ISO_MAX_INTERNAL_NODES; i < m_end; ++i) {
            ISONodeEntry& e = m_table[i];
            if (i != row && e.inUse && e.bus == bus && e.address == address) {
                e.address = ISO_NULL_ADDRESS;
                changed = true;
            }
        }
    if (row != ISO_NODE_TABLE_SIZE) {
        if (m_table[row].address != address) {
            m_table[row].address = address;
            changed = true;
        }
        return changed;
    }
    // Taking another node's row only pays for a node that has an address to
    // be reached at.
    row = TakeRow(address != ISO_NULL_ADDRESS);
    if (row == ISO_NODE_TABLE_SIZE) {
        LogNotRecorded(bus, address, name);
        return changed;
    }
    if (row == m_end)
        ++m_end;
    ISONodeEntry& e = m_table[row];
    e = ISONodeEntry{};
    e.inUse = 1;
    e.address = address;
    e.bus = bus;
    e.name = name;
    return true;
}

bool ISOExternalNodes::DropAddress(std::uint8_t bus, const ISO_NAME& name)
{
    const std::uint32_t row = FindByName(bus, name);
    if (row == ISO_NODE_TABLE_SIZE || m_table[row].address == ISO_NULL_ADDRESS)
        return false;
    m_table[row].address = ISO_NULL_ADDRESS;
    return true;
}

void ISOExternalNodes::Clear()
{
    for (std::uint32_t i = ISO_MAX_INTERNAL_NODES; i < ISO_NODE_TABLE_SIZE; ++i)
        FreeRow(m_table[i]);
    m_end = ISO_MAX_INTERNAL_NODES;
    m_loggedCount = 0;
    m_loggedNext = 0;
}
