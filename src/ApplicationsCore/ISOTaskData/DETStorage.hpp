#pragma once

#include "ISOTaskData/DeviceElementElement.hpp"

class TaskDataDatabaseAccessor;
class TCE_DETObject;

// A device element of an activated device description, as a DET row under
// its device. A type outside 1 to 7 is stored as 8, the type never given.
class DETStorage : public DeviceElementElement {
public:
    explicit DETStorage(const TCE_DETObject& element);

    // As DVCStorage::Store, under the given device; the id counters are
    // saved with the row.
    ElementRef Store(TaskDataDatabaseAccessor& accessor, ElementRef device);
};
