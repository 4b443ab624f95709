#include "VTObjects/VTObjectFactory.hpp"

#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTDataMask.hpp"
#include "VTObjects/VTWorkingSet.hpp"

VTObject* VTCreateObject(std::uint8_t type)
{
    switch (type) {
    case VT_TYPE_WORKING_SET:
        return new VTWorkingSet;
    case VT_TYPE_DATA_MASK:
        return new VTDataMask;
    case VT_TYPE_ALARM_MASK:
        return new VTAlarmMask;
    case VT_TYPE_CONTAINER:
        return new VTContainer;
    default:
        return nullptr;
    }
}
