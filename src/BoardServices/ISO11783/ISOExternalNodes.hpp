#pragma once

#include <array>
#include <cstdint>

#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"

// The rows of the node table that stand for nodes heard on the buses (from
// index ISO_MAX_INTERNAL_NODES up to the end index). A row is keyed by its
// NAME: a node that moves keeps its row, and so its handle, in every client
// that knows it. An address belongs to one row at a time: the last claim
// heard for it wins, because a live holder defends its address with a claim
// of its own at once, while one that has left never answers and would keep
// the address for good.
//
// Callers hold the stack lock; the table and the end index are the stack's.
class ISOExternalNodes {
public:
    ISOExternalNodes(ISONodeEntry* table, std::uint32_t& endIndex);

    // A claim heard from the bus: the NAME's row (found, or taken) gets the
    // address, and every other row on that bus that held it is left without
    // one. True when a row appeared or an address changed hands.
    bool RecordClaim(std::uint8_t bus, std::uint8_t address, const ISO_NAME& name);
    // A claimant that lost the address to one of the display's own nodes: it
    // must leave, so its row (if any) is left without an address.
    bool DropAddress(std::uint8_t bus, const ISO_NAME& name);
    // Every row free again; what was logged may be logged again.
    void Clear();

private:
    std::uint32_t FindByName(std::uint8_t bus, const ISO_NAME& name) const;
    // A free row, a new one at the end, or (with the table full) the first
    // row that holds no address and that no client has marked with a flag:
    // a marked row still means something to whoever marked it. The table
    // size when there is none.
    std::uint32_t TakeRow(bool mayReuse) const;
    void LogNotRecorded(std::uint8_t bus, std::uint8_t address, const ISO_NAME& name);

    ISONodeEntry* m_table;
    std::uint32_t& m_end;
    // NAMEs already reported as not recorded, so that a node repeating its
    // claim into a full table is reported once, not at every claim.
    static constexpr std::uint32_t kLoggedNames = 16;
    std::array<std::uint64_t, kLoggedNames> m_logged{};
    std::uint32_t m_loggedCount = 0;
    std::uint32_t m_loggedNext = 0;
};
