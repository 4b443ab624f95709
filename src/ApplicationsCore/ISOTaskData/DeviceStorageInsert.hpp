#pragma once

#include "ISOTaskData/BaseDataElement.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"

// What every row of a stored device description does: the next id of its
// kind (the counters saved at once when persist is set), its parent, and its
// INSERT run at once under the caller's transaction. Its {type, id}, or an
// unset reference when the kind's ids are used up or the INSERT failed, so
// that the caller rolls the device back instead of keeping part of it.
template <typename Element>
ElementRef InsertDeviceRow(Element& element, TaskDataDatabaseAccessor& accessor, ElementRef parent, bool persist)
{
    const std::int32_t type = Element::kType;
    const std::int32_t id = accessor.AllocateElementId(type, persist);
    if (id == 0)
        return {};
    element.SetElementTypeAndId(type, id);
    element.SetParentTypeAndId(parent.type, parent.id);
    TaskDataStatement insert;
    element.BuildInsertStatement(&insert);
    if (accessor.RunQuery(insert, nullptr) != TASKDATA_DB_OK)
        return {};
    return {type, id};
}
