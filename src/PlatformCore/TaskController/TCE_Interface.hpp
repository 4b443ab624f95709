#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "TaskController/TCE_NameFields.hpp"

class TCE_DeviceConfigurationDescription;
class TCE_DeviceConfigDescriptionStorageInterface;
class TCE_WorkingSetConnectionUpdateInterface;
class TCE_WorkingSetDataUpdateInterface;

// Results of the engine's operations for other tasks.
enum TCE_Result : std::uint8_t {
    TCE_RESULT_DONE = 0,
    TCE_RESULT_NO_WORKING_SET = 3,
    TCE_RESULT_NO_OBJECT = 4,
    TCE_RESULT_EMPTY_POOL = 6,
    TCE_RESULT_POOL_NOT_ACTIVE = 7,
    TCE_RESULT_TASK_NOT_ACTIVE = 8,
    TCE_RESULT_NO_DEVICE_OBJECT = 9,
    TCE_RESULT_NO_MEMORY = 10,
};

// What other tasks may do with the running task controller engine, from their
// own threads. A working set is named by the node index of its master or of
// one of its members.
class TCE_Interface {
public:
    virtual ~TCE_Interface() = default;

    virtual void AddDataUpdateHandler(std::uint8_t nodeIndex, TCE_WorkingSetDataUpdateInterface* handler) = 0;
    virtual void RemoveDataUpdateHandler(std::uint8_t nodeIndex, TCE_WorkingSetDataUpdateInterface* handler) = 0;
    virtual void AddConnectionUpdateHandler(TCE_WorkingSetConnectionUpdateInterface* handler) = 0;
    virtual void RemoveConnectionUpdateHandler(TCE_WorkingSetConnectionUpdateInterface* handler) = 0;
    virtual void SetStorageInterface(TCE_DeviceConfigDescriptionStorageInterface* storage) = 0;
    virtual void ClearStorageInterface(TCE_DeviceConfigDescriptionStorageInterface* storage) = 0;
    // Nested: every 1 needs its own 0 before the task-active bit drops.
    virtual void SetTaskActive(std::uint8_t active) = 0;

    // Measurement commands need the working set's task state 1.
    virtual std::uint8_t SetChangeThreshold(std::uint8_t nodeIndex, std::uint16_t elementNumber, std::uint16_t ddi,
                                            std::int32_t value) = 0;
    virtual std::uint8_t SetTimeInterval(std::uint8_t nodeIndex, std::uint16_t elementNumber, std::uint16_t ddi,
                                         std::int32_t intervalMs) = 0;
    virtual std::uint8_t SetThreshold(std::uint8_t nodeIndex, std::uint16_t elementNumber, std::uint16_t ddi,
                                      std::int32_t value, bool maximum) = 0;
    virtual std::uint8_t SetDistanceInterval(std::uint8_t nodeIndex, std::uint16_t elementNumber, std::uint16_t ddi,
                                             std::int32_t distanceMm) = 0;
    virtual std::uint8_t RequestValue(std::uint8_t nodeIndex, std::uint16_t elementNumber, std::uint16_t ddi) = 0;
    virtual std::uint8_t SetValue(std::uint8_t nodeIndex, std::uint16_t elementNumber, std::uint16_t ddi,
                                  std::int32_t value) = 0;

    // The active pool as a read-only snapshot that stays whole while the
    // caller holds it; `pool` is left untouched unless the result is 0 or 6.
    virtual std::uint8_t GetDeviceDescription(std::uint8_t nodeIndex,
                                              std::shared_ptr<const TCE_DeviceConfigurationDescription>& pool) = 0;
    virtual std::uint8_t GetObjectDesignator(std::uint8_t nodeIndex, std::uint16_t objectId,
                                             std::string& designator) = 0;
    virtual std::uint8_t CheckDeviceObject(std::uint8_t nodeIndex) = 0;
    virtual std::uint8_t CheckPoolActive(std::uint8_t nodeIndex) = 0;
    virtual std::uint8_t GetDeviceNameFields(std::uint8_t nodeIndex, TCE_NameFields& nameFields) = 0;
};
