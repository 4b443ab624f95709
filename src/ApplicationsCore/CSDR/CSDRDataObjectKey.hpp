#pragma once

#include <cstdint>

#include "CSDR/CSDRIds.hpp"
#include "IPC/IPCDataObjectKey.hpp"

// Finds the current setup data object's manager among the task's managers.
class CSDRDataObjectKey : public IPCDataObjectKey {
public:
    CSDRDataObjectKey() : IPCDataObjectKey(MT_COMMON_SETUP_DATA_OBJECT) {}
    explicit CSDRDataObjectKey(std::uint32_t value) : IPCDataObjectKey(value) {}
    ~CSDRDataObjectKey() override = default;
};
