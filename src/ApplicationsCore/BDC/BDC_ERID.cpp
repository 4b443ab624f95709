#include "BDC/BDC_ERID.hpp"

#include <cstring>

#include "IPC/IPCSerialize.hpp"
#include "OSWrapper/StatusCodes.hpp"

BDC_ERID::BDC_ERID() { std::memset(m_id, 0, sizeof(m_id)); }

BDC_ERID::BDC_ERID(const std::uint8_t* id) { std::memcpy(m_id, id, sizeof(m_id)); }

BDC_ERID BDC_ERID::FromWords(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::uint32_t w3)
{
    std::uint8_t bytes[16];
    const std::uint32_t words[4] = {w0, w1, w2, w3};
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            bytes[w * 4 + b] = static_cast<std::uint8_t>(words[w] >> (8 * b));
    return BDC_ERID(bytes);
}

const std::uint8_t* BDC_ERID::SetID(const std::uint8_t* id)
{
    std::memcpy(m_id, id, sizeof(m_id));
    return m_id;
}

std::uint32_t BDC_ERID::GetWord(int index) const
{
    const std::uint8_t* p = m_id + index * 4;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool BDC_ERID::operator==(const BDC_ERID& other) const { return IsEqualToID(other.m_id); }
bool BDC_ERID::operator<(const BDC_ERID& other) const { return IsLessThanID(other.m_id); }
bool BDC_ERID::IsEqualToID(const std::uint8_t* id) const { return std::memcmp(m_id, id, sizeof(m_id)) == 0; }
bool BDC_ERID::IsLessThanID(const std::uint8_t* id) const { return std::memcmp(m_id, id, sizeof(m_id)) < 0; }
bool BDC_ERID::IsGreaterThanID(const std::uint8_t* id) const { return std::memcmp(m_id, id, sizeof(m_id)) > 0; }

bool BDC_ERID::IsEqualToNumber(std::uint32_t n) const
{
    return GetWord(0) == 0 && GetWord(1) == 0 && GetWord(2) == 0 && GetWord(3) == n;
}

std::uint32_t BDC_SerializeERID(IPCSerialize* serializer, const BDC_ERID& erid)
{
    if (serializer == nullptr)
        return SC_FAIL;
    std::uint8_t bytes[20] = {};
    std::memcpy(bytes, erid.GetID(), 16);
    return serializer->WriteBytes(bytes, sizeof(bytes));
}

std::uint32_t BDC_DeserializeERID(IPCSerialize* serializer, BDC_ERID& erid)
{
    if (serializer == nullptr)
        return SC_FAIL;
    std::uint8_t bytes[16];
    std::uint32_t status = serializer->ReadBytes(bytes, sizeof(bytes));
    if (status != SC_SUCCESS)
        return status;
    erid.SetID(bytes);
    std::uint8_t skipped[4];
    serializer->ReadBytes(skipped, sizeof(skipped));
    return status;
}
