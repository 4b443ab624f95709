#pragma once

#include <cstddef>
#include <cstdint>

#include "ISOTaskData/DeviceElement.hpp"

class TaskDataDatabaseAccessor;
class TCE_DVCObject;
struct TCE_NameFields;

// The NAME as one number in the ISO 11783-5 layout: self-configurable
// address in bit 63 down to the identity number in bits 0 to 20.
std::uint64_t IsoNameToUInt64(const TCE_NameFields& name);
// Up to 7 bytes, the first most significant; 0 for null bytes or more than 7.
std::uint64_t BytesToUInt64(const std::uint8_t* bytes, std::size_t count);
// A structure or localization label as the bus sends it (7 bytes, byte 1
// first) turned into the number the task data keep: the one whose 14
// hexadecimal digits are the label as ISO 11783-10 writes it in XML, byte 7
// first (for a localization label its reserved byte, "FF..."). 0 for null.
std::uint64_t LabelToTaskDataValue(const std::uint8_t* label);

// The device of an activated device description, as a DVC row under the
// root. Built from the task controller's object, which it does not keep.
class DVCStorage : public DeviceElement {
public:
    explicit DVCStorage(const TCE_DVCObject& device);

    // Takes the next DVC id and runs the INSERT through the accessor; the
    // caller holds the transaction the whole device is written in. The
    // device's {type, id}; type 0 when no id was left or the INSERT failed.
    ElementRef Store(TaskDataDatabaseAccessor& accessor);
};
