#pragma once

#include <cstdint>
#include <memory>

#include "TaskController/TCE_NameFields.hpp"

class TCE_DeviceConfigurationDescription;

// Where activated device descriptions are kept beyond the connection. Called
// on the task controller thread, without the engine's lock.
class TCE_DeviceConfigDescriptionStorageInterface {
public:
    virtual ~TCE_DeviceConfigDescriptionStorageInterface() = default;

    // Asked for the structure label of a working set whose pool has no device
    // object yet. `label` holds the 7 bytes of the answer being prepared and
    // may be overwritten; `pool` is the working set's own pool, which only the
    // task controller thread touches.
    virtual void GetStoredStructureLabel(std::uint8_t* label, const TCE_NameFields* nameFields,
                                         TCE_DeviceConfigurationDescription* pool)
    {
        (void)label;
        (void)nameFields;
        (void)pool;
    }
    // The snapshot of a pool that passed its check, before it is marked active.
    virtual void StorePool(std::shared_ptr<const TCE_DeviceConfigurationDescription> pool) { (void)pool; }
};
