#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ISOTaskData/BaseDataElement.hpp"
#include "TaskController/TCE_DeviceConfigDescriptionStorageInterface.hpp"

class TaskDataDatabaseAccessor;
class TCE_DETObject;
class TCE_DeviceConfigurationDescription;
class TCE_DeviceDescriptionObjectBase;

// Puts the device description of every implement whose pool the task
// controller activates into the task data: the device, all its elements and
// the process data, properties and presentations they name, as rows under
// the root. A device whose NAME and structure label are stored already is
// not stored again, so reconnecting the same implement adds nothing and a
// changed pool adds a second device.
//
// A device is written in one transaction of its own, counter saves included:
// a power loss leaves none of it or all of it, never a part that a later
// activation would take for the whole device.
class DCDStorage : public TCE_DeviceConfigDescriptionStorageInterface {
public:
    DCDStorage() = default;

    // The engine's call after an activation; the pool is read during the
    // call only.
    void StorePool(std::shared_ptr<const TCE_DeviceConfigurationDescription> pool) override;
    // Stored descriptions are not handed back: the engine answers from its
    // own state.
    void GetStoredStructureLabel(std::uint8_t* label, const TCE_NameFields* nameFields,
                                 TCE_DeviceConfigurationDescription* pool) override;

    // Nothing without a device object (object 0 of the device kind), or with
    // one stored already, or without an open database.
    void StoreDescription(const TCE_DeviceConfigurationDescription* description);
    void RestoreDescription(std::uint8_t* label, const TCE_NameFields* nameFields,
                            TCE_DeviceConfigurationDescription* description);

private:
    bool IsStored(TaskDataDatabaseAccessor& accessor, std::uint64_t workingSet, std::uint64_t structureLabel) const;
    // The rows of the whole device; false at the first that could not be
    // written.
    bool StoreDevice(TaskDataDatabaseAccessor& accessor, const TCE_DeviceConfigurationDescription& description);
    bool StoreDeviceElement(TaskDataDatabaseAccessor& accessor, const TCE_DETObject& element, ElementRef device);
    // A process data or property object named by an element: its row and
    // its presentation's the first time the device names them, and a
    // reference under the element every time.
    template <typename Storage, typename Object>
    bool StoreReferencedObject(TaskDataDatabaseAccessor& accessor, const Object& object, ElementRef device,
                               ElementRef element, std::vector<std::uint16_t>& storedIds);

    std::vector<std::uint16_t> m_storedProcessDataIds;
    std::vector<std::uint16_t> m_storedPropertyIds;
    std::vector<std::uint16_t> m_storedPresentationIds;
};
