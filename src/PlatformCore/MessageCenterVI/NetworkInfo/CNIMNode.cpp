#include "NetworkInfo/CNIMNode.hpp"

#include <cstring>

void COBDNodeDetails::SetByAddress(std::uint8_t address, const char* text)
{
    for (std::uint32_t slot = 0; slot < NIM_DETAIL_SLOTS; ++slot) {
        if (NIM_READ_ORDER[slot] != address)
            continue;
        const std::size_t length = strnlen(text, NIM_DETAIL_TEXT_SIZE);
        if (length >= NIM_DETAIL_TEXT_SIZE)
            return;
        std::memcpy(m_slots[slot].data(), text, length);
        m_slots[slot][length] = 0;
        return;
    }
}

std::string COBDNodeDetails::Slot(std::uint32_t slot) const
{
    return slot < NIM_DETAIL_SLOTS ? std::string(m_slots[slot].data()) : std::string();
}

CISONodeDetails::CISONodeDetails() { ecuIdentification.fill(NIM_NO_VALUE); }

void CISONodeDetails::SetName(std::uint64_t name)
{
    identityNumber = std::uint32_t(name & 0x1FFFFF);
    manufacturerCode = std::uint16_t(name >> 21 & 0x7FF);
    ecuInstance = std::uint8_t(name >> 32 & 0x7);
    functionInstance = std::uint8_t(name >> 35 & 0x1F);
    function = std::uint8_t(name >> 40 & 0xFF);
    deviceClass = std::uint8_t(name >> 49 & 0x7F);
    deviceClassInstance = std::uint8_t(name >> 56 & 0xF);
    industryGroup = std::uint8_t(name >> 60 & 0x7);
    selfConfigurable = std::uint8_t(name >> 63 & 1);
}

std::uint64_t CISONodeDetails::GetName() const
{
    return std::uint64_t(identityNumber & 0x1FFFFF) | std::uint64_t(manufacturerCode & 0x7FF) << 21 |
           std::uint64_t(ecuInstance & 0x7) << 32 | std::uint64_t(functionInstance & 0x1F) << 35 |
           std::uint64_t(function) << 40 | std::uint64_t(deviceClass & 0x7F) << 49 |
           std::uint64_t(deviceClassInstance & 0xF) << 56 | std::uint64_t(industryGroup & 0x7) << 60 |
           std::uint64_t(selfConfigurable & 1) << 63;
}

void CISONodeDetails::SetECUIdentification(const std::vector<std::string>& fields)
{
    for (std::uint32_t i = 0; i < NIM_ECU_FIELDS; ++i)
        ecuIdentification[i] = i < fields.size() && !fields[i].empty() ? fields[i] : std::string(NIM_NO_VALUE);
}

void CISONodeDetails::SetSoftwareIdentification(const std::vector<std::string>& fields)
{
    softwareIdentification = fields;
}

void CISONodeDetails::SetCertification(std::uint64_t value)
{
    certification = value;
    certificationReceived = true;
}

bool CNIMNode::SetMessageCount(std::uint32_t value)
{
    const bool changed = value != messageCount;
    messageCount = value;
    return changed;
}

void CNIMNode::SetName(const char* text)
{
    const std::size_t length = strnlen(text, kNameSize);
    if (length >= kNameSize)
        return;
    std::memcpy(name, text, length);
    name[length] = 0;
}
