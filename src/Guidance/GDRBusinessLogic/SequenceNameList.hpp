#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_NameIDPair.hpp"

// The names and ids of the headland sequences, in the order the setup data
// list them, with the pending pair of a new sequence last. The sequence
// manager owns it and hands its address to the guidance pages
// (UI_MA_SEQUENCE_LIST); both sides go through the scoped reader or writer
// below, which hold the list's own lock, so a page never sees it half
// changed.
class SequenceNameList {
public:
    SequenceNameList() = default;
    SequenceNameList(const SequenceNameList&) = delete;
    SequenceNameList& operator=(const SequenceNameList&) = delete;

private:
    friend class SequenceNameListReader;
    friend class SequenceNameListWriter;

    mutable std::recursive_mutex m_lock;
    std::vector<BDC_NameIDPair> m_pairs;
};

// Locks the list from construction to destruction. Built on the list, or on
// a received UI_MA_SEQUENCE_LIST (the address at byte 24); without a list it
// reads as empty.
class SequenceNameListReader {
public:
    explicit SequenceNameListReader(const SequenceNameList* list);
    // The whole UI_MA_SEQUENCE_LIST message.
    SequenceNameListReader(const std::uint8_t* message, std::size_t size);
    ~SequenceNameListReader();
    SequenceNameListReader(const SequenceNameListReader&) = delete;
    SequenceNameListReader& operator=(const SequenceNameListReader&) = delete;

    bool HasList() const { return m_list != nullptr; }
    std::size_t Count() const;
    // A copy of pair i; none beyond the end.
    std::optional<BDC_NameIDPair> Get(std::size_t index) const;
    // The first pair whose id is zero: the new sequence not stored yet.
    std::optional<std::size_t> FindPending() const;

protected:
    SequenceNameList* m_list;
};

class SequenceNameListWriter : public SequenceNameListReader {
public:
    explicit SequenceNameListWriter(SequenceNameList* list) : SequenceNameListReader(list) {}
    SequenceNameListWriter(const std::uint8_t* message, std::size_t size) : SequenceNameListReader(message, size) {}

    // Names the new sequence's pending pair; false when there is none.
    bool NamePending(const std::string& name);
    void SetID(std::size_t index, const BDC_ERID& id);
    void Append(const BDC_NameIDPair& pair);
    void RemoveLast();
    void Clear();
};
