#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "ContextData/ContextKey.hpp"

// The key of a documentation context record: the field and the task, each
// undefined (all zero) until set.
class FDSRContextKey : public ContextKey {
public:
    static constexpr std::uint32_t VERSION = 1;
    // Version, field id, task id.
    static constexpr std::uint32_t SERIALIZED_SIZE = 4 + 16 + 16;

    FDSRContextKey();
    FDSRContextKey(const FDSRContextKey& other) = default;
    FDSRContextKey& operator=(const FDSRContextKey& other) = default;
    ~FDSRContextKey() override = default;

    void GetFieldERID(BDC_ERID& id) const { id = m_fieldId; }
    void SetFieldERID(const BDC_ERID& id) { m_fieldId = id; }
    void GetTaskERID(BDC_ERID& id) const { id = m_taskId; }
    void SetTaskERID(const BDC_ERID& id) { m_taskId = id; }

    std::uint32_t GetSerializedSize() const override;
    // The ids are laid out only in version 1: a key of any other version is
    // one the store must neither match nor drop.
    bool IsSupportedVersion() const override;
    std::uint32_t Serialize(IPCSerialize& serializer) const override;
    // Reads the ids only from a key of version 1; any other keeps the ids it
    // had and reads as success.
    std::uint32_t Deserialize(IPCSerialize& serializer) override;
    bool IsSameKey(const ContextKey& other) const override;

private:
    BDC_ERID m_fieldId;
    BDC_ERID m_taskId;
};
