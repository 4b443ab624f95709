#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/ClientAssociation.hpp"
#include "OSWrapper/StatusCodes.hpp"

// What an object of the business logic sends, kept in one journal by a
// recorder per destination, and the images the tests expect.
namespace gdrbltest {

using Bytes = std::vector<std::uint8_t>;

struct Journaled {
    std::uint32_t to;
    std::int32_t timeout;
    Bytes bytes;

    std::uint32_t Type() const { return Word(0); }
    std::uint32_t Word(std::size_t at) const
    {
        std::uint32_t w = 0;
        std::memcpy(&w, bytes.data() + at, 4);
        return w;
    }
    double Double(std::size_t at) const
    {
        double d = 0;
        std::memcpy(&d, bytes.data() + at, 8);
        return d;
    }
    // The event of a page message, else the message type.
    std::uint32_t Kind() const { return Type() == MT_GDR_UI_UPDATE ? Word(20) : Type(); }
};

// One destination; every recorder of a test writes into one journal.
class JournalRecorder : public ClientAssociation {
public:
    JournalRecorder(std::vector<Journaled>& journal, std::uint32_t to) : ClientAssociation(0), m_journal(journal), m_to(to) {}
    std::uint32_t SendMessage(const void* message, std::int32_t timeout, std::uint32_t) override
    {
        const auto* b = static_cast<const std::uint8_t*>(message);
        std::uint32_t length = 0;
        std::memcpy(&length, b + 4, 4);
        m_journal.push_back({m_to, timeout, Bytes(b, b + length)});
        return SC_SUCCESS;
    }

private:
    std::vector<Journaled>& m_journal;
    std::uint32_t m_to;
};

// The little-endian image of values at offsets of a record of a length.
class RecordImage {
public:
    RecordImage(std::uint32_t type, std::uint32_t length) : m_bytes(length, 0)
    {
        Put(0, type);
        Put(4, length);
    }
    template <typename T>
    RecordImage& Put(std::size_t at, T value)
    {
        std::memcpy(m_bytes.data() + at, &value, sizeof value);
        return *this;
    }
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

}  // namespace gdrbltest
