#pragma once

#include "ISOTaskData/DeviceValuePresentationElement.hpp"

class TaskDataDatabaseAccessor;
class TCE_DVPObject;

// A value presentation of an activated device description, as a DVP row
// under its device.
class DVPStorage : public DeviceValuePresentationElement {
public:
    explicit DVPStorage(const TCE_DVPObject& presentation);

    // As DVCStorage::Store, under the given device.
    ElementRef Store(TaskDataDatabaseAccessor& accessor, ElementRef device);
};
