#include "OBDTool/DiagnosticTables.hpp"

#include <algorithm>
#include <cstring>

bool CNode::operator==(const CNode& other) const
{
    return m_info.instance == other.m_info.instance && m_info.address == other.m_info.address &&
           std::memcmp(m_info.tla, other.m_info.tla, sizeof m_info.tla) == 0 && m_hasCodes == other.m_hasCodes &&
           m_bus == other.m_bus && m_spare == other.m_spare;
}

bool CDiagAddress::operator==(const CDiagAddress& other) const
{
    return std::strcmp(m_text, other.m_text) == 0 && m_kind == other.m_kind && m_number == other.m_number &&
           m_node == other.m_node && m_formatKnown == other.m_formatKnown && m_digits == other.m_digits &&
           m_decimals == other.m_decimals && m_formatFlag == other.m_formatFlag;
}

void CDiagAddress::SetText(const char* bytes, std::uint32_t length)
{
    if (bytes == nullptr || length == 0 || length > DIAG_ADDRESS_TEXT_SIZE)
        return;
    // A shorter text must not keep the tail of the one before.
    std::memset(m_text, 0, sizeof m_text);
    std::memcpy(m_text, bytes, length);
}

CDTCData CDTCData::FromEngine(const OBDTE_DTC& code)
{
    CDTCData d;
    d.spn = code.spn;
    d.fmi = code.fmi;
    d.occurrences = code.occurrences;
    d.active = code.active;
    return d;
}

bool CCANBusTable::Contains(std::uint8_t bus) const
{
    return std::any_of(m_records.begin(), m_records.end(), [bus](const CCANBus& b) { return b.GetBus() == bus; });
}

void CNodeTable::AddOrUpdate(const CNode& node)
{
    std::lock_guard lock(m_lock);
    for (CNode& n : m_records) {
        if (n.GetIsoIndex() != node.GetIsoIndex())
            continue;
        if (n.GetAddress() != node.GetAddress())
            n.SetAddress(node.GetAddress());
        return;
    }
    m_records.push_back(node);
}

void CNodeTable::Sort()
{
    std::lock_guard lock(m_lock);
    std::sort(m_records.begin(), m_records.end(), [](const CNode& a, const CNode& b) {
        return std::strncmp(a.GetNodeInfo().tla, b.GetNodeInfo().tla, sizeof a.GetNodeInfo().tla) < 0;
    });
}
