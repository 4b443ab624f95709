#include "ISOTaskData/DPTStorage.hpp"

#include "ISOTaskData/DeviceStorageInsert.hpp"
#include "TaskController/TCE_DeviceDescriptionObjects.hpp"

DPTStorage::DPTStorage(const TCE_DPTObject& property)
{
    SetObjectId(property.GetObjectId());
    SetPropertyDDI(property.GetDDI());
    SetValue(property.GetValue());
    if (!property.GetDesignator().empty())
        SetDesignator(property.GetDesignator());
    if (const TCE_DVPObject* presentation = property.GetPresentation()) {
        SetPresentationObjectId(presentation->GetObjectId());
        m_presentation = std::make_unique<DVPStorage>(*presentation);
    }
}

ElementRef DPTStorage::Store(TaskDataDatabaseAccessor& accessor, ElementRef device)
{
    return InsertDeviceRow(*this, accessor, device, false);
}
