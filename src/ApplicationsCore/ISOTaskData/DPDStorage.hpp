#pragma once

#include <cstdint>
#include <memory>

#include "ISOTaskData/DVPStorage.hpp"
#include "ISOTaskData/DeviceProcessDataElement.hpp"

class TaskDataDatabaseAccessor;
class TCE_DPDObject;

// A process data object of an activated device description, as a DPD row
// under its device, with the presentation it names (kept here, stored by
// the caller once per device).
class DPDStorage : public DeviceProcessDataElement {
public:
    explicit DPDStorage(const TCE_DPDObject& data);

    using DeviceProcessDataElement::GetTriggerMethods;
    // Bits 0 to 4 for the time, distance, threshold, on-change and total
    // triggers; a flag counts only when it is exactly 1.
    static std::uint8_t GetTriggerMethods(const TCE_DPDObject& data);

    // As DVCStorage::Store, under the given device.
    ElementRef Store(TaskDataDatabaseAccessor& accessor, ElementRef device);
    // Null when the object names no presentation.
    DVPStorage* GetPresentation() const { return m_presentation.get(); }

private:
    std::unique_ptr<DVPStorage> m_presentation;
};
