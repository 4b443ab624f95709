#include "ISOTaskData/DVCStorage.hpp"

#include "ISOTaskData/DeviceStorageInsert.hpp"
#include "TaskController/TCE_DeviceDescriptionObjects.hpp"

std::uint64_t IsoNameToUInt64(const TCE_NameFields& name)
{
    const std::uint8_t bytes[8] = {
        static_cast<std::uint8_t>(((name.selfConfigurable & 0x01) << 7) | ((name.industryGroup & 0x07) << 4) |
                                  (name.deviceClassInstance & 0x0F)),
        static_cast<std::uint8_t>(name.deviceClass << 1),
        name.function,
        static_cast<std::uint8_t>((name.functionInstance << 3) | (name.ecuInstance & 0x07)),
        static_cast<std::uint8_t>(name.manufacturerCode >> 3),
        static_cast<std::uint8_t>(((name.manufacturerCode & 0x07) << 5) | ((name.identityNumber >> 16) & 0xFF)),
        static_cast<std::uint8_t>(name.identityNumber >> 8),
        static_cast<std::uint8_t>(name.identityNumber),
    };
    std::uint64_t value = 0;
    for (const std::uint8_t byte : bytes)
        value = (value << 8) | byte;
    return value;
}

std::uint64_t BytesToUInt64(const std::uint8_t* bytes, std::size_t count)
{
    if (bytes == nullptr || count > 7)
        return 0;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

std::uint64_t LabelToTaskDataValue(const std::uint8_t* label)
{
    if (label == nullptr)
        return 0;
    std::uint64_t value = 0;
    for (std::size_t i = 7; i-- > 0;)
        value = (value << 8) | label[i];
    return value;
}

DVCStorage::DVCStorage(const TCE_DVCObject& device)
{
    if (!device.GetDesignator().empty())
        SetDesignator(device.GetDesignator());
    if (!device.GetSoftwareVersion().empty())
        SetSoftwareVersion(device.GetSoftwareVersion());
    SetWorkingSet(IsoNameToUInt64(device.GetDeviceNameFields()));
    if (!device.GetSerialNumber().empty())
        SetSerialNumber(device.GetSerialNumber());
    SetStructureLabel(LabelToTaskDataValue(device.GetStructureLabel()));
    SetLocalizationLabel(LabelToTaskDataValue(device.GetLocalizationLabel()));
}

ElementRef DVCStorage::Store(TaskDataDatabaseAccessor& accessor)
{
    return InsertDeviceRow(*this, accessor, {TASKDATA_ROOT_ELEMENT_TYPE, 1}, false);
}
