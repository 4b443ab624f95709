#pragma once

#include <memory>

#include "ISOTaskData/DVPStorage.hpp"
#include "ISOTaskData/DevicePropertyElement.hpp"

class TaskDataDatabaseAccessor;
class TCE_DPTObject;

// A property of an activated device description, as a DPT row under its
// device, with the presentation it names (kept here, stored by the caller
// once per device).
class DPTStorage : public DevicePropertyElement {
public:
    explicit DPTStorage(const TCE_DPTObject& property);

    // As DVCStorage::Store, under the given device.
    ElementRef Store(TaskDataDatabaseAccessor& accessor, ElementRef device);
    // Null when the object names no presentation.
    DVPStorage* GetPresentation() const { return m_presentation.get(); }

private:
    std::unique_ptr<DVPStorage> m_presentation;
};
