#pragma once

#include <cstdint>

#include "IPC/IPCDataObject.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"

// Base of every data object the system publishes: a copy with its own lock
// and a change count, so a reader can tell whether the copy it holds is still
// the version it was told about.
class IPCCommonDataObject : public IPCDataObject {
public:
    explicit IPCCommonDataObject(IPCDataObjectManager* owner = nullptr);
    ~IPCCommonDataObject() override = default;

    std::uint32_t CheckSize(IPCConsumerParams* consumer) override;
    void Lock() override;
    void Unlock() override;
    bool IsValid() override;
    bool IsValidCopy(std::uint32_t key) override;
    void MarkValid() override;
    void MarkInvalid() override;
    void SetChangeCount(std::uint32_t value) override;
    void PrepareUpdateMessage() override;
    const std::uint8_t* GetUpdateMessage() override;

    std::uint32_t GetChangeCount() const { return m_changeCount; }

private:
    // Both guarded by m_lock: written by the producer's manager under it, read
    // by accessors that hold it.
    std::uint32_t m_changeCount = 0;
    bool m_invalid = false;
    MutualExclusionSemaphore m_lock;
};
