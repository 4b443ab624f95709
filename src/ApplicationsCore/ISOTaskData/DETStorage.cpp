#include "ISOTaskData/DETStorage.hpp"

#include "ISOTaskData/DeviceStorageInsert.hpp"
#include "TaskController/TCE_DeviceDescriptionObjects.hpp"

DETStorage::DETStorage(const TCE_DETObject& element)
{
    SetElementObjectId(element.GetObjectId());
    const std::uint32_t type = element.GetElementType();
    SetType(type >= 1 && type <= 7 ? static_cast<std::int32_t>(type) : kNoType);
    if (!element.GetDesignator().empty())
        SetDesignator(element.GetDesignator());
    SetElementNumber(element.GetElementNumber());
    SetParentObjectId(element.GetParentObjectId());
}

ElementRef DETStorage::Store(TaskDataDatabaseAccessor& accessor, ElementRef device)
{
    return InsertDeviceRow(*this, accessor, device, true);
}
