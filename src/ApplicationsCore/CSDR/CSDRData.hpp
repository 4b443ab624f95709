#pragma once

#include <cstdint>

// What every stored current selection carries besides its value: who set it
// last and who holds a lock on it.
class CSDRData {
public:
    CSDRData(std::uint32_t owner, std::uint32_t lockMask) : m_owner(owner), m_lockMask(lockMask) {}
    virtual ~CSDRData() = default;
    CSDRData(const CSDRData&) = delete;
    CSDRData& operator=(const CSDRData&) = delete;

    virtual std::uint32_t GetOwner() const { return m_owner; }
    virtual void SetOwner(std::uint32_t owner) { m_owner = owner; }
    std::uint32_t GetLockMask() const { return m_lockMask; }

private:
    std::uint32_t m_owner;
    // Bit n: owner n holds a lock. Locks never block a write here, so nothing
    // changes the mask after creation.
    std::uint32_t m_lockMask;
};
