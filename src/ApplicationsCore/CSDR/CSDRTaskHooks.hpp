#pragma once

#include <cstdint>

// What the equipment rules and the change handlers need of the current setup
// data task: its lock protocol (which announces the field and width locks to
// other tasks), its publish steps, the field load it waits for and the state
// the machine-model offsets depend on.
class CSDRTaskHooks {
public:
    virtual ~CSDRTaskHooks() = default;
    virtual void LockTarget(std::uint32_t target, std::uint32_t lockOwner) = 0;
    virtual void UnlockTarget(std::uint32_t target, std::uint32_t lockOwner) = 0;
    virtual std::uint32_t ReleaseOwnerLocks(std::uint32_t target) = 0;
    virtual void RestoreOwnerLocks(std::uint32_t target, std::uint32_t lockMask) = 0;
    virtual bool PublishCSDRDataObject(int resourcesChanged, int conditionsChanged, int equipmentChanged,
                                       std::int32_t reason, bool publishNow) = 0;
    virtual void SendImplementWidthToBPM() = 0;
    // Publishes with the equipment flag, then tells the consumers the types
    // and the width.
    virtual void PublishEquipmentChange(std::int32_t reason) = 0;
    virtual void SendMachineImplementType() = 0;
    // Has the spatial catalog load the field of target 3; nothing is
    // published until it has.
    virtual void PendFieldChangeForSpatialCatalog() = 0;
    // resources: bit 0 field, bit 1 task.
    virtual void PendResourceChangeForRegisteredComponents(std::uint32_t resources) = 0;
    // The rate controller model the documentation configuration reports.
    virtual std::uint32_t GetControllerModel() const = 0;
    virtual std::int32_t GetAppsDataState() const = 0;
};

// Lock owners of the task's own locks (the lock messages' source codes are
// 0 to 6).
enum CSDRLockOwner : std::uint32_t {
    CSDR_LOCK_EQUIPMENT_FROM_FDSR = 9,
    CSDR_LOCK_PEND_ON_CHANGE = 10,
    CSDR_LOCK_PARENT_UNDEFINED = 11,
    CSDR_LOCK_MACHINE_TYPE = 12,
    CSDR_LOCK_SETUP_DATA_OFFSETS = 13,
};
