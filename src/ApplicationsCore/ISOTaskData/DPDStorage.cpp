#include "ISOTaskData/DPDStorage.hpp"

#include "ISOTaskData/DeviceStorageInsert.hpp"
#include "TaskController/TCE_DeviceDescriptionObjects.hpp"

std::uint8_t DPDStorage::GetTriggerMethods(const TCE_DPDObject& data)
{
    const std::uint8_t flags[] = {data.HasTimeIntervalTrigger(), data.HasDistanceIntervalTrigger(),
                                  data.HasThresholdTrigger(), data.HasOnChangeTrigger(), data.HasTotalTrigger()};
    std::uint8_t triggers = 0;
    for (std::size_t bit = 0; bit < std::size(flags); ++bit)
        if (flags[bit] == 1)
            triggers = static_cast<std::uint8_t>(triggers | (1u << bit));
    return triggers;
}

DPDStorage::DPDStorage(const TCE_DPDObject& data)
{
    SetObjectId(data.GetObjectId());
    SetDataDDI(data.GetDDI());
    SetProperty((data.IsDefaultSetMember() == 1 ? 1 : 0) + (data.IsSettable() == 1 ? 2 : 0));
    SetTriggerMethods(GetTriggerMethods(data));
    if (!data.GetDesignator().empty())
        SetDesignator(data.GetDesignator());
    if (const TCE_DVPObject* presentation = data.GetPresentation()) {
        SetPresentationObjectId(presentation->GetObjectId());
        m_presentation = std::make_unique<DVPStorage>(*presentation);
    }
}

ElementRef DPDStorage::Store(TaskDataDatabaseAccessor& accessor, ElementRef device)
{
    return InsertDeviceRow(*this, accessor, device, false);
}
