#include "CSDR/CSDRDataStorage.hpp"

#include "CSDR/CSDRLog.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "OSWrapper/DebugPrint.hpp"

CSDRDataStorage::CSDRDataStorage(CSDRTraceFunction trace) : m_trace(trace != nullptr ? trace : &DebugPrintfOff) {}

CSDRDataStorage::~CSDRDataStorage() = default;

const CSDRData* CSDRDataStorage::Find(std::uint32_t target, const char* invalidLine, const char* missingLine) const
{
    if (!IsValidTarget(target)) {
        Trace(invalidLine, target);
        return nullptr;
    }
    if (m_items[target] == nullptr) {
        Trace(missingLine, target);
        return nullptr;
    }
    return m_items[target].get();
}

CSDRData* CSDRDataStorage::Writable(std::uint32_t target, std::uint32_t owner)
{
    if (!IsValidTarget(target)) {
        Trace("  DataStorage::SetValue() - Data %d is not valid data\n", target);
        return nullptr;
    }
    CSDRData* data = m_items[target].get();
    if (data == nullptr) {
        Trace("  DataStorage::SetValue() - Data %d has not been created\n", target);
        return nullptr;
    }
    const std::uint32_t current = data->GetOwner();
    if (GetOwnerPriority(owner) < GetOwnerPriority(current)) {
        Trace("  DataStorage::SetValue() - Owner %d tried to set data %d, owned by higer priority owner %d\n", owner,
              target, current);
        return nullptr;
    }
    return data;
}

void CSDRDataStorage::LogAndTrace(const char* format, std::uint32_t a, std::uint32_t b) const
{
    DebugHistoryLog(CSDRDebugLog(), format, a, b);
    Trace(format, a, b);
}

std::uint32_t CSDRDataStorage::GetOwner(std::uint32_t target) const
{
    if (!IsValidTarget(target)) {
        LogAndTrace("  DataStorage::GetOwner() - Data %d is not a valid target\n", target);
        return 0;
    }
    if (m_items[target] == nullptr) {
        LogAndTrace("  DataStorage::GetOwner() - Data %d has not been created\n", target);
        return 0;
    }
    return m_items[target]->GetOwner();
}

bool CSDRDataStorage::RelinquishDataOwner(std::uint32_t target, std::uint32_t owner)
{
    if (!IsValidTarget(target)) {
        LogAndTrace("  DataStorage::RelinquishDataOwner() - Data %d is not a valid target\n", target);
        return false;
    }
    CSDRData* data = m_items[target].get();
    if (data == nullptr) {
        LogAndTrace("  DataStorage::RelinquishDataOwner() - Data %d has not been created\n", target);
        return false;
    }
    if (data->GetOwner() != owner) {
        LogAndTrace("  DataStorage::RelinquishDataOwner() - Owner %d tried to reliquish data %d when it was not the owner!",
                    owner, target);
        return false;
    }
    data->SetOwner(0);
    return true;
}

bool CSDRDataStorage::LockData(std::uint32_t, std::uint32_t) { return true; }

bool CSDRDataStorage::UnlockData(std::uint32_t, std::uint32_t) { return true; }

bool CSDRDataStorage::IsLocked(std::uint32_t) const { return false; }

std::uint32_t CSDRDataStorage::GetLockMask(std::uint32_t target) const
{
    if (!IsValidTarget(target) || m_items[target] == nullptr)
        return 0;
    return m_items[target]->GetLockMask();
}

std::uint32_t CSDRDataStorage::GetOwnerPriority(std::uint32_t owner)
{
    switch (owner) {
    case 1:
    case 2:
        return 1;
    case 3:
    case 4:
    case 5:
    case 6:
    case 9:
        return 2;
    case 7:
        return 3;
    case 8:
        return 4;
    case 10:
        return 5;
    default:
        return 0;
    }
}
