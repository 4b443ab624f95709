#include "ISOTaskData/DVPStorage.hpp"

#include "ISOTaskData/DeviceStorageInsert.hpp"
#include "TaskController/TCE_DeviceDescriptionObjects.hpp"

DVPStorage::DVPStorage(const TCE_DVPObject& presentation)
{
    SetObjectId(presentation.GetObjectId());
    SetOffset(presentation.GetOffset());
    SetScale(static_cast<double>(presentation.GetScale()));
    SetNumberOfDecimals(presentation.GetNumberOfDecimals());
    if (!presentation.GetDesignator().empty())
        SetUnitDesignator(presentation.GetDesignator());
}

ElementRef DVPStorage::Store(TaskDataDatabaseAccessor& accessor, ElementRef device)
{
    return InsertDeviceRow(*this, accessor, device, false);
}
