#pragma once

#include <cstdint>

class IPCSerialize;

constexpr std::uint32_t BDC_TAG_ID_UNDEFINED = 0;

// The 128-bit identity of a setup entity: four 32-bit words stored
// little-endian. Maps are ordered by the raw bytes (memcmp), which is not the
// order of the text form.
class BDC_ERID {
public:
    BDC_ERID();
    explicit BDC_ERID(const std::uint8_t* id);
    BDC_ERID(const BDC_ERID& other) = default;
    BDC_ERID& operator=(const BDC_ERID& other) = default;
    virtual ~BDC_ERID() = default;

    static BDC_ERID FromWords(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::uint32_t w3);

    // Copies the bytes in and hands out the id bytes for reading.
    const std::uint8_t* SetID(const std::uint8_t* id);
    const std::uint8_t* GetID() const { return m_id; }
    std::uint32_t GetWord(int index) const;

    bool operator==(const BDC_ERID& other) const;
    bool operator!=(const BDC_ERID& other) const { return !(*this == other); }
    bool operator<(const BDC_ERID& other) const;
    bool operator>(const BDC_ERID& other) const { return other < *this; }
    bool operator<=(const BDC_ERID& other) const { return !(other < *this); }
    bool operator>=(const BDC_ERID& other) const { return !(*this < other); }

    bool IsEqualToID(const std::uint8_t* id) const;
    bool IsNotEqualToID(const std::uint8_t* id) const { return !IsEqualToID(id); }
    bool IsLessThanID(const std::uint8_t* id) const;
    bool IsGreaterThanID(const std::uint8_t* id) const;
    // w0, w1 and w2 zero and w3 == n; with 0 it tests for the undefined id.
    bool IsEqualToNumber(std::uint32_t n) const;
    bool IsNotEqualToNumber(std::uint32_t n) const { return !IsEqualToNumber(n); }
    bool IsUndefined() const { return IsEqualToNumber(BDC_TAG_ID_UNDEFINED); }

private:
    std::uint8_t m_id[16];
};

// IPC form: the 16 bytes as in memory, then a zero word (20 bytes). 81 without
// a serializer, else the serializer's status.
std::uint32_t BDC_SerializeERID(IPCSerialize* serializer, const BDC_ERID& erid);
std::uint32_t BDC_DeserializeERID(IPCSerialize* serializer, BDC_ERID& erid);
