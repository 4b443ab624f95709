#include "ISOTaskData/DCDStorage.hpp"

#include <algorithm>

#include "DebugHistory/DebugHistory.hpp"
#include "ISOTaskData/DETStorage.hpp"
#include "ISOTaskData/DPDStorage.hpp"
#include "ISOTaskData/DPTStorage.hpp"
#include "ISOTaskData/DVCStorage.hpp"
#include "ISOTaskData/DeviceStorageInsert.hpp"
#include "ISOTaskData/TaskDataConversions.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"

namespace {

// The savepoint outside any transaction begins one, and its release commits
// it; inside a caller's transaction it nests.
constexpr char kBegin[] = "SAVEPOINT DeviceDescription;";
constexpr char kCommit[] = "RELEASE DeviceDescription;";
constexpr char kRollBack[] = "ROLLBACK TO DeviceDescription;";

bool Contains(const std::vector<std::uint16_t>& ids, std::uint16_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

void DCDStorage::StorePool(std::shared_ptr<const TCE_DeviceConfigurationDescription> pool)
{
    StoreDescription(pool.get());
}

void DCDStorage::GetStoredStructureLabel(std::uint8_t* label, const TCE_NameFields* nameFields,
                                         TCE_DeviceConfigurationDescription* pool)
{
    RestoreDescription(label, nameFields, pool);
}

void DCDStorage::RestoreDescription(std::uint8_t*, const TCE_NameFields*, TCE_DeviceConfigurationDescription*) {}

void DCDStorage::StoreDescription(const TCE_DeviceConfigurationDescription* description)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    m_storedProcessDataIds.clear();
    m_storedPropertyIds.clear();
    m_storedPresentationIds.clear();
    const TCE_DVCObject* device = description != nullptr ? description->GetDeviceObject() : nullptr;
    if (device == nullptr || device->GetObjectId() != 0)
        return;
    const DVCStorage stored(*device);
    if (IsStored(accessor, stored.GetWorkingSet().value, stored.GetStructureLabel().value))
        return;
    if (accessor.RunQuery(kBegin, nullptr) != TASKDATA_DB_OK) {
        DebugHistoryLog(&TaskDataDatabaseHistory(), "DCDStorage::StoreDescription() - no transaction, nothing stored");
        return;
    }
    if (StoreDevice(accessor, *description)) {
        if (accessor.RunQuery(kCommit, nullptr) == TASKDATA_DB_OK)
            return;
    }
    // The counters in memory stay where the rolled-back rows took them, so
    // no id is handed out twice.
    accessor.RunQuery(kRollBack, nullptr);
    accessor.RunQuery(kCommit, nullptr);
    DebugHistoryLog(&TaskDataDatabaseHistory(), "DCDStorage::StoreDescription() - device rolled back");
}

// Any number of matching rows means stored: with two or more (a database
// copied from elsewhere) a lookup of exactly one would fail, and the device
// would be stored again at every activation.
bool DCDStorage::IsStored(TaskDataDatabaseAccessor& accessor, std::uint64_t workingSet,
                          std::uint64_t structureLabel) const
{
    TaskDataStatement query;
    query.Append("SELECT ElementIdValue FROM ").Append(TASKDATA_DVC_ELEMENT_TABLE).Append(" WHERE WorkingSet = ");
    SQLAppendHex64(query, workingSet, 0);
    query.Append(" AND StructureLabel = ");
    SQLAppendHex64(query, structureLabel, 0);
    query.Append(" LIMIT 1;");
    TaskDataQueryResult result;
    if (accessor.RunQuery(query, &result) != TASKDATA_DB_OK)
        return false;
    const bool stored = result.rowCount > 0;
    accessor.FreeResult(result.cells);
    return stored;
}

// Every element is stored once, from the pool's list of elements; an element
// named in another's child list is not followed, as its nesting is its
// ParentObjectId.
bool DCDStorage::StoreDevice(TaskDataDatabaseAccessor& accessor, const TCE_DeviceConfigurationDescription& description)
{
    DVCStorage device(*description.GetDeviceObject());
    const ElementRef stored = device.Store(accessor);
    if (!stored.IsSet())
        return false;
    for (const TCE_DETObject* element : description.GetElementList())
        if (element != nullptr && !StoreDeviceElement(accessor, *element, stored))
            return false;
    return true;
}

bool DCDStorage::StoreDeviceElement(TaskDataDatabaseAccessor& accessor, const TCE_DETObject& element,
                                    ElementRef device)
{
    DETStorage storage(element);
    const ElementRef stored = storage.Store(accessor, device);
    if (!stored.IsSet())
        return false;
    for (const TCE_DeviceDescriptionObjectBase* child : element.GetChildObjects()) {
        if (child == nullptr)
            continue;
        bool ok = true;
        if (child->GetObjectType() == TCE_OBJECT_DPD)
            ok = StoreReferencedObject<DPDStorage>(accessor, static_cast<const TCE_DPDObject&>(*child), device, stored,
                                                   m_storedProcessDataIds);
        else if (child->GetObjectType() == TCE_OBJECT_DPT)
            ok = StoreReferencedObject<DPTStorage>(accessor, static_cast<const TCE_DPTObject&>(*child), device, stored,
                                                   m_storedPropertyIds);
        if (!ok)
            return false;
    }
    return true;
}

template <typename Storage, typename Object>
bool DCDStorage::StoreReferencedObject(TaskDataDatabaseAccessor& accessor, const Object& object, ElementRef device,
                                       ElementRef element, std::vector<std::uint16_t>& storedIds)
{
    Storage storage(object);
    if (!Contains(storedIds, object.GetObjectId())) {
        storedIds.push_back(object.GetObjectId());
        if (!storage.Store(accessor, device).IsSet())
            return false;
    }
    DeviceObjectReferenceElement reference;
    reference.SetDeviceObjectId(object.GetObjectId());
    if (!InsertDeviceRow(reference, accessor, element, true).IsSet())
        return false;
    DVPStorage* presentation = storage.GetPresentation();
    if (presentation == nullptr || Contains(m_storedPresentationIds, presentation->GetObjectId().value))
        return true;
    m_storedPresentationIds.push_back(presentation->GetObjectId().value);
    return presentation->Store(accessor, device).IsSet();
}
